#pragma once

#include <QString>
#include <QUrl>

namespace lmf::host {

// Process-wide settings of the host. Both addresses are build settings
// (LMF_HOST_HELP_DOCUMENT and LMF_HOST_ABOUT_URL); a relative path is taken
// from the program folder.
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

    // The address the desktop opens for a path or URL: a URL with a scheme
    // as it is; otherwise a file, relative paths taken from the program folder.
    static QUrl resolve(const QString &document);
    // Opens a document with the desktop's handler; nothing is reported.
    static void openDocument(const QString &document);
};

} // namespace lmf::host
