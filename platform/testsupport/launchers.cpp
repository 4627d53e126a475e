/*
 * Runs outside programs as child processes for tests: an X server with optional helpers on it, and
 * a D-Bus daemon with optional mock services. Both classes take the same path: start() launches
 * the main program, reads its display number or address from its first line of output and keeps
 * that as the sign that it is up. Helpers and mocks come after, because their environment is built
 * from that value. stop() ends the children and clears the value, so start() can run again.
 * Failures come back as false with a text in m_error.
 */
#include "launchers.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

namespace lmf::test {

namespace {

constexpr int kStartMs = 10000;
constexpr int kAnswerMs = 15000;

// The programs outlive no test run, yet must not hold the files the run was
// started with (a build lock among them) while they live.
void closeInheritedFiles(QProcess &process)
{
    // Runs in the child between fork and exec, so the parent keeps its own descriptors. Counting
    // from 3 leaves standard input, output and error open; firstLine() reads that output. It takes
    // effect only when set before the process starts.
    process.setChildProcessModifier([] {
        for (int fd = 3; fd < 1024; ++fd)
            ::close(fd);
    });
}

void stopProcess(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    // terminate() gives the program 5 s to clean up after itself; kill() is followed by a second
    // wait of up to 5 s, so one stubborn process can hold the caller for about 10 s.
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

QString missingOf(const QStringList &programs)
{
    QStringList missing;
    for (const QString &program : programs) {
        if (QStandardPaths::findExecutable(program).isEmpty())
            missing << program;
    }
    return missing.join(QStringLiteral(", "));
}

// The first line a started program writes on its output: a display number,
// a bus address.
QByteArray firstLine(QProcess &process)
{
    QByteArray text;
    const QDeadlineTimer deadline(kAnswerMs);
    // Output may arrive in pieces, so it is gathered in steps of at most 100 ms until a newline
    // comes, the 15 s are up or the process ends.
    while (!text.contains('\n') && !deadline.hasExpired() && process.state() == QProcess::Running) {
        process.waitForReadyRead(100);
        text += process.readAllStandardOutput();
    }
    // Picks up what the process wrote just before it ended.
    text += process.readAllStandardOutput();
    // Text without a newline may be cut short ("9" could be the start of "99"), so it counts as no
    // answer.
    return text.contains('\n') ? text.left(text.indexOf('\n')).trimmed() : QByteArray();
}

// The interpreter that has dbusmock: the distribution installs it for the
// system's python3, which a python3 earlier on PATH (a pyenv) may hide.
QString mockPython()
{
    // Searched once per test process, since each try runs an interpreter; a search that finds
    // nothing is remembered too, as an empty string.
    static const QString found = [] {
        for (const QString &python : {QStringLiteral("/usr/bin/python3"), QStandardPaths::findExecutable(QStringLiteral("python3"))}) {
            // Exit code 0 means the import worked; execute() returns a negative number when the
            // interpreter cannot start or crashes.
            if (!python.isEmpty() && QFileInfo(python).isExecutable()
                && QProcess::execute(python, {QStringLiteral("-c"), QStringLiteral("import dbusmock")}) == 0)
                return python;
        }
        return QString();
    }();
    return found;
}

} // namespace

PrivateDisplay::PrivateDisplay(Options options) : m_options(options) {}

PrivateDisplay::~PrivateDisplay()
{
    stop();
}

QString PrivateDisplay::missingTools() const
{
    QStringList programs{QStringLiteral("Xvfb")};
    if (m_options.windowManager)
        programs << QStringLiteral("openbox");
    if (m_options.trayHost)
        programs << QStringLiteral("trayer");
    return missingOf(programs);
}

bool PrivateDisplay::start()
{
    // A display that is already up is left as it is.
    if (!m_display.isEmpty())
        return true;
    if (const QString missing = missingTools(); !missing.isEmpty()) {
        m_error = missing + QStringLiteral(" not installed");
        return false;
    }
    if (!m_home.isValid()) {
        m_error = QStringLiteral("no temporary folder for the display's home");
        return false;
    }
    closeInheritedFiles(m_server);
    // The default size gives "1024x768x24", the last number being the colour depth in bits.
    const QString screen = QStringLiteral("%1x%2x24").arg(m_options.screen.width()).arg(m_options.screen.height());
    // With -displayfd 1 the server picks a free display number itself and writes it to standard
    // output, so test runs side by side do not compete for a fixed one.
    m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                            QStringLiteral("0"), screen, QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!m_server.waitForStarted(kStartMs)) {
        m_error = QStringLiteral("Xvfb did not start: ") + m_server.errorString();
        return false;
    }
    const QByteArray number = firstLine(m_server);
    if (number.isEmpty()) {
        m_error = QStringLiteral("Xvfb gave no display number");
        stop();
        return false;
    }
    // Set before the helpers start, as environment() reads it for their DISPLAY; the number 5
    // becomes ":5".
    m_display = ':' + number;
    if (m_options.windowManager && !startHelper(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")}))
        return false;
    if (m_options.trayHost
        && !startHelper(QStringLiteral("trayer"),
                        {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"), QStringLiteral("right"),
                         QStringLiteral("--widthtype"), QStringLiteral("request"), QStringLiteral("--height"),
                         QStringLiteral("24"), QStringLiteral("--transparent"), QStringLiteral("false")}))
        return false;
    return true;
}

bool PrivateDisplay::startHelper(const QString &program, const QStringList &arguments)
{
    auto process = std::make_unique<QProcess>();
    closeInheritedFiles(*process);
    process->setProcessEnvironment(environment());
    // Their chatter (a missing menu file) is no part of a test's output.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start(program, arguments);
    const bool started = process->waitForStarted(kStartMs);
    // The list owns the process from here on, even when it did not start. The error text is
    // therefore read through back(), and before stop() empties the list.
    m_helpers.push_back(std::move(process));
    if (!started) {
        m_error = program + QStringLiteral(" did not start: ") + m_helpers.back()->errorString();
        stop();
    }
    return started;
}

void PrivateDisplay::stop()
{
    // Last started, first stopped, and the server after them all, so no helper loses its display
    // while it still runs.
    for (auto it = m_helpers.rbegin(); it != m_helpers.rend(); ++it)
        stopProcess(**it);
    m_helpers.clear();
    stopProcess(m_server);
    m_display.clear();
}

bool PrivateDisplay::isRunning() const
{
    if (m_display.isEmpty() || m_server.state() != QProcess::Running)
        return false;
    // One helper that has ended is enough for false; without helpers the server alone decides.
    for (const auto &helper : m_helpers) {
        if (helper->state() != QProcess::Running)
            return false;
    }
    return true;
}

QProcessEnvironment PrivateDisplay::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString home = m_home.path();
    env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_display));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
    // Nothing here listens on this path, so a client fails to connect instead of finding the
    // user's bus.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + home + QStringLiteral("/no-session-bus"));
    return env;
}

