/*
 * Checks the editor page first as plain HTML text and then live, in a shown browser driven by
 * script calls and by mouse and key events. The page reports back through the window's status
 * text, so the fixture gathers those texts in a list, and many tests compare the list with the
 * exact sequence a gesture should give. The expected pixel values follow from the two frames that
 * SetUp adds, one with 5px padding and one with none. A gesture has finished when its "update"
 * text arrives, so drag() waits for that before styles are read.
 */
#include "editorpage.h"
#include "webbrowser.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace lmf;

TEST(EditorPageText, HasTheExactPieces)
{
    // 979 and 679 must come back as the grid's width and height, and the folder as the start of
    // the image URLs. The page size (800 x 600) and the visible area (760 x 420) do not follow
    // these arguments.
    const QString text = editor::editorPageText(QStringLiteral("/opt/lmf"), 979, 679);
    EXPECT_TRUE(text.startsWith(QStringLiteral(
        "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
        "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\"><html>\r\n<head>\r\n<style>\r\n"
        "img {\r\n   position:relative;\r\n}\r\n"
        "div {\r\n   position:absolute;\r\n   left:0px;\r\n   top:0px;\r\n   visibility:visible;\r\n}\r\n"
        "</style>\r\n<script type=\"text/javascript\">\r\n")));
    const QStringList lines = {
        "</script>\r\n</head>\r\n<body id='bodyId'>\r\n",
        "<div id='pageSize' onClick=\"selectNone();window.status='bodyId'\" style='padding:0px;position:absolute;"
        "left:0px;top:0px;width:800px;height:600px;border:1px solid #666666;z-index:0;'></div>\r\n",
        "<div id='grid' onClick=\"selectNone();window.status='bodyId'\" style='background-image:url(file:///opt/lmf/images/grid.gif);"
        "margin:0px;padding:0px;position:absolute;left:0px;top:0px;width:979px;height:679px;border:1px none #999999;z-index:0;'></div>\r\n",
        "<div id='workArea' onClick=\"selectNone();window.status='bodyId'\" style='font-family:Arial;font-size:10px;color:#cc0000;"
        "padding:5px;position:absolute;left:0px;top:0px;width:760px;height:420px;border: 1px dashed #cc0000;z-index:0;'>Visible Area</div>\r\n",
        "<div id='editFrame' onMouseDown=\" ;window.status='recordPosition';window.status='';\" "
        "style='border:1px dashed #cccccc;visibility:hidden;z-index:100'>\r\n",
        "<img src='file:///opt/lmf/images/ico_move.gif' onMouseDown=\"window.status ='recordPosition'\" id='moveIcon' style='position:absolute;top:-1px;left:-1px;'>\r\n",
        "<img src='file:///opt/lmf/images/ico_scaley.gif' onMouseDown=\"window.status ='recordScale'\" id='yScaleIcon' style='position:absolute;top:-1px;left:-1px;'>\r\n",
        "<img src='file:///opt/lmf/images/ico_scalex.gif' onMouseDown=\"window.status ='recordScale'\" id='xScaleIcon' style='position:absolute;top:-1px;left:-1px;'>\r\n",
        "</div>\r\n</body>\r\n</html>",
    };
    // Holds the end of the last piece found, so a piece that stands too early counts as missing. A
    // miss leaves it unchanged and the later pieces are still looked for, so one run reports them
    // all.
    qsizetype from = 0;
    for (const QString &line : lines) {
        const qsizetype at = text.indexOf(line, from);
        EXPECT_GE(at, from) << line.toStdString();
        if (at >= 0)
            from = at + line.size();
    }
    EXPECT_EQ(from, text.size());
    for (const char *name : {"createFrame", "selectFromVB", "selectNone", "mouseOnMe", "mouseOutMe"})
        EXPECT_TRUE(text.contains(QStringLiteral("function %1(").arg(QLatin1String(name)))) << name;
}

