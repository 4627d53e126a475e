// The host window against the real engine, offscreen: showing, layout,
// commands, the page-window redirections, new windows and context menus.
#include "hostpage.h"
#include "hostsettings.h"
#include "hostview.h"
#include "hostwindow.h"
#include "kzapschemehandler.h"
#include "pagewaits.h"

#include "archivetestutil.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWebEngineProfile>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include <signal.h>

using namespace lmf::host;
using lmf::archive::ContentArchive;
using lmf::archive::MemoryResources;
using lmf::archive::testing::buildArchive;

// Takes the addresses the desktop's handler would open, so no real
// browser starts.
class DesktopOpener : public QObject
{
    Q_OBJECT
public:
    // Handlers set through QDesktopServices are process-wide, one per scheme, so while this object
    // lives an address with a listed scheme that anything in the test program opens lands in
    // open() below.
    explicit DesktopOpener(const QStringList &schemes) : m_schemes(schemes)
    {
        for (const QString &scheme : m_schemes)
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~DesktopOpener() override
    {
        for (const QString &scheme : m_schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }
    // In order of arrival. Tests clear it before each step, so that an address from an earlier
    // step can't satisfy a later wait.
    QList<QUrl> opened;

public slots:
    // Found at run time by its name, the "open" given to setUrlHandler. Renaming it, or dropping
    // it from the slots, still compiles but no address arrives any more.
    void open(const QUrl &url) { opened.push_back(url); }

private:
    QStringList m_schemes;
};

namespace {

// The comma expression runs the registration during static initialisation, before main. WebEngine
// takes custom schemes only before the application object exists; a later call is ignored and the
// kzap pages would not load.
const bool schemeDeclared = (KzapSchemeHandler::registerScheme(), true);

// Names a folder and no document. The archive answers it with start.htm, which the first test sees
// by the title "Start".
const QUrl kStart("kzap://application.svr/resource/");

// A script call that holds its request until the test lets go: a page that
// loads it never completes.
struct Gate
{
    std::mutex mutex;
    std::condition_variable cv;
    // Guarded by the mutex. Once true it stays true, so a request that comes after the release
    // passes straight through.
    bool open = false;
    // Sets the flag under the lock: a waiter that has just found it false but isn't asleep yet
    // would otherwise miss the notification and sleep on.
    void release()
    {
        std::lock_guard lock(mutex);
        open = true;
        cv.notify_all();
    }
};

using lmf::test::evaluate;
using lmf::test::waitFor;

// The archive, profile and scheme handler are built once and shared by the suite; windows belong
// to a single test. A request runs from a window's page through the profile to the handler, which
// reads the archive and, for a script call, runs the callback that waits at the gate.
class HostWindowTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(schemeDeclared);
        s_gate = new Gate;
        // start.htm serves most interaction: its textarea records keydown events in window.keys,
        // and the picture and link are targets for right clicks. The picture's size comes from its
        // attributes, as pic.png holds only a signature and no image. In slow.htm the text stands
        // before the hanging script, so it can be read while the load is unfinished.
        s_resources = new MemoryResources(buildArchive(
            {{"start.htm", "<html><head><title>Start</title></head><body>"
                           "<textarea id='field'></textarea><img id='pic' src='pic.png' width='64' height='64'>"
                           "<a id='link' href='start.htm'>a link</a>"
                           "<script>window.keys = []; document.getElementById('field').addEventListener('keydown',"
                           " e => window.keys.push(e.key));</script></body></html>"},
             {"pic.png", std::string("\x89PNG\r\n\x1a\n", 8)},
             {"slow.htm", "<html><body>slow<script src='/script/hang.js?Wait'></script></body></html>"},
             {"hang.js", "function Wait() { return 'x'; }"},
             {"full.htm", "<html><body>full</body></html>"}},
            0));
        s_archive = new ContentArchive;
        ASSERT_TRUE(s_archive->open(*s_resources));
        s_profile = new QWebEngineProfile;
        // The callback blocks the thread it is called on. The slow-page test keeps processing
        // events meanwhile, so the handler has to call it away from the main thread. It captures
        // nothing and reaches the gate through the static member, which must therefore outlive the
        // handler.
        s_handler = new KzapSchemeHandler(*s_archive, [](const ScriptCallRequest &) -> std::optional<QString> {
            std::unique_lock lock(s_gate->mutex);
            s_gate->cv.wait(lock, [] { return s_gate->open; });
            return QStringLiteral("0;");
        });
        // Must come before the first window is made, since windows load their kzap address through
        // this profile.
        s_handler->install(s_profile);
    }

    // The order matters. Releasing the gate first lets a held script call return before the
    // handler is destroyed. The handler refers to the archive and the archive to the resources, so
    // they go in that order, and the gate goes last because the callback uses it.
    static void TearDownTestSuite()
    {
        s_gate->release();
        delete s_handler;
        delete s_profile;
        delete s_archive;
        delete s_resources;
        delete s_gate;
    }

    // Deletes the windows after each test and so before the suite's profile: a page must not
    // outlive the profile it uses. A window opened by page script isn't in the list and has to end
    // by itself.
    void TearDown() override
    {
        for (HostWindow *w : m_windows)
            delete w;
        m_windows.clear();
    }

    // Returns without processing events, so the caller can still look at the window before it is
    // shown, attach spies or ask for full screen. The fixture owns the result.
    HostWindow *makeWindow(const QUrl &url)
    {
        auto *w = new HostWindow(url, false, s_profile);
        m_windows.push_back(w);
        return w;
    }

    // Processes events until the first document has brought the window up. It uses EXPECT because
    // a fatal ASSERT can't be used in a function that returns a value; after a timeout the test
    // fails but still gets its window.
    HostWindow *shownWindow()
    {
        HostWindow *w = makeWindow(kStart);
        EXPECT_TRUE(waitFor([w] { return w->isShown() && w->isVisible(); }));
        return w;
    }

    static inline Gate *s_gate = nullptr;
    static inline MemoryResources *s_resources = nullptr;
    static inline ContentArchive *s_archive = nullptr;
    static inline QWebEngineProfile *s_profile = nullptr;
    static inline KzapSchemeHandler *s_handler = nullptr;
    // Filled by makeWindow and emptied by TearDown; a test must not delete these windows itself.
    std::vector<HostWindow *> m_windows;
};

TEST_F(HostWindowTest, ShowsWhenTheFirstDocumentCompletes)
{
    HostWindow *w = makeWindow(kStart);
    // Checked before any event is processed: the window starts hidden with its timer running, and
    // the finished load then shows it and stops the timer.
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(w->showTimerActive());
    QSignalSpy loaded(w->page(), &QWebEnginePage::loadFinished);
    ASSERT_TRUE(waitFor([&] { return loaded.count() > 0; }));
    ASSERT_TRUE(waitFor([w] { return w->isVisible(); }));
    EXPECT_TRUE(w->isShown());
    EXPECT_FALSE(w->showTimerActive());
    EXPECT_EQ(w->windowTitle().toStdString(), "Start");
    // Centred on the desktop.
    const QRect desktop = w->screen()->availableGeometry();
    // One pixel of tolerance, because QRect::center rounds down for even widths and the two
    // centres can be rounded differently.
    EXPECT_LE(std::abs(w->frameGeometry().center().x() - desktop.center().x()), 1);
}

TEST_F(HostWindowTest, APageThatNeverCompletesIsShownByTheTimer)
{
    HostWindow *w = makeWindow(QUrl("kzap://application.svr/resource/slow.htm"));
    QSignalSpy loaded(w->page(), &QWebEnginePage::loadFinished);
    QSignalSpy shown(w, &HostWindow::shownChanged);
    ASSERT_TRUE(w->showTimerActive());
    // 24 × 3600 × 1000 is 86,400,000 ms, a whole day, so if the window does show during the checks
    // below, the timer can't be the cause.
    w->restartShowTimer(24 * 3600 * 1000); // held back while the page comes
    // Nothing before the timer shows it: not the load's start, its first
    // answer nor the part of the page that came.
    ASSERT_TRUE(waitFor([&] {
        return lmf::test::evaluate(w->page(), QStringLiteral("document.body ? document.body.textContent : ''"))
            .toString()
            .startsWith(QStringLiteral("slow"));
    }));
    // Gives work already posted its turn; a show that was only queued would otherwise slip past
    // the two checks below.
    ASSERT_TRUE(lmf::test::settle());
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(shown.count(), 0);

    // Replaces the day-long wait with one that runs out at the next turn of the event loop.
    w->restartShowTimer(0);
    ASSERT_TRUE(waitFor([&] { return shown.count() > 0; }));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(loaded.count(), 0); // still loading: the timer showed it
}

TEST_F(HostWindowTest, FullScreenRequestedBeforeShowingAppliesWhenShown)
{
    HostWindow *w = makeWindow(QUrl("kzap://application.svr/resource/full.htm"));
    // Asked while the window is hidden, the request is only remembered: pending is true and the
    // full-screen state still false. Showing the window then applies it.
    w->fullScreenClient();
    EXPECT_TRUE(w->fullScreenPending());
    EXPECT_FALSE(w->isFullScreenClient());
    ASSERT_TRUE(waitFor([w] { return w->isVisible() && w->isFullScreenClient(); }));
    const QRect screen = w->screen()->geometry();
    // The browser area gets its final size some events after the state has changed, so the size
    // needs a wait of its own.
    ASSERT_TRUE(waitFor([&] { return w->browser()->geometry().size() == screen.size(); }));
    // Compared in global coordinates, since a browser area of the right size could still be
    // shifted by a frame or margin.
    EXPECT_EQ(QRect(w->browser()->mapToGlobal(QPoint(0, 0)), w->browser()->size()), screen);
    EXPECT_FALSE(w->statusLine()->isVisible());
}

TEST_F(HostWindowTest, StatusLineLayoutAndResizeClientTo)
{
    HostWindow *w = shownWindow();
    EXPECT_GT(w->statusGap(), 0);
    w->showStatusLine(false);
    EXPECT_FALSE(w->statusLine()->isVisible());
    // With the status line hidden the browser area takes the whole window, the gap included.
    EXPECT_EQ(w->browser()->geometry(), w->rect());

    w->showStatusLine(true);
    // The size asked for is that of the browser area. The window itself becomes higher, by the gap
    // and the status line.
    ASSERT_TRUE(w->resizeClientTo(640, 480));
    ASSERT_TRUE(waitFor([w] { return w->browser()->size() == QSize(640, 480); }));
    const QRect status = w->statusLine()->geometry();
    // The browser area fills rows 0 to 479, so row 480 is the first below it. With a gap of 3, for
    // instance, the status line would start at row 483.
    EXPECT_EQ(status.top(), 480 + w->statusGap());
    EXPECT_EQ(status.bottom(), w->rect().bottom());
    EXPECT_EQ(status.width(), 640);
    // A negative size is refused with false, unlike one that is too large, which is cut down and
    // accepted.
    EXPECT_FALSE(w->resizeClientTo(-1, 100));
}

TEST_F(HostWindowTest, StatusTextAndTitleFollowThePage)
{
    HostWindow *w = shownWindow();
    // Both status texts are set in one script. The wait is for the last one, so it doesn't matter
    // whether the first is seen on the way.
    evaluate(w->page(), QStringLiteral("window.status = 'first'; window.status = 'second'; document.title = 'Renamed'"));
    ASSERT_TRUE(waitFor([w] { return w->statusText() == QLatin1String("second"); }));
    ASSERT_TRUE(waitFor([w] { return w->windowTitle() == QLatin1String("Renamed"); }));
    w->setStatusText(QString());
    EXPECT_TRUE(w->statusText().isEmpty());
}

TEST_F(HostWindowTest, AboutCommandIsRemovedOnce)
{
    HostWindow *w = shownWindow();
    ASSERT_TRUE(w->hasAboutCommand());
    EXPECT_EQ(w->trayMenu()->actions().size(), 4); // Open Window, Exit, separator, About
    EXPECT_EQ(w->statusMenu()->actions().size(), 1);
    // Called twice on purpose: the second call must find nothing to remove and leave Open Window
    // and Exit alone. The first takes the separator along with the command, so the tray menu goes
    // from four entries to two.
    w->removeAboutCommand();
    w->removeAboutCommand();
    // Lets removals that were left to the event loop happen before the menus are counted.
    QCoreApplication::processEvents();
    EXPECT_FALSE(w->hasAboutCommand());
    // Fatal on a mismatch, because the next lines index the first two entries.
    ASSERT_EQ(w->trayMenu()->actions().size(), 2);
    EXPECT_EQ(w->trayMenu()->actions()[0]->text().toStdString(), "Open Window");
    EXPECT_EQ(w->trayMenu()->actions()[1]->text().toStdString(), "Exit");
    EXPECT_TRUE(w->statusMenu()->actions().isEmpty());
}

TEST_F(HostWindowTest, F1AndAboutOpenTheirDocumentsWithTheDesktopsHandler)
{
    HostWindow *w = shownWindow();
    // Has to stand before the first F1, or a real browser could start. The handlers are taken off
    // again when the test ends.
    DesktopOpener desktop({QStringLiteral("file"), QStringLiteral("https")});
    const QString builtIn = QStringLiteral(LMF_HOST_HELP_DOCUMENT);
    ASSERT_EQ(HostSettings::helpDocument(), builtIn);
    const QDir programFolder(QCoreApplication::applicationDirPath());
    // A drive letter parses as a scheme of one character, so a scheme of length 0 or 1 means a
    // path and a longer one a URL: "https" has five characters.
    const bool builtInIsPath = QUrl(builtIn).scheme().size() <= 1;
    // The test program's folder holds no help, as a packed program's does
    // not: our own help pages come from the host's program folder.
    QUrl builtInOpened = builtInIsPath ? QUrl() : QUrl(builtIn);
#ifdef LMF_HELP_IN_PROGRAM_FOLDER
    if (builtInIsPath) { // our own help page, copied into the built program folder
        EXPECT_TRUE(QFile::exists(QDir(QStringLiteral(LMF_PROGRAM_DIR)).filePath(builtIn))) << qPrintable(builtIn);
        builtInOpened = QUrl::fromLocalFile(QDir(QStringLiteral(LMF_PROGRAM_DIR)).filePath(builtIn));
    }
#endif
    // An empty expected address means that nothing may open; missing then tells whether the status
    // line has to say so. The entry at index 3 also serves as the barrier in the loop below, so
    // new cases belong at the end or that index must change with them.
    const struct
    {
        QString document;
        QUrl expected;
        bool missing;
    } cases[] = {
        {builtIn, builtInOpened, builtInOpened.isEmpty()},
        {QStringLiteral("manual\\start.htm"), QUrl(), true},
        {QStringLiteral("/usr/share/doc/demo/help.htm"), QUrl::fromLocalFile("/usr/share/doc/demo/help.htm"), false},
        {QStringLiteral("https://help.example.invalid/start.htm?page=1"),
         QUrl("https://help.example.invalid/start.htm?page=1"), false},
        {QString(), QUrl(), false}, // no help document: F1 does nothing
    };
    // F1 typed while the page has the focus, as a user presses it.
    w->activateWindow();
    // Keys and clicks have to go to the focus proxy, the engine's input widget inside the view;
    // the page doesn't receive those sent to the view itself.
    QWidget *target = w->browser()->focusProxy();
    ASSERT_NE(target, nullptr);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.document.toStdString());
        ASSERT_TRUE(HostSettings::setHelpDocument(c.document));
        desktop.opened.clear();
        // Removes the message of an earlier case, which would otherwise pass for this one's
        // answer.
        w->setStatusText(QString());
        target->setFocus();
        QTest::keyClick(target, Qt::Key_F1);
        if (c.expected.isEmpty()) {
            // Answered at once in the status line. A second F1 with a
            // document goes the same way after it: once that one has opened,
            // the first would have opened before it.
            if (c.missing)
                EXPECT_TRUE(w->statusText().startsWith(QStringLiteral("No help is installed"))) << qPrintable(w->statusText());
            else
                EXPECT_TRUE(w->statusText().isEmpty());
            // A document known to open. If F1 without a document had opened something, the list
            // would hold that address first and the comparison with exactly one entry would fail.
            const auto &barrier = cases[3];
            ASSERT_TRUE(HostSettings::setHelpDocument(barrier.document));
            QTest::keyClick(target, Qt::Key_F1);
            ASSERT_TRUE(waitFor([&] { return !desktop.opened.isEmpty(); }, 5000));
            EXPECT_EQ(desktop.opened, QList<QUrl>{barrier.expected}) << "F1 without a document opened something";
            // Undoes the barrier's setting. After the last case this leaves the document empty,
            // which the check that a refused document changes nothing relies on.
            ASSERT_TRUE(HostSettings::setHelpDocument(c.document));
            continue;
        }
        ASSERT_TRUE(waitFor([&] { return !desktop.opened.isEmpty(); }, 5000));
        EXPECT_EQ(desktop.opened.size(), 1);
        EXPECT_EQ(desktop.opened.at(0), c.expected) << qPrintable(desktop.opened.at(0).toString());
    }
    // One character over the limit, so it has to be refused.
    EXPECT_FALSE(HostSettings::setHelpDocument(QString(HostSettings::kMaxHelpDocument + 1, QLatin1Char('x'))));
    EXPECT_TRUE(HostSettings::helpDocument().isEmpty()) << "a refused document changes nothing";
    // The setting is shared by the whole process and later tests expect the built-in document.
    HostSettings::setHelpDocument(builtIn);
    EXPECT_TRUE(w->isVisible());

    // "About Corvalin" from the status line's menu: the about address, a page
    // of the program folder unless the build names a URL.
    const QString about = QStringLiteral(LMF_HOST_ABOUT_URL);
    ASSERT_EQ(w->statusMenu()->actions().size(), 1);
    desktop.opened.clear();
    // Fires the command as a click on the entry would, without opening the menu.
    w->statusMenu()->actions().at(0)->trigger();
