// The script host object in the host program: a window's `external` acting
// on that window and answering through its dialogs (in this process), and a
// really packaged program whose page calls `external` (in a child process).
#include "hostapplication.h"
#include "hostpage.h"
#include "hostview.h"
#include "hostwindow.h"
#include "kzapschemehandler.h"
#include "pagewaits.h"
#include "scripteddialogservice.h"
#include "sitewindowdialogs.h"
#include "windowexternals.h"

#include "archivetestutil.h"
#include "demoappfiles.h"
#include "classregistry.h"
#include "externals.h"
#include "scriptsupport.h"
#include "menuex.h"

#include <QDir>
#include <QPointer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineProfile>

#include <gtest/gtest.h>

using namespace lmf::host;
using lmf::archive::MemoryResources;
using lmf::archive::testing::buildArchive;
using lmf::dialogs::MessageAnswer;
using lmf::dialogs::MessageButtons;
using lmf::dialogs::MessageIcon;
using lmf::dialogs::ScriptedDialogService;

namespace {

const bool schemeDeclared = (KzapSchemeHandler::registerScheme(), true);

const char kBridgeMark[] = "\\u0001lmf-external\\u0001";

using lmf::test::evaluate;
using lmf::test::waitFor;

// Answers every request with kSize bytes, in pieces, then closes.
class BodyServer : public QObject
{
public:
    // Has to stay a multiple of 50000, because the reply loop writes whole pieces of that length:
    // 200000 gives four. Any other size would send more bytes than Content-Length announces.
    static constexpr int kSize = 200000;
    BodyServer()
    {
        // Port 0 lets the system pick a free port; url() asks the server for the one it got.
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting connections, so the loop
            // takes them until none is left.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    // Nothing is sent until the blank line that ends the request headers has been
                    // seen. The request itself is not examined, so any path gets the same body.
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(kSize)
                                  + "\r\nConnection: close\r\n\r\n");
                    for (int at = 0; at < kSize; at += 50000)
                        socket->write(QByteArray(50000, 'x'));
                    // Qt closes the socket only after the bytes still queued have been written, so
                    // the large body is not cut off here.
                    socket->disconnectFromHost();
                });
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/data").arg(m_server.serverPort()); }

private:
    QTcpServer m_server;
};

// A host with the script host object wired in as the program does it: its
// own profile, owner-less dialogs, and scripted dialogs for every window
// (the newest window's kept in windowDialogs). The process-wide parts are
// undone at the end, whether or not the test got there.
struct ExternalsHost
{
    ExternalsHost()
    {
        lmf::externals::registerScriptSupport();
        // The callback captures `this` and runs later, whenever a window needs its dialogs, so
        // this object has to stay at one address for as long as the externals are installed.
        installHostExternals(host, nullptr, &ownerless, [this](QWidget *) {
            auto dialogs = std::make_unique<ScriptedDialogService>();
            // A borrowed pointer: ownership leaves with the return value. It is valid only while
            // the receiver keeps the dialogs alive.
            windowDialogs = dialogs.get();
            return dialogs;
        });
    }
    // A destructor's body runs before the members are destroyed, so the externals are removed
    // while the host, the profile and the dialogs still exist.
    ~ExternalsHost() { removeHostExternals(); }
    // A copy would leave the installed callback pointing at the first object. Declaring these also
    // suppresses the implicit moves.
    ExternalsHost(const ExternalsHost &) = delete;
    ExternalsHost &operator=(const ExternalsHost &) = delete;

    ScriptedDialogService ownerless;
    // Null until a first window is made, and replaced with each further one. Once a page has
    // opened a second window, the prompts of the first can no longer be reached through it.
    ScriptedDialogService *windowDialogs = nullptr;
    QWebEngineProfile profile;
    // Declared last because its initialiser uses `ownerless` and `profile`; members are built in
    // this order and destroyed in reverse.
    HostApplication host{ownerless, &profile};
};

// Asks the process-wide registry to make the object and drops it straight away; only success or
// failure counts. The test calls this during the host's life and again after it.
bool createsExternals()
{
    return lmf::automation::ClassRegistry::instance()
        .create(QString::fromLatin1(lmf::externals::Externals::kClassId))
        .ok();
}

