/*
 * Switches the calling thread between its normal stack and separately mapped ones, so that a
 * function can stop halfway and go on later. The constructor prepares a context but runs nothing;
 * the first resume enters fiberEntry, and suspend swaps back to the place saved by the latest
 * resume. The thread-local `t_current` names the running fiber, and `previous` restores the outer
 * one when fibers are nested. With AddressSanitizer each swap is bracketed by start and finish
 * calls that must stay paired.
 */
#include "fiber.h"

#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define LMF_FIBER_ASAN 1
#include <sanitizer/common_interface_defs.h>
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LMF_FIBER_ASAN 1
#include <sanitizer/common_interface_defs.h>
#endif
#endif

namespace lmf::externals {

struct Fiber::Impl
{
    std::function<void()> body;
    ucontext_t context{};
    // Rewritten by each resume. The fiber's uc_link points at this field, so the Impl must keep
    // its address, which it does on the heap.
    ucontext_t caller{};
    void *stack = nullptr;
    std::size_t mapped = 0;
    bool finished = false;
    bool running = false;
    Fiber *previous = nullptr;
#ifdef LMF_FIBER_ASAN
    void *fakeStack = nullptr;
    const void *callerBottom = nullptr;
    std::size_t callerSize = 0;
#endif
};

namespace {

thread_local Fiber *t_current = nullptr;

} // namespace

// The body's frame: runs it, marks the fiber finished and returns to the
// caller through uc_link.
static void fiberEntry(unsigned int high, unsigned int low)
{
    // makecontext passes only int arguments, so the 64-bit pointer travels as two 32-bit halves
    // and is joined here.
    auto *impl = reinterpret_cast<Fiber::Impl *>((uintptr_t(high) << 32) | uintptr_t(low));
#ifdef LMF_FIBER_ASAN
    __sanitizer_finish_switch_fiber(nullptr, &impl->callerBottom, &impl->callerSize);
#endif
    try {
        impl->body();
    } catch (...) {
        // A member never throws past its table; this only keeps the stack sane.
    }
    impl->finished = true;
#ifdef LMF_FIBER_ASAN
    // A null first argument tells the sanitizer that this stack is being left for good.
    __sanitizer_start_switch_fiber(nullptr, impl->callerBottom, impl->callerSize);
#endif
}

Fiber::Fiber(std::function<void()> body) : d(std::make_unique<Impl>())
{
    d->body = std::move(body);
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    d->mapped = kStackSize + page;
    void *memory = mmap(nullptr, d->mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK,
                        -1, 0);
    if (memory == MAP_FAILED) {
        d->mapped = 0;
        return;
    }
    // The lowest page stays unmapped for access, so an overflow faults at once.
    mprotect(memory, page, PROT_NONE);
    d->stack = memory;
    // makecontext only modifies an existing context, so it must be filled first.
    getcontext(&d->context);
    d->context.uc_stack.ss_sp = static_cast<char *>(memory) + page;
    d->context.uc_stack.ss_size = kStackSize;
    d->context.uc_link = &d->caller;
    const uintptr_t self = reinterpret_cast<uintptr_t>(d.get());
    makecontext(&d->context, reinterpret_cast<void (*)()>(&fiberEntry), 2, unsigned(self >> 32), unsigned(self & 0xFFFFFFFFu));
}

Fiber::~Fiber()
{
    // `running` is set by the first resume and never cleared. A suspended fiber therefore aborts
    // here too, because unmapping its stack would skip the destructors of objects on it; one never
    // resumed may be destroyed.
    if (d->stack && !d->finished && d->running) {
        std::fputs("Fiber destroyed while running\n", stderr);
        std::abort();
    }
    if (d->stack)
        munmap(d->stack, d->mapped);
}

bool Fiber::isValid() const
{
    return d->stack != nullptr;
}

bool Fiber::isFinished() const
{
    return d->finished;
}

Fiber *Fiber::current()
{
    return t_current;
}

void Fiber::resume()
{
    if (!d->stack || d->finished || t_current == this)
        return;
    d->previous = t_current;
    t_current = this;
    d->running = true;
#ifdef LMF_FIBER_ASAN
    __sanitizer_start_switch_fiber(&d->fakeStack, static_cast<char *>(d->context.uc_stack.ss_sp), d->context.uc_stack.ss_size);
#endif
    swapcontext(&d->caller, &d->context);
#ifdef LMF_FIBER_ASAN
    __sanitizer_finish_switch_fiber(d->fakeStack, nullptr, nullptr);
#endif
    t_current = d->previous;
}

void Fiber::suspend()
{
    Fiber *self = t_current;
    if (!self)
        return;
    Impl *impl = self->d.get();
#ifdef LMF_FIBER_ASAN
    void *fake = nullptr;
    __sanitizer_start_switch_fiber(&fake, impl->callerBottom, impl->callerSize);
#endif
    // Saves the body's position, so the next resume continues right after this call.
    swapcontext(&impl->context, &impl->caller);
#ifdef LMF_FIBER_ASAN
    __sanitizer_finish_switch_fiber(fake, &impl->callerBottom, &impl->callerSize);
#endif
}

} // namespace lmf::externals
