#pragma once

#include <QByteArray>
#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>

namespace lmf::server {

// Adds the content server's secret header to every request the host's own
// browser sends to the server, when the host itself or one of the server's
// own pages starts it; requests that pages of other origins start go out
// without it and are refused. Installed on the host's profile only, so no
// other browser ever carries the secret, and page script never sees it.
class ServerRequestInterceptor final : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT
public:
    ServerRequestInterceptor(quint16 port, QByteArray headerName, QByteArray secret, QObject *parent = nullptr);

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

    // Whether a request to `url` started by `initiator` gets the secret.
    bool addsSecret(const QUrl &url, const QUrl &initiator) const;

private:
    bool isServer(const QUrl &url) const;

    quint16 m_port;
    QByteArray m_headerName;
    QByteArray m_secret;
};

} // namespace lmf::server