#ifdef LMF_HELP_IN_PROGRAM_FOLDER
    if (QUrl(about).scheme().size() <= 1) {
        ASSERT_TRUE(waitFor([&] { return !desktop.opened.isEmpty(); }, 5000));
        EXPECT_EQ(desktop.opened.at(0), QUrl::fromLocalFile(QDir(QStringLiteral(LMF_PROGRAM_DIR)).filePath(about)));
    }
#endif
    if (QUrl(about).scheme().size() > 1) {
        ASSERT_TRUE(waitFor([&] { return !desktop.opened.isEmpty(); }, 5000));
        EXPECT_EQ(desktop.opened.at(0), QUrl(about));
    }
}

// F12 opens the engine's developer tools only when the environment asks
// for them; page console messages go to standard error only then.
TEST_F(HostWindowTest, F12OpensDeveloperToolsOnlyWhenAsked)
{
    // The environment belongs to the whole process, so the old value is put back at the end. A
    // null array means the variable was not set, which differs from set but empty.
    const QByteArray saved = qgetenv("CORVALIN_DEVTOOLS");
    for (bool asked : {false, true}) {
        SCOPED_TRACE(asked);
        if (asked)
            qputenv("CORVALIN_DEVTOOLS", "1");
        else
            qunsetenv("CORVALIN_DEVTOOLS");
        // CORVALIN_DEBUG set to 1 also turns the console output on, so the expected value takes in
        // the environment the test was started with.
        EXPECT_EQ(HostSettings::pageConsoleToStandardError(), asked || qgetenv("CORVALIN_DEBUG") == "1");
        // A new window for each round, made after the variable has changed, so nothing carries
        // over from the round before.
        HostWindow *w = shownWindow();
        w->activateWindow();
        QWidget *target = w->browser()->focusProxy();
        ASSERT_NE(target, nullptr);
        target->setFocus();
        QTest::keyClick(target, Qt::Key_F12);
        if (asked) {
            ASSERT_TRUE(waitFor([&] { return w->devToolsWindow() && w->devToolsWindow()->isVisible(); }, 5000));
            EXPECT_NE(w->page()->devToolsPage(), nullptr);
        } else {
            // No signal tells that nothing was opened, so the test waits a fixed 200 ms before it
            // looks.
            QTest::qWait(200);
            EXPECT_EQ(w->devToolsWindow(), nullptr);
            EXPECT_EQ(w->page()->devToolsPage(), nullptr);
        }
    }
    if (saved.isNull())
        qunsetenv("CORVALIN_DEVTOOLS");
    else
        qputenv("CORVALIN_DEVTOOLS", saved);
}

