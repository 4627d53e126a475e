// Times a frame drag in the real editor window: from a mouse move sent to the
// page until the page reports the frame's new position (its handler has run,
// snapping included, and the position is set for the next paint), with 25 and
// with 200 frames on the page, with snapping on and off. Prints medians and
// 95th percentiles; asserts nothing.
//
// A probe in the page splits each step by the wall clock both processes
// share: the move's arrival in the page, the end of the page's handlers, the
// animation frame that paints the change, and the end of that frame's work.
// Run it under Xvfb with QT_QPA_PLATFORM=xcb to time a real display.
#include "editorcomforts.h"
#include "editorform.h"
#include "engineenvironment.h"
#include "scripteddialogservice.h"
#include "webbrowser.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace lmf;
using namespace lmf::editor;

namespace {

struct Figures {
    double median = 0;
    double p95 = 0;
    double handler = 0; // the page's move handler alone, snapping included
    // Medians of the step's parts, from the probe (-1 when it gave none).
    double toPage = -1;     // move sent -> the page's first listener
    double inPage = -1;     // the page's listeners, ours included
    double toFrame = -1;    // handlers done -> the animation frame that paints
    double frameWork = -1;  // animation frame -> the frame's work done
    double toPainted = -1;  // move sent -> the frame's work done
    double noticeBack = -1; // handlers done -> the notice received here
};

double wallMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

QVariant runInPage(EditorForm &form, const QString &script)
{
    QVariant result;
    bool done = false;
    form.browser().webPage()->runJavaScript(script, [&](const QVariant &value) {
        result = value;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 10000))
        return QVariant();
    return result;
}

// One row per mouse move: when it reached the page's first listener (the
// capture phase of the window), when the last one had run (the bubbling phase
// of the window, after the page's own document handler), when the next
// animation frame began and when that frame's work was done (a message posted
// from the frame runs once the frame has been handed on for painting).
const char kProbe[] = R"(
(function () {
    var now = function () { return performance.timeOrigin + performance.now(); };
    var probe = window.lmfBenchProbe = {rows: [], current: null};
    var channel = new MessageChannel();
    var waiting = [];
    channel.port1.onmessage = function () { var row = waiting.shift(); if (row) row.painted = now(); };
    window.addEventListener("mousemove", function () { probe.current = {arrived: now()}; }, true);
    window.addEventListener("mousemove", function () {
        var row = probe.current;
        if (!row) return;
        probe.current = null;
        row.handled = now();
        probe.rows.push(row);
        requestAnimationFrame(function () {
            row.frame = now();
            waiting.push(row);
            channel.port2.postMessage(0);
        });
    }, false);
})())";

