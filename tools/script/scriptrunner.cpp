#include "scriptrunner.h"

#include "resulttext.h"
#include "runnerexternals.h"

#include "scriptengine.h"
#include "vbscriptengine.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <ostream>
#include <thread>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lmf::scriptrunner {

using namespace automation;

namespace {

const char kProgram[] = "corvalin_script";

const char kUsage[] =
    "Usage: corvalin_script [--timeout SECONDS] FILE [FUNCTION [ARGUMENT]]\n"
    "\n"
    "Runs the global code of a packaged script as the host runs it: VBScript when\n"
    "FILE ends in \".vbs\" (ignoring case), JScript otherwise, with the object\n"
    "\"external\". With FUNCTION, then calls that global function with one text\n"
    "argument (the empty text when ARGUMENT is left out) and prints its result.\n"
    "\n"
    "Options (before FILE; \"--\" ends them):\n"
    "  --timeout SECONDS  stop the script after SECONDS (decimals allowed; 60 when\n"
    "                     not given, 0 for no limit)\n"
    "  -h, --help         show this help and exit\n"
    "  --version          show the version and exit\n"
    "\n"
    "Exit status: 0 done; 1 the script failed to parse, raised an error or\n"
    "returned a value without text; 2 bad command line, missing file or unknown\n"
    "function; 3 stopped by the time limit, whatever the script catches.\n";

struct Options
{
    QString file;
    std::optional<QString> function;
    QString argument;
    double timeoutSeconds = kDefaultTimeoutSeconds; // 0: no limit
};

void writeLine(std::ostream &stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    stream.write(bytes.constData(), bytes.size());
    stream << '\n';
    stream.flush();
}

void fail(std::ostream &err, const QString &message)
{
    writeLine(err, QLatin1String(kProgram) + QStringLiteral(": ") + message);
}

// Parses the command line; on error or --help/--version gives the exit code.
std::optional<int> parseArgs(const QStringList &args, Options &options, std::ostream &out, std::ostream &err)
{
    QStringList positional;
    bool optionsDone = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (optionsDone || positional.size() > 0 || !a.startsWith(u'-') || a == QLatin1String("-")) {
            // Everything after FILE belongs to the script, even "-5".
            positional << a;
            continue;
        }
        if (a == QLatin1String("--")) {
            optionsDone = true;
        } else if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            out << kUsage;
            out.flush();
            return ExitOk;
        } else if (a == QLatin1String("--version")) {
            out << kProgram << ' ' << LMF_VERSION << '\n';
            out.flush();
            return ExitOk;
        } else if (a == QLatin1String("--timeout") || a.startsWith(QLatin1String("--timeout="))) {
            QString value;
            if (a.contains(u'=')) {
                value = a.mid(a.indexOf(u'=') + 1);
            } else if (i + 1 < args.size()) {
                value = args[++i];
            } else {
                fail(err, QStringLiteral("--timeout needs a number of seconds"));
                return ExitUsage;
            }
            bool ok = false;
            const double seconds = value.toDouble(&ok);
            // A day is far beyond any script worth waiting for, and keeps the
            // duration arithmetic in range; 0 means no limit.
            if (!ok || !(seconds >= 0) || seconds > 86400) {
                fail(err, QStringLiteral("--timeout: not a number of seconds between 0 and 86400: %1").arg(value));
                return ExitUsage;
            }
            options.timeoutSeconds = seconds;
        } else {
            fail(err, QStringLiteral("unknown option %1 (see --help)").arg(a));
            return ExitUsage;
        }
    }
    if (positional.isEmpty()) {
        fail(err, QStringLiteral("no script file given (see --help)"));
        return ExitUsage;
    }
    if (positional.size() > 3) {
        fail(err, QStringLiteral("too many arguments: a function takes one text argument (see --help)"));
        return ExitUsage;
    }
    options.file = positional[0];
    if (positional.size() > 1)
        options.function = positional[1];
    if (positional.size() > 2)
        options.argument = positional[2];
    return std::nullopt;
}

