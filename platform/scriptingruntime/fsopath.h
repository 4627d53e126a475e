#pragma once

#include <QString>

#include <filesystem>

namespace lmf::scriptingruntime {

// Paths as scripts write them. A "\" is the native separator "/" here, so
// paths written for the original platform still work; the helpers that split
// paths accept both separators and keep the caller's text otherwise.

// The path to hand to the file system: "\" turned into "/", nothing else.
std::filesystem::path nativePath(const QString &scriptPath);
QString fromNative(const std::filesystem::path &path);

bool isSeparator(QChar c);
// Index of the last "/" or "\", -1 when there is none.
qsizetype lastSeparator(const QString &path);

// The file-system object's text rules (trailing separators are ignored,
// except for a root):
//   parentFolderName("/a/b.txt") == "/a", fileName("C:\\a\\b.txt") == "b.txt",
//   baseName("b.tar.gz") == "b.tar", extensionName("b.tar.gz") == "gz".
QString parentFolderName(const QString &path);
QString fileName(const QString &path);
QString baseName(const QString &path);
QString extensionName(const QString &path);
// path and name joined by one separator ("/" unless path already ends with one).
QString buildPath(const QString &path, const QString &name);
// Absolute and cleaned, native separators.
QString absolutePath(const QString &path);

// "*" and "?" in the last part of a path.
bool hasWildcards(const QString &path);
// Whole-name match of "*" (any run) and "?" (one character), case-sensitive
// like the file system.
bool matchesWildcard(const QString &name, const QString &pattern);

} // namespace lmf::scriptingruntime
