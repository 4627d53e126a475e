#include "pagesize.h"

#include "document.h"
#include "templatemodel.h"

namespace lmf::editor {

bool setPageSizeForWidth(browser::Document &document, int width)
{
    struct Size
    {
        int width, height, areaWidth, areaHeight;
    };
    static constexpr Size sizes[] = {
        {640, 480, 600, 300},   {800, 600, 760, 420},   {1024, 768, 955, 600},
        {1152, 864, 1083, 696}, {1280, 720, 1131, 552},
    };
    for (const Size &size : sizes) {
        if (size.width != width)
            continue;
        document.element(elementIds::pageSize)
            .setStyles({{QStringLiteral("width"), size.width}, {QStringLiteral("height"), size.height}});
        document.element(elementIds::workArea)
            .setStyles({{QStringLiteral("width"), size.areaWidth}, {QStringLiteral("height"), size.areaHeight}});
        return true;
    }
    return false;
}

} // namespace lmf::editor
