/*
 * Decides what an export does without writing anything: where the dialog starts, whether "OK" may
 * go ahead, and which files make up the package. Folders below the program folder are found
 * through childIgnoringCase(), so their spelling on disk may differ in letter case from the names
 * used here. packagePlan() puts the pieces together into an ordered list of targets and copy
 * sources. The only contact with the user is in decideOk(), through the dialog service.
 */
#include "exportrules.h"

#include "dialogservice.h"
#include "generalfunctions.h"
#include "templatemodel.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace lmf::editor::exportRules {

namespace {

// Accepts a folder with or without its trailing slash: "/a" and "/a/" with "b" both give "/a/b".
// An empty folder gives the bare name, a relative path.
QString joinPath(const QString &folder, const QString &name)
{
    if (folder.isEmpty())
        return name;
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

// `relative` below `folder`, each part matched ignoring letter case where the
// exact spelling is missing; parts that do not exist are kept as written.
QString resolveIgnoringCase(const QString &folder, const QStringList &relative)
{
    QString path = folder;
    for (const QString &part : relative) {
        const QString found = childIgnoringCase(path, part);
        path = found.isEmpty() ? joinPath(path, part) : found;
    }
    return path;
}

} // namespace

QString failureMessage(const QString &supportEmail)
{
    return QStringLiteral("Errors encountered exporting template. Try exporting template with a new name.")
           + QStringLiteral("\r\n") + QStringLiteral("If problem persists please contact ") + supportEmail;
}

QString childIgnoringCase(const QString &folder, const QString &name)
{
    // Without this check an empty name would join to the folder itself, which exists, and be
    // reported as found.
    if (name.isEmpty())
        return QString();
    // The exact spelling wins when a folder holds both "Images" and "images", and it saves listing
    // the folder.
    const QString exact = joinPath(folder, name);
    if (QFileInfo::exists(exact))
        return exact;
    const QStringList entries =
        QDir(folder.isEmpty() ? QStringLiteral(".") : folder)
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    // The entries are sorted by name, so the same one is chosen each time when several differ only
    // in case. The result carries the spelling on disk.
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return joinPath(folder, entry);
    }
    return QString();
}

QString defaultExportFolder(const QString &programFolder)
{
    QString program = QDir::cleanPath(QDir::fromNativeSeparators(programFolder));
    QString folder = generalFunctions::folderOfPath(program);
    if (folder.isEmpty())
        folder = QStringLiteral("/");
    const QString objects = childIgnoringCase(folder, QStringLiteral("objects"));
    if (!objects.isEmpty() && QFileInfo(objects).isDir())
        folder = objects + QLatin1Char('/');
    // Searched in "objects" when that folder exists, otherwise in the parent. With /opt/app
    // holding Objects/Template, the result is /opt/app/Objects/Template.
    const QString templates = childIgnoringCase(folder, QStringLiteral("template"));
    return templates.isEmpty() ? folder : templates;
}

OkDecision decideOk(dialogs::DialogService &dialogs, const QString &fieldText, const QString &folder)
{
    const QString name = generalFunctions::lettersOnly(fieldText);
    if (name.isEmpty()) {
        dialogs.showMessage(kEmptyNameMessage);
        return {OkAction::Stay, name};
    }
    // A corrected name is not accepted at once: the dialog stays open, so the user sees it and
    // confirms with another "OK".
    if (name != fieldText) {
        dialogs.showMessage(kLettersOnlyMessage);
        return {OkAction::Stay, name};
    }
    const QFileInfo package(joinPath(folder, name));
    // exists() follows links and is false for a link whose target is gone; isSymLink() makes such
    // a name count as taken too.
    if (package.exists() || package.isSymLink()) {
        switch (dialogs.askYesNoCancel(kAlreadyExistsQuestion, kAlreadyExistsTitle)) {
        case dialogs::Button::Yes:
            break;
        case dialogs::Button::No:
            return {OkAction::Stay, name};
        // Any answer other than Yes or No ends the dialog as "Cancel" does.
        default:
            return {OkAction::Cancel, name};
        }
    }
    return {OkAction::Accept, name};
}

QString buttonLibraryFolder(const QString &programFolder, const QString &buttonLibrary)
{
    // An empty library name gives the buttons folder itself, with a slash at its end.
    return resolveIgnoringCase(programFolder, {QStringLiteral("images"), QStringLiteral("buttons"), buttonLibrary});
}

QString thumbnailSource(const QString &programFolder)
{
    return resolveIgnoringCase(programFolder, {QStringLiteral("Images"), QStringLiteral("thmb-template.jpg")});
}

QString imageSourcePath(const QString &backgroundImage)
{
    return generalFunctions::imageFilePath(backgroundImage);
}

QList<PackageFile> packagePlan(const QString &packageFolder, const QString &name,
                               const QList<ElementRecord> &records, const QString &programFolder,
                               const QString &buttonLibrary)
{
    using Kind = PackageFile::Kind;
    // These four have no source, because their text is generated; only Copy entries name one.
    QList<PackageFile> plan = {
        {Kind::Descriptor, joinPath(packageFolder, name + QStringLiteral(".xml")), {}},
        {Kind::LayoutStylesheet, joinPath(packageFolder, QStringLiteral("Layout.css")), {}},
        {Kind::LookStylesheet, joinPath(packageFolder, QStringLiteral("Look.css")), {}},
        {Kind::ScriptClass, joinPath(packageFolder, name + QStringLiteral(".js")), {}},
    };
    const QString images = joinPath(packageFolder, QStringLiteral("Images/"));

    // The Viewer's background is the viewer's own business; it stays out.
    for (const ElementRecord *frame : frameRecords(records)) {
        if (frame->id == QLatin1String(kViewerFrameId) || frame->backgroundImage.isEmpty())
            continue;
        // For "url(/pics/sky.jpg)" the source is /pics/sky.jpg, and the target is its file name
        // below Images/. Frames that share an image each add an entry with the same target.
        const QString source = imageSourcePath(frame->backgroundImage);
        plan.append({Kind::Copy, images + generalFunctions::fileNameFromUrl(source), source});
    }

    // Sorted by name, as the original platform's file system lists them.
    const QDir library(buttonLibraryFolder(programFolder, buttonLibrary));
    // Takes hidden and system files too, but no subfolders. A missing library adds nothing to the
    // plan and does not stop it.
    const QFileInfoList files =
        library.exists() ? library.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase)
                         : QFileInfoList();
    for (const QFileInfo &file : files)
        plan.append({Kind::Copy, images + file.fileName(), file.filePath()});

    // The thumbnail goes beside the descriptor, not into Images/, and is planned whether or not
    // its source exists.
    plan.append({Kind::Copy, joinPath(packageFolder, QStringLiteral("thmb-template.jpg")),
                 thumbnailSource(programFolder)});
    return plan;
}

} // namespace lmf::editor::exportRules
