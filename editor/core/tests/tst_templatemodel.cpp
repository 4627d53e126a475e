#include "editorstate.h"
#include "qstringprinter.h"
#include "templatemodel.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace lmf::editor;

TEST(FrameCatalogue, TwentyFiveFramesInOrderWithMatchingIdsAndNames)
{
    ASSERT_EQ(kStandardFrames.size(), 25u);
    QSet<QString> ids;
    for (size_t i = 0; i < kStandardFrames.size(); ++i) {
        const StandardFrame &f = kStandardFrames[i];
        SCOPED_TRACE(f.name);
        EXPECT_EQ(f.number, int(i) + 1);
        const QString name = QString::fromLatin1(f.name);
        const QString id = QString::fromLatin1(f.id);
        EXPECT_EQ(frameIdFromName(name), id);
        EXPECT_EQ(frameNameFromId(id), name);
        EXPECT_TRUE(isFrameId(id));
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 25);
    // Positions other parts count on: the viewer and the user frames.
    EXPECT_STREQ(kStandardFrames[15].id, kViewerFrameId);
    EXPECT_EQ(kStandardFrames[15].content, DefaultContent::NameOverViewerImage);
    EXPECT_STREQ(kStandardFrames[17].name, "User Defined Frame 1");
    EXPECT_STREQ(kStandardFrames[24].name, "User Defined Frame 8");
}

TEST(FrameIds, NamesAndIdsConvertBothWays)
{
    EXPECT_EQ(frameIdFromName(QStringLiteral("Main Heading Text")), QStringLiteral("frame#Main_Heading_Text"));
    EXPECT_EQ(frameNameFromId(QStringLiteral("frame#User_Defined_Frame_12")), QStringLiteral("User Defined Frame 12"));
    EXPECT_EQ(frameIdFromName(QString()), QStringLiteral("frame#"));
    EXPECT_EQ(frameNameFromId(QStringLiteral("frame#bodyId")), QStringLiteral("bodyId"));

    const struct {
        const char *id;
        bool frame;
    } rows[] = {{"frame#Viewer", true}, {"xframe#y", true}, {"Frame#Viewer", false}, {"bodyId", false}, {"", false}};
    for (const auto &row : rows)
        EXPECT_EQ(isFrameId(QString::fromLatin1(row.id)), row.frame) << row.id;
}

TEST(FrameIds, PixelValue)
{
    const struct {
        const char *text;
        int value;
    } rows[] = {
        {"", 0}, {"20px", 20}, {"20PX", 20}, {" 7px ", 7}, {"0", 0}, {"-4px", -4},
        {"12.5px", 12}, {"13.5px", 14}, {"auto", 0}, {"1e12px", 2147483647}, {"nan", 0},
    };
    for (const auto &row : rows)
        EXPECT_EQ(pixelValue(QString::fromLatin1(row.text)), row.value) << row.text;
}

TEST(EditorState, StartValuesAndFreshUserFrameIds)
{
    EditorState state;
    EXPECT_EQ(state.selectedId, QStringLiteral("bodyId"));
    EXPECT_EQ(state.userFrameCount, 8);
    EXPECT_EQ(state.buttonLibrary, QStringLiteral("black_glass"));
    EXPECT_TRUE(state.projectPath.isEmpty());
    EXPECT_EQ(state.actionCount, 0);
    EXPECT_EQ(state.nextUserFrameId(), QStringLiteral("frame#User_Defined_Frame_9"));
    EXPECT_EQ(state.nextUserFrameId(), QStringLiteral("frame#User_Defined_Frame_10"));
    EXPECT_EQ(state.userFrameCount, 10);
}

TEST(EditorState, TellsItsListenersWhatChangedAndOnlyThen)
{
    EditorState state;
    QStringList told;
    QObject::connect(&state, &EditorState::selectionChanged, [&](const QString &id) { told << "select:" + id; });
    QObject::connect(&state, &EditorState::dirtyChanged, [&](bool dirty) { told << QStringLiteral("dirty:%1").arg(dirty); });

    state.select(QStringLiteral("bodyId")); // already selected
    state.select(QStringLiteral("frame#A"));
    state.select(QStringLiteral("frame#A"));
    state.setActionCount(1);
    state.setActionCount(2); // still unsaved
    state.markChangedOutsideHistory();
    state.setActionCount(0); // the outside change keeps the project unsaved
    state.markSaved();
    state.markSaved();
    state.markChangedOutsideHistory();
    EXPECT_EQ(told, (QStringList{"select:frame#A", "dirty:1", "dirty:0", "dirty:1"}));
    EXPECT_EQ(state.selectedId, QStringLiteral("frame#A"));

    // A copy takes the values and none of the listeners.
    EditorState copy = state;
    EXPECT_EQ(copy.selectedId, QStringLiteral("frame#A"));
    EXPECT_TRUE(copy.hasUnsavedChanges());
    told.clear();
    copy.select(QStringLiteral("frame#B"));
    copy.markSaved();
    EXPECT_TRUE(told.isEmpty());
    state = copy;
    EXPECT_EQ(state.selectedId, QStringLiteral("frame#B"));
    EXPECT_FALSE(state.hasUnsavedChanges());
}
