#include "serverrequestinterceptor.h"

#include <QWebEngineUrlRequestInfo>

namespace lmf::server {

ServerRequestInterceptor::ServerRequestInterceptor(quint16 port, QByteArray headerName, QByteArray secret,
                                                   QObject *parent)
    : QWebEngineUrlRequestInterceptor(parent), m_port(port), m_headerName(std::move(headerName)),
      m_secret(std::move(secret))
{
}

bool ServerRequestInterceptor::isServer(const QUrl &url) const
{
    return url.scheme() == QLatin1String("http") && url.host() == QLatin1String("127.0.0.1") && url.port() == m_port;
}

bool ServerRequestInterceptor::addsSecret(const QUrl &url, const QUrl &initiator) const
{
    // The host's own navigations have no initiator. An opaque one ("null",
    // a sandboxed frame or a data: page) may belong to any page and gets nothing.
    return isServer(url) && (initiator.isEmpty() || isServer(initiator));
}

void ServerRequestInterceptor::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    if (addsSecret(info.requestUrl(), info.initiator()))
        info.setHttpHeader(m_headerName, m_secret);
}

} // namespace lmf::server
