/*
 * Converts Windows-style dialog filters to Qt name filters and completes file names typed without
 * an extension. Both functions work on text alone and never check whether a file exists.
 */
#include "filedialogfilter.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace lmf::dialogs {

QString toQtFilter(const QString &filter)
{
    if (!filter.contains(QLatin1Char('|')))
        return filter;

    const QStringList parts = filter.split(QLatin1Char('|'));
    static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    QStringList entries;
    // Descriptions sit at even positions with their patterns after them: "Log (*.log)|*.log;
    // *.txt" becomes "Log (*.log *.txt)".
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        QString description = parts.at(i).trimmed();
        // A description without its pattern half (odd count) matches everything.
        const QString patternText = i + 1 < parts.size() ? parts.at(i + 1) : QStringLiteral("*");
        QStringList patterns;
        for (const QString &p : patternText.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString trimmed = p.trimmed();
            if (!trimmed.isEmpty())
                patterns << trimmed;
        }
        if (patterns.isEmpty())
            patterns << QStringLiteral("*");
        description.remove(trailingPatterns);
        const QString group = QLatin1Char('(') + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
        // With no description left the group stands alone, so "|*.txt" gives "(*.txt)".
        entries << (description.isEmpty() ? group : description + QLatin1Char(' ') + group);
    }
    return entries.join(QStringLiteral(";;"));
}

QString applyDefaultExtension(const QString &path, const QString &defaultExtension)
{
    if (path.isEmpty())
        return path;
    QString ext = defaultExtension.trimmed();
    while (ext.startsWith(QLatin1Char('*')) || ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    // A wildcard that survives the stripping names no single extension: "*.*" ends up empty and
    // "*.a;*.b" still holds a star, so both leave the path alone.
    if (ext.isEmpty() || ext.contains(QLatin1Char('*')) || ext.contains(QLatin1Char('?')))
        return path;
    const QString name = QFileInfo(path).fileName();
    // Only the file name is searched for a dot: "/a.b/map" gains the extension, while "map.v2"
    // counts as having one.
    if (name.isEmpty() || name.contains(QLatin1Char('.')))
        return path;
    return path + QLatin1Char('.') + ext;
}

} // namespace lmf::dialogs
