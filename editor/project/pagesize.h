#pragma once

namespace lmf::browser {
class Document;
}

namespace lmf::editor {

// What a page size item does to the editor page, for hosts without a View
// menu (the batch command): sets the page outline "pageSize" and the
// "Visible Area" guide "workArea" for the item whose page width is `width`
// (640, 800, 1024, 1152 or 1280). Returns false, changing nothing, for any
// other width.
bool setPageSizeForWidth(browser::Document &document, int width);

} // namespace lmf::editor
