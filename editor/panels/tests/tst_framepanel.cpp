/*
 * Tests the frame panel, and the text panel where the two work together, by sending key and mouse
 * events to their widgets. The outcome is read in up to three places: the styles on the page, what
 * the controls show, and host.state.actionCount, which grows by one for a recorded undo entry and
 * shrinks again on undo. To prepare a state without an entry, tests write styles straight to the
 * page and select again, or set field text while the panel is subdued. Most expected numbers
 * follow from the three frames that the fixture creates.
 */
#include "panelfixture.h"
#include "panelwidgets.h"

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QImage>
#include <QUrl>
#include <QSignalSpy>
#include <QTimer>

#include <functional>

using namespace lmf;
using namespace lmf::editor;
using namespace lmf::editor::testing;

namespace {
// These ids must match the ones the fixture gives its frames; the heading is the frame selected at
// the start.
const QString heading = QStringLiteral("frame#Main_Heading_Text");
const QString general = QStringLiteral("frame#General_Text");
const QString viewer = QStringLiteral("frame#Viewer");
} // namespace

// Pins the object names, titles and group order that the other tests rely on to find their
// widgets, along with the first placement of the panels.
TEST_F(PanelTest, PanelsAreNamedToolWindowsWithTheirGroups)
{
    EXPECT_EQ(frame()->objectName(), "frameEditDialog");
    EXPECT_EQ(frame()->windowTitle(), "Frame Properties");
    EXPECT_TRUE(frame()->windowFlags() & Qt::Tool);
    EXPECT_EQ(text()->objectName(), "textEditDialog");
    EXPECT_EQ(text()->windowTitle(), "Font");
    QStringList groups;
    for (QGroupBox *g : frame()->findChildren<QGroupBox *>())
        groups.append(g->title());
    // The titles come in the order of the panel's child list, so this also fixes the order in
    // which the groups are added.
    EXPECT_EQ(groups, (QStringList{"Position", "Dimensions", "Border", "Background"}));
    for (const char *arrow : {"incLeft", "decLeft", "incTop", "decTop", "incZOrder", "decZOrder", "incWidth",
                              "decWidth", "incHeight", "decHeight", "incBorder", "decBorder", "incPadding", "decPadding"})
        EXPECT_EQ(child<QWidget>(frame(), arrow)->size(), QSize(9, 9)) << arrow;
    // The frame panel sits right below the text panel, at its left edge, as
    // wide as it, and every control fits that width.
    EXPECT_EQ(frame()->frameGeometry().top(), text()->frameGeometry().bottom() + 1);
    EXPECT_EQ(frame()->x(), text()->x());
    EXPECT_EQ(frame()->width(), text()->width());
    EXPECT_LE(frame()->minimumSizeHint().width(), text()->width());
}

// Types into the number fields and compares what reaches the page at once with what the field
// shows after Return. The rows run in order on one frame, so later rows and the checks after the
// loop build on earlier ones.
TEST_F(PanelTest, TypedFieldTextIsCheckedAndWritten)
{
    struct Row {
        const char *field;
        const char *typed;
        const char *shown;
        const char *style;
        const char *written;
    };
    // Left keeps "abc" and Top turns it into "0", though both write 0px. A width of 25000 and a
    // border of 150 are out of range and become 0, and a border of 0 also sets the border style to
    // none. "12abc" counts as its leading 12.
    const Row rows[] = {
        {"frameLeft", "abc", "abc", "left", "0px"},
        {"frameLeft", "-15", "-15", "left", "-15px"},
        {"frameTop", "abc", "0", "top", "0px"},
        {"frameTop", "44", "44", "top", "44px"},
        {"frameWidth", "25000", "0", "width", "0px"},
        {"frameWidth", "250", "250", "width", "250px"},
        {"frameHeight", "12abc", "12abc", "height", "12px"},
        {"frameBorderField", "150", "0", "borderStyle", "none"},
        {"frameBorderField", "5", "5", "borderWidth", "5px"},
        {"framePaddingField", "7", "7", "padding", "7px"},
    };
    for (const Row &row : rows) {
        typeInto(field(row.field), QLatin1String(row.typed));
        // Applied at once, while the field keeps what is being typed; it
        // shows the checked text once the typing is complete.
        EXPECT_EQ(style(heading, row.style), QLatin1String(row.written)) << row.field << " " << row.typed;
        EXPECT_EQ(field(row.field)->text(), QLatin1String(row.typed)) << row.field << " " << row.typed;
        // Return completes the typing, and only then may the checked text replace the typed one.
        QTest::keyClick(field(row.field), Qt::Key_Return);
        EXPECT_EQ(field(row.field)->text(), QLatin1String(row.shown)) << row.field << " " << row.typed;
    }
    // The row with 150 had set the style to none; the 5 typed after it brings the solid border
    // back.
    EXPECT_EQ(style(heading, "borderStyle"), "solid");
    // Position and size are mirrored onto the edit outline, drawn as a
    // selection draws it (twice the padding of 7 around the frame), and the
    // handles sit on its new edges.
    EXPECT_EQ(style("editFrame", "width"), "264px");
    // The last height is 12 and the padding 7 on each side, so the outline is 26 high. In the same
    // way the width of 250 gives 264.
    EXPECT_EQ(style("editFrame", "height"), QString::number(12 + 14) + "px");
    EXPECT_EQ(style("editFrame", "top"), "44px");
    // One padding beyond the frame's size: 250 + 7 = 257 across, and 12 + 7 = 19 down.
    EXPECT_EQ(style("xScaleIcon", "left"), "257px");
    EXPECT_EQ(style("yScaleIcon", "top"), "19px");
}

