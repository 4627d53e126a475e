/*
 * Keeps undone changes so that they can be made again. RedoCommands::undo reads the styles the
 * newest entry is about to overwrite, lets EditCommands do the undo, and pushes those values as a
 * mirror entry; redo takes the last mirror, records the present values as an undo entry and writes
 * the mirror back. RedoHistory compares the undo history's revision and count with those it last
 * stored, so markInStep must follow a history change that is meant to leave the redo entries
 * usable.
 */
#include "redohistory.h"

#include "document.h"
#include "editcommands.h"
#include "editorstate.h"
#include "historyhost.h"
#include "styleaccess.h"
#include "undohistory.h"
#include "undorestore.h"

#include <QHash>

namespace lmf::editor {

QString historyCaption(const QString &action)
{
    using namespace undoActions;
    static const QHash<QString, QString> captions = {
        {move, QStringLiteral("Move")},
        {dimensions, QStringLiteral("Size")},
        {borderWidth, QStringLiteral("Border Width")},
        {borderColor, QStringLiteral("Border Colour")},
        {backgroundImage, QStringLiteral("Background Image")},
        {backgroundColor, QStringLiteral("Background Colour")},
        {transparency, QStringLiteral("Transparency")},
        {visibility, QStringLiteral("Visibility")},
        {zOrder, QStringLiteral("Order")},
        {padding, QStringLiteral("Padding")},
        {fontStyle, QStringLiteral("Font Style")},
        {font, QStringLiteral("Font")},
        {fontColor, QStringLiteral("Text Colour")},
        {fontSize, QStringLiteral("Font Size")},
        {align, QStringLiteral("Alignment")},
        {underline, QStringLiteral("Underline")},
    };
    return captions.value(action, action);
}

QStringList restoredStyleNames(const UndoEntry &entry)
{
    // Taken from undoRestore itself, so the styles read for a mirror are the ones the undo or redo
    // overwrites.
    QStringList names;
    for (const auto &write : undoRestore(entry).writes)
        names.append(write.first);
    return names;
}

UndoEntry mirrorEntry(const UndoEntry &entry, const QStringList &current)
{
    UndoEntry mirror{entry.action, entry.element, current.value(0), noSecondValue()};
    if (current.size() > 1)
        mirror.secondValue = current.at(1);
    return mirror;
}

bool RedoHistory::inStep() const
{
    return m_history.revision() == m_revision && m_history.count() == m_count;
}

std::optional<UndoEntry> RedoHistory::next() const
{
    if (!canRedo())
        return std::nullopt;
    return m_entries.last();
}

void RedoHistory::pushUndone(const UndoEntry &mirror, bool wasInStep)
{
    // Older mirrors belong to a page state that an edit has since changed, so they go before the
    // new one is added.
    if (!wasInStep)
        m_entries.clear();
    m_entries.append(mirror);
    markInStep();
}

UndoEntry RedoHistory::take()
{
    // Leaves the stored revision and count alone, since the undo history has not changed yet.
    return m_entries.takeLast();
}

void RedoHistory::markInStep()
{
    m_revision = m_history.revision();
    m_count = m_history.count();
}

void RedoHistory::clear()
{
    m_entries.clear();
    markInStep();
}

RedoCommands::RedoCommands(HistoryHost &host, UndoView &view, UndoHistory &history, EditCommands &commands)
    : m_host(host), m_view(view), m_history(history), m_commands(commands), m_redo(history)
{
    // A new edit leaves nothing to redo.
    connect(&history, &UndoHistory::canUndoChanged, this, &RedoCommands::tellCanRedo);
}

void RedoCommands::tellCanRedo()
{
    const bool canRedo = m_redo.canRedo();
    // Both commands and the history's signal lead here, so a repeat of the same answer is held
    // back.
    if (canRedo == m_couldRedo)
        return;
    m_couldRedo = canRedo;
    emit canRedoChanged(canRedo);
}

void RedoCommands::clear()
{
    m_redo.clear();
    tellCanRedo();
}

void RedoCommands::undo()
{
    const std::optional<UndoEntry> entry = m_history.newest();
    // Asked before the undo, which changes the count and so breaks the match by itself.
    const bool wasInStep = m_redo.inStep();
    std::optional<UndoEntry> mirror;
    if (entry) {
        try {
            mirror = mirrorEntry(*entry, readStyles(m_host.document(), entry->element, restoredStyleNames(*entry)));
        } catch (const browser::DocumentError &) {
            // Its element is gone: "Undo" drops the entry, and there is nothing to redo.
        }
    }
    const int before = m_history.count();
    m_commands.undo();
    // The count shows that an entry was really dropped, as from 3 to 2. With an empty history,
    // mirrors that are still in step are kept.
    if (mirror && m_history.count() == before - 1)
        m_redo.pushUndone(*mirror, wasInStep);
    else if (!wasInStep)
        m_redo.clear();
    tellCanRedo();
}

void RedoCommands::redo()
{
    if (!m_redo.canRedo())
        return;
    // Removed before the try, so an entry whose element is gone is not offered again.
    const UndoEntry entry = m_redo.take();
    m_view.setFramePanelSubdued(true);
    EditorState &state = m_host.editorState();
    const bool selectionChanged = state.selectedId != entry.element;
    state.select(entry.element);
    try {
        if (selectionChanged) {
            m_view.setFrameControlsLocked(entry.element == elementIds::bodyId);
            m_host.tickSelectMenu(entry.element);
        }
        // With a padding changed from 5px to 9px and undone, this reads 5px, which is recorded for
        // the next undo before 9px is written back.
        const QStringList current = readStyles(m_host.document(), entry.element, restoredStyleNames(entry));
        const UndoEntry undo = mirrorEntry(entry, current);
        m_history.recordAction(undo.action, undo.element, undo.firstValue, undo.secondValue);
        // Without this the entry just recorded would count as a new edit and end the remaining
        // redos.
        m_redo.markInStep();
        const UndoRestore restore = undoRestore(entry);
        writeStyles(m_host.document(), entry.element, restore.writes);
        m_view.showUndone(restore.refresh);
        if (entry.element != elementIds::bodyId)
            m_host.document().callFunction(QStringLiteral("selectFromVB"), entry.element);
    } catch (const browser::DocumentError &error) {
        m_host.printout(error.message());
    }
    m_view.setFramePanelSubdued(false);
    tellCanRedo();
}

} // namespace lmf::editor
