// Host figures, reported and never asserted:
// 1. time from exec to the first document completion of the demo program
//    (a child process that opens the packed program's resource block and
//    runs the host's own start-up and main window), beside a minimal
//    QtWebEngine viewer loading the same start page from disk, alternating
//    in one run; medians of RUNS;
// 2. with --throughput, kzap throughput for a 20 MB entry beside reading the
//    file from disk (each transfer given 60 s at most), and the share of the
//    archive's decoding in it. The page reports through its title: polling
//    it with script calls floods the renderer and starves the transfer.
//
//   bench_host PACKED_DEMO DEMO_FOLDER [RUNS] [--throughput]
#include "contentarchive.h"
#include "engineenvironment.h"
#include "hostapplication.h"
#include "hostpage.h"
#include "hostwindow.h"
#include "contentresolver.h"
#include "kzapschemehandler.h"
#include "archivewriter.h"
#include "memoryresources.h"
#include "resourceblock.h"
#include "scripteddialogservice.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Reports the first document completion of the page and ends the child.
void reportWhenComplete(QWebEnginePage *page)
{
    // The page is also the connection's context object, so the connection goes away with the page.
    QObject::connect(page, &QWebEnginePage::loadFinished, page, [](bool ok) {
        std::printf(ok ? "complete\n" : "failed\n");
        // Standard output is a pipe here and so fully buffered. Without the flush the parent would
        // see the line only when the child ends, and its time would include the engine's shutdown.
        std::fflush(stdout);
        QCoreApplication::exit(ok ? 0 : 1);
    });
}

// Runs in the child process. Each early return comes before any line is printed, so runChild finds
// no completion and gives -1; it does not look at exit codes 3 and 4. The objects are declared in
// order of dependence: block, dialogs and application outlive the host that uses them.
int childHost(const QString &program)
{
    // The environment and the URL scheme come before QApplication: Qt WebEngine accepts custom
    // schemes only before the application object exists.
    lmf::browser::prepareEngineEnvironment();
    lmf::host::KzapSchemeHandler::registerScheme();
    // QApplication keeps references to argc and argv, so both are locals that live as long as app
    // does.
    int argc = 1;
    char name[] = "bench_host";
    char *argv[] = {name, nullptr};
    QApplication app(argc, argv);
    lmf::archive::ResourceBlock block;
    if (!block.open(program.toStdString()))
        return 3;
    lmf::dialogs::ScriptedDialogService dialogs;
    lmf::host::HostApplication host(dialogs, QWebEngineProfile::defaultProfile());
    if (host.start(&block) != 0)
        return 4;
    lmf::host::HostWindow *window = host.createMainWindow();
    reportWhenComplete(window->page());
    return app.exec();
}

// The baseline for childHost: the same environment step and the same completion report, but a bare
// view and a file URL, so neither the archive nor the scheme handler takes part.
int childViewer(const QString &file)
{
    lmf::browser::prepareEngineEnvironment();
    int argc = 1;
    char name[] = "bench_host";
    char *argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QWebEngineView view;
    reportWhenComplete(view.page());
    view.resize(732, 466);
    view.show();
    view.load(QUrl::fromLocalFile(file));
    return app.exec();
}

// Returns the milliseconds from just before the process is started until its "complete" line is
// read, or -1 when the child fails, falls silent or ends without that line. Process creation and
// engine start-up are therefore part of the figure.
double runChild(const QStringList &args)
{
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(QCoreApplication::applicationFilePath(), args);
    // The engine writes its own start-up report to the same output: wait
    // for the child's line.
    QByteArray output;
    bool complete = false;
    double ms = -1;
    // The 60 s limit applies to each wait for more output, not to the whole run. Output is
    // collected across reads because the line may arrive in pieces or mixed with the engine's
    // report.
    while (process.waitForReadyRead(60000)) {
        output += process.readAllStandardOutput();
        if (output.contains("complete\n")) {
            ms = timer.nsecsElapsed() / 1e6;
            complete = true;
            break;
        }
        if (output.contains("failed\n"))
            break;
    }
    // The time is already taken, so shutdown does not count. Waiting here keeps a closing child
    // from overlapping the next one and disturbing its figure; one that hangs is killed after 10
    // s, and its time still stands.
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    return complete ? ms : -1;
}