// Zero changes two styles: the width is written as 0px and the border style is switched to none.
TEST_F(PanelTest, BorderWidthZeroMeansNoBorder)
{
    typeInto(field("frameBorderField"), QStringLiteral("0"));
    EXPECT_EQ(style(heading, "borderStyle"), "none");
    EXPECT_EQ(style(heading, "borderWidth"), "0px");
}

// Checks one arrow press for each starting text, then that a held arrow acts once, and last that
// nothing happens without a selection.
TEST_F(PanelTest, ArrowsStepOnceWithinTheirLimits)
{
    struct Row {
        const char *arrow;
        const char *field;
        const char *start;
        const char *after;
        int entries;
    };
    // An entry is recorded only when the field's text changes: a width of 0 stays "0" and records
    // nothing, while "abc" becomes "0" and records one. An empty height counts as 0 and steps to
    // 1. A border stepped up from 100 passes its limit and falls to 0. Top may go below zero, but
    // width, padding and order may not.
    const Row rows[] = {
        {"incLeft", "frameLeft", "20", "21", 1},
        {"decTop", "frameTop", "0", "-1", 1},
        {"decWidth", "frameWidth", "0", "0", 0},
        {"decWidth", "frameWidth", "abc", "0", 1},
        {"incHeight", "frameHeight", "", "1", 1},
        {"incBorder", "frameBorderField", "100", "0", 1},
        {"decPadding", "framePaddingField", "0", "0", 0},
        {"decZOrder", "zOrderField", "0", "0", 0},
        {"incZOrder", "zOrderField", "0", "1", 1},
    };
    for (const Row &row : rows) {
        // While the panel is subdued, setting the text is not treated as an edit, so the count
        // below holds only what the arrow records.
        frame()->setSubdued(true);
        field(row.field)->setText(QLatin1String(row.start));
        frame()->setSubdued(false);
        const int before = host.state.actionCount;
        press(row.arrow);
        EXPECT_EQ(field(row.field)->text(), QLatin1String(row.after)) << row.arrow << " " << row.start;
        EXPECT_EQ(host.state.actionCount - before, row.entries) << row.arrow << " " << row.start;
    }
    EXPECT_EQ(style(heading, "zIndex"), "1");
    EXPECT_EQ(style(heading, "borderStyle"), "none");

    // The arrow looks pressed while the mouse button is down, and does not repeat.
    auto *arrow = child<QAbstractButton>(frame(), "incLeft");
    const int before = host.state.actionCount;
    QTest::mousePress(arrow, Qt::LeftButton);
    EXPECT_TRUE(arrow->isDown());
    // A repeat would come from the button's own timer: a timer set after it
    // for its delay and a step more fires after it would have.
    QTimer pastRepeat;
    pastRepeat.setSingleShot(true);
    // A coarse timer may fire up to five percent early, which could end the wait before a repeat
    // was due.
    pastRepeat.setTimerType(Qt::PreciseTimer);
    QSignalSpy passed(&pastRepeat, &QTimer::timeout);
    // With Qt's default delay of 300 ms and interval of 100 ms this waits 400 ms. The spy is
    // connected before the start, so the timeout cannot be missed.
    pastRepeat.start(arrow->autoRepeatDelay() + arrow->autoRepeatInterval());
    ASSERT_TRUE(passed.wait());
    QTest::mouseRelease(arrow, Qt::LeftButton);
    EXPECT_FALSE(arrow->isDown());
    EXPECT_EQ(host.state.actionCount - before, 1);

    // Without a selection the arrows do nothing.
    host.state.selectedId.clear();
    // The total stays at the single entry that the held press made.
    press("incLeft");
    EXPECT_EQ(host.state.actionCount - before, 1);
}

