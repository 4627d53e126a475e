#pragma once

#include <QString>

namespace lmf::dialogs {
class DialogService;
}

namespace lmf::editor {

// What reading and writing project files need from the main window and its
// panels. The main window (EditorForm) implements it; the batch entry point
// has its own window-less implementation.
class ProjectHost
{
public:
    virtual ~ProjectHost() = default;

    // The information console: appends `text` and CR LF (`printout`).
    virtual void printout(const QString &text) = 0;

    // Runs the View menu's page size item whose page width is `width`: 640,
    // 800, 1024, 1152 or 1280 ("640 x 480" ... "1280 x 720"). It sets the
    // page outline "pageSize" and the guide "workArea" and ticks the item. The
    // readers call it only with these five widths.
    virtual void runPageSizeItem(int width) = 0;

    // The text panel's `applyThumbSpecials`: copies the thumbnails frame's
    // text style onto the elements inside it.
    virtual void applyThumbSpecials() = 0;

    // Message boxes ("Error creating file:") and the overwrite prompt, whose
    // last answer ("Yes To All", "No To All") holds for every later copy.
    virtual dialogs::DialogService &dialogs() = 0;
};

} // namespace lmf::editor
