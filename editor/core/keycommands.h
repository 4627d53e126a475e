#pragma once

#include "pagesizes.h"

#include <QList>
#include <QString>

namespace lmf::editor {

// The keyboard commands of the editor, shared by the page and both panels.
enum class KeyCommand {
    None,
    LeftMinus1, TopMinus1, LeftPlus1, TopPlus1,
    LeftMinus10, TopMinus10, LeftPlus10, TopPlus10,
    SaveProject, Undo, NewProject, Quit, Cut, Copy, ToggleGrid,
    OrderDown, OrderUp, SendBack, BringFront, FixQuirk,
};

// Shift state: 0 none, 1 Shift, 2 Ctrl, 3 Shift+Ctrl.
KeyCommand keyCommandFor(int keyCode, int shift);

} // namespace lmf::editor
