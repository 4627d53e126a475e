#pragma once

#include "runtimedispatch.h"

namespace lmf::scriptingruntime {

// Scripting.FileSystemObject on the C++ standard library's file system.
//
// Paths: "\" is taken as "/" (see fsopath.h). Wildcards ("*", "?") are
// accepted in the last part of the source of CopyFile, MoveFile, DeleteFile,
// CopyFolder, MoveFolder and DeleteFolder; matches are handled in name
// order. Errors carry the runtime's numbers (53, 58, 70, 76, ...).
class FileSystemObject : public RuntimeDispatch
{
public:
    FileSystemObject();
    static const automation::InterfaceInfo &info();

    QString buildPathOf(const QString &path, const QString &name) const;
    QString driveName(const QString &path) const;
    QString parentFolderNameOf(const QString &path) const;
    QString fileNameOf(const QString &path) const;
    QString baseNameOf(const QString &path) const;
    QString extensionNameOf(const QString &path) const;
    QString absolutePathName(const QString &path) const;
    QString tempName() const;
    bool driveExists(const QString &spec) const;
    bool fileExists(const QString &path) const;
    bool folderExists(const QString &path) const;
    automation::Result<automation::Variant> getDrive(const QString &spec) const;
    automation::Result<automation::Variant> getFile(const QString &path) const;
    automation::Result<automation::Variant> getFolder(const QString &path) const;
    automation::Result<automation::Variant> specialFolder(int32_t which) const;
    automation::Result<void> deleteFile(const QString &spec, bool force);
    automation::Result<void> deleteFolder(const QString &spec, bool force);
    automation::Result<void> moveFile(const QString &source, const QString &dest);
    automation::Result<void> moveFolder(const QString &source, const QString &dest);
    automation::Result<void> copyFile(const QString &source, const QString &dest, bool overwrite);
    automation::Result<void> copyFolder(const QString &source, const QString &dest, bool overwrite);
    automation::Result<automation::Variant> createFolder(const QString &path);
    automation::Result<automation::Variant> createTextFile(const QString &path, bool overwrite, bool unicode);
    automation::Result<automation::Variant> openTextFile(const QString &path, int32_t mode, bool create, int32_t format);
    automation::Variant drives() const;
};

} // namespace lmf::scriptingruntime
