#pragma once

#include "contentresponder.h"
#include "entrycache.h"
#include "serverlimits.h"
#include "serversecret.h"

#include "contentarchive.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace lmf::server {

// The loopback content server: files of the packaged archive and results of
// packaged scripts over HTTP on 127.0.0.1, one request per connection.
// A small pool of I/O threads accepts and reads with deadlines; decoding and
// script calls run on their own bounded worker pools, so a slow script
// stalls neither reading nor files. Every request must carry the run's
// secret header and the Host "127.0.0.1:PORT"; anything refused is closed
// without a response.
class ContentServer
{
public:
    // Port candidates drawn before start() gives up.
    static constexpr unsigned kMaxPortAttempts = 1024;

    struct Options
    {
        ServerLimits limits;
        std::size_t cacheBytes = EntryCache::kDefaultCapacity;
        unsigned ioThreads = 2;
        unsigned decodeThreads = 2;
        unsigned scriptThreads = 2;
        unsigned maxPortAttempts = kMaxPortAttempts;
        ContentTypeLookup contentTypes = mimeContentType;
        // Run on a script worker when it has nothing to do: once per worker
        // at start and after each script request it answered (see
        // EngineScripts::prepare).
        std::function<void()> scriptWorkerIdle;
        // Run by stop() to end the scripts running on the script workers
        // (see EngineScripts::stopAll).
        std::function<void()> stopScripts;
        // How long stop() waits for script workers after stopScripts.
        std::chrono::milliseconds stopWait{3000};
    };

    // The archive must stay open while the server runs.
    ContentServer(const archive::ContentArchive &archive, ScriptCall scripts);
    ContentServer(const archive::ContentArchive &archive, ScriptCall scripts, Options options);
    ~ContentServer();
    ContentServer(const ContentServer &) = delete;
    ContentServer &operator=(const ContentServer &) = delete;

    // Listens on the first port of the draw that binds, and returns whether
    // the server runs; a second call reports the current state.
    bool start();
    // Stops accepting, drops open connections, ends running scripts through
    // Options::stopScripts, drops queued ones, and joins every thread; a
    // script worker that has not ended within Options::stopWait is left
    // behind (with the server's state, never freed) so the caller can end.
    void stop();
    bool isRunning() const;
    const std::string &errorString() const { return m_error; }

    // Valid once started.
    std::uint16_t serverPort() const { return m_port; }
    const ServerSecret &secret() const { return m_secret; }

    // Writes FILE, readable by its owner only: the port on the first line,
    // the header line clients must send on the second. An old file is
    // replaced only once the new one is complete.
    bool writeServerInfo(const std::string &path, std::string *error = nullptr) const;

    std::size_t openConnections() const;
    EntryCache &cache();

    struct Impl; // the sockets and threads, kept out of this header

private:
    std::unique_ptr<Impl> m_impl;
    ServerSecret m_secret{std::string()};
    std::uint16_t m_port = 0;
    std::string m_error;
    bool m_leftBehind = false;
};

} // namespace lmf::server
