// Startup of corvalin_host: its failure messages, the content channel by
// serving mode, the host's classes, and the main window on a packaged page.
#include "hostapplication.h"
#include "hostpage.h"
#include "hostwindow.h"
#include "kzapschemehandler.h"
#include "pagewaits.h"
#include "scripteddialogservice.h"

#include "archivetestutil.h"
#include "demoappfiles.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineProfile>

#include <gtest/gtest.h>

using namespace lmf::host;
using lmf::archive::ContentArchive;
using lmf::archive::MemoryResources;
using lmf::archive::testing::buildArchive;
using lmf::dialogs::ScriptedDialogService;

namespace {

// The value is true whatever happens; the declaration exists for its side effect. The comma
// expression calls registerScheme() during static initialisation, ahead of the test bodies,
// because Qt WebEngine needs custom schemes registered before the engine starts.
const bool schemeDeclared = (KzapSchemeHandler::registerScheme(), true);

const QString kClsid = QStringLiteral("{6B1F2A4E-6C7D-4E55-9A0B-3C2D1E0F4A11}");

class TestObject final : public lmf::automation::TableDispatch
{
public:
    // The base class is initialised before this object exists, so info() has to be static to be
    // callable here.
    TestObject() : TableDispatch(info()) {}
    static const lmf::automation::InterfaceInfo &info()
    {
        static const lmf::automation::InterfaceInfo i(QStringLiteral("ITest"), QStringLiteral("{00000000-0000-0000-0000-000000000001}"), {});
        return i;
    }
};

// The class id is a parameter so that a test can pass a malformed one and make registration fail.
// The factory itself never reports an error: it makes a new TestObject on each call and wraps it
// in a successful Result.
HostClass testClass(const QString &clsid)
{
    return {{QStringLiteral("KZALib.TestClass"), clsid, QStringLiteral("test")},
            []() -> lmf::automation::Result<lmf::automation::DispatchPtr> {
                return lmf::automation::DispatchPtr(std::make_shared<TestObject>());
            }};
}

TEST(HostApplication, StartupFailuresShowTheirMessages)
{
    ASSERT_TRUE(schemeDeclared);
    MemoryResources good = buildArchive({{"index.htm", "<p>x</p>"}}, 0);
    // Built separately from `good`, because the next line changes this one's directory in place
    // and the last case needs an intact archive.
    MemoryResources damaged = buildArchive({{"index.htm", "<p>x</p>"}}, 0);
    damaged.get("BIN", ContentArchive::kDirectoryResource)->resize(10);
    MemoryResources noDirectory = good;
    noDirectory.remove("BIN", ContentArchive::kDirectoryResource);

    const QString initFailed = QString::fromLatin1(kInitFailedMessage);
    const struct
    {
        const char *name;
        const MemoryResources *resources;
        // Empty means that the case registers no host class at all. Only the last case sets it,
        // and pairs it with the good archive so that the class id is the sole cause of the
        // failure.
        QString badClass;
        QString message;
    } cases[] = {
        {"no resource block", nullptr, {}, initFailed},
        {"damaged directory", &damaged, {}, initFailed},
        {"no directory", &noDirectory, {}, initFailed},
        {"class that cannot register", &good, QStringLiteral("not-a-class-id"), initFailed},
    };
    for (const auto &c : cases) {
        // New in each round, so the count of one message below belongs to this case alone. The
        // host is declared after the dialogs and the profile it works with and is therefore
        // destroyed before them.
        ScriptedDialogService dialogs;
        QWebEngineProfile profile;
        HostApplication host(dialogs, &profile);
        if (!c.badClass.isEmpty())
            host.setHostClasses({testClass(c.badClass)});
        EXPECT_NE(host.start(c.resources), 0) << c.name;
        // Fatal, unlike the check before it, because at(0) on an empty list would be out of range.
        ASSERT_EQ(dialogs.messages().size(), 1) << c.name;
        EXPECT_EQ(dialogs.messages().at(0).toStdString(), c.message.toStdString()) << c.name;
        EXPECT_EQ(host.mainWindow(), nullptr);
    }
    EXPECT_TRUE(initFailed.endsWith(QLatin1Char('\n')));
}

TEST(HostApplication, StartsThePackagedPageAndRegistersItsClassesForItsLifetime)
{
    MemoryResources resources = buildArchive(
        {{"start.htm", "<html><head><title>Packaged</title></head><body>hello</body></html>"}}, 0);
    ScriptedDialogService dialogs;
    QWebEngineProfile profile;
    {
        // The inner block ends the host before the last check. The registry is thus asked for the
        // same class id twice, once while the host lives and once after its destruction.
        HostApplication host(dialogs, &profile);
        host.setHostClasses({testClass(kClsid)});
        ASSERT_EQ(host.start(&resources), 0);
        EXPECT_TRUE(dialogs.messages().isEmpty());
        // The start address is the resource root and does not name start.htm. That the right page
        // is behind it shows in the window title "Packaged" further down.
        EXPECT_EQ(host.startUrl(), QUrl("kzap://application.svr/resource/"));
        EXPECT_TRUE(lmf::automation::ClassRegistry::instance().create(kClsid).ok());

        HostWindow *w = host.createMainWindow();
        ASSERT_NE(w, nullptr);
        (void)lmf::test::waitFor([&] { return w->isVisible() && w->windowTitle() == QLatin1String("Packaged"); });
        // The result of the wait is dropped on purpose: after a timeout these two checks tell
        // whether the window or the title was missing.
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->windowTitle().toStdString(), "Packaged");
    }
    EXPECT_FALSE(lmf::automation::ClassRegistry::instance().create(kClsid).ok());
}

