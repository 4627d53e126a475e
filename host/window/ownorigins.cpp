/*
 * Checks addresses against one built-in origin plus a process-wide list changed at run time, so
 * the same address can get different answers over time.
 */
#include "ownorigins.h"

namespace lmf::host {

QUrl kzapOrigin()
{
    return QUrl(QStringLiteral("kzap://application.svr"));
}

namespace {

QList<QUrl> &addedOrigins()
{
    static QList<QUrl> origins;
    return origins;
}

} // namespace

void addOwnOrigin(const QUrl &origin)
{
    addedOrigins().append(origin);
}

void removeOwnOrigin(const QUrl &origin)
{
    // Drops one matching entry; an origin added twice still counts until removed twice.
    addedOrigins().removeOne(origin);
}

QList<QUrl> ownOrigins()
{
    return QList<QUrl>{kzapOrigin()} + addedOrigins();
}

bool isOwnContent(const QUrl &url)
{
    if (!url.isValid())
        return false;
    for (const QUrl &origin : ownOrigins()) {
        if (url.scheme().compare(origin.scheme(), Qt::CaseInsensitive) == 0
            && url.host().compare(origin.host(), Qt::CaseInsensitive) == 0
            && url.port(-1) == origin.port(-1))
            return true;
    }
    return false;
}

} // namespace lmf::host
