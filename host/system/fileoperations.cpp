#include "fileoperations.h"

#include "paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace lmf::hostsystem {

namespace {

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// Whether a file may be replaced or written: either there is none yet, or
// it is a regular file its owner may write. A device, FIFO or socket would
// block or swallow the data; a read-only file keeps its content and mode,
// as the platform the members come from refuses to write it.
bool replaceableTarget(const QString &path)
{
    struct stat st;
    if (::stat(encoded(path).constData(), &st) != 0)
        return errno == ENOENT;
    return S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR);
}

bool isFolder(const QString &path)
{
    struct stat st;
    return ::stat(encoded(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> entryNames(int dirFd)
{
    std::vector<std::string> names;
    const int copy = ::dup(dirFd);
    if (copy < 0)
        return names;
    DIR *dir = ::fdopendir(copy);
    if (!dir) {
        ::close(copy);
        return names;
    }
    while (const dirent *entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

// Removes everything inside the open folder. Works on handles relative to the
// folder, so a symbolic link met on the way is removed, never entered. Entries
// whose path would exceed the path limit stay, and then so does the folder.
void emptyFolder(int dirFd, qsizetype pathBytes)
{
    for (const std::string &name : entryNames(dirFd)) {
        if (pathBytes + 1 + qsizetype(name.size()) > kMaxPathBytes)
            continue;
        struct stat st;
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (!S_ISDIR(st.st_mode)) {
            ::unlinkat(dirFd, name.c_str(), 0);
            continue;
        }
        // A read-only or unreadable folder is made usable, as read-only files
        // are made writable, so its entries can go.
        if ((st.st_mode & S_IRWXU) != S_IRWXU)
            ::fchmodat(dirFd, name.c_str(), (st.st_mode & 07777) | S_IRWXU, AT_SYMLINK_NOFOLLOW);
        const int sub = ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0)
            continue;
        emptyFolder(sub, pathBytes + 1 + qsizetype(name.size()));
        ::close(sub);
        ::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR);
    }
}

} // namespace

bool createDirectory(const QString &path)
{
    const QString native = normalizePath(path);
    if (native.isNull())
        return false;
    QDir().mkpath(native);
    return isFolder(native);
}

bool deleteDirectory(const QString &path)
{
    const QString native = normalizePath(path);
    if (native.isNull())
        return false;
    const QByteArray name = encoded(native);
    struct stat st;
    if (::lstat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    if ((st.st_mode & S_IRWXU) != S_IRWXU)
        ::chmod(name.constData(), (st.st_mode & 07777) | S_IRWXU);
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    emptyFolder(fd, name.size());
    ::close(fd);
    return ::rmdir(name.constData()) == 0;
}

bool deleteFile(const QString &path)
{
    const QString native = normalizePath(path);
    if (native.isNull())
        return false;
    return ::unlink(encoded(native).constData()) == 0;
}

bool copyFile(const QString &source, const QString &targetFileOrFolder)
{
    const QString from = normalizePath(source);
    QString to = normalizePath(targetFileOrFolder);
    if (from.isNull() || to.isNull())
        return false;
    // Only regular files: reading a FIFO or a device would block or never end.
    struct stat sourceStatus;
    if (::stat(encoded(from).constData(), &sourceStatus) != 0 || !S_ISREG(sourceStatus.st_mode))
        return false;
    if (isFolder(to)) {
        to = normalizePath(to + QLatin1Char('/') + fileNameOf(source));
        if (to.isNull())
            return false;
    }
    if (!replaceableTarget(to))
        return false;

    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 got = in.read(buffer.data(), buffer.size());
        if (got < 0)
            return false; // the temporary file is discarded
        if (got == 0)
            break;
        if (out.write(buffer.constData(), got) != got)
            return false;
    }
    if (!out.commit())
        return false;
    ::chmod(encoded(to).constData(), sourceStatus.st_mode & 07777);
    return true;
}

int32_t fileAttributes(const QString &path)
{
    const QString native = normalizePath(path);
    if (native.isNull())
        return -1;
    const QByteArray name = encoded(native);
    struct stat st;
    if (::lstat(name.constData(), &st) != 0)
        return -1;
    int32_t bits = 0;
    if (S_ISLNK(st.st_mode)) {
        bits |= attr::ReparsePoint;
        struct stat target;
        if (::stat(name.constData(), &target) == 0)
            st = target;
    }
    if (S_ISDIR(st.st_mode))
        bits |= attr::Directory;
    else if (S_ISREG(st.st_mode))
        bits |= attr::Archive;
    if (!S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR))
        bits |= attr::ReadOnly;
    const QString fileName = fileNameOf(native);
    if (fileName.startsWith(QLatin1Char('.')) && fileName != QLatin1String(".") && fileName != QLatin1String(".."))
        bits |= attr::Hidden;
    return bits ? bits : attr::Normal;
}

bool writeTextFile(const QString &path, const QString &text, bool append)
{
    const QString native = normalizePath(path);
    if (native.isNull())
        return false;
    if (!replaceableTarget(native))
        return false;
    const QByteArray bytes = text.toUtf8();
    if (append) {
        QFile file(native);
        if (file.exists() && file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            if (file.write(bytes) != bytes.size() || !file.flush())
                return false;
            file.close();
            return file.error() == QFileDevice::NoError;
        }
    }
    QSaveFile file(native);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

} // namespace lmf::hostsystem