namespace {

QString frameMarkup(const QString &id, int left, int top, int width, int height, int padding)
{
    // The mouse-down handler selects the frame, then sends its id, "recordPosition" and an empty
    // text, which is the order the expected lists show. The first arg() puts the id in all three
    // %1 places; an id with a %n of its own would catch one of the later numbers.
    return QStringLiteral("<div id='%1' onMouseDown=\"selectFromVB('%1');window.status='%1';"
                          "window.status='recordPosition';window.status='';\" style='padding:%6px ;position:absolute;"
                          "left:%2px;top:%3px;width:%4px;height:%5px;z-index: 1;overflow:hidden;'>text</div>")
        .arg(id).arg(left).arg(top).arg(width).arg(height).arg(padding);
}

// Mouse points are page pixels measured from the browser's top left corner. With padding the
// heading frame covers x 20 to 330 and the viewer starts at 400, so a press on one cannot hit the
// other.
class EditorPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("images")));
        // At 15 x 15 the middle of a handle lies 7 pixels in from its corner, which is the + 7 in
        // the tests' handle points. Qt has no GIF writer, so PNG data goes under the .gif names;
        // browsers tell image types by content.
        QImage icon(15, 15, QImage::Format_RGB32);
        icon.fill(Qt::darkGray);
        for (const char *name : {"ico_move.gif", "ico_scaley.gif", "ico_scalex.gif", "grid.gif"})
            ASSERT_TRUE(icon.save(folder.filePath(QStringLiteral("images/") + QLatin1String(name)), "PNG"));
        browser.resize(1000, 700);
        browser.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser));
        editor::clearEditor(browser, folder.path());
        QObject::connect(&browser, &browser::WebBrowser::statusTextChanged, &browser,
                         [this](const QString &t) { texts.append(t); });
        // Adding a frame rebuilds the body and the handle images with it, so the wait for the
        // images comes after both frames.
        addFrame(frameMarkup(QStringLiteral("frame#Main_Heading_Text"), 20, 30, 300, 100, 5));
        addFrame(frameMarkup(QStringLiteral("frame#Viewer"), 400, 30, 276, 144, 0));
        // Let the handle images load, so they can be hit with the mouse.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return doc().evaluateInPage(QStringLiteral("document.getElementById('xScaleIcon').complete && "
                                                       "document.getElementById('xScaleIcon').naturalWidth")).toInt() == 15;
        }, 5000));
        // The tests send their mouse and key events to this inner widget, so none may start while
        // it is still null.
        ASSERT_TRUE(QTest::qWaitFor([&] { return browser.focusProxy() != nullptr; }, 5000));
        settle();
        texts.clear();
    }

    browser::Document &doc() { return browser.document(); }
    void addFrame(const QString &markup) { doc().callFunction(QStringLiteral("createFrame"), markup); }
    QString style(const QString &id, const char *name) { return doc().element(id).style(QLatin1String(name)); }

    // Waits until the page has sent everything the last gesture causes.
    void settle()
    {
        // The pause lets the page run its handlers, the script call makes a round trip to the page
        // behind them, and processEvents() delivers the status texts still queued on this side.
        QTest::qWait(30);
        doc().evaluateInPage(QStringLiteral("0"));
        QCoreApplication::processEvents();
    }

    QWidget *target() { return browser.focusProxy(); }
    void press(QPoint p) { QTest::mousePress(target(), Qt::LeftButton, Qt::NoModifier, p); }
    void release(QPoint p) { QTest::mouseRelease(target(), Qt::LeftButton, Qt::NoModifier, p); }
    void dragTo(QPoint p, Qt::MouseButtons held = Qt::LeftButton)
    {
        // Built by hand so that the move carries the held button; the page can then see a drag and
        // not a plain hover.
        QMouseEvent move(QEvent::MouseMove, QPointF(p), target()->mapToGlobal(QPointF(p)), Qt::NoButton, held,
                         Qt::NoModifier);
        QApplication::sendEvent(target(), &move);
    }
    // Drags from `from` to `to` in a few steps and waits for the mouse-up's "update".
    void drag(QPoint from, QPoint to)
    {
        press(from);
        // Multiplying before dividing makes the fourth step land exactly on the end point. A drag
        // by (40, -20) passes (10, -5), (20, -10) and (30, -15) on the way.
        for (int step = 1; step <= 4; ++step)
            dragTo(from + (to - from) * step / 4);
        release(to);
        // An "update" left over from an earlier gesture would end this wait at once, so the list
        // must hold none when drag() is called.
        ASSERT_TRUE(QTest::qWaitFor([&] { return texts.contains(QStringLiteral("update")); }, 5000));
        settle();
    }

    QTemporaryDir folder;
    browser::WebBrowser browser;
    QStringList texts;
};

} // namespace