TEST_F(HostWindowTest, EnterAndEscapeTypedInAFormFieldReachTheField)
{
    HostWindow *w = shownWindow();
    w->activateWindow();
    // Focus is needed twice: here the page's element gets it, and below the engine's widget.
    // Without both, the typed keys would not reach the textarea.
    evaluate(w->page(), QStringLiteral("document.getElementById('field').focus()"));
    QWidget *target = w->browser()->focusProxy();
    ASSERT_NE(target, nullptr);
    target->setFocus();
    QTest::keyClick(target, Qt::Key_A);
    QTest::keyClick(target, Qt::Key_Return);
    QTest::keyClick(target, Qt::Key_B);
    QTest::keyClick(target, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] {
        return evaluate(w->page(), QStringLiteral("window.keys.join(',')")).toString() == QLatin1String("a,Enter,b,Escape");
    })) << qPrintable(evaluate(w->page(), QStringLiteral("window.keys.join(',')")).toString());
    // Enter has put a line break between the letters and Escape has changed nothing. The window
    // staying visible shows that neither key was taken as a dialog's OK or Cancel.
    EXPECT_EQ(evaluate(w->page(), QStringLiteral("document.getElementById('field').value")).toString().toStdString(),
              "a\nb");
    EXPECT_TRUE(w->isVisible());
}

