#pragma once

#include "contentarchive.h"
#include "scriptcall.h"

#include <QString>
#include <QUrl>

class QObject;
class QWebEngineProfile;

namespace lmf::host {

// How the browser reaches the packaged content, by the archive's serving
// mode: the private scheme for mode 0, the loopback server otherwise.
struct ContentChannel
{
    bool ok = false;
    // The failure's message box text; empty ends the program without one.
    QString failureMessage;
    // Where the main window navigates: it names no file, which selects the
    // archive's entry 0.
    QUrl startUrl;
};

inline constexpr const char kChannelFailedMessage[] = "Failed to initialize.";
inline constexpr const char kKzapStartAddress[] = "kzap://application.svr/resource/";

// Makes the content reachable for `profile`'s pages. The handler or server
// it starts is a child of `owner` and lives as long as it. The scheme itself
// must have been declared before the application object (see
// KzapSchemeHandler::registerScheme). The scheme's script addresses run
// through `scriptCall`; the server's script requests run in fresh engines
// with the `external` that `serverScriptExternal` makes, their scripts
// parsed once where the language allows it.
ContentChannel startContentChannel(const archive::ContentArchive &archive, QWebEngineProfile *profile,
                                   ScriptCall scriptCall, ExternalFactory serverScriptExternal, QObject *owner);

} // namespace lmf::host
