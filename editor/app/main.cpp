#include "engineenvironment.h"

#include <QApplication>
#include <QMainWindow>
#include <QWebEngineView>

int main(int argc, char **argv)
{
    lmf::browser::prepareEngineEnvironment();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lmf_template_editor"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("LMF Template Editor"));
    auto *browser = new QWebEngineView(&window);
    window.setCentralWidget(browser);
    window.resize(1024, 768);
    browser->setUrl(QUrl(QStringLiteral("about:blank")));
    window.show();
    return app.exec();
}