// One window is taken through all the stages in order, and later stages rely on earlier ones: the
// mask of 5 is compared again after the second window has its own, and the foreign document
// replaces the page only when the checks on own content are done. Moving a stage means checking
// what it leaves behind.
TEST(HostExternals, WindowExternalActsOnItsWindowAndOnlyForOwnContent)
{
    ASSERT_TRUE(schemeDeclared);
    MemoryResources resources = buildArchive(
        {
            {"index.htm", "<html><head><title>Own</title></head><body>own</body></html>"},
            {"tools.vbs", "Function Greet(who)\n  Greet = \"Hello \" & who\nEnd Function\n"
                          "Function Host(a)\n  Host = CStr(external.KZA) & \":\" & a\nEnd Function\n"},
        },
        0);
    {
        ExternalsHost setup;
        HostApplication &host = setup.host;
        ASSERT_EQ(host.start(&resources), 0);
        EXPECT_TRUE(createsExternals()) << "registered at startup";
        EXPECT_TRUE(lmf::automation::ClassRegistry::instance()
                        .create(QString::fromLatin1(lmf::externals::MenuEx::kClassId))
                        .ok());

        HostWindow *w = host.createMainWindow();
        ASSERT_NE(WindowExternals::of(*w), nullptr);
        ASSERT_NE(setup.windowDialogs, nullptr);
        EXPECT_EQ(WindowExternals::of(*w)->external()->owner(), w);
        ASSERT_TRUE(waitFor([&] { return w->isVisible() && w->windowTitle() == QLatin1String("Own"); }));

        // Calls of every kind through the page bridge, case-blind.
        const struct
        {
            const char *code;
            // FindResource answers with the zero-based position in the archive, so tools.vbs,
            // packed second, is 1. The comparison is between QVariants, so the kind of value
            // matters as well as its content.
            QVariant expected;
        } calls[] = {
            {"external.kza", true},
            {"external.FINDRESOURCE('TOOLS.VBS')", 1},
            {"external.argv(0).length > 0", true},
            {"external.LoadScript(external.FindResource('tools.vbs')).Greet('w')", "Hello w"},
            {"external.CreateMenu().AddItem('Open')", true},
            {"external.GetWebBrowser().LocationURL", "kzap://application.svr/resource/"},
        };
        for (const auto &c : calls)
            EXPECT_EQ(evaluate(w, QString::fromLatin1(c.code)), c.expected) << c.code;

        // Message boxes go through the window's dialogs.
        setup.windowDialogs->queueMessageAnswer(MessageAnswer::Yes);
        // The button and icon words are accepted in another letter case and with blanks around
        // them; the recorded prompt below shows what they were understood as.
        EXPECT_EQ(evaluate(w, "external.MessageBox('Proceed?', ' yesno ', 'Question', 'Title')").toString(), "yes");
        EXPECT_EQ(evaluate(w, "external.messagebox('hi')").toString(), "cancel") << "closed without an answer";
        ASSERT_EQ(setup.windowDialogs->prompts().size(), 2);
        const auto &asked = setup.windowDialogs->prompts().at(0);
        EXPECT_EQ(asked.text, "Proceed?");
        EXPECT_EQ(asked.title, "Title");
        EXPECT_EQ(asked.buttons, MessageButtons::YesNo);
        EXPECT_EQ(asked.icon, MessageIcon::Question);
        // The second call gave only a text, so these three checks fix the defaults for title,
        // buttons and icon.
        const auto &plain = setup.windowDialogs->prompts().at(1);
        EXPECT_EQ(plain.title, "CORVALIN");
        EXPECT_EQ(plain.buttons, MessageButtons::Ok);
        EXPECT_EQ(plain.icon, MessageIcon::Information);
        EXPECT_TRUE(setup.ownerless.prompts().isEmpty()) << "the window's own dialogs, not the process's";

        // The window members act on this window.
        EXPECT_EQ(evaluate(w, "external.ResizeClientTo(640, 480)"), QVariant(true));
        // The client size asked for is that of the browser area and not of the whole window, whose
        // status line is still showing at this point.
        EXPECT_EQ(w->browser()->size(), QSize(640, 480));
        evaluate(w, "external.ShowStatusBar(false)");
        EXPECT_FALSE(w->statusLineVisible());
        EXPECT_EQ(w->browser()->geometry(), w->rect()) << "the browser fills the window";
        evaluate(w, "external.AllowContextMenu(5)");
        EXPECT_EQ(w->allowedContextMenus(), 5u);
        // The points come as text, one "x,y" pair to a line; the doubled backslash leaves the line
        // break for the script to decode. With false as the second argument they count from the
        // corner of the window frame.
        EXPECT_EQ(evaluate(w, "external.SetWindowRgn('0,0\\n100,0\\n100,100', false)"), QVariant(true));
        const QRegion framePoints = w->mask();
        EXPECT_FALSE(framePoints.isEmpty());
        // A widget's mask uses the widget's own coordinates, so the frame offset is taken off
        // first. Frame point (90, 10) lies inside the triangle (0,0), (100,0), (100,100); with a
        // frame offset of (2, 2) it would be looked up as (88, 8).
        EXPECT_TRUE(framePoints.contains(QPoint(90, 10) - (w->mapToGlobal(QPoint()) - w->frameGeometry().topLeft())));
        // Points of the browser area move by its place in the frame plus 2.
        EXPECT_EQ(evaluate(w, "external.SetWindowRgn('0,0\\n100,0\\n100,100')"), QVariant(true));
        EXPECT_EQ(w->mask().boundingRect(),
                  framePoints.boundingRect().translated(w->browserOffsetInFrame() + QPoint(2, 2)));
        EXPECT_EQ(evaluate(w, "external.SetWindowRgn('0,0\\n100,0', false)"), QVariant(false)) << "two points";
        ASSERT_TRUE(w->hasAboutCommand());
        evaluate(w, "external.RemoveAboutMenuCommand()");
        // The command need not be gone when the script call returns, so the check allows it two
        // seconds.
        EXPECT_TRUE(waitFor([&] { return !w->hasAboutCommand(); }, 2000));

        // Script addresses run through a runner whose engine has its own `external`.
        evaluate(w, "window.r = null; var q = new XMLHttpRequest(); q.open('GET', '/script/tools.vbs?Host&x');"
                    "q.onload = function () { window.r = q.responseText; };"
                    "q.onerror = function () { window.r = 'failed'; }; q.send();");
        // Both handlers store a string in place of the initial null, so a failed request ends this
        // wait too and then shows as "failed" in the next check.
        ASSERT_TRUE(waitFor([&] { return !evaluate(w, "window.r").isNull(); }));
        // Host receives "x" from the query and puts CStr(external.KZA) before it. The capital in
        // "True" is VBScript's way of writing a Boolean, which shows that the script engine made
        // the text and not the page.
        EXPECT_EQ(evaluate(w, "window.r").toString(), "True:x");

        // Download reports its progress to a page function while the host is
        // inside the call; the function's false cancels it (E_ABORT).
        BodyServer server;
        QTemporaryDir downloads;
        ASSERT_TRUE(downloads.isValid());
        const QString whole = downloads.filePath("whole.bin");
        const QString cancelled = downloads.filePath("cancelled.bin");
        // The page function notes each report as "done/total" and returns true to go on. The call
        // as a whole returns 0 on success, and the last note has to be 200000/200000.
        EXPECT_EQ(evaluate(w, QStringLiteral("window.seen = []; external.Download('%1', '%2', function (done, total) {"
                                             " seen.push(done + '/' + total); return true; })")
                                  .arg(server.url(), whole)),
                  QVariant(0));
        const QStringList seen = evaluate(w, "seen").toStringList();
        ASSERT_FALSE(seen.isEmpty());
        EXPECT_EQ(seen.last(), QStringLiteral("%1/%1").arg(BodyServer::kSize));
        EXPECT_EQ(QFileInfo(whole).size(), BodyServer::kSize);
        // E_ABORT is 0x80004004, which read as a signed 32-bit number is -2147467260. A cancelled
        // download must leave no file under the target name either.
        EXPECT_EQ(evaluate(w, QStringLiteral("external.Download('%1', '%2', function () { return false; })")
                                  .arg(server.url(), cancelled)),
                  QVariant(-2147467260));
        EXPECT_FALSE(QFileInfo::exists(cancelled));

        // Dialogs of script engines and window-less objects belong to the visible window.
        EXPECT_EQ(siteWindow(), w);

        // A window the page opens has an `external` of its own.
        QSignalSpy opened(w, &HostWindow::newWindowOpened);
        // The closing 1 becomes the script's value; without it the result would be the opened
        // window object, which is no plain value to hand back.
        evaluate(w, "window.open('kzap://application.svr/resource/index.htm'); 1");
        // The count is checked first because QSignalSpy::wait() waits for a further signal and
        // would time out if the only one had already come.
        ASSERT_TRUE(opened.count() == 1 || opened.wait(5000));
        auto *second = opened.at(0).at(0).value<HostWindow *>();
        ASSERT_NE(second, nullptr);
        ASSERT_NE(WindowExternals::of(*second), nullptr);
        EXPECT_EQ(WindowExternals::of(*second)->external()->owner(), second);
        EXPECT_NE(WindowExternals::of(*second)->external(), WindowExternals::of(*w)->external());
        // The window exists before its page is ready, so the expression tests for `external` first
        // and is repeated until the property answers.
        ASSERT_TRUE(waitFor([&] { return evaluate(second, "window.external && external.KZA").toBool(); }));
        evaluate(second, "external.AllowContextMenu(3)");
        EXPECT_EQ(second->allowedContextMenus(), 3u);
        EXPECT_EQ(w->allowedContextMenus(), 5u) << "each window its own mask";
        // A QPointer turns null when its object is deleted, so the release can be seen without
        // touching the window. `second` must not be used after the Exit call.
        QPointer<HostWindow> secondAlive(second);
        evaluate(second, "external.Exit()");
        EXPECT_TRUE(waitFor([&] { return secondAlive.isNull(); }, 5000)) << "a modeless window's exit frees it";
        EXPECT_TRUE(w->isVisible()) << "and leaves the main window";

        // A foreign document gets no proxy, and a forged request is refused.
        QSignalSpy loaded(w->page(), &QWebEnginePage::loadFinished);
        // The HTML comes from the string; the base address is what gives the document a foreign
        // origin. The `loaded` spy is used again later for the return to own content.
        w->page()->setHtml("<html><body>foreign</body></html>", QUrl("http://foreign.test/"));
        ASSERT_TRUE(loaded.wait(10000));
        EXPECT_EQ(evaluate(w, "typeof external.KZA").toString(), "undefined");
        // Goes around the missing proxy by building the bridge's own request: the mark, then a
        // JSON object asking for KZA. The host has to answer {"none":1} instead of the property's
        // value.
        EXPECT_EQ(evaluate(w, QStringLiteral("prompt('%1' + JSON.stringify({op: 'get', h: 0, n: 'KZA'}))")
                                  .arg(QLatin1String(kBridgeMark)))
                      .toString(),
                  "{\"none\":1}");
        // Nor does a foreign page reach the window.
        const QSize before = w->size();
        evaluate(w, "window.resizeTo(100, 100)");
        // A window call is answered within the script's run; what it asks
        // of the window is done then or posted.
        ASSERT_TRUE(lmf::test::settle());
        // Compared only after settle(), so that a resize posted to the event loop would have taken
        // effect and been noticed.
        EXPECT_EQ(w->size(), before);

        QSignalSpy exited(w, &HostWindow::exited);
        // The start page has to come back before Exit can be called, because the foreign document
        // has no `external` to call it on.
        w->page()->load(host.startUrl());
        ASSERT_TRUE(loaded.wait(10000));
        EXPECT_EQ(evaluate(w, "typeof external.Exit").toString(), "function") << "own content again";
        evaluate(w, "external.Exit()");
        EXPECT_TRUE(exited.count() == 1 || exited.wait(5000));
        // The main window is hidden by its exit and can still be queried here, unlike the second
        // window, which was freed.
        EXPECT_FALSE(w->isVisible());
    }
    EXPECT_FALSE(createsExternals()) << "revoked at the end";
}

