#pragma once

#include <pthread.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>

namespace lmf::host {

// The stack of every thread of the host that runs scripts (the script
// workers of both content channels; the main thread, which runs loaded
// scripts, is raised to it at start). The engines' own depth limits assume
// this much, so deep recursion ends with the engine's "out of stack space"
// error instead of overrunning the stack. It is address space reserved, not
// memory used: pages are touched only as deep as a script goes.
inline constexpr std::size_t kScriptThreadStackBytes = std::size_t(64) << 20;

// Lets the main thread's stack grow to kScriptThreadStackBytes (within the
// hard limit): the kernel grows it on demand up to the soft limit of the
// moment, and the address space below it was kept free at exec. Call first
// thing in main().
inline void raiseMainThreadStack()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY
        || limit.rlim_cur >= kScriptThreadStackBytes)
        return;
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? rlim_t(kScriptThreadStackBytes)
                                                     : std::min(limit.rlim_max, rlim_t(kScriptThreadStackBytes));
    setrlimit(RLIMIT_STACK, &limit);
}

// A thread with kScriptThreadStackBytes of stack, which std::thread cannot
// ask for. Falls back to the system's default stack when that much cannot
// be had (an address-space limit), so the thread still runs.
class ScriptThread
{
public:
    ScriptThread() = default;
    explicit ScriptThread(std::function<void()> body)
    {
        auto owned = std::make_unique<std::function<void()>>(std::move(body));
        pthread_attr_t attributes;
        bool started = false;
        if (pthread_attr_init(&attributes) == 0) {
            if (pthread_attr_setstacksize(&attributes, kScriptThreadStackBytes) == 0)
                started = pthread_create(&m_thread, &attributes, &ScriptThread::run, owned.get()) == 0;
            pthread_attr_destroy(&attributes);
        }
        if (!started)
            started = pthread_create(&m_thread, nullptr, &ScriptThread::run, owned.get()) == 0;
        if (started) {
            static_cast<void>(owned.release()); // the thread frees it
            m_joinable = true;
        }
    }
    ~ScriptThread()
    {
        if (m_joinable)
            join();
    }
    ScriptThread(ScriptThread &&other) noexcept
        : m_thread(other.m_thread), m_joinable(std::exchange(other.m_joinable, false))
    {
    }
    ScriptThread &operator=(ScriptThread &&other) noexcept
    {
        if (this != &other) {
            if (m_joinable)
                join();
            m_thread = other.m_thread;
            m_joinable = std::exchange(other.m_joinable, false);
        }
        return *this;
    }
    ScriptThread(const ScriptThread &) = delete;
    ScriptThread &operator=(const ScriptThread &) = delete;

    // False when no thread could be started at all.
    bool joinable() const { return m_joinable; }
    void join()
    {
        if (m_joinable)
            pthread_join(m_thread, nullptr);
        m_joinable = false;
    }
    // Leaves the thread to end on its own.
    void detach()
    {
        if (m_joinable)
            pthread_detach(m_thread);
        m_joinable = false;
    }

private:
    static void *run(void *body)
    {
        std::unique_ptr<std::function<void()>> owned(static_cast<std::function<void()> *>(body));
        (*owned)();
        return nullptr;
    }

    pthread_t m_thread{};
    bool m_joinable = false;
};

} // namespace lmf::host
