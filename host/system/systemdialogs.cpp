/*
 * Prepares start paths and options for the dialog service and shapes its answers into the texts
 * callers expect. An empty answer becomes a null text, the one sign of a cancelled dialog. The
 * only state carried between calls is the caller's lastFolder.
 */
#include "systemdialogs.h"

#include "dialogservice.h"
#include "paths.h"

#include <QFileInfo>

namespace lmf::hostsystem {

QString browseForFolder(dialogs::DialogService &dialogs, const QString &defaultFolder, const QString &title,
                        QString &lastFolder)
{
    // With both folders empty the start is a null text, as it is for a path over the limit.
    const QString start = normalizePath(defaultFolder.isEmpty() ? lastFolder : defaultFolder);
    const QString chosen = dialogs.browseForFolder({title, start});
    // lastFolder changes only after this check, so a cancelled dialog or a choice that is not an
    // existing folder leaves the earlier one in place.
    if (chosen.isEmpty() || !QFileInfo(chosen).isDir())
        return QString();
    lastFolder = chosen;
    return chosen;
}

namespace {

dialogs::FileDialogOptions fileOptions(const QString &defExt, const QString &defFileName, const QString &filter)
{
    dialogs::FileDialogOptions options;
    options.filter = filter;
    options.defaultExtension = defExt;
    // A start path that names a file preselects it.
    options.startFolder = defFileName.isEmpty() ? QString() : trimPath(defFileName, PathStyle::native());
    return options;
}

} // namespace

QString openFileName(dialogs::DialogService &dialogs, const QString &defExt, const QString &defFileName,
                     const QString &filter, bool multiFiles)
{
    const dialogs::FileDialogOptions options = fileOptions(defExt, defFileName, filter);
    if (!multiFiles) {
        const QString path = dialogs.openFile(options);
        return path.isEmpty() ? QString() : path;
    }
    const QStringList paths = dialogs.openFiles(options);
    if (paths.isEmpty())
        return QString();
    // A single choice is returned bare, without a line ending, even when several were allowed.
    if (paths.size() == 1)
        return paths.constFirst();
    QString lines;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        // The last line ends in "\r\n" as well: /d/a and /d/b give "/d/a\r\n/d/b\r\n".
        lines += info.absolutePath() + QLatin1Char('/') + info.fileName() + QStringLiteral("\r\n");
    }
    return lines;
}

QString saveFileName(dialogs::DialogService &dialogs, const QString &defExt, const QString &defFileName,
                     const QString &filter)
{
    const QString path = dialogs.saveFile(fileOptions(defExt, defFileName, filter));
    return path.isEmpty() ? QString() : path;
}

} // namespace lmf::hostsystem