// Works on its own copy, so the caller's order is kept. With an even count it takes the upper of
// the two middle values: 4, 1, 3, 2 gives index 2 of the sorted list, which is 3. An empty list
// gives 0.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void throughput()
{
    // 20 << 20 is 20,971,520 bytes; the page's byte count and the resolver's reply size are both
    // compared with it.
    constexpr std::uint32_t size = 20u << 20;
    std::string content(size, '\0');
    std::uint32_t x = 7;
    // A fixed seed gives the same text in every run. The unsigned product wraps at 32 bits, and
    // the upper half is used because the low bits of such a generator repeat quickly. From 7, x
    // becomes 3429651764; shifted by 16 that is 52332, modulo 90 it is 42, and 32 + 42 gives 'J'.
    // The results stay within the printable range from space to 'y'.
    for (char &c : content) {
        x = x * 1103515245u + 12345u;
        c = char(' ' + (x >> 16) % 90);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.txt"));
    {
        // The inner block closes the file, which writes out what is still buffered before the file
        // is read back below.
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(content.data(), qint64(content.size())) != qint64(size)) {
            std::printf("cannot write %s\n", qPrintable(path));
            return;
        }
    }
    QElapsedTimer timer;
    timer.start();
    QFile in(path);
    in.open(QIODevice::ReadOnly);
    const QByteArray read = in.readAll();
    const double diskMs = timer.nsecsElapsed() / 1e6;

    // The encoded pieces must be joined in the order of the addFile calls, and the directory is
    // taken only after both files are in, so that it covers both.
    lmf::archive::ArchiveWriter writer(0);
    std::vector<std::uint8_t> data;
    auto start = writer.addFile({"index.htm", 0, 0, 0}, std::vector<std::uint8_t>{'<', 'p', '>'});
    data.insert(data.end(), start->begin(), start->end());
    auto big = writer.addFile({"big.txt", 0, 0, 0},
                              std::span(reinterpret_cast<const std::uint8_t *>(content.data()), content.size()));
    data.insert(data.end(), big->begin(), big->end());
    lmf::archive::MemoryResources resources;
    resources.set("BIN", 131, *writer.directoryResource());
    resources.set("BIN", 129, std::move(data));
    lmf::archive::ContentArchive archive;
    archive.open(resources);
    QWebEngineProfile profile;
    lmf::host::KzapSchemeHandler handler(archive, {});
    handler.install(&profile);
    // Declared after the profile and so destroyed before it: Qt requires a page to be gone before
    // its profile.
    QWebEnginePage page(&profile);
    bool loaded = false;
    QObject::connect(&page, &QWebEnginePage::loadFinished, [&](bool) { loaded = true; });
    page.load(QUrl(QStringLiteral("kzap://application.svr/resource/")));
    while (!loaded)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // The page reports through its title, so nothing polls the renderer
    // while the transfer runs.
    std::vector<double> runs;
    for (int i = 0; i < 3; ++i) {
        QString report;
        // The lambda writes to this round's report by reference, so the connection must be cut
        // before the round ends; hence the kept handle and the disconnect below.
        const QMetaObject::Connection titled =
            QObject::connect(&page, &QWebEnginePage::titleChanged, [&](const QString &title) {
                if (title.startsWith(QLatin1String("done ")) || title == QLatin1String("failed"))
                    report = title;
            });
        // The title is first set to "run N", so the later "done" title is a change and raises
        // titleChanged even if two rounds report the same text. The receiver ignores "run" titles.
        // The relative name big.txt resolves against the loaded kzap address.
        page.runJavaScript(QStringLiteral("document.title = 'run %1'; (() => { const t0 = performance.now();"
                                          " const x = new XMLHttpRequest(); x.open('GET', 'big.txt');"
                                          " x.responseType = 'arraybuffer';"
                                          " x.onload = () => { document.title = 'done ' + (performance.now() - t0)"
                                          " + ' ' + x.response.byteLength; };"
                                          " x.onerror = () => { document.title = 'failed'; };"
                                          " x.send(); })()")
                               .arg(i));
        QElapsedTimer deadline;
        deadline.start();
        while (report.isEmpty() && deadline.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        QObject::disconnect(titled);
        const QStringList parts = report.split(QLatin1Char(' '));
        // A good report has three parts: "done 85.5 20971520" gives 85.5 ms and the full size.
        // "failed" and the empty report of a timeout split into one part, and a short transfer has
        // the wrong size; each of these ends the measurement.
        if (parts.size() != 3 || parts[2].toLongLong() != size) {
            std::printf("20 MB entry: %s\n", report.isEmpty() ? "no answer within 60 s" : qPrintable(report));
            return;
        }
        runs.push_back(parts[1].toDouble());
    }
    const double kzapMs = median(runs);
    // The share of the archive's decoding (inflate and decipher), without
    // the browser.
    std::vector<double> decodes;
    // Asks for the same entry by its full address, directly in C++, so the difference from the
    // page's time is what the browser and the transfer add.
    const lmf::host::ContentResolver resolver(archive, {});
    for (int i = 0; i < 3; ++i) {
        timer.restart();
        const lmf::host::ContentReply reply = resolver.resolve("kzap://application.svr/resource/big.txt");
        decodes.push_back(reply.size() == size ? timer.nsecsElapsed() / 1e6 : -1);
    }
    const double decodeMs = median(decodes);
    // Megabytes per second for the 20 MB entry: 40 ms gives 20 / 0.04 = 500.
    const auto rate = [](double ms) { return 20.0 / (ms / 1000); };
    // Both sides move the same bytes, so the throughput ratio is the times turned round: 10 ms
    // from disk against 40 ms over kzap prints 0.25.
    std::printf("20 MB entry: kzap to page %.1f ms (%.0f MB/s), of which decoding %.1f ms (%.0f MB/s);"
                " disk read %.1f ms (%.0f MB/s); kzap / disk throughput %.2f; %lld bytes\n",
                kzapMs, rate(kzapMs), decodeMs, rate(decodeMs), diskMs, rate(diskMs), diskMs / kzapMs,
                static_cast<long long>(read.size()));
}

} // namespace