Figures measure(EditorForm &form, int moves)
{
    QWidget *view = form.browser().focusProxy();
    int notices = 0;
    const auto connection = QObject::connect(form.browser().webPage(), &browser::WebPage::noticeSent,
                                             [&](const QString &) { ++notices; });
    std::vector<double> noticed;
    const auto noticeTimes = QObject::connect(form.browser().webPage(), &browser::WebPage::noticeSent,
                                              [&](const QString &) { noticed.push_back(wallMs()); });
    runInPage(form, QString::fromLatin1(kProbe));
    const QPoint start(60, 60);
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, start);
    QTest::qWait(200);
    runInPage(form, QStringLiteral("window.lmfBenchProbe.rows = []; 0"));
    std::vector<double> times, sent, back;
    for (int i = 1; i <= moves; ++i) {
        // Back and forth over 300 pixels, crossing edges, centres and grid lines.
        const int step = i % 150;
        const QPoint at = start + QPoint(2 * (step < 75 ? step : 150 - step), step % 40);
        const int before = notices;
        QElapsedTimer timer;
        const double sentAt = wallMs();
        timer.start();
        QMouseEvent move(QEvent::MouseMove, QPointF(at), view->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(view, &move);
        // An event loop woken by the notice itself: QTest::qWaitFor sleeps
        // 10 ms between its rounds, and the notice needs a few rounds of the
        // engine's tasks on this thread to arrive.
        if (notices == before) {
            QEventLoop loop;
            QTimer timeout;
            timeout.setSingleShot(true);
            QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
            const auto woken = QObject::connect(form.browser().webPage(), &browser::WebPage::noticeSent, &loop,
                                                &QEventLoop::quit, Qt::QueuedConnection);
            timeout.start(2000);
            loop.exec();
            QObject::disconnect(woken);
        }
        if (notices == before)
            continue;
        times.push_back(timer.nsecsElapsed() / 1e6);
        sent.push_back(sentAt);
        back.push_back(noticed.empty() ? -1 : noticed.back());
    }
    QTest::qWait(100); // the last frame's work
    const QJsonArray rows =
        QJsonDocument::fromJson(runInPage(form, QStringLiteral("JSON.stringify(window.lmfBenchProbe.rows)")).toString().toUtf8())
            .array();
    QObject::disconnect(noticeTimes);
    // The handler alone, called in the page while the gesture is still armed.
    double handler = -1;
    bool done = false;
    form.browser().webPage()->runJavaScript(
        QStringLiteral("(function () { var n = 500, t = performance.now();"
                       " for (var i = 0; i < n; ++i) moveImage({clientX: 60 + i % 300, clientY: 60 + i % 40,"
                       " buttons: 1, altKey: false});"
                       " return (performance.now() - t) / n; })()"),
        [&](const QVariant &value) {
            handler = value.toDouble();
            done = true;
        });
    if (!QTest::qWaitFor([&] { return done; }, 10000))
        handler = -1;
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, start);
    QTest::qWait(200);
    QObject::disconnect(connection);
    if (times.empty())
        return {};
    Figures figures;
    // Rows pair with the moves only when every move reached the page once.
    if (rows.size() == qsizetype(sent.size())) {
        std::vector<double> toPage, inPage, toFrame, frameWork, toPainted, noticeBack;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QJsonObject row = rows.at(i).toObject();
            const double arrived = row.value(QLatin1String("arrived")).toDouble();
            const double handled = row.value(QLatin1String("handled")).toDouble();
            toPage.push_back(arrived - sent[i]);
            inPage.push_back(handled - arrived);
            if (back[i] > 0)
                noticeBack.push_back(back[i] - handled);
            if (row.contains(QLatin1String("frame"))) {
                const double frame = row.value(QLatin1String("frame")).toDouble();
                toFrame.push_back(frame - handled);
                if (row.contains(QLatin1String("painted"))) {
                    frameWork.push_back(row.value(QLatin1String("painted")).toDouble() - frame);
                    toPainted.push_back(row.value(QLatin1String("painted")).toDouble() - sent[i]);
                }
            }
        }
        figures.toPage = median(toPage);
        figures.inPage = median(inPage);
        figures.toFrame = median(toFrame);
        figures.frameWork = median(frameWork);
        figures.toPainted = median(toPainted);
        figures.noticeBack = median(noticeBack);
    }
    std::sort(times.begin(), times.end());
    figures.median = times[times.size() / 2];
    figures.p95 = times[std::min(times.size() - 1, times.size() * 95 / 100)];
    figures.handler = handler;
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings and recovery copies of this run stay in a folder of its own.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    browser::prepareEngineEnvironment();
    QApplication app(argc, argv);
    const QString programFolder = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin");

    dialogs::ScriptedDialogService dialogs;
    EditorForm form(programFolder, &dialogs);
    form.resize(1400, 1000);
    form.show();
    form.startUp(QString());
    const int moves = argc > 1 ? std::max(10, QString::fromLocal8Bit(argv[1]).toInt()) : 300;

    std::printf("drag step: mouse move -> new position set in the page (%d moves each, platform %s)\n", moves,
                qPrintable(QGuiApplication::platformName()));
    for (const int frames : {25, 200}) {
        form.state().markSaved();
        form.newProject();
        // The default project has 25 frames; extra ones spread over the page.
        for (int i = 25; i < frames - 1; ++i) {
            form.insertNewFrame();
            const QString id = QStringLiteral("frame#User_Defined_Frame_%1").arg(form.state().userFrameCount);
            form.browser().document().element(id).setStyles(
                {{QStringLiteral("left"), QStringLiteral("%1px").arg(37 * i % 760)},
                 {QStringLiteral("top"), QStringLiteral("%1px").arg(53 * i % 560)},
                 {QStringLiteral("width"), QStringLiteral("%1px").arg(20 + i % 60)},
                 {QStringLiteral("height"), QStringLiteral("%1px").arg(15 + i % 40)}});
        }
        form.insertNewFrame(); // the dragged one, on top at 20, 20
        for (const bool snapping : {false, true}) {
            form.comforts().setSnapping(snapping);
            const Figures f = measure(form, moves);
            std::printf("%3d frames, snapping %-3s: move to new position median %7.3f ms, 95th percentile %7.3f ms;"
                        " page handler alone %6.3f ms\n",
                        frames, snapping ? "on" : "off", f.median, f.p95, f.handler);
            std::printf("    medians: sent -> page %6.2f, page's listeners %5.2f, -> animation frame %6.2f,"
                        " frame's work %5.2f, sent -> frame done %6.2f; notice back after the listeners %6.2f ms\n",
                        f.toPage, f.inPage, f.toFrame, f.frameWork, f.toPainted, f.noticeBack);
        }
    }
    form.state().markSaved();
    return 0;
}
