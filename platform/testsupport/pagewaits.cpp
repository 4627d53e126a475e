/*
 * Sends a script to a web page and waits for its answer up to a time limit; evaluate() passes on
 * the value, settlePage() only whether an answer came.
 */
#include "pagewaits.h"

#include <QWebEnginePage>
#include <QWebEngineScript>

#include <memory>

namespace lmf::test {

namespace {

struct Answer
{
    bool done = false;
    QVariant value;
};

std::shared_ptr<Answer> run(QWebEnginePage *page, const QString &script, int timeoutMs)
{
    // Owned by the callback as well as the caller, so it outlives a wait that timed out.
    auto answer = std::make_shared<Answer>();
    page->runJavaScript(script, QWebEngineScript::MainWorld, [answer](const QVariant &value) {
        answer->value = value;
        answer->done = true;
    });
    (void)waitFor([&] { return answer->done; }, timeoutMs);
    return answer;
}

} // namespace

QVariant evaluate(QWebEnginePage *page, const QString &script, int timeoutMs, bool *answered)
{
    const auto answer = run(page, script, timeoutMs);
    if (answered)
        *answered = answer->done;
    return answer->done ? answer->value : QVariant();
}

bool settlePage(QWebEnginePage *page, int timeoutMs)
{
    return run(page, QStringLiteral("0"), timeoutMs)->done;
}

} // namespace lmf::test
