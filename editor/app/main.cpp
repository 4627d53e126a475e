#include "batchexport.h"
#include "batchsave.h"
#include "commandline.h"
#include "editorform.h"
#include "engineenvironment.h"
#include "webbrowser.h"

#include <QApplication>
#include <QStringList>
#include <cstdio>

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

    lmf::browser::prepareEngineEnvironment();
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
