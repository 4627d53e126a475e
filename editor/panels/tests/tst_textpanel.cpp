/*
 * Drives the text panel's widgets through the PanelTest fixture, then reads back the styles of the
 * changed element, the number of recorded actions and what the panel shows. A choice in a widget
 * is written to the selected element and its old values are recorded; commands->undo() puts the
 * element back and the panel follows. Tests that do not call select work on the main heading.
 */
#include "panelfixture.h"
#include "panelwidgets.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using namespace lmf;
using namespace lmf::editor;
using namespace lmf::editor::testing;

namespace {
const QString heading = QStringLiteral("frame#Main_Heading_Text");
const QString thumbnails = QStringLiteral("frame#Thumbnails_Frame");
// These inner elements take the thumbnails frame's text colour, while its font goes to thmbTabId.
const QStringList descriptions = {"stillDesc", "objDesc", "panoDesc", "aniDesc", "planDesc"};
} // namespace

TEST_F(PanelTest, TextPanelListsAndLabels)
{
    EXPECT_EQ(text()->fontList()->count(), 7);
    EXPECT_EQ(text()->fontList()->itemText(6), "none");
    EXPECT_EQ(text()->styleList()->count(), 4);
    EXPECT_EQ(text()->sizeList()->count(), 25);
    // tst_panelplaces.cpp adds its title bar to these same numbers, so the two have to change
    // together.
    EXPECT_EQ(text()->size(), QSize(172, 162));
    // Left to right: left, centre, right, justify.
    QList<int> order;
    for (QToolButton *b : text()->findChildren<QToolButton *>(QStringLiteral("justify")))
        order.append(b->property("index").toInt());
    // The index says which alignment a button sets, not where it stands: centre is 2 but comes
    // second.
    EXPECT_EQ(order, (QList<int>{0, 2, 1, 3}));
}

TEST_F(PanelTest, StyleListSetsWeightAndSlant)
{
    choose(text()->styleList(), 3); // "bold italic"
    EXPECT_EQ(style(heading, "fontWeight"), "bold");
    EXPECT_EQ(style(heading, "fontStyle"), "italic");
    choose(text()->styleList(), 2); // "italic"
    // Choosing italic has to write normal over the bold set before. The history entry checked
    // below holds the values from before this choice, bold and italic.
    EXPECT_EQ(style(heading, "fontWeight"), "normal");
    EXPECT_EQ(style(heading, "fontStyle"), "italic");
    EXPECT_EQ(history.newest()->action, "FontStyle");
    EXPECT_EQ(history.newest()->firstValue, "bold");
    EXPECT_EQ(history.newest()->secondValue, "italic");
}

TEST_F(PanelTest, SizeListAndItsClear)
{
    choose(text()->sizeList(), 6); // "12"
    EXPECT_EQ(style(heading, "fontSize"), "12px");
    panels->displayProperties();
    EXPECT_EQ(text()->sizeList()->currentText(), "12");

    const int before = host.state.actionCount;
    click(text(), "textSizeFieldClear");
    EXPECT_EQ(style(heading, "fontSize"), "");
    // Clearing records two entries, so it takes two undos to bring 12px back. The box must then
    // show 12 without another displayProperties().
    EXPECT_EQ(host.state.actionCount - before, 2);
    commands->undo();
    commands->undo();
    EXPECT_EQ(style(heading, "fontSize"), "12px");
    EXPECT_EQ(text()->sizeList()->currentText(), "12");

    // Typing alone changes and records nothing, Enter included.
    QComboBox *sizes = text()->sizeList();
    const int entries = host.state.actionCount;
    sizes->setFocus();
    sizes->lineEdit()->selectAll();
    QTest::keyClicks(sizes, QStringLiteral("150"));
    QTest::keyClick(sizes, Qt::Key_Return);
    EXPECT_EQ(sizes->currentText(), "150");
    EXPECT_EQ(style(heading, "fontSize"), "12px");
    EXPECT_EQ(host.state.actionCount, entries);

    // A size of 100 or more that reaches the choice is recorded and then
    // ignored; 99 is applied. (The list offers up to 40, so the text can only
    // come from the box when the choice is made.)
    struct Row { const char *text; const char *written; };
    // The order matters: 150 and 100 leave 12px in place, which the next row expects as the
    // recorded old value. 99 changes the style and so has to come last.
    const Row rows[] = {{"150", "12px"}, {"100", "12px"}, {"99", "99px"}};
    for (const Row &row : rows) {
        const int before = host.state.actionCount;
        sizes->setEditText(QLatin1String(row.text));
        // QComboBox emits activated for a choice made by the user and not for setEditText, so the
        // test emits it itself.
        emit sizes->activated(sizes->currentIndex());
        EXPECT_EQ(host.state.actionCount, before + 1) << row.text;
        EXPECT_EQ(history.newest()->firstValue.toString(), "12px") << row.text;
        EXPECT_EQ(style(heading, "fontSize"), QLatin1String(row.written)) << row.text;
    }
}

