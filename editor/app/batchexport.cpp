/*
 * Exports a project without asking anything: it checks the name and folder, loads the project into
 * the browser's page, writes the package from the elements read there, and then lists the
 * resulting files. The BatchDialogs object stands in for the user, with its overwrite answer
 * chosen from keepExisting, and gathers messages that join the result at the end. An early return
 * leaves ok false and the reason in messages.
 */
#include "batchexport.h"

#include "batchhost.h"

#include "editorpage.h"
#include "editorstate.h"
#include "elementrecord.h"
#include "exportrules.h"
#include "exportsettings.h"
#include "generalfunctions.h"
#include "packagewriter.h"
#include "projectfiles.h"
#include "webbrowser.h"

#include <QDir>
#include <QFileInfo>

namespace lmf::editor {

BatchExportResult exportTemplate(browser::WebBrowser &browser, const QString &programFolder,
                                 const BatchExportOptions &options)
{
    BatchExportResult result;
    // An existing package is replaced; existing images are replaced or kept.
    BatchDialogs answers(options.keepExisting ? dialogs::OverwriteNoToAll : dialogs::OverwriteYesToAll, true);

    // The export dialog's own checks, without the dialog.
    const QString name = generalFunctions::lettersOnly(options.name);
    if (name.isEmpty()) {
        result.messages << exportRules::kEmptyNameMessage;
        return result;
    }
    // A name that would be altered is refused, not corrected, and the message shows both forms;
    // otherwise the package would land in a folder the caller did not name.
    if (name != options.name) {
        result.messages << exportRules::kLettersOnlyMessage + QStringLiteral(" (\"") + options.name
                               + QStringLiteral("\" would be \"") + name + QStringLiteral("\")");
        return result;
    }
    if (!QFileInfo(options.folder).isDir()) {
        result.messages << exportRules::kMissingFolderMessage + QStringLiteral(": ") + options.folder;
        return result;
    }

    try {
        clearEditor(browser, programFolder);
        EditorState state;
        BatchHost host(browser.document(), answers);
        ProjectFiles files(browser.document(), state, host, programFolder);
        const ProjectReadResult read = files.loadProjectFile(options.projectPath);
        if (!read.ok()) {
            result.messages << read.message();
            return result;
        }

        // Read once, after loading, so the writer and the file plan below work from the same list.
        const QList<ElementRecord> records = readElementRecords(browser.document());
        const QString folder = QDir(options.folder).absolutePath();
        PackageWriter writer(answers, [&](const QString &line) { answers.messages.append(line); }, programFolder,
                             ExportSettings::loadFromProgramFolder(programFolder));
        result.ok = writer.write(folder, name, state.buttonLibrary, [&] { return records; });

        const QString packageFolder = QDir(folder).filePath(name);
        // The plan gives the expected targets, not the outcome, so each one is checked on disk and
        // against the writer's failures before it is listed.
        for (const exportRules::PackageFile &file :
             exportRules::packagePlan(packageFolder, name, records, programFolder, state.buttonLibrary)) {
            // A file that failed keeps its old content from an earlier export.
            if (QFileInfo(file.target).isFile() && !writer.failedFiles().contains(file.target))
                result.filesWritten << file.target;
        }
    } catch (const browser::DocumentError &error) {
        result.ok = false;
        result.messages << QStringLiteral("The editor page stopped answering: ") + error.message();
    }
    // Reached after a DocumentError too, so lines gathered before it are kept and follow its
    // message.
    result.messages << answers.messages;
    return result;
}

} // namespace lmf::editor
