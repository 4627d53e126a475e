#include "appicon.h"
#include "engineenvironment.h"
#include "hostapplication.h"
#include "kzapschemehandler.h"
#include "qtdialogservice.h"
#include "resourceblock.h"
#include "sitewindowdialogs.h"
#include "windowexternals.h"

#include <QApplication>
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
    lmf::browser::prepareEngineEnvironment();
    // The private scheme must be declared before the application object.
    lmf::host::KzapSchemeHandler::registerScheme();
    QApplication app(argc, argv);
    // Windows hide into the tray and reappear; only the main window's exit
    // ends the program.
    QApplication::setQuitOnLastWindowClosed(false);

    lmf::archive::ResourceBlock block;
    const bool hasBlock = block.openSelf();
    QApplication::setWindowIcon(lmf::host::programIcon(hasBlock ? &block : nullptr));

    lmf::dialogs::QtDialogService dialogs(nullptr);
    // Script engines' and window-less objects' dialogs belong to the site window.
    lmf::host::SiteWindowDialogs siteDialogs;
    lmf::host::HostApplication host(dialogs, QWebEngineProfile::defaultProfile());
    // Every window gets its `external`, whose message boxes its window owns.
    lmf::host::installHostExternals(host, hasBlock ? &block : nullptr, &siteDialogs, [](QWidget *window) {
        return std::make_unique<lmf::dialogs::QtDialogService>(window);
    });
    int code = host.start(hasBlock ? &block : nullptr);
    if (code == 0)
        code = host.run();
    lmf::host::removeHostExternals();
    return code;
}
