#pragma once

// Page helpers for tests that drive a web page: run a script and wait for its
// value. In their own library, so unit tests do not link the browser engine.

#include "waits.h"

#include <QString>
#include <QVariant>

#include <concepts>

class QWebEnginePage;

namespace lmf::test {

// Runs `script` in the page's main world and returns its value, or an invalid
// QVariant when no answer came within `timeoutMs` (the page's process died,
// the script spins; `answered`, when given, tells that from a script whose
// value is undefined). A late answer lands in state of its own, never on a
// stack that has gone.
QVariant evaluate(QWebEnginePage *page, const QString &script, int timeoutMs = kWaitMs, bool *answered = nullptr);

// The same for a window or a view that shows a page.
template <typename View>
    requires requires(View *view) {
        { view->page() } -> std::convertible_to<QWebEnginePage *>;
    }
QVariant evaluate(View *view, const QString &script, int timeoutMs = kWaitMs, bool *answered = nullptr)
{
    return evaluate(static_cast<QWebEnginePage *>(view->page()), script, timeoutMs, answered);
}

// A page round trip: returns once the page has run every script sent to it
// before this call (and so every effect those scripts had on it); false when
// it did not answer.
[[nodiscard]] bool settlePage(QWebEnginePage *page, int timeoutMs = kWaitMs);

} // namespace lmf::test
