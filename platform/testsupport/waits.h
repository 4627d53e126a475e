#pragma once

// Waiting in tests: on a condition (with the event loop running), never for a
// fixed time. To show that something did NOT happen, a test waits for a
// barrier that the unwanted effect would have had to pass first - an event
// posted behind it, a page round trip behind it - and then looks.

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <memory>

namespace lmf::test {

// Long enough for a loaded machine; a wait that succeeds returns at once.
constexpr int kWaitMs = 10000;

// Processes events until `condition` holds; false when it did not within
// `timeoutMs`.
template <typename Condition>
[[nodiscard]] bool waitFor(Condition &&condition, int timeoutMs = kWaitMs)
{
    return QTest::qWaitFor(std::forward<Condition>(condition), timeoutMs);
}

// A queued-connection barrier: returns once every event already posted to
// `context`'s thread (signals of queued connections, deferred calls, timers
// at zero) has been delivered, or false after `timeoutMs`. Events posted
// while those run may still follow; call it again for each further hop.
[[nodiscard]] inline bool settle(QObject *context = QCoreApplication::instance(), int timeoutMs = kWaitMs)
{
    auto reached = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(context, [reached] { *reached = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([&] { return *reached; }, timeoutMs);
}

} // namespace lmf::test