TEST_F(EditorPageTest, SelectingDrawsTheOutlineAndPlacesTheHandles)
{
    // The outline takes in the padding on both sides: 300 + 2 * 5 = 310 and 100 + 2 * 5 = 110.
    // Handles sit 7 pixels before the edge or the middle they mark: 310 - 7 = 303, 110 / 2 - 7 =
    // 48, 310 / 2 - 7 = 148.
    doc().callFunction(QStringLiteral("selectFromVB"), QStringLiteral("frame#Main_Heading_Text"));
    EXPECT_EQ(style("editFrame", "width"), "310px");
    EXPECT_EQ(style("editFrame", "height"), "110px");
    EXPECT_EQ(style("editFrame", "left"), "20px");
    EXPECT_EQ(style("editFrame", "top"), "30px");
    EXPECT_EQ(style("editFrame", "visibility"), "visible");
    EXPECT_EQ(style("xScaleIcon", "left"), "303px");
    EXPECT_EQ(style("xScaleIcon", "top"), "48px");
    EXPECT_EQ(style("yScaleIcon", "top"), "103px");
    EXPECT_EQ(style("yScaleIcon", "left"), "148px");
    EXPECT_EQ(style("moveIcon", "left"), "-1px");
    settle();
    EXPECT_EQ(texts, (QStringList{"element", ""}));
}

TEST_F(EditorPageTest, DraggingAnUnselectedFrameMovesFrameAndOutline)
{
    // The drag is (40, -20), so the frame goes from (20, 30) to (60, 10). The recorded text still
    // carries the place before the move.
    drag(QPoint(60, 70), QPoint(100, 50));
    EXPECT_EQ(texts, (QStringList{"element", "", "frame#Main_Heading_Text",
                                  "recordPosition:20px,30px", "", "frame#Main_Heading_Text", "update", ""}));
    EXPECT_EQ(style("frame#Main_Heading_Text", "left"), "60px");
    EXPECT_EQ(style("frame#Main_Heading_Text", "top"), "10px");
    EXPECT_EQ(style("editFrame", "left"), "60px");
    EXPECT_EQ(style("editFrame", "top"), "10px");
}

TEST_F(EditorPageTest, DraggingTheMoveHandleMovesTheSelectedFrame)
{
    doc().callFunction(QStringLiteral("selectFromVB"), QStringLiteral("frame#Main_Heading_Text"));
    settle();
    texts.clear();
    // The move handle sits at the outline's corner: 20 + 1 (border) - 1.
    drag(QPoint(27, 37), QPoint(37, 57));
    // The outline around the handle records nothing more for the same press.
    EXPECT_EQ(texts, (QStringList{"recordPosition:20px,30px", "", "moveIcon", "update", ""}));
    EXPECT_EQ(style("frame#Main_Heading_Text", "left"), "30px");
    EXPECT_EQ(style("frame#Main_Heading_Text", "top"), "50px");
}

TEST_F(EditorPageTest, ScalingKeepsTheViewerAspectAndDropsStepsAtZero)
{
    const QString viewer = QStringLiteral("frame#Viewer");
    doc().callFunction(QStringLiteral("selectFromVB"), viewer);
    settle();
    texts.clear();
    // Height handle of the 276 x 144 outline at (400, 30): left 131, top 137, plus the border.
    const QPoint yHandle(400 + 1 + 131 + 7, 30 + 1 + 137 + 7);
    // The new height is 281 + 7 = 288, and the viewer's 276:144 shape then asks for a width of 288
    // * 276 / 144 = 552. The width handle follows to 552 - 7 = 545.
    drag(yHandle, yHandle + QPoint(0, 144)); // handle top 281: outline height 288
    EXPECT_EQ(texts, (QStringList{"recordScale:276px,144px", "", "yScaleIcon", "update", ""}));
    EXPECT_EQ(style(viewer, "height"), "288px");
    EXPECT_EQ(style(viewer, "width"), "552px");
    EXPECT_EQ(style("editFrame", "width"), "552px");
    EXPECT_EQ(style("xScaleIcon", "left"), "545px");
    EXPECT_EQ(style("xScaleIcon", "top"), "137px");

    texts.clear();
    const QPoint xHandle(400 + 1 + 545 + 7, 30 + 1 + 137 + 7);
    // The way back: 545 - 276 = 269, and 269 + 7 = 276, which brings the height back to 144.
    drag(xHandle, xHandle - QPoint(276, 0)); // handle left 269: outline width 276
    EXPECT_EQ(style(viewer, "width"), "276px");
    EXPECT_EQ(style(viewer, "height"), "144px");

    // A step that would put the handle at 0 or above the outline is dropped.
    texts.clear();
    // The handle's top is 137, so a drag up by 137 ends exactly at 0, the first value that is
    // refused.
    const QPoint yAgain(400 + 1 + 131 + 7, 30 + 1 + 137 + 7);
    drag(yAgain, yAgain - QPoint(0, 137));
    EXPECT_EQ(style(viewer, "height"), "144px");
    EXPECT_EQ(style("yScaleIcon", "top"), "137px");
}

