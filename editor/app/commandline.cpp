/*
 * Gets a project path from the command line in two steps: projectPathFromArguments drops the
 * switches and joins what remains, and localProjectPath turns a "file:" URL into a local path or
 * refuses an address that names no local file.
 */
#include "commandline.h"

#include <QRegularExpression>
#include <QUrl>

namespace lmf::editor {

QString projectPathFromArguments(const QStringList &arguments)
{
    QStringList parts;
    for (const QString &argument : arguments) {
        if (argument == QLatin1String("--webEngineArgs"))
            break; // the rest belongs to the engine
        if (argument.startsWith(QLatin1String("--")))
            continue;
        parts.append(argument);
    }
    // The arguments "/w/my" and "tour.tpr" become "/w/my tour.tpr".
    return parts.join(QLatin1Char(' '));
}

QString localProjectPath(const QString &text, QString *error)
{
    const auto refuse = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("Cannot open %1: %2").arg(text, why);
        return QString();
    };
    if (text.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        QString rest = text.mid(5);
        if (rest.startsWith(QLatin1String("//"))) {
            rest = rest.mid(2);
            const qsizetype slash = rest.indexOf(QLatin1Char('/'));
            const QString host = slash < 0 ? rest : rest.left(slash);
            if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
                return refuse(QStringLiteral("the file is on another computer (%1).").arg(host));
            rest = slash < 0 ? QString() : rest.mid(slash);
        }
        // Decoded as a whole, so a "#" or "?" the launcher left unescaped
        // stays part of the name.
        const QString path = QUrl::fromPercentEncoding(rest.toUtf8());
        // Checked after decoding, so that "%00" is refused too.
        if (!path.startsWith(QLatin1Char('/')) || path.contains(QChar(0)))
            return refuse(QStringLiteral("the address names no file."));
        return path;
    }
    static const QRegularExpression otherUrl(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    // The pattern needs "://", so a name that merely contains a colon, such as "a:b.tpr", still
    // counts as a path.
    if (otherUrl.match(text).hasMatch())
        return refuse(QStringLiteral("only project files on this computer can be opened."));
    return text;
}

} // namespace lmf::editor
