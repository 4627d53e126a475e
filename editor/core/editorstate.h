#pragma once

#include "templatemodel.h"

#include <QString>

namespace lmf::editor {

// The editor's state beside the document, owned by the main window; the other
// parts of the editor read and write it directly.
struct EditorState {
    // Id of the selected element: a frame id, or "bodyId" for no frame.
    QString selectedId = elementIds::bodyId;
    // Number of the last user frame id handed out; never reset while the
    // editor runs, so fresh ids never collide with the eight catalogue ones.
    int userFrameCount = 8;
    // Folder name of the current button library under "images/buttons".
    QString buttonLibrary = QStringLiteral("black_glass");
    // Full path of the open project file; empty for an unsaved new project.
    QString projectPath;
    // Undo entries since the project was created, opened or saved; above 0
    // means unsaved changes.
    int actionCount = 0;
    // A change the undo history does not hold (the page size, the button
    // library, a restored recovery copy) that the project file would keep.
    bool changedOutsideHistory = false;

    // What closing and the project commands ask about.
    bool hasUnsavedChanges() const { return actionCount > 0 || changedOutsideHistory; }
    // The project now matches its file (or is a fresh one): a save, an open, a new project.
    void markSaved()
    {
        actionCount = 0;
        changedOutsideHistory = false;
    }

    // A fresh user frame id: "frame#User_Defined_Frame_9" first after start-up.
    QString nextUserFrameId()
    {
        ++userFrameCount;
        return kFrameIdPrefix + QStringLiteral("User_Defined_Frame_") + QString::number(userFrameCount);
    }
};

} // namespace lmf::editor
