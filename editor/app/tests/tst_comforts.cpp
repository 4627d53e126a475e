// The comforts of the editor driven the way a user drives them: real mouse
// and key events in the real window.
#include "consolewindow.h"
#include "editorcomforts.h"
#include "editorform.h"
#include "exportdialog.h"
#include "helpwindow.h"
#include "recentprojects.h"
#include "framepanel.h"
#include "pagewaits.h"
#include "textpanel.h"
#include "panelwidgets.h"
#include "programfolder.h"
#include "propertypanels.h"
#include "scripteddialogservice.h"
#include "undohistory.h"
#include "webbrowser.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDirIterator>
#include <QProgressBar>
#include <QStatusBar>
#include <QWebEngineView>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QUrl>
#include <QTemporaryDir>
#include <QLabel>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using namespace lmf;
using namespace lmf::editor;

namespace {

// A screen large enough for the window and its panels side by side: the
// offscreen platform reads it from a file before the application starts.
struct LargeScreen {
    LargeScreen()
    {
        QFile file(dir.filePath(QStringLiteral("screen.json")));
        if (!file.open(QIODevice::WriteOnly)
            || file.write(R"({"screens": [{"name": "large", "x": 0, "y": 0, "width": 2560, "height": 1440,
                          "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                   < 0
            || !file.flush())
            return;
        qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + file.fileName()).toLocal8Bit());
    }
    QTemporaryDir dir;
};
const LargeScreen largeScreen;

// Settings, recovery copies and the like go to folders of the test's own.
class HomeFolders : public ::testing::Environment
{
public:
    void SetUp() override
    {
        m_dir = std::make_unique<QTemporaryDir>();
        const QString home = m_dir->path();
        for (const char *name : {"config", "data", "cache", "state"})
            QDir(home).mkpath(QLatin1String(name));
        qputenv("HOME", home.toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/config")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", (home + QStringLiteral("/data")).toLocal8Bit());
        qputenv("XDG_CACHE_HOME", (home + QStringLiteral("/cache")).toLocal8Bit());
        qputenv("XDG_STATE_HOME", (home + QStringLiteral("/state")).toLocal8Bit());
    }
    void TearDown() override { m_dir.reset(); }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};
const auto *const homeFolders = ::testing::AddGlobalTestEnvironment(new HomeFolders);

// One window for the whole binary: starting the engine is the slow part.
struct Editor {
    Editor()
    {
        fillProgramFolder(folder.path());
        form = std::make_unique<EditorForm>(folder.path(), &dialogs);
        form->resize(1100, 800);
        form->show();
        form->startUp(QString());
    }
    QTemporaryDir folder;
    dialogs::ScriptedDialogService dialogs;
    std::unique_ptr<EditorForm> form;
};
Editor *shared = nullptr;

class ComfortsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!shared)
            shared = new Editor;
    }
    void SetUp() override
    {
        // Every test starts on a fresh default project at 100 %, grid shown.
        form().state().markSaved();
        form().newProject();
        form().comforts().setZoomPercent(100);
        if (!item("viewGrid")->isChecked())
            form().toggleGrid();
        ASSERT_EQ(form().state().actionCount, 0);
        shared->dialogs.clearPrompts();
    }
    // Runs page script and returns its value.
    QVariant js(const QString &script)
    {
        bool answered = false;
        const QVariant result = lmf::test::evaluate(form().browser().webPage(), script, 5000, &answered);
        EXPECT_TRUE(answered) << script.toStdString();
        return result;
    }
    // Hides every frame but `keep`, so only they are there to snap to.
    void hideFramesBut(const QStringList &keep)
    {
        browser::Document &doc = form().browser().document();
        for (const QString &id : doc.ids())
            if (id.startsWith(QLatin1String("frame#")) && !keep.contains(id))
                doc.element(id).setStyle(QStringLiteral("visibility"), QStringLiteral("hidden"));
    }
    void place(const QString &id, int left, int top)
    {
        form().browser().document().element(id).setStyles(
            {{QStringLiteral("left"), QStringLiteral("%1px").arg(left)}, {QStringLiteral("top"), QStringLiteral("%1px").arg(top)}});
    }
    QString statusText() { return form().findChild<QLabel *>(QStringLiteral("selectionStatus"))->text(); }
    QString field(panelRules::FrameField which) { return form().panels().framePanel()->field(which)->text(); }
    EditorForm &form() { return *shared->form; }
    QString style(const QString &id, const char *name)
    {
        return form().browser().document().element(id).style(QLatin1String(name));
    }
    QWidget *page()
    {
        QWidget *view = form().browser().focusProxy();
        EXPECT_NE(view, nullptr);
        return view;
    }
    // The page's outline on the screen, as the page itself measures it.
    QRect pageRect()
    {
        const QVariantList box =
            js(QStringLiteral("(() => { const r = document.getElementById('pageSize').getBoundingClientRect();"
                              " return [r.left, r.top, r.width, r.height]; })()"))
                .toList();
        if (box.size() != 4)
            return QRect();
        const double zoom = form().comforts().zoomPercent() / 100.0;
        const QPoint topLeft = page()->mapToGlobal(QPoint(int(box.at(0).toDouble() * zoom), int(box.at(1).toDouble() * zoom)));
        return QRect(topLeft, QSize(int(std::ceil(box.at(2).toDouble() * zoom)), int(std::ceil(box.at(3).toDouble() * zoom))));
    }
    QAction *item(const char *name) { return form().action(QLatin1String(name)); }
    // A fresh frame on top of all others, 300 x 100 at 20, 20 with padding 5.
    QString insertTopFrame()
    {
        form().insertNewFrame();
        return QStringLiteral("frame#User_Defined_Frame_%1").arg(form().state().userFrameCount);
    }
    int updates() { return form().console() ? int(form().console()->text().count(QLatin1String("update"))) : 0; }
    // Press, move in steps, release: a drag as the mouse makes it. `during`
    // runs before the release.
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
              const std::function<void()> &during = {})
    {
        const int before = updates();
        QWidget *view = page();
        QTest::mousePress(view, Qt::LeftButton, modifiers, from);
        const int steps = 8;
        for (int step = 1; step <= steps; ++step) {
            const QPoint at = from + (to - from) * step / steps;
            QMouseEvent move(QEvent::MouseMove, QPointF(at), view->mapToGlobal(QPointF(at)), Qt::NoButton,
                             Qt::LeftButton, modifiers);
            QApplication::sendEvent(view, &move);
            QTest::qWait(15);
        }
        QTest::qWait(50);
        if (during)
            during();
        QTest::mouseRelease(view, Qt::LeftButton, modifiers, to);
        ASSERT_TRUE(QTest::qWaitFor([&] { return updates() > before; }, 5000));
        QTest::qWait(50);
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        page()->setFocus();
        QTest::keyClick(page(), key, modifiers);
        QTest::qWait(50);
    }
};

} // namespace

