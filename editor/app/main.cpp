#include "batchexport.h"
#include "batchsave.h"
#include "commandline.h"
#include "editorform.h"
#include "engineenvironment.h"
#include "webbrowser.h"

#include <QApplication>
#include <QMessageBox>
#include <QStringList>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <new>

namespace {

// Batch modes print only their own lines: the engine's start-up report and
// Qt's notes about the environment go to standard error otherwise.
// LMF_BATCH_VERBOSE=1 keeps them for diagnosis.
void quietBatchMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

// `--save-as PROJECT OUTPUT`: opens a project and saves it elsewhere with its
// images, on an offscreen page, for batch work and scripts.
int runSaveAs(const QString &programFolder, const QString &project, const QString &output)
{
    lmf::browser::WebBrowser browser;
    browser.resize(1000, 700);
    const lmf::editor::BatchSaveResult result = lmf::editor::saveProjectAs(browser, programFolder, project, output);
    for (const QString &warning : result.warnings)
        std::fprintf(stderr, "%s\n", qPrintable(warning));
    std::fprintf(result.ok ? stdout : stderr, "%s\n", qPrintable(result.message));
    return result.ok ? 0 : 1;
}

const char *const kUsage =
    "usage: lmf_template_editor [PROJECT.tpr]\n"
    "       lmf_template_editor --save-as PROJECT.tpr OUTPUT.tpr\n"
    "       lmf_template_editor --export-template PROJECT.tpr --name NAME --to FOLDER [--keep-existing]\n"
    "       lmf_template_editor --help | --version\n";

// `--export-template PROJECT --name NAME --to FOLDER [--keep-existing]`.
int runExport(const QString &programFolder, const QStringList &arguments)
{
    lmf::editor::BatchExportOptions options;
    options.projectPath = arguments.value(1);
    for (int i = 2; i < arguments.size(); ++i) {
        const QString &option = arguments.at(i);
        if (option == QLatin1String("--name") && i + 1 < arguments.size())
            options.name = arguments.at(++i);
        else if (option == QLatin1String("--to") && i + 1 < arguments.size())
            options.folder = arguments.at(++i);
        else if (option == QLatin1String("--keep-existing"))
            options.keepExisting = true;
        else {
            std::fprintf(stderr, "unknown option %s\n%s", qPrintable(option), kUsage);
            return 2;
        }
    }
    if (options.projectPath.isEmpty() || options.name.isEmpty() || options.folder.isEmpty()) {
        std::fprintf(stderr, "%s", kUsage);
        return 2;
    }
    lmf::browser::WebBrowser browser;
    browser.resize(1000, 700);
    const lmf::editor::BatchExportResult result = lmf::editor::exportTemplate(browser, programFolder, options);
    for (const QString &file : result.filesWritten)
        std::printf("%s\n", qPrintable(file));
    for (const QString &message : result.messages)
        std::fprintf(stderr, "%s\n", qPrintable(message));
    return result.ok ? 0 : 1;
}

// The window or the batch work, once the engine may start.
int run(int &argc, char **argv, const QStringList &arguments, bool saveAs, bool exporting);

// The page engine opens many files at once (its processes, their pipes and
// shared memory); with fewer it dies inside its start-up, taking the editor
// with it before anything can be said.
constexpr rlim_t kEngineOpenFiles = 256;

// Raises the limit of open files as far as the hard limit allows; the
// limit reached, or 0 when it is too low for the engine.
rlim_t openFileLimitForEngine()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= kEngineOpenFiles)
        return kEngineOpenFiles;
    const rlim_t wanted = limit.rlim_max == RLIM_INFINITY ? kEngineOpenFiles : std::min(kEngineOpenFiles, limit.rlim_max);
    if (wanted > limit.rlim_cur) {
        limit.rlim_cur = wanted;
        ::setrlimit(RLIMIT_NOFILE, &limit);
        ::getrlimit(RLIMIT_NOFILE, &limit);
    }
    return limit.rlim_cur >= kEngineOpenFiles ? limit.rlim_cur : 0;
}

// Says why the editor ends, on standard error and, with a display, in a
// message box.
int refuseToStart(int &argc, char **argv, const QString &message, bool batch)
{
    std::fprintf(stderr, "lmf_template_editor: %s\n", qPrintable(message));
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const bool display = !batch && platform != "offscreen" && platform != "minimal"
                         && (qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY"));
    if (display) {
        try {
            QApplication app(argc, argv);
            QMessageBox::critical(nullptr, QStringLiteral("Lumaform Template Editor"), message);
        } catch (const std::exception &) {
            // Standard error has said it.
        }
    }
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const QString command = arguments.value(0);
    const bool saveAs = command == QLatin1String("--save-as");
    const bool exporting = command == QLatin1String("--export-template");
    const bool batch = saveAs || exporting;
    if (command == QLatin1String("--help")) {
        std::printf("%s", kUsage);
        return 0;
    }
    if (command == QLatin1String("--version")) {
        std::printf("lmf_template_editor %s\n", LMF_VERSION);
        return 0;
    }
    if (saveAs && arguments.size() != 3) {
        std::fprintf(stderr, "%s", kUsage);
        return 2;
    }
    // Batch work needs no display.
    if (batch && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (batch && qEnvironmentVariableIntValue("LMF_BATCH_VERBOSE") == 0)
        qInstallMessageHandler(quietBatchMessages);

    if (openFileLimitForEngine() == 0) {
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        return refuseToStart(argc, argv,
                             QStringLiteral("The page engine could not start: only %1 files may be open at once "
                                            "and it needs %2. Raise the limit (ulimit -n) and start again.")
                                 .arg(qulonglong(limit.rlim_cur))
                                 .arg(qulonglong(kEngineOpenFiles)),
                             batch);
    }

    lmf::browser::prepareEngineEnvironment();
    try {
        return run(argc, argv, arguments, saveAs, exporting);
    } catch (const std::bad_alloc &) {
        std::fprintf(stderr, "lmf_template_editor: there was not enough memory to go on; the editor ends.\n");
        return 1;
    }
}

namespace {

int run(int &argc, char **argv, const QStringList &arguments, bool saveAs, bool exporting)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumaform Template Editor"));
    const QString programFolder = QCoreApplication::applicationDirPath();
    if (saveAs)
        return runSaveAs(programFolder, arguments.at(1), arguments.at(2));
    if (exporting)
        return runExport(programFolder, arguments);

    // The command line is one project path; a path with spaces may come
    // quoted or split into several arguments. QApplication has taken out its
    // own options by now; the engine's are dropped here.
    lmf::editor::EditorForm window(programFolder);
    window.startUp(lmf::editor::projectPathFromArguments(QCoreApplication::arguments().mid(1)));
    return app.exec();
}

} // namespace
