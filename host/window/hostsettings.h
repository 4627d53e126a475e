#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace lmf::host {

// Process-wide settings of the host. Both addresses are build settings
// (LMF_HOST_HELP_DOCUMENT and LMF_HOST_ABOUT_URL); a relative path is looked
// up in the help folders.
class HostSettings
{
public:
    static constexpr int kMaxHelpDocument = 260;

    // The help document F1 opens; empty disables help.
    static QString helpDocument();
    // Replaces the help document; false (and nothing changes) when the text
    // is longer than kMaxHelpDocument characters.
    static bool setHelpDocument(const QString &document);
    // The address "About Corvalin" opens.
    static QString aboutUrl();

    // Developer help for application authors, from the environment:
    // CORVALIN_DEVTOOLS=1 lets F12 open the engine's developer tools for a
    // window; CORVALIN_DEVTOOLS=PORT (1024-65535) opens the remote debugging
    // port on 127.0.0.1 instead. Page console messages go to standard error
    // with either, or with CORVALIN_DEBUG=1. Without them nothing changes.
    static bool devToolsWindowEnabled();
    // "127.0.0.1:PORT" for a port value of `devtools`, else empty.
    static QByteArray remoteDebuggingAddress(const QByteArray &devtools);
    static bool pageConsoleToStandardError();
    // Sets the engine's remote debugging address from CORVALIN_DEVTOOLS;
    // before the application object exists.
    static void prepareDeveloperEnvironment();

    // Where relative documents are looked for, in order: the running
    // program's folder, the folder the host program was built into (its own
    // program folder, with the help pages beside it), and the installed tree.
    // A packed application's folder holds no help, hence the others.
    static QStringList helpFolders();

    // The address the desktop opens for a path or URL: a URL with a scheme
    // as it is; otherwise a file, a relative path in the first help folder
    // that holds it. Invalid when no folder holds it.
    static QUrl resolve(const QString &document);
    // Opens a document with the desktop's handler; false when it is a
    // relative path no help folder holds.
    static bool openDocument(const QString &document);
};

} // namespace lmf::host