// Calls longer than one prompt() carries, and calls a page makes while it
// closes (when the engine allows no prompt), in both serving modes.
TEST(HostExternals, CallsOfAnySizeAndWhileThePageCloses)
{
    ASSERT_TRUE(schemeDeclared);
    // Each round builds its own folder, archive and host. ExternalsHost goes at the end of the
    // round, so its registrations are undone before the next mode installs them again.
    for (int mode : {0, 1}) {
        SCOPED_TRACE(QStringLiteral("serving mode %1").arg(mode).toStdString());
        QTemporaryDir saved;
        ASSERT_TRUE(saved.isValid());
        const QByteArray folder = saved.path().toUtf8();
        // Each handler writes a file named after its event with that name as the content, so the
        // test can read from the folder which handlers ran. visibilitychange counts only when the
        // page becomes hidden.
        const std::string saving =
            "<html><head><title>Saving</title><script>"
            "function save(what) { external.WriteTextFile('" + folder.toStdString() + "/' + what + '.txt', what); }"
            "['beforeunload', 'pagehide', 'unload'].forEach(function (name) {"
            "  window.addEventListener(name, function () { save(name); }); });"
            "document.addEventListener('visibilitychange', function () {"
            "  if (document.visibilityState === 'hidden') save('visibilitychange'); });"
            "</script></head><body>saving</body></html>";
        MemoryResources resources = buildArchive(
            {
                {"index.htm", "<html><head><title>Own</title></head><body>own</body></html>"},
                {"saving.htm", saving},
                {"other.htm", "<html><head><title>Other</title></head><body>other</body></html>"},
                {"tools.js", "function Len(s) { return s.length + ':' + s.slice(-2); }"},
                {"big.txt", std::string(200000, 'b')},
            },
            std::uint32_t(mode));
        ExternalsHost setup;
        ASSERT_EQ(setup.host.start(&resources), 0);
        HostWindow *w = setup.host.createMainWindow();
        ASSERT_TRUE(waitFor([&] { return w->windowTitle() == QLatin1String("Own"); }));
        ASSERT_TRUE(waitFor([&] { return evaluate(w, "window.external && external.KZA === true").toBool(); }));

        // Requests of many pieces, a piece boundary inside a surrogate pair
        // among them, and a long reply.
        const QString written = saved.filePath("long.txt");
        // The text is 7990 + 600000 + 3 = 607993 UTF-16 units long. The pairs start at even
        // offsets, so a cut at an odd offset among them splits one. Halves that were converted
        // separately would not survive as UTF-8, and the comparison with the page's own copy would
        // fail.
        EXPECT_EQ(evaluate(w, "window.text = 'a'.repeat(7990) + '\\ud83d\\ude00'.repeat(300000) + 'end';"
                              "external.WriteTextFile('" + written + "', text)"),
                  QVariant(true));
        QFile file(written);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(file.readAll()), evaluate(w, "text").toString());
        // A long argument passed on to a function of a loaded script: 500000 letters and "yz" make
        // 500002, and the last two characters show that the end arrived as well.
        EXPECT_EQ(evaluate(w, "external.LoadScript(external.FindResource('tools.js')).Len('x'.repeat(500000) + 'yz')"),
                  QVariant("500002:yz"));
        EXPECT_EQ(evaluate(w, "external.MessageBox('m'.repeat(20000))"), QVariant("cancel"));
        ASSERT_FALSE(setup.windowDialogs->prompts().isEmpty());
        // The length is checked at the dialog, because the "cancel" returned to the page would
        // look the same if the text had been shortened on the way.
        EXPECT_EQ(setup.windowDialogs->prompts().last().text.size(), 20000);
        // The other direction: the request is short and the reply has 200000 characters.
        EXPECT_EQ(evaluate(w, "external.GetResourceData(external.FindResource('big.txt')).length"), QVariant(200000));
        // Five million characters are refused with an error the page can catch, number 7; had the
        // call gone through, the script's value would be 'written'. The call after it shows that
        // the refused request leaves nothing behind to disturb the next one.
        EXPECT_EQ(evaluate(w, "try { external.WriteTextFile('" + written + "', 'y'.repeat(5000000)); 'written' }"
                              " catch (e) { e.number }"),
                  QVariant(7))
            << "beyond what the host takes";
        EXPECT_EQ(evaluate(w, "external.FindResource('tools.js')"), QVariant(3)) << "and the next call works";

        // Leaving a page: its unload handlers' calls get done.
        const QUrl start = setup.host.startUrl();
        // The start address ends in /resource/ in either mode, so resolving a bare file name
        // against it gives a page of the same archive over the same channel.
        w->page()->load(start.resolved(QUrl("saving.htm")));
        ASSERT_TRUE(waitFor([&] { return w->windowTitle() == QLatin1String("Saving"); }));
        evaluate(w, "location.href = 'other.htm'; 1");
        ASSERT_TRUE(waitFor([&] { return w->windowTitle() == QLatin1String("Other"); }));
        // The new page's title may appear before the old page's last calls are done, so each file
        // gets up to three seconds. visibilitychange is not required here, only when the window
        // ends.
        for (const char *event : {"beforeunload", "pagehide", "unload"})
            EXPECT_TRUE(waitFor([&] { return QFileInfo::exists(saved.filePath(QLatin1String(event) + ".txt")); }, 3000))
                << "navigation: " << event;
        // Removed so that the files found after Exit can only come from the second visit to this
        // page.
        for (const char *event : {"beforeunload", "pagehide", "unload"})
            QFile::remove(saved.filePath(QLatin1String(event) + ".txt"));

        // Ending the window: every handler has run when it says it exited.
        w->page()->load(start.resolved(QUrl("saving.htm")));
        ASSERT_TRUE(waitFor([&] { return w->windowTitle() == QLatin1String("Saving"); }));
        QSignalSpy exited(w, &HostWindow::exited);
        evaluate(w, "external.Exit()");
        ASSERT_TRUE(exited.count() == 1 || exited.wait(10000));
        // There is no waiting here, unlike after the navigation: the files must be there once
        // `exited` has been emitted. Comparing the content also catches a file that was created
        // but not filled.
        for (const char *event : {"beforeunload", "pagehide", "unload", "visibilitychange"}) {
            QFile done(saved.filePath(QLatin1String(event) + ".txt"));
            EXPECT_TRUE(done.open(QIODevice::ReadOnly)) << "exit: " << event;
            EXPECT_EQ(done.readAll(), QByteArray(event));
        }
    }
}

