#include "engineenvironment.h"

#include <QByteArray>
#include <QCoreApplication>
#include <unistd.h>

namespace lmf::browser {

void prepareEngineEnvironment()
{
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // No GPU process on headless machines and offscreen runs; keep Chromium
    // from reaching for the network on its own.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    const QByteArray extra = "--disable-gpu --disable-background-networking --disable-component-update";
    if (!flags.contains("--disable-gpu"))
        flags = flags.isEmpty() ? extra : flags + ' ' + extra;
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    // The engine's start-up report is noise on every run, batch runs included.
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "qt.webenginecontext.info=false");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

} // namespace lmf::browser