TEST_F(PanelTest, FontListWritesTheEntryAndNoneMeansNone)
{
    choose(text()->fontList(), 4);
    EXPECT_EQ(style(heading, "fontFamily"), "Verdana, Arial, Helvetica, sans-serif");
    choose(text()->fontList(), 6);
    // The entry is written out as the word none; it does not empty the style.
    EXPECT_EQ(style(heading, "fontFamily"), "none");
    EXPECT_EQ(host.state.actionCount, 2);
}

TEST_F(PanelTest, ColourChangeAndClear)
{
    // The answer has to be queued before the click, since the click itself opens the dialog that
    // takes it.
    host.dialogService.queueColour(QColor(255, 128, 0));
    click(text(), "textColorDisplay");
    EXPECT_EQ(style(heading, "color"), "#ff8000");
    EXPECT_EQ(text()->colourSwatch()->colour(), QColor(255, 128, 0));

    host.dialogService.queueColour(std::nullopt); // cancelled: recorded, nothing changes
    click(text(), "textColorDisplay");
    EXPECT_EQ(style(heading, "color"), "#ff8000");
    EXPECT_EQ(host.state.actionCount, 2);

    click(text(), "removeFontColor");
    EXPECT_EQ(style(heading, "color"), "");
    EXPECT_FALSE(text()->colourSwatch()->colour());

    commands->undo();
    EXPECT_EQ(text()->colourSwatch()->colour(), QColor(255, 128, 0));
}

TEST_F(PanelTest, AlignmentButtonsAndUnderline)
{
    select(QStringLiteral("bodyId"));
    QTest::mouseClick(text()->justifyButton(2), Qt::LeftButton);
    EXPECT_EQ(style("bodyId", "textAlign"), "center");
    EXPECT_EQ(text()->alignLabel()->text(), "Center");

    select(heading);
    QTest::mouseClick(text()->justifyButton(3), Qt::LeftButton);
    EXPECT_EQ(style(heading, "textAlign"), "justify");
    clickBox(text()->underlineBox());
    EXPECT_EQ(style(heading, "textDecoration"), "underline");
    clickBox(text()->underlineBox());
    EXPECT_EQ(style(heading, "textDecoration"), "");
    // One entry for each of the two alignments and the two underline clicks. Switching the
    // underline off empties the style and does not write none.
    EXPECT_EQ(host.state.actionCount, 4);
}

TEST_F(PanelTest, ThumbnailsFrameHandsItsTextStyleOn)
{
    // The callback swaps the frame's content for a thumbnails table, which brings the inner
    // elements looked up below.
    addFrame(thumbnails, 10, 400, 600, 120, [this](htmlStrings::FrameValues &v) {
        v.content = htmlStrings::thumbnailsTable(dir.path(), QStringLiteral("black_glass"));
    });
    select(thumbnails);
    host.dialogService.queueColour(QColor(0, 0, 255));
    click(text(), "textColorDisplay");
    for (const QString &id : descriptions)
        EXPECT_EQ(style(id, "color"), "#0000ff") << id.toStdString();
    EXPECT_EQ(style("thmbTabId", "color"), "");

    choose(text()->fontList(), 1);
    EXPECT_EQ(style("thmbTabId", "fontFamily"), "\"Times New Roman\", Times, serif");
    EXPECT_EQ(style("stillDesc", "fontFamily"), "");

    // Undo restores the frame only; its inner elements wait for the next pass.
    commands->undo();
    // Arial is the frame's family from before the choice. The table keeps the newer font until
    // applyThumbSpecials() hands the frame's style on again.
    EXPECT_EQ(style(thumbnails, "fontFamily"), "Arial");
    EXPECT_EQ(style("thmbTabId", "fontFamily"), "\"Times New Roman\", Times, serif");
    panels->applyThumbSpecials();
    EXPECT_EQ(style("thmbTabId", "fontFamily"), "Arial");
}
