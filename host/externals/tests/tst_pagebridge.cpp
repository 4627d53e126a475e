// The page bridge against real pages: a test scheme serves an "own" host and
// a "foreign" one; the page's prompt hook goes to the bridge as the host
// window's page does.
#include "callerobject.h"
#include "externals.h"
#include "scriptsupport.h"
#include "hostframe.h"
#include "menuex.h"
#include "pagebridge.h"

#include "archivetestutil.h"
#include "classregistry.h"
#include "scripteddialogservice.h"

#include <QApplication>
#include <QBuffer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <map>

#include <sys/stat.h>
#include <unistd.h>

using namespace lmf;
using namespace lmf::automation;
using namespace lmf::externals;

using lmf::externals::testing::Caller;

namespace {

// As the host program does at its start.
[[maybe_unused]] const bool scriptSupport = (lmf::externals::registerScriptSupport(), true);

// Schemes must be known before the application object exists.
const bool kSchemeRegistered = [] {
    // The name has to match the one the handler is installed under later. With host syntax the
    // host is part of the origin, so own.test and foreign.test count as different origins, which
    // the origin tests depend on.
    QWebEngineUrlScheme scheme("kzt");
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
    return true;
}();

// Serves pages from memory, so the tests need no network or files.
class Pages : public QWebEngineUrlSchemeHandler
{
public:
    std::map<QString, QByteArray> pages; // "host/path" -> markup
    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        // The query is not part of the key, so "frame?again" gives the same page as "frame". The
        // test of foreign origins uses this to force a reload.
        const QString key = job->requestUrl().host() + job->requestUrl().path();
        const auto it = pages.find(key);
        if (it == pages.end()) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        // The reply is read after this function has returned, so the buffer must outlive it. As a
        // child of the job it is freed together with the job.
        auto *buffer = new QBuffer(job);
        buffer->setData(it->second);
        job->reply("text/html", buffer);
    }
};

// The window side, recorded.
class TestFrame final : public HostFrame
{
public:
    QWidget widget;
    QWebEngineView *view = nullptr;
    dialogs::ScriptedDialogService dialogService;
    QRegion region;
    // Counts the calls, so that a shape that was refused can be told from one that was set to the
    // same region again.
    int regionsSet = 0;
    QSize clientSize;
    QIcon trayIcon;
    QString trayTip;
    bool trayHide = false;
    int trayCalls = 0;
    // Starts with all bits set, meaning no context menu is blocked.
    std::uint32_t menuMask = 0xFFFFFFFFu;

    void setTopMost(bool) override {}
    bool resizeClientTo(int w, int h) override { clientSize = QSize(w, h); return true; }
    bool allowResize(bool) override { return true; }
    void showStatusLine(bool) override {}
    void fullScreenClient() override {}
    void centreFrame() override {}
    std::uint32_t frameWindowId() const override { return 0; }
    void postExit() override {}
    void postRemoveAboutCommand() override {}
    void setHelpDocument(const QString &) override {}
    // Records the request even when the icon is null, because a null icon is how a page removes
    // its tray icon.
    bool enableTray(const QIcon &icon, const QString &tip, bool hide) override
    {
        trayIcon = icon;
        trayTip = tip;
        trayHide = hide;
        ++trayCalls;
        return !icon.isNull();
    }
    void setAllowedContextMenus(std::uint32_t mask) override { menuMask = mask; }
    // A fixed, uneven offset, so that a missing shift or swapped axes show up in the expected
    // bounds of the shape tests.
    QPoint browserOffsetInFrame() const override { return QPoint(3, 20); }
    bool setFrameRegion(const QRegion &r) override { region = r; ++regionsSet; return true; }
    QWidget *frameWidget() override { return &widget; }
    QWebEngineView *browserView() override { return view; }
    dialogs::DialogService *dialogs() override { return &dialogService; }
};

// Stands in for the host window's page. A page script's prompt blocks until it is answered, which
// is what lets a call to the host return its value synchronously.
class BridgedPage : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;
    // Set only after the page has been built; until then prompts take the normal path.
    PageBridge *bridge = nullptr;

protected:
    bool javaScriptPrompt(const QUrl &origin, const QString &msg, const QString &defaultValue, QString *result) override
    {
        // The bridge returns true when the prompt was one of its own calls and has then filled in
        // the result. Other prompts go on to the base class.
        if (bridge && bridge->handlePrompt(origin, msg, result))
            return true;
        return QWebEnginePage::javaScriptPrompt(origin, msg, defaultValue, result);
    }
};

