/*
 * Turns a page width into the dimensions of two editor page elements, through one index into the
 * shared page size table.
 */
#include "pagesize.h"

#include "document.h"
#include "pagesizes.h"
#include "templatemodel.h"

namespace lmf::editor {

bool setPageSizeForWidth(browser::Document &document, int width)
{
    // A negative index means no entry and must not reach at().
    const int index = pageSizeIndexForWidth(width);
    if (index < 0)
        return false;
    const PageSize &size = pageSizes().at(index);
    document.element(elementIds::pageSize)
        .setStyles({{QStringLiteral("width"), size.pageWidth}, {QStringLiteral("height"), size.pageHeight}});
    document.element(elementIds::workArea)
        .setStyles({{QStringLiteral("width"), size.areaWidth}, {QStringLiteral("height"), size.areaHeight}});
    return true;
}

} // namespace lmf::editor