TEST_F(ComfortsTest, RedoTakesBackAnUndoAndANewEditDropsIt)
{
    const QString id = insertTopFrame();
    EXPECT_EQ(item("menu_undo")->text(), "Undo");
    EXPECT_EQ(item("menu_redo")->text(), "Redo");
    EXPECT_FALSE(item("menu_redo")->isEnabled());

    drag(QPoint(60, 60), QPoint(160, 110));
    ASSERT_EQ(style(id, "left"), "120px");
    ASSERT_EQ(style(id, "top"), "70px");
    EXPECT_EQ(item("menu_undo")->text(), "Undo Move");

    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(style(id, "left"), "20px");
    EXPECT_EQ(form().state().actionCount, 0);
    EXPECT_EQ(item("menu_undo")->text(), "Undo");
    EXPECT_EQ(item("menu_redo")->text(), "Redo Move");
    EXPECT_TRUE(item("menu_redo")->isEnabled());

    key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(style(id, "left"), "120px");
    EXPECT_EQ(style(id, "top"), "70px");
    EXPECT_EQ(form().state().actionCount, 1); // a redo is an edit again
    EXPECT_EQ(item("menu_redo")->text(), "Redo");
    EXPECT_EQ(form().panels().framePanel()->field(panelRules::FrameField::Left)->text(), "120");

    // Ctrl+Shift+Z as well, and undo after redo goes back again.
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(style(id, "left"), "20px");
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(style(id, "left"), "120px");
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(style(id, "left"), "20px");

    // A new edit: the step key moves the frame, and nothing is left to redo.
    key(Qt::Key_Down, Qt::NoModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return style(id, "top") == "21px"; }, 5000));
    EXPECT_FALSE(item("menu_redo")->isEnabled());
    key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(style(id, "left"), "20px");
    EXPECT_EQ(style(id, "top"), "21px");
    EXPECT_EQ(form().state().actionCount, 1);
}

TEST_F(ComfortsTest, TheEditMenuNamesTheColourItWouldRedo)
{
    const QString id = insertTopFrame();
    for (QAction *entry : form().selectMenu()->actions())
        if (entry->text() == QStringLiteral("User Defined Frame %1").arg(form().state().userFrameCount))
            entry->trigger();
    ASSERT_EQ(form().state().selectedId, id);
    shared->dialogs.queueColour(QColor(0x12, 0x34, 0x56));
    form().panels().framePanel()->findChild<QAbstractButton *>(QStringLiteral("borderColorChange"))->click();
    ASSERT_EQ(style(id, "borderColor"), "#123456");
    EXPECT_EQ(item("menu_undo")->text(), "Undo Border Colour");
    item("menu_undo")->trigger();
    EXPECT_EQ(style(id, "borderColor"), "#000000");
    EXPECT_EQ(item("menu_redo")->text(), "Redo Border Colour");
    item("menu_redo")->trigger();
    EXPECT_EQ(style(id, "borderColor"), "#123456");
}

// Two frames of 300 x 100 with padding 5 and border 1 (boxes of 312 x 112);
// everything else hidden and the grid off, so only the page and the other
// frame are there to snap to.
TEST_F(ComfortsTest, DragsSnapToANeighbourAndThePageCentreAndAltMovesFreely)
{
    const QString a = insertTopFrame();
    const QString b = insertTopFrame();
    hideFramesBut({a, b});
    form().toggleGrid();
    ASSERT_EQ(style(QStringLiteral("grid"), "visibility"), "hidden");
    place(b, 600, 150);

    // A's right edge dragged to 3 pixels past B's left edge snaps onto it:
    // left 291 becomes 288. Mid-drag the guide, the status bar and the panel
    // follow, and nothing is recorded but the move's own entry.
    drag(QPoint(80, 80), QPoint(80 + 271, 80 + 130), Qt::NoModifier, [&] {
        EXPECT_EQ(style(a, "left"), "288px");
        EXPECT_EQ(js(QStringLiteral("document.querySelector('.lmfGuideX') ? document.querySelector('.lmfGuideX').style.left : ''")).toString(),
                  "600px");
        EXPECT_TRUE(statusText().contains(QLatin1String("left 288, top 150"))) << statusText().toStdString();
        EXPECT_TRUE(statusText().startsWith(QLatin1String("User Defined Frame"))) << statusText().toStdString();
        EXPECT_EQ(field(panelRules::FrameField::Left), "288");
        EXPECT_EQ(field(panelRules::FrameField::Top), "150");
        EXPECT_EQ(form().state().actionCount, 1);
        // The distance label names the gap to B beside it: 0 after the snap.
        EXPECT_TRUE(js(QStringLiteral("document.querySelector('.lmfDistance') ? document.querySelector('.lmfDistance').textContent : ''"))
                        .toString()
                        .contains(QStringLiteral("\u2192 0")));
    });
    EXPECT_EQ(style(a, "left"), "288px");
    EXPECT_EQ(style(a, "top"), "150px");
    EXPECT_EQ(form().state().actionCount, 1);
    EXPECT_EQ(js(QStringLiteral("document.querySelectorAll('.lmfGuideX,.lmfGuideY').length")).toInt(), 0);

    // The undo entry holds the snapped result: undo, then redo, gives it back.
    item("menu_undo")->trigger();
    EXPECT_EQ(style(a, "left"), "20px");
    item("menu_redo")->trigger();
    EXPECT_EQ(style(a, "left"), "288px");

    // A's centre (left + 156) dragged to 402 snaps to the page centre, 400.
    const QPoint inA(288 + 150, 150 + 60);
    drag(inA, inA + QPoint(-42, 0));
    EXPECT_EQ(style(a, "left"), "244px");
    EXPECT_EQ(style(a, "top"), "150px");

    // With Alt held the same kind of step stays where the mouse put it.
    const QPoint again(244 + 150, 150 + 60);
    drag(again, again + QPoint(2, 0), Qt::AltModifier);
    EXPECT_EQ(style(a, "left"), "246px");

    // Arrow keys step by one pixel and never snap.
    key(Qt::Key_Right, Qt::NoModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return style(a, "left") == "247px"; }, 5000)) << style(a, "left").toStdString();
}

