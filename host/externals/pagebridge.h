#pragma once

#include "bridgesession.h"

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QWebEngineScript>

#include <functional>

class QWebEnginePage;

namespace lmf::externals {

// Gives a page the object `external`: installs the page-side proxy in every
// frame of the page and answers its prompt() round trips from the window's
// `Externals` object. The page's own prompt() calls are left alone.
//
// The host's page subclass hands every prompt to handlePrompt() from its
// javaScriptPrompt(). Only frames whose security origin the `isOwnOrigin`
// test accepts reach the object; any other frame is told there is no such
// object. Handles are released when the page starts a new document.
//
// While a page unloads the engine blocks prompt(); the proxy then sends its
// calls one way as console messages carrying a token that only frames of
// pageOrigins are given (none when pageOrigins is empty). The host's page
// hands console messages to handleConsoleMessage().
class PageBridge : public QObject
{
    Q_OBJECT
public:
    using OriginTest = std::function<bool(const QUrl &origin)>;

    // pageOrigins: the origins ("scheme://host[:port]") whose frames get the
    // page-side proxy at all; empty gives it to every frame. The host side
    // asks `isOwnOrigin` on every call either way.
    PageBridge(QWebEnginePage *page, automation::DispatchPtr external, OriginTest isOwnOrigin,
               const QStringList &pageOrigins = {});
    ~PageBridge() override;

    // The page-side proxy as a user script: main world, at document creation,
    // in every frame whose origin is one of pageOrigins (all when empty).
    // token: what one-way calls must carry; empty gives no one-way channel.
    static QWebEngineScript script(const QStringList &pageOrigins = {}, const QString &token = {});
    static bool isBridgeMessage(const QString &message);

    // True when `message` was the bridge's; the answer is then in *result.
    bool handlePrompt(const QUrl &securityOrigin, const QString &message, QString *result);
    // True when `message` was a one-way call of the bridge (done when its
    // token is this bridge's; dropped otherwise).
    bool handleConsoleMessage(const QString &message);

    // True when the origin is one of the two own forms: the same scheme, host
    // and port as one of `origins`.
    static bool sameOrigin(const QUrl &a, const QUrl &b);

    BridgeSession &session() { return m_session; }

private:
    BridgeSession m_session;
    OriginTest m_isOwnOrigin;
    QString m_token;
};

} // namespace lmf::externals
