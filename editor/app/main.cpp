#include "batchsave.h"
#include "editorform.h"
#include "engineenvironment.h"
#include "webbrowser.h"

#include <QApplication>
#include <QStringList>
#include <cstdio>

namespace {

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

} // namespace

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const bool batch = arguments.value(0) == QLatin1String("--save-as");
    if (batch && arguments.size() != 3) {
        std::fprintf(stderr, "usage: lmf_template_editor --save-as PROJECT.tpr OUTPUT.tpr\n");
        return 2;
    }
    // Batch work needs no display.
    if (batch && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    lmf::browser::prepareEngineEnvironment();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumaform Template Editor"));
    const QString programFolder = QCoreApplication::applicationDirPath();
    if (batch)
        return runSaveAs(programFolder, arguments.at(1), arguments.at(2));

    // The command line is one project path; a path with spaces may come
    // quoted or split into several arguments.
    lmf::editor::EditorForm window(programFolder);
    window.show();
    window.startUp(arguments.join(QLatin1Char(' ')));
    return app.exec();
}
