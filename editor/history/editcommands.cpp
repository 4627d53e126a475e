/*
 * Runs undo, copy, cut and paste on the element named by the editor state's selectedId. Copy reads
 * that element's styles into the clipboard, and both pastes go through pasteLook, which first
 * records the element's present style in the undo history and then writes the clipboard's values
 * over it. Undo works from the newest history entry: it selects that entry's element, writes the
 * saved values back and drops the entry.
 */
#include "editcommands.h"

#include "clipboard.h"
#include "document.h"
#include "editorstate.h"
#include "framesnapshot.h"
#include "historyhost.h"
#include "styleaccess.h"
#include "undohistory.h"

namespace lmf::editor {

namespace {
const QString selectFromVB = QStringLiteral("selectFromVB");
}

void EditCommands::undo()
{
    // Cleared again on the last line, also after a document error or with an empty history, so the
    // panel is not left subdued.
    m_view.setFramePanelSubdued(true);
    if (const std::optional<UndoEntry> entry = m_history.newest()) {
        EditorState &state = m_host.editorState();
        const bool selectionChanged = state.selectedId != entry->element;
        // Selected before the panels refresh, because showUndone shows the values of the selected
        // element.
        state.select(entry->element);
        try {
            if (selectionChanged) {
                // Keep the menu and the panels' locking in step with the new selection.
                m_view.setFrameControlsLocked(entry->element == elementIds::bodyId);
                m_host.tickSelectMenu(entry->element);
            }
            const UndoRestore restore = undoRestore(*entry);
            writeStyles(m_host.document(), entry->element, restore.writes);
            m_view.showUndone(restore.refresh);
            if (entry->element != elementIds::bodyId)
                m_host.document().callFunction(selectFromVB, entry->element);
        } catch (const browser::DocumentError &error) {
            // An entry whose element is gone is dropped all the same, so the
            // history cannot stick on it.
            m_host.printout(error.message());
        }
        m_history.dropNewest();
    }
    m_view.setFramePanelSubdued(false);
}

void EditCommands::copy()
{
    // Emptied first, so a read that throws leaves no values of an earlier copy behind.
    m_clipboard.clear();
    m_host.setPasteEnabled(true);
    const QString id = m_host.editorState().selectedId;
    try {
        m_clipboard.copy(readStyles(m_host.document(), id, Clipboard::copiedStyleNames()));
    } catch (const browser::DocumentError &error) {
        m_host.printout(error.message());
    }
}

void EditCommands::cut()
{
    const QString id = m_host.editorState().selectedId;
    m_host.printout(id);
    copy();
    // For the page body a cut is no more than a copy.
    if (id != elementIds::bodyId)
        m_view.uncheckFrameVisible();
}

void EditCommands::paste()
{
    pasteLook(false);
}

void EditCommands::pasteSpecial()
{
    pasteLook(true);
}

void EditCommands::recordFrameSnapshot()
{
    const QString id = m_host.editorState().selectedId;
    // A read that throws passes its error to the caller before an entry is recorded.
    const QStringList values = readStyles(m_host.document(), id, frameSnapshotStyleNames());
    for (const UndoEntry &entry : frameSnapshotEntries(id, values))
        m_history.recordAction(entry.action, entry.element, entry.firstValue, entry.secondValue);
}

void EditCommands::pasteLook(bool withPlaceAndSize)
{
    const QString id = m_host.editorState().selectedId;
    if (id.isEmpty())
        return;
    try {
        // The snapshot has to read the styles before the write replaces them; if that read throws,
        // nothing is written either.
        recordFrameSnapshot();
        const bool body = id == elementIds::bodyId;
        writeStyles(m_host.document(), id, m_clipboard.pasteWrites(withPlaceAndSize, body));
        m_host.displayProperties();
        // The outline and its ring follow the new place, size, border and
        // padding; the body has no outline.
        if (!body)
            m_host.document().callFunction(selectFromVB, id);
    } catch (const browser::DocumentError &error) {
        m_host.printout(error.message());
    }
}

} // namespace lmf::editor
