#pragma once

#include "classregistry.h"
#include "contentarchive.h"
#include "contentchannel.h"
#include "hostwindow.h"
#include "scriptcall.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class QWebEngineProfile;

namespace lmf::dialogs {
class DialogService;
}

namespace lmf::host {


inline constexpr const char kInitFailedMessage[] =
    "Initialization failed. The program file has not been properly built or has been damaged.\n";

// A creatable class of the host's own, registered in this process's class
// registry for the life of the program.
struct HostClass
{
    automation::ClassInfo info;
    automation::ClassFactory factory;
};

// The host program: startup (classes, archive, content channel), the main
// window, and the end. Message boxes go through the dialog service.
class HostApplication : public QObject
{
    Q_OBJECT
public:
    HostApplication(dialogs::DialogService &dialogs, QWebEngineProfile *profile);
    ~HostApplication() override;

    // The classes registered at startup and revoked at the end (the script
    // host object's `Externals` and `MenuEx`); set before start().
    void setHostClasses(std::vector<HostClass> classes) { m_classes = std::move(classes); }
    // How script addresses run their scripts; set before start(). The
    // default runs them in a new engine with the window-less `external`.
    void setScriptCall(ScriptCall call) { m_scriptCall = std::move(call); }

    // Startup up to the main window. `resources` is the program's resource
    // block, or nullptr when the program file has none. On failure the
    // message (if any) has been shown and the value is the exit code;
    // 0 means ready.
    int start(const archive::ResourceSource *resources);

    // Creates the main window (hidden until its page is ready) and runs the
    // event loop until it exits; the exit code.
    int run();

    HostWindow *mainWindow() const { return m_mainWindow; }
    // Creates the main window without running the loop (tests drive it).
    HostWindow *createMainWindow();

    const archive::ContentArchive &archive() const { return m_archive; }
    // The private scheme's script calls: a script call set with
    // setScriptCall() joins it, so the program's end stops them.
    std::shared_ptr<ScriptGroup> scriptGroup() const { return m_scripts; }
    QUrl startUrl() const { return m_channel.startUrl; }

private:
    bool registerClasses();
    void revokeClasses();

    dialogs::DialogService &m_dialogs;
    QWebEngineProfile *m_profile;
    archive::ContentArchive m_archive;
    ContentChannel m_channel;
    // The private scheme's script calls, ended with the program.
    std::shared_ptr<ScriptGroup> m_scripts;
    ScriptCall m_scriptCall;
    std::vector<HostClass> m_classes;
    std::vector<QString> m_registered;
    QPointer<HostWindow> m_mainWindow;
};

} // namespace lmf::host
