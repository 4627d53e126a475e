#pragma once

#include <QString>

namespace lmf::browser {
class WebBrowser;
}

namespace lmf::editor {

// The text of the editor page: the drawing surface (page outline, grid,
// visible-area guide, edit outline with its handles) and the page script.
// `programFolder` is the folder the program's images are under (no trailing
// separator); `width` and `height` size the grid, in pixels.
QString editorPageText(const QString &programFolder, int width, int height);

// The page script alone, as the page text carries it.
QString editorPageScript();

// Rewrites the editor page into the browser: every frame is gone afterwards.
// The grid covers the browser's area less 21 pixels each way.
void clearEditor(browser::WebBrowser &browser, const QString &programFolder);

} // namespace lmf::editor
