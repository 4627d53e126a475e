#pragma once

#include <QAbstractButton>
#include <QFrame>
#include <QIcon>

#include <optional>

namespace lmf::editor {

// A small box filled with a colour, or showing its empty look when it has none.
class ColourSwatch : public QFrame
{
    Q_OBJECT
public:
    explicit ColourSwatch(const QColor &emptyLook, QWidget *parent = nullptr);
    void setColour(const std::optional<QColor> &colour);
    // What it shows while it has no colour (an invalid colour: no fill).
    void setEmptyLook(const QColor &look);
    const std::optional<QColor> &colour() const { return m_colour; }

private:
    void paintEvent(QPaintEvent *event) override;

    QColor m_emptyLook;
    std::optional<QColor> m_colour;
};

// One of the 9 by 9 pixel arrows beside a number field. It acts once when the
// mouse button goes down (pressed()) and does not repeat while held; the
// arrow looks pressed until the button is released.
class ArrowButton : public QAbstractButton
{
    Q_OBJECT
public:
    ArrowButton(bool up, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {9, 9}; }

private:
    void paintEvent(QPaintEvent *event) override;

    bool m_up;
};

// The picture of alignment button `index` (0 left, 1 right, 2 centre, 3
// justify): four short lines so aligned, white its transparent colour.
QIcon alignmentPicture(int index);

// The key code the original platform gives a key (the Windows virtual-key
// code: letters 65-90, digits 48-57, arrows 37-40, "[" 219, "]" 221, ...),
// 0 for keys it has none for.
int windowsKeyCode(int qtKey);
// The shift state handed on with a key: 1 Shift, 2 Ctrl, 4 Alt, added up.
int shiftState(Qt::KeyboardModifiers modifiers);

} // namespace lmf::editor
