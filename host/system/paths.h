#pragma once

#include <QChar>
#include <QString>

namespace lmf::hostsystem {

// How a path is normalised: the separator, and how many leading characters
// the rules leave alone. Windows paths keep their first two ("C:" or the "\\"
// of a network path) and never lose a separator in third place ("C:\"); native
// paths have no such prefix, so "/" is the only root.
struct PathStyle
{
    QChar separator;
    int keptPrefix = 0;

    static PathStyle windows() { return {QLatin1Char('\\'), 2}; }
    static PathStyle native() { return {QLatin1Char('/'), 0}; }
};

// The longest path a member accepts or builds: the platform's PATH_MAX (4096
// bytes) less its terminating NUL, counted in UTF-8 bytes. A longer path makes
// the member fail for that path.
inline constexpr int kMaxPathBytes = 4095;

bool fitsPathLimit(const QString &path);

// The path rules of TrimPath:
// 1. every "/" and "\" becomes the style's separator;
// 2. after the kept prefix, a separator swallows the separators right after it;
// 3. trailing separators go, but never the first character after the prefix.
// A null path stays null.
QString trimPath(const QString &path, PathStyle style);

// trimPath in the native style ("\" accepted as "/"); nothing (a null text)
// for an empty path or one over the limit.
QString normalizePath(const QString &path);

// The part after the last "/" or "\".
QString fileNameOf(const QString &path);

} // namespace lmf::hostsystem