// The viewer frame starts at 276 by 144, and its height is worked out from its width by that
// ratio. The heading at the end shows that other frames are free of the rule.
TEST_F(PanelTest, ViewerKeepsItsRatioFromEitherField)
{
    select(viewer);
    typeInto(field("frameWidth"), QStringLiteral("552"));
    // 552 is twice 276, so the height becomes twice 144, which is 288.
    EXPECT_EQ(field("frameHeight")->text(), "288");
    EXPECT_EQ(style(viewer, "height"), "288px");
    EXPECT_EQ(style(viewer, "width"), "552px");
    // The outline is drawn as selecting draws it: the padding on both sides.
    const int padding = style(viewer, "padding").chopped(2).toInt();
    EXPECT_EQ(style("editFrame", "height"), QString::number(288 + 2 * padding) + "px");

    // A typed height does not take hold. The page keeps the 288 that belongs to the width of 552,
    // and Return puts 288 back into the field.
    typeInto(field("frameHeight"), QStringLiteral("100"));
    EXPECT_EQ(style(viewer, "height"), "288px");
    QTest::keyClick(field("frameHeight"), Qt::Key_Return);
    EXPECT_EQ(field("frameHeight")->text(), "288");

    press("decWidth"); // 551 → 287.47 → 287
    EXPECT_EQ(field("frameHeight")->text(), "287");
    typeInto(field("frameWidth"), QStringLiteral("100"));
    // 100 × 144 / 276 is 52.17, which gives 52.
    EXPECT_EQ(style(viewer, "height"), "52px");

    // Other frames size freely.
    select(heading);
    typeInto(field("frameHeight"), QStringLiteral("100"));
    typeInto(field("frameWidth"), QStringLiteral("552"));
    EXPECT_EQ(style(heading, "height"), "100px");
}

// Typing the hex colour changes the page only once the text is a full six-digit colour; the page
// then holds it in lower case.
TEST_F(PanelTest, HexFieldSetsOnlyValidColours)
{
    QLineEdit *hex = child<QLineEdit>(frame(), "bgHexField");
    typeInto(hex, QStringLiteral("#FF8800"));
    EXPECT_EQ(style(heading, "backgroundColor"), "#ff8800");
    EXPECT_EQ(frame()->backgroundSwatch()->colour(), QColor(255, 136, 0));
    // The first is the three-digit short form, the second has a letter that is not a hex digit.
    // Neither passes through a valid colour while it is being typed.
    for (const char *bad : {"#f80", "#12345g"}) {
        const int before = host.state.actionCount;
        // Selecting the old text changes nothing and the first key replaces it, so each key is one
        // change: 4 entries for "#f80" and 7 for "#12345g".
        typeInto(hex, QLatin1String(bad));
        EXPECT_EQ(style(heading, "backgroundColor"), "#ff8800") << bad;
        // Each change is still recorded, so undo restores the unchanged colour.
        EXPECT_EQ(host.state.actionCount - before, int(qstrlen(bad))) << bad;
    }
}