TEST_F(HostWindowTest, PageScriptMovesResizesAndClosesTheHostWindow)
{
    HostWindow *w = shownWindow();
    // The calls take effect on the host window's frame and not at once, hence a wait after each.
    // The relative ones build on the state before: (10, 20) moved by (5, -5) gives (15, 15), and
    // 500 × 400 resized by (-100, 20) gives 400 × 420.
    evaluate(w->page(), QStringLiteral("window.moveTo(10, 20)"));
    ASSERT_TRUE(waitFor([w] { return w->frameGeometry().topLeft() == QPoint(10, 20); }));
    evaluate(w->page(), QStringLiteral("window.moveBy(5, -5)"));
    ASSERT_TRUE(waitFor([w] { return w->frameGeometry().topLeft() == QPoint(15, 15); }));
    evaluate(w->page(), QStringLiteral("window.resizeTo(500, 400)"));
    ASSERT_TRUE(waitFor([w] { return w->frameGeometry().size() == QSize(500, 400); }));
    evaluate(w->page(), QStringLiteral("window.resizeBy(-100, 20)"));
    ASSERT_TRUE(waitFor([w] { return w->frameGeometry().size() == QSize(400, 420); }));
    evaluate(w->page(), QStringLiteral("window.resizeTo(0, 300)")); // ignored
    // A move asked after it takes the same way: once it is done, the resize
    // would have been.
    evaluate(w->page(), QStringLiteral("window.moveTo(12, 22)"));
    ASSERT_TRUE(waitFor([w] { return w->frameGeometry().topLeft() == QPoint(12, 22); }));
    EXPECT_EQ(w->frameGeometry().size(), QSize(400, 420));

    // Closing from the page both hides the window and reports its end, exactly once.
    QSignalSpy exited(w, &HostWindow::exited);
    evaluate(w->page(), QStringLiteral("window.close()"));
    ASSERT_TRUE(waitFor([&] { return exited.count() == 1; }));
    EXPECT_FALSE(w->isVisible());
}

