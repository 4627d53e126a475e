#pragma once

#include <QString>

#include <cstdint>

namespace lmf::hostsystem {

// The file and folder members. Every path is normalised first (paths.h): "\"
// counts as "/", doubled and trailing separators go. An empty path, or one
// over the path limit, fails.

// Creates every folder along the path; true when the path is then a folder.
bool createDirectory(const QString &path);

// Removes the folder and everything in it: read-only files and sub-folders,
// dot-names included. Symbolic links inside are removed as links, never
// followed; a path that is itself a link is not a folder and gives false.
// True when the folder itself is gone.
bool deleteDirectory(const QString &path);

// Deletes a file (a symbolic link is removed as a link); false for folders.
bool deleteFile(const QString &path);

// Copies a file onto a file or into a folder (under the source's name). The
// copy is written to a temporary file beside the target and renamed over it
// once complete, so the target is never left half written. The copy gets the
// source's permissions. False when the source is not a regular file (a
// folder, device, FIFO or socket) or missing, and when the target is a
// read-only file or anything but a regular file.
bool copyFile(const QString &source, const QString &targetFileOrFolder);

// Windows attribute bits mapped from the file's status (without following a
// final symbolic link); -1 when nothing is there.
namespace attr {
constexpr int32_t ReadOnly = 0x1;      // no write permission for the owner
constexpr int32_t Hidden = 0x2;        // the name starts with "."
constexpr int32_t Directory = 0x10;
constexpr int32_t Archive = 0x20;      // every regular file
constexpr int32_t Normal = 0x80;       // when no other bit applies (devices, pipes, sockets)
constexpr int32_t ReparsePoint = 0x400; // a symbolic link
} // namespace attr
int32_t fileAttributes(const QString &path);

// Writes the text as UTF-8. append: adds to the end of an existing file (a
// missing file is created). Otherwise the file is created or replaced, the old
// one only once the new one is complete. A file without write permission, or
// anything but a regular file (a device, FIFO or socket), is not written. False when the file cannot be opened or created, or when
// writing fails.
bool writeTextFile(const QString &path, const QString &text, bool append);

} // namespace lmf::hostsystem
