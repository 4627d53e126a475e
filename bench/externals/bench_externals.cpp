// One `external` round trip from page script, beside an empty JavaScript
// function call and a call of a loaded script's function, in a real page.
#include "engineenvironment.h"
#include "externals.h"
#include "pagebridge.h"

#include "archivewriter.h"
#include "contentarchive.h"
#include "memoryresources.h"

#include <QApplication>
#include <QBuffer>
#include <QEventLoop>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

#include <cstdio>

using namespace lmf;

namespace {

// Measures what one use of `external` costs page script. main serves a tiny page under its own URL
// scheme, puts one script into an in-memory archive and attaches a PageBridge, which receives the
// page's requests as JavaScript prompts. perCall then runs a timed loop inside the page and hands
// back the mean, first for an empty function as the baseline and at the end for very long
// arguments. The scheme must be registered before the application object exists, and the archive,
// handler and bridge must be in place before the page loads.
class Page : public QWebEngineUrlSchemeHandler
{
public:
    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        // The job is the buffer's parent: the reply is read after this method returns, so the
        // buffer must live as long as the job.
        auto *buffer = new QBuffer(job);
        buffer->setData("<html><body>bench</body></html>");
        job->reply("text/html", buffer);
    }
};

class BridgedPage : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;
    // Null until main sets it, since the bridge is constructed with the page; prompts before that
    // take the ordinary path.
    externals::PageBridge *bridge = nullptr;

protected:
    bool javaScriptPrompt(const QUrl &origin, const QString &msg, const QString &d, QString *result) override
    {
        // The bridge is asked first, and a prompt it does not handle falls through to the engine's
        // own.
        return (bridge && bridge->handlePrompt(origin, msg, result)) || QWebEnginePage::javaScriptPrompt(origin, msg, d, result);
    }
};

QVariant js(QWebEnginePage &page, const QString &code)
{
    QVariant value;
    QEventLoop loop;
    page.runJavaScript(code, [&](const QVariant &v) {
        value = v;
        loop.quit();
    });
    // Waits for the asynchronous result, which keeps the captured locals alive for the callback.
    // Events still run meanwhile, so prompts raised by the script can be answered on this thread.
    loop.exec();
    return value;
}

} // namespace

int main(int argc, char **argv)
{
    QWebEngineUrlScheme scheme("kzb");
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    browser::prepareEngineEnvironment();
    QApplication app(argc, argv);

    archive::ArchiveWriter writer(1);
    std::vector<std::uint8_t> data;
    const std::string script = "function twice(s) { return s + s; }";
    auto encoded = writer.addFile({"calc.js", 0, 0, 0}, std::vector<std::uint8_t>(script.begin(), script.end()));
    data = encoded.value();
    archive::MemoryResources resources;
    // The directory is fetched after addFile so that it covers calc.js, the only entry and
    // therefore index 0 in LoadScript(0) below.
    resources.set("BIN", archive::ContentArchive::kDirectoryResource, writer.directoryResource().value());
    resources.set("BIN", archive::ContentArchive::kDataResource, data);
    archive::ContentArchive archive;
    if (!archive.open(resources))
        return 1;
    externals::setExternalsEnvironment({&archive, {}, nullptr});

    // Declared before the page, and so destroyed after it; the profile does not take ownership of
    // a handler.
    Page handler;
    QWebEngineProfile::defaultProfile()->installUrlSchemeHandler("kzb", &handler);
    BridgedPage page;
    page.bridge = new externals::PageBridge(&page, std::make_shared<externals::Externals>(),
                                            [](const QUrl &o) { return o.scheme() == QLatin1String("kzb"); });
    QEventLoop loaded;
    QObject::connect(&page, &QWebEnginePage::loadFinished, &loaded, &QEventLoop::quit);
    page.load(QUrl("kzb://bench/"));
    loaded.exec();

    int n = 10000;
    // Captures n by reference, so the long-request loop can change the count. The setup runs once
    // before the clock starts, and the script's last expression becomes the result: 250 ms over
    // 10,000 calls gives 0.025.
    auto perCall = [&](const QString &setup, const QString &body) {
        const QString code = setup + QStringLiteral("; var t0 = performance.now(); for (var i = 0; i < %1; ++i) { %2; }"
                                                    " (performance.now() - t0) / %1")
                                         .arg(n)
                                         .arg(body);
        return js(page, code).toDouble();
    };
    const double empty = perCall(QStringLiteral("function f() {}"), QStringLiteral("f()"));
    const double kza = perCall(QString(), QStringLiteral("external.KZA"));
    const double method = perCall(QString(), QStringLiteral("external.FindResource('calc.js')"));
    // LoadScript sits in the setup, so only the calls of twice are timed.
    const double loadedCall = perCall(QStringLiteral("var s = external.LoadScript(0)"), QStringLiteral("s.twice('ab')"));
    std::printf("calls per row: %d\n", n);
    std::printf("empty JavaScript function call:   %.5f ms per call\n", empty);
    std::printf("external.KZA (one round trip):      %.4f ms per call\n", kza);
    std::printf("external.FindResource(name):        %.4f ms per call\n", method);
    std::printf("LoadScript function s.twice(text):  %.4f ms per call\n", loadedCall);

    // Requests beyond one prompt's 10,240 characters go in pieces of 8,000.
    std::printf("long requests (FindResource of a name of N characters):\n");
    for (int size : {8000, 100000, 1000000}) {
        // Only the million-character name drops to 10 calls; 100,000 is not above the limit and
        // keeps 100.
        n = size > 100000 ? 10 : 100;
        const double ms = perCall(QStringLiteral("var name = 'n'.repeat(%1)").arg(size),
                                  QStringLiteral("external.FindResource(name)"));
        // Scaling to a million characters makes the sizes comparable: 2 ms for 8,000 characters
        // prints as 250 ms.
        std::printf("  %8d characters: %9.3f ms per call, %7.1f ms per million characters\n", size, ms,
                    ms * 1e6 / size);
    }
    return 0;
}
