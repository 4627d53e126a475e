/*
 * Copies a project file to a new path without a window, by loading it into the editor page and
 * saving it from there. The page is emptied first; then one ProjectFiles object, given a fresh
 * EditorState and dialogs that answer by themselves, does both steps, and the page carries the
 * frames between them. A failed read ends the run before anything is saved. Dialog messages
 * collected on the way become warnings once the save has been tried.
 */
#include "batchsave.h"

#include "batchhost.h"

#include "dialogservice.h"
#include "document.h"
#include "editorpage.h"
#include "editorstate.h"
#include "pagesize.h"
#include "projectfiles.h"
#include "projecthost.h"
#include "webbrowser.h"

namespace lmf::editor {

BatchSaveResult saveProjectAs(browser::WebBrowser &browser, const QString &programFolder, const QString &projectPath,
                              const QString &outputPath)
{
    // `ok` starts as false and is set in one place, after the last check, so each early return and
    // a page error count as failure.
    BatchSaveResult result;
    try {
        clearEditor(browser, programFolder);
        EditorState state;
        BatchDialogs answers;
        BatchHost host(browser.document(), answers);
        ProjectFiles files(browser.document(), state, host, programFolder);

        const ProjectReadResult read = files.loadProjectFile(projectPath);
        if (!read.ok()) {
            result.message = read.message();
            return result;
        }
        const bool written = files.saveProjectFile(outputPath);
        QStringList &messages = answers.messages;
        if (!written) {
            // The writer's own "Error creating file:" message is the last one.
            result.message = messages.isEmpty() ? QStringLiteral("Error creating file:") + outputPath
                                                : messages.takeLast();
            result.warnings = messages;
            return result;
        }
        result.warnings = messages;
        // An image left behind is part of the project missing: no success.
        if (!files.lastSaveFailedCopies().isEmpty()) {
            result.message = QStringLiteral("Saved ") + outputPath + QStringLiteral(", but these images could not be copied: ")
                             + files.lastSaveFailedCopies().join(QStringLiteral(", "));
            return result;
        }
        result.ok = true;
        result.message = QStringLiteral("Saved ") + outputPath;
    } catch (const browser::DocumentError &error) {
        result.message = QStringLiteral("The editor page stopped answering: ") + error.message();
    }
    return result;
}

} // namespace lmf::editor
