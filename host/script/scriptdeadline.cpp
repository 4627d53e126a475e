#include "scriptdeadline.h"

#include "scriptengine.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace lmf::host {

using Clock = std::chrono::steady_clock;

namespace {

std::atomic<long long> g_limitMs{kDefaultScriptTimeLimit.count()};

} // namespace

struct ScriptDeadline::Watch
{
    script::ScriptEngine *engine = nullptr;
    std::multimap<Clock::time_point, Watch *>::iterator at;
    bool queued = false;
    bool expired = false;
};

namespace {

// The one watcher: sleeps until the earliest deadline and interrupts its
// engine. Interrupting happens under the lock a deadline's destructor takes,
// so no engine is touched after its deadline ended. The watcher is never
// destroyed: it must outlive every engine, including those of threads the
// program leaves behind at its end.
class Watcher
{
public:
    static Watcher &instance()
    {
        static Watcher *watcher = new Watcher;
        return *watcher;
    }

    void add(ScriptDeadline::Watch &watch, Clock::time_point when)
    {
        std::lock_guard lock(m_mutex);
        watch.at = m_queue.emplace(when, &watch);
        watch.queued = true;
        if (watch.at == m_queue.begin())
            m_wake.notify_one();
    }

    void remove(ScriptDeadline::Watch &watch)
    {
        std::lock_guard lock(m_mutex);
        if (watch.queued)
            m_queue.erase(watch.at);
        watch.queued = false;
    }

    bool expired(const ScriptDeadline::Watch &watch)
    {
        std::lock_guard lock(m_mutex);
        return watch.expired;
    }

private:
    Watcher()
    {
        std::thread([this] { run(); }).detach();
    }

    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            if (m_queue.empty()) {
                m_wake.wait(lock);
                continue;
            }
            const auto first = m_queue.begin();
            if (first->first > Clock::now()) {
                // A copy: the wait lets go of the lock, and the watch (with
                // its queue entry) may be removed meanwhile.
                const Clock::time_point when = first->first;
                m_wake.wait_until(lock, when);
                continue;
            }
            ScriptDeadline::Watch *watch = first->second;
            m_queue.erase(first);
            watch->queued = false;
            watch->expired = true;
            watch->engine->interrupt();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::multimap<Clock::time_point, ScriptDeadline::Watch *> m_queue;
};

} // namespace

std::chrono::milliseconds scriptTimeLimit()
{
    return std::chrono::milliseconds(g_limitMs.load());
}

void setScriptTimeLimit(std::chrono::milliseconds limit)
{
    g_limitMs.store(std::max<long long>(1, limit.count()));
}

void ScriptGroup::stop()
{
    std::lock_guard lock(m_mutex);
    m_stopped = true;
    for (script::ScriptEngine *engine : m_running)
        engine->interrupt();
}

bool ScriptGroup::stopped() const
{
    std::lock_guard lock(m_mutex);
    return m_stopped;
}

ScriptDeadline::ScriptDeadline(script::ScriptEngine &engine, std::chrono::milliseconds limit,
                               std::shared_ptr<ScriptGroup> group)
    : m_watch(std::make_unique<Watch>()), m_group(std::move(group))
{
    m_watch->engine = &engine;
    if (m_group) {
        std::lock_guard lock(m_group->m_mutex);
        if (m_group->m_stopped)
            engine.interrupt();
        m_group->m_running.insert(&engine);
    }
    Watcher::instance().add(*m_watch, Clock::now() + std::max(limit, std::chrono::milliseconds(1)));
}

ScriptDeadline::ScriptDeadline(script::ScriptEngine &engine, std::shared_ptr<ScriptGroup> group)
    : ScriptDeadline(engine, scriptTimeLimit(), std::move(group))
{
}

ScriptDeadline::~ScriptDeadline()
{
    Watcher::instance().remove(*m_watch);
    if (m_group) {
        std::lock_guard lock(m_group->m_mutex);
        m_group->m_running.erase(m_watch->engine);
    }
}

bool ScriptDeadline::expired() const
{
    return Watcher::instance().expired(*m_watch);
}

} // namespace lmf::host
