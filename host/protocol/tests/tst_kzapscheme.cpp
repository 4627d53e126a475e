// The private scheme against the real engine: addresses fetched by a page of
// the scheme's own origin, navigations, and a 50 MB entry delivered whole.
#include "kzapschemehandler.h"
#include "scriptcall.h"
#include "vbscriptengine.h"

#include "archivetestutil.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <gtest/gtest.h>

using namespace lmf::host;
using lmf::archive::ContentArchive;
using lmf::archive::MemoryResources;
using lmf::archive::testing::buildArchive;

namespace {

// Before the application object, as the engine requires.
const bool schemeDeclared = (KzapSchemeHandler::registerScheme(), true);

// 52428800 bytes, large enough that the byte sum passes 2^32 and both sides have to wrap alike.
constexpr int kBigSize = 50 * 1024 * 1024;

// Makes the same letters on each run, so a failure can be repeated.
std::string bigContent()
{
    std::string text(kBigSize, '\0');
    std::uint32_t x = 12345;
    for (char &c : text) {
        // Unsigned arithmetic wraps at 2^32 by definition. The letter comes from the upper bits,
        // as the low bits of such a generator repeat quickly. The first step gives 3554416254,
        // whose upper half 54236 is a multiple of 26, so the text begins with "a".
        x = x * 1103515245u + 12345u;
        c = char('a' + (x >> 16) % 26);
    }
    return text;
}

// Sum of byte values mod 2^32, as the page computes it.
quint32 checksum(const std::string &text)
{
    quint32 sum = 0;
    for (unsigned char c : text)
        sum += c;
    return sum;
}

// The tests share one profile, handler and page. The page has to stand on an address of the
// scheme, since its requests are made from that origin, so a test that navigates returns to the
// start page before it ends.
class KzapSchemeTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(schemeDeclared);
        // As the host program does at its start.
        lmf::vbscript::registerVBScriptEngine();
        s_big = new std::string(bigContent());
        s_resources = new MemoryResources(buildArchive(
            {{"start.htm", "<html><head><title>Start</title></head><body>start page</body></html>"},
             {"images\\logo.gif", "GIF89a-not-really"},
             {"my page.htm", "<p>spaced</p>"},
             {"tools.vbs", "Function Greet(who)\n  Greet = \"Hello, \" & who & \"!\"\nEnd Function\n"},
             {"calc.js", "function Twice(x) { return x + x; }\nfunction Nothing() { return ''; }"},
             {"big.txt", *s_big}},
            0));
        s_archive = new ContentArchive;
        ASSERT_TRUE(s_archive->open(*s_resources));
        s_profile = new QWebEngineProfile;
        // The empty factory means that scripts here see no "external" object.
        s_handler = new KzapSchemeHandler(*s_archive, engineScriptCall({}));
        s_handler->install(s_profile);
        s_page = new QWebEnginePage(s_profile);
        // Gives the page the origin that the handler's default rule accepts; requests from a blank
        // page would be refused.
        ASSERT_TRUE(load(QUrl("kzap://application.svr/resource/")));
    }

    static void TearDownTestSuite()
    {
        // The page goes before its profile, as the engine requires. The handler goes before the
        // archive, because its destructor waits for workers that may still be reading entries.
        delete s_page;
        delete s_handler;
        delete s_profile;
        delete s_archive;
        delete s_resources;
        delete s_big;
    }

    // Turns the asynchronous load into a blocking call. When the time limit ends the loop first,
    // the result is still false, so a timeout counts as a failed load.
    static bool load(const QUrl &url)
    {
        QEventLoop loop;
        bool ok = false;
        auto c = QObject::connect(s_page, &QWebEnginePage::loadFinished, &loop, [&](bool result) {
            ok = result;
            loop.quit();
        });
        // Bound to the loop, so the timer is dropped with it when the load finishes early.
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        s_page->load(url);
        loop.exec();
        QObject::disconnect(c);
        return ok;
    }

    // The script's answer arrives through a callback on this thread, so events must be processed
    // while waiting. Blocking here would keep the answer from ever arriving. After 20 seconds
    // without one the result is an invalid QVariant.
    static QVariant evaluate(const QString &script)
    {
        QVariant result;
        bool done = false;
        s_page->runJavaScript(script, [&](const QVariant &value) {
            result = value;
            done = true;
        });
        QElapsedTimer timer;
        timer.start();
        while (!done && timer.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return result;
    }

    // Runs a promise-returning expression and waits for its text.
    static QString awaitText(const QString &promise)
    {
        // Starting inside then() turns an exception thrown by the expression itself into a
        // rejection, which is reported as "ERROR ..." text. The final 0 makes the script's own
        // value a plain number instead of a promise.
        evaluate(QStringLiteral("window.__done = false; Promise.resolve().then(() => %1)"
                                ".then(v => { window.__result = String(v); window.__done = true; },"
                                " e => { window.__result = 'ERROR ' + e; window.__done = true; }); 0")
                     .arg(promise));
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 30000) {
            // Polls with null for "not yet", so the wait ends only once the page has stored a
            // result or an error.
            const QVariant done = evaluate(QStringLiteral("window.__done ? window.__result : null"));
            if (!done.isNull())
                return done.toString();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return QStringLiteral("TIMEOUT");
    }

    // The engine's fetch() knows no custom schemes; XMLHttpRequest does.
    static QString request(const QString &address, const QString &type, const QString &answer)
    {
        // The three texts go in through one arg() call, so a "%" sequence within an address is not
        // taken for a placeholder of a later one. They are pasted between single quotes and must
        // not contain any.
        return awaitText(QStringLiteral("new Promise((ok, fail) => { const x = new XMLHttpRequest();"
                                        " x.open('GET', '%1'); x.responseType = '%2';"
                                        " x.onload = () => ok(%3); x.onerror = () => fail('failed'); x.send(); })")
                             .arg(address, type, answer));
    }

    // Joins status, type and body into one line, such as "200 image/gif GIF89a-not-really". A
    // request that the handler fails gives "ERROR failed".
    static QString fetchText(const QString &address)
    {
        return request(address, QStringLiteral("text"),
                       QStringLiteral("x.status + ' ' + x.getResponseHeader('content-type') + ' ' + x.response"));
    }

    // Pointers, so that nothing is built during static initialisation; the engine's objects need
    // the application object to exist first.
    static inline std::string *s_big = nullptr;
    static inline MemoryResources *s_resources = nullptr;
    static inline ContentArchive *s_archive = nullptr;
    static inline QWebEngineProfile *s_profile = nullptr;
    static inline KzapSchemeHandler *s_handler = nullptr;
    static inline QWebEnginePage *s_page = nullptr;
};

