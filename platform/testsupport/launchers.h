#pragma once

// Programs from outside the tree that some tests run beside them: a private
// X server (Xvfb) with a window manager (openbox) or a tray host (trayer) on
// it, and a private D-Bus bus with python3-dbusmock's services. Each is
// started for one test binary or one test and stopped by its destructor;
// nothing reaches the user's display, home or session bus.
//
// A test first asks missingTools(): a non-empty answer goes to
// LMF_SKIP_FOR_MISSING_TOOL (a skip on a developer's machine, a failure
// under CI); a start that fails with every tool present is a failure.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace lmf::test {

class PrivateDisplay
{
public:
    struct Options
    {
        QSize screen{1024, 768};
        bool windowManager = false; // openbox
        bool trayHost = false;      // trayer, docked top right
    };

    explicit PrivateDisplay(Options options);
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay &) = delete;
    PrivateDisplay &operator=(const PrivateDisplay &) = delete;

    // The programs the options need that are not installed ("Xvfb, openbox"), or empty.
    QString missingTools() const;
    // Starts the server and its helpers; false with error() saying why.
    bool start();
    QString error() const { return m_error; }
    void stop();

    // The server and every helper are still running.
    bool isRunning() const;
    // ":N", empty before a successful start.
    QByteArray display() const { return m_display; }
    // This process's environment with the private display, a home of the
    // display's own and a session bus address that leads nowhere: for the
    // helpers and for programs a test starts on the display.
    QProcessEnvironment environment() const;
    // The same for this process, before its application object exists, and
    // the xcb platform for Qt.
    void useInThisProcess() const;

private:
    bool startHelper(const QString &program, const QStringList &arguments);

    Options m_options;
    QTemporaryDir m_home;
    QProcess m_server;
    std::vector<std::unique_ptr<QProcess>> m_helpers;
    QByteArray m_display;
    QString m_error;
};

class PrivateSessionBus
{
public:
    PrivateSessionBus() = default;
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus &) = delete;
    PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;

    // dbus-daemon, and python3 with dbusmock when `withMock`; or empty.
    static QString missingTools(bool withMock);
    bool start();
    QString error() const { return m_error; }
    void stop();
    // The bus address, empty before a successful start.
    QByteArray address() const { return m_address; }

    // `python3 -m dbusmock ARGUMENTS` on this bus, which it takes for both
    // the session and the system bus. The mock owns its name a moment after
    // it starts: a test waits for that on its own connection.
    bool startMock(const QStringList &arguments);

private:
    QProcess m_daemon;
    std::vector<std::unique_ptr<QProcess>> m_mocks;
    QByteArray m_address;
    QString m_error;
};

} // namespace lmf::test
