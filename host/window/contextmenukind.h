#pragma once

#include <QtGlobal>

class QWebEngineContextMenuRequest;

namespace lmf::host {

// The numbering of context-menu kinds that the allowed-menu mask uses.
enum ContextMenuKind : int {
    MenuDefault = 0,
    MenuImage = 1,
    MenuControl = 2,
    MenuTable = 3, // the engine reports no table kind; never produced
    MenuTextSelection = 4,
    MenuAnchor = 5,
};

// What the engine tells about the place of a context-menu request.
struct ContextMenuPlace
{
    bool editable = false;
    bool hasSelection = false;
    bool hasLink = false;
    bool isImage = false;
};

// The kind for a place: an editable field is a control, then a text
// selection, an image (a linked image too), a link, and otherwise the
// default menu.
ContextMenuKind contextMenuKind(const ContextMenuPlace &place);
ContextMenuKind contextMenuKind(const QWebEngineContextMenuRequest &request);

// Whether bit (kind mod 32) of the mask is set.
bool contextMenuAllowed(quint32 mask, int kind);

} // namespace lmf::host