// Ends every process this one started and that still runs, with the whole
// process group each started in (vbExecCmdInvisibleWait gives its program
// a group of its own), so nothing the script started outlives its limit.
void endChildProcesses()
{
    const pid_t self = ::getpid();
    const pid_t ownGroup = ::getpgrp();
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return;
    while (const dirent *entry = ::readdir(proc)) {
        char *end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end)
            continue;
        char path[64];
        std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
        FILE *f = std::fopen(path, "re");
        if (!f)
            continue;
        char buffer[512];
        const size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
        std::fclose(f);
        buffer[n] = 0;
        // "pid (name) state ppid pgrp ...": the name may hold anything, so
        // read after its last ')'.
        const char *close = std::strrchr(buffer, ')');
        char state = 0;
        long ppid = 0, pgrp = 0;
        if (!close || std::sscanf(close + 1, " %c %ld %ld", &state, &ppid, &pgrp) != 3 || ppid != self)
            continue;
        if (pgrp > 0 && pgrp != ownGroup)
            ::kill(-pid_t(pgrp), SIGKILL);
        else
            ::kill(pid_t(pid), SIGKILL);
    }
    ::closedir(proc);
}

// Interrupts the engine when the time is up; stops waiting when destroyed.
// A script can catch the interrupt and go on (a catch that calls again), or
// be inside code that never checks for it: when the engine has not returned
// kTimeoutGraceSeconds after the interrupt, the watchdog writes `message`
// and ends the process with ExitTimeout itself. It outlives the engine, so
// the limit also holds while the engine is released (Class_Terminate code).
class Watchdog
{
public:
    Watchdog(double seconds, QByteArray message) : m_message(std::move(message))
    {
        if (seconds <= 0)
            return;
        const auto limit = std::chrono::duration<double>(seconds);
        m_thread = std::thread([this, limit] {
            std::unique_lock lock(m_mutex);
            if (m_cv.wait_for(lock, limit, [this] { return m_stopped; }))
                return;
            m_fired = true;
            if (m_engine)
                m_engine->interrupt();
            endChildProcesses();
            if (m_cv.wait_for(lock, std::chrono::duration<double>(kTimeoutGraceSeconds), [this] { return m_stopped; }))
                return;
            const QByteArray line = m_message + '\n';
            [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.constData(), size_t(line.size()));
            ::_exit(ExitTimeout);
        });
    }
    ~Watchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopped = true;
        }
        m_cv.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }
    // The engine to interrupt; null before it goes, so the watchdog never
    // touches an engine being destroyed.
    void watch(script::ScriptEngine *engine)
    {
        std::lock_guard lock(m_mutex);
        m_engine = engine;
    }
    bool fired() const { return m_fired; }

private:
    QByteArray m_message;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_stopped = false;
    script::ScriptEngine *m_engine = nullptr;
    std::atomic<bool> m_fired{false};
    std::thread m_thread;
};

// Unwatches the engine when the run ends, before the engine is destroyed.
struct WatchScope
{
    WatchScope(Watchdog &w, script::ScriptEngine *engine) : watchdog(w) { w.watch(engine); }
    ~WatchScope() { watchdog.watch(nullptr); }
    Watchdog &watchdog;
};

// The script file's text. A named pipe or a device would block the read
// before any time limit runs: only regular files are read.
std::optional<QByteArray> readScriptFile(const QString &file, QString &error)
{
    const QByteArray name = QFile::encodeName(file);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = QStringLiteral("cannot open %1: %2").arg(file, QString::fromLocal8Bit(std::strerror(errno)));
        return std::nullopt;
    }
    QFile f;
    struct stat st{};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || !S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? QStringLiteral("%1: is a folder, not a script file").arg(file)
                                    : QStringLiteral("%1: not a regular file").arg(file);
        ::close(fd);
        return std::nullopt;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        error = QStringLiteral("cannot open %1: %2").arg(file, f.errorString());
        return std::nullopt;
    }
    return f.readAll();
}