// The demo application's page of `external` buttons, each button's result
// read from the page.
TEST(HostExternals, DemoPageShowsExternalAtWork)
{
    const std::vector<lmf::archive::testing::TestFile> files = demoAppFiles();
    ASSERT_FALSE(files[0].content.empty());
    MemoryResources resources = buildArchive(files, 0);
    ExternalsHost setup;
    HostApplication &host = setup.host;
    ASSERT_EQ(host.start(&resources), 0);
    HostWindow *w = host.createMainWindow();
    // Goes straight to the page by its archive address, without waiting for the start page that
    // the new window begins with.
    w->page()->load(QUrl("kzap://application.svr/resource/pages/external.htm"));
    ASSERT_TRUE(waitFor([&] { return w->windowTitle() == QLatin1String("The external object"); }));
    // The title can be set before the page's script has defined its functions, so the test also
    // waits for one of them.
    ASSERT_TRUE(waitFor([&] { return evaluate(w, "typeof askQuestion").toString() == "function"; }));

    auto text = [&](const char *id) {
        return evaluate(w, QStringLiteral("document.getElementById('%1').textContent").arg(QLatin1String(id))).toString();
    };
    // The answer must be queued first: askQuestion() returns only after the box is answered, and
    // the page's text is read immediately afterwards.
    setup.windowDialogs->queueMessageAnswer(MessageAnswer::No);
    evaluate(w, "askQuestion()");
    EXPECT_EQ(text("answer"), "You answered: no");
    ASSERT_EQ(setup.windowDialogs->prompts().size(), 1);
    EXPECT_EQ(setup.windowDialogs->prompts().at(0).buttons, MessageButtons::YesNoCancel);

    evaluate(w, "listResources()");
    // One list item for each packed file, so the expected number follows the demo's file list and
    // needs no change when files are added. The item checked next does depend on index.htm being
    // packed first.
    EXPECT_EQ(evaluate(w, "document.querySelectorAll('#resources li').length").toInt(), int(files.size()));
    EXPECT_EQ(evaluate(w, "document.querySelector('#resources li').textContent").toString(), "0: index.htm");

    evaluate(w, "callVBScript()");
    EXPECT_EQ(text("vbResult"), "Initials: CHD, Shout: CORVALIN HOST DEMO!");

    evaluate(w, "systemMembers()");
    const QString system = text("system");
    EXPECT_TRUE(system.contains("argc = ")) << system.toStdString();
    EXPECT_TRUE(system.contains("Temporary folder: /")) << system.toStdString();
}

