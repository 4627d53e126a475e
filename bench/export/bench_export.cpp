// Headless export of the default project and of one with 200 more frames:
// the generators' own time (from one bulk read of the page) and the whole
// `lmf_template_editor --export-template` process. Prints medians.
#include "batchexport.h"
#include "editorpage.h"
#include "elementrecord.h"
#include "engineenvironment.h"
#include "exportfunctions.h"
#include "webbrowser.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace lmf;

namespace {

// Measures template export at two levels, for the default project and for one with 200 more
// frames. projectWithFrames writes the project file, one export in this process loads it into a
// page, and the records read from that page then feed the generators; after that the editor
// program is started on the same file as a separate process. The in-process export has to come
// first, because both the bulk read and the generators depend on the page it fills.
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
    // Takes the upper middle value for an even count: times[10] of 20 runs, times[1] of 3.
    return times[times.size() / 2];
}

// The default project with `extra` user frames appended before "!BUTTONS:".
QString projectWithFrames(const QString &programFolder, const QString &folder, int extra)
{
    QFile in(programFolder + QStringLiteral("/default/default.tpr"));
    in.open(QIODevice::ReadOnly);
    QList<QByteArray> lines = in.readAll().split('\n');
    qsizetype at = 0;
    // If no line starts with the marker, at stops at the line count and the records go to the end
    // of the file.
    while (at < lines.size() && !lines.at(at).startsWith("!BUTTONS:"))
        ++at;
    for (int i = 0; i < extra; ++i) {
        // Frames form rows of 20: i = 21 gives number 121 at 30px, 45px, with 51 as the last
        // field. The record carries its own \r because split('\n') leaves that character on the
        // lines it cuts, and join('\n') adds only the \n.
        const QByteArray record = QStringLiteral("frame#User_Defined_Frame_%1,Arial,#000000,11px,normal,normal,left,,"
                                                 "%2px,%3px,40px,90px,1px,#000000,#ffffff,,visible,2px,%4\r")
                                      .arg(100 + i).arg((i % 20) * 30).arg((i / 20) * 45).arg(i + 30).toLatin1();
        // Moving at along with each insertion keeps the records in ascending order and the marker
        // line behind them.
        lines.insert(at++, record);
    }
    const QString path = folder + QStringLiteral("/frames%1.tpr").arg(extra);
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    out.write(lines.join('\n'));
    return path;
}

} // namespace

int main(int argc, char **argv)
{
    // The child processes inherit this setting too, so they also run offscreen unless the caller
    // chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    browser::prepareEngineEnvironment();
    QApplication app(argc, argv);
    const QString programFolder = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin")).absolutePath();
    const QString program = programFolder + QStringLiteral("/lmf_template_editor");
    QTemporaryDir work;

    for (int extra : {0, 200}) {
        const QString project = projectWithFrames(programFolder, work.path(), extra);
        browser::WebBrowser page;
        page.resize(1000, 700);
        editor::BatchExportOptions options{project, QStringLiteral("Bench"), work.path(), false};
        editor::exportTemplate(page, programFolder, options); // loads the project into the page

        // Read once outside the timings, so that the generator figure contains no page access.
        const QList<editor::ElementRecord> records = editor::readElementRecords(page.document());
        const double read = medianMs(20, [&] { editor::readElementRecords(page.document()); });
        const double generate = medianMs(20, [&] {
            editor::exportFunctions::layoutStylesheet(records);
            editor::exportFunctions::lookStylesheet(records);
            editor::exportFunctions::templateDescriptor(QStringLiteral("Bench"), records);
            editor::exportFunctions::templateScript(QStringLiteral("Bench"), QStringLiteral("http://example.invalid"));
        });
        const double process = medianMs(3, [&] {
            QProcess run;
            run.start(program, {QStringLiteral("--export-template"), project, QStringLiteral("--name"),
                                QStringLiteral("Bench"), QStringLiteral("--to"), work.path()});
            run.waitForFinished(120000);
        });
        std::printf("%d elements: bulk read %.2f ms, generators %.2f ms, whole export process %.0f ms (medians)\n",
                    int(records.size()), read, generate, process);
    }
    return 0;
}
