#pragma once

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

// The page sizes of the View menu: the page outline's and the visible-area
// guide's sizes for each item.
struct PageSize
{
    const char *caption;
    int pageWidth, pageHeight;
    int areaWidth, areaHeight;
};
const QList<PageSize> &pageSizes();
// The index of the page size whose width is `width`, or -1.
int pageSizeIndexForWidth(int width);

} // namespace lmf::editor
