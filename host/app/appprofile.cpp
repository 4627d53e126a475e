/*
 * Gives each application its own web profile on disk. The folder name is derived from the title
 * and a digest of the archive directory; opening the profile then creates that folder, restricts
 * it to the current user and proves it writable. If a step fails, the caller still gets a working
 * profile, but one held in memory, with the reason in the warning.
 */
#include "appprofile.h"

#include "sha256.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWebEngineProfile>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lmf::host {

QString applicationProfileFolder(const QString &dataRoot, const QString &title,
                                 std::span<const std::uint8_t> archiveDirectory)
{
    QString safe;
    for (const QChar c : title.left(64)) {
        const bool plain = c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char('.');
        safe += plain ? c : QLatin1Char('_');
    }
    // Leading dots would make a hidden folder or a ".." step; a title of only dots ends up empty
    // and takes the fallback name.
    while (safe.startsWith(QLatin1Char('.')))
        safe.remove(0, 1);
    if (safe.isEmpty())
        safe = QStringLiteral("application");
    // Six bytes become 12 hex digits that separate applications sharing a title. Changed directory
    // bytes lead to a new folder, so data stored under the old one is no longer found.
    const archive::Sha256::Digest digest = archive::Sha256::of(archiveDirectory);
    const QByteArray hex = QByteArray(reinterpret_cast<const char *>(digest.data()), 6).toHex();
    return QDir(dataRoot).filePath(QStringLiteral("corvalin/apps/") + safe + QLatin1Char('-') + QString::fromLatin1(hex));
}

namespace {

// Makes each missing folder of `path` with mode 0700; the reason when it
// cannot be used.
QString prepareFolder(const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    QString built;
    for (const QString &part : clean.split(QLatin1Char('/'))) {
        // "/a/b" splits into "", "a" and "b", so built grows as "/", "/a/", "/a/b/".
        built += part.isEmpty() && built.isEmpty() ? QStringLiteral("/") : part + QLatin1Char('/');
        if (part.isEmpty())
            continue;
        const QByteArray native = QFile::encodeName(built);
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
            return QStringLiteral("%1 cannot be made: %2").arg(built, QString::fromLocal8Bit(std::strerror(errno)));
    }
    struct stat info {};
    const QByteArray native = QFile::encodeName(clean);
    // lstat does not follow a link in the last component, so a symlink to a folder is refused too.
    // The cleaned path has no trailing slash, which would make it follow.
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return QStringLiteral("%1 is not a folder").arg(clean);
    if (info.st_uid != ::geteuid())
        return QStringLiteral("%1 belongs to another user").arg(clean);
    // An existing folder with mode 0755 has group and other bits set and is tightened to 0700.
    if ((info.st_mode & 0077) != 0 && ::chmod(native.constData(), 0700) != 0)
        return QStringLiteral("%1 cannot be made private").arg(clean);
    // Writable for real: a probe file made and removed.
    QFile probe(QDir(clean).filePath(QStringLiteral(".corvalin-probe")));
    // Without the flush, the byte could sit in QFile's buffer and a full disk would go unnoticed.
    if (!probe.open(QIODevice::WriteOnly | QIODevice::Truncate) || probe.write("x", 1) != 1 || !probe.flush())
        return QStringLiteral("%1 is not writable").arg(clean);
    probe.close();
    probe.remove();
    return {};
}

} // namespace

std::unique_ptr<QWebEngineProfile> openApplicationProfile(const QString &folder, QString *warning)
{
    const QString problem = folder.isEmpty() ? QStringLiteral("no data folder") : prepareFolder(folder);
    if (!problem.isEmpty()) {
        if (warning)
            *warning = QStringLiteral("This application's data is kept for this run only: %1.").arg(problem);
        // A profile built without a storage name is off-the-record and leaves nothing on disk.
        return std::make_unique<QWebEngineProfile>();
    }
    // The storage name only has to be one per application; the folder is set below.
    auto profile = std::make_unique<QWebEngineProfile>(QFileInfo(folder).fileName());
    profile->setPersistentStoragePath(QDir(folder).filePath(QStringLiteral("storage")));
    profile->setCachePath(QDir(folder).filePath(QStringLiteral("cache")));
    profile->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
    // Session cookies are saved as well, so they survive a restart.
    profile->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
    if (warning)
        warning->clear();
    return profile;
}

} // namespace lmf::host
