/*
 * Works out paths, dialog answers, line breaks and command-line arguments purely as text, without
 * touching the file system. The path functions accept both separators, and several share one
 * search for the last of either kind. showDlgResult builds on projectLocation, while
 * selectMultiResult takes apart the NUL-separated answer of the common dialog. No state is kept,
 * so the functions can be called in any order.
 */
#include "pathrules.h"

#include <QStringList>

namespace lmf::utilities {

namespace {

bool isSeparator(QChar c)
{
    return c == u'\\' || c == u'/';
}

qsizetype lastSeparator(const QString &s)
{
    return std::max(s.lastIndexOf(u'\\'), s.lastIndexOf(u'/'));
}

} // namespace

QString renameTarget(const QString &elementName, const QString &newElementName)
{
    // Two steps, one per separator, so a name written with either kind of
    // folder stays where it is meant to go.
    QString target = newElementName;
    if (!target.contains(u'/') && !target.contains(u'\\')) {
        // A bare name stays in the old name's folder, whichever separator
        // that folder was written with.
        return elementName.left(lastSeparator(elementName) + 1) + target;
    }
    if (!target.contains(u'/')) {
        const qsizetype i = elementName.lastIndexOf(u'/');
        target = elementName.left(i + 1) + target;
    }
    if (!target.contains(u'\\')) {
        const qsizetype i = elementName.lastIndexOf(u'\\');
        target = elementName.left(i + 1) + target;
    }
    return target;
}

QString projectLocation(const QString &folder, const QString &title)
{
    if (!folder.isEmpty() && isSeparator(folder.back()))
        return folder + title;
    if (title.isEmpty())
        return folder;
    return folder + u'/' + title;
}

QString showDlgResult(const QString &folder, const QString &title)
{
    return projectLocation(folder, title) + u'|' + title;
}

QString cutAfterLastSeparator(const QString &initFolder)
{
    const qsizetype i = lastSeparator(initFolder);
    return i < 0 ? initFolder : initFolder.left(i + 1);
}

QString selectMultiResult(const QString &dialogAnswer)
{
    QStringList parts;
    // The list ends at the first empty part, which is how the double NUL closes it. An empty
    // answer, or one that begins with NUL, gives no parts.
    for (const QString &part : dialogAnswer.split(QChar(0))) {
        if (part.isEmpty())
            break;
        parts << part;   // case kept: names differing in case are two files here
    }
    if (parts.isEmpty())
        return {};
    // With several parts the first is the folder; a lone part is a full path, cut further down
    // into folder and name.
    const QString first = parts.takeFirst();
    if (!parts.isEmpty()) {
        // Ascending by the character codes of the lower-case names, as
        // the original's lower-cased list sorted (UTF-16 units), then exactly.
        std::sort(parts.begin(), parts.end(), [](const QString &a, const QString &b) {
            const QString la = a.toLower(), lb = b.toLower();
            // The exact comparison settles names that differ only in case, so their order doesn't
            // depend on the order of selection.
            return la != lb ? la < lb : a < b;
        });
        return first + u'|' + parts.join(u'|');
    }
    qsizetype sep = first.lastIndexOf(u'\\');
    if (sep < 0)
        sep = first.lastIndexOf(u'/');
    return first.left(sep < 0 ? 0 : sep) + u'|' + first.mid(sep + 1);
}

QString joinLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        lines << text.mid(start, end - start);
        // CR LF must count as one break, or it would add a blank line. A break at the very end
        // leaves start at n, so no empty line follows it.
        if (end < n && text[end] == u'\r' && end + 1 < n && text[end + 1] == u'\n')
            start = end + 2;
        else
            start = end + 1;
    }
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace lmf::utilities

namespace lmf::utilities {

QStringList splitCommandLine(const QString &commandLine)
{
    QStringList out;
    const qsizetype n = commandLine.size();
    auto isSpace = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype i = 0;
    while (i < n && isSpace(commandLine[i]))
        ++i;
    if (i == n)
        return out;
    // The program name: no escapes in it.
    QString program;
    if (commandLine[i] == u'"') {
        ++i;
        while (i < n && commandLine[i] != u'"')
            program += commandLine[i++];
        if (i < n)
            ++i;
    }
    while (i < n && !isSpace(commandLine[i]))
        program += commandLine[i++];
    out << program;

    for (;;) {
        while (i < n && isSpace(commandLine[i]))
            ++i;
        if (i == n)
            break;
        QString arg;
        bool quoted = false;
        while (i < n && (quoted || !isSpace(commandLine[i]))) {
            const QChar c = commandLine[i];
            if (c == u'\\') {
                qsizetype run = 0;
                while (i < n && commandLine[i] == u'\\') {
                    ++run;
                    ++i;
                }
                // Three backslashes before a quote give one backslash and a literal quote. Two
                // give one and leave the quote for the next pass, which opens or closes a quoted
                // part.
                if (i < n && commandLine[i] == u'"') {
                    arg += QString(run / 2, u'\\');
                    if (run % 2) {
                        arg += u'"';
                        ++i;
                    }
                } else {
                    arg += QString(run, u'\\');
                }
            } else if (c == u'"') {
                if (quoted && i + 1 < n && commandLine[i + 1] == u'"') {
                    arg += u'"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                arg += c;
                ++i;
            }
        }
        // A bare pair of quotes also arrives here and adds an empty argument. A quote left open
        // runs to the end of the text.
        out << arg;
    }
    return out;
}

} // namespace lmf::utilities