TEST_F(EditorPageTest, OtherFramesScaleFreely)
{
    const QString frame = QStringLiteral("frame#Main_Heading_Text");
    doc().callFunction(QStringLiteral("selectFromVB"), frame);
    settle();
    const QPoint xHandle(20 + 1 + 303 + 7, 30 + 1 + 48 + 7);
    // The outline grows from 310 to 360. The 30 pixels of downward movement must not change the
    // height, since this handle scales the width alone.
    drag(xHandle, xHandle + QPoint(50, 30));
    // The frame takes the outline's width, which includes twice the padding.
    EXPECT_EQ(style(frame, "width"), "360px");
    EXPECT_EQ(style(frame, "height"), "100px");
}

TEST_F(EditorPageTest, ClicksOnTheDrawingSurfaceSelectTheBody)
{
    // Below the visible-area guide, on the grid.
    QTest::mouseClick(target(), Qt::LeftButton, Qt::NoModifier, QPoint(900, 650));
    // "bodyId" comes from the grid's click handler, after the texts of the mouse-up, so waiting
    // for it means the whole list is there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return texts.contains(QStringLiteral("bodyId")); }, 5000));
    EXPECT_EQ(texts, (QStringList{"grid", "update", "", "bodyId"}));
}

TEST_F(EditorPageTest, KeysReachTheProgramAsRegisterKeyTexts)
{
    target()->setFocus();
    const QUrl shown = browser.url();
    QTest::keyClick(target(), Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(target(), Qt::Key_Space);          // code 32: nothing
    QTest::keyClick(target(), Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(target(), Qt::Key_A, Qt::ShiftModifier | Qt::ControlModifier);
    QTest::keyClick(target(), Qt::Key_Delete);
    // Four of the five keys send a text followed by an empty one, which makes eight. A text from
    // the space key would show up in the comparison below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return texts.size() >= 8; }, 5000));
    EXPECT_EQ(texts, (QStringList{"registerKey:shift37", "", "registerKey:ctrl78", "",
                                  "registerKey:shiftctrl65", "", "registerKey:46", ""}));
    EXPECT_EQ(browser.url(), shown); // no browser command ran
}

TEST_F(EditorPageTest, CreateFrameRebuildsTheBodyKeepingEarlierFrames)
{
    const QString heading = QStringLiteral("frame#Main_Heading_Text");
    // This style is set on the live element and is not in its markup, so it survives only if the
    // rebuild keeps the page's current state.
    doc().element(heading).setStyle(QStringLiteral("textDecoration"), QStringLiteral("underline"));
    const int before = doc().length();
    addFrame(frameMarkup(QStringLiteral("frame#User_Defined_Frame_9"), 5, 6, 70, 80, 0));
    EXPECT_EQ(doc().length(), before + 1);
    EXPECT_EQ(doc().ids().last(), "frame#User_Defined_Frame_9");
    EXPECT_EQ(style(heading, "textDecoration"), "underline");
    EXPECT_EQ(style("frame#User_Defined_Frame_9", "width"), "70px");
}

TEST_F(EditorPageTest, ButtonImagesSwapToTheirHighlightedTwin)
{
    addFrame(QStringLiteral("<div id='frame#Functions_Buttons'><img id='b' src='%1/images/buttons/x/button_help.gif' "
                            "onMouseOver='mouseOnMe(this)' onMouseOut='mouseOutMe(this)'></div>").arg(folder.path()));
    auto src = [&] { return doc().evaluateInPage(QStringLiteral("document.getElementById('b').src")).toString(); };
    doc().evaluateInPage(QStringLiteral("mouseOnMe(document.getElementById('b'))"));
    EXPECT_TRUE(src().endsWith(QStringLiteral("/button_help_on.gif")));
    // A second call must not add the suffix again and give "_on_on"; the second mouseOutMe below
    // must likewise leave a plain name alone.
    doc().evaluateInPage(QStringLiteral("mouseOnMe(document.getElementById('b'))"));
    EXPECT_TRUE(src().endsWith(QStringLiteral("/button_help_on.gif")));
    doc().evaluateInPage(QStringLiteral("mouseOutMe(document.getElementById('b'))"));
    EXPECT_TRUE(src().endsWith(QStringLiteral("/button_help.gif")));
    doc().evaluateInPage(QStringLiteral("mouseOutMe(document.getElementById('b'))"));
    EXPECT_TRUE(src().endsWith(QStringLiteral("/button_help.gif")));
}