// A page process that dies (killed here as the system might) is loaded
// again from the page's last address; the third death within a minute is
// shown and the window stops trying.
TEST_F(HostWindowTest, ACrashedPageIsLoadedAgainUntilItDiesThreeTimesAMinute)
{
    HostWindow *w = shownWindow();
    // Deliberately not the window's start address: a reload that went back to the start page would
    // fail the address check below.
    const QUrl address = QUrl("kzap://application.svr/resource/full.htm");
    w->page()->load(address);
    ASSERT_TRUE(waitFor([&] { return evaluate(w->page(), "document.body && document.body.textContent").toString() == "full"; }));
    // All the deaths have to fall within one minute for the last to count as the final one, so
    // long waits added in this loop could change the outcome.
    for (int death = 1; death <= HostWindow::kMaxCrashes; ++death) {
        SCOPED_TRACE(death);
        // A mark on the page's global object, which is lost with its process. Finding it gone in a
        // completed document proves that the page was really loaded again.
        evaluate(w->page(), "window.before = true");
        // The pid is 0 while no page process runs, and kill with 0 would signal the test's own
        // process group.
        ASSERT_TRUE(waitFor([&] { return w->page()->renderProcessPid() > 0; }));
        // Made before the kill, so the signal can't be missed.
        QSignalSpy ended(w->page(), &QWebEnginePage::renderProcessTerminated);
        ASSERT_EQ(::kill(pid_t(w->page()->renderProcessPid()), SIGKILL), 0);
        // wait() only notices a signal that comes after it is called, so one that has already
        // arrived is looked for first.
        ASSERT_TRUE(ended.count() > 0 || ended.wait(10000));
        if (death < HostWindow::kMaxCrashes) {
            EXPECT_EQ(w->statusText(), QString::fromLatin1(HostWindow::kCrashReloadText));
            EXPECT_FALSE(w->pageFailed());
            ASSERT_TRUE(waitFor([&] {
                return evaluate(w->page(), "!window.before && document.readyState === 'complete'").toBool();
            }, 30000)) << w->page()->url().toString().toStdString() << " pid " << w->page()->renderProcessPid();
            EXPECT_EQ(w->page()->url(), address);
        } else {
            EXPECT_EQ(w->statusText(), QString::fromLatin1(HostWindow::kCrashFailedText));
            EXPECT_TRUE(w->pageFailed());
        }
    }
}