// Returns a std::string because the archive builder takes contents in that form. The length is
// kept, so zero bytes in the picture survive.
std::string pngOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// Draws blue rectangles on white for the shape tests. bottom() and right() are inclusive, so the
// loops paint exactly the given width and height. The rectangles must lie inside the picture.
QImage blobs(int w, int h, const std::vector<QRect> &rects)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (const QRect &r : rects) {
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                image.setPixel(x, y, qRgb(0, 0, 200));
    }
    return image;
}

std::string iconFile()
{
    // Two images, 32 first: the tray takes the 16-pixel one.
    std::vector<QByteArray> singles;
    // Each size gets its own colour and is saved as a complete icon file with one image; the parts
    // are joined below.
    for (auto [size, colour] : {std::pair{32, Qt::red}, std::pair{16, Qt::green}}) {
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "ICO");
        singles.push_back(bytes);
    }
    // The icon header: a reserved zero, type 1 for icons and a count of 2, each as a 16-bit
    // little-endian number.
    QByteArray file("\0\0\1\0\2\0", 6);
    // Image data begins after the 6-byte header and two directory entries of 16 bytes, at 38.
    uint32_t offset = 6 + 32;
    QByteArray data;
    for (const QByteArray &single : singles) {
        // In a file with one image the directory entry lies at bytes 6 to 21 and the data starts
        // at 22. The entry can be reused except for its last four bytes, the data offset, which
        // are rewritten low byte first. The second image's offset is 38 plus the size of the
        // first.
        QByteArray entry = single.mid(6, 16);
        const uint32_t size = uint32_t(single.size() - 22);
        for (int b = 0; b < 4; ++b)
            entry[12 + b] = char((offset >> (8 * b)) & 0xFF);
        file.append(entry);
        data.append(single.mid(22));
        offset += size;
    }
    return (file + data).toStdString();
}

class PageBridgeTest : public ::testing::Test
{
protected:
    // Runs once for the suite, so the page, its script variables and the recorded frame state
    // carry over from test to test. Tests therefore clear or compare what they use.
    static void SetUpTestSuite()
    {
        s_resources = new archive::MemoryResources(archive::testing::buildArchive({
            {"index.htm", "<html></html>"},
            {"docs\\readme.txt", "read me"},
            {"tools.vbs", "Dim counter\ncounter = 41\nFunction Greet(who)\n  Greet = \"Hello \" & who\nEnd Function\n"},
            {"one.png", pngOf(blobs(20, 10, {QRect(2, 2, 5, 4)}))},
            {"two.png", pngOf(blobs(20, 10, {QRect(2, 2, 5, 4), QRect(12, 2, 4, 4)}))},
            {"dot.png", pngOf(blobs(20, 10, {QRect(5, 5, 1, 1)}))},
            {"app.ico", iconFile()},
        }));
        s_archive = new archive::ContentArchive;
        ASSERT_TRUE(s_archive->open(*s_resources));
        // No dialog service here: message boxes have to find the one that the frame supplies.
        setExternalsEnvironment({s_archive, {}, nullptr});
        // Lets pages create the helper object by its class id through CreateObject.
        ClassRegistry::instance().registerFactory({QString(), Caller::kClassId, "Caller"},
                                                  []() -> Result<DispatchPtr> { return DispatchPtr(std::make_shared<Caller>()); });

        s_pages = new Pages;
        // The own page embeds a foreign frame, so both origins are present in one window. The
        // frame tries to reach external and posts to its parent either the value or the error
        // text.
        s_pages->pages["own.test/"] = "<html><body>own<iframe src='kzt://foreign.test/frame'></iframe></body></html>";
        s_pages->pages["foreign.test/"] = "<html><body>foreign</body></html>";
        s_pages->pages["foreign.test/frame"] =
            "<html><body><script>var r; try { r = 'reached ' + external.KZA; } catch (e) { r = e.message; }"
            "parent.postMessage(r, '*');</script></body></html>";
        QWebEngineProfile::defaultProfile()->installUrlSchemeHandler("kzt", s_pages);

        s_frame = new TestFrame;
        s_external = std::make_shared<Externals>(s_frame);
        s_view = new QWebEngineView;
        // The view is the page's parent, so deleting the view deletes the page as well.
        s_page = new BridgedPage(s_view);
        s_view->setPage(s_page);
        s_frame->view = s_view;
        // Decides by origin who may use the object. The whole origin is compared, so foreign.test
        // is turned away although it has the same scheme.
        s_page->bridge = new PageBridge(s_page, s_external, [](const QUrl &origin) {
            return PageBridge::sameOrigin(origin, QUrl("kzt://own.test"));
        });
        s_view->resize(400, 300);
        s_view->show();
        load(QUrl("kzt://own.test/"));
    }
    static void TearDownTestSuite()
    {
        // The order matters. The view goes first, so no page can call any more. The object then
        // gives up its plain pointer to the frame, and only after that is the frame deleted.
        delete s_view;
        s_external->clearOwner();
        s_external.reset();
        delete s_frame;
        setExternalsEnvironment({});
        ClassRegistry::instance().unregisterFactory(Caller::kClassId);
    }