int main(int argc, char **argv)
{
    // The child modes are taken first, because each child does its own start-up in full and
    // creates its own QApplication.
    if (argc >= 3 && QByteArrayView(argv[1]) == "--child-host")
        return childHost(QString::fromLocal8Bit(argv[2]));
    if (argc >= 3 && QByteArrayView(argv[1]) == "--child-viewer")
        return childViewer(QString::fromLocal8Bit(argv[2]));
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_host PACKED_DEMO DEMO_FOLDER [RUNS]\n");
        return 2;
    }
    // The children inherit this environment, so they use the same platform as the parent. A value
    // set by the caller is kept.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    lmf::browser::prepareEngineEnvironment();
    lmf::host::KzapSchemeHandler::registerScheme();
    QApplication app(argc, argv);
    const QString program = QString::fromLocal8Bit(argv[1]);
    const QString start = QFileInfo(QString::fromLocal8Bit(argv[2]) + QStringLiteral("/index.htm")).absoluteFilePath();
    // A third argument that starts with '-' is an option and leaves the count at 5. Text that is
    // not a number reads as 0 and is raised to 1, so the medians, minima and maxima below have at
    // least one value.
    const int runs = argc > 3 && argv[3][0] != '-' ? std::max(1, atoi(argv[3])) : 5;
    bool withThroughput = false;
    for (int i = 3; i < argc; ++i)
        withThroughput = withThroughput || QByteArrayView(argv[i]) == "--throughput";
    std::vector<double> host;
    std::vector<double> viewer;
    // Taking turns spreads slow changes in machine load over both series instead of charging them
    // to one.
    for (int i = 0; i < runs; ++i) {
        host.push_back(runChild({QStringLiteral("--child-host"), program}));
        viewer.push_back(runChild({QStringLiteral("--child-viewer"), start}));
    }
    // Comparing with exactly -1.0 works because runChild returns that very constant, while a
    // measured time is not negative.
    const auto failed = [](const std::vector<double> &values) { return std::count(values.begin(), values.end(), -1.0); };
    if (failed(host) || failed(viewer)) {
        std::printf("runs without a completed document: host %ld, viewer %ld\n", long(failed(host)), long(failed(viewer)));
        return 1;
    }
    const double h = median(host);
    const double v = median(viewer);
    std::printf("exec to first document complete (median of %d): demo host %.0f ms (min %.0f, max %.0f), "
                "plain viewer %.0f ms (min %.0f, max %.0f), ratio %.2f\n",
                runs, h, *std::min_element(host.begin(), host.end()), *std::max_element(host.begin(), host.end()), v,
                *std::min_element(viewer.begin(), viewer.end()), *std::max_element(viewer.begin(), viewer.end()),
                v > 0 ? h / v : 0);
    std::fflush(stdout);
    if (withThroughput)
        throughput();
    return 0;
}
