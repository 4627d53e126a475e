/*
 * Sorts a context-menu request into one kind by fixed precedence, and tests that kind's bit in a
 * mask of allowed menus.
 */
#include "contextmenukind.h"

#include <QWebEngineContextMenuRequest>

namespace lmf::host {

ContextMenuKind contextMenuKind(const ContextMenuPlace &place)
{
    if (place.editable)
        return MenuControl;
    if (place.hasSelection)
        return MenuTextSelection;
    if (place.isImage)
        return MenuImage;
    if (place.hasLink)
        return MenuAnchor;
    return MenuDefault;
}

ContextMenuKind contextMenuKind(const QWebEngineContextMenuRequest &request)
{
    ContextMenuPlace place;
    place.editable = request.isContentEditable();
    place.hasSelection = !request.selectedText().isEmpty();
    place.hasLink = !request.linkUrl().isEmpty();
    place.isImage = request.mediaType() == QWebEngineContextMenuRequest::MediaTypeImage;
    return contextMenuKind(place);
}

bool contextMenuAllowed(quint32 mask, int kind)
{
    // A C++ remainder keeps the sign of kind, so the second step brings it into 0-31: kind -1
    // tests bit 31, kind 33 bit 1.
    const int bit = ((kind % 32) + 32) % 32;
    return (mask >> bit) & 1u;
}

} // namespace lmf::host
