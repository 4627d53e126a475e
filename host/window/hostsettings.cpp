/*
 * Holds the help document's address for the process, reads the developer switches from the
 * environment, and turns a document name into a URL for the desktop to open. The help address
 * lives in one static string, and its getter and setter share a mutex. openDocument() relies on
 * resolve(), which tries the folders of helpFolders() in their order.
 */
#include "hostsettings.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMutex>

#ifndef LMF_HOST_HELP_DOCUMENT
#define LMF_HOST_HELP_DOCUMENT "help/corvalin/index.htm"
#endif
#ifndef LMF_HOST_PROGRAM_DIR
#define LMF_HOST_PROGRAM_DIR ""
#endif
#ifndef LMF_HOST_INSTALLED_DIR
#define LMF_HOST_INSTALLED_DIR "/usr/local/lib/lmf"
#endif
#ifndef LMF_HOST_ABOUT_URL
#define LMF_HOST_ABOUT_URL "help/corvalin/about.htm"
#endif

namespace lmf::host {

namespace {

// A function-local static is built on first use, so callers do not depend on the order in which
// static objects are initialised.
QMutex &settingsMutex()
{
    static QMutex mutex;
    return mutex;
}

QString &helpDocumentValue()
{
    static QString value = QStringLiteral(LMF_HOST_HELP_DOCUMENT);
    return value;
}

} // namespace

QString HostSettings::helpDocument()
{
    QMutexLocker lock(&settingsMutex());
    // The copy is made while the lock is still held.
    return helpDocumentValue();
}

bool HostSettings::setHelpDocument(const QString &document)
{
    if (document.size() > kMaxHelpDocument)
        return false;
    QMutexLocker lock(&settingsMutex());
    helpDocumentValue() = document;
    return true;
}

QString HostSettings::aboutUrl()
{
    return QStringLiteral(LMF_HOST_ABOUT_URL);
}

bool HostSettings::devToolsWindowEnabled()
{
    return qgetenv("CORVALIN_DEVTOOLS") == "1";
}

QByteArray HostSettings::remoteDebuggingAddress(const QByteArray &devtools)
{
    bool ok = false;
    const int port = devtools.toInt(&ok);
    // toInt() accepts blanks around the number, so the trimmed comparison turns " 9222" away. The
    // value "1" is below the range, so the switch for the tools window never opens a port.
    if (!ok || port < 1024 || port > 65535 || devtools.trimmed() != devtools)
        return {};
    return "127.0.0.1:" + QByteArray::number(port);
}

bool HostSettings::pageConsoleToStandardError()
{
    return qgetenv("CORVALIN_DEBUG") == "1" || devToolsWindowEnabled()
           || !remoteDebuggingAddress(qgetenv("CORVALIN_DEVTOOLS")).isEmpty();
}

void HostSettings::prepareDeveloperEnvironment()
{
    const QByteArray address = remoteDebuggingAddress(qgetenv("CORVALIN_DEVTOOLS"));
    if (!address.isEmpty())
        qputenv("QTWEBENGINE_REMOTE_DEBUGGING", address);
}

QStringList HostSettings::helpFolders()
{
    QStringList folders;
    for (const QString &folder : {QCoreApplication::applicationDirPath(), QStringLiteral(LMF_HOST_PROGRAM_DIR),
                                  QStringLiteral(LMF_HOST_INSTALLED_DIR), QStringLiteral("/usr/lib/lmf")}) {
        // An empty build setting names no folder and is skipped. Paths are compared after
        // cleaning, so "/a/b/" and "/a/b" count once, at the earlier place.
        if (folder.isEmpty())
            continue;
        const QString clean = QDir::cleanPath(folder);
        if (!folders.contains(clean))
            folders.append(clean);
    }
    return folders;
}

QUrl HostSettings::resolve(const QString &document)
{
    if (document.isEmpty())
        return {};
    const QUrl url(document);
    // One letter before the colon is a drive, not a scheme.
    if (url.isValid() && url.scheme().size() > 1)
        return url;
    QString path = document;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // An absolute path is taken as it is, without a look whether the file exists.
    if (!QDir::isRelativePath(path))
        return QUrl::fromLocalFile(QDir::cleanPath(path));
    for (const QString &folder : helpFolders()) {
        const QString candidate = QDir::cleanPath(QDir(folder).filePath(path));
        if (QFileInfo(candidate).isFile())
            return QUrl::fromLocalFile(candidate);
    }
    return {};
}

bool HostSettings::openDocument(const QString &document)
{
    const QUrl url = resolve(document);
    if (!url.isValid())
        return false;
    // True means that an address was found; whether the desktop could open it is not reported.
    QDesktopServices::openUrl(url);
    return true;
}

} // namespace lmf::host