// Scaling handles snap the frame's far edge as moves snap its edges.
TEST_F(ComfortsTest, ScaleHandlesSnapTheFarEdgeAndAltScalesFreely)
{
    const QString a = insertTopFrame(); // 300 x 100 at 20, 20: its box is 312 x 112
    const QString b = insertTopFrame();
    hideFramesBut({a, b});
    form().toggleGrid();
    place(b, 600, 150);
    // The width handle stands at the outline's right middle, the height
    // handle at its bottom centre.
    const QPoint widthHandle(20 + 310 - 1, 20 + 55);
    const QPoint heightHandle(20 + 155, 20 + 110 - 1);
    struct Row {
        const char *name;
        QPoint handle;
        QPoint by;
        Qt::KeyboardModifiers modifiers;
        const char *style;
        const char *after;
    };
    // A handle sets the frame's size to the outline's, padding included:
    // width 310 + 256 puts the right edge at 20 + 566 + 12 = 598, which snaps
    // to B's left edge, 600; height 110 + 7 puts the bottom at 149, which
    // snaps to B's top, 150; with Alt they stay put.
    const Row rows[] = {
        {"width to a neighbour", widthHandle, QPoint(256, 0), Qt::NoModifier, "width", "568px"},
        {"height to a neighbour", heightHandle, QPoint(0, 7), Qt::NoModifier, "height", "118px"},
        {"width with Alt", widthHandle, QPoint(256, 0), Qt::AltModifier, "width", "566px"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        form().browser().document().element(a).setStyles(
            {{QStringLiteral("width"), QStringLiteral("300px")}, {QStringLiteral("height"), QStringLiteral("100px")}});
        // Clicks on B, then A, select A afresh with its handles in place.
        drag(QPoint(700, 200), QPoint(700, 200));
        drag(QPoint(80, 60), QPoint(80, 60));
        ASSERT_EQ(form().state().selectedId, a);
        drag(row.handle, row.handle + row.by, row.modifiers);
        EXPECT_EQ(style(a, row.style), row.after);
        // One press on a handle is one entry: a single undo takes the size back.
        EXPECT_EQ(item("menu_undo")->text(), "Undo Size");
        item("menu_undo")->trigger();
        EXPECT_EQ(style(a, "width"), "300px");
        EXPECT_EQ(style(a, "height"), "100px");
    }
}

TEST_F(ComfortsTest, GridSnapsWhenShownAndTheMoveHandleStaysInReach)
{
    const QString a = insertTopFrame();
    hideFramesBut({a});
    // Grid lines every 10 pixels: left 20 + 31 = 51 snaps to 50 (its centre
    // and right edge are 3 pixels off theirs).
    drag(QPoint(80, 80), QPoint(80 + 31, 80 + 100));
    EXPECT_EQ(style(a, "left"), "50px");
    EXPECT_EQ(style(a, "top"), "120px");

    // Dragged far past the page's top left corner, the frame stops where its
    // move handle can still be reached.
    drag(QPoint(50 + 100, 120 + 50), QPoint(5, 5));
    const int left = style(a, "left").chopped(2).toInt();
    const int top = style(a, "top").chopped(2).toInt();
    EXPECT_GE(left, -6);
    EXPECT_GE(top, -6);
    EXPECT_LT(left, 10);
    EXPECT_LT(top, 10);
}

TEST_F(ComfortsTest, TheSelectionRingStandsOutsideTheFrame)
{
    const QString a = insertTopFrame();
    drag(QPoint(80, 80), QPoint(80, 80)); // a click selects it
    ASSERT_EQ(form().state().selectedId, a);
    const QString inside = QStringLiteral(
        "(function () {"
        "  var o = document.getElementById('editFrame'), f = document.getElementById(currentElement);"
        "  var s = getComputedStyle(o, '::before');"
        "  if (s.content === 'none' || s.content === '') return 'no ring';"
        "  var l = o.offsetLeft + o.clientLeft + parseFloat(s.left) + parseFloat(s.borderLeftWidth);"
        "  var t = o.offsetTop + o.clientTop + parseFloat(s.top) + parseFloat(s.borderTopWidth);"
        "  var r = l + parseFloat(s.width), b = t + parseFloat(s.height);"
        "  var ok = l < f.offsetLeft && t < f.offsetTop && r > f.offsetLeft + f.offsetWidth && b > f.offsetTop + f.offsetHeight;"
        "  return ok ? 'outside' : [l, t, r, b, f.offsetLeft, f.offsetTop, f.offsetWidth, f.offsetHeight].join(',');"
        "})()");
    EXPECT_EQ(js(inside).toString(), "outside");
    // Still outside after the frame was made larger with a thick border.
    form().browser().document().element(a).setStyle(QStringLiteral("borderWidth"), QStringLiteral("9px"));
    form().runCommand([&] { form().browser().document().callFunction(QStringLiteral("selectFromVB"), a); });
    EXPECT_EQ(js(inside).toString(), "outside");
}

TEST_F(ComfortsTest, ZoomKeepsPagePixelsAndHasItsLimits)
{
    const QString a = insertTopFrame();
    hideFramesBut({a});
    form().comforts().setZoomPercent(200);
    EXPECT_EQ(form().browser().zoomFactor(), 2.0);
    QTest::qWait(100);
    // The frame's box is at 40, 40 on the screen now; 100 screen pixels
    // are 50 page pixels (Alt: no snapping in the way).
    drag(QPoint(200, 150), QPoint(300, 150), Qt::AltModifier);
    EXPECT_EQ(style(a, "left"), "70px");
    EXPECT_EQ(style(a, "top"), "20px");
    EXPECT_EQ(field(panelRules::FrameField::Left), "70");

    // The keys and the wheel: Ctrl+0, Ctrl+=, Ctrl+-, Ctrl+wheel.
    key(Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(form().comforts().zoomPercent(), 100);
    key(Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(form().comforts().zoomPercent(), 110);
    key(Qt::Key_Minus, Qt::ControlModifier);
    key(Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(form().comforts().zoomPercent(), 90);
    QWidget *view = page();
    const QPointF at(300, 300);
    QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &wheel);
    EXPECT_EQ(form().comforts().zoomPercent(), 100);
    EXPECT_EQ(form().browser().zoomFactor(), 1.0);

    form().comforts().setZoomPercent(1000);
    EXPECT_EQ(form().comforts().zoomPercent(), 400);
    form().comforts().setZoomPercent(25);
    form().comforts().zoomOut();
    EXPECT_EQ(form().comforts().zoomPercent(), 25);
    EXPECT_EQ(form().findChild<QLabel *>(QStringLiteral("zoomStatus"))->text(), "25 %");
}

namespace {

// Drops `path` on the page view at `at`, as a file manager does.
void dropOn(QWidget *target, const QString &path, QPoint at)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

} // namespace

TEST_F(ComfortsTest, AnImageDroppedOnAFrameBecomesItsBackgroundAndUndoes)
{
    const QString a = insertTopFrame(); // its box covers 20..332, 20..132
    const QString before = style(a, "backgroundImage");
    QTemporaryDir work;
    const QString image = QDir(work.path()).filePath(QStringLiteral("sky.gif"));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(image, "GIF") || picture.save(image, "PNG"));

    dropOn(page(), image, QPoint(100, 80));
    ASSERT_TRUE(QTest::qWaitFor([&] { return style(a, "backgroundImage") != before; }, 5000));
    EXPECT_TRUE(style(a, "backgroundImage").contains(QLatin1String("sky.gif"))) << style(a, "backgroundImage").toStdString();
    EXPECT_EQ(form().state().selectedId, a);
    EXPECT_EQ(form().state().actionCount, 1); // one undo entry
    EXPECT_EQ(item("menu_undo")->text(), "Undo Background Image");
    item("menu_undo")->trigger();
    EXPECT_EQ(style(a, "backgroundImage"), before);

    // Not an image after all: the message of "Browse", nothing applied.
    const QString fake = QDir(work.path()).filePath(QStringLiteral("broken.jpg"));
    QFile file(fake);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    dropOn(page(), fake, QPoint(100, 80));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shared->dialogs.prompts().isEmpty(); }, 5000));
    EXPECT_EQ(shared->dialogs.prompts().last().text, "Error applying image. Please make sure this is a valid image file.");
    EXPECT_EQ(style(a, "backgroundImage"), before);
    EXPECT_EQ(form().state().actionCount, 0);
}

