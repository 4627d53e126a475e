#pragma once

#include "undoentry.h"

namespace lmf::editor {

// What the property panels show again after an entry was taken back.
enum class UndoRefresh {
    Nothing,
    Dimensions,       // frame panel width and height fields
    Position,         // frame panel left and top fields
    BorderWidth,      // frame panel border width field
    BackgroundImage,  // frame panel image field
    BorderColour,     // frame panel border colour swatch
    BackgroundColour, // frame panel background colour swatch
    Transparency,     // background swatch and image field; "Transparent" unchecked
    Visibility,       // "Frame is visible"
    Order,            // frame panel order field
    FontColour,       // text panel colour swatch
    BothPanels,       // both panels refilled with displayProperties
};

// What "Undo" writes back onto the entry's element, in order, and what it
// shows afterwards. The saved values go back unchanged. An unknown kind
// writes nothing.
struct UndoRestore {
    StyleWrites writes;
    UndoRefresh refresh = UndoRefresh::Nothing;
};

UndoRestore undoRestore(const UndoEntry &entry);

} // namespace lmf::editor
