// EditorForm's project commands, keyboard commands and closing.
#include "editorform.h"

#include "consolewindow.h"
#include "dialogservice.h"
#include "editcommands.h"
#include "framepanel.h"
#include "projectfiles.h"
#include "propertypanels.h"
#include "textpanel.h"
#include "editorcomforts.h"
#include "undohistory.h"
#include "generalfunctions.h"
#include "keycommands.h"
#include "webbrowser.h"

#include <QAction>
#include <QMenu>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QTimer>

namespace lmf::editor {

namespace {
const QString kCaption = QStringLiteral("Lumaform Template Editor");
}

bool EditorForm::confirmThisAction()
{
    switch (m_dialogs->askYesNoCancel(QStringLiteral("Save Current Project?"), QString())) {
    case dialogs::Button::Yes:
        saveProject();
        return !m_state.hasUnsavedChanges();
    case dialogs::Button::No:
        return true;
    default:
        return false;
    }
}

void EditorForm::newProject()
{
    if (m_state.hasUnsavedChanges() && !confirmThisAction())
        return;
    clearEditor();
    removeRecoveryCopy(true); // the changes were saved or given up
    const QString path = m_programFolder + QStringLiteral("/default/default.tpr");
    loadProject(path);
    setWindowTitle(kCaption);
    m_state.projectPath.clear();
    m_state.markSaved();
    finishProjectLoad();
}

void EditorForm::openProject()
{
    if (m_state.hasUnsavedChanges() && !confirmThisAction())
        return;
    dialogs::FileDialogOptions options;
    options.title = QStringLiteral("Open Template Project File");
    options.filter = QStringLiteral("Template Project File (*.tpr)|*.tpr");
    options.defaultExtension = QStringLiteral("*.tpr");
    options.startFolder = m_comforts->startFolder(
        EditorComforts::Folder::Open, EditorComforts::writableOrDocuments(m_programFolder + QStringLiteral("/objects/Template/")));
    const QString path = m_dialogs->openFile(options);
    if (path.isEmpty())
        return;
    m_comforts->rememberFolder(EditorComforts::Folder::Open, QFileInfo(path).absolutePath());
    openProjectFile(path);
}

void EditorForm::openProjectPath(const QString &path)
{
    if (m_state.hasUnsavedChanges() && !confirmThisAction())
        return;
    openProjectFile(path);
}

void EditorForm::openProjectFile(const QString &path)
{
    // Only a file that reads completely replaces the open project.
    if (const ProjectReadResult check = m_projectFiles->checkProjectFile(path); !check.ok()) {
        printout(check.message());
        m_dialogs->showMessage(check.message());
        return;
    }

    clearEditor();
    removeRecoveryCopy(true); // the changes were saved or given up
    const bool complete = loadProject(path);
    m_state.markSaved();
    m_selectMenu->setEnabled(true);
    // The page holds part of the file only: it must not be saved over the
    // previous project by a later Save.
    m_state.projectPath = complete ? path : QString();
    if (complete)
        setCaptionForProject();
    else
        setWindowTitle(kCaption);
    m_model->raiseEditOutline();
    finishProjectLoad();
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
    m_state.markSaved();
    // The page may still show the copy's images: they stay until closing.
    removeRecoveryCopy(false);
}

void EditorForm::saveProjectAs()
{
    dialogs::FileDialogOptions options;
    options.filter = QStringLiteral("Template Project File (*.tpr)|*.tpr");
    options.defaultExtension = QStringLiteral("tpr");
    // An open project's own folder comes first; a new one starts where the
    // last project was saved.
    options.startFolder = m_state.projectPath.isEmpty()
        ? m_comforts->startFolder(EditorComforts::Folder::SaveAs,
                                  EditorComforts::writableOrDocuments(m_programFolder + QStringLiteral("/objects/Template/")))
        : QFileInfo(m_state.projectPath).absolutePath();
    const QString path = m_dialogs->saveFile(options);
    if (path.isEmpty())
        return;
    m_comforts->rememberFolder(EditorComforts::Folder::SaveAs, QFileInfo(path).absolutePath());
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
    m_state.markSaved();
    removeRecoveryCopy(false);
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
    bool accepted = false; // a command error keeps the window and its work
    runCommand([&] { accepted = !m_state.hasUnsavedChanges() || confirmThisAction(); });
    if (!accepted) {
        event->ignore();
        return;
    }
    // A normal close: the recovery copy has served its purpose.
    removeRecoveryCopy(true);
    m_autosaveTimer->stop();
    m_firstUnsavedChange.invalidate();
    if (m_console)
        m_console->close();
    event->accept();
}

void EditorForm::handleKeyCommand(int keyCode, int shift)
{
    if (m_state.selectedId == elementIds::bodyId)
        return;
    // A key that is no command (a digit typed into a field) goes on at once:
    // a command's page calls let later keys run first, out of order.
    const KeyCommand command = keyCommandFor(keyCode, shift);
    if (command == KeyCommand::None)
        return;
    runCommand([&] { runKeyCommand(command); });
}

void EditorForm::runKeyCommand(KeyCommand command)
{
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

namespace lmf::editor {

// --- Panels, history and project files --------------------------------------

void EditorForm::setPanelsSubdued(bool subdued)
{
    m_panels->setSubdued(subdued);
}

void EditorForm::displayProperties()
{
    // Filling ends with the panels as the text panel was; a frame panel that
    // a command (Undo, Redo) has subdued stays so, or the command's own
    // writes to its fields would be recorded as new edits.
    FramePanel *frame = m_panels->framePanel();
    const bool frameSubdued = frame && frame->subdued();
    m_panels->displayProperties();
    if (frame && frameSubdued)
        frame->setSubdued(true);
}

void EditorForm::recordAction(const QString &action, const QString &element, const QVariant &firstValue,
                              const QVariant &secondValue)
{
    m_history->recordAction(action, element, firstValue, secondValue);
}

void EditorForm::setFrameControlsLocked(bool locked)
{
    m_panels->setFrameControlsLocked(locked);
}

void EditorForm::showUndoState(bool enabled)
{
    action(QStringLiteral("menu_undo"))->setEnabled(enabled);
    // Every entry recorded or taken back: a panel edit runs outside any command.
    noteChange();
}

void EditorForm::setPasteEnabled(bool enabled)
{
    action(QStringLiteral("menu_paste"))->setEnabled(enabled);
}

void EditorForm::applyThumbSpecials()
{
    m_panels->applyThumbSpecials();
}

void EditorForm::togglePanel(QWidget *panel, QAction *item)
{
    const bool wasTicked = tickBeforeCommand(item);
    if (panel->isVisible() && wasTicked) {
        item->setChecked(false);
        panel->hide();
    } else {
        item->setChecked(true);
        panel->show();
    }
}

void EditorForm::toggleTextPanel()
{
    togglePanel(m_panels->textPanel(), action(QStringLiteral("openTextProperties")));
}

void EditorForm::toggleFramePanel()
{
    togglePanel(m_panels->framePanel(), action(QStringLiteral("openFrameProperties")));
}

void EditorForm::runPanelKeyCommand(KeyCommand command)
{
    m_panels->setFramePanelSubdued(false);
    switch (command) {
    case KeyCommand::LeftMinus1: m_panels->stepLeft(-1); break;
    case KeyCommand::LeftPlus1: m_panels->stepLeft(1); break;
    case KeyCommand::TopMinus1: m_panels->stepTop(-1); break;
    case KeyCommand::TopPlus1: m_panels->stepTop(1); break;
    case KeyCommand::LeftMinus10: m_panels->stepLeft(-10); break;
    case KeyCommand::LeftPlus10: m_panels->stepLeft(10); break;
    case KeyCommand::TopMinus10: m_panels->stepTop(-10); break;
    case KeyCommand::TopPlus10: m_panels->stepTop(10); break;
    case KeyCommand::OrderDown: m_panels->stepOrder(-1); break;
    case KeyCommand::OrderUp: m_panels->stepOrder(1); break;
    case KeyCommand::SendBack: m_panels->pressBack(); break;
    case KeyCommand::BringFront: m_panels->pressFront(); break;
    case KeyCommand::Undo: m_comforts->undo(); break;
    case KeyCommand::Cut: m_editCommands->cut(); break;
    case KeyCommand::Copy: m_editCommands->copy(); break;
    default: break;
    }
}

bool EditorForm::loadProject(const QString &path)
{
    ProjectReadResult result;
    try {
        result = m_projectFiles->loadProjectFile(path);
    } catch (const browser::DocumentError &error) {
        result.path = path;
        result.reason = error.message();
    }
    if (result.ok())
        return true;
    // A missing or damaged project never ends the editor: the page keeps
    // what was read, and the user learns which file and line stopped it.
    printout(result.message());
    m_dialogs->showMessage(result.message());
    return false;
}

bool EditorForm::writeProject(const QString &path)
{
    try {
        return m_projectFiles->saveProjectFile(path);
    } catch (const browser::DocumentError &error) {
        m_dialogs->showMessage(error.message());
        return false;
    }
}

} // namespace lmf::editor
