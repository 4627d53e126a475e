#include "contentchannel.h"

#include "kzapschemehandler.h"
#include "ownorigins.h"

#include "contentserver.h"
#include "enginescriptcall.h"
#include "serverrequestinterceptor.h"

#include <QPointer>
#include <QWebEngineProfile>
#include <QWebEngineUrlScheme>

#include <cstdio>

namespace lmf::host {

namespace {

// The loopback server for as long as its owner lives; while it runs its
// origin is one of the host's own and the profile's requests to it carry
// the secret.
class LoopbackChannel final : public QObject
{
public:
    LoopbackChannel(const archive::ContentArchive &archive, ExternalFactory scriptExternal, QObject *owner)
        : QObject(owner),
          m_scripts(std::make_shared<const server::EngineScripts>(archive, std::move(scriptExternal))),
          m_server(archive, server::engineScriptCall(m_scripts), serverOptions(m_scripts))
    {
    }
    ~LoopbackChannel() override
    {
        if (m_profile)
            m_profile->setUrlRequestInterceptor(nullptr);
        if (m_origin.isValid())
            removeOwnOrigin(m_origin);
        m_server.stop();
    }

    bool start(QWebEngineProfile *profile)
    {
        if (!m_server.start())
            return false;
        const QByteArray secret = QByteArray::fromStdString(m_server.secret().value());
        const QByteArray name(server::ServerSecret::kHeaderName.data(), qsizetype(server::ServerSecret::kHeaderName.size()));
        m_profile = profile;
        profile->setUrlRequestInterceptor(new server::ServerRequestInterceptor(m_server.serverPort(), name, secret, this));
        m_origin = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
        addOwnOrigin(m_origin);
        // For tests and scripted use: where the server is and how to ask it.
        const QByteArray infoFile = qgetenv("CORVALIN_SERVER_INFO");
        if (!infoFile.isEmpty()) {
            std::string error;
            if (!m_server.writeServerInfo(infoFile.toStdString(), &error))
                std::fprintf(stderr, "corvalin_host: CORVALIN_SERVER_INFO: %s\n", error.c_str());
        }
        return true;
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    // Idle script workers make their next engine ready ahead of a request.
    static server::ContentServer::Options serverOptions(const std::shared_ptr<const server::EngineScripts> &scripts)
    {
        server::ContentServer::Options options;
        options.scriptWorkerIdle = [scripts] { scripts->prepare(); };
        // The program's end waits for no script.
        options.stopScripts = [scripts] { scripts->stopAll(); };
        return options;
    }

    std::shared_ptr<const server::EngineScripts> m_scripts;
    server::ContentServer m_server;
    QPointer<QWebEngineProfile> m_profile;
    QUrl m_origin;
};

} // namespace

ContentChannel startContentChannel(const archive::ContentArchive &archive, QWebEngineProfile *profile,
                                   ScriptCall scriptCall, ExternalFactory serverScriptExternal, QObject *owner)
{
    ContentChannel channel;
    if (archive.servingMode() == 0) {
        // Without the scheme declared or a profile the program ends without a message.
        if (!profile || QWebEngineUrlScheme::schemeByName(KzapSchemeHandler::kScheme).name().isEmpty())
            return channel;
        auto *handler = new KzapSchemeHandler(archive, std::move(scriptCall), owner);
        // The same own content that gets `external` may use the scheme.
        handler->setInitiatorTest([](const QUrl &initiator) { return isOwnContent(initiator); });
        handler->install(profile);
        channel.ok = true;
        channel.startUrl = QUrl(QString::fromLatin1(kKzapStartAddress));
        return channel;
    }
    channel.failureMessage = QString::fromLatin1(kChannelFailedMessage);
    if (!profile)
        return channel;
    auto *loopback = new LoopbackChannel(archive, std::move(serverScriptExternal), owner);
    if (!loopback->start(profile)) {
        delete loopback;
        return channel;
    }
    channel.ok = true;
    channel.failureMessage.clear();
    channel.startUrl = QUrl(QStringLiteral("http://127.0.0.1:%1/resource/").arg(loopback->port()));
    return channel;
}

} // namespace lmf::host
