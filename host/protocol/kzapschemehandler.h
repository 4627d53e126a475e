#pragma once

#include "contentresolver.h"

#include <QThreadPool>
#include <QWebEngineUrlSchemeHandler>

#include <atomic>
#include <memory>

class QWebEngineProfile;

namespace lmf::host {

// The private scheme "kzap": serves the packaged archive's entries and
// script results to the browser. Decoding and script calls run on worker
// threads, so a large entry or a slow script never freezes a window; the
// answer goes back to the browser on the user-interface thread. A failed
// request gets the engine's own error page.
class KzapSchemeHandler : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT
public:
    static constexpr const char *kScheme = "kzap";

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

private:
    std::shared_ptr<const ContentResolver> m_resolver;
    std::unique_ptr<QThreadPool> m_pool;
    std::shared_ptr<std::atomic<int>> m_pending;
};

} // namespace lmf::host
