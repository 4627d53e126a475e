/*
 * Tests the redo side on plain data, with no page or window. The first two tests check the free
 * functions that build mirrors and captions; the last drives an UndoHistory and a RedoHistory
 * through undo, redo, a new edit and a save, making by hand the calls that RedoCommands makes. For
 * an undo, inStep() is read before dropNewest(), and its answer is passed to pushUndone().
 */
#include "editorstate.h"
#include "redohistory.h"
#include "undohistory.h"

#include <gtest/gtest.h>

using namespace lmf::editor;

TEST(RedoHistory, MirrorsHoldTheCurrentValuesOfTheStylesAnUndoWrites)
{
    struct Row {
        const char *action;
        QStringList names;
        QStringList current;
        QVariant second;
    };
    // Kinds with one style and with two are mixed. The empty background colour shows that a
    // cleared value is mirrored as it is.
    const Row rows[] = {
        {"Move", {"Left", "Top"}, {"40px", "50px"}, QStringLiteral("50px")},
        {"Dimensions", {"Width", "Height"}, {"300px", "100px"}, QStringLiteral("100px")},
        {"BorderColor", {"borderColor"}, {"#ff0000"}, noSecondValue()},
        {"Transparency", {"backgroundColor", "backgroundimage"}, {"", "url(/a b.gif)"}, QStringLiteral("url(/a b.gif)")},
        {"FontStyle", {"fontweight", "fontstyle"}, {"bold", "italic"}, QStringLiteral("italic")},
    };
    for (const Row &row : rows) {
        const UndoEntry entry{QLatin1String(row.action), QStringLiteral("frame#Viewer"), QStringLiteral("old"), QStringLiteral("old2")};
        EXPECT_EQ(restoredStyleNames(entry), row.names) << row.action;
        const UndoEntry mirror = mirrorEntry(entry, row.current);
        EXPECT_EQ(mirror.action, entry.action);
        EXPECT_EQ(mirror.element, entry.element);
        EXPECT_EQ(mirror.firstValue.toString(), row.current.first()) << row.action;
        EXPECT_EQ(mirror.secondValue, row.second) << row.action;
    }
}

TEST(RedoHistory, CaptionsNameTheKindOfChange)
{
    EXPECT_EQ(historyCaption(QStringLiteral("Move")), "Move");
    EXPECT_EQ(historyCaption(QStringLiteral("BorderColor")), "Border Colour");
    EXPECT_EQ(historyCaption(QStringLiteral("Dimensions")), "Size");
    EXPECT_EQ(historyCaption(QStringLiteral("Something")), "Something");
}

TEST(RedoHistory, ANewEditOrAnEmptiedHistoryDropsTheRedoEntries)
{
    EditorState state;
    UndoHistory history(state);
    RedoHistory redo(history);
    EXPECT_FALSE(redo.canRedo());

    history.recordAction(QStringLiteral("Move"), QStringLiteral("frame#A"), QStringLiteral("1px"), QStringLiteral("2px"));
    history.recordAction(QStringLiteral("Padding"), QStringLiteral("frame#A"), QStringLiteral("5px"));
    // Two undos, each leaving its mirror.
    bool wasInStep = redo.inStep();
    history.dropNewest();
    // The mirror started at count 0, so the two recorded edits put it out of step; this first push
    // brings it back in step at count 1.
    redo.pushUndone(UndoEntry{QStringLiteral("Padding"), QStringLiteral("frame#A"), QStringLiteral("9px"), noSecondValue()}, wasInStep);
    wasInStep = redo.inStep();
    EXPECT_TRUE(wasInStep);
    history.dropNewest();
    redo.pushUndone(UndoEntry{QStringLiteral("Move"), QStringLiteral("frame#A"), QStringLiteral("3px"), QStringLiteral("4px")}, wasInStep);
    ASSERT_TRUE(redo.canRedo());
    EXPECT_EQ(redo.next()->action, "Move"); // the last undone comes back first

    // A redo records its entry and stays in step.
    redo.take();
    history.recordAction(QStringLiteral("Move"), QStringLiteral("frame#A"), QStringLiteral("1px"), QStringLiteral("2px"));
    redo.markInStep();
    ASSERT_TRUE(redo.canRedo());
    // Padding is left: the Move mirror was taken, and the undo entry recorded for it was marked as
    // seen.
    EXPECT_EQ(redo.next()->action, "Padding");

    // A new edit: nothing to redo, and the next undo starts a fresh mirror.
    history.recordAction(QStringLiteral("Visibility"), QStringLiteral("frame#A"), QStringLiteral("visible"));
    EXPECT_FALSE(redo.canRedo());
    wasInStep = redo.inStep();
    EXPECT_FALSE(wasInStep);
    // This brings the count back to 1, the number at the last mark, so the saved wasInStep is what
    // tells pushUndone to drop the Padding mirror.
    history.dropNewest();
    redo.pushUndone(UndoEntry{QStringLiteral("Visibility"), QStringLiteral("frame#A"), QStringLiteral("hidden"), noSecondValue()}, wasInStep);
    ASSERT_TRUE(redo.canRedo());
    // Taking the single Visibility mirror empties the list; had Padding survived, canRedo() would
    // still be true.
    redo.take();
    EXPECT_FALSE(redo.canRedo()); // "Padding" went with the new edit

    // Emptied by a save while entries are left: gone as well.
    history.recordAction(QStringLiteral("Padding"), QStringLiteral("frame#A"), QStringLiteral("5px"));
    wasInStep = redo.inStep();
    history.dropNewest();
    redo.pushUndone(UndoEntry{QStringLiteral("Padding"), QStringLiteral("frame#A"), QStringLiteral("9px"), noSecondValue()}, wasInStep);
    ASSERT_TRUE(redo.canRedo());
    // The redone Move is still in the undo history, so the save takes its count from 1 to 0 and
    // breaks the match.
    state.markSaved();
    EXPECT_FALSE(redo.canRedo());
}
