#pragma once

#include "document.h"
#include "statustextqueue.h"

#include <QUrl>
#include <QWebEnginePage>

namespace lmf::browser {

// A page that offers the editor's browser-control operations: navigate, busy,
// write a whole page text, its document, and the status-text event raised
// for every assignment to the page's window.status, in order.
class WebPage : public QWebEnginePage
{
    Q_OBJECT
public:
    explicit WebPage(QObject *parent = nullptr);
    explicit WebPage(QWebEngineProfile *profile, QObject *parent = nullptr);

    void navigate(const QUrl &url);
    // Makes `text` the shown page; relative and absolute paths in it resolve
    // against `baseUrl` (a file URL of the program folder lets it load the
    // program's images). Waits until the page has loaded.
    void writePage(const QString &text, const QUrl &baseUrl);
    bool busy() const { return m_busy; }
    // Runs the event loop until the page is no longer busy (or the time runs out).
    bool waitUntilReady(int timeoutMs = Document::timeoutMs);

    Document &document() { return m_document; }
    StatusTextQueue *statusQueue() { return &m_statusQueue; }

    // A locked page is shown only by the program: navigate and writePage
    // still load, but reload, back and forward, links, forms and page
    // script are refused, and every load leaves no history behind.
    void setNavigationLocked(bool locked) { m_navigationLocked = locked; }
    bool navigationLocked() const { return m_navigationLocked; }

signals:
    void statusTextChanged(const QString &text);
    // A page's notice: information for the program beside the status texts,
    // handed on at once and in order, never queued behind them.
    void noticeSent(const QString &text);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
                                  int lineNumber, const QString &sourceId) override;

private:
    void setUp();

    StatusTextQueue m_statusQueue;
    Document m_document;
    bool m_busy = false;
    bool m_navigationLocked = false;
    // Set from a program load's start until it has finished.
    bool m_programLoad = false;
};

} // namespace lmf::browser
