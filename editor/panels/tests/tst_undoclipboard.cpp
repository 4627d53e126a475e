/*
 * Drives the property panels and the edit commands through the PanelTest fixture, and checks what
 * undo, copy, cut and paste leave in the document, the panel fields and the undo count. A test
 * picks an element, changes it through a control or a command, and compares its styles with
 * literal values from the fixture's page. The selected id in host.state decides where an edit or a
 * paste lands, so the order of select, copy and paste calls matters. The host also collects the
 * undo and paste enabling it is told of, which lets the tests check those notifications.
 */
#include "framesnapshot.h"
#include "panelfixture.h"
#include "panelwidgets.h"

#include <QLabel>
#include <QToolButton>
#include <functional>

using namespace lmf;
using namespace lmf::editor;
using namespace lmf::editor::testing;

namespace {
const QString heading = QStringLiteral("frame#Main_Heading_Text");
const QString general = QStringLiteral("frame#General_Text");
} // namespace

// Each kind of edit, then "Undo": the style is back and the panel shows it.
TEST_F(PanelTest, UndoTakesBackEachKindOfEdit)
{
    // One edit and its undo. The kind is the action name expected in the history, style and
    // restored give the property to compare and its starting value, and shown tells whether the
    // panel displays that value again.
    struct Row {
        const char *kind;
        std::function<void()> edit;
        const char *style;
        const char *restored;
        std::function<bool()> shown;
    };
    const QString image = dir.filePath(QStringLiteral("b.gif"));
    QImage(2, 2, QImage::Format_RGB32).save(image, "PNG");
    // The lambdas capture by reference, which holds because the rows are run before this function
    // returns. Each restored value must equal the heading's starting style, since a row begins
    // where the previous row's undo left off.
    const QList<Row> rows = {
        {"Move", [&] { press("incLeft"); }, "left", "20px", [&] { return field("frameLeft")->text() == "20"; }},
        {"Dimensions", [&] { press("decHeight"); }, "height", "100px",
         [&] { return field("frameHeight")->text() == "100"; }},
        {"BorderWidth", [&] { press("incBorder"); }, "borderWidth", "1px",
         [&] { return field("frameBorderField")->text() == "1"; }},
        {"Padding", [&] { press("incPadding"); }, "padding", "5px",
         [&] { return field("framePaddingField")->text() == "5"; }},
        {"ZOrder", [&] { press("incZOrder"); }, "zIndex", "1", [&] { return field("zOrderField")->text() == "1"; }},
        {"Visibility", [&] { clickBox(frame()->visibleBox()); }, "visibility", "visible",
         [&] { return frame()->visibleBox()->isChecked(); }},
        {"BorderColor",
         [&] {
             host.dialogService.queueColour(QColor(0, 255, 0));
             click(frame(), "borderColorChange");
         },
         "borderColor", "#000000", [&] { return frame()->borderSwatch()->colour() == QColor(Qt::black); }},
        {"BackgroundColor",
         [&] {
             host.dialogService.queueColour(QColor(0, 0, 255));
             click(frame(), "bgColorChange");
         },
         "backgroundColor", "#ffffff", [&] { return frame()->backgroundSwatch()->colour() == QColor(Qt::white); }},
        {"BackgroundImage",
         [&] {
             host.dialogService.queuePath(image);
             click(frame(), "backgroundBrowse");
         },
         "backgroundImage", "", [&] { return frame()->imageField()->text().isEmpty(); }},
        {"Font", [&] { choose(text()->fontList(), 2); }, "fontFamily", "Arial",
         [&] { return text()->fontList()->currentIndex() == 0; }},
        {"FontStyle", [&] { choose(text()->styleList(), 1); }, "fontWeight", "normal", [] { return true; }},
        {"FontSize", [&] { choose(text()->sizeList(), 10); }, "fontSize", "11px",
         [&] { return text()->sizeList()->currentText() == "11"; }},
        {"FontColor",
         [&] {
             // The colour is queued before the click, because the click handler asks the dialog
             // service for it and writes it to the element before returning.
             host.dialogService.queueColour(QColor(9, 9, 9));
             click(text(), "textColorDisplay");
         },
         "color", "#000000", [&] { return text()->colourSwatch()->colour() == QColor(Qt::black); }},
        {"Align", [&] { QTest::mouseClick(text()->justifyButton(1), Qt::LeftButton); }, "textAlign", "",
         [&] { return text()->alignLabel()->text().isEmpty(); }},
        {"Underline", [&] { clickBox(text()->underlineBox()); }, "textDecoration", "",
         [&] { return !text()->underlineBox()->isChecked(); }},
    };
    for (const Row &row : rows) {
        select(heading);
        // The previous row left its own notifications here. Emptied, the list ends the row with
        // just true, from the recorded entry, and false, from the undo that used it up.
        host.undoEnabled.clear();
        row.edit();
        // A fatal check, because the next line reads the newest history entry and needs one to
        // exist.
        ASSERT_EQ(host.state.actionCount, 1) << row.kind;
        EXPECT_EQ(history.newest()->action, QLatin1String(row.kind));
        // Proves that the edit changed the style; without this, an edit that did nothing would
        // pass the undo check below.
        EXPECT_NE(style(heading, row.style), QLatin1String(row.restored)) << row.kind;
        commands->undo();
        EXPECT_EQ(style(heading, row.style), QLatin1String(row.restored)) << row.kind;
        EXPECT_TRUE(row.shown()) << row.kind;
        EXPECT_EQ(host.state.actionCount, 0) << row.kind;
        EXPECT_EQ(host.undoEnabled, (QList<bool>{true, false})) << row.kind;
        EXPECT_FALSE(frame()->subdued()) << row.kind;
    }
}