// "FILE(LINE): DESCRIPTION"; VBScript errors name their source and number as
// the platform's own script host does ("Microsoft VBScript runtime error 11:
// Division by zero").
QString describeError(const QString &file, const Error &e, bool vbscript)
{
    const QString where = e.line > 0 ? QStringLiteral("%1(%2)").arg(file, QString::number(e.line)) : file;
    QString description = e.description.isEmpty() ? QStringLiteral("Unknown runtime error") : e.description;
    if (vbscript) {
        const int32_t n = e.vbNumber();
        const QString number = n == e.number && n < 0 ? QStringLiteral("0x%1").arg(uint32_t(n), 8, 16, QLatin1Char('0'))
                                                      : QString::number(n);
        const QString source = e.source.isEmpty() ? QStringLiteral("Microsoft VBScript runtime error") : e.source;
        description = QStringLiteral("%1 %2: %3").arg(source, number, description);
    }
    return where + QStringLiteral(": ") + description;
}

// The engine's own "no such function" answer: an error of the function's
// name, not of a line of script code.
bool isUnknownFunctionError(const Error &e)
{
    constexpr int32_t kJScriptUndefined = int32_t(0x800A1391);
    return e.line == 0 && (e.vbNumber() == err::NoSuchMember || e.number == kJScriptUndefined);
}

} // namespace

int runTool(const QStringList &args, std::ostream &out, std::ostream &err)
{
    Options options;
    if (auto code = parseArgs(args, options, out, err))
        return *code;

    const QString &file = options.file;
    QString readError;
    const std::optional<QByteArray> bytes = readScriptFile(file, readError);
    if (!bytes) {
        fail(err, readError);
        return ExitUsage;
    }
    QString code = QString::fromUtf8(*bytes);
    if (code.startsWith(QChar(0xFEFF)))
        code.remove(0, 1);

    static std::once_flag registered;
    std::call_once(registered, vbscript::registerVBScriptEngine);

    // Made before the engine, so it outlives it.
    const QString timeoutMessage = QLatin1String(kProgram) + QStringLiteral(": ")
                                   + QStringLiteral("%1: stopped after %2 seconds (--timeout)")
                                         .arg(file, QString::number(options.timeoutSeconds));
    Watchdog watchdog(options.timeoutSeconds, timeoutMessage.toUtf8());

    const QString language = script::languageForScriptName(file);
    const bool vbscript = language == QLatin1String("VBScript");
    std::unique_ptr<script::ScriptEngine> engine = script::createEngine(language);
    if (!engine) {
        fail(err, QStringLiteral("no %1 engine could be started").arg(language));
        return ExitUsage;
    }
    engine->addNamedItem(QStringLiteral("external"), createRunnerExternal());
    WatchScope watched(watchdog, engine.get());

    auto timedOut = [&] {
        writeLine(err, timeoutMessage);
        return ExitTimeout;
    };
    auto outOfMemory = [&] {
        Error e = Error::vb(err::OutOfMemory);
        e.description = QStringLiteral("Out of memory");
        writeLine(err, describeError(file, e, vbscript));
        return ExitScriptError;
    };

    try {
        // No source name: the engines would add it to the description again.
        const auto ran = engine->run(code);
        if (watchdog.fired())
            return timedOut();
        if (!ran) {
            writeLine(err, describeError(file, ran.error(), vbscript));
            return ExitScriptError;
        }
        if (!options.function)
            return ExitOk;

        const QString &function = *options.function;
        // Only what the script itself defines: never a built-in such as eval.
        if (!engine->definesFunction(function)) {
            fail(err, QStringLiteral("%1 has no function %2").arg(file, function));
            return ExitUsage;
        }
        auto result = engine->call(function, {Variant(options.argument)});
        if (watchdog.fired())
            return timedOut();
        if (!result) {
            if (isUnknownFunctionError(result.error())) {
                fail(err, QStringLiteral("%1 has no function %2").arg(file, function));
                return ExitUsage;
            }
            writeLine(err, describeError(file, result.error(), vbscript));
            return ExitScriptError;
        }
        // The text of an object runs script code (its toString) under the same limit.
        auto text = resultText(result.value(), language);
        if (watchdog.fired())
            return timedOut();
        if (!text) {
            fail(err, QStringLiteral("%1: the result of %2 has no text: %3").arg(file, function, text.error().description));
            return ExitScriptError;
        }
        writeLine(out, text.value());
        return ExitOk;
    } catch (const std::bad_alloc &) {
        return outOfMemory();
    }
}

} // namespace lmf::scriptrunner
