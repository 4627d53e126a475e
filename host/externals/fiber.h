#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace lmf::externals {

// A function run on its own stack on the calling thread, which can pause
// itself (suspend) and be continued later (resume) from the thread's own
// stack. The page bridge runs a member that was handed a page function this
// way: while the member waits for that function, the prompt that carried the
// call returns to the page, which runs the function and prompts again with
// its result.
//
// Not thread-safe: a fiber is started, resumed and suspended on one thread.
class Fiber
{
public:
    static constexpr std::size_t kStackSize = std::size_t(8) << 20; // reserved, touched on demand

    explicit Fiber(std::function<void()> body);
    ~Fiber(); // a fiber must be finished before it is destroyed
    Fiber(const Fiber &) = delete;
    Fiber &operator=(const Fiber &) = delete;

    // False when the stack could not be had; the fiber then never runs.
    bool isValid() const;

    // Runs the body until it suspends or finishes. Only from outside a fiber
    // or from another fiber's body, never from its own.
    void resume();
    bool isFinished() const;

    // Inside a body: back to whoever resumed it.
    static void suspend();
    // The fiber whose body is running on this thread, or nullptr.
    static Fiber *current();

    struct Impl; // public only for the stack's entry function

private:
    std::unique_ptr<Impl> d;
};

} // namespace lmf::externals
