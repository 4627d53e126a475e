// Integration points waiting for the panels, the history and the project files.
#include "editorform.h"
#include "keycommands.h"
#include "consolewindow.h"

namespace lmf::editor {

void EditorForm::setPanelsSubdued(bool) {}
void EditorForm::displayProperties() {}
void EditorForm::recordAction(const QString &, const QString &, const QVariant &, const QVariant &)
{
    ++m_state.actionCount;
}
void EditorForm::setFrameControlsLocked(bool) {}
void EditorForm::runPanelKeyCommand(KeyCommand) {}
bool EditorForm::loadProject(const QString &) { return false; }
bool EditorForm::writeProject(const QString &) { return false; }
void EditorForm::reportLoadFailure(const QString &) {}

} // namespace lmf::editor