// --- A really packaged program -------------------------------------------

struct HostRun
{
    int exitCode = -1;
    bool finished = false;
    QByteArray standardError;
    QJsonObject results;
};

// The programs are packed once for the whole suite and shared through s_dir, as packing starts a
// separate process for each. Tests must leave the packed files as they are and pick their own run
// names, since the name decides both the home folder and the result file.
class PackagedHost : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Held by pointer so that its life can match the suite's; deleting it in TearDownTestSuite
        // also removes the folder and everything the programs wrote.
        s_dir = new QTemporaryDir;
        ASSERT_TRUE(s_dir->isValid());
        const QDir app(s_dir->filePath("app"));
        ASSERT_TRUE(QDir().mkpath(app.filePath("scripts")));
        write(app.filePath("index.htm"),
              "<!DOCTYPE html><html><head><title>start</title></head><body><ul id='results'></ul>"
              "<script src='app.js'></script></body></html>");
        // The length is given because the text contains a zero byte: 9 characters, the zero and 14
        // more make 24. Without it QByteArray would stop at the zero. The page is expected to
        // receive just "note text".
        write(app.filePath("note.txt"), QByteArray("note text\0after the zero", 24));
        write(app.filePath("scripts/tools.vbs"),
              "Function Greet(who)\r\n  Greet = \"Hello \" & who\r\nEnd Function\r\n"
              "Function Note(a)\r\n  Note = external.GetResourceName(external.FindResource(\"note.txt\")) & \":\" & a\r\n"
              "End Function\r\n");
        write(app.filePath("app.js"), kAppScript);
        write(app.filePath("fresh.htm"), kFreshPage);
        write(app.filePath("spin.htm"), kSpinPage);
        write(app.filePath("persist.htm"), kPersistPage);
        write(app.filePath("scripts/spin.js"), "function Spin(x) { for (;;) {} }\n");
        // One program per content channel: the private scheme and the loopback server.
        for (const char *mode : {"0", "1"}) {
            QProcess pack;
            pack.start(QStringLiteral(CORVALIN_PACK_PATH),
                       {"pack", app.path(), "--start", "index.htm", "--mode", mode, "--host",
                        QStringLiteral(CORVALIN_HOST_PATH), "-o", program(mode), "--quiet"});
            // waitForFinished() is false both when the packer cannot start and when it takes over
            // a minute; the exit code means something only after it has succeeded.
            ASSERT_TRUE(pack.waitForFinished(60000));
            ASSERT_EQ(pack.exitCode(), 0) << pack.readAllStandardError().toStdString();
        }
        // A program whose first page asks the server for a VBScript call
        // before anything else has run a script, and programs whose page
        // starts scripts that never end and then exits.
        const struct
        {
            const char *name;
            const char *start;
            const char *mode;
        } more[] = {{"fresh", "fresh.htm", "1"},     {"spin0", "spin.htm", "0"},       {"spin1", "spin.htm", "1"},
                    {"persist0", "persist.htm", "0"}, {"persist1", "persist.htm", "1"}, {"other0", "persist.htm", "0"}};
        // other0 has the same page and mode as persist0 and differs only in its output file name.
        // That makes it a second application for the test that stored data is not shared.
        for (const auto &m : more) {
            QProcess pack;
            pack.start(QStringLiteral(CORVALIN_PACK_PATH),
                       {"pack", app.path(), "--start", m.start, "--mode", m.mode, "--host",
                        QStringLiteral(CORVALIN_HOST_PATH), "-o", program(m.name), "--quiet"});
            ASSERT_TRUE(pack.waitForFinished(60000));
            ASSERT_EQ(pack.exitCode(), 0) << pack.readAllStandardError().toStdString();
        }
    }
    // Takes any suffix, not just a mode: "0" gives program-mode0 and "persist0" gives
    // program-modepersist0. The data folder checks rely on this file name.
    static QString program(const char *mode) { return s_dir->filePath(QStringLiteral("program-mode") + mode); }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }

    // Returns nothing because gtest's ASSERT macros need a void function. A failure here ends this
    // helper only; the calling code goes on with the failure recorded.
    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // Runs a program offscreen with a home of its own; the page writes what
    // it found to the file named by its first argument and exits.
    static HostRun run(const QString &program, const QString &name)
    {
        HostRun result;
        // The folder depends on the name alone, so two runs with the same name share a home. The
        // web data test uses this to find what an earlier run stored, while runs with different
        // names cannot influence each other.
        const QString home = s_dir->filePath("home-" + name);
        QDir().mkpath(home);
        // Starts from the current environment so that search paths and the like remain, then moves
        // the home and every XDG folder below this run's directory, away from the user's real
        // settings.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home);
        env.insert("XDG_CONFIG_HOME", home + "/config");
        env.insert("XDG_DATA_HOME", home + "/data");
        env.insert("XDG_CACHE_HOME", home + "/cache");
        env.insert("XDG_RUNTIME_DIR", home);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        const QString output = s_dir->filePath(name + ".json");
        QProcess process;
        process.setProcessEnvironment(env);
        // The result path is the program's only argument, so the page sees it as external.argv(1),
        // next to the program itself as argv(0), and argc is 2.
        process.start(program, {output});
        result.finished = process.waitForFinished(30000);
        if (!result.finished) {
            // A program that is still running is stopped and waited for, so that the exit code and
            // the remaining output can be read and no process outlives the test.
            process.kill();
            process.waitForFinished();
        }
        result.exitCode = process.exitCode();
        result.standardError = process.readAllStandardError();
        QFile file(output);
        // A missing file is not an error at this point; the empty results then fail the caller's
        // own checks, which print what the program wrote to standard error.
        if (file.open(QIODevice::ReadOnly))
            result.results = QJsonDocument::fromJson(file.readAll()).object();
        return result;
    }

    static inline QTemporaryDir *s_dir = nullptr;
    // Only a part of the message, searched for in standard error: an untouched program must not
    // print it and a damaged one must print it once.
    static constexpr const char *kStampMessage = "does not match its integrity stamp";

    // The try block turns a failing CreateObject into a result text, so the rest of the script
    // still runs. onloadend fires after success and after failure alike, which means the page
    // writes its file and exits even when the server call goes wrong.
    static constexpr const char *kFreshPage = R"HTML(<!DOCTYPE html><html><body><script>
