// Times the synchronous document layer against the real engine: one small
// operation, a whole-page walk of 26 frames field by field, and the same walk
// as one bulk read. Prints medians; asserts nothing.
#include "engineenvironment.h"
#include "webbrowser.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace lmf::browser;

namespace {

// Writes a generated page of 26 absolutely positioned frames into a browser widget and times three
// ways of reading its styles back: one property of one frame, each listed property of each frame
// in a call of its own, and one snapshot of them all. Every reading goes through medianMs and main
// prints the three medians below each other, so the last two show what the separate calls cost.
const QStringList kProperties = {
    "left", "top", "width", "height", "padding", "borderWidth", "borderStyle", "borderColor",
    "backgroundColor", "backgroundImage", "zIndex", "visibility", "overflow", "fontFamily",
    "fontSize", "fontWeight", "color", "textAlign", "textDecoration"};

QString pageWith26Frames()
{
    QString html = QStringLiteral("<html><body id='bodyId'>");
    for (int i = 0; i < 26; ++i) {
        // arg() replaces every occurrence of a marker, so one offset serves both left and top: i =
        // 2 gives frame#Frame_3 at 20px, 20px with z-index 3, the frame that main reads singly.
        html += QStringLiteral("<div id='frame#Frame_%1' style='color:#FF0000;font-family:Arial;font-size:11;"
                               "padding:5px ;position:absolute;left:%2px;top:%2px;width:300px;height:100px;"
                               "border:1 solid #000000;background-color:#FFFFFF;z-index: %1;visibility: visible;"
                               "overflow:hidden;'>Frame %1</div>")
                    .arg(i + 1)
                    .arg(i * 10);
    }
    return html + QStringLiteral("</body></html>");
}

template <typename F>
double medianMs(int runs, F &&f)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    // With an even count this is the upper of the two middle values, times[100] for 200 runs; runs
    // must be at least 1.
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    prepareEngineEnvironment();
    QApplication app(argc, argv);
    WebBrowser browser;
    browser.resize(1000, 700);
    browser.show();
    browser.writePage(pageWith26Frames(), QUrl::fromLocalFile(QStringLiteral("/")));
    Document &doc = browser.document();

    const double one = medianMs(200, [&] { doc.element(QStringLiteral("frame#Frame_3")).style(QStringLiteral("left")); });
    const double fieldByField = medianMs(10, [&] {
        for (const QString &id : doc.ids()) {
            if (!id.contains(QLatin1String("frame#")))
                continue;
            Element e = doc.element(id);
            for (const QString &p : kProperties)
                e.style(p);
        }
    });
    const double bulk = medianMs(50, [&] { doc.snapshot(kProperties, QStringLiteral("frame#"), true); });

    // The counts 26, 19 and the run numbers are plain text in these labels and have to follow any
    // change above.
    std::printf("one synchronous style read:            %8.3f ms (median of 200)\n", one);
    std::printf("26 frames x 19 styles, one read each:  %8.3f ms (median of 10)\n", fieldByField);
    std::printf("26 frames x 19 styles + markup, bulk:  %8.3f ms (median of 50)\n", bulk);
    return 0;
}
