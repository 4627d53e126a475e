#pragma once

#include <QList>
#include <QUrl>

namespace lmf::host {

// The host's own content: the origins whose pages get `external`, the
// page-window redirections, and the right to run script and open windows.
// Every such decision asks isOwnContent() with the address the engine
// reports, never one the page names.
QList<QUrl> ownOrigins();

// Whether an address (or an origin) lies in one of ownOrigins(): same
// scheme, host and port.
bool isOwnContent(const QUrl &url);

// Adds or removes an origin of ownOrigins(): the loopback server's
// http://127.0.0.1:PORT while it runs. Called on the user-interface thread.
void addOwnOrigin(const QUrl &origin);
void removeOwnOrigin(const QUrl &origin);

// The private scheme's origin, kzap://application.svr.
QUrl kzapOrigin();

} // namespace lmf::host
