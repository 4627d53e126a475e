#include "editorform.h"
#include "engineenvironment.h"

#include <QApplication>
#include <QDir>
#include <QStringList>

int main(int argc, char **argv)
{
    lmf::browser::prepareEngineEnvironment();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumaform Template Editor"));
    const QString programFolder = QCoreApplication::applicationDirPath();

    // The command line is one project path; a path with spaces may come
    // quoted or split into several arguments.
    QStringList arguments = QCoreApplication::arguments().mid(1);
    lmf::editor::EditorForm window(programFolder);
    window.show();
    window.startUp(arguments.join(QLatin1Char(' ')));
    return app.exec();
}