// Sizes past what the screens can show would cost gigabytes of backing
// store; every way of sizing stops at a few times the virtual desktop.
TEST_F(HostWindowTest, HugeSizesAreHeldToTheScreens)
{
    HostWindow *w = shownWindow();
    const QSize most = HostWindow::maximumClientSize();
    // Makes sure that 40000 really lies above the limit; on larger screens the steps below would
    // prove nothing.
    ASSERT_LT(most.width(), 40000);
    ASSERT_TRUE(w->resizeClientTo(40000, 40000));
    ASSERT_TRUE(waitFor([&] { return w->size().width() >= most.width(); }));
    // The limit applies to the whole window without its frame, status line included, and not to
    // the browser area alone.
    EXPECT_EQ(w->size(), most);
    // Shrinks the window again; at full size the next wait would be satisfied before the call had
    // any effect.
    w->resizeClientTo(300, 200);
    ASSERT_TRUE(waitFor([&] { return w->browser()->size() == QSize(300, 200); }));

    // The last call passes the largest 32-bit int, where adding a margin before applying the limit
    // would overflow.
    for (const char *call : {"window.resizeTo(40000, 40000)", "window.resizeBy(40000, 40000)",
                             "window.resizeTo(2147483647, 2147483647)"}) {
        SCOPED_TRACE(call);
        evaluate(w->page(), QString::fromLatin1(call));
        ASSERT_TRUE(waitFor([&] { return w->size().width() >= most.width(); }));
        EXPECT_EQ(w->size(), most);
        w->resizeClientTo(300, 200);
        ASSERT_TRUE(waitFor([&] { return w->browser()->size() == QSize(300, 200); }));
    }
}

