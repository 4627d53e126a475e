#pragma once

#include "contentresolver.h"

#include <QThreadPool>
#include <QWebEngineUrlSchemeHandler>

#include <atomic>
#include <functional>
#include <memory>

class QWebEngineProfile;

namespace lmf::host {

// The private scheme "kzap": serves the packaged archive's entries and
// script results to the browser. Decoding and script calls run on worker
// threads, so a large entry or a slow script never freezes a window; the
// answer goes back to the browser on the user-interface thread. A failed
// request gets the engine's own error page. Only the application's own
// content may use the scheme: a request any other page starts (a link, a
// frame, a fetch, a navigation) fails as a missing entry does, so a
// foreign page can neither read the archive nor call its scripts.
class KzapSchemeHandler : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT
public:
    static constexpr const char *kScheme = "kzap";
    // Whether a request's initiator (the origin of the content that made
    // it) may use the scheme. An empty initiator is the host's own
    // navigation and always may.
    using InitiatorTest = std::function<bool(const QUrl &initiator)>;

    KzapSchemeHandler(const archive::ContentArchive &archive, ScriptCall scriptCall, QObject *parent = nullptr);
    ~KzapSchemeHandler() override;

    // Declares the scheme to the engine; must run before the application
    // object exists, once per process.
    static void registerScheme();
    // Serves the scheme for the pages of `profile`.
    void install(QWebEngineProfile *profile);

    void requestStarted(QWebEngineUrlRequestJob *job) override;

    // Requests started and not yet answered.
    int pendingRequests() const;

    // Replaces the default rule (only kzap://application.svr itself).
    // Asked on the user-interface thread.
    void setInitiatorTest(InitiatorTest test);
    bool allowsInitiator(const QUrl &initiator) const;

private:
    std::shared_ptr<const ContentResolver> m_resolver;
    std::unique_ptr<QThreadPool> m_filePool;
    std::unique_ptr<QThreadPool> m_scriptPool;
    std::shared_ptr<std::atomic<int>> m_pending;
    InitiatorTest m_initiatorTest;
};

} // namespace lmf::host
