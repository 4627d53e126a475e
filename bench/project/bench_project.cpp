// Opening and saving template projects in the real editor page: the default
// project (page record and the 25 catalogue frames) and one with 200 user
// frames more. Prints median times; asserts nothing.
#include "dialogservice.h"
#include "editorpage.h"
#include "editorstate.h"
#include "engineenvironment.h"
#include "pagesize.h"
#include "projectfiles.h"
#include "projecthost.h"
#include "projecttext.h"
#include "templatemodel.h"
#include "webbrowser.h"
#include "windows1252.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace lmf;
using namespace lmf::editor;

namespace {

// Answers at once without a user, since a modal dialog would stall the run. Messages go to
// standard error, which keeps the figures on standard output apart.
class SilentDialogs : public dialogs::DialogService
{
public:
    void showMessage(const QString &text, const QString &) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    dialogs::Button askYesNoCancel(const QString &, const QString &) override { return dialogs::Button::Cancel; }
    dialogs::Button askOkCancel(const QString &, const QString &) override { return dialogs::Button::Cancel; }
    QString openFile(const dialogs::FileDialogOptions &) override { return {}; }
    QString saveFile(const dialogs::FileDialogOptions &) override { return {}; }
    std::optional<QColor> chooseColour(const QColor &) override { return std::nullopt; }
    int askOverwrite(const QString &) override { return dialogs::OverwriteYesToAll; }
    int mainVal() const override { return dialogs::OverwriteYesToAll; }
};

// The least a ProjectFiles needs around it: page size changes act on the document, while printouts
// and thumb specials do nothing. The document is held by reference and must outlive this object.
class Host : public ProjectHost
{
public:
    explicit Host(browser::Document &document) : m_document(document) {}
    void printout(const QString &) override {}
    void runPageSizeItem(int width) override { setPageSizeForWidth(m_document, width); }
    void applyThumbSpecials() override {}
    dialogs::DialogService &dialogs() override { return m_dialogs; }

private:
    browser::Document &m_document;
    SilentDialogs m_dialogs;
};

// Builds one comma-separated record. Commas and hyphens inside a value are written as their
// decimal character codes, %44 and %45, so they cannot be taken for separators. The number n
// varies two px fields and the last field within fixed ranges: n = 2 gives 94px, 126px and 3,
// while n = 20 wraps round to 60px, 80px and 1.
QString frameRecord(const QString &id, int n)
{
    return encodeProjectText(id) + QStringLiteral(",Arial%44 Helvetica%44 sans%45serif,#3a4350,10px,normal,normal,left,,")
           + QString::number(20 + (n * 37) % 700) + QStringLiteral("px,") + QString::number(20 + (n * 53) % 500)
           + QStringLiteral("px,40px,120px,1px,#c9cfd6,#ffffff,,visible,4px,") + QString::number(1 + n % 20);
}

// The default project, or an equivalent when the tree has none yet.
QStringList defaultProject()
{
    QFile file(QStringLiteral(LMF_SOURCE_DIR "/resources/default/default.tpr"));
    if (file.open(QIODevice::ReadOnly)) {
        QStringList lines = fromWindows1252(file.readAll()).split(QStringLiteral("\r\n"));
        // Text that ends in a line break splits into a last empty piece: "a", "b" and "" for two
        // lines. Such pieces must go, because main counts three lines back from the end to find
        // its insertion point.
        while (!lines.isEmpty() && lines.constLast().isEmpty())
            lines.removeLast();
        return lines;
    }
    std::fprintf(stderr, "(no resources/default/default.tpr: using a generated equivalent)\n");
    QStringList lines = {ProjectFiles::header, QStringLiteral("!BEGIN"),
                         QStringLiteral("bodyId,Arial%44 Helvetica%44 sans%45serif,#3a4350,12px,normal,normal,,,,,"
                                        "600px,800px,,,#e4e7eb,,,0px,0")};
    // One record per catalogue frame, with the catalogue index as n, so that the frames differ in
    // position.
    for (int i = 0; i < int(kStandardFrames.size()); ++i)
        lines.append(frameRecord(QLatin1String(kStandardFrames[i].id), i));
    lines += {QStringLiteral("!BUTTONS:black_glass"), QStringLiteral("!PAGESIZE:"), QStringLiteral("!END")};
    return lines;
}

// Writes Windows-1252 text with CRLF line ends, the form defaultProject decodes, and returns the
// path so that the call can stand in an initialiser. Failing to open the file aborts the program.
QString writeProject(const QString &path, const QStringList &lines)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    out.write(toWindows1252(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    return path;
}

// Needs at least one value; main provides it by keeping the run count at 1 or more. An even count
// gives the upper of the two middle values.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Counts what happens before work returns; anything the work leaves to the event loop for later is
// not in the figure.
double timeMs(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    // Set before QApplication is constructed, since that is when the platform is chosen. A value
    // from the caller stays.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    browser::prepareEngineEnvironment();
    QApplication app(argc, argv);
    // Text that is not a number reads as 0 and is raised to 1, which median relies on.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 15;

    QTemporaryDir emptyProgram;
    QTemporaryDir work;
    // The configured program folder is used only if it has an images folder; otherwise an empty
    // temporary one stands in, so the bench runs without it. The choice is printed because it
    // belongs to the conditions of the figures.
    struct
    {
        QString folder;
        QString path() const { return folder; }
    } program{QFileInfo(QStringLiteral(LMF_PROGRAM_DIR "/images")).isDir() ? QStringLiteral(LMF_PROGRAM_DIR)
                                                                            : emptyProgram.path()};
    std::printf("program folder: %s\n", qPrintable(program.path()));
    browser::WebBrowser browser;
    browser.resize(1200, 800);
    browser.show();
    if (!QTest::qWaitForWindowExposed(&browser))
        qFatal("browser window not shown");
    // One document serves the whole bench; the state, host and project objects around it are made
    // anew for each pass.
    browser::Document &document = browser.document();

    const QStringList base = defaultProject();
    QStringList large = base;
    // Inserts before the last three lines, which in the generated project are !BUTTONS, !PAGESIZE
    // and !END. The list grows with each insertion, so the frames stay in order: with 31 lines the
    // first goes to index 28 and the next to 29. The names run from User_Defined_Frame_9 to
    // User_Defined_Frame_208.
    for (int i = 0; i < 200; ++i)
        large.insert(large.size() - 3, frameRecord(QStringLiteral("frame#User_Defined_Frame_%1").arg(9 + i), i));
    const struct
    {
        const char *name;
        QString path;
    } projects[] = {
        {"default project (25 frames)", writeProject(work.filePath(QStringLiteral("default.tpr")), base)},
        {"200 user frames more (225 frames)", writeProject(work.filePath(QStringLiteral("large.tpr")), large)},
    };

    // What one page operation costs on a page holding the default project.
    {
        EditorState state;
        Host host(document);
        ProjectFiles files(document, state, host, program.path());
        clearEditor(browser, program.path());
        // Loaded outside the timing, so the operations below meet a filled page instead of an
        // empty one.
        files.loadProjectFile(projects[0].path);
        // Prints the mean of 20 calls, not a median, and passes the index so that each call can
        // use different data.
        auto each = [](const char *name, const std::function<void(int)> &work) {
            QElapsedTimer timer;
            timer.start();
            for (int i = 0; i < 20; ++i)
                work(i);
            std::printf("  %-36s %7.2f ms each\n", name, timer.nsecsElapsed() / 1e6 / 20);
        };
        std::printf("bench_project: page operations\n");
        // The script does next to nothing, so this is roughly the cost of one round trip to the
        // page, a floor for judging the other two.
        each("evaluateInPage", [&](int) { document.evaluateInPage(QStringLiteral("1")); });
        each("setStyles (2 values)", [&](int) {
            document.element(QStringLiteral("frame#Main_Heading_Text"))
                .setStyles({{QStringLiteral("fontstyle"), QStringLiteral("normal")},
                            {QStringLiteral("textDecoration"), QString()}});
        });
        // One call re-reads the whole page body; the readers batch their frames.
        each("createFrame (one small frame)", [&](int i) {
            document.callFunction(QStringLiteral("createFrame"),
                                  QStringLiteral("<div id='frame#probe%1' style='left:1px'>x</div>").arg(i));
        });
    }

    std::printf("bench_project: median of %d runs, milliseconds\n", runs);
    for (const auto &project : projects) {
        std::vector<double> clearTimes, readTimes, openTimes, saveTimes;
        // One pass more than asked for, because the first is thrown away: 15 runs make 16 passes
        // and 15 recorded values.
        for (int run = 0; run < runs + 1; ++run) {
            EditorState state;
            Host host(document);
            ProjectFiles files(document, state, host, program.path());
            // Clearing is timed apart from reading, since opening a project consists of both.
            const double clear = timeMs([&] { clearEditor(browser, program.path()); });
            ProjectReadResult result;
            // The result is checked after the timing. A failed load aborts the bench, so no figure
            // can come from a project that was only partly read.
            const double read = timeMs([&] { result = files.loadProjectFile(project.path); });
            if (!result.ok())
                qFatal("%s", qPrintable(result.message()));
            // Saves the project just loaded, to the same file in each pass, so from the second
            // pass on an existing file is being replaced.
            const double save = timeMs([&] {
                if (!files.saveProjectFile(work.filePath(QStringLiteral("saved.tpr"))))
                    qFatal("save failed");
            });
            if (run == 0)
                continue; // warm-up
            clearTimes.push_back(clear);
            readTimes.push_back(read);
            // Summed per pass, so the printed open median need not equal the two medians beside
            // it: clear 1, 2, 9 and read 9, 1, 2 have medians of 2 each, but the sums 10, 3, 11
            // have a median of 10.
            openTimes.push_back(clear + read);
            saveTimes.push_back(save);
        }
        std::printf("  %-36s open %7.1f (clear %6.1f + read %6.1f)   save %6.1f\n", project.name, median(openTimes),
                    median(clearTimes), median(readTimes), median(saveTimes));
    }
    return 0;
}
