/*
 * Splits, joins, cleans and matches the paths that scripts pass in. The splitting helpers work on
 * text alone and take either slash as a separator: parent and last part are both cut from the
 * trimmed path at its last separator, and base name and extension are then cut from that last
 * part. Only absolutePath depends on process state, the current directory.
 */
#include "fsopath.h"

#include <QDir>

namespace lmf::scriptingruntime {

std::filesystem::path nativePath(const QString &scriptPath)
{
    QString p = scriptPath;
    p.replace(u'\\', u'/');
    return std::filesystem::path(p.toStdString());
}

QString fromNative(const std::filesystem::path &path)
{
    return QString::fromStdString(path.string());
}

bool isSeparator(QChar c)
{
    return c == u'/' || c == u'\\';
}

qsizetype lastSeparator(const QString &path)
{
    return std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
}

namespace {

// Without trailing separators, but a root ("/", "C:\") keeps its one.
QString trimmedPath(const QString &path)
{
    QString p = path;
    // "C:\a\\" shrinks to "C:\a", but "C:\" stops at three characters and "/" at one, since a root
    // without its separator would mean something else.
    while (p.size() > 1 && isSeparator(p.back()) && !(p.size() == 3 && p[1] == u':'))
        p.chop(1);
    return p;
}

} // namespace

QString parentFolderName(const QString &path)
{
    const QString p = trimmedPath(path);
    const qsizetype sep = lastSeparator(p);
    if (sep < 0 || p.size() == 1 || (p.size() == 3 && p[1] == u':'))
        return {};
    // "/a" gives "/", where cutting at the separator would give an empty parent.
    if (sep == 0)
        return p.left(1);
    // The drive root keeps its separator: "C:\a" gives "C:\", not "C:".
    if (sep == 2 && p[1] == u':')
        return p.left(3);
    return p.left(sep);
}

QString fileName(const QString &path)
{
    const QString p = trimmedPath(path);
    if (p.size() == 1 && isSeparator(p[0]))
        return {};
    // Without a separator the index is -1, so the whole text is the name.
    return p.mid(lastSeparator(p) + 1);
}

QString baseName(const QString &path)
{
    const QString name = fileName(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    // A leading dot counts too: ".profile" has an empty base name and the extension "profile".
    return dot < 0 ? name : name.left(dot);
}

QString extensionName(const QString &path)
{
    const QString name = fileName(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString buildPath(const QString &path, const QString &name)
{
    if (path.isEmpty())
        return name;
    if (name.isEmpty())
        return path;
    const bool pathEnds = isSeparator(path.back());
    const bool nameStarts = isSeparator(name.front());
    if (pathEnds && nameStarts)
        return path + name.mid(1);
    if (pathEnds || nameStarts)
        return path + name;
    return path + u'/' + name;
}

QString absolutePath(const QString &path)
{
    QString p = path;
    p.replace(u'\\', u'/');
    return QDir::cleanPath(QDir::current().absoluteFilePath(p));
}

bool hasWildcards(const QString &path)
{
    const QString last = path.mid(lastSeparator(path) + 1);
    return last.contains(u'*') || last.contains(u'?');
}

bool matchesWildcard(const QString &name, const QString &pattern)
{
    // Iterative glob with one backtrack point: linear in practice, never
    // exponential on patterns like "*a*a*a*b".
    qsizetype n = 0, p = 0, starP = -1, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (starP >= 0) {
            p = starP + 1;
            // The last star takes one more character and matching restarts after it. For "abcbc"
            // against "a*bc", the star first takes nothing and "bc" matches too early; it then
            // grows to "bc" and the final "bc" fits.
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

} // namespace lmf::scriptingruntime
