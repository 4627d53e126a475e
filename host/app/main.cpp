#include "appicon.h"
#include "appprofile.h"
#include "contentarchive.h"
#include "engineenvironment.h"
#include "hostapplication.h"
#include "hostsettings.h"
#include "kzapschemehandler.h"
#include "qtdialogservice.h"
#include "scripteddialogservice.h"
#include "resourceblock.h"
#include "scriptsupport.h"
#include "scriptthread.h"
#include "sitewindowdialogs.h"
#include "windowexternals.h"

#include <QApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <QWebEngineProfile>

#include <cstdio>
#include <cstring>

namespace {

const char kUsage[] =
    "usage: corvalin_host --help | --version\n"
    "corvalin_host is the program every packaged application is made from:\n"
    "  corvalin_pack pack FOLDER --start PAGE [--mode 0|1|2] --host corvalin_host -o PROGRAM\n"
    "A packaged program shows its application and hands its whole command line to\n"
    "page script. Exit status: 0 the main window was closed; 1 the program file\n"
    "carries no archive or a damaged one, or its content could not be served.\n";

// Only the bare host answers --help and --version: a packaged program's
// command line belongs to its pages.
bool answeredAsBareHost(int argc, char **argv)
{
    if (argc != 2 || (std::strcmp(argv[1], "--help") != 0 && std::strcmp(argv[1], "--version") != 0))
        return false;
    lmf::archive::ResourceBlock block;
    if (block.openSelf())
        return false;
    if (std::strcmp(argv[1], "--help") == 0)
        std::fputs(kUsage, stdout);
    else
        std::printf("corvalin_host %s\n", LMF_VERSION);
    return true;
}

} // namespace

// The host takes no options; its command line belongs to page script.
int main(int argc, char **argv)
{
    if (answeredAsBareHost(argc, argv))
        return 0;
    // Loaded scripts run on this thread: give it the script threads' stack
    // before anything deep runs (child processes inherit the limit; the
    // engine's own set theirs).
    lmf::host::raiseMainThreadStack();
    lmf::browser::prepareEngineEnvironment();
    lmf::host::HostSettings::prepareDeveloperEnvironment();
    // The private scheme must be declared before the application object.
    lmf::host::KzapSchemeHandler::registerScheme();
    QApplication app(argc, argv);
    // Every script language and runtime class before any page or request.
    lmf::externals::registerScriptSupport();
    // Windows hide into the tray and reappear; only the main window's exit
    // ends the program.
    QApplication::setQuitOnLastWindowClosed(false);

    lmf::archive::ResourceBlock block;
    const bool hasBlock = block.openSelf();
    QApplication::setWindowIcon(lmf::host::programIcon(hasBlock ? &block : nullptr));

    // Without a display nobody could answer a dialog: every one is answered
    // at once as if closed, and startup failures go to standard error alone.
    const QString platform = QGuiApplication::platformName();
    const bool headless = platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
    lmf::dialogs::QtDialogService shownDialogs(nullptr);
    lmf::dialogs::ScriptedDialogService unanswered;
    lmf::dialogs::DialogService &dialogs = headless ? static_cast<lmf::dialogs::DialogService &>(unanswered)
                                                    : static_cast<lmf::dialogs::DialogService &>(shownDialogs);
    // Script engines' and window-less objects' dialogs belong to the site window.
    lmf::host::SiteWindowDialogs siteDialogs;
    // The application's web data lasts from run to run in a folder of its
    // own; a bare host keeps nothing.
    std::unique_ptr<QWebEngineProfile> profile;
    if (hasBlock) {
        using lmf::archive::ContentArchive;
        const auto directory = block.resource(ContentArchive::kResourceType, ContentArchive::kDirectoryResource);
        QString warning;
        profile = lmf::host::openApplicationProfile(
            lmf::host::applicationProfileFolder(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                                                QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName(),
                                                directory.value_or(std::span<const std::uint8_t>())),
            &warning);
        if (!warning.isEmpty())
            std::fprintf(stderr, "corvalin_host: %s\n", qPrintable(warning));
    } else {
        profile = std::make_unique<QWebEngineProfile>();
    }
    lmf::host::HostApplication host(dialogs, profile.get());
    // Every window gets its `external`, whose message boxes its window owns.
    lmf::dialogs::DialogService *ownerless = headless ? static_cast<lmf::dialogs::DialogService *>(&unanswered)
                                                      : static_cast<lmf::dialogs::DialogService *>(&siteDialogs);
    lmf::host::installHostExternals(host, hasBlock ? &block : nullptr, ownerless, [headless](QWidget *window) {
        std::unique_ptr<lmf::dialogs::DialogService> service;
        if (headless)
            service = std::make_unique<lmf::dialogs::ScriptedDialogService>();
        else
            service = std::make_unique<lmf::dialogs::QtDialogService>(window);
        return service;
    });
    int code = host.start(hasBlock ? &block : nullptr);
    if (code == 0)
        code = host.run();
    lmf::host::removeHostExternals();
    return code;
}
