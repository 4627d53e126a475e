// libFuzzer target for the whole interpreter: any bytes, read as UTF-8
// source, are parsed and run; a watchdog interrupts scripts that run long.
// Whatever happens must end in success or an error, never a crash.
#include "interpreter.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

using namespace lmf::vbscript;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString source = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    Interpreter in;
    in.setMemoryBudget(std::size_t(256) << 20);
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (!done.wait_for(lock, std::chrono::milliseconds(200), [&] { return finished; }))
            in.interrupt();
    });
    in.run(source);
    {
        std::lock_guard lock(mutex);
        finished = true;
    }
    done.notify_one();
    watchdog.join();
    return 0;
}