// A path may hold what a bare url() reads as a fragment, an escape or its own
// end; the page still shows the image and the project keeps the plain path.
TEST_F(ComfortsTest, AnImageFromAFolderWithOddCharactersShowsOnThePage)
{
    const QString a = insertTopFrame();
    QTemporaryDir work;
    const QString folder = QDir(work.path()).filePath(QStringLiteral("odd #1 %41 it's (x)"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString image = QDir(folder).filePath(QStringLiteral("sky #2 %20.gif"));
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(image, "PNG"));

    dropOn(page(), image, QPoint(100, 80));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form().state().actionCount == 1; }, 5000));
    EXPECT_EQ(form().panels().framePanel()->imageField()->text(), image);
    // The engine loads what the frame's style names.
    js(QStringLiteral("(() => { const u = getComputedStyle(document.getElementById('%1')).backgroundImage;"
                      " window.lmfTestImage = new Image(); window.lmfTestImage.src = u.slice(5, -2); })()")
           .arg(a));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return js(QStringLiteral("window.lmfTestImage.complete ? window.lmfTestImage.naturalWidth : -1")).toInt() >= 0; },
        5000));
    EXPECT_EQ(js(QStringLiteral("window.lmfTestImage.naturalWidth")).toInt(), 8)
        << style(a, "backgroundImage").toStdString();

    // Saved, the image is found by its plain path and copied beside the project.
    const QString project = QDir(work.path()).filePath(QStringLiteral("odd.tpr"));
    shared->dialogs.queuePath(project);
    item("file_save_as")->trigger();
    EXPECT_TRUE(QFileInfo::exists(QDir(work.path()).filePath(QStringLiteral("odd_images/sky #2 %20.gif"))));
    EXPECT_TRUE(shared->dialogs.messages().isEmpty()) << shared->dialogs.messages().join(QLatin1Char('\n')).toStdString();
}

TEST_F(ComfortsTest, AProjectDroppedOnTheWindowOpensAfterTheQuestion)
{
    QTemporaryDir work;
    const QString project = QDir(work.path()).filePath(QStringLiteral("dropped.tpr"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(LMF_TEST_DATA_DIR "/../../../resources/default/default.tpr"), project));
    // Unsaved work: Cancel keeps it.
    const QString a = insertTopFrame();
    place(a, 30, 30);
    form().recordAction(QStringLiteral("Move"), a, QStringLiteral("20px"), QStringLiteral("20px"));
    shared->dialogs.queueButton(dialogs::Button::Cancel);
    dropOn(page(), project, QPoint(300, 300));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shared->dialogs.prompts().isEmpty(); }, 5000));
    EXPECT_EQ(shared->dialogs.prompts().last().text, "Save Current Project?");
    EXPECT_TRUE(form().state().projectPath.isEmpty());

    // No: the dropped project opens.
    shared->dialogs.queueButton(dialogs::Button::No);
    dropOn(&form(), project, QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form().state().projectPath == project; }, 10000));
    EXPECT_TRUE(form().windowTitle().endsWith(project));
    EXPECT_EQ(form().state().actionCount, 0);
}

TEST_F(ComfortsTest, ControlsWithoutTextOfTheirOwnCarryTooltips)
{
    QStringList missing;
    for (QWidget *panel : {static_cast<QWidget *>(form().panels().framePanel()), static_cast<QWidget *>(form().panels().textPanel())}) {
        for (QWidget *control : panel->findChildren<QWidget *>()) {
            const bool input = qobject_cast<QAbstractButton *>(control) || qobject_cast<QLineEdit *>(control)
                               || qobject_cast<QComboBox *>(control) || qobject_cast<QPlainTextEdit *>(control)
                               || control->inherits("lmf::editor::ColourSwatch");
            if (control->parentWidget() && qobject_cast<QComboBox *>(control->parentWidget()))
                continue; // a combo box's own line edit
            const auto *button = qobject_cast<QAbstractButton *>(control);
            const bool hasText = button && !button->text().isEmpty();
            if (input && !hasText && control->toolTip().isEmpty())
                missing << control->objectName();
        }
    }
    std::function<void(QMenu *)> walk = [&](QMenu *menu) {
        for (QAction *action : menu->actions()) {
            if (action->menu())
                walk(action->menu());
            else if (!action->isSeparator() && action->text().isEmpty() && action->toolTip().isEmpty())
                missing << action->objectName();
        }
    };
    for (QAction *top : form().menuBar()->actions())
        walk(top->menu());
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(form().panels().framePanel()->field(panelRules::FrameField::Left)->toolTip(),
              "Left edge of the frame on the page, in pixels");
}

TEST_F(ComfortsTest, RecentProjectsOutliveTheRunAndLoseMissingFiles)
{
    QTemporaryDir work;
    QStringList projects;
    for (const char *name : {"first.tpr", "second.tpr"}) {
        projects << QDir(work.path()).filePath(QLatin1String(name));
        ASSERT_TRUE(QFile::copy(QStringLiteral(LMF_TEST_DATA_DIR "/../../../resources/default/default.tpr"), projects.last()));
        form().openProjectPath(projects.last());
        ASSERT_EQ(form().state().projectPath, projects.last());
        form().runCommand([] {}); // the end of a command notes the project
    }

    // The next run: a window of its own reads the list from the settings.
    dialogs::ScriptedDialogService dialogs;
    auto next = std::make_unique<EditorForm>(shared->folder.path(), &dialogs);
    QMenu *recent = next->findChild<QMenu *>(QStringLiteral("recentProjects"));
    ASSERT_NE(recent, nullptr);
    QStringList captions, paths;
    for (QAction *entry : recent->actions()) {
        captions << entry->text();
        paths << entry->data().toString();
    }
    ASSERT_GE(captions.size(), 2);
    EXPECT_EQ(captions.mid(0, 2), (QStringList{"second.tpr", "first.tpr"}));
    EXPECT_EQ(paths.mid(0, 2), (QStringList{projects.at(1), projects.at(0)}));
    next.reset();

    // A file that is gone leaves the list with a note, and nothing opens.
    ASSERT_TRUE(QFile::remove(projects.at(0)));
    form().comforts().recentMenu()->actions().at(1)->trigger();
    ASSERT_FALSE(shared->dialogs.prompts().isEmpty());
    EXPECT_TRUE(shared->dialogs.prompts().last().text.contains(projects.at(0)));
    EXPECT_EQ(form().state().projectPath, projects.at(1));
    QStringList left;
    for (QAction *entry : form().comforts().recentMenu()->actions())
        left << entry->data().toString();
    EXPECT_FALSE(left.contains(projects.at(0)));
    EXPECT_TRUE(left.contains(projects.at(1)));

    // About names the program, its version and its licence.
    item("menuAbout")->trigger();
    const QString about = shared->dialogs.prompts().last().text;
    EXPECT_TRUE(about.contains(QLatin1String("Lumaform Template Editor")));
    EXPECT_TRUE(about.contains(QLatin1String("Version ")));
    EXPECT_TRUE(about.contains(QLatin1String("licensed")));
}

