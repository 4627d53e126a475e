// Scripts that never end, against the real engine: the time limit stops a
// script call over either channel and a loaded script's call from the page,
// and scripts that spin never hold up the page's files.
#include "hostapplication.h"
#include "hostpage.h"
#include "hostwindow.h"
#include "kzapschemehandler.h"
#include "pagewaits.h"
#include "scriptdeadline.h"
#include "qtdialogservice.h"
#include "scripteddialogservice.h"
#include "scriptsupport.h"
#include "scriptthread.h"
#include "windowexternals.h"

#include "archivetestutil.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTimer>
#include <QTest>
#include <QWebEngineProfile>

#include <gtest/gtest.h>

using namespace lmf::host;
using namespace std::chrono_literals;
using lmf::archive::MemoryResources;
using lmf::archive::testing::buildArchive;
using lmf::dialogs::ScriptedDialogService;

namespace {

const bool schemeDeclared = (KzapSchemeHandler::registerScheme(), true);

// Spinning scripts hold the page's process and the machine: allow them time.
QVariant evaluate(HostWindow *w, const QString &script)
{
    return lmf::test::evaluate(w, script, 20000);
}

bool waitFor(const std::function<bool()> &condition, int ms = 20000)
{
    return lmf::test::waitFor(condition, ms);
}

// A short limit for the test's length; the rule is the same at any length.
struct ShortLimit
{
    explicit ShortLimit(std::chrono::milliseconds limit) { setScriptTimeLimit(limit); }
    ~ShortLimit() { setScriptTimeLimit(kDefaultScriptTimeLimit); }
};

struct Channel
{
    Channel()
    {
        lmf::externals::registerScriptSupport();
        installHostExternals(host, nullptr, &ownerless,
                             [](QWidget *) { return std::make_unique<ScriptedDialogService>(); });
    }
    ~Channel() { removeHostExternals(); }
    Channel(const Channel &) = delete;
    Channel &operator=(const Channel &) = delete;

    ScriptedDialogService ownerless;
    QWebEngineProfile profile;
    HostApplication host{ownerless, &profile};
};

const char kScripts[] = "function Spin(x) { for (;;) {} }\nfunction Plain(x) { return 'plain:' + x; }\n";

TEST(RunawayScripts, AreStoppedOnBothChannelsAndFromThePage)
{
    ASSERT_TRUE(schemeDeclared);
    const ShortLimit limit(2000ms);
    for (int mode : {0, 1}) {
        SCOPED_TRACE(QStringLiteral("serving mode %1").arg(mode).toStdString());
        MemoryResources resources = buildArchive(
            {
                {"index.htm", "<html><head><title>Own</title></head><body>own</body></html>"},
                {"data.txt", "data"},
                {"tools.js", kScripts},
            },
            std::uint32_t(mode));
        Channel setup;
        ASSERT_EQ(setup.host.start(&resources), 0);
        HostWindow *w = setup.host.createMainWindow();
        ASSERT_TRUE(waitFor([&] { return w->windowTitle() == QLatin1String("Own"); }));
        ASSERT_TRUE(waitFor([&] { return evaluate(w, "window.external && external.KZA === true").toBool(); }));

        // More spinning calls than there are script workers, then a file:
        // the file arrives while they still spin, and each of them fails
        // once the limit has passed. (Over HTTP the browser itself opens six
        // connections to one server at most, so fewer calls there.)
        const int spinning = mode == 0 ? 10 : 4;
        evaluate(w, QStringLiteral("window.spinning = %1;").arg(spinning) + QString::fromLatin1(R"JS(
window.spins = []; window.file = null;
for (var i = 0; i < spinning; i++) {
    (function (q) {
        q.open('GET', '/script/tools.js?Spin&' + i);
        q.onload = function () { spins.push(q.status + ' ' + q.responseText); };
        q.onerror = function () { spins.push('failed'); };
        q.send();
    })(new XMLHttpRequest());
}
setTimeout(function () {
    var q = new XMLHttpRequest();
    q.open('GET', '/resource/data.txt');
    q.onload = function () { file = q.responseText + ' after ' + spins.length; };
    q.onerror = function () { file = 'failed'; };
    q.send();
}, 100);
1)JS"));
        ASSERT_TRUE(waitFor([&] { return !evaluate(w, "file").isNull(); }));
        EXPECT_EQ(evaluate(w, "file").toString(), "data after 0");
        ASSERT_TRUE(waitFor([&] { return evaluate(w, "spins.length").toInt() == spinning; }, 60000));
        EXPECT_EQ(evaluate(w, "spins.filter(function (s) { return s !== 'failed'; }).length").toInt(), 0);
        // The channel works again once they have gone.
        evaluate(w, "window.plain = null; var q = new XMLHttpRequest(); q.open('GET', '/script/tools.js?Plain&x');"
                    "q.onload = function () { plain = q.responseText; }; q.send(); 1");
        ASSERT_TRUE(waitFor([&] { return !evaluate(w, "plain").isNull(); }, 60000));
        EXPECT_EQ(evaluate(w, "plain").toString(), "plain:x");

        // A loaded script's call from the page fails with a script error in
        // the page, and the script answers its next call.
        EXPECT_EQ(evaluate(w, "window.loaded = external.LoadScript(external.FindResource('tools.js'));"
                              "try { loaded.Spin(1); 'returned' } catch (e) { 'error' }")
                      .toString(),
                  "error");
        EXPECT_EQ(evaluate(w, "loaded.Plain('again')").toString(), "plain:again");
    }
}

// A message box of a loaded script that nobody answers: when the limit
// passes it is closed, the page's call fails with a script error, and the
// window then closes as asked.
TEST(RunawayScripts, AnUnansweredMessageBoxOfALoadedScriptEndsWithTheLimit)
{
    ASSERT_TRUE(schemeDeclared);
    const ShortLimit limit(1500ms);
    lmf::dialogs::QtDialogService shown(nullptr);
    lmf::externals::registerScriptSupport();
    ScriptedDialogService unused;
    QWebEngineProfile profile;
    HostApplication host(unused, &profile);
    installHostExternals(host, nullptr, &shown, [](QWidget *) { return std::make_unique<ScriptedDialogService>(); });
    struct Undo
    {
        ~Undo() { removeHostExternals(); }
    } undo;
    MemoryResources resources = buildArchive(
        {
            {"index.htm", "<html><head><title>Own</title></head><body>own</body></html>"},
            {"ask.vbs", "Function Ask(x)\n  Ask = MsgBox(\"Answer me\", 4)\nEnd Function\n"},
        },
        0);
    ASSERT_EQ(host.start(&resources), 0);
    HostWindow *w = host.createMainWindow();
    ASSERT_TRUE(waitFor([&] { return w->windowTitle() == QLatin1String("Own"); }));
    bool boxShown = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            boxShown = true;
    });
    watch.start(50);
    EXPECT_EQ(evaluate(w, "var s = external.LoadScript(external.FindResource('ask.vbs'));"
                          "try { s.Ask(1); 'returned' } catch (e) { 'error' }")
                  .toString(),
              "error");
    EXPECT_TRUE(boxShown) << "the box was up until the limit";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    QSignalSpy exited(w, &HostWindow::exited);
    w->close();
    EXPECT_TRUE(exited.count() == 1 || exited.wait(10000));
}

