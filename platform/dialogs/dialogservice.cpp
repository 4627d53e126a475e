/*
 * Supplies the fallback answers of a service without a multi-file or folder dialog: one openFile
 * path, or a cancelled browse.
 */
#include "dialogservice.h"

namespace lmf::dialogs {

QStringList DialogService::openFiles(const FileDialogOptions &options)
{
    const QString path = openFile(options);
    return path.isEmpty() ? QStringList() : QStringList{path};
}

QString DialogService::browseForFolder(const FolderDialogOptions &)
{
    return QString();
}

} // namespace lmf::dialogs
