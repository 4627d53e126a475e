/*
 * Loads pages for the program, tracks whether a load is under way and sorts the page's console
 * messages. navigate and writePage raise m_busy and m_programLoad before they start a load, and
 * loadFinished lowers both. On a locked page acceptNavigationRequest uses m_programLoad to tell
 * the program's loads from others. writePage also waits in a nested event loop, so other events
 * can run before it returns.
 */
#include "webpage.h"

#include <QEventLoop>
#include <QFile>
#include <QLoggingCategory>
#include <QTimer>
#include <QWebEngineHistory>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

Q_LOGGING_CATEGORY(lcPageConsole, "lmf.browser.console")
Q_LOGGING_CATEGORY(lcNavigation, "lmf.browser.navigation", QtWarningMsg)

namespace lmf::browser {

namespace {

// Page script has no direct call into this class, so texts travel as console messages with one of
// these prefixes. javaScriptConsoleMessage strips the prefix again.
const QString statusMarker = QStringLiteral("\u0001lmf-status\u0001");
const QString noticeMarker = QStringLiteral("\u0001lmf-notice\u0001");

QString resourceText(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

QWebEngineScript makeScript(const QString &name, const QString &path, quint32 world)
{
    QWebEngineScript script;
    script.setName(name);
    script.setSourceCode(resourceText(path));
    // The scripts must be in place before the page's own scripts run.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(world);
    script.setRunsOnSubFrames(false);
    return script;
}

} // namespace

// m_document receives the address of m_statusQueue, which is declared before it and so is built
// first and destroyed last.
WebPage::WebPage(QObject *parent)
    : QWebEnginePage(parent), m_document(this, &m_statusQueue)
{
    setUp();
}

WebPage::WebPage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent), m_document(this, &m_statusQueue)
{
    setUp();
}

void WebPage::setUp()
{
    scripts().insert(makeScript(QStringLiteral("lmf-status-hook"),
                                QStringLiteral(":/lmf/browser/js/statushook.js"),
                                QWebEngineScript::MainWorld));
    scripts().insert(makeScript(QStringLiteral("lmf-document-layer"),
                                QStringLiteral(":/lmf/browser/js/documentlayer.js"),
                                QWebEngineScript::ApplicationWorld));
    settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    connect(this, &QWebEnginePage::loadStarted, this, [this] { m_busy = true; });
    connect(this, &QWebEnginePage::loadFinished, this, [this] {
        m_busy = false;
        m_programLoad = false;
        if (m_navigationLocked)
            history()->clear();
    });
    // A dead render process may never report loadFinished, which would leave the page busy for
    // good.
    connect(this, &QWebEnginePage::renderProcessTerminated, this, [this] { m_busy = false; });
    connect(&m_statusQueue, &StatusTextQueue::statusTextChanged, this, &WebPage::statusTextChanged);
}

void WebPage::navigate(const QUrl &url)
{
    // Set here because loadStarted can arrive later; without it a waitUntilReady straight after
    // this call could return at once.
    m_busy = true;
    m_programLoad = true;
    load(url);
}

void WebPage::writePage(const QString &text, const QUrl &baseUrl)
{
    m_busy = true;
    m_programLoad = true;
    setHtml(text, baseUrl);
    if (!waitUntilReady())
        throw DocumentError(QStringLiteral("The page did not load"));
    // Markup written with bare numbers is read the legacy way (pixels).
    m_document.normaliseMarkup();
}

bool WebPage::waitUntilReady(int timeoutMs)
{
    if (!m_busy)
        return true;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    auto done = connect(this, &QWebEnginePage::loadFinished, &loop, &QEventLoop::quit);
    auto died = connect(this, &QWebEnginePage::renderProcessTerminated, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    // The handlers from setUp were connected first, so m_busy is up to date when a signal quits
    // the loop. If another load has begun by then, the wait goes on within the same time limit, as
    // the timer is started only once.
    while (m_busy && timer.isActive())
        loop.exec();
    disconnect(done);
    disconnect(died);
    return !m_busy;
}

bool WebPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    // Only the program's own loads replace a locked page; anything else
    // (reload, back, a link, a form, page script) would take the document,
    // which is the editor's model, away without a question.
    if (m_navigationLocked && isMainFrame && !(m_programLoad && type == NavigationTypeTyped)) {
        qCDebug(lcNavigation, "refused: %s (type %d)", qPrintable(url.toDisplayString()), int(type));
        return false;
    }
    qCDebug(lcNavigation, "accepted: %s (type %d)", qPrintable(url.toDisplayString().left(60)), int(type));
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

void WebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
                                       int lineNumber, const QString &sourceId)
{
    // A message of the status prefix followed by ready is queued as ready. The prefix alone gives
    // an empty text, which is queued too.
    if (message.startsWith(statusMarker)) {
        m_statusQueue.enqueue(message.mid(statusMarker.size()));
        return;
    }
    if (message.startsWith(noticeMarker)) {
        emit noticeSent(message.mid(noticeMarker.size()));
        return;
    }
    Q_UNUSED(level);
    qCDebug(lcPageConsole, "%s:%d: %s", qPrintable(sourceId), lineNumber, qPrintable(message));
}

} // namespace lmf::browser
