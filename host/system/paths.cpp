/*
 * Cleans up path text by character rules alone, without touching the disk, so "." and ".." and
 * symbolic links stay unresolved.
 */
#include "paths.h"

namespace lmf::hostsystem {

namespace {
bool isSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}
} // namespace

bool fitsPathLimit(const QString &path)
{
    return path.toUtf8().size() <= kMaxPathBytes;
}

QString trimPath(const QString &path, PathStyle style)
{
    if (path.isNull())
        return path;
    QString out;
    out.reserve(path.size());
    for (qsizetype i = 0; i < path.size(); ++i) {
        const QChar c = path.at(i);
        if (!isSeparator(c)) {
            out.append(c);
            continue;
        }
        // A separator after the prefix swallows the ones that follow it.
        if (i > style.keptPrefix && isSeparator(path.at(i - 1)))
            continue;
        out.append(style.separator);
    }
    // The size test protects a root: natively "//" has already shrunk to "/" and stays, while
    // "/usr//bin/" ends as "/usr/bin". In the Windows style "C:\" has three characters and keeps
    // its separator.
    while (out.size() > style.keptPrefix + 1 && out.endsWith(style.separator))
        out.chop(1);
    return out;
}

QString normalizePath(const QString &path)
{
    if (path.isEmpty() || !fitsPathLimit(path))
        return QString();
    return trimPath(path, PathStyle::native());
}

QString fileNameOf(const QString &path)
{
    // A text ending in a separator gives an empty name: "a/b/" yields "", "a/b" yields "b".
    for (qsizetype i = path.size(); i > 0; --i) {
        if (isSeparator(path.at(i - 1)))
            return path.mid(i);
    }
    return path;
}

} // namespace lmf::hostsystem
