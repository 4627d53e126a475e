/*
 * Sorts a text into address, program or document and hands it to the desktop or starts it, and
 * passes library registration on to the class registry. The scheme test comes first, so a text
 * that looks like an address is never tried as a path.
 */
#include "shell.h"

#include "classregistry.h"
#include "paths.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

namespace lmf::hostsystem {

namespace {

// A scheme of two or more letters: one letter is a Windows drive ("C:\...").
bool hasScheme(const QString &text)
{
    // The "+" demands a second character before the colon, so "C:\a" fails to match and "mailto:x"
    // matches.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(text).hasMatch();
}

} // namespace

bool shellExecute(const QString &pathOrUrl)
{
    const QString text = pathOrUrl.trimmed();
    if (text.isEmpty())
        return false;
    if (hasScheme(text)) {
        const QUrl url(text);
        return url.isValid() && QDesktopServices::openUrl(url);
    }
    const QString path = normalizePath(text);
    if (path.isNull())
        return false;
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    // Folders usually carry the execute bit too, so isFile() keeps them out of this branch and
    // they open through the desktop instead.
    if (info.isFile() && info.isExecutable())
        return QProcess::startDetached(info.absoluteFilePath(), {}, info.absolutePath());
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

namespace {

int32_t callServer(const QString &libraryPath, bool doRegister)
{
    const QString path = normalizePath(libraryPath);
    if (path.isNull())
        return -1;
    const auto result = doRegister ? automation::ClassRegistry::registerServer(path)
                                   : automation::ClassRegistry::unregisterServer(path);
    // A return code of -1 from the library's own function looks the same as a failed call.
    return result ? result.value() : -1;
}

} // namespace

int32_t dllRegisterServer(const QString &libraryPath)
{
    return callServer(libraryPath, true);
}

int32_t dllUnregisterServer(const QString &libraryPath)
{
    return callServer(libraryPath, false);
}

} // namespace lmf::hostsystem
