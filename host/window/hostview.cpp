/*
 * Puts each context-menu request to the window's filter and reports the outcome. A refused event
 * is accepted, so that it does not travel on to the parent widget.
 */
#include "hostview.h"

#include "contextmenukind.h"

#include <QContextMenuEvent>
#include <QWebEngineContextMenuRequest>

namespace lmf::host {

void HostView::contextMenuEvent(QContextMenuEvent *event)
{
    const QWebEngineContextMenuRequest *request = lastContextMenuRequest();
    const int kind = request ? contextMenuKind(*request) : MenuDefault;
    const bool allowed = !m_allowed || m_allowed(kind);
    if (allowed)
        QWebEngineView::contextMenuEvent(event);
    else
        event->accept();
    emit contextMenuDecided(kind, allowed);
}

} // namespace lmf::host
