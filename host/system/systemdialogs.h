#pragma once

#include <QString>

namespace lmf::dialogs {
class DialogService;
}

namespace lmf::hostsystem {

// SHBrowseForFolder: the folder browser starts at defaultFolder when given,
// else at lastFolder. A chosen folder is stored in lastFolder and returned;
// nothing (a null text) when cancelled.
QString browseForFolder(dialogs::DialogService &dialogs, const QString &defaultFolder, const QString &title,
                        QString &lastFolder);

// GetOpenFileName: filter is "Description|pattern|..." pairs. One file gives
// its full path; with multiFiles and several files, one "folder/name\r\n" line
// per file in the dialog's order; nothing when cancelled.
QString openFileName(dialogs::DialogService &dialogs, const QString &defExt, const QString &defFileName,
                     const QString &filter, bool multiFiles);

// GetSaveFileName: the chosen path (the dialog asks before an existing file is
// overwritten), or nothing when cancelled.
QString saveFileName(dialogs::DialogService &dialogs, const QString &defExt, const QString &defFileName,
                     const QString &filter);

} // namespace lmf::hostsystem