TEST_F(HostWindowTest, AForeignPageGetsNoRedirections)
{
    HostWindow *w = shownWindow();
    // A known position, so that any move by the foreign page shows in the comparison below.
    w->moveTo(30, 40);
    QSignalSpy loaded(w->page(), &QWebEnginePage::loadFinished);
    // The second argument makes the content count as coming from that address without any network
    // request.
    w->page()->setHtml(QStringLiteral("<html><body>foreign</body></html>"), QUrl("http://foreign.invalid/"));
    ASSERT_TRUE(waitFor([&] { return loaded.count() > 0; }));
    // A built-in function turns into text containing "native code", while a function replaced by
    // script shows its source. That tells whether the redirections are in place.
    EXPECT_TRUE(evaluate(w->page(), QStringLiteral("String(window.moveTo)")).toString().contains(
        QStringLiteral("native code")));
    // Even the host's own call text, sent by hand, is refused from there.
    QSignalSpy exited(w, &HostWindow::exited);
    // Builds the same text the redirected functions send, the marker followed by a JSON array;
    // arg() fills in both places of %1. A refusal must therefore rest on where the page comes from
    // and not on the text.
    evaluate(w->page(), QStringLiteral("prompt('%1' + JSON.stringify(['moveTo', 1, 2])); "
                                       "prompt('%1' + JSON.stringify(['close'])); window.moveTo(3, 4); 0")
                            .arg(HostPage::windowCallMarker()));
    // The prompts were answered before the script ended; what they would
    // have asked of the window was done then or posted.
    ASSERT_TRUE(lmf::test::settle());
    EXPECT_EQ(w->frameGeometry().topLeft(), QPoint(30, 40));
    EXPECT_EQ(exited.count(), 0);
    // Back in own content the redirections return.
    EXPECT_FALSE(evaluate(w->page(), QStringLiteral("0")).isNull());
    w->page()->load(kStart);
    // The spy has already counted the foreign page's load, so the start page is the second.
    ASSERT_TRUE(waitFor([&] { return loaded.count() > 1; }));
    EXPECT_FALSE(evaluate(w->page(), QStringLiteral("String(window.moveTo)")).toString().contains(
        QStringLiteral("native code")));
}