// The demo application packed in serving mode 1: the window loads it over
// HTTP from the loopback server, with its images, and a page's request for
// a script function is answered by the server.
TEST(HostApplication, ServesTheDemoOverTheLoopbackServer)
{
    const std::vector<lmf::archive::testing::TestFile> files = demoAppFiles();
    ASSERT_FALSE(files[0].content.empty());
    MemoryResources resources = buildArchive(files, 1);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString infoPath = dir.filePath(QStringLiteral("server.info"));
    // Has to be set before start(), since the file is read as soon as start() has returned and
    // must be complete by then.
    qputenv("CORVALIN_SERVER_INFO", infoPath.toLocal8Bit());
    ScriptedDialogService dialogs;
    QWebEngineProfile profile;
    HostApplication host(dialogs, &profile);
    ASSERT_EQ(host.start(&resources), 0);
    qunsetenv("CORVALIN_SERVER_INFO");
    const QRegularExpression start(QStringLiteral("^http://127\\.0\\.0\\.1:(\\d+)/resource/$"));
    const auto match = start.match(host.startUrl().toString());
    ASSERT_TRUE(match.hasMatch()) << host.startUrl().toString().toStdString();
    QFile info(infoPath);
    ASSERT_TRUE(info.open(QIODevice::ReadOnly));
    EXPECT_EQ(info.readLine().trimmed(), match.captured(1).toLatin1());
    EXPECT_TRUE(info.readLine().startsWith("X-Corvalin-Secret: "));

    HostWindow *w = host.createMainWindow();
    ASSERT_NE(w, nullptr);
    auto evaluate = [&](const QString &script) { return lmf::test::evaluate(w, script); };
    (void)lmf::test::waitFor([&] { return w->windowTitle() == QLatin1String("Corvalin Demo"); }, 15000);
    ASSERT_EQ(w->windowTitle().toStdString(), "Corvalin Demo");
    EXPECT_EQ(w->page()->url().toString().toStdString(), host.startUrl().toString().toStdString());
    // The page's own script ran (scripts/demo.js came from the server); the
    // title may arrive before the document has finished loading.
    const QString greeting = QStringLiteral("(document.getElementById('greeting') || {}).innerHTML || ''");
    (void)lmf::test::waitFor([&] { return !evaluate(greeting).toString().isEmpty(); });
    EXPECT_FALSE(evaluate(greeting).toString().isEmpty());

    (void)lmf::test::waitFor(
        [&] { return evaluate(QStringLiteral("document.images[0].complete && document.images[0].naturalWidth > 0")).toBool(); });
    // A browser reports a natural width of 0 for an image that failed to load, so a positive one
    // shows that the server delivered a readable picture.
    EXPECT_TRUE(evaluate(QStringLiteral("document.images[0].naturalWidth")).toInt() > 0);

    // The path after /script/ names the file, and the query gives the function and then its
    // argument: Reverse with "abc" answers "cba". scriptResult starts as null and both outcomes
    // store a string, so a failed request ends the wait at once and its text appears in the
    // mismatch.
    evaluate(QStringLiteral("window.scriptResult = null;"
                            "fetch('/script/scripts/demo.js?Reverse&abc').then(r => r.text())"
                            ".then(t => { window.scriptResult = t; }, e => { window.scriptResult = 'failed: ' + e; });"));
    (void)lmf::test::waitFor([&] { return !evaluate(QStringLiteral("window.scriptResult")).isNull(); });
    EXPECT_EQ(evaluate(QStringLiteral("window.scriptResult")).toString().toStdString(), "cba");
}

} // namespace