TEST_F(KzapSchemeTest, EdgeCasesOfTheAddressTable)
{
    // Unlike the resolver's own table, these rows pass through the browser's address handling and
    // real script engines. "calc.js?Twice&ab" runs Twice("ab") and must answer "abab".
    const struct
    {
        const char *address;
        const char *expected; // "status type body", or ERROR for a failed request
    } cases[] = {
        {"kzap://application.svr/resource/", "200 text/html; charset=utf-8 <html><head><title>Start</title></head>"},
        {"kzap://APPLICATION.SVR/Resource/images/logo.gif", "200 image/gif GIF89a-not-really"},
        {"kzap://application.svr/resource/index.htm", "ERROR"},
        {"kzap://application.svr/resource/my page.htm", "200 text/html; charset=utf-8 <p>spaced</p>"},
        {"kzap://application.svr/script/tools.vbs?Greet&World", "200 text/html; charset=utf-8 Hello, World!"},
        {"kzap://application.svr/script/calc.js?Twice&ab", "200 text/html; charset=utf-8 abab"},
        {"kzap://application.svr/script/calc.js?Nothing", "ERROR"},
        {"kzap://application.svr/script/calc.js?Missing&x", "ERROR"},
        {"kzap://application.svr/script/nowhere.js?Twice&x", "ERROR"},
        {"kzap://application.svr/elsewhere/start.htm", "ERROR"},
        // A fragment is no part of the name or the argument.
        {"kzap://application.svr/resource/images/logo.gif#part", "200 image/gif GIF89a-not-really"},
        {"kzap://application.svr/script/calc.js?Twice&ab#frag", "200 text/html; charset=utf-8 abab"},
    };
    for (const auto &c : cases) {
        const QString text = fetchText(QString::fromLatin1(c.address));
        // Comparing only the start lets "ERROR" stand for any failure text and lets the first row
        // leave out the rest of the page.
        EXPECT_TRUE(text.startsWith(QString::fromLatin1(c.expected))) << c.address << " gave " << qPrintable(text);
    }
    // Another host is another origin, which a page request could not read
    // either way: navigate there instead.
    EXPECT_FALSE(load(QUrl("kzap://other/resource/")));
    // The handler removes "#section" before the lookup, so the entry found is start.htm.
    EXPECT_TRUE(load(QUrl("kzap://application.svr/resource/start.htm#section")));
    EXPECT_TRUE(load(QUrl("kzap://application.svr/resource/")));
}

TEST_F(KzapSchemeTest, AFailedNavigationShowsTheEnginesErrorAndTheRestStillWorks)
{
    // The archive has no such entry, and the start page answers only an empty name.
    EXPECT_FALSE(load(QUrl("kzap://application.svr/resource/index.htm")));
    EXPECT_TRUE(load(QUrl("kzap://application.svr/resource/")));
    // The title proves that the start page itself was loaded, not just that some load reported
    // success.
    EXPECT_EQ(s_page->title().toStdString(), "Start");
}

TEST_F(KzapSchemeTest, FiftyMegabyteEntryArrivesWhole)
{
    // The relative address resolves against the start page, giving "/resource/big.txt". ">>> 0"
    // keeps the page's sum within 32 unsigned bits, matching the wrap of checksum().
    const QString text = request(QStringLiteral("big.txt"), QStringLiteral("arraybuffer"),
                                 QStringLiteral("(() => { const v = new Uint8Array(x.response); let s = 0;"
                                                " for (let i = 0; i < v.length; i++) s = (s + v[i]) >>> 0;"
                                                " return v.length + ' ' + s; })()"));
    EXPECT_EQ(text.toStdString(), QStringLiteral("%1 %2").arg(kBigSize).arg(checksum(*s_big)).toStdString());
    // The handler lowers its count before it passes the reply to the browser, so the count is back
    // at zero once the content has arrived.
    EXPECT_EQ(s_handler->pendingRequests(), 0);
}

} // namespace
