/*
 * Holds the page-size table and finds an entry by its page width, scanning from the top.
 */
#include "pagesizes.h"

namespace lmf::editor {

const QList<PageSize> &pageSizes()
{
    static const QList<PageSize> sizes = {
        {"640 x 480", 640, 480, 600, 300},
        {"800 x 600", 800, 600, 760, 420},
        {"1024 x 768", 1024, 768, 955, 600},
        {"1152 x 864", 1152, 864, 1083, 696},
        {"1280 x 720", 1280, 720, 1131, 552},
    };
    return sizes;
}

int pageSizeIndexForWidth(int width)
{
    const QList<PageSize> &sizes = pageSizes();
    for (int i = 0; i < sizes.size(); ++i) {
        // The table's widths are all different, so at most one entry matches; 1000 gives -1.
        if (sizes.at(i).pageWidth == width)
            return i;
    }
    return -1;
}

} // namespace lmf::editor