var results = {};
try {
    var dictionary = external.CreateObject('Scripting.Dictionary');
    dictionary.Add('key', 'kept');
    results.dictionary = dictionary.Item('key');
} catch (e) {
    results.dictionary = 'error: ' + e.message;
}
var q = new XMLHttpRequest();
q.open('GET', '/script/scripts/tools.vbs?Greet&server');
q.onloadend = function () {
    results.vbCall = q.status + ' ' + q.responseText;
    external.WriteTextFile(external.argv(1), JSON.stringify(results));
    external.Exit();
};
q.send();
</script></body></html>)HTML";

    // What the last run left in local storage, IndexedDB and a cookie; then
    // this run's marks, given time to reach the disk.
    static constexpr const char *kPersistPage = R"HTML(<!DOCTYPE html><html><body><script>
var results = {storage: localStorage.getItem('mark'), cookie: document.cookie.indexOf('mark=kept') >= 0};
localStorage.setItem('mark', 'kept');
document.cookie = 'mark=kept; max-age=86400';
var open = indexedDB.open('marks', 1);
open.onupgradeneeded = function () { open.result.createObjectStore('m'); };
open.onsuccess = function () {
    var db = open.result;
    var get = db.transaction('m').objectStore('m').get('mark');
    get.onsuccess = function () {
        results.indexedDB = get.result === undefined ? null : get.result;
        var put = db.transaction('m', 'readwrite');
        put.objectStore('m').put('kept', 'mark');
        put.oncomplete = function () {
            setTimeout(function () {
                external.WriteTextFile(external.argv(1), JSON.stringify(results));
                external.Exit();
            }, 1500);
        };
    };
};
</script></body></html>)HTML";

    // More script calls that never end than either channel has workers.
    static constexpr const char *kSpinPage = R"HTML(<!DOCTYPE html><html><body><script>
