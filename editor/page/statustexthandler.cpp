/*
 * Reacts to each status text from the editor page by searching it for marker words. handle() deals
 * with keys first, then with "update" and the two record markers, and finally passes a selection
 * to the editor state. Undo entries are recorded at mouse-down, before anything has moved, and
 * finishGesture() takes them back at "update" if the element still has its starting values. The
 * gesture fields link these two moments, using actionCount to notice other edits in between.
 */
#include "statustexthandler.h"

#include "document.h"
#include "editorstate.h"

#include <utility>

namespace lmf::editor {

namespace {
const QString keyPrefix = QStringLiteral("registerKey:");
constexpr int keyZ = 90;
constexpr int keyN = 78;
} // namespace

int StatusTextHandler::leadingNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    qsizetype end = 0;
    // Stopping at nine digits keeps the result within int: the largest possible value is
    // 999999999.
    while (end < trimmed.size() && end < 9 && trimmed.at(end).isDigit())
        ++end;
    return end == 0 ? 0 : trimmed.left(end).toInt();
}

// Removes the prefix and looks for a modifier: "registerKey:shift37" becomes key 37 with shift 1,
// while ctrl gives 2 and a plain key 0. Shift is tested first, so it wins if both words occur.
// Only a plain key returns false, letting handle() carry on to the selection step and release the
// panels.
bool StatusTextHandler::handleKey(const QString &text)
{
    QString rest = text;
    rest.remove(keyPrefix);
    if (rest.contains(QLatin1String("shift"))) {
        m_host.handleKeyCommand(leadingNumber(QString(rest).remove(QStringLiteral("shift"))), 1);
        return true;
    }
    if (rest.contains(QLatin1String("ctrl"))) {
        const int key = leadingNumber(QString(rest).remove(QStringLiteral("ctrl")));
        // Undo and New Project have menu shortcuts of their own.
        if (key != keyZ && key != keyN)
            m_host.handleKeyCommand(key, 2);
        return true;
    }
    m_host.handleKeyCommand(leadingNumber(rest), 0);
    return false;
}

void StatusTextHandler::recordGestureStart(const QString &text, const QString &marker, const QString &action,
                                           const QString &firstStyle, const QString &secondStyle)
{
    const QString &id = m_state.selectedId;
    GestureEntry entry{firstStyle, secondStyle, {}, {}};
    // "recordPosition:20px,30px": the values the frame had at mouse-down.
    const qsizetype at = text.indexOf(marker + QLatin1Char(':'));
    const QStringList sent = at < 0 ? QStringList() : text.mid(at + marker.size() + 1).split(QLatin1Char(','));
    // Sent values are used only when there are exactly two non-empty parts; anything else falls
    // back to reading the element's current styles.
    if (sent.size() == 2 && !sent.at(0).isEmpty() && !sent.at(1).isEmpty()) {
        entry.firstValue = sent.at(0).trimmed();
        entry.secondValue = sent.at(1).trimmed();
    } else {
        const auto element = m_document.element(id);
        entry.firstValue = element.style(firstStyle);
        entry.secondValue = element.style(secondStyle);
    }
    // A gesture's later entries (the outline's own handler repeats the
    // handle's) join its first; anything recorded in between starts afresh.
    if (m_gesture.isEmpty() || m_gestureElement != id || m_countAfterGesture != m_state.actionCount) {
        m_gesture.clear();
        m_gestureElement = id;
    }
    m_host.recordAction(action, id, entry.firstValue, entry.secondValue);
    m_gesture.append(entry);
    // Has to be read after recordAction(), which changes the count; a later mismatch then means
    // that something else was recorded or undone.
    m_countAfterGesture = m_state.actionCount;
}

void StatusTextHandler::finishGesture()
{
    // Emptying the member up front means a gesture is judged once, whichever return is taken
    // below.
    const QList<GestureEntry> gesture = std::exchange(m_gesture, {});
    // If the count has moved on, the newest entries may not belong to this gesture, and dropping
    // by number would remove the wrong ones.
    if (gesture.isEmpty() || m_countAfterGesture != m_state.actionCount || m_state.actionCount < gesture.size())
        return;
    const auto element = m_document.element(m_gestureElement);
    // One differing value keeps the whole gesture. If a scale press saved size and position and
    // only the width changed, both entries stay.
    for (const GestureEntry &entry : gesture) {
        if (element.style(entry.firstStyle) != entry.firstValue || element.style(entry.secondStyle) != entry.secondValue)
            return;
    }
    m_host.dropNewestActions(int(gesture.size()));
}

void StatusTextHandler::handle(const QString &text)
{
    m_host.printout(text);
    m_host.setPanelsSubdued(true);

    // A key that ends the handling leaves the panels subdued; the page's
    // following empty text clears that again.
    if (text.contains(keyPrefix) && handleKey(text))
        return;

    try {
        if (!m_state.selectedId.isEmpty() && text.contains(QLatin1String("update")))
            m_host.displayProperties();
        if (text.contains(QLatin1String("update")))
            finishGesture();
        if (text.contains(QLatin1String("recordPosition")))
            recordGestureStart(text, QStringLiteral("recordPosition"), QStringLiteral("Move"),
                               QStringLiteral("left"), QStringLiteral("top"));
        if (text.contains(QLatin1String("recordScale")))
            recordGestureStart(text, QStringLiteral("recordScale"), QStringLiteral("Dimensions"),
                               QStringLiteral("width"), QStringLiteral("height"));
    } catch (const browser::DocumentError &error) {
        m_host.printout(error.message());
    }

    // Without a selection marker the current id is selected again. With one, the entire text
    // becomes the id, and "frame#" overrides "bodyId" if both appear.
    QString candidate = m_state.selectedId;
    if (text.contains(QLatin1String("bodyId"))) {
        candidate = text;
        m_host.setFrameControlsLocked(true);
    }
    if (text.contains(QLatin1String("frame#"))) {
        candidate = text;
        m_host.setFrameControlsLocked(false);
    }
    // The views (Select menu, panels, status bar) follow the state.
    m_state.select(candidate);

    m_host.setPanelsSubdued(false);
}

} // namespace lmf::editor
