#include "kzapschemehandler.h"

#include "kzapaddress.h"
#include "replydevice.h"
#include "scriptthread.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

Q_LOGGING_CATEGORY(lcKzap, "lmf.host.kzap", QtWarningMsg)

namespace lmf::host {

namespace {

// Workers beyond these wait their turn; script calls of a busy page queue
// up instead of starting without bound. Entries and scripts have workers of
// their own, so scripts, however slow, never hold up a page's files.
constexpr int kMaxFileWorkers = 4;
constexpr int kMaxScriptWorkers = 4;
// At program end, how long running requests may take before the program
// leaves them behind (a script that never returns must not hold it open).
constexpr int kShutdownWaitMs = 2000;

} // namespace

KzapSchemeHandler::KzapSchemeHandler(const archive::ContentArchive &archive, ScriptCall scriptCall,
                                     QObject *parent)
    : QWebEngineUrlSchemeHandler(parent),
      m_resolver(std::make_shared<ContentResolver>(archive, std::move(scriptCall))),
      m_filePool(std::make_unique<QThreadPool>()),
      m_scriptPool(std::make_unique<QThreadPool>()),
      m_pending(std::make_shared<std::atomic<int>>(0))
{
    m_filePool->setMaxThreadCount(kMaxFileWorkers);
    m_scriptPool->setMaxThreadCount(kMaxScriptWorkers);
    // The stack the engines' depth limits assume.
    m_scriptPool->setStackSize(uint(kScriptThreadStackBytes));
}

KzapSchemeHandler::~KzapSchemeHandler()
{
    m_filePool->clear();
    m_scriptPool->clear();
    const bool filesDone = m_filePool->waitForDone(kShutdownWaitMs);
    const bool scriptsDone = m_scriptPool->waitForDone(kShutdownWaitMs);
    if (!filesDone || !scriptsDone) {
        qCWarning(lcKzap, "leaving %d unfinished requests behind", m_pending->load());
        static_cast<void>(m_filePool.release());
        static_cast<void>(m_scriptPool.release());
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

void KzapSchemeHandler::setInitiatorTest(InitiatorTest test)
{
    m_initiatorTest = std::move(test);
}

bool KzapSchemeHandler::allowsInitiator(const QUrl &initiator) const
{
    // The host's own navigations (the start page, Navigate, a reload) have
    // none. An opaque one ("null": a sandboxed frame, a data: page) may
    // belong to anyone and is refused like any other foreign origin.
    if (initiator.isEmpty())
        return true;
    if (m_initiatorTest)
        return m_initiatorTest(initiator);
    return initiator.scheme().compare(QLatin1String(kScheme), Qt::CaseInsensitive) == 0
           && initiator.host().compare(QLatin1String(ContentResolver::kHost), Qt::CaseInsensitive) == 0
           && initiator.port(-1) == -1;
}

int KzapSchemeHandler::pendingRequests() const
{
    return m_pending->load();
}

void KzapSchemeHandler::requestStarted(QWebEngineUrlRequestJob *job)
{
    // A fragment names a place in the answer, never part of what is asked.
    const QByteArray url = job->requestUrl().adjusted(QUrl::RemoveFragment).toEncoded();
    if (!allowsInitiator(job->initiator())) {
        qCDebug(lcKzap, "%s: refused to %s", url.constData(), job->initiator().toEncoded().constData());
        job->fail(QWebEngineUrlRequestJob::RequestFailed);
        return;
    }
    QPointer<QWebEngineUrlRequestJob> target(job);
    ++*m_pending;
    const bool script = parseKzapAddress(url).kind.compare("script", Qt::CaseInsensitive) == 0;
    (script ? m_scriptPool : m_filePool)->start([resolver = m_resolver, pending = m_pending, url, target] {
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
