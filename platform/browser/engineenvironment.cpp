#include "engineenvironment.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <unistd.h>

namespace lmf::browser {

bool gpuPathAvailable(const QString &renderNodes)
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.startsWith("offscreen") || platform.startsWith("minimal") || platform.startsWith("vnc"))
        return false;
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return false;
    const QByteArray software = qgetenv("LIBGL_ALWAYS_SOFTWARE");
    if (!software.isEmpty() && software != "0")
        return false;
    if (qgetenv("CORVALIN_DISABLE_GPU") == "1")
        return false;
    return !QDir(renderNodes).entryList({QStringLiteral("renderD*")}, QDir::System | QDir::Files).isEmpty();
}

void prepareEngineEnvironment()
{
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // No GPU process where there is no GPU path (headless machines, offscreen
    // runs, Xvfb); keep Chromium from reaching for the network on its own.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    QByteArray extra;
    if (!flags.contains("--disable-gpu") && !gpuPathAvailable())
        extra += "--disable-gpu ";
    for (const QByteArray &flag : {QByteArray("--disable-background-networking"), QByteArray("--disable-component-update")}) {
        if (!flags.contains(flag))
            extra += flag + ' ';
    }
    extra = extra.trimmed();
    if (!extra.isEmpty())
        flags = flags.isEmpty() ? extra : flags + ' ' + extra;
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    // The engine's start-up report is noise on every run, batch runs included.
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "qt.webenginecontext.info=false");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

} // namespace lmf::browser