TEST_F(ComfortsTest, FileDialogsStartInTheFoldersUsedLast)
{
    QTemporaryDir work;
    const QString template_ = shared->folder.path() + QStringLiteral("/objects/Template/");
    ASSERT_TRUE(QDir().mkpath(template_)); // a program folder the user may write in
    for (const char *name : {"opened", "saved", "exported"})
        ASSERT_TRUE(QDir(work.path()).mkdir(QLatin1String(name)));
    const QString opened = work.filePath(QStringLiteral("opened"));
    const QString saved = work.filePath(QStringLiteral("saved"));
    const QString exported = work.filePath(QStringLiteral("exported"));
    auto lastStartFolder = [](const dialogs::ScriptedDialogService &service) {
        return service.prompts().isEmpty() ? QString() : service.prompts().last().fileOptions.startFolder;
    };
    // Answers the export dialog once it shows: `folder` (when given) and OK,
    // or Cancel; gives back the folder the dialog started in.
    auto answerExport = [](const QString &folder, QString *started) {
        QTimer::singleShot(50, [folder, started] {
            auto *dialog = qobject_cast<ExportDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            *started = dialog->folder();
            if (!folder.isEmpty())
                dialog->setFolder(folder);
            for (auto *button : dialog->findChildren<QPushButton *>())
                if (button->text() == (folder.isEmpty() ? QLatin1String("Cancel") : QLatin1String("OK")))
                    button->click();
        });
    };

    // First use: the usual folders.
    const QString project = QDir(opened).filePath(QStringLiteral("first.tpr"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(LMF_TEST_DATA_DIR "/../../../resources/default/default.tpr"), project));
    shared->dialogs.queuePath(project);
    item("open_template_proj_menu")->trigger();
    ASSERT_EQ(form().state().projectPath, project);
    EXPECT_EQ(lastStartFolder(shared->dialogs), template_);
    form().newProject();
    shared->dialogs.queuePath(QDir(saved).filePath(QStringLiteral("second.tpr")));
    item("file_save_as")->trigger();
    ASSERT_TRUE(QFileInfo::exists(QDir(saved).filePath(QStringLiteral("second.tpr"))));
    EXPECT_EQ(lastStartFolder(shared->dialogs), template_);
    QString exportStarted;
    answerExport(exported, &exportStarted);
    item("export_css")->trigger();
    EXPECT_FALSE(exportStarted.isEmpty());
    EXPECT_NE(QDir::cleanPath(exportStarted), exported);
    EXPECT_FALSE(QDir(exported).isEmpty());

    // The next run starts each dialog where the last one ended.
    {
        dialogs::ScriptedDialogService answers;
        EditorForm next(shared->folder.path(), &answers);
        answers.queuePath(QString());
        next.action(QStringLiteral("open_template_proj_menu"))->trigger();
        EXPECT_EQ(lastStartFolder(answers), opened);
        answers.queuePath(QString());
        next.action(QStringLiteral("file_save_as"))->trigger();
        EXPECT_EQ(lastStartFolder(answers), saved);
        answerExport(QString(), &exportStarted);
        next.action(QStringLiteral("export_css"))->trigger();
        EXPECT_EQ(QDir::cleanPath(exportStarted), exported);
    }

    // A folder that is gone gives the usual one back.
    ASSERT_TRUE(QDir(opened).removeRecursively());
    shared->dialogs.queuePath(QString());
    item("open_template_proj_menu")->trigger();
    EXPECT_EQ(lastStartFolder(shared->dialogs), template_);
}

TEST_F(ComfortsTest, WindowPlacesOutliveTheRun)
{
    const QRect screen = form().screen()->availableGeometry();
    ASSERT_GE(screen.width(), 2000) << "the large test screen is missing";
    ToolPanel *text = form().panels().textPanel();
    ToolPanel *frame = form().panels().framePanel();
    struct Case { const char *what; QPoint main; bool restored; };
    const Case cases[] = {
        {"on the screen", QPoint(120, 90), true},
        {"off every screen", QPoint(screen.right() + 500, 90), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        form().move(c.main);
        form().resize(1000, 700);
        text->move(c.main + QPoint(1200, 30));
        frame->move(c.main + QPoint(1200, 400));
        form().hide(); // as closing the window does
        form().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form()));

        dialogs::ScriptedDialogService answers;
        EditorForm next(shared->folder.path(), &answers);
        next.comforts().placePanels();
        EXPECT_EQ(next.pos() == c.main, c.restored);
        EXPECT_EQ(next.size() == QSize(1000, 700), c.restored);
        EXPECT_EQ(next.panels().textPanel()->pos() == c.main + QPoint(1200, 30), c.restored);
        EXPECT_EQ(next.panels().framePanel()->pos() == c.main + QPoint(1200, 400), c.restored);
    }
    form().move(0, 0);
    form().resize(1100, 800);
}

