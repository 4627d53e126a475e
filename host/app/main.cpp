#include "appicon.h"
#include "engineenvironment.h"
#include "hostapplication.h"
#include "kzapschemehandler.h"
#include "qtdialogservice.h"
#include "resourceblock.h"

#include <QApplication>
#include <QWebEngineProfile>

// The host takes no options; its command line belongs to page script.
int main(int argc, char **argv)
{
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
    lmf::host::HostApplication host(dialogs, QWebEngineProfile::defaultProfile());
    if (const int code = host.start(hasBlock ? &block : nullptr))
        return code;
    return host.run();
}
