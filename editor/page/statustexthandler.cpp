#include "statustexthandler.h"

#include "document.h"
#include "editorstate.h"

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
    while (end < trimmed.size() && end < 9 && trimmed.at(end).isDigit())
        ++end;
    return end == 0 ? 0 : trimmed.left(end).toInt();
}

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

void StatusTextHandler::handle(const QString &text)
{
    m_host.printout(text);
    m_host.setPanelsSubdued(true);

    // A key that ends the handling leaves the panels subdued; the page's
    // following empty text clears that again.
    if (text.contains(keyPrefix) && handleKey(text))
        return;

    if (!m_state.selectedId.isEmpty() && text.contains(QLatin1String("update")))
        m_host.displayProperties();

    try {
        if (text.contains(QLatin1String("recordPosition"))) {
            const auto element = m_document.element(m_state.selectedId);
            m_host.recordAction(QStringLiteral("Move"), m_state.selectedId, element.style(QStringLiteral("left")),
                                element.style(QStringLiteral("top")));
        }
        if (text.contains(QLatin1String("recordScale"))) {
            const auto element = m_document.element(m_state.selectedId);
            m_host.recordAction(QStringLiteral("Dimensions"), m_state.selectedId,
                                element.style(QStringLiteral("width")), element.style(QStringLiteral("height")));
        }
    } catch (const browser::DocumentError &error) {
        m_host.printout(error.message());
    }

    QString candidate;
    if (text.contains(QLatin1String("bodyId"))) {
        candidate = text;
        m_host.setFrameControlsLocked(true);
    }
    if (text.contains(QLatin1String("frame#"))) {
        candidate = text;
        m_host.setFrameControlsLocked(false);
    }
    if (!candidate.isEmpty() && candidate != m_state.selectedId) {
        m_state.selectedId = candidate;
        m_host.tickSelectMenu(candidate);
        m_host.displayProperties();
    }

    m_host.setPanelsSubdued(false);
}

} // namespace lmf::editor
