#pragma once

#include "templatemodel.h"

#include <QObject>
#include <QString>

namespace lmf::editor {

// The editor's state beside the document, owned by the main window. Every
// part reads the fields; writers go through the members below, which tell
// the views (menus, panels, status bar, autosave) what changed. The fields
// stay public for the property panels and test doubles that read them
// directly.
class EditorState : public QObject
{
    Q_OBJECT
public:
    EditorState() = default;
    // Copies take the values, never the listeners: the project readers keep
    // the values aside while they check a file and put them back silently.
    EditorState(const EditorState &other) : QObject() { copyValues(other); }
    EditorState &operator=(const EditorState &other)
    {
        copyValues(other);
        return *this;
    }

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

    // Selects `id`; `selectionChanged` follows when it differs from the
    // selection before.
    void select(const QString &id)
    {
        if (id == selectedId)
            return;
        selectedId = id;
        emit selectionChanged(id);
    }
    // The undo history's row count.
    void setActionCount(int count)
    {
        const bool before = hasUnsavedChanges();
        actionCount = count;
        tellDirty(before);
    }
    // A change the project file keeps but the history does not.
    void markChangedOutsideHistory()
    {
        const bool before = hasUnsavedChanges();
        changedOutsideHistory = true;
        tellDirty(before);
    }
    // The project now matches its file (or is a fresh one): a save, an open, a new project.
    void markSaved()
    {
        const bool before = hasUnsavedChanges();
        actionCount = 0;
        changedOutsideHistory = false;
        tellDirty(before);
    }

    // A fresh user frame id: "frame#User_Defined_Frame_9" first after start-up.
    QString nextUserFrameId()
    {
        ++userFrameCount;
        return kFrameIdPrefix + QStringLiteral("User_Defined_Frame_") + QString::number(userFrameCount);
    }

signals:
    void selectionChanged(const QString &id);
    // Whether the project holds changes its file does not.
    void dirtyChanged(bool dirty);

private:
    void copyValues(const EditorState &other)
    {
        selectedId = other.selectedId;
        userFrameCount = other.userFrameCount;
        buttonLibrary = other.buttonLibrary;
        projectPath = other.projectPath;
        actionCount = other.actionCount;
        changedOutsideHistory = other.changedOutsideHistory;
    }
    void tellDirty(bool before)
    {
        if (hasUnsavedChanges() != before)
            emit dirtyChanged(hasUnsavedChanges());
    }
};

} // namespace lmf::editor
