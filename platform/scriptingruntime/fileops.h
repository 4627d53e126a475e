#pragma once

#include "error.h"

#include <QByteArray>
#include <QString>

#include <filesystem>
#include <system_error>

namespace lmf::scriptingruntime {

// File operations shared by the file-system object and the utilities
// library. Errors carry the runtime's numbers: 53 "File not found",
// 58 "File already exists", 70 "Permission denied", 76 "Path not found".

namespace fs = std::filesystem;
using automation::Error;
using automation::Result;

constexpr int kFileNotFound = 53;
constexpr int kFileAlreadyExists = 58;
constexpr int kPermissionDenied = 70;
constexpr int kPathNotFound = 76;
constexpr int kBadFileName = 52;
constexpr int kBadFileMode = 54;
constexpr int kDeviceIoError = 57;
constexpr int kInputPastEnd = 62;

// The runtime error for a system error; `missing` is the number for "does
// not exist" (53 for files, 76 for folders and paths).
Error errorFromCode(const std::error_code &code, int missing);

// A file whose owner may not write it: the platform's read-only attribute.
bool isReadOnly(const fs::path &path);
bool isHiddenName(const QString &name);

// Copies a regular file; the destination is written beside itself and
// renamed into place only when complete, so a failed copy leaves the old
// file. With overwrite false an existing destination is error 58. A
// destination that is a link, a pipe, a device or a socket is refused (70):
// never written through, never replaced.
Result<void> copyFile(const fs::path &source, const fs::path &dest, bool overwrite);

// Copies a folder's content into dest (created when missing, merged when it
// exists). Symbolic links are copied as links, never followed.
Result<void> copyTree(const fs::path &source, const fs::path &dest, bool overwrite);

// Deletes a folder and everything in it. A symbolic link inside is removed
// as a link: nothing outside the folder is touched. Without force a
// read-only file stops the deletion with error 70.
Result<void> deleteTree(const fs::path &folder, bool force);

// Rename, or copy and delete when the two are on different volumes.
Result<void> moveEntry(const fs::path &source, const fs::path &dest);

// Replaces (or creates) a file with data: written to a temporary file in the
// same folder, flushed and renamed into place. Refuses (70) a path that is a
// link or anything but a regular file, as copyFile does.
Result<void> writeFileAtomically(const fs::path &path, const QByteArray &data);

// The bytes of a regular file, at most maxBytes of them (7 "Out of memory"
// beyond: a file that grows while read, or a device that never ends). Never
// waits: a named pipe, a device or a socket is refused with 75 "Path/File
// access error" before anything is read, a folder with 70.
constexpr int kPathFileAccessError = 75;
constexpr int kOutOfMemory = 7;
Result<QByteArray> readRegularFile(const fs::path &path, qint64 maxBytes);

// Text of a file's bytes: UTF-8 when they are valid UTF-8, otherwise
// Windows-1252 (the original platform's ANSI code page), so a legacy file
// reads as its author wrote it.
QString decodeText(const QByteArray &bytes);

// A new, empty file with a unique name "<prefix>XXXXXX" in folder, made with
// mkstemp (no race with another process choosing the same name).
Result<QString> createUniqueFile(const QString &folder, const QString &prefix);

} // namespace lmf::scriptingruntime
