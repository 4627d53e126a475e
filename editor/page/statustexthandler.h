#pragma once

#include <QString>
#include <QVariant>

namespace lmf::browser {
class Document;
}

namespace lmf::editor {

class EditorState;

// What the main window's handler of page status texts acts on. The main
// window implements it with its panels, undo history and console; a new
// selection goes to the editor state, whose signal the views follow.
class StatusTextHost
{
public:
    virtual ~StatusTextHost() = default;
    virtual void printout(const QString &text) = 0;
    // Both panels; set while their fields are being filled, so that filling
    // is not taken for an edit.
    virtual void setPanelsSubdued(bool subdued) = 0;
    virtual void handleKeyCommand(int keyCode, int shift) = 0;
    virtual void displayProperties() = 0;
    virtual void recordAction(const QString &action, const QString &element, const QVariant &firstValue,
                              const QVariant &secondValue) = 0;
    // Disables (locked) or enables the controls that only make sense for a frame.
    virtual void setFrameControlsLocked(bool locked) = 0;
    // Takes the newest `count` undo entries back out of the history without
    // undoing them: they were recorded for a gesture that changed nothing.
    virtual void dropNewestActions(int count) = 0;
};

// Interprets the short texts the editor page assigns to its status text:
// key presses, selections, and the moments to record undo entries and to
// refresh the panels.
class StatusTextHandler
{
public:
    StatusTextHandler(EditorState &state, browser::Document &document, StatusTextHost &host)
        : m_state(state), m_document(document), m_host(host) {}

    void handle(const QString &text);

    // The leading number of a text ("37" of "37abc"; 0 when it starts with
    // anything else), the way key codes are read from "registerKey:" texts.
    static int leadingNumber(const QString &text);

private:
    // True when the text was a key that ends the handling.
    bool handleKey(const QString &text);
    // Records a "Move" or "Dimensions" entry with the start values the page
    // sent with `text` (or, from an older page, the values read now).
    void recordGestureStart(const QString &text, const QString &marker, const QString &action,
                            const QString &firstStyle, const QString &secondStyle);
    // At mouse-up: a gesture that moved and sized nothing leaves the project unchanged.
    void finishGesture();

    struct GestureEntry
    {
        QString firstStyle, secondStyle;
        QString firstValue, secondValue;
    };
    // The entries recorded since the last mouse-down's first one, all for
    // `m_gestureElement`; `m_countAfterGesture` is actionCount after the last.
    QList<GestureEntry> m_gesture;
    QString m_gestureElement;
    int m_countAfterGesture = 0;

    EditorState &m_state;
    browser::Document &m_document;
    StatusTextHost &m_host;
};

} // namespace lmf::editor
