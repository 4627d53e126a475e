/*
 * Takes the program from startup to its end. start() registers the classes, opens the archive and
 * starts the content channel, whose start URL createMainWindow() then loads, so start() must
 * return 0 before run() is called. The destructor stops the scripts, deletes the window and
 * revokes the classes, also after a failed start.
 */
#include "hostapplication.h"

#include "dialogservice.h"
#include "hostwindow.h"
#include "runnerexternals.h"
#include "scriptdeadline.h"

#include <QApplication>

#include <cstdio>
#include <QWebEngineProfile>

namespace lmf::host {

namespace {

// Exit codes of a failed start.
constexpr int kExitInitFailed = 1;
constexpr int kExitChannelFailed = 2;

} // namespace

// m_scripts is declared before m_scriptCall, so the group exists when the default call takes it.
HostApplication::HostApplication(dialogs::DialogService &dialogs, QWebEngineProfile *profile)
    : m_dialogs(dialogs), m_profile(profile), m_scripts(std::make_shared<ScriptGroup>()),
      m_scriptCall(engineScriptCall(&scriptrunner::createRunnerExternal, m_scripts))
{
}

HostApplication::~HostApplication()
{
    // No script call keeps the scheme's workers, and so the program, from
    // ending.
    m_scripts->stop();
    delete m_mainWindow.data();
    revokeClasses();
}

int HostApplication::start(const archive::ResourceSource *resources)
{
    // The order matters: the null test guards the dereference in open().
    if (!registerClasses() || !resources || !m_archive.open(*resources)) {
        // Also where no dialog can be seen (a terminal, a service).
        std::fputs(kInitFailedMessage, stderr);
        m_dialogs.showMessage(QString::fromLatin1(kInitFailedMessage));
        return kExitInitFailed;
    }
    m_channel = startContentChannel(m_archive, m_profile, m_scriptCall, &scriptrunner::createRunnerExternal, this);
    if (!m_channel.ok) {
        // A mode 0 failure brings no text, so only the exit code 2 tells of it.
        if (!m_channel.failureMessage.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(m_channel.failureMessage));
            m_dialogs.showMessage(m_channel.failureMessage);
        }
        return kExitChannelFailed;
    }
    return 0;
}

HostWindow *HostApplication::createMainWindow()
{
    // The QPointer turns null when the window is destroyed; until then repeated calls return the
    // same window.
    if (!m_mainWindow)
        m_mainWindow = new HostWindow(m_channel.startUrl, false, m_profile);
    return m_mainWindow;
}

int HostApplication::run()
{
    HostWindow *window = createMainWindow();
    connect(window, &HostWindow::exited, qApp, [] { QCoreApplication::exit(0); });
    return QApplication::exec();
}

bool HostApplication::registerClasses()
{
    auto &registry = automation::ClassRegistry::instance();
    for (const HostClass &hostClass : m_classes) {
        // Classes registered before a bad entry stay in m_registered, which lets revokeClasses()
        // undo a partial start.
        if (!hostClass.factory || !automation::ClassRegistry::normalizeClsid(hostClass.info.clsid))
            return false;
        registry.registerFactory(hostClass.info, hostClass.factory);
        m_registered.push_back(hostClass.info.clsid);
    }
    return true;
}

void HostApplication::revokeClasses()
{
    auto &registry = automation::ClassRegistry::instance();
    for (const QString &clsid : m_registered)
        registry.unregisterFactory(clsid);
    m_registered.clear();
}

} // namespace lmf::host
