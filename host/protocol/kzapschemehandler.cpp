#include "kzapschemehandler.h"

#include "replydevice.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

Q_LOGGING_CATEGORY(lcKzap, "lmf.host.kzap", QtWarningMsg)

namespace lmf::host {

namespace {

// Workers beyond this wait their turn; script calls of a busy page queue up
// instead of starting without bound.
constexpr int kMaxWorkers = 8;
// At program end, how long running requests may take before the program
// leaves them behind (a script that never returns must not hold it open).
constexpr int kShutdownWaitMs = 2000;

} // namespace

KzapSchemeHandler::KzapSchemeHandler(const archive::ContentArchive &archive, ScriptCall scriptCall,
                                     QObject *parent)
    : QWebEngineUrlSchemeHandler(parent),
      m_resolver(std::make_shared<ContentResolver>(archive, std::move(scriptCall))),
      m_pool(std::make_unique<QThreadPool>()),
      m_pending(std::make_shared<std::atomic<int>>(0))
{
    m_pool->setMaxThreadCount(kMaxWorkers);
}

KzapSchemeHandler::~KzapSchemeHandler()
{
    m_pool->clear();
    if (!m_pool->waitForDone(kShutdownWaitMs)) {
        qCWarning(lcKzap, "leaving %d unfinished requests behind", m_pending->load());
        static_cast<void>(m_pool.release());
    }
}

void KzapSchemeHandler::registerScheme()
{
    QWebEngineUrlScheme scheme(kScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // A secure context of its own, like the program file's local zone: pages
    // may run script, fetch their own entries and call their scripts.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled
                    | QWebEngineUrlScheme::ViewSourceAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
}

void KzapSchemeHandler::install(QWebEngineProfile *profile)
{
    profile->installUrlSchemeHandler(kScheme, this);
}

int KzapSchemeHandler::pendingRequests() const
{
    return m_pending->load();
}

void KzapSchemeHandler::requestStarted(QWebEngineUrlRequestJob *job)
{
    const QByteArray url = job->requestUrl().toEncoded();
    QPointer<QWebEngineUrlRequestJob> target(job);
    ++*m_pending;
    m_pool->start([resolver = m_resolver, pending = m_pending, url, target] {
        auto reply = std::make_shared<const ContentReply>(resolver->resolve(url));
        // Jobs live on the user-interface thread; answer them there. The
        // application object outlives every window and request.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [reply, target, pending, url] {
                --*pending;
                if (!target)
                    return;
                if (!reply->ok) {
                    qCDebug(lcKzap, "%s: %s", url.constData(), qPrintable(reply->error));
                    target->fail(QWebEngineUrlRequestJob::RequestFailed);
                    return;
                }
                auto *device = new ReplyDevice(reply);
                QObject::connect(target.data(), &QObject::destroyed, device, &QObject::deleteLater);
                target->reply(reply->mimeType, device);
            },
            Qt::QueuedConnection);
    });
}

} // namespace lmf::host
