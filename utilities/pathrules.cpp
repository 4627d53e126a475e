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
    for (const QString &part : dialogAnswer.split(QChar(0))) {
        if (part.isEmpty())
            break;
        parts << part.toLower();
    }
    if (parts.isEmpty())
        return {};
    const QString first = parts.takeFirst();
    if (!parts.isEmpty()) {
        // Ascending by character codes (QString's operator< compares UTF-16 units).
        std::sort(parts.begin(), parts.end());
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
        if (end < n && text[end] == u'\r' && end + 1 < n && text[end + 1] == u'\n')
            start = end + 2;
        else
            start = end + 1;
    }
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace lmf::utilities
