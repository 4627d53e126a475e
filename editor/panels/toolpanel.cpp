/*
 * Gives the property panels their window behaviour: placing on first show, key forwarding and the
 * recording of old styles. A derived panel builds its controls and then calls watchKeys; from then
 * on eventFilter passes their key presses to the host before the control acts. A show after
 * loading or closing calls the derived place and then corrects the result to fit the screen.
 */
#include "toolpanel.h"

#include "document.h"
#include "editorstate.h"
#include "panelfields.h"
#include "panelhost.h"
#include "panelwidgets.h"
#include "styleaccess.h"
#include "undohistory.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>

#include <algorithm>

namespace lmf::editor {

ToolPanel::ToolPanel(PanelHost &host, UndoHistory &history, QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_host(host), m_history(history)
{
    QFont small(QStringLiteral("Sans Serif"));
    small.setStyleHint(QFont::SansSerif);
    small.setPointSizeF(6.75);
    setFont(small);
}

// Covers the panel and its descendants at all depths, but a control added later is not watched.
void ToolPanel::watchKeys()
{
    installEventFilter(this);
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
}

QString ToolPanel::selectedId() const
{
    return m_host.editorState().selectedId;
}

void ToolPanel::record(const panelRules::UndoKind &undo)
{
    const QString id = selectedId();
    if (undo.second.isEmpty()) {
        m_history.recordAction(undo.action, id, m_host.document().element(id).style(undo.first), noSecondValue());
        return;
    }
    const QStringList old = readStyles(m_host.document(), id, {undo.first, undo.second});
    m_history.recordAction(undo.action, id, old.value(0), old.value(1));
}

void ToolPanel::report(const QString &message)
{
    m_host.printout(message);
}

bool ToolPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    // A key a control leaves alone travels on to its parents; hand it on once.
    auto *widget = qobject_cast<QWidget *>(watched);
    auto *receiver = qobject_cast<QWidget *>(m_lastKeyReceiver);
    // Qt offers an unaccepted key to the parents as the same event object. The address alone is
    // not enough, since a later event may reuse it, so the watched widget must also be an ancestor
    // of the first receiver.
    if (event == m_lastKey && widget && receiver && widget != receiver && widget->isAncestorOf(receiver))
        return false;
    m_lastKey = event;
    m_lastKeyReceiver = watched;

    auto *key = static_cast<QKeyEvent *>(event);
    const int code = windowsKeyCode(key->key());
    const int shift = shiftState(key->modifiers());
    // The key command may destroy this panel. The guarded pointer then turns null, and returning
    // true stops further delivery.
    QPointer<ToolPanel> self(this);
    m_host.handleKeyCommand(code, shift);
    // Ctrl+Z is the editor's undo; a field's own undo would fight it.
    return !self || (code == 90 && shift == 2);
}

void ToolPanel::showEvent(QShowEvent *event)
{
    if (!m_placed) {
        place();
        keepOnScreen();
        m_placed = true;
    }
    QWidget::showEvent(event);
}

std::optional<QRect> ToolPanel::screenArea() const
{
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : this->screen();
    if (!screen)
        return std::nullopt;
    return screen->availableGeometry();
}

void ToolPanel::keepOnScreen()
{
    // A panel placed where its screen cannot hold it moves in just as far as it must.
    const std::optional<QRect> screenPlace = screenArea();
    if (!screenPlace)
        return;
    const QRect area = *screenPlace;
    const QRect outer = frameGeometry();
    // QRect::right is the last column inside, hence the added 1. With columns 0 to 1919, a panel
    // 200 wide at 1800 moves to 1720. The left and top limits come last, so a panel too big for
    // the screen keeps its top left corner visible.
    int x = std::min(outer.left(), area.right() + 1 - outer.width());
    int y = std::min(outer.top(), area.bottom() + 1 - outer.height());
    x = std::max(x, area.left());
    y = std::max(y, area.top());
    if (x != outer.left() || y != outer.top())
        move(pos() + QPoint(x - outer.left(), y - outer.top()));
}

void ToolPanel::closeEvent(QCloseEvent *event)
{
    // Closing unloads the panel: it places itself again when next shown.
    m_placed = false;
    QWidget::closeEvent(event);
    emit closed();
}

} // namespace lmf::editor
