/*
 * Keeps the undo table in step with a count that EditorState owns. Reads and changes go through
 * rowsInUse(), which clamps that count to the stored rows, so lowering it elsewhere discards
 * entries here. Recording cuts the table to that size, makes room if it is full, appends, then
 * publishes the new count; dropNewest() reverses this.
 */
#include "undohistory.h"

#include "editorstate.h"

#include <algorithm>

namespace lmf::editor {

UndoHistory::UndoHistory(EditorState &state, EnabledSink undoEnabled)
    : m_state(state)
{
    if (undoEnabled)
        connect(this, &UndoHistory::canUndoChanged, this, std::move(undoEnabled));
}

int UndoHistory::rowsInUse() const
{
    return std::clamp(m_state.actionCount, 0, int(m_rows.size()));
}

void UndoHistory::recordAction(const QString &action, const QString &element, const QVariant &firstValue,
                               const QVariant &secondValue)
{
    const int used = rowsInUse();
    if (used == 0)
        m_trimmed = false; // emptied by a project command (or never filled)
    m_rows.resize(used);
    if (used >= kCapacity) {
        // The first overflow costs two entries: row 1 becomes the marker and row 2 goes, so 10000
        // rows shrink to 9999 before the append. Later overflows cost one.
        if (!m_trimmed) {
            m_rows[0] = UndoEntry{};
            m_trimmed = true;
        }
        m_rows.removeAt(1); // the oldest real entry
    }
    m_rows.append(UndoEntry{action, element, firstValue, secondValue});
    ++m_revision;
    m_state.setActionCount(int(m_rows.size()));
    emit canUndoChanged(true);
}

int UndoHistory::count() const
{
    return rowsInUse();
}

bool UndoHistory::canUndo() const
{
    const int used = rowsInUse();
    return used > (m_trimmed ? 1 : 0);
}

UndoEntry UndoHistory::entry(int row) const
{
    if (row < 1 || row > rowsInUse())
        return {};
    return m_rows.at(row - 1);
}

std::optional<UndoEntry> UndoHistory::newest() const
{
    if (!canUndo())
        return std::nullopt;
    return m_rows.at(rowsInUse() - 1);
}

void UndoHistory::dropNewest()
{
    if (!canUndo())
        return;
    const int used = rowsInUse() - 1;
    m_rows.resize(used);
    m_state.setActionCount(used);
    emit canUndoChanged(canUndo());
}

bool UndoHistory::lostOldest() const
{
    return m_trimmed && rowsInUse() > 0;
}

} // namespace lmf::editor
