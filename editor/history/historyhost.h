#pragma once

#include "undorestore.h"

#include <QString>

namespace lmf::browser {
class Document;
}

namespace lmf::editor {

class EditorState;

// What the undo history and the clipboard need from the main window
// (`EditorForm` implements it).
class HistoryHost
{
public:
    virtual ~HistoryHost() = default;
    // The editor state: `selectedId`, `actionCount`; a new selection goes
    // through EditorState::select, which the main window's views follow.
    virtual EditorState &editorState() = 0;
    // The editor page's document.
    virtual browser::Document &document() = 0;
    // Appends a line to the information console.
    virtual void printout(const QString &text) = 0;
    // Refills both property panels from `selectedId`.
    virtual void displayProperties() = 0;
    // Ticks the Select menu entry of `id` (and unticks the others).
    virtual void tickSelectMenu(const QString &id) = 0;
    // Not called: "Undo" follows UndoHistory::canUndoChanged. Kept while
    // the panels' test double still overrides it.
    virtual void setUndoEnabled(bool) {}
    // Enables or disables the "Paste" menu item (`menuPaste`).
    virtual void setPasteEnabled(bool enabled) = 0;
};

// The property panels as "Undo" and "Cut" use them (the panels implement it).
class UndoView
{
public:
    virtual ~UndoView() = default;
    // The frame panel's `subdued` flag: set while "Undo" writes its fields.
    virtual void setFramePanelSubdued(bool subdued) = 0;
    // Shows the selected element's restored values as `refresh` says.
    virtual void showUndone(UndoRefresh refresh) = 0;
    // Disables (locked) or enables the controls that only make sense for a frame.
    virtual void setFrameControlsLocked(bool locked) = 0;
    // Unchecks "Frame is visible"; the panel's own handling then hides the
    // frame and records it, unless the panel is subdued or the box was clear.
    virtual void uncheckFrameVisible() = 0;
};

} // namespace lmf::editor
