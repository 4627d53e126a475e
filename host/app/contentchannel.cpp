#include "contentchannel.h"

#include "kzapschemehandler.h"

#include <QWebEngineProfile>
#include <QWebEngineUrlScheme>

namespace lmf::host {

ContentChannel startContentChannel(const archive::ContentArchive &archive, QWebEngineProfile *profile,
                                   ScriptCall scriptCall, QObject *owner)
{
    ContentChannel channel;
    if (archive.servingMode() == 0) {
        // Without the scheme declared or a profile the program ends without a message.
        if (!profile || QWebEngineUrlScheme::schemeByName(KzapSchemeHandler::kScheme).name().isEmpty())
            return channel;
        auto *handler = new KzapSchemeHandler(archive, std::move(scriptCall), owner);
        handler->install(profile);
        channel.ok = true;
        channel.startUrl = QUrl(QString::fromLatin1(kKzapStartAddress));
        return channel;
    }
    // The loopback server is not part of this program yet.
    channel.failureMessage = QString::fromLatin1(kChannelFailedMessage);
    return channel;
}

} // namespace lmf::host
