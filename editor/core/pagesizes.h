#pragma once

#include <QList>

namespace lmf::editor {

// The page sizes of the View menu, the one table of them: the caption, the
// page outline's size and the visible-area guide's size of each item.
struct PageSize
{
    const char *caption;
    int pageWidth, pageHeight;
    int areaWidth, areaHeight;
};
const QList<PageSize> &pageSizes();
// The index of the page size whose page width is `width`, or -1.
int pageSizeIndexForWidth(int width);

} // namespace lmf::editor
