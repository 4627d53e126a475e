#pragma once

#include "panelrules.h"
#include "toolpanel.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace lmf::browser {
class Document;
}

namespace lmf::editor {

class ColourSwatch;

// `textEditDialog`, "Font": the text style of the selected frame or of the
// page body. Every edit records an undo entry and writes straight into the
// element's style; edits of the thumbnails frame are copied onto its inner
// elements (applyThumbSpecials).
class TextPanel : public ToolPanel
{
    Q_OBJECT
public:
    TextPanel(PanelHost &host, UndoHistory &history, QWidget *owner = nullptr);

    QComboBox *fontList() const { return m_fontList; }
    QComboBox *styleList() const { return m_styleList; }
    QComboBox *sizeList() const { return m_sizeList; }
    ColourSwatch *colourSwatch() const { return m_colourSwatch; }
    QCheckBox *underlineBox() const { return m_underline; }
    QLabel *alignLabel() const { return m_alignLabel; }
    // Alignment button by index: 0 left, 1 right, 2 centre, 3 justify.
    QToolButton *justifyButton(int index) const { return m_justify[index]; }
    QPlainTextEdit *previewText() const { return m_previewText; }
    QGroupBox *innerHtmlGroup() const { return m_innerHtmlGroup; }

    // Shows the values displayProperties found (the caller sets `subdued`).
    void fill(const panelRules::PanelFill &values);
    // Hides the inner-markup preview while the page body is selected.
    void setPreviewHidden(bool hidden);
    // Copies the thumbnails frame's text style onto its inner elements.
    void applyThumbSpecials();

    // The frame panel, which stands below this one: placing this one leaves
    // room for it.
    void setFramePanel(QWidget *framePanel) { m_framePanel = framePanel; }

protected:
    void place() override;

private:
    void build();
    void fontChosen(int index);
    void styleChosen(int index);
    void sizeChosen();
    void clearSize();
    void changeColour();
    void clearColour();
    void align(int index);
    void underlineToggled(bool checked);
    void previewChanged();
    void fixQuirk();
    // After each edit: the thumbnails frame's inner elements follow it.
    void commonEnding();

    QComboBox *m_fontList = nullptr;
    QComboBox *m_styleList = nullptr;
    QComboBox *m_sizeList = nullptr;
    ColourSwatch *m_colourSwatch = nullptr;
    QCheckBox *m_underline = nullptr;
    QLabel *m_alignLabel = nullptr;
    QToolButton *m_justify[4] = {};
    QGroupBox *m_innerHtmlGroup = nullptr;
    QPlainTextEdit *m_previewText = nullptr;
    QPointer<QWidget> m_framePanel;
};

// `applyThumbSpecials`: the thumbnails frame's family onto its tab element
// "thmbTabId"; its weight, slant, colour, size, decoration and alignment onto
// the five description elements. A missing frame or element is skipped.
void applyThumbSpecials(browser::Document &document);

} // namespace lmf::editor