TEST_F(PanelTest, UndoSelectsTheChangedFrameAndMovesTheOutline)
{
    press("incTop"); // heading: top 31
    // Another frame is selected before the undo, so the undo has to find the heading from its
    // entry and not from the current selection.
    select(general);
    commands->undo();
    EXPECT_EQ(host.state.selectedId, heading);
    EXPECT_EQ(host.ticked, QStringList{heading});
    EXPECT_EQ(style(heading, "top"), "30px");
    EXPECT_EQ(field("frameTop")->text(), "30");
    EXPECT_EQ(style("editFrame", "top"), "30px");
    // An empty history changes nothing.
    commands->undo();
    EXPECT_EQ(host.state.actionCount, 0);
    EXPECT_EQ(style(heading, "top"), "30px");
}

TEST_F(PanelTest, UndoingAHideShowsTheFrameAgainAndViceVersa)
{
    // Written straight into the document, so no undo entry exists for it. It must come before the
    // selection, which fills the panel and so unticks the box.
    doc().element(heading).setStyle("visibility", "hidden");
    select(heading);
    EXPECT_FALSE(frame()->visibleBox()->isChecked());
    clickBox(frame()->visibleBox());
    EXPECT_EQ(style(heading, "visibility"), "visible");
    commands->undo();
    EXPECT_EQ(style(heading, "visibility"), "hidden");
    EXPECT_FALSE(frame()->visibleBox()->isChecked());
}

TEST_F(PanelTest, AfterASaveUndoDoesNothing)
{
    press("incLeft");
    // Only the count is reset, as the entry itself is not removed here. The undo has to go by the
    // count, so left stays at 21px, one more than the starting 20px.
    host.state.actionCount = 0; // Save Project
    commands->undo();
    EXPECT_EQ(style(heading, "left"), "21px");
}

