#pragma once

namespace lmf::editor {

class Clipboard;
class HistoryHost;
class UndoHistory;
class UndoView;

// The Edit menu's commands on the selected element: "Undo", "Cut", "Copy",
// "Paste" and "Paste Special". Each catches its own document errors and
// reports them in the console.
class EditCommands
{
public:
    EditCommands(HistoryHost &host, UndoView &view, UndoHistory &history, Clipboard &clipboard)
        : m_host(host), m_view(view), m_history(history), m_clipboard(clipboard) {}

    // Takes back the newest entry: writes its saved values onto its element,
    // selects that element and shows the restored values.
    void undo();
    // Takes a copy of the selected element's look and enables "Paste".
    void copy();
    // Copies, then hides the selected frame through "Frame is visible".
    void cut();
    // Applies the copied look to the selected element, recorded for undo.
    void paste();
    // As paste, and also the copied place and size.
    void pasteSpecial();
    // Records the selected element's whole style as 17 undo entries.
    void recordFrameSnapshot();

private:
    void pasteLook(bool withPlaceAndSize);

    HistoryHost &m_host;
    UndoView &m_view;
    UndoHistory &m_history;
    Clipboard &m_clipboard;
};

} // namespace lmf::editor
