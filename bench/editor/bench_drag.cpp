// Times a frame drag in the real editor window: from a mouse move sent to the
// page until the page reports the frame's new position (its handler has run,
// snapping included, and the position is set for the next paint), with 25 and
// with 200 frames on the page, with snapping on and off. Prints medians and
// 95th percentiles; asserts nothing.
#include "editorcomforts.h"
#include "editorform.h"
#include "engineenvironment.h"
#include "scripteddialogservice.h"
#include "webbrowser.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace lmf;
using namespace lmf::editor;

namespace {

struct Figures {
    double median = 0;
    double p95 = 0;
    double handler = 0; // the page's move handler alone, snapping included
};

Figures measure(EditorForm &form, int moves)
{
    QWidget *view = form.browser().focusProxy();
    int notices = 0;
    const auto connection = QObject::connect(form.browser().webPage(), &browser::WebPage::noticeSent,
                                             [&](const QString &) { ++notices; });
    const QPoint start(60, 60);
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, start);
    QTest::qWait(200);
    std::vector<double> times;
    for (int i = 1; i <= moves; ++i) {
        // Back and forth over 300 pixels, crossing edges, centres and grid lines.
        const int step = i % 150;
        const QPoint at = start + QPoint(2 * (step < 75 ? step : 150 - step), step % 40);
        const int before = notices;
        QElapsedTimer timer;
        timer.start();
        QMouseEvent move(QEvent::MouseMove, QPointF(at), view->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(view, &move);
        if (!QTest::qWaitFor([&] { return notices > before; }, 2000))
            continue;
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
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
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times[std::min(times.size() - 1, times.size() * 95 / 100)], handler};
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

    std::printf("drag step: mouse move -> new position set in the page (%d moves each)\n", moves);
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
        }
    }
    form.state().markSaved();
    return 0;
}