TEST_F(ComfortsTest, PanelsStartClearOfTheWindowAndOfEachOther)
{
    const QRect screen = form().screen()->availableGeometry();
    ASSERT_GE(screen.width(), 2000) << "the large test screen is missing";
    ToolPanel *text = form().panels().textPanel();
    ToolPanel *frame = form().panels().framePanel();
    auto panelsCover = [&](const QRect &area) {
        return text->frameGeometry().intersects(area) || frame->frameGeometry().intersects(area);
    };
    // The window's title bar, its buttons and its menus.
    auto topStrip = [&] {
        const QRect main = form().frameGeometry();
        const int menusEnd = form().menuBar()->mapToGlobal(QPoint(0, form().menuBar()->height())).y();
        return QRect(main.left(), main.top(), main.width(), menusEnd - main.top());
    };
    auto placeWindow = [&](const QRect &outer) {
        const QSize frameExtra = form().frameGeometry().size() - form().size();
        form().move(outer.topLeft());
        form().resize(outer.size() - frameExtra);
    };
    auto expectReachableAndApart = [&] {
        EXPECT_TRUE(screen.contains(text->frameGeometry()));
        EXPECT_TRUE(screen.contains(frame->frameGeometry()));
        EXPECT_FALSE(text->frameGeometry().intersects(frame->frameGeometry()));
    };
    // As on a first start: nothing kept.
    QSettings(settingsOrganisation(), settingsApplication()).remove(QStringLiteral("windows"));

    // Narrow rooms: the window leaves 100 pixels of the screen on its left
    // and 60 on its right, too little for a panel.
    const int narrowLeft = screen.left() + 100;
    const int narrowWidth = screen.width() - 160;
    struct Case { const char *what; QRect window; bool clear; };
    const Case cases[] = {
        {"room beside the window", QRect(screen.left(), screen.top(), 1100, 800), true},
        {"room on its left only", QRect(screen.right() + 1 - 1100, screen.top() + 40, 1100, 800), true},
        {"no room beside it, room below", QRect(narrowLeft, screen.top(), narrowWidth, 800), true},
        {"no room anywhere", QRect(narrowLeft, screen.top(), narrowWidth, screen.height()), false},
        {"maximised", screen, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        placeWindow(c.window);
        form().comforts().placePanels();
        expectReachableAndApart();
        EXPECT_EQ(!panelsCover(form().frameGeometry()), c.clear);
        // Where they must cover some of the window, never its title bar,
        // its close button or its menus.
        EXPECT_FALSE(panelsCover(topStrip()));
    }

    // A later start: kept places stand where they are clear of the window
    // and of each other, moved in onto the screen as far as they must; kept
    // places over the window (its close button, as a first start under a
    // window manager once left them) are given up.
    placeWindow(QRect(screen.left() + 300, screen.top() + 60, 1000, 700));
    const QRect main = form().frameGeometry();
    struct Later { const char *what; QPoint text; QPoint frame; bool kept; QPoint textShown; };
    const Later later[] = {
        {"clear", main.topRight() + QPoint(40, 0), main.topRight() + QPoint(40, 400), true, {}},
        {"partly off the screen", QPoint(screen.right() - 50, main.top()), QPoint(screen.right() - 50, main.top() + 400),
         false, QPoint(screen.right() + 1 - text->frameGeometry().width(), main.top())},
        {"over the close button", main.topRight() - QPoint(150, 0), main.topRight() + QPoint(-150, 300), false, {}},
        {"over each other", main.topRight() + QPoint(40, 0), main.topRight() + QPoint(40, 50), false, {}},
    };
    for (const Later &l : later) {
        SCOPED_TRACE(l.what);
        {
            QSettings store(settingsOrganisation(), settingsApplication());
            store.setValue(QStringLiteral("windows/textPanel"), QRect(l.text, text->size()));
            store.setValue(QStringLiteral("windows/framePanel"), QRect(l.frame, frame->size()));
        }
        form().comforts().placePanels();
        expectReachableAndApart();
        EXPECT_FALSE(panelsCover(form().frameGeometry()));
        EXPECT_EQ(text->pos() == l.text && frame->pos() == l.frame, l.kept);
        if (!l.textShown.isNull()) {
            EXPECT_EQ(text->pos(), l.textShown);
        }
    }
    QSettings(settingsOrganisation(), settingsApplication()).remove(QStringLiteral("windows"));
    form().move(0, 0);
    form().resize(1100, 800);
}

TEST_F(ComfortsTest, AWindowShowsItselfOnceItsPageIsComplete)
{
    // Notes what the window holds at the moment it shows.
    struct ShowWatch : QObject {
        EditorForm *form = nullptr;
        bool shown = false, pageBusy = true, panelsShown = true, framesThere = false;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (watched == form && event->type() == QEvent::Show && !shown) {
                shown = true;
                pageBusy = form->browser().busy();
                framesThere = form->browser().document().element(QStringLiteral("frame#Viewer")).exists();
                panelsShown = form->panels().textPanel()->isVisible() || form->panels().framePanel()->isVisible();
            }
            return false;
        }
    } watch;
    dialogs::ScriptedDialogService answers;
    EditorForm next(shared->folder.path(), &answers);
    watch.form = &next;
    next.installEventFilter(&watch);
    next.startUp(QString());
    next.removeEventFilter(&watch);
    ASSERT_TRUE(watch.shown);
    EXPECT_TRUE(next.isVisible());
    EXPECT_FALSE(watch.pageBusy);
    EXPECT_TRUE(watch.framesThere); // the project is on the page
    EXPECT_FALSE(watch.panelsShown);
    EXPECT_TRUE(next.panels().textPanel()->isVisible());
    EXPECT_TRUE(next.panels().framePanel()->isVisible());
}

TEST_F(ComfortsTest, ExportShowsItsProgressAndEndsNamingTheFolderItWrote)
{
    // Images to copy: one frame's background and two of the button library.
    QTemporaryDir work;
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::green);
    const QString frameImage = QDir(work.path()).filePath(QStringLiteral("meadow.png"));
    ASSERT_TRUE(picture.save(frameImage, "PNG"));
    const QDir library(shared->folder.path() + QStringLiteral("/images/buttons/black_glass"));
    const QStringList buttons = {library.filePath(QStringLiteral("play.png")), library.filePath(QStringLiteral("stop.png"))};
    for (const QString &button : buttons)
        ASSERT_TRUE(picture.save(button, "PNG"));
    const QString a = insertTopFrame();
    form().browser().document().element(a).setStyle(QStringLiteral("backgroundImage"),
                                                    QStringLiteral("url(") + frameImage + QLatin1Char(')'));

    QList<QUrl> opened;
    form().comforts().setUrlOpener([&](const QUrl &url) {
        opened << url;
        return true;
    });
    struct Seen {
        QString message;
        bool barShown;
        int barValue;
    };
    QList<Seen> seen;
    auto *bar = form().findChild<QProgressBar *>(QStringLiteral("exportProgress"));
    ASSERT_NE(bar, nullptr);
    const auto watch = QObject::connect(form().statusBar(), &QStatusBar::messageChanged, [&](const QString &text) {
        seen << Seen{text, bar->isVisible(), bar->value()};
    });

    for (const bool openFolder : {true, false}) {
        SCOPED_TRACE(openFolder ? "Open Folder" : "OK");
        QTemporaryDir target;
        seen.clear();
        opened.clear();
        shared->dialogs.clearPrompts();
        shared->dialogs.queueExtraButton(openFolder);
        QTimer::singleShot(50, [&] {
            auto *dialog = qobject_cast<ExportDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            dialog->setFolder(target.path());
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        });
        item("export_css")->trigger();

        // One step per image copy, the bar showing it, then a clean bar.
        ASSERT_GE(seen.size(), 3);
        const QString last = seen.at(seen.size() - 2).message;
        ASSERT_TRUE(last.startsWith(QLatin1String("Copied "))) << last.toStdString();
        const int copies = last.section(QLatin1Char(' '), 1, 1).toInt();
        EXPECT_GE(copies, 3);
        ASSERT_EQ(seen.size(), copies + 2);
        for (int i = 0; i < copies; ++i) {
            EXPECT_EQ(seen.at(i).message, QStringLiteral("Copying image %1 of %2").arg(i + 1).arg(copies));
            EXPECT_TRUE(seen.at(i).barShown);
            EXPECT_EQ(seen.at(i).barValue, i);
        }
        EXPECT_TRUE(seen.last().message.isEmpty());
        EXPECT_FALSE(bar->isVisible());

        // The closing message names the package and counts what is in it.
        const QString package = QDir(target.path()).filePath(QStringLiteral("NewTemplate"));
        int files = 0;
        for (QDirIterator it(package, QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next())
            ++files;
        EXPECT_GE(files, 4 + 3);
        EXPECT_TRUE(QFileInfo::exists(package + QStringLiteral("/Images/meadow.png")));
        const auto &prompts = shared->dialogs.prompts();
        ASSERT_EQ(prompts.size(), 1); // the export's own messages stay away when all went well
        EXPECT_EQ(prompts.first().kind, dialogs::ScriptedDialogService::Kind::MessageWithButton);
        EXPECT_EQ(prompts.first().title, "Export Template");
        EXPECT_EQ(prompts.first().buttonCaption, "Open Folder");
        EXPECT_TRUE(prompts.first().text.contains(QDir::toNativeSeparators(package)));
        EXPECT_TRUE(prompts.first().text.contains(QStringLiteral("%1 files were written.").arg(files)))
            << prompts.first().text.toStdString();
        EXPECT_EQ(opened, openFolder ? QList<QUrl>{QUrl::fromLocalFile(package)} : QList<QUrl>{});
    }

    // A package that failed ends with the export's own message only.
    seen.clear();
    shared->dialogs.clearPrompts();
    QTimer::singleShot(50, [&] {
        auto *dialog = qobject_cast<ExportDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // A file where the package folder would go.
        QFile blocker(QDir(work.path()).filePath(QStringLiteral("NewTemplate")));
        if (blocker.open(QIODevice::WriteOnly))
            blocker.close();
        dialog->setFolder(work.path());
        shared->dialogs.queueButton(dialogs::Button::Yes); // "Already Exists"
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    });
    item("export_css")->trigger();
    ASSERT_FALSE(shared->dialogs.prompts().isEmpty());
    EXPECT_NE(shared->dialogs.prompts().last().kind, dialogs::ScriptedDialogService::Kind::MessageWithButton);
    EXPECT_TRUE(shared->dialogs.prompts().last().text.startsWith(QLatin1String("Errors encountered exporting template.")))
        << shared->dialogs.prompts().last().text.toStdString();
    EXPECT_FALSE(bar->isVisible());

    QObject::disconnect(watch);
    for (const QString &button : buttons)
        QFile::remove(button);
}

