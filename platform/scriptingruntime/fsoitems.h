#pragma once

#include "dispatch.h"

#include <QString>

namespace lmf::scriptingruntime {

// The file-system object's File, Folder and Drive objects and its Files,
// Folders and Drives collections. Each holds a path, not an open handle:
// a File whose file has gone reports 53 "File not found" on use.

// Attribute bits as scripts test them.
enum FileAttribute : int32_t {
    AttrNormal = 0,
    AttrReadOnly = 1,
    AttrHidden = 2,
    AttrSystem = 4,
    AttrDirectory = 16,
    AttrArchive = 32,
    AttrAlias = 1024,
};

int32_t attributesOf(const QString &path);

automation::DispatchPtr makeFile(const QString &absolutePath);
automation::DispatchPtr makeFolder(const QString &absolutePath);
// nullptr when no mounted volume holds the path.
automation::DispatchPtr makeDrive(const QString &path);
automation::DispatchPtr makeDrives();

} // namespace lmf::scriptingruntime
