#pragma once

#include "undoentry.h"

#include <QObject>

#include <functional>
#include <optional>

namespace lmf::editor {

class EditorState;

// `undoHistory`: the table of undo entries, rows 1 to 10000. The number of
// entries is the editor state's `actionCount`, which also marks unsaved
// changes; the project commands empty the history by setting it to 0, so the
// table always trusts that count and never reads rows above it.
//
// When the table is full, the oldest entries give way to new ones, so
// editing never fails and the newest history is kept. Row 1 then holds a
// marker that "Undo" does not take back: the count stays above 0, and the
// project stays marked as changed even when everything left has been undone.
class UndoHistory : public QObject
{
    Q_OBJECT
public:
    static constexpr int kCapacity = 10000;
    // A listener of `canUndoChanged`.
    using EnabledSink = std::function<void(bool)>;

    // `undoEnabled`, when given, listens to `canUndoChanged`.
    explicit UndoHistory(EditorState &state, EnabledSink undoEnabled = {});

    // `recordAction`: adds an entry as the newest row and enables "Undo".
    void recordAction(const QString &action, const QString &element, const QVariant &firstValue,
                      const QVariant &secondValue = noSecondValue());

    // Number of rows in use, marker included (`actionCount`).
    int count() const;
    // True when the newest row is an entry "Undo" can take back.
    bool canUndo() const;
    // Row 1 to count(); the marker row reads as an entry without an action.
    UndoEntry entry(int row) const;
    // The entry "Undo" would take back next.
    std::optional<UndoEntry> newest() const;
    // Removes the newest entry (lowering `actionCount`) and enables "Undo"
    // only when another entry can be taken back. Does nothing when none can.
    void dropNewest();
    // True when old entries gave way since the history was last emptied.
    bool lostOldest() const;
    // Goes up with every recorded entry, so a mirror of the history (redo)
    // can tell that a new edit came in.
    quint64 revision() const { return m_revision; }

signals:
    // After every entry recorded or taken back: whether "Undo" can run now.
    void canUndoChanged(bool canUndo);

private:
    int rowsInUse() const;

    EditorState &m_state;
    QList<UndoEntry> m_rows; // m_rows[0] is row 1
    bool m_trimmed = false;  // row 1 is the marker
    quint64 m_revision = 0;
};

} // namespace lmf::editor
