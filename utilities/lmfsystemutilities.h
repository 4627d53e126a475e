#pragma once

#include "classregistry.h"
#include "dispatch.h"

namespace lmf::utilities {

// The class lmfSystemUtilities with its interface _lmfSystemUtilities:
// file, folder, listing, text-file, process and dialog members for scripts.
// It keeps no state between calls.
//
// Each member either traps its failures (false or the empty text) or raises
// the runtime's error (53 "File not found", 76 "Path not found",
// 70 "Permission denied", ...); docs/utilities.md lists which.
class LmfSystemUtilities : public automation::TableDispatch
{
public:
    static const automation::ClassInfo kClass;
    static const QString kLibraryId;
    static constexpr automation::DispId kBase = 0x60030000;

    LmfSystemUtilities();
    static const automation::InterfaceInfo &info();

    // vbGetSaveAsFolder changes its first argument (the caller's variable).
    automation::Result<automation::Variant> invokeByRef(automation::DispId id, automation::InvokeFlags flags,
                                                        std::span<automation::Variant> args) override;

    // Existence, sizes, dates.
    automation::Result<QString> vbGetFileSize(const automation::Variant &filePath);
    automation::Result<bool> vbFileExists(const QString &filename);
    automation::Result<bool> vbFolderExists(const QString &folderName);
    automation::Result<automation::Variant> vbDateModified(const automation::Variant &filePath);
    automation::Result<bool> samePath(const automation::Variant &pathA, const automation::Variant &pathB);
    bool isUsesBackSlashes() const { return true; }

    // Rename and move (trapped).
    bool vbRename(const QString &elementName, const QString &newElementName);
    bool vbRenameFile(const QString &elementName, const QString &newElementName);
    bool vbMoveFolder(const QString &src, const QString &dest);
    bool vbMoveFile(const QString &src, const QString &dest);

    // Copy, create, delete.
    bool vbFolderCopy(const QString &sourceFolderName, const QString &destFolderName);
    bool vbCopyFile(const QString &source, const QString &dest);
    void vbBackup(const QString &filename);
    automation::Result<bool> vbCreateFolder(const QString &folderName);
    bool vbDeleteFolder(const QString &folderName);
    bool vbDeleteFile(const QString &filename);

    // Text files.
    bool vbSaveTextFile(const QString &filename, const QString &text);
    automation::Result<QString> vbReadFile(const QString &filename);
    automation::Result<QString> vbGetFile(const QString &filename);
    automation::Result<QString> vbLoader(const QString &filename);

    // Listings.
    automation::Result<QString> vbGetFileNames(const QString &folderName);
    automation::Result<automation::Variant> vbGetFolderNames(const QString &folderName);

    // Temporary paths.
    QString vbGetTempPath() const;
    QString vbGetSystemTempPath() const;
    QString vbCreateTempFilename() const;

    // Processes.
    void vbExecCmdInvisibleWait(const QString &execString);
    void vbExecCmdVisibleNoWait(const QString &execString);

    // Dialogs.
    automation::Result<QString> vbGetSaveAsFolder(QString &initFolder, const QString &projectName, bool projExists);
    automation::Result<QString> vbShowDlg(const QString &dlgMode, const QString &initFolder, const QString &projectName);
    automation::Result<int16_t> vbMessageBox(const QString &title, const QString &message, int16_t boxType);
    automation::Result<QString> vbBrowseForFolder(const QString &caption);
    automation::Result<QString> vbGetFilename(const QString &startFolderName, const QString &startFilename);
    automation::Result<QString> vbGetSaveAsFilename(const QString &startFolderName, const QString &startFilename,
                                                    const QString &fileType);
    automation::Result<QString> vbSelectMulti(const QString &initialFolder);
};

} // namespace lmf::utilities