for (var i = 0; i < 10; i++) {
    var q = new XMLHttpRequest();
    q.open('GET', '/script/scripts/spin.js?Spin&' + i);
    q.send();
}
setTimeout(function () {
    external.WriteTextFile(external.argv(1), JSON.stringify({exiting: true}));
    external.Exit();
}, 1000);
</script></body></html>)HTML";

    // Every call's result goes into the page (a list item per call) and, at
    // the end, into the result file through `external` itself.
    static constexpr const char *kAppScript = R"JS(
var results = {};
function show(name, value) {
    results[name] = value;
    var item = document.createElement('li');
    item.id = name;
    item.textContent = name + ' = ' + value;
    document.getElementById('results').appendChild(item);
}
function attempt(name, call) {
    try { show(name, call()); } catch (e) { show(name, 'error: ' + e.message); }
}
attempt('kza', function () { return external.kza; });
attempt('argc', function () { return external.ARGC; });
attempt('argv1', function () { return external.argv(1); });
attempt('find', function () {
    return external.GetResourceName(external.FindResource('SCRIPTS\\TOOLS.VBS')).toLowerCase().replace('\\', '/');
});
attempt('data', function () { return external.getResourceData(external.FindResource('note.txt')); });
attempt('vb', function () { return external.LoadScript(external.FindResource('scripts/tools.vbs')).Greet('page'); });
attempt('menu', function () { var m = external.CreateMenu(); return m.AddItem('') && m.AddItem('Open'); });
attempt('region', function () { return external.SetWindowRgn('0,0\n100,0\n100,100', false); });
attempt('resized', function () { return external.ResizeClientTo(640, 480); });

var frame = document.createElement('iframe');
frame.src = 'data:text/html,' + encodeURIComponent(
    '<script>var r = {kza: typeof external.KZA};' +
    'try { r.forged = prompt("\\u0001lmf-external\\u0001" + JSON.stringify({op: "get", h: 0, n: "KZA"})); }' +
    'catch (e) { r.forged = "error"; }' +
    'parent.postMessage(JSON.stringify(r), "*");<\/script>');
var foreign = null;
window.addEventListener('message', function (e) { foreign = JSON.parse(e.data); });
document.body.appendChild(frame);

// A script address: the script's `external` is the host's own, which knows
// the program's archive.
var scriptCall = null;
(function () {
    var q = new XMLHttpRequest();
    q.open('GET', '/script/scripts/tools.vbs?Note&x');
    q.onload = function () { scriptCall = q.status + ' ' + q.responseText; };
    q.onerror = function () { scriptCall = 'failed'; };
    q.send();
})();

var waited = 0;
(function finish() {
    if ((innerWidth !== 640 || foreign === null || scriptCall === null) && waited < 5000) {
        waited += 50;
        setTimeout(finish, 50);
        return;
    }
    show('inner', innerWidth + 'x' + innerHeight);
    show('foreignKza', foreign ? foreign.kza : 'no answer');
    show('foreignForged', foreign ? String(foreign.forged) : 'no answer');
    show('scriptCall', scriptCall === null ? 'no answer' : scriptCall);
    document.title = 'done';
    external.WriteTextFile(external.argv(1), JSON.stringify(results));
    external.Exit();
})();
)JS";
};

TEST_F(PackagedHost, PageCallsExternalAndChangesItsWindow)
{
    for (const char *mode : {"0", "1"}) {
        SCOPED_TRACE(std::string("serving mode ") + mode);
        const QString name = QStringLiteral("plain") + mode;
        const HostRun r = run(program(mode), name);
        ASSERT_TRUE(r.finished) << "the page's Exit ends the program";
        EXPECT_EQ(r.exitCode, 0);
        // Stops here with the program's error output, which says more than a mismatch in every row
        // of the table below.
        ASSERT_FALSE(r.results.isEmpty()) << r.standardError.toStdString();
        const struct
        {
            const char *name;
            // The kind of value has to match too: argc is the number 2, while kza and the menu
            // result are Booleans. "scriptCall" joins the HTTP status, the name found through the
            // script's own `external` and the argument. "inner" is read once the resize has
            // arrived, or after about five seconds of retries.
            QJsonValue expected;
        } cases[] = {
            {"kza", true},
            {"argc", 2},
            {"argv1", s_dir->filePath(name + ".json")},
            {"find", "scripts/tools.vbs"},
            {"data", "note text"},
            {"vb", "Hello page"},
            {"menu", true},
            {"region", true},
            {"resized", true},
            {"inner", "640x480"},
            // A foreign frame gets no proxy, and the host refuses its forged call.
            {"foreignKza", "undefined"},
            {"foreignForged", "{\"none\":1}"},
            {"scriptCall", "200 note.txt:x"},
        };
        for (const auto &c : cases)
            EXPECT_EQ(r.results.value(c.name), c.expected) << c.name;
        EXPECT_FALSE(r.standardError.contains(kStampMessage));
    }
}

// Needs a process of its own: within the other tests, earlier calls could already have prepared
// the script support that this page is the first to use. The status in "200 Hello server"
// separates a refused request from a wrong answer.
TEST_F(PackagedHost, FreshProgramRunsVBScriptOverTheServerAndCreatesRuntimeObjects)
{
    const HostRun r = run(program("fresh"), "fresh");
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.results.value("vbCall"), QJsonValue("200 Hello server")) << r.standardError.toStdString();
    EXPECT_EQ(r.results.value("dictionary").toString(), "kept");
}

