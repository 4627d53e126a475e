/*
 * Draws the panels' small controls, the colour swatch, the arrow button and the alignment
 * pictures, and translates Qt key events into plain numbers. The two widgets keep their state in
 * members and paint from it, so a change of colour only stores the value and asks for a repaint.
 * windowsKeyCode and shiftState yield a key code and a shift state in the form
 * PanelHost::handleKeyCommand takes.
 */
#include "panelwidgets.h"

#include <QBitmap>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace lmf::editor {

// An invalid emptyLook is allowed and means that a swatch without a colour paints no fill.
ColourSwatch::ColourSwatch(const QColor &emptyLook, QWidget *parent)
    : QFrame(parent), m_emptyLook(emptyLook)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setFixedSize(17, 13);
}

void ColourSwatch::setColour(const std::optional<QColor> &colour)
{
    m_colour = colour;
    // Only schedules the repaint; paintEvent runs later from the event loop.
    update();
}

void ColourSwatch::setEmptyLook(const QColor &look)
{
    m_emptyLook = look;
    update();
}

void ColourSwatch::paintEvent(QPaintEvent *event)
{
    {
        // The inner block ends this painter before QFrame::paintEvent opens its own, as a widget
        // can have only one active painter at a time.
        QPainter painter(this);
        const QColor fill = m_colour.value_or(m_emptyLook);
        if (fill.isValid())
            painter.fillRect(contentsRect(), fill);
    }
    QFrame::paintEvent(event);
}

ArrowButton::ArrowButton(bool up, QWidget *parent)
    : QAbstractButton(parent), m_up(up)
{
    setFixedSize(9, 9);
    // A click on an arrow leaves the keyboard focus in the field.
    setFocusPolicy(Qt::NoFocus);
    // Holding the mouse button down gives one click, not a series.
    setAutoRepeat(false);
}

void ArrowButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const bool down = isDown();
    painter.fillRect(rect(), down ? palette().mid() : palette().button());
    painter.setPen(down ? palette().light().color() : palette().dark().color());
    // A one-pixel outline reaches one pixel beyond the rectangle's size, so it is drawn 8 by 8 to
    // stay within the 9 by 9 button.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    QPainterPath triangle;
    // While pressed, the triangle moves one pixel right and down.
    const qreal o = down ? 1.0 : 0.0;
    if (m_up) {
        triangle.moveTo(4.5 + o, 2 + o);
        triangle.lineTo(7 + o, 6 + o);
        triangle.lineTo(2 + o, 6 + o);
    } else {
        triangle.moveTo(2 + o, 3 + o);
        triangle.lineTo(7 + o, 3 + o);
        triangle.lineTo(4.5 + o, 7 + o);
    }
    triangle.closeSubpath();
    painter.fillPath(triangle, isEnabled() ? palette().buttonText() : palette().mid());
}

// Four short lines aligned as the button's alignment, on white.
QIcon alignmentPicture(int index)
{
    QPixmap picture(12, 12);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setPen(Qt::black);
    // Index 0, like any value other than 1 to 3, keeps the lines at the left. For a line of width
    // 6, left covers x 1 to 6, right starts at 11 - 6 = 5 and ends at 10, and centre starts at 1 +
    // 2 = 3 and ends at 8.
    const int widths[] = {10, 6, 10, 6};
    for (int line = 0; line < 4; ++line) {
        const int y = 2 + 2 * line;
        int w = widths[line];
        int x = 1;
        if (index == 3)
            w = 10; // justify: every line full
        else if (index == 1)
            x = 11 - w; // right
        else if (index == 2)
            x = 1 + (10 - w) / 2; // centre
        painter.drawLine(x, y, x + w - 1, y);
    }
    // The painter must let go of the pixmap before its mask is changed.
    painter.end();
    // White is the picture's transparent colour.
    picture.setMask(picture.createMaskFromColor(Qt::white));
    return QIcon(picture);
}

// Gives the Windows virtual-key code for a Qt key, or 0 for a key not listed here.
int windowsKeyCode(int key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return key; // the same codes
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return key;
    // The function keys are consecutive in both numberings: F5 gives 112 + 4 = 116.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 112 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: case Qt::Key_Backtab: return 9;
    case Qt::Key_Return: case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    // Shifted digits keep the digit key's code.
    case Qt::Key_ParenRight: return 48;
    case Qt::Key_Exclam: return 49;
    case Qt::Key_At: return 50;
    case Qt::Key_NumberSign: return 51;
    case Qt::Key_Dollar: return 52;
    case Qt::Key_Percent: return 53;
    case Qt::Key_AsciiCircum: return 54;
    case Qt::Key_Ampersand: return 55;
    case Qt::Key_Asterisk: return 56;
    case Qt::Key_ParenLeft: return 57;
    // Qt reports the shifted character as a key of its own, so both characters of a key, paired as
    // on a US keyboard, lead to one code.
    case Qt::Key_Semicolon: case Qt::Key_Colon: return 186;
    case Qt::Key_Equal: case Qt::Key_Plus: return 187;
    case Qt::Key_Comma: case Qt::Key_Less: return 188;
    case Qt::Key_Minus: case Qt::Key_Underscore: return 189;
    case Qt::Key_Period: case Qt::Key_Greater: return 190;
    case Qt::Key_Slash: case Qt::Key_Question: return 191;
    case Qt::Key_QuoteLeft: case Qt::Key_AsciiTilde: return 192;
    case Qt::Key_BracketLeft: case Qt::Key_BraceLeft: return 219;
    case Qt::Key_Backslash: case Qt::Key_Bar: return 220;
    case Qt::Key_BracketRight: case Qt::Key_BraceRight: return 221;
    case Qt::Key_Apostrophe: case Qt::Key_QuoteDbl: return 222;
    default: return 0;
    }
}

// Each modifier has its own bit, so Shift with Ctrl gives 3. Other modifiers are ignored.
int shiftState(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0)
           | (modifiers & Qt::AltModifier ? 4 : 0);
}

} // namespace lmf::editor