void PrivateDisplay::useInThisProcess() const
{
    const QProcessEnvironment env = environment();
    // These are the names environment() replaces; one added there must be added here as well to
    // reach this process.
    for (const char *name : {"DISPLAY", "HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR",
                             "DBUS_SESSION_BUS_ADDRESS"})
        qputenv(name, QFile::encodeName(env.value(QLatin1String(name))));
    qputenv("QT_QPA_PLATFORM", "xcb");
    qunsetenv("QT_QPA_PLATFORMTHEME");
    // Left set, it could draw a toolkit that prefers Wayland to the user's session instead of the
    // private X server.
    qunsetenv("WAYLAND_DISPLAY");
}

PrivateSessionBus::~PrivateSessionBus()
{
    stop();
}

QString PrivateSessionBus::missingTools(bool withMock)
{
    QString missing = missingOf({QStringLiteral("dbus-daemon")});
    if (withMock) {
        if (mockPython().isEmpty())
            missing += (missing.isEmpty() ? QString() : QStringLiteral(", ")) + QStringLiteral("python3-dbusmock");
    }
    return missing;
}

bool PrivateSessionBus::start()
{
    if (!m_address.isEmpty())
        return true;
    closeInheritedFiles(m_daemon);
    // --nofork keeps the daemon a direct child, so stopProcess() reaches it; --print-address=1
    // sends the address to the standard output that firstLine() reads.
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(kStartMs)) {
        m_error = QStringLiteral("dbus-daemon did not start: ") + m_daemon.errorString();
        return false;
    }
    m_address = firstLine(m_daemon);
    if (m_address.isEmpty()) {
        m_error = QStringLiteral("dbus-daemon gave no address");
        stop();
        return false;
    }
    return true;
}

bool PrivateSessionBus::startMock(const QStringList &arguments)
{
    if (m_address.isEmpty()) {
        m_error = QStringLiteral("no bus for the mock");
        return false;
    }
    auto mock = std::make_unique<QProcess>();
    closeInheritedFiles(*mock);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), QString::fromUtf8(m_address));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(m_address));
    mock->setProcessEnvironment(env);
    mock->start(mockPython(), QStringList{QStringLiteral("-m"), QStringLiteral("dbusmock")} + arguments);
    const bool started = mock->waitForStarted(kStartMs);
    if (!started)
        m_error = QStringLiteral("python3 -m dbusmock did not start: ") + mock->errorString();
    // Kept even after a failed start. Unlike a failed display helper, a failed mock leaves the bus
    // and the earlier mocks running.
    m_mocks.push_back(std::move(mock));
    return started;
}

void PrivateSessionBus::stop()
{
    // The mocks go before the daemon they are connected to.
    for (auto it = m_mocks.rbegin(); it != m_mocks.rend(); ++it)
        stopProcess(**it);
    m_mocks.clear();
    stopProcess(m_daemon);
    m_address.clear();
}

} // namespace lmf::test