TEST_F(ComfortsTest, HelpOpensInTheDesktopsBrowserOrElseInAWindowOfItsOwn)
{
    const QString helpFolder = shared->folder.path() + QStringLiteral("/help");
    ASSERT_TRUE(QDir().mkpath(helpFolder));
    QFile page(helpFolder + QStringLiteral("/index.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><head><title>Help of the test</title></head><body>Frames</body></html>");
    page.close();
    const QUrl index = QUrl::fromLocalFile(helpFolder + QStringLiteral("/index.html"));

    struct Row {
        const char *name;
        bool desktopOpens;
    };
    for (const Row &row : {Row{"desktop browser", true}, Row{"no desktop browser", false}}) {
        SCOPED_TRACE(row.name);
        QList<QUrl> asked;
        form().comforts().setUrlOpener([&](const QUrl &url) {
            asked << url;
            return row.desktopOpens;
        });
        item("menuHelp")->trigger();
        EXPECT_EQ(asked, QList<QUrl>{index});
        HelpWindow *window = form().comforts().helpWindow();
        if (row.desktopOpens) {
            EXPECT_TRUE(!window || !window->isVisible());
            continue;
        }
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(window->isWindow());
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->windowTitle() == "Help of the test"; }, 10000))
            << window->windowTitle().toStdString();
        EXPECT_EQ(window->view()->url(), index);
        window->close();
    }
}

// --- The panels and the page follow the model -------------------------------

namespace {

// Keys as a fast typist sends them: all waiting in the queue at once, so a
// handler that lets events run sees the later ones before it has finished.
void postTyping(QWidget *target, const QString &text)
{
    for (const QChar c : text) {
        const int key = c.isDigit() ? Qt::Key_0 + c.digitValue() : int(c.toUpper().unicode());
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, QString(c)));
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, QString(c)));
    }
}

} // namespace

TEST_F(ComfortsTest, EveryProjectLoadClearsTheSelectionAndRefreshesBothPanels)
{
    QTemporaryDir work;
    const QString saved = QDir(work.path()).filePath(QStringLiteral("saved.tpr"));
    shared->dialogs.queuePath(saved);
    form().saveProjectAs();
    ASSERT_EQ(form().state().projectPath, saved);

    struct Row { const char *name; std::function<void()> load; };
    const Row rows[] = {
        {"New Project", [&] { item("new_template_proj")->trigger(); }},
        {"Open Project", [&] { form().runCommand([&] { form().openProjectPath(saved); }); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString id = insertTopFrame();
        drag(QPoint(80, 80), QPoint(80, 80)); // a click selects it
        ASSERT_EQ(form().state().selectedId, id);
        QLineEdit *left = form().panels().framePanel()->field(panelRules::FrameField::Left);
        ASSERT_TRUE(left->isEnabled());
        ASSERT_EQ(left->text(), "20");

        row.load();
        EXPECT_EQ(form().state().selectedId, "bodyId");
        EXPECT_FALSE(left->isEnabled()); // the page body has no place of its own
        EXPECT_NE(left->text(), "20");
        EXPECT_TRUE(QTest::qWaitFor([&] { return statusText() == QLatin1String("Page"); }, 5000)) << statusText().toStdString();
        // Typing in the locked field reaches nothing and records nothing.
        QTest::keyClicks(left, QStringLiteral("5"));
        EXPECT_EQ(form().state().actionCount, 0);
        EXPECT_EQ(style(QStringLiteral("bodyId"), "left"), "");
    }
}

TEST_F(ComfortsTest, DigitsTypedFastIntoASizeFieldStayInTheirOrder)
{
    const QString viewer = QStringLiteral("frame#Viewer");
    for (QAction *entry : form().selectMenu()->actions())
        if (entry->text() == QLatin1String("Viewer"))
            entry->trigger();
    ASSERT_EQ(form().state().selectedId, viewer);
    FramePanel *panel = form().panels().framePanel();
    for (const char *typed : {"460", "234"}) {
        SCOPED_TRACE(typed);
        QLineEdit *width = panel->field(panelRules::FrameField::Width);
        panel->activateWindow();
        width->setFocus();
        width->selectAll();
        postTyping(width, QLatin1String(typed));
        const QString expected = QLatin1String(typed) + QStringLiteral("px");
        (void)QTest::qWaitFor([&] { return style(viewer, "width") == expected && width->text() == QLatin1String(typed); }, 5000);
        // Anything still queued runs: posted work, the page's texts after
        // our round trip, and what those posted.
        ASSERT_TRUE(lmf::test::settle());
        ASSERT_TRUE(lmf::test::settlePage(form().browser().webPage()));
        ASSERT_TRUE(lmf::test::settle());
        EXPECT_EQ(width->text(), QLatin1String(typed));
        EXPECT_EQ(style(viewer, "width"), expected);
        // The viewer keeps its aspect: its height follows the typed width.
        EXPECT_EQ(style(viewer, "height"), QStringLiteral("%1px").arg(panelRules::viewerHeightForWidth(QString::fromLatin1(typed).toInt())));
        // Finished: the field still shows what was typed.
        QTest::keyClick(width, Qt::Key_Return);
        EXPECT_EQ(width->text(), QLatin1String(typed));
    }
}

TEST_F(ComfortsTest, ArrowKeysNudgeTheFrameWithoutScrollingTheView)
{
    form().comforts().setZoomPercent(200); // the page is larger than the view
    const QString id = insertTopFrame();
    drag(QPoint(100, 100), QPoint(100, 100));
    ASSERT_EQ(form().state().selectedId, id);
    js(QStringLiteral("window.scrollTo(0, 0); 0"));
    key(Qt::Key_Down, Qt::NoModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return style(id, "top") == QLatin1String("21px"); }, 5000));
    key(Qt::Key_Right, Qt::NoModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return style(id, "left") == QLatin1String("21px"); }, 5000));
    EXPECT_EQ(js(QStringLiteral("window.scrollX + ',' + window.scrollY")).toString(), "0,0");
}

