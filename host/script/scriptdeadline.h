#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <unordered_set>

namespace lmf::script {
class ScriptEngine;
}

namespace lmf::host {

// How long one script call may run in the host: a script request over
// either content channel (its global code and its function together), a
// loaded script's global code, and each call the page makes into a loaded
// script. The same as the loopback server's request limit, so one setting
// holds for both channels.
inline constexpr std::chrono::milliseconds kDefaultScriptTimeLimit{10000};

// The process's limit; kDefaultScriptTimeLimit unless set at start.
std::chrono::milliseconds scriptTimeLimit();
// Set where the program starts, before any script runs; values below one
// millisecond are taken as one.
void setScriptTimeLimit(std::chrono::milliseconds limit);

// Scripts that end together, such as those of one content channel: stop()
// interrupts those running now and every one that starts later, so the
// program's end waits for none of them. Thread-safe.
class ScriptGroup
{
public:
    void stop();
    bool stopped() const;

private:
    friend class ScriptDeadline;
    mutable std::mutex m_mutex;
    std::unordered_set<script::ScriptEngine *> m_running;
    bool m_stopped = false;
};

// While it lives, `engine` is interrupted once `limit` has passed: the
// run() or call() in progress then fails with the engine's interrupt error
// and the engine stays interrupted (see ScriptEngine::interrupt). One
// process-wide watcher thread keeps every deadline. The engine must outlive
// the deadline; destroying the deadline first is what makes that safe.
class ScriptDeadline
{
public:
    explicit ScriptDeadline(script::ScriptEngine &engine, std::chrono::milliseconds limit = scriptTimeLimit(),
                            std::shared_ptr<ScriptGroup> group = {});
    // Held to the process's limit, in `group`.
    ScriptDeadline(script::ScriptEngine &engine, std::shared_ptr<ScriptGroup> group);
    ~ScriptDeadline();
    ScriptDeadline(const ScriptDeadline &) = delete;
    ScriptDeadline &operator=(const ScriptDeadline &) = delete;

    // Whether the limit passed and the engine was interrupted.
    bool expired() const;

    struct Watch;

private:
    std::unique_ptr<Watch> m_watch;
    std::shared_ptr<ScriptGroup> m_group;
};

} // namespace lmf::host
