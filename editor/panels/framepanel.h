#pragma once

#include "panelrules.h"
#include "toolpanel.h"

#include <QMap>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lmf::editor {

class ArrowButton;
class ColourSwatch;

// `frameEditDialog`, "Frame Properties": the box properties of the selected
// frame. Every edit records an undo entry (but the image and background
// colour "Clear" buttons) and writes straight into the element's style.
class FramePanel : public ToolPanel
{
    Q_OBJECT
public:
    using FrameField = panelRules::FrameField;

    FramePanel(PanelHost &host, UndoHistory &history, QWidget *owner = nullptr);

    QLineEdit *field(FrameField field) const { return m_fields.value(field); }
    QLineEdit *hexField() const { return m_hexField; }
    // Applies an image file as the selected frame's background, with the
    // checks and the undo entry of "Browse" (an image dropped on a frame).
    void applyImageFile(const QString &path);
    QLineEdit *imageField() const { return m_imageField; }
    QCheckBox *transparentBox() const { return m_transparent; }
    QCheckBox *visibleBox() const { return m_visible; }
    ColourSwatch *backgroundSwatch() const { return m_backgroundSwatch; }
    ColourSwatch *borderSwatch() const { return m_borderSwatch; }

    // Shows the values displayProperties found (the caller sets `subdued`).
    // A field the user is typing in keeps its text while the same frame
    // stays selected; the values of another frame replace everything.
    void fill(const panelRules::PanelFill &values, const QString &id);
    // Puts `text` into a field unless the user is typing in it.
    void showFieldText(QLineEdit *field, const QString &text);
    // The user has typed into `field` and not yet finished (Return, or the
    // focus moved on).
    static bool beingTyped(const QLineEdit *field);
    // What was being typed is over (an undo changed the values under it).
    void forgetTyping();
    // Disables the controls that only make sense for a frame, or enables them.
    void setFrameControlsLocked(bool locked);
    // A keyboard step of a number field; nothing when the step does not apply.
    void stepField(FrameField field, int delta);
    // "Front" and "Back".
    void bringToFront();
    void sendToBack();

    // Placed below `textPanel`, at its left edge and with its width.
    void setTextPanel(QWidget *textPanel) { m_textPanel = textPanel; }

protected:
    void place() override;

private:
    void build();
    void handleFieldChanged(FrameField field);
    // Typing in `field` is complete: it shows what was applied.
    void handleFieldFinished(FrameField field);
    void handleArrow(FrameField field, bool up);
    void handleHexChanged();
    void showNotTransparent();
    void handleTransparentToggled(bool checked);
    void handleVisibleToggled(bool checked);
    void changeColour(bool border);
    void clearBorderColour();
    void clearBackgroundColour();
    void browseImage();
    void clearImage();
    // Puts `text` into a field without running its change handling.
    void setFieldQuietly(QLineEdit *field, const QString &text);

    QMap<FrameField, QLineEdit *> m_fields;
    QMap<FrameField, QPair<ArrowButton *, ArrowButton *>> m_arrows;
    QGroupBox *m_position = nullptr;
    QGroupBox *m_dimensions = nullptr;
    QGroupBox *m_border = nullptr;
    QGroupBox *m_background = nullptr;
    ColourSwatch *m_borderSwatch = nullptr;
    ColourSwatch *m_backgroundSwatch = nullptr;
    QPushButton *m_borderChange = nullptr;
    QPushButton *m_imageClear = nullptr;
    QLineEdit *m_imageField = nullptr;
    QLineEdit *m_hexField = nullptr;
    QCheckBox *m_transparent = nullptr;
    QCheckBox *m_visible = nullptr;
    QPointer<QWidget> m_textPanel;
    QString m_filledFor; // the element the fields were last filled from
};

} // namespace lmf::editor