TEST_F(ComfortsTest, TheHexFieldNamesTheColourAnUndoBroughtBack)
{
    const QString id = insertTopFrame();
    drag(QPoint(80, 80), QPoint(80, 80));
    ASSERT_EQ(form().state().selectedId, id);
    FramePanel *panel = form().panels().framePanel();
    const QString before = style(id, "backgroundColor");
    struct Row { const char *name; std::function<void()> change; };
    const Row rows[] = {
        {"typed", [&] {
             panel->hexField()->setFocus();
             panel->hexField()->selectAll();
             QTest::keyClicks(panel->hexField(), QStringLiteral("#123456"));
         }},
        {"chosen", [&] {
             shared->dialogs.queueColour(QColor(0x12, 0x34, 0x56));
             panel->findChild<QAbstractButton *>(QStringLiteral("bgColorChange"))->click();
         }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        row.change();
        ASSERT_EQ(style(id, "backgroundColor"), "#123456");
        EXPECT_EQ(panel->hexField()->text().toLower(), "#123456");
        item("menu_undo")->trigger();
        ASSERT_EQ(style(id, "backgroundColor"), before);
        EXPECT_EQ(panel->hexField()->text().toLower(), before.toLower());
        EXPECT_EQ(panel->backgroundSwatch()->colour(), panelRules::swatchColour(before));
    }
}

TEST_F(ComfortsTest, TheSelectionRingFollowsAPastedLook)
{
    const QString a = insertTopFrame();
    const QString b = insertTopFrame();
    place(b, 20, 300);
    drag(QPoint(80, 80), QPoint(80, 80));
    ASSERT_EQ(form().state().selectedId, a);
    QLineEdit *padding = form().panels().framePanel()->field(panelRules::FrameField::Padding);
    padding->setFocus();
    padding->selectAll();
    QTest::keyClicks(padding, QStringLiteral("30"));
    ASSERT_EQ(style(a, "padding"), "30px");
    key(Qt::Key_C, Qt::ControlModifier);
    drag(QPoint(80, 330), QPoint(80, 330));
    ASSERT_EQ(form().state().selectedId, b);
    key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return style(b, "padding") == QLatin1String("30px"); }, 5000));
    const QString ring = QStringLiteral(
        "(function () {"
        "  var o = document.getElementById('editFrame'), f = document.getElementById(currentElement);"
        "  var s = getComputedStyle(o, '::before');"
        "  var l = o.offsetLeft + o.clientLeft + parseFloat(s.left) + parseFloat(s.borderLeftWidth);"
        "  var t = o.offsetTop + o.clientTop + parseFloat(s.top) + parseFloat(s.borderTopWidth);"
        "  return [Math.round(l - f.offsetLeft), Math.round(t - f.offsetTop),"
        "          Math.round(parseFloat(s.width) - f.offsetWidth), Math.round(parseFloat(s.height) - f.offsetHeight)].join(',');"
        "})()");
    QTest::qWait(100); // a frame for the page to lay out
    const QString afterPaste = js(ring).toString();
    // As the ring of the frame selected afresh with its new look.
    form().runCommand([&] { form().browser().document().callFunction(QStringLiteral("selectFromVB"), b); });
    EXPECT_EQ(afterPaste, js(ring).toString());
}

TEST_F(ComfortsTest, CtrlMovesFreelyAndTheStatusBarSaysHowDuringADrag)
{
    const QString a = insertTopFrame();
    hideFramesBut({a});
    form().toggleGrid();
    place(a, 244, 150);
    // A's centre (left + 156) 2 pixels from the page centre: a plain drag
    // snaps onto it, and the status bar names the key that frees the move.
    const QPoint inA(244 + 150, 150 + 60);
    drag(inA, inA + QPoint(1, 0), Qt::NoModifier, [&] {
        EXPECT_TRUE(statusText().contains(QLatin1String("hold Ctrl to move freely"))) << statusText().toStdString();
    });
    EXPECT_EQ(style(a, "left"), "244px");
    // With Ctrl the step stays where the mouse put it, and the bar says so.
    drag(inA, inA + QPoint(2, 0), Qt::ControlModifier, [&] {
        EXPECT_TRUE(statusText().contains(QLatin1String("Moving freely"))) << statusText().toStdString();
    });
    EXPECT_EQ(style(a, "left"), "246px");
    EXPECT_EQ(item("snapWhileDragging")->toolTip().contains(QLatin1String("hold Ctrl")), true);
}

TEST_F(ComfortsTest, WhereTheProgramFolderIsNotWritableFilesStartInTheDocumentsFolder)
{
    // An installed program folder the user cannot write in: its project
    // folder cannot be made either (a file stands where it would go).
    QTemporaryDir installed;
    fillProgramFolder(installed.path());
    QFile blocker(installed.filePath(QStringLiteral("objects")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QSettings(QStringLiteral("lmf"), QStringLiteral("lmf_template_editor")).remove(QStringLiteral("folders"));
    const QString documents = QFileInfo(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).isDir()
                                  ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                                  : QDir::homePath();

    dialogs::ScriptedDialogService answers;
    EditorForm editor(installed.path(), &answers);
    answers.queuePath(QString());
    editor.action(QStringLiteral("open_template_proj_menu"))->trigger();
    ASSERT_FALSE(answers.prompts().isEmpty());
    EXPECT_EQ(answers.prompts().last().fileOptions.startFolder, documents);
    answers.queuePath(QString());
    editor.action(QStringLiteral("file_save_as"))->trigger();
    EXPECT_EQ(answers.prompts().last().fileOptions.startFolder, documents);
    EXPECT_TRUE(EditorComforts::writableOrDocuments(installed.path()) == installed.path());
}
