#pragma once

#include "undoentry.h"

#include <QObject>

#include <optional>

namespace lmf::editor {

class EditCommands;
class HistoryHost;
class UndoHistory;
class UndoView;

// The caption word of a kind of change in the Edit menu ("Move",
// "Border Colour"); an unknown kind reads as itself.
QString historyCaption(const QString &action);

// The style names an entry of this kind writes back, in order.
QStringList restoredStyleNames(const UndoEntry &entry);

// The entry that takes `entry` back the other way: the same kind and
// element, holding `current`, the values its styles have now.
UndoEntry mirrorEntry(const UndoEntry &entry, const QStringList &current);

// Redo: the mirror of the undo history. Every "Undo" leaves here what it
// overwrote; "Redo" writes that back and records it as a new undo entry. The
// undo history stays the source of truth: as soon as it holds an entry this
// mirror did not see (a new edit) or was emptied, the redo entries are gone.
class RedoHistory
{
public:
    explicit RedoHistory(const UndoHistory &history) : m_history(history) {}

    // Whether the mirror still matches the history (no edit since the last
    // undo or redo).
    bool inStep() const;
    bool canRedo() const { return inStep() && !m_entries.isEmpty(); }
    std::optional<UndoEntry> next() const;

    // After an "Undo": `mirror` is what it overwrote; `wasInStep` whether the
    // mirror matched before that undo (if not, older redo entries are dropped).
    void pushUndone(const UndoEntry &mirror, bool wasInStep);
    // Removes and returns the next redo entry (call only when canRedo()).
    UndoEntry take();
    // The history has just taken the redo's own entry: still in step.
    void markInStep();
    void clear();

private:
    const UndoHistory &m_history;
    QList<UndoEntry> m_entries; // newest last
    quint64 m_revision = 0;
    int m_count = 0;
};

// "Undo" with its mirror, and "Redo", on the page.
class RedoCommands : public QObject
{
    Q_OBJECT
public:
    RedoCommands(HistoryHost &host, UndoView &view, UndoHistory &history, EditCommands &commands);

    const RedoHistory &redoHistory() const { return m_redo; }
    // Runs "Undo" and keeps what it overwrote for "Redo".
    void undo();
    // Writes back the newest undone change, recorded as a new undo entry,
    // selects its element and shows the values, as "Undo" does.
    void redo();
    // A new page: nothing is left to redo.
    void clear();

signals:
    // Whether "Redo" can run, told when that changes.
    void canRedoChanged(bool canRedo);

private:
    void tellCanRedo();

    HistoryHost &m_host;
    UndoView &m_view;
    UndoHistory &m_history;
    EditCommands &m_commands;
    RedoHistory m_redo;
    bool m_couldRedo = false;
};

} // namespace lmf::editor
