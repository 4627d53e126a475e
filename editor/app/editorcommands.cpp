// EditorForm's project commands, keyboard commands and closing.
#include "editorform.h"

#include "consolewindow.h"
#include "dialogservice.h"
#include "generalfunctions.h"
#include "keycommands.h"
#include "webbrowser.h"

#include <QAction>
#include <QMenu>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>

namespace lmf::editor {

namespace {
const QString kCaption = QStringLiteral("Lumaform Template Editor");
}

bool EditorForm::confirmThisAction()
{
    switch (m_dialogs->askYesNoCancel(QStringLiteral("Save Current Project?"), QString())) {
    case dialogs::Button::Yes:
        saveProject();
        return m_state.actionCount <= 0;
    case dialogs::Button::No:
        return true;
    default:
        return false;
    }
}

void EditorForm::newProject()
{
    if (m_state.actionCount > 0 && !confirmThisAction())
        return;
    clearEditor();
    const QString path = m_programFolder + QStringLiteral("/default/default.tpr");
    loadProject(path);
    setWindowTitle(kCaption);
    m_state.projectPath.clear();
    populateSelectMenu();
    m_state.actionCount = 0;
}

void EditorForm::openProject()
{
    if (m_state.actionCount > 0 && !confirmThisAction())
        return;
    dialogs::FileDialogOptions options;
    options.title = QStringLiteral("Open Template Project File");
    options.filter = QStringLiteral("Template Project File (*.tpr)|*.tpr");
    options.defaultExtension = QStringLiteral("*.tpr");
    options.startFolder = m_programFolder + QStringLiteral("/objects/Template/");
    const QString path = m_dialogs->openFile(options);
    if (path.isEmpty())
        return;

    clearEditor();
    const bool complete = loadProject(path);
    m_state.actionCount = 0;
    m_selectMenu->setEnabled(true);
    populateSelectMenu();
    m_model->raiseEditOutline();
    m_state.selectedId = elementIds::bodyId;
    displayProperties();
    setFrameControlsLocked(true);
    if (!complete) {
        // The page holds part of the file only: it must not be saved over
        // the previous project by a later Save.
        m_state.projectPath.clear();
        setWindowTitle(kCaption);
        return;
    }
    m_state.projectPath = path;
    setCaptionForProject();
    populateSelectMenu();
    m_state.actionCount = 0;
}

void EditorForm::saveProject()
{
    if (m_state.projectPath.isEmpty()) {
        saveProjectAs();
        return;
    }
    if (!writeProject(m_state.projectPath))
        return; // the writer has reported it; the project stays marked as changed
    setCaptionForProject();
    m_state.actionCount = 0;
}

void EditorForm::saveProjectAs()
{
    dialogs::FileDialogOptions options;
    options.filter = QStringLiteral("Template Project File (*.tpr)|*.tpr");
    options.defaultExtension = QStringLiteral("tpr");
    options.startFolder = m_state.projectPath.isEmpty() ? m_programFolder + QStringLiteral("/objects/Template/")
                                                        : QFileInfo(m_state.projectPath).absolutePath();
    const QString path = m_dialogs->saveFile(options);
    if (path.isEmpty())
        return;
    if (QFileInfo::exists(path)
        && m_dialogs->askOkCancel(QStringLiteral("Overwrite Existing File?"), QString()) != dialogs::Button::Ok)
        return;
    const QString previous = m_state.projectPath;
    m_state.projectPath = path;
    if (!writeProject(path)) {
        m_state.projectPath = previous;
        return;
    }
    setCaptionForProject();
    m_state.actionCount = 0;
}

void EditorForm::quit()
{
    // Every other window goes, whatever the main window's question decides.
    close();
    if (m_console)
        m_console->close();
}

void EditorForm::closeEvent(QCloseEvent *event)
{
    if (m_state.actionCount > 0) {
        switch (m_dialogs->askYesNoCancel(QStringLiteral("Save Current Project?"), QString())) {
        case dialogs::Button::Yes:
            saveProject();
            if (m_state.actionCount > 0) {
                event->ignore();
                return;
            }
            break;
        case dialogs::Button::No:
            break;
        default:
            event->ignore();
            return;
        }
    }
    if (m_console)
        m_console->close();
    event->accept();
}

void EditorForm::handleKeyCommand(int keyCode, int shift)
{
    if (m_state.selectedId == elementIds::bodyId)
        return;
    const KeyCommand command = keyCommandFor(keyCode, shift);
    switch (command) {
    case KeyCommand::SaveProject:
        saveProject();
        break;
    case KeyCommand::NewProject:
        newProject();
        break;
    case KeyCommand::Quit:
        quit();
        break;
    case KeyCommand::ToggleGrid:
        toggleGrid();
        break;
    case KeyCommand::FixQuirk:
        m_model->fixQuirk();
        break;
    default:
        runPanelKeyCommand(command);
        break;
    }
}

} // namespace lmf::editor