    // Turns the asynchronous load into a blocking one with a local event loop. It also returns
    // after a failed load or after 15 seconds, so a test notices a bad load by its later checks.
    static void load(const QUrl &url)
    {
        QEventLoop loop;
        auto c = QObject::connect(s_page, &QWebEnginePage::loadFinished, &loop, [&](bool) { loop.quit(); });
        QTimer::singleShot(15000, &loop, &QEventLoop::quit);
        s_page->load(url);
        loop.exec();
        QObject::disconnect(c);
    }

    // Runs code in the page and waits for the value of its last expression. The event loop has to
    // run meanwhile, because calls from the page to the host arrive through it. After 15 seconds
    // without an answer the result is an invalid variant, which matches none of the expected
    // values.
    static QVariant js(const QString &code)
    {
        QVariant value;
        QEventLoop loop;
        s_page->runJavaScript(code, [&](const QVariant &v) {
            value = v;
            loop.quit();
        });
        QTimer::singleShot(15000, &loop, &QEventLoop::quit);
        loop.exec();
        return value;
    }

    static inline archive::MemoryResources *s_resources = nullptr;
    static inline archive::ContentArchive *s_archive = nullptr;
    static inline Pages *s_pages = nullptr;
    static inline TestFrame *s_frame = nullptr;
    static inline std::shared_ptr<Externals> s_external;
    static inline QWebEngineView *s_view = nullptr;
    static inline BridgedPage *s_page = nullptr;
};

