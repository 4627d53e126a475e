/*
 * Tests the undo history, the values an undo writes back and the entries a paste records. The
 * history follows EditorState::actionCount: recording raises it up to the capacity, dropping
 * lowers it, and setting it to 0 from outside empties the history. The fixture collects the
 * answers given to the menu callback, so a test can check both their values and how often they
 * came. The last two tests need neither state nor history.
 */
#include "editorstate.h"
#include "framesnapshot.h"
#include "undohistory.h"
#include "undorestore.h"

#include <gtest/gtest.h>

using namespace lmf::editor;

namespace {

class UndoHistoryTest : public ::testing::Test
{
protected:
    // This and enabled are declared before history, which refers to the state and whose callback
    // appends to the list, so both outlive it.
    EditorState state;
    QList<bool> enabled;
    UndoHistory history{state, [this](bool on) { enabled.append(on); }};

    void record(int n)
    {
        // Entries carry their number, 1 to n, as the first value, so a test can tell which ones
        // survived.
        for (int i = 1; i <= n; ++i)
            history.recordAction(QStringLiteral("Move"), QStringLiteral("frame#A"), QString::number(i), noSecondValue());
    }
};

} // namespace

TEST_F(UndoHistoryTest, RecordsRowsAndCountsThemInActionCount)
{
    history.recordAction(QStringLiteral("Move"), QStringLiteral("frame#A"), QStringLiteral("20px"),
                         QStringLiteral("30px"));
    history.recordAction(QStringLiteral("Padding"), QStringLiteral("bodyId"), QStringLiteral("5px"));
    EXPECT_EQ(state.actionCount, 2);
    // Rows are numbered from 1, so the newest is the row whose number equals actionCount.
    EXPECT_EQ(history.entry(1).firstValue, QStringLiteral("20px"));
    EXPECT_EQ(history.entry(2).element, QStringLiteral("bodyId"));
    // An omitted second value is stored as the short -1, so its type sets it apart from a style
    // text.
    EXPECT_EQ(history.entry(2).secondValue.typeId(), QMetaType::Short);
    EXPECT_EQ(history.entry(2).secondValue.toInt(), -1);
    // The callback runs for each of the two entries, although the answer stays true.
    EXPECT_EQ(enabled, (QList<bool>{true, true}));

    history.dropNewest();
    EXPECT_EQ(state.actionCount, 1);
    EXPECT_EQ(history.newest()->action, QStringLiteral("Move"));
    history.dropNewest();
    EXPECT_EQ(state.actionCount, 0);
    EXPECT_FALSE(history.newest());
    // The first drop leaves one entry and tells true again; the second empties the history and
    // tells false.
    EXPECT_EQ(enabled, (QList<bool>{true, true, true, false}));
    // An empty history changes nothing and tells the menu nothing new.
    history.dropNewest();
    EXPECT_EQ(state.actionCount, 0);
    EXPECT_EQ(enabled.size(), 4);
}

TEST_F(UndoHistoryTest, ProjectCommandsEmptyItThroughActionCount)
{
    record(3);
    // Set directly, without a call to the history, which has to go by the new number when it is
    // next asked.
    state.actionCount = 0; // saving, opening or starting a project
    EXPECT_FALSE(history.canUndo());
    EXPECT_FALSE(history.newest());
    history.dropNewest();
    EXPECT_EQ(state.actionCount, 0);
    // Old rows are never read again: the next entry is row 1.
    history.recordAction(QStringLiteral("ZOrder"), QStringLiteral("frame#B"), QStringLiteral("3"));
    EXPECT_EQ(state.actionCount, 1);
    EXPECT_EQ(history.newest()->action, QStringLiteral("ZOrder"));
}

TEST_F(UndoHistoryTest, TheEntryAfterAFullTableDropsTheOldestAndKeepsTheProjectChanged)
{
    record(UndoHistory::kCapacity);
    EXPECT_EQ(state.actionCount, UndoHistory::kCapacity);
    EXPECT_FALSE(history.lostOldest());

    // With the 10000 before them these make 10003 entries. One row goes to the marker, so the
    // newest 9999 stay and the first four are lost.
    record(3); // the 10001st to 10003rd entries
    EXPECT_EQ(state.actionCount, UndoHistory::kCapacity);
    EXPECT_TRUE(history.lostOldest());
    EXPECT_EQ(history.newest()->firstValue, QStringLiteral("3"));
    // The three new entries fill the last three rows, so the row before them holds the last entry
    // of the first filling.
    EXPECT_EQ(history.entry(UndoHistory::kCapacity - 3).firstValue, QString::number(UndoHistory::kCapacity));
    // The oldest surviving real entry follows the marker in row 1.
    EXPECT_TRUE(history.entry(1).action.isEmpty());
    EXPECT_EQ(history.entry(2).firstValue, QStringLiteral("5"));

    // Undoing everything left keeps one row: the project stays changed.
    int undone = 0;
    while (history.canUndo()) {
        history.dropNewest();
        ++undone;
    }
    // The marker row cannot be undone, so there is one undo fewer than the table has rows.
    EXPECT_EQ(undone, UndoHistory::kCapacity - 1);
    EXPECT_EQ(state.actionCount, 1);
    EXPECT_FALSE(enabled.last());
    history.dropNewest();
    EXPECT_EQ(state.actionCount, 1);

    // Editing goes on after that, and a save empties it for good.
    record(1);
    EXPECT_EQ(state.actionCount, 2);
    EXPECT_TRUE(history.canUndo());
    state.actionCount = 0;
    record(1);
    EXPECT_EQ(state.actionCount, 1);
    // With the count set to 0 the new entry takes row 1 in place of the marker, so a single undo
    // reaches 0 again.
    EXPECT_FALSE(history.lostOldest());
    history.dropNewest();
    EXPECT_EQ(state.actionCount, 0);
}