// Recursion as deep as a script can make it, on the script workers of both
// channels and in a loaded script on the main thread (given the stack the
// host's main gives it): the host answers, with the engine's result or its
// error, instead of dying, and keeps serving.
TEST(RunawayScripts, DeepRecursionEndsInTheEngineNotTheHost)
{
    ASSERT_TRUE(schemeDeclared);
    raiseMainThreadStack();
    const char deep[] = "function Deep(n) { var a = []; for (var i = 0; i < Number(n); i++) a = [a];"
                        " try { return 'joined ' + a.join().length; } catch (e) { return 'error ' + e.message; } }\n"
                        "function Plain(x) { return 'plain:' + x; }\n";
    for (int mode : {0, 1}) {
        SCOPED_TRACE(QStringLiteral("serving mode %1").arg(mode).toStdString());
        MemoryResources resources = buildArchive(
            {
                {"index.htm", "<html><head><title>Own</title></head><body>own</body></html>"},
                {"deep.js", deep},
            },
            std::uint32_t(mode));
        Channel setup;
        ASSERT_EQ(setup.host.start(&resources), 0);
        HostWindow *w = setup.host.createMainWindow();
        ASSERT_TRUE(waitFor([&] { return w->windowTitle() == QLatin1String("Own"); }));
        evaluate(w, R"JS(
window.answers = [];
['/script/deep.js?Deep&20000', '/script/deep.js?Deep&200000', '/script/deep.js?Plain&after'].forEach(function (u, i) {
    var q = new XMLHttpRequest();
    q.open('GET', u, false);
    try { q.send(); answers[i] = q.status + ' ' + q.responseText; } catch (e) { answers[i] = 'failed'; }
});
1)JS");
        const QStringList answers = evaluate(w, "answers").toStringList();
        ASSERT_EQ(answers.size(), 3);
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(answers[i] == QLatin1String("failed") || answers[i].startsWith(QLatin1String("200 joined "))
                        || answers[i].startsWith(QLatin1String("200 error ")))
                << qPrintable(answers[i]);
        EXPECT_EQ(answers[2], QStringLiteral("200 plain:after")) << "the host still serves";

        const QString loaded = evaluate(w, "var s = external.LoadScript(external.FindResource('deep.js'));"
                                           "var r; try { r = s.Deep(20000); } catch (e) { r = 'error ' + e.number; } r")
                                   .toString();
        EXPECT_TRUE(loaded.startsWith(QLatin1String("joined ")) || loaded.startsWith(QLatin1String("error ")))
            << qPrintable(loaded);
    }
}

} // namespace