TEST_F(PageBridgeTest, CallsOfEveryKind)
{
    struct Case
    {
        const char *code;
        QVariant expected;
    };
    // Errors arrive in the page as exceptions carrying the number a script host would give: 438
    // for an unknown member, 450 for a wrong argument count and 13 for a value of the wrong type.
    // The 'no error' text would show up if a call did not throw.
    const Case cases[] = {
        {"external.KZA", true},
        {"external.kza", true},
        {"window.external.Kza === true", true},
        {"external.FindResource('DOCS/README.TXT')", 1},
        {"external.findresource('nothing')", -1},
        {"external.GetResourceName(2)", "tools.vbs"},
        {"external.GetResourceData(1)", "read me"},
        {"external.argv(100000)", ""},
        {"external.ResizeClientTo(300, 200)", true},
        {"typeof external.MessageBox", "function"},
        {"try { external.NoSuchMember(); 'no error' } catch (e) { e.number }", 438},
        {"try { external.ResizeClientTo(1); 'no error' } catch (e) { e.number }", 450},
        {"try { external.ResizeClientTo('wide', 1); 'no error' } catch (e) { e.number }", 13},
        {"external.GetWebBrowser().LocationURL", "kzt://own.test/"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(js(QString::fromLatin1(c.code)), c.expected) << c.code;
    // Only the valid call reached the frame; the two failing ones that followed left the size
    // alone.
    EXPECT_EQ(s_frame->clientSize, QSize(300, 200));
}

TEST_F(PageBridgeTest, MessageBoxAnsweredThroughTheDialogs)
{
    auto &dialogs = s_frame->dialogService;
    dialogs.clearPrompts();
    // Answers are handed out in the order they were queued: Yes for the first box, Ok for the
    // second.
    dialogs.queueMessageAnswer(dialogs::MessageAnswer::Yes);
    dialogs.queueMessageAnswer(dialogs::MessageAnswer::Ok);
    EXPECT_EQ(js("external.MessageBox('Go on?', 'yesno', 'question', 'Ask')"), QVariant("yes"));
    EXPECT_EQ(js("external.MessageBox('hi')"), QVariant("ok"));
    // Both prompts are still there because the list was cleared just once, at the start.
    ASSERT_EQ(dialogs.prompts().size(), 2);
    EXPECT_EQ(dialogs.prompts()[0].buttons, dialogs::MessageButtons::YesNo);
    EXPECT_EQ(dialogs.prompts()[0].icon, dialogs::MessageIcon::Question);
    EXPECT_EQ(dialogs.prompts()[0].title, QStringLiteral("Ask"));
    EXPECT_EQ(dialogs.prompts()[1].title, QStringLiteral("CORVALIN"));
    EXPECT_EQ(dialogs.prompts()[1].icon, dialogs::MessageIcon::Information);
}

TEST_F(PageBridgeTest, MenuHandleWithSeparatorAndItem)
{
    // The menu is kept in a page variable, so the handle to it has to stay valid for the separate
    // call to show further down.
    EXPECT_EQ(js("window.menu = external.CreateMenu(); [menu.AddItem(''), menu.AddItem('Open')].join()"),
              QVariant("true,true"));
    // Choose "Open" in the real popup once it shows.
    QTimer chooser;
    // menu.show() does not return while the popup is open, so the choice has to come from a timer
    // that fires inside the popup's own event loop.
    QObject::connect(&chooser, &QTimer::timeout, [&] {
        // Null until the popup is up; the timer then simply tries again 20 milliseconds later.
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction *action : menu->actions()) {
            if (action->text() == QLatin1String("Open")) {
                // Return triggers the active action, so the item has to be made active before the
                // key is sent.
                menu->setActiveAction(action);
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(menu, &press);
            }
        }
        chooser.stop();
    });
    // Must be started before the call below, which blocks until something has been chosen.
    chooser.start(20);
    EXPECT_EQ(js("menu.show()"), QVariant("Open"));
    auto menus = s_page->bridge->session().handleCount();
    // The page still holds the menu, so the session must not have dropped its handle after the
    // call.
    EXPECT_GE(menus, 1u);
}

TEST_F(PageBridgeTest, LoadedScriptFunctionsAndVariables)
{
    // The lookup gives index 2, and the object made from that entry stays reachable as a page
    // variable.
    EXPECT_EQ(js("window.tools = external.LoadScript(external.FindResource('tools.vbs')); tools.Greet('World')"),
              QVariant("Hello World"));
    EXPECT_EQ(js("tools.counter"), QVariant(41));
    // The assignment goes through to the script's own variable, and reading it back makes a second
    // trip to the host.
    EXPECT_EQ(js("tools.counter = 5; tools.counter"), QVariant(5));
    // A null object reference becomes null in the page and not undefined, as the strict comparison
    // shows.
    EXPECT_EQ(js("external.LoadScript(99) === null"), QVariant(true));
}

TEST_F(PageBridgeTest, PageFunctionsCalledWhileTheHostWaits)
{
    // The function runs in the page while the host is still inside Each, and it calls the host
    // again from there. For i from 0 to 3 it returns 1, 11, 21 and 31, which add up to 64.
    EXPECT_EQ(js("var c = external.CreateObject('" + QString::fromLatin1(Caller::kClassId) + "');"
                 "c.Each(function (i) { return i * 10 + (external.KZA ? 1 : 0); }, 4)"),
              QVariant(64));
    // An exception in the page function ends the loop at the first call, and its message comes
    // back as the result.
    EXPECT_EQ(js("c.Each(function (i) { throw new Error('stop at ' + i); }, 3)"), QVariant("stop at 0"));
    // A call that ended in an exception must not leave a waiting entry behind in the session.
    EXPECT_EQ(s_page->bridge->session().waitingMembers(), 0);
}

TEST_F(PageBridgeTest, WindowShapes)
{
    // A FIFO where a picture file is expected would block the window.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray fifo = QFile::encodeName(dir.filePath("pipe.png"));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    // Kept in a variable that outlives the table, because the table stores only a pointer to its
    // characters.
    const std::string fifoCall = "external.SetWindowRgnFromImage('" + fifo.toStdString() + "')";
    struct Case
    {
        const char *code;
        bool ok;
        QRect bounds;
    };
    // The optional flag shifts a point list into frame coordinates: the browser offset (3, 20)
    // plus 2 each way gives (5, 22). A picture is shifted even with false, so a blob at (2, 2)
    // starts at (7, 24). Its 5 by 4 pixels span columns 2 to 6 and rows 2 to 5, which gives a size
    // of 4 by 3. By the same count the single pixel has no area and fails, as do two points. For
    // two.png the bounds cover just the first blob.
    const Case cases[] = {
        {"external.SetWindowRgn('0,0\\r\\n100,0\\r\\n100,100', false)", true, QRect(0, 0, 100, 100)},
        {"external.SetWindowRgn('0,0\\r\\n100,0\\r\\n100,100')", true, QRect(5, 22, 100, 100)},
        {"external.SetWindowRgn('0,0\\r\\n100,0')", false, {}},
        {"external.SetWindowRgnFromImage('one.png', false)", true, QRect(7, 24, 4, 3)},
        {"external.SetWindowRgnFromImage('two.png')", true, QRect(7, 24, 4, 3)},
        {"external.SetWindowRgnFromImage('dot.png')", false, {}},
        {"external.SetWindowRgnFromImage('  ')", false, {}},
        {fifoCall.c_str(), false, {}},
    };
    for (const Case &c : cases) {
        const int before = s_frame->regionsSet;
        EXPECT_EQ(js(QString::fromLatin1(c.code)), QVariant(c.ok)) << c.code;
        // A refused shape must not reach the frame at all, so that the window keeps the one it
        // has.
        EXPECT_EQ(s_frame->regionsSet, before + (c.ok ? 1 : 0)) << c.code;
        if (c.ok) {
            EXPECT_EQ(s_frame->region.boundingRect(), c.bounds) << c.code;
        }
    }
    // The pictures are 20 by 10, so the client area becomes 24 by 14. The failing calls at the end
    // of the table did not change it.
    EXPECT_EQ(s_frame->clientSize, QSize(24, 14)) << "the picture's size plus 4";
    ::unlink(fifo.constData());
}

TEST_F(PageBridgeTest, ResourcesCopiedAndTrayIconChosen)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.filePath("out");
    // The same entry is copied twice into one folder, first flat and then with its own folder, so
    // both files exist side by side afterwards.
    EXPECT_EQ(js("external.CopyResourceToFile(1, '" + out + "', false)"), QVariant(true));
    EXPECT_EQ(js("external.CopyResourceToFile(1, '" + out + "')"), QVariant(true));
    EXPECT_TRUE(QFileInfo::exists(out + "/readme.txt"));
    EXPECT_TRUE(QFileInfo::exists(out + "/docs/readme.txt"));

    // EnableShellTray has no result, so the trailing 1 gives the code a value that shows it ran
    // without an exception.
    EXPECT_EQ(js("external.EnableShellTray('APP.ICO', 'Tip', true); 1"), QVariant(1));
    ASSERT_FALSE(s_frame->trayIcon.isNull());
    // The icon file holds the 32-pixel image first, so getting 16 shows that the image is chosen
    // by size and not by position.
    EXPECT_EQ(s_frame->trayIcon.availableSizes().value(0), QSize(16, 16));
    EXPECT_EQ(s_frame->trayTip, QStringLiteral("Tip"));
    EXPECT_TRUE(s_frame->trayHide);
    // Passes the number 1 for the last argument, which a looser test would take for true.
    js("external.EnableShellTray('', 'Tip', 1)");
    EXPECT_TRUE(s_frame->trayIcon.isNull()) << "no icon removes it";
    EXPECT_FALSE(s_frame->trayHide) << "only exactly true hides";
}