TEST(UndoRestore, WritesTheSavedValuesBackByKind)
{
    struct Row {
        const char *action;
        StyleWrites writes;
        UndoRefresh refresh;
    };
    // Two different values show which one reaches which style; kinds with one style leave B
    // unused.
    const QVariant a = QStringLiteral("A"), b = QStringLiteral("B");
    const QList<Row> rows = {
        {"Dimensions", {{"Width", a}, {"Height", b}}, UndoRefresh::Dimensions},
        {"Move", {{"Left", a}, {"Top", b}}, UndoRefresh::Position},
        {"BorderWidth", {{"BorderWidth", a}}, UndoRefresh::BorderWidth},
        {"BackgroundImage", {{"backgroundimage", a}}, UndoRefresh::BackgroundImage},
        {"BorderColor", {{"borderColor", a}}, UndoRefresh::BorderColour},
        {"BackgroundColor", {{"backgroundColor", a}}, UndoRefresh::BackgroundColour},
        {"Transparency", {{"backgroundColor", a}, {"backgroundimage", b}}, UndoRefresh::Transparency},
        {"Visibility", {{"visibility", a}}, UndoRefresh::Visibility},
        {"ZOrder", {{"zindex", a}}, UndoRefresh::Order},
        {"FontStyle", {{"fontweight", a}, {"fontstyle", b}}, UndoRefresh::Nothing},
        {"Font", {{"fontFamily", a}}, UndoRefresh::BothPanels},
        {"FontColor", {{"Color", a}}, UndoRefresh::FontColour},
        {"FontSize", {{"FontSize", a}}, UndoRefresh::BothPanels},
        {"Align", {{"textAlign", a}}, UndoRefresh::BothPanels},
        {"Underline", {{"textDecoration", a}}, UndoRefresh::BothPanels},
        {"Padding", {{"padding", a}}, UndoRefresh::BothPanels},
        {"move", {}, UndoRefresh::Nothing}, // kinds are matched exactly
        {"", {}, UndoRefresh::Nothing},
    };
    for (const Row &row : rows) {
        const UndoRestore restore = undoRestore({QLatin1String(row.action), QStringLiteral("frame#X"), a, b});
        // Names are compared in order and with their letter case. FontStyle shows that writes and
        // refresh are separate: two styles are written and nothing is refreshed.
        EXPECT_EQ(restore.writes, row.writes) << row.action;
        EXPECT_EQ(restore.refresh, row.refresh) << row.action;
    }
}

TEST(FrameSnapshot, SeventeenEntriesWithTheBorderColourTwice)
{
    QStringList values;
    // Builds each value out of its own style name, so a wrong index in the entries shows up as
    // another style's name.
    for (const QString &name : frameSnapshotStyleNames())
        values.append(name.toLower() + QStringLiteral("-value"));
    const QList<UndoEntry> entries = frameSnapshotEntries(QStringLiteral("frame#X"), values);
    ASSERT_EQ(entries.size(), 17);
    QStringList actions;
    for (const UndoEntry &e : entries) {
        actions.append(e.action);
        EXPECT_EQ(e.element, QStringLiteral("frame#X"));
    }
    EXPECT_EQ(actions, (QStringList{"Move", "BorderColor", "ZOrder", "Dimensions", "BorderColor", "BorderWidth",
                                    "Padding", "BackgroundImage", "BackgroundColor", "Transparency", "Visibility",
                                    "Underline", "Align", "FontStyle", "Font", "FontColor", "FontSize"}));
    EXPECT_EQ(entries[0].firstValue, "left-value");
    EXPECT_EQ(entries[0].secondValue, "top-value");
    EXPECT_EQ(entries[3].secondValue, "height-value");
    EXPECT_EQ(entries[4].firstValue, "bordercolor-value");
    // Transparency pairs the colour and the image that entries 8 and 7 also hold singly.
    EXPECT_EQ(entries[9].firstValue, "backgroundcolor-value");
    EXPECT_EQ(entries[9].secondValue, "backgroundimage-value");
    EXPECT_EQ(entries[13].firstValue, "fontweight-value");
    EXPECT_EQ(entries[13].secondValue, "fontstyle-value");
    EXPECT_EQ(entries[16].firstValue, "fontsize-value");
    EXPECT_EQ(entries[16].secondValue.toInt(), -1);
}