// Goes through three answers to the file dialog: a file that is no picture, a cancelled dialog and
// a real image. The queued path is what the scripted dialog returns when the button opens it.
TEST_F(PanelTest, BrowsingForAnImage)
{
    const QString notImage = dir.filePath(QStringLiteral("notes.gif"));
    QFile file(notImage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The name ends in .gif but the contents are text, so the refusal has to come from reading the
    // file, not from its name.
    file.write("plain text, no picture");
    file.close();
    host.dialogService.queuePath(notImage);
    click(frame(), "backgroundBrowse");
    EXPECT_EQ(host.dialogService.messages(),
              QStringList{"Error applying image. Please make sure this is a valid image file."});
    EXPECT_EQ(host.dialogService.prompts().first().fileOptions.filter,
              "GIF Images (*.gif)|*.gif|JPG Images (*.jpeg;*.jpg)|*.jpeg;*.jpg");
    EXPECT_EQ(style(heading, "backgroundImage"), "");
    EXPECT_EQ(host.state.actionCount, 0);

    // An empty path is what a cancelled dialog returns; nothing is recorded for it.
    host.dialogService.queuePath(QString()); // cancelled
    click(frame(), "backgroundBrowse");
    EXPECT_EQ(host.state.actionCount, 0);

    const QString image = dir.filePath(QStringLiteral("my pic.gif"));
    // PNG data under a .gif name is accepted. The space in the name makes the page's escaped form
    // differ from the path in the field.
    QImage(4, 4, QImage::Format_RGB32).save(image, "PNG");
    host.dialogService.queuePath(image);
    click(frame(), "backgroundBrowse");
    // The page names it by its escaped file URL; the field shows the path.
    EXPECT_EQ(style(heading, "backgroundImage"), "url(" + QUrl::fromLocalFile(image).toString(QUrl::FullyEncoded) + ")");
    EXPECT_EQ(frame()->imageField()->text(), image);
    EXPECT_TRUE(child<QPushButton>(frame(), "backgroundImageClear")->isEnabled());
    EXPECT_EQ(history.newest()->action, "BackgroundImage");
    // Still the one message from the first file, so neither the cancelled dialog nor the good
    // image reported an error.
    EXPECT_EQ(host.dialogService.messages().size(), 1);

    // The image "Clear" records nothing.
    click(frame(), "backgroundImageClear");
    EXPECT_EQ(style(heading, "backgroundImage"), "");
    EXPECT_EQ(frame()->imageField()->text(), "");
    // The one entry is from browsing; clearing the image has added none.
    EXPECT_EQ(host.state.actionCount, 1);
}

TEST_F(PanelTest, TheImageFieldShowsPathsAlsoForProgramFolderImages)
{
    // The program folder's images are in the page as escaped file URLs (the
    // viewer's placeholder among them); the field shows the plain path, as
    // the project file stores it, through filling, browsing and undo alike.
    const QString odd = dir.filePath(QStringLiteral("Program Files #2 100%20 50%"));
    ASSERT_TRUE(QDir().mkpath(odd + QStringLiteral("/images/dummy_images")));
    const QString placeholder = odd + QStringLiteral("/images/dummy_images/image.jpg");
    QImage(4, 4, QImage::Format_RGB32).save(placeholder, "PNG");
    const QString pageForm = "url(" + htmlStrings::dummyImagePath(odd, QStringLiteral("image.jpg")) + ")";
    ASSERT_TRUE(pageForm.startsWith("url(file://")) << pageForm.toStdString();
    // Written straight to the page, so no undo entry exists for it. Selecting the frame afterwards
    // is what brings it into the field.
    doc().element(viewer).setStyle("backgroundImage", pageForm);
    select(viewer);
    EXPECT_EQ(frame()->imageField()->text(), placeholder);
    EXPECT_TRUE(child<QPushButton>(frame(), "backgroundImageClear")->isEnabled());

    // Browsing a path with the same characters shows it as chosen, and so
    // does a fresh fill from the page.
    const QString chosen = odd + QStringLiteral("/a #b %41.gif");
    QImage(4, 4, QImage::Format_RGB32).save(chosen, "PNG");
    host.dialogService.queuePath(chosen);
    click(frame(), "backgroundBrowse");
    EXPECT_EQ(frame()->imageField()->text(), chosen);
    // Selecting another frame and coming back fills the field from the page, so this checks the
    // way from URL to path and not the text left over from browsing.
    select(heading);
    select(viewer);
    EXPECT_EQ(frame()->imageField()->text(), chosen);

    // Undo puts back the placeholder and its path form.
    commands->undo();
    EXPECT_EQ(style(viewer, "backgroundImage"), pageForm);
    EXPECT_EQ(frame()->imageField()->text(), placeholder);
}

// Selects frames with different styles and checks that each fill replaces the values of the one
// before, records nothing and leaves the panels awake.
TEST_F(PanelTest, DisplayPropertiesFillsBothPanels)
{
    select(general);
    EXPECT_EQ(field("frameLeft")->text(), "400");
    EXPECT_EQ(field("zOrderField")->text(), "3");
    EXPECT_EQ(frame()->borderSwatch()->colour(), QColor(Qt::red));
    EXPECT_EQ(text()->fontList()->currentText(), "Verdana, Arial, Helvetica, sans-serif");
    EXPECT_EQ(text()->styleList()->currentText(), "bold");
    EXPECT_EQ(text()->sizeList()->currentText(), "11");
    EXPECT_FALSE(frame()->transparentBox()->isChecked());
    EXPECT_TRUE(frame()->visibleBox()->isChecked());

    select(heading);
    // The frame's own font is just "Arial"; the list shows the longer entry for it.
    EXPECT_EQ(text()->fontList()->currentText(), "Arial, Helvetica, sans-serif");
    EXPECT_EQ(text()->styleList()->currentText(), "normal");

    // A family the list lacks keeps the previous choice; filling records nothing.
    doc().element(heading).setStyles({{"fontFamily", "Comic Sans MS"}, {"fontStyle", "italic"},
                                      {"backgroundColor", ""}, {"visibility", "hidden"}});
    // This makes Verdana the list's current choice, which the unknown family of the heading then
    // leaves in place.
    select(general);
    select(heading);
    EXPECT_EQ(text()->fontList()->currentText(), "Verdana, Arial, Helvetica, sans-serif");
    EXPECT_EQ(text()->styleList()->currentText(), "italic");
    EXPECT_TRUE(frame()->transparentBox()->isChecked());
    EXPECT_FALSE(frame()->visibleBox()->isChecked());
    EXPECT_EQ(host.state.actionCount, 0);
    // The fill puts back the flag it found, which was false.
    EXPECT_FALSE(frame()->subdued());
}

// Selects the page body and then a frame, and checks that the frame-only controls and the text
// panel's preview change together.
TEST_F(PanelTest, LockingIsOneOperationOnBothPanels)
{
    // An unknown title also gives false, so the EXPECT_TRUE checks prove that a group exists as
    // well as that it is enabled.
    auto groupEnabled = [&](const char *title) {
        for (QGroupBox *g : frame()->findChildren<QGroupBox *>())
            if (g->title() == QLatin1String(title))
                return g->isEnabled();
        return false;
    };
    select(QStringLiteral("bodyId"));
    EXPECT_FALSE(groupEnabled("Position"));
    EXPECT_FALSE(groupEnabled("Dimensions"));
    EXPECT_FALSE(groupEnabled("Border"));
    EXPECT_TRUE(groupEnabled("Background"));
    EXPECT_FALSE(frame()->visibleBox()->isEnabled());
    EXPECT_FALSE(child<QWidget>(frame(), "borderColorChange")->isEnabled());
    EXPECT_FALSE(child<QWidget>(frame(), "incLeft")->isEnabled());
    // isHidden() reads the widget's own state, so the answer does not depend on whether its
    // parents are on screen.
    EXPECT_TRUE(text()->previewText()->isHidden());
    // Qt does not let a disabled button act on the mouse, so no step is made and no entry
    // recorded.
    press("incLeft");
    EXPECT_EQ(host.state.actionCount, 0);
    // The page background stays editable.
    typeInto(child<QLineEdit>(frame(), "bgHexField"), QStringLiteral("#102030"));
    // With the body selected, the colour goes to the page's own element.
    EXPECT_EQ(style("bodyId", "backgroundColor"), "#102030");

    select(heading);
    EXPECT_TRUE(groupEnabled("Position"));
    EXPECT_TRUE(frame()->visibleBox()->isEnabled());
    EXPECT_FALSE(text()->previewText()->isHidden());
    EXPECT_FALSE(text()->innerHtmlGroup()->isVisible()); // never shown in this design
}

// Ticking the box clears two styles but makes one entry, so a single undo has to restore both
// styles and the controls that show them.
TEST_F(PanelTest, TransparentClearsColourAndImageAndOneUndoRestoresBoth)
{
    const QString image = dir.filePath(QStringLiteral("bg.gif"));
    // Set on the page without an entry; the new selection then lets the panel take it in before
    // the box is ticked.
    doc().element(heading).setStyle("backgroundImage", "url(" + image + ")");
    select(heading);
    clickBox(frame()->transparentBox());
    EXPECT_EQ(style(heading, "backgroundColor"), "");
    EXPECT_EQ(style(heading, "backgroundImage"), "");
    EXPECT_FALSE(child<QPushButton>(frame(), "backgroundImageClear")->isEnabled());
    EXPECT_EQ(host.state.actionCount, 1);

    commands->undo();
    EXPECT_EQ(style(heading, "backgroundColor"), "#ffffff");
    EXPECT_EQ(style(heading, "backgroundImage"), "url(" + image + ")");
    EXPECT_FALSE(frame()->transparentBox()->isChecked());
    EXPECT_EQ(frame()->backgroundSwatch()->colour(), QColor(Qt::white));
    // Undoing takes the entry off the count again.
    EXPECT_EQ(host.state.actionCount, 0);
}

// Front gives one more than the highest order on the page, the frame's own included; Back goes
// below the lowest.
TEST_F(PanelTest, OrderFrontAndBack)
{
    click(frame(), "zOrderFront"); // general text has order 3
    // The general frame has 3, so the heading goes to 4. The outline is kept one above its frame,
    // at 5.
    EXPECT_EQ(style(heading, "zIndex"), "4");
    EXPECT_EQ(field("zOrderField")->text(), "4");
    EXPECT_EQ(style("editFrame", "zIndex"), "5");
    click(frame(), "zOrderFront"); // already the highest: one more
    EXPECT_EQ(style(heading, "zIndex"), "5");
    click(frame(), "zOrderBack");
    // The other frames have orders 3 and 1, so one below the lowest is 0.
    EXPECT_EQ(style(heading, "zIndex"), "0");
    EXPECT_EQ(field("zOrderField")->text(), "0");
    EXPECT_EQ(host.state.actionCount, 3);
}

// Calls the steps that the keyboard commands use, without sending keys, and follows one running
// count of entries.
TEST_F(PanelTest, KeyCommandSteps)
{
    // The frame starts at 20, 30 with order 1, so Left goes to 30 and, below, Top goes to 29.
    panels->stepLeft(10);
    EXPECT_EQ(style(heading, "left"), "30px");
    panels->stepTop(-1);
    EXPECT_EQ(style(heading, "top"), "29px");
    EXPECT_EQ(host.state.actionCount, 2);
    panels->stepOrder(-1);
    EXPECT_EQ(style(heading, "zIndex"), "0");
    panels->stepOrder(-1); // not below 0
    // Left, Top and the first order step made the three entries; the step refused at 0 made none.
    EXPECT_EQ(host.state.actionCount, 3);
    panels->pressFront();
    EXPECT_EQ(style(heading, "zIndex"), "4");
    panels->pressBack();
    EXPECT_EQ(style(heading, "zIndex"), "0");

    // Subdued while it is emptied, so clearing the field is not itself recorded as an edit.
    frame()->setSubdued(true);
    field("frameLeft")->clear();
    frame()->setSubdued(false);
    panels->stepLeft(1); // an empty Left field does not step
    EXPECT_EQ(field("frameLeft")->text(), "");
    // Front and Back brought the count from 3 to 5, and the step on the empty field added nothing.
    EXPECT_EQ(host.state.actionCount, 5);
}

// Key presses in either panel reach the host with their Windows key code and shift state, in the
// order in which they are pressed.
TEST_F(PanelTest, KeyDownsGoToTheSharedHandlerFirst)
{
    QLineEdit *left = field("frameLeft");
    left->setFocus();
    // QTest presses the modifiers first, as keys of their own: Shift arrives as 16 with state 1,
    // then Right as 39 with state 1.
    QTest::keyClick(left, Qt::Key_Right, Qt::ShiftModifier);
    // Shift comes first with state 1, then Ctrl with 1 + 2 = 3, and then the bracket, also with 3.
    QTest::keyClick(left, Qt::Key_BracketRight, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(text()->sizeList(), Qt::Key_S, Qt::ControlModifier);
    // Modifier keys are key-downs of their own (16 Shift, 17 Ctrl), as on the original platform.
    EXPECT_EQ(host.keys, (QList<QPair<int, int>>{{16, 1}, {39, 1}, {16, 1}, {17, 3}, {221, 3}, {17, 2}, {83, 2}}));

    // Ctrl+Z is the editor's undo alone: the field keeps its text.
    typeInto(left, QStringLiteral("25"));
    // Drops the keys recorded while the text was typed.
    host.keys.clear();
    QTest::keyClick(left, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(host.keys, (QList<QPair<int, int>>{{17, 2}, {90, 2}}));
    // The recording host only notes the key, so a changed text here could come only from the line
    // edit's own undo.
    EXPECT_EQ(left->text(), "25");
}

// Uses a second pair of panels with a window as owner. It is declared before them, so the
// PropertyPanels object goes first and leaves its panels alone, and the window then deletes them.
TEST_F(PanelTest, PanelsPlaceThemselvesBesideTheirOwner)
{
    QWidget owner;
    owner.setGeometry(0, 0, 500, 400); // room on its right on the 800 by 600 screen
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    PropertyPanels owned(host, history, &owner);
    owned.showPanels();
    TextPanel *ownedText = owned.textPanel();
    FramePanel *ownedFrame = owned.framePanel();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ownedFrame));
    // Reads the geometry anew on each call, so the same checks serve after every move.
    auto expectBesideAndApart = [&] {
        const QRect main = owner.frameGeometry();
        const QRect area = owner.screen()->availableGeometry();
        EXPECT_FALSE(ownedText->frameGeometry().intersects(main));
        EXPECT_FALSE(ownedFrame->frameGeometry().intersects(main));
        EXPECT_TRUE(area.contains(ownedText->frameGeometry()));
        EXPECT_TRUE(area.contains(ownedFrame->frameGeometry()));
        // The frame panel below the text panel, at its left edge.
        EXPECT_EQ(ownedFrame->frameGeometry().top(), ownedText->frameGeometry().bottom() + 1);
        EXPECT_EQ(ownedFrame->x(), ownedText->x());
    };
    // QRect::right() is the last column inside the rectangle: a window 500 wide at 0 ends at 499,
    // and a panel touching it starts at 500.
    EXPECT_EQ(ownedText->frameGeometry().left(), owner.frameGeometry().right() + 1);
    EXPECT_EQ(ownedText->frameGeometry().top(), owner.frameGeometry().top());
    expectBesideAndApart();

    // Closing tells the main window (its menu item unticks); showing places it again.
    QSignalSpy closed(ownedFrame, &ToolPanel::closed);
    // Moves the panel away first, so that the check after showing proves it was placed anew and
    // did not just stay where it was.
    ownedFrame->move(0, 0);
    ownedFrame->close();
    EXPECT_EQ(closed.count(), 1);
    ownedFrame->show();
    expectBesideAndApart();

    // With the room on the window's left now, panels opened again go there.
    owner.move(300, 0);
    // The text panel is reopened first because the frame panel is expected right below it.
    for (ToolPanel *panel : {static_cast<ToolPanel *>(ownedText), static_cast<ToolPanel *>(ownedFrame)}) {
        panel->close();
        panel->show();
    }
    EXPECT_EQ(ownedText->frameGeometry().right() + 1, owner.frameGeometry().left());
    expectBesideAndApart();
}

// Three ways of giving a background are tried, each starting from a ticked box and an empty style.
TEST_F(PanelTest, AColourOrImageForTheBackgroundUnticksTransparent)
{
    auto *transparent = child<QCheckBox>(frame(), "frameTransparent");
    // The function performs the user's action; the style is the one that must be empty before it
    // and filled after it.
    struct Row { const char *what; std::function<void()> give; const char *style; };
    const QString image = dir.filePath(QStringLiteral("back.png"));
    QImage(4, 4, QImage::Format_RGB32).save(image, "PNG");
    const Row rows[] = {
        {"typed colour", [&] { typeInto(field("bgHexField"), QStringLiteral("ff0000")); }, "backgroundColor"},
        {"chosen colour", [&] {
             host.dialogService.queueColour(QColor(Qt::blue));
             click(frame(), "bgColorChange");
         }, "backgroundColor"},
        {"image", [&] {
             host.dialogService.queuePath(image);
             click(frame(), "backgroundBrowse");
         }, "backgroundImage"},
    };
    for (const Row &row : rows) {
        // Clicks only when the box is unticked, since a click on a ticked box would clear it.
        if (!transparent->isChecked())
            clickBox(transparent);
        ASSERT_TRUE(transparent->isChecked()) << row.what;
        ASSERT_EQ(style(heading, row.style), "") << row.what;
        row.give();
        EXPECT_NE(style(heading, row.style), "") << row.what;
        EXPECT_FALSE(transparent->isChecked()) << row.what;
    }
}

// Compares what Qt reports about the laid-out panels with fixed lists, so a control added, removed
// or moved must be entered here as well.
TEST_F(PanelTest, TabOrderAndCaptionsFollowTheRows)
{
    // The controls Tab reaches, in order, and the right-aligned captions top
    // to bottom (a combo box's own line edit is named by its class).
    auto tabChain = [](QWidget *panel) {
        QStringList chain;
        // The focus chain is a ring through all widgets of the window, so the walk ends when it is
        // back at the panel. Those that Tab skips or that are hidden are left out.
        QWidget *w = panel;
        do {
            w = w->nextInFocusChain();
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(panel))
                chain << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
        } while (w != panel);
        return chain;
    };
    auto captions = [](QWidget *panel) {
        QList<QPair<QPoint, QString>> found;
        for (QLabel *label : panel->findChildren<QLabel *>()) {
            // Right alignment tells the captions from the other labels, such as the units.
            // Positions are mapped to the panel because labels in different groups have different
            // parents.
            if (label->isVisibleTo(panel) && (label->alignment() & Qt::AlignRight))
                found.append({label->mapTo(panel, QPoint(0, 0)), label->text()});
        }
        // Sorts by height first and then from left to right, so captions that start at the same
        // height are read as one row.
        std::sort(found.begin(), found.end(), [](const auto &a, const auto &b) {
            return a.first.y() != b.first.y() ? a.first.y() < b.first.y() : a.first.x() < b.first.x();
        });
        QStringList texts;
        for (const auto &f : found)
            texts << f.second;
        return texts;
    };
    EXPECT_EQ(tabChain(text()), (QStringList{"fontList", "QLineEdit", "styleChanger", "textColorDisplay",
                                             "removeFontColor", "textSizeField", "QLineEdit", "textSizeFieldClear",
                                             "justify", "justify", "justify", "justify", "textUnderLine"}));
    EXPECT_EQ(captions(text()), (QStringList{"Font", "Style", "Color", "Size", "Align"}));
    EXPECT_EQ(tabChain(frame()),
              (QStringList{"frameLeft", "frameTop", "zOrderField", "zOrderFront", "zOrderBack", "frameWidth",
                           "frameHeight", "frameBorderField", "borderColorChange", "borderColorClear",
                           "framePaddingField", "backgroundFileFeild", "backgroundBrowse", "backgroundImageClear",
                           "bgColorChange", "bgColorClear", "bgHexField", "frameTransparent", "frameVisible"}));
    EXPECT_EQ(captions(frame()), (QStringList{"Left", "Top", "Order", "Width", "Height", "Width", "Color",
                                              "Padding", "Image", "Color", "Hex"}));
    // Each number field has its unit, but the order field, which has its buttons.
    QStringList units;
    for (QLabel *label : frame()->findChildren<QLabel *>())
        if (label->text() == QLatin1String("Pixels"))
            units << label->text();
    // Left, Top, Width, Height, border width and padding make six.
    EXPECT_EQ(units.size(), 6);
    EXPECT_EQ(child<QPushButton>(frame(), "zOrderFront")->text(), "Front");
    EXPECT_EQ(child<QPushButton>(frame(), "backgroundBrowse")->text(), "Browse");
    // The heading has no background image at the start, so there is nothing to clear.
    EXPECT_FALSE(child<QPushButton>(frame(), "backgroundImageClear")->isEnabled());
    // The order cannot be typed; it changes through its arrows and the Front and Back buttons.
    EXPECT_TRUE(field("zOrderField")->isReadOnly());
    EXPECT_EQ(text()->alignLabel()->text(), ""); // filled from an element without an alignment
}