TEST_F(PageBridgeTest, ForeignOriginsGetNothing)
{
    // The own page's foreign iframe reports what it got (loaded again once
    // the page listens).
    js("window.addEventListener('message', function (e) { window.frameAnswer = e.data; });"
       "document.querySelector('iframe').src = 'kzt://foreign.test/frame?again';");
    // The frame's message arrives at some later time, so the variable is polled every 50
    // milliseconds, up to 100 times or about 5 seconds. An answer that never comes leaves the
    // string empty and fails the comparison below.
    QString answer;
    for (int i = 0; i < 100 && answer.isEmpty(); ++i) {
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
        answer = js("window.frameAnswer || ''").toString();
    }
    EXPECT_EQ(answer, QStringLiteral("external: no such object"));

    // Now the foreign page is the main page in the same view, with the same bridge. Access has to
    // follow the origin of the page that asks, not the view it is shown in.
    load(QUrl("kzt://foreign.test/"));
    EXPECT_EQ(js("try { external.KZA; 'reached' } catch (e) { e.message }"), QVariant("external: no such object"));
    EXPECT_EQ(js("try { external.MessageBox('x'); 'reached' } catch (e) { e.message }"),
              QVariant("external: no such object"));
    // Going back shows that a refusal does not last beyond the foreign page. It also leaves the
    // shared page in its usual state for other tests.
    load(QUrl("kzt://own.test/"));
    EXPECT_EQ(js("external.KZA"), QVariant(true));
}

} // namespace