// The page sends ten calls to a function that loops for ever and asks to exit a second later.
// `exiting` shows that the page got that far; `finished` is the real question, because run() kills
// a program that has not ended after 30 seconds.
TEST_F(PackagedHost, ClosingEndsTheProgramWhateverScriptsRun)
{
    for (const char *name : {"spin0", "spin1"}) {
        SCOPED_TRACE(name);
        const HostRun r = run(program(name), name);
        EXPECT_EQ(r.results.value("exiting"), QJsonValue(true)) << r.standardError.toStdString();
        EXPECT_TRUE(r.finished) << "ended while its scripts still ran";
        EXPECT_EQ(r.exitCode, 0);
    }
}

// An application's local storage, IndexedDB and cookies last from one run to
// the next, in a private folder of its own that no other application shares.
TEST_F(PackagedHost, WebDataLastsBetweenRunsAndStaysWithItsApplication)
{
    for (const char *name : {"persist0", "persist1"}) {
        SCOPED_TRACE(name);
        // Both runs get this name and therefore the same home folder. It includes the program's
        // name, so the two modes do not see each other's data.
        const QString home = QStringLiteral("keep-") + QLatin1String(name);
        const HostRun first = run(program(name), home);
        ASSERT_TRUE(first.finished) << first.standardError.toStdString();
        // A null is what the page reports when it looked and found nothing. A key missing from the
        // results would be undefined, which is not equal to null, so a run that wrote no results
        // cannot pass for one that found no data.
        EXPECT_EQ(first.results.value("storage"), QJsonValue(QJsonValue::Null)) << first.standardError.toStdString();
        EXPECT_EQ(first.results.value("indexedDB"), QJsonValue(QJsonValue::Null));
        EXPECT_EQ(first.results.value("cookie"), QJsonValue(false));
        // The same program in the same home: its page now has to find the marks that the first run
        // stored before it exited.
        const HostRun second = run(program(name), home);
        ASSERT_TRUE(second.finished);
        EXPECT_EQ(second.results.value("storage"), QJsonValue("kept")) << second.standardError.toStdString();
        EXPECT_EQ(second.results.value("indexedDB"), QJsonValue("kept"));
        // The engine keeps cookies for web schemes only: the private scheme has none.
        if (QLatin1String(name) == QLatin1String("persist1")) {
            EXPECT_EQ(second.results.value("cookie"), QJsonValue(true));
        }
        EXPECT_FALSE(second.standardError.contains("kept for this run only")) << second.standardError.toStdString();

        // Its folder is the user's alone.
        const QDir apps(s_dir->filePath("home-" + home + "/data/corvalin/apps"));
        const QStringList folders = apps.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        // The program has run twice by now, so a single folder also shows that the second run went
        // back to the first one's.
        ASSERT_EQ(folders.size(), 1) << qPrintable(folders.join(", "));
        // The folder name begins with the program's file name and a dash; what follows the dash is
        // not checked.
        EXPECT_TRUE(folders[0].startsWith(QStringLiteral("program-mode") + QLatin1String(name) + "-"));
        // Qt keeps the permission groups in hexadecimal digits: 0x0070 covers the group and 0x0007
        // all others, so 0x0077 masks exactly those two and leaves the owner's bits out.
        EXPECT_EQ(QFileInfo(apps.filePath(folders[0])).permissions() & 0x0077, 0) << "no access for group or others";
    }
    // Another application run by the same user sees none of it.
    const HostRun other = run(program("other0"), "keep-persist0");
    ASSERT_TRUE(other.finished);
    EXPECT_EQ(other.results.value("storage"), QJsonValue(QJsonValue::Null)) << other.standardError.toStdString();
    EXPECT_EQ(other.results.value("indexedDB"), QJsonValue(QJsonValue::Null));
}

// With no display to show it on, the failure goes to standard error and the
// program ends instead of waiting for a dialog nobody sees.
TEST_F(PackagedHost, HostWithoutArchiveSaysSoOnStandardErrorAndEnds)
{
    // Runs the bare host executable that the packer uses as its base, without an application added
    // to it. That it finishes within run()'s time limit is part of the check.
    const HostRun r = run(QStringLiteral(CORVALIN_HOST_PATH), "bare");
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.standardError.contains("Initialization failed.")) << r.standardError.toStdString();
}

TEST_F(PackagedHost, DamagedProgramFileIsReportedOnce)
{
    QFile original(program("0"));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    QByteArray bytes = original.readAll();
    // A byte of the host's own usage text: the program still runs.
    const qsizetype at = bytes.indexOf("A packaged program shows its application");
    ASSERT_GE(at, 0);
    // Swaps one letter's case, so the length and every offset in the file stay as they were and
    // only the content differs from what was stamped.
    bytes[at] = 'a';
    const QString damaged = s_dir->filePath("damaged");
    write(damaged, bytes);
    // write() creates an ordinary file, so the permissions of the packed program are copied over
    // to make the damaged one executable.
    ASSERT_TRUE(QFile::setPermissions(damaged, original.permissions()));

    const HostRun r = run(damaged, "damaged");
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.results.value("kza"), QJsonValue(true)) << "a mismatch is only logged";
    // Counted instead of merely searched for, so a message that is printed repeatedly fails as
    // well.
    EXPECT_EQ(r.standardError.count(kStampMessage), 1) << r.standardError.toStdString();
}

} // namespace
