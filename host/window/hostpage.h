#pragma once

#include "webpage.h"

#include <functional>

namespace lmf::host {

// Answers the page's prompt() calls that belong to it (the script host
// object's page bridge, for one). securityOrigin is the calling frame's
// origin as the engine reports it.
class PromptHandler
{
public:
    virtual ~PromptHandler() = default;
    // True when the handler answered; false leaves the prompt to the engine.
    virtual bool answerPrompt(const QUrl &securityOrigin, const QString &message, const QString &defaultValue,
                              QString *result) = 0;
    // True when the console message was the handler's (and so is not logged).
    virtual bool takeConsoleMessage(const QString &message) { Q_UNUSED(message); return false; }
};

// The page of a host window: the status-text event of the browser layer,
// the page-window redirections in the host's own content, new-window
// requests handed to the window, and an optional prompt handler. Failed
// loads show the engine's own error page.
class HostPage : public browser::WebPage
{
    Q_OBJECT
public:
    explicit HostPage(QWebEngineProfile *profile, QObject *parent = nullptr);

    // Not owned; nullptr gives every prompt to the engine.
    void setPromptHandler(PromptHandler *handler) { m_promptHandler = handler; }
    PromptHandler *promptHandler() const { return m_promptHandler; }

    // While the window ends, the page's "leave this page?" question is
    // answered yes: the page's handlers run, but cannot keep it.
    void setLeaving(bool leaving) { m_leaving = leaving; }
    bool isLeaving() const { return m_leaving; }

    // Makes the page of a new window; nullptr refuses the request.
    using NewWindowFactory = std::function<QWebEnginePage *(WebWindowType type)>;
    void setNewWindowFactory(NewWindowFactory factory) { m_newWindowFactory = std::move(factory); }

    // The prefix of a redirected page-window call's prompt text.
    static QString windowCallMarker();
    // Reads a redirected call: its name and two whole numbers (0 when left
    // out); false when the text is not one of the five calls.
    static bool parseWindowCall(const QString &text, QString *name, int *a, int *b);

signals:
    // A redirected call from the host's own content: "close", "moveTo",
    // "moveBy", "resizeTo" or "resizeBy".
    void windowCallRequested(const QString &name, int a, int b);

protected:
    bool javaScriptPrompt(const QUrl &securityOrigin, const QString &msg, const QString &defaultValue,
                          QString *result) override;
    bool javaScriptConfirm(const QUrl &securityOrigin, const QString &msg) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                  const QString &sourceId) override;
    QWebEnginePage *createWindow(WebWindowType type) override;

private:
    PromptHandler *m_promptHandler = nullptr;
    NewWindowFactory m_newWindowFactory;
    bool m_leaving = false;
};

} // namespace lmf::host