TEST_F(HostWindowTest, WindowOpenGivesAModelessSecondWindow)
{
    HostWindow *w = shownWindow();
    QSignalSpy opened(w, &HostWindow::newWindowOpened);
    // The trailing 0 gives the script a plain result in place of the new window's object.
    evaluate(w->page(), QStringLiteral("window.open('full.htm'); 0"));
    ASSERT_TRUE(waitFor([&] { return opened.count() == 1; }));
    // The signal carries the new window, which is already shown when the signal arrives; the
    // checks that follow need no wait.
    auto *second = opened.at(0).at(0).value<HostWindow *>();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->isModeless());
    EXPECT_TRUE(second->isShown());
    EXPECT_TRUE(second->isVisible());
    ASSERT_TRUE(waitFor([&] {
        return evaluate(second->page(), QStringLiteral("document.body ? document.body.textContent : ''")).toString()
               == QLatin1String("full");
    }));
    // Its close ends only that window.
    QSignalSpy secondExited(second, &HostWindow::exited);
    // Turns null when the window is destroyed. The second window deletes itself after closing, and
    // as it isn't in m_windows TearDown won't delete it again.
    QPointer<HostWindow> guard(second);
    evaluate(second->page(), QStringLiteral("window.close()"));
    ASSERT_TRUE(waitFor([&] { return guard.isNull(); }));
    EXPECT_TRUE(w->isVisible());
}

TEST_F(HostWindowTest, ContextMenusFollowTheAllowedMask)
{
    HostWindow *w = shownWindow();
    w->activateWindow();
    // Carries the kind of menu and whether the mask allows it, and is sent for refused menus too,
    // so a refusal can be told from a click that never arrived.
    QSignalSpy decided(w->browser(), &HostView::contextMenuDecided);
    QWidget *target = w->browser()->focusProxy();
    ASSERT_NE(target, nullptr);
    // Asks the page where the element lies and clicks 5 pixels inside its top left corner. Page
    // coordinates serve as widget coordinates here, with the page neither scrolled nor zoomed.
    auto rightClickAt = [&](const QString &id) {
        const QVariantList r = evaluate(w->page(), QStringLiteral("(() => { const b = document.getElementById('%1')"
                                                                  ".getBoundingClientRect(); return [b.x + 5, b.y + 5]; })()")
                                                       .arg(id))
                                   .toList();
        const QPoint at(r.value(0).toInt(), r.value(1).toInt());
        const int before = int(decided.count());
        QTest::mouseClick(target, Qt::RightButton, {}, at);
        const bool arrived = waitFor([&] { return decided.count() > before; }, 5000);
        // Close whatever menu opened.
        for (QWidget *popup = QApplication::activePopupWidget(); popup; popup = QApplication::activePopupWidget())
            popup->close();
        // Empty after a timeout, so the caller's check for two values fails before anything is
        // indexed.
        return arrived ? decided.last() : QList<QVariant>{};
    };
    // Bit n allows kind n. The mask is 2, so kind 1, the picture, passes, while kind 5, the link,
    // would need bit 5, or 32.
    w->setAllowedContextMenus(1u << 1); // images only
    QList<QVariant> onPicture = rightClickAt(QStringLiteral("pic"));
    ASSERT_EQ(onPicture.size(), 2);
    EXPECT_EQ(onPicture[0].toInt(), 1);
    EXPECT_TRUE(onPicture[1].toBool());
    QList<QVariant> onLink = rightClickAt(QStringLiteral("link"));
    ASSERT_EQ(onLink.size(), 2);
    EXPECT_EQ(onLink[0].toInt(), 5);
    EXPECT_FALSE(onLink[1].toBool());
    // No bit set refuses every kind, yet the textarea is still recognised as kind 2.
    w->setAllowedContextMenus(0);
    QList<QVariant> onField = rightClickAt(QStringLiteral("field"));
    ASSERT_EQ(onField.size(), 2);
    EXPECT_EQ(onField[0].toInt(), 2);
    EXPECT_FALSE(onField[1].toBool());
}

TEST_F(HostWindowTest, WithoutATrayTheCloseButtonEndsAndTheWindowNeverHides)
{
    HostWindow *w = shownWindow();
    // With a tray present enableTray could succeed and the expectations below would not hold.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        GTEST_SKIP() << "a tray exists here";
    // A plain pixmap stands in when the application has no icon, so a missing icon can't be the
    // reason for the refusal.
    EXPECT_FALSE(w->enableTray(QApplication::windowIcon().isNull() ? QIcon(QPixmap(16, 16)) : QApplication::windowIcon(),
                               QStringLiteral("tip"), true));
    EXPECT_FALSE(w->trayActive());
    EXPECT_TRUE(w->isVisible());
    QSignalSpy exited(w, &HostWindow::exited);
    // Without an active tray there is nothing to bring a hidden window back, so closing has to end
    // it.
    w->close();
    ASSERT_TRUE(waitFor([&] { return exited.count() == 1; }));
}

} // namespace

#include "tst_hostwindow.moc"