TEST_F(PanelTest, PasteSpecialCopiesPlaceAndSizeAndPasteKeepsThem)
{
    select(general);
    // No paste notification has been sent before the first copy; the copy then sends exactly one
    // and records no undo entry.
    EXPECT_TRUE(host.pasteEnabled.isEmpty());
    commands->copy();
    EXPECT_EQ(host.pasteEnabled, QList<bool>{true});
    EXPECT_EQ(host.state.actionCount, 0);

    select(heading);
    commands->paste();
    // The plain paste keeps the heading's own width and left, while font, border colour and
    // z-index come from the copied frame.
    EXPECT_EQ(style(heading, "width"), "300px");
    EXPECT_EQ(style(heading, "left"), "20px");
    EXPECT_EQ(style(heading, "fontFamily"), "Verdana, Arial, Helvetica, sans-serif");
    EXPECT_EQ(style(heading, "borderColor"), "#ff0000");
    EXPECT_EQ(style(heading, "zIndex"), "3");
    EXPECT_EQ(text()->fontList()->currentIndex(), 4); // panels refilled
    // One paste records 17 entries, and the special paste below records 17 more, which gives 34.
    EXPECT_EQ(host.state.actionCount, 17);

    commands->pasteSpecial();
    EXPECT_EQ(style(heading, "width"), "200px");
    EXPECT_EQ(style(heading, "left"), "400px");
    EXPECT_EQ(style(heading, "top"), "200px");
    EXPECT_EQ(style("editFrame", "left"), "400px");
    EXPECT_EQ(field("frameWidth")->text(), "200");
    EXPECT_EQ(host.state.actionCount, 34);

    // The first undo brings the font size back; 17 restore the look.
    doc().element(general).setStyle("fontSize", "30px");
    select(general);
    commands->copy();
    select(heading);
    commands->paste();
    EXPECT_EQ(style(heading, "fontSize"), "30px");
    commands->undo();
    EXPECT_EQ(style(heading, "fontSize"), "11px");
    // The third paste raised the count from 34 to 51 and the undo above lowered it to 50. Starting
    // at 1, the loop makes the remaining 16 undos of that paste and ends at 34.
    for (int i = 1; i < 17; ++i)
        commands->undo();
    EXPECT_EQ(host.state.actionCount, 34);
    // Takes back the two earlier pastes as well, so the heading must differ from the copied frame
    // in each listed style again.
    undoAll();
    for (const char *name : {"width", "left", "top", "fontFamily", "borderColor", "zIndex", "fontWeight", "fontSize"})
        EXPECT_NE(style(heading, name), style(general, name)) << name;
    EXPECT_EQ(style(heading, "width"), "300px");
    EXPECT_EQ(style(heading, "borderColor"), "#000000");
    EXPECT_EQ(host.state.actionCount, 0);
}

TEST_F(PanelTest, PastingTheBodyLook)
{
    select(QStringLiteral("bodyId"));
    commands->copy();
    select(heading);
    commands->pasteSpecial();
    // With the body as the source, the special paste writes 0px for place and size instead of
    // leaving the heading's old values.
    for (const char *name : {"width", "height", "left", "top"})
        EXPECT_EQ(style(heading, name), "0px") << name;
    EXPECT_EQ(style(heading, "fontFamily"), "");

    // Pasting onto the body leaves its size and the page size alone.
    const QString pageWidth = style("pageSize", "width");
    select(general);
    commands->copy();
    select(QStringLiteral("bodyId"));
    commands->pasteSpecial();
    EXPECT_EQ(style("bodyId", "width"), "");
    EXPECT_EQ(style("pageSize", "width"), pageWidth);
    EXPECT_EQ(style("bodyId", "fontFamily"), "Verdana, Arial, Helvetica, sans-serif");

    // Without a selection nothing happens.
    host.state.selectedId.clear();
    // The pastes above left entries behind, so the check is for an unchanged count and not for
    // zero.
    const int before = host.state.actionCount;
    commands->paste();
    EXPECT_EQ(host.state.actionCount, before);
}

TEST_F(PanelTest, CutHidesAFrameButOnlyCopiesTheBody)
{
    select(QStringLiteral("bodyId"));
    commands->cut();
    // Cutting the body hides nothing and so records no entry; only its id is printed.
    EXPECT_EQ(host.state.actionCount, 0);
    EXPECT_EQ(host.printed.last(), "bodyId");

    select(heading);
    commands->cut();
    EXPECT_EQ(style(heading, "visibility"), "hidden");
    EXPECT_FALSE(frame()->visibleBox()->isChecked());
    EXPECT_EQ(host.state.actionCount, 1);
    commands->undo();
    EXPECT_EQ(style(heading, "visibility"), "visible");
    EXPECT_TRUE(frame()->visibleBox()->isChecked());
    // What was cut pastes like a copy.
    select(general);
    commands->paste();
    EXPECT_EQ(style(general, "fontFamily"), "Arial");
}
