#pragma once

#include "historyhost.h"

#include <QPointer>

class QWidget;

namespace lmf::editor {

class FramePanel;
class PanelHost;
class TextPanel;
class UndoHistory;

// The two property panels as the main window uses them: created as its tool
// windows, filled by displayProperties, locked while the page body is
// selected, and stepped by the keyboard commands.
class PropertyPanels : public UndoView
{
public:
    // `owner` is the main window; the panels are its tool windows and are
    // deleted with it (without an owner, with this object).
    PropertyPanels(PanelHost &host, UndoHistory &history, QWidget *owner);
    ~PropertyPanels() override;

    TextPanel *textPanel() const { return m_text; }
    FramePanel *framePanel() const { return m_frame; }

    // Start-up: the text panel, then the frame panel below it.
    void showPanels();

    // `displayProperties`: fills both panels from the element `selectedId`,
    // with both panels subdued while they fill.
    void displayProperties();
    // Both panels' `subdued` flags.
    void setSubdued(bool subdued);

    // The keyboard commands on the frame panel's fields; each changes the
    // field's text, whose change handling then moves or reorders the frame
    // and records the undo entry. The caller clears the frame panel's
    // `subdued` first. A Left or Top step does nothing on an empty field; the
    // Order field steps down only from 1 or more.
    void stepLeft(int delta);
    void stepTop(int delta);
    void stepOrder(int delta);
    // The frame panel's "Front" and "Back" buttons.
    void pressFront();
    void pressBack();

    // `applyThumbSpecials`.
    void applyThumbSpecials();

    // UndoView
    void setFramePanelSubdued(bool subdued) override;
    void showUndone(UndoRefresh refresh) override;
    // Locks (disables) or unlocks the frame-only controls of the frame panel
    // and hides or shows the text panel's inner-markup preview: one operation.
    void setFrameControlsLocked(bool locked) override;
    void uncheckFrameVisible() override;

private:
    PanelHost &m_host;
    QPointer<TextPanel> m_text;
    QPointer<FramePanel> m_frame;
    bool m_ownsPanels = false;
};

} // namespace lmf::editor
