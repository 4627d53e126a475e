#include "ownorigins.h"

namespace lmf::host {

QUrl kzapOrigin()
{
    return QUrl(QStringLiteral("kzap://application.svr"));
}

QList<QUrl> ownOrigins()
{
    // The loopback server adds its own http://127.0.0.1:PORT here.
    return {kzapOrigin()};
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
