/*
 * Copies, deletes, moves, reads and writes files and folders, and turns failures into runtime
 * error numbers. The operations first inspect source and destination to find a precise number,
 * then do the work. copyTree recurses and hands regular files to copyFile; moveEntry falls back on
 * copyTree with deleteTree, or on copyFile, when a rename cannot cross volumes. The choice of
 * status call matters throughout: symlink_status judges a link itself, status its target. A tree
 * operation stops at its first failure and leaves in place what it has already done.
 */
#include "fileops.h"
#include "atomicfile.h"
#include "fsopath.h"

#include <QFile>
#include <QStringDecoder>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lmf::scriptingruntime {

Error errorFromCode(const std::error_code &code, int missing)
{
    const std::errc e = std::errc(code.value());
    // The same number means something else in another category, so only errno-based codes reach
    // the switch.
    if (code.category() != std::generic_category() && code.category() != std::system_category())
        return Error::vb(kDeviceIoError);
    switch (e) {
    case std::errc::no_such_file_or_directory: return Error::vb(missing);
    case std::errc::not_a_directory: return Error::vb(kPathNotFound);
    case std::errc::file_exists: return Error::vb(kFileAlreadyExists);
    case std::errc::filename_too_long: return Error::vb(kBadFileName);
    case std::errc::no_space_on_device: return Error::vb(61);
    case std::errc::cross_device_link: return Error::vb(74);
    case std::errc::permission_denied:
    case std::errc::operation_not_permitted:
    case std::errc::read_only_file_system:
    case std::errc::device_or_resource_busy:
    case std::errc::directory_not_empty:
    case std::errc::is_a_directory:
    case std::errc::text_file_busy:
        return Error::vb(kPermissionDenied);
    default:
        return Error::vb(kDeviceIoError);
    }
}

// Looks at the owner's write bit alone and follows links: mode 0444 is read-only, 0644 is not.
// When the status cannot be read the answer is false, which leaves the caller's next operation to
// report the error.
bool isReadOnly(const fs::path &path)
{
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    return !ec && (st.permissions() & fs::perms::owner_write) == fs::perms::none;
}

bool isHiddenName(const QString &name)
{
    return name.startsWith(u'.') && name != QLatin1String(".") && name != QLatin1String("..");
}

namespace {

// A file to be replaced must be a plain file: a link planted in its place
// would be written through, and a pipe or device replaced by a regular file
// with nobody told.
bool replaceable(const fs::file_status &linkStatus)
{
    // Needs a status from symlink_status; one from status() would describe a link's target and let
    // the link pass.
    return !fs::exists(linkStatus) || fs::is_regular_file(linkStatus);
}

// A link at the target was refused above; one planted since is refused too.
lmf::base::AtomicWriteOptions refuseLinks()
{
    lmf::base::AtomicWriteOptions options;
    options.links = lmf::base::LinkRule::RefuseLink;
    return options;
}

} // namespace

Result<void> copyFile(const fs::path &source, const fs::path &dest, bool overwrite)
{
    std::error_code ec;
    if (!fs::is_regular_file(source, ec))
        return Error::vb(fs::is_directory(source, ec) ? kPermissionDenied : kFileNotFound);
    const fs::file_status destStatus = fs::status(dest, ec);
    // symlink_status also sees a link whose target is missing, which a test that follows links
    // would report as absent.
    if (fs::exists(fs::symlink_status(dest, ec))) {
        if (!overwrite)
            return Error::vb(kFileAlreadyExists);
        // The read-only test is needed because a rename asks for write access to the folder, not
        // to the file, and would replace a read-only file.
        if (fs::is_directory(destStatus) || !replaceable(fs::symlink_status(dest, ec)) || isReadOnly(dest))
            return Error::vb(kPermissionDenied);
        if (fs::equivalent(source, dest, ec))
            return Error::vb(kPermissionDenied); // copying a file onto itself would empty it
    }
    QFile in(fromNative(source));
    if (!in.open(QIODevice::ReadOnly))
        return Error::vb(kPermissionDenied);
    lmf::base::AtomicFile out(dest.string(), refuseLinks());
    if (!out.open()) {
        std::error_code pe;
        // A bare name such as b.txt has an empty parent, so the current folder stands in. If the
        // folder exists the error is 70, otherwise 76.
        return Error::vb(fs::is_directory(dest.parent_path().empty() ? fs::path(".") : dest.parent_path(), pe)
                             ? kPermissionDenied
                             : kPathNotFound);
    }
    char buffer[64 * 1024];
    for (;;) {
        // Zero marks the end, a negative count a read error. With full reads, a file of 150000
        // bytes comes as 65536, 65536, 18928 and then 0.
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0)
            return Error::vb(kDeviceIoError);
        if (n == 0)
            break;
        if (!out.write(buffer, std::size_t(n)))
            return Error::vb(kDeviceIoError);
    }
    if (!out.commit())
        return Error::vb(kDeviceIoError);
    // Must follow the commit, which puts a new file at dest. A copy of a read-only source becomes
    // read-only too, so a later overwrite of it ends in 70.
    fs::permissions(dest, fs::status(source, ec).permissions(), ec); // best effort, like the platform's attributes
    return {};
}

// dest must not lie inside source, or the walk would meet its own output; FileSystemObject checks
// this with isInside before it gets here.
Result<void> copyTree(const fs::path &source, const fs::path &dest, bool overwrite)
{
    std::error_code ec;
    if (!fs::is_directory(source, ec))
        return Error::vb(kPathNotFound);
    if (!fs::is_directory(dest, ec)) {
        if (fs::exists(fs::symlink_status(dest, ec)))
            return Error::vb(kFileAlreadyExists);
        // Creates one level only, so a missing parent gives 76. False without an error code means
        // the folder appeared meanwhile, which is no failure.
        if (!fs::create_directory(dest, ec) && ec)
            return errorFromCode(ec, kPathNotFound);
    }
    fs::directory_iterator it(source, ec);
    if (ec)
        return errorFromCode(ec, kPathNotFound);
    for (const fs::directory_entry &entry : it) {
        const fs::path target = dest / entry.path().filename();
        // The entry's own type decides, so a link to a folder takes the link branch and the
        // recursion cannot loop through it.
        const fs::file_status st = entry.symlink_status(ec);
        if (ec)
            return errorFromCode(ec, kFileNotFound);
        if (fs::is_symlink(st)) {
            if (fs::exists(fs::symlink_status(target, ec))) {
                if (!overwrite)
                    return Error::vb(kFileAlreadyExists);
                if (fs::is_directory(fs::symlink_status(target, ec)))
                    return Error::vb(kPermissionDenied);
                // copy_symlink fails when the name is taken, so the old entry has to go first.
                fs::remove(target, ec);
                if (ec)
                    return errorFromCode(ec, kFileNotFound);
            }
            fs::copy_symlink(entry.path(), target, ec);
            if (ec)
                return errorFromCode(ec, kPathNotFound);
        } else if (fs::is_directory(st)) {
            if (auto r = copyTree(entry.path(), target, overwrite); !r)
                return r;
        } else if (fs::is_regular_file(st)) {
            if (auto r = copyFile(entry.path(), target, overwrite); !r)
                return r;
        }
        // Sockets, pipes and devices are not copied.
    }
    return {};
}

// Empties a folder before removing it, since remove takes only empty ones. If the argument is
// itself a link, the walk is skipped and just the link goes.
Result<void> deleteTree(const fs::path &folder, bool force)
{
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(folder, ec);
    if (ec || !fs::exists(st))
        return Error::vb(kPathNotFound);
    if (fs::is_directory(st)) {
        fs::directory_iterator it(folder, ec);
        if (ec)
            return errorFromCode(ec, kPathNotFound);
        for (const fs::directory_entry &entry : it) {
            const fs::file_status est = entry.symlink_status(ec);
            if (ec)
                return errorFromCode(ec, kFileNotFound);
            if (fs::is_directory(est)) {
                if (auto r = deleteTree(entry.path(), force); !r)
                    return r;
                continue;
            }
            // Links are exempt because isReadOnly would judge their target. The test is made file
            // by file, so entries deleted before a read-only one stay deleted.
            if (!fs::is_symlink(est) && !force && isReadOnly(entry.path()))
                return Error::vb(kPermissionDenied);
            if (!fs::remove(entry.path(), ec) && ec)
                return errorFromCode(ec, kFileNotFound);
        }
    }
    if (!fs::remove(folder, ec) && ec)
        return errorFromCode(ec, kPathNotFound);
    return {};
}

Result<void> moveEntry(const fs::path &source, const fs::path &dest)
{
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(source, ec);
    if (ec || !fs::exists(st))
        return Error::vb(fs::is_directory(st) ? kPathNotFound : kFileNotFound);
    // rename would silently replace an existing file, so a taken name is refused beforehand.
    if (fs::exists(fs::symlink_status(dest, ec)))
        return Error::vb(kFileAlreadyExists);
    fs::rename(source, dest, ec);
    if (!ec)
        return {};
    if (ec != std::errc::cross_device_link)
        return errorFromCode(ec, fs::is_directory(st) ? kPathNotFound : kFileNotFound);
    // Another volume: copy, then remove the original only once the copy is whole.
    if (fs::is_directory(st)) {
        if (auto r = copyTree(source, dest, false); !r)
            return r;
        // Forced, because a read-only file that has already been copied must not stop the move
        // halfway.
        return deleteTree(source, true);
    }
    if (auto r = copyFile(source, dest, false); !r)
        return r;
    if (!fs::remove(source, ec) && ec)
        return errorFromCode(ec, kFileNotFound);
    return {};
}

Result<void> writeFileAtomically(const fs::path &path, const QByteArray &data)
{
    std::error_code ec;
    if (fs::is_directory(path, ec))
        return Error::vb(kPermissionDenied);
    const fs::path parent = path.parent_path();
    if (!parent.empty() && !fs::is_directory(parent, ec))
        return Error::vb(kPathNotFound);
    if (!replaceable(fs::symlink_status(path, ec)) || (fs::exists(path, ec) && isReadOnly(path)))
        return Error::vb(kPermissionDenied);
    lmf::base::AtomicFile file(path.string(), refuseLinks());
    if (!file.open())
        return Error::vb(kPermissionDenied);
    if (!file.write(data.constData(), std::size_t(data.size())) || !file.commit())
        return Error::vb(kDeviceIoError);
    return {};
}

Result<QByteArray> readRegularFile(const fs::path &path, qint64 maxBytes)
{
    // O_NONBLOCK lets the open of a named pipe return without a writer, O_NOCTTY keeps a terminal
    // from becoming the controlling one, and O_CLOEXEC keeps the descriptor out of programs
    // started later.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int e = errno;
        if (e == ENOENT) {
            std::error_code pe;
            const fs::path parent = path.parent_path();
            return Error::vb(!parent.empty() && !fs::is_directory(parent, pe) ? kPathNotFound : kFileNotFound);
        }
        return errorFromCode(std::error_code(e, std::generic_category()), kFileNotFound);
    }
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st{};
    // Asks the open descriptor, not the path, so the file examined is the file read even if the
    // name changes hands meanwhile.
    if (::fstat(fd, &st) != 0)
        return Error::vb(kDeviceIoError);
    if (S_ISDIR(st.st_mode))
        return Error::vb(kPermissionDenied);
    if (!S_ISREG(st.st_mode))
        return Error::vb(kPathFileAccessError);
    // Refuses early by the reported size. The loop counts again, because a file may grow or
    // deliver more than it reports.
    if (st.st_size > maxBytes)
        return Error::vb(kOutOfMemory);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    QByteArray bytes;
    bytes.reserve(qsizetype(st.st_size));
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Error::vb(kDeviceIoError);
        }
        if (n == 0)
            break;
        // With maxBytes 100000, 65536 bytes held and 65536 more arriving make 131072 and give
        // error 7. Exactly maxBytes is accepted.
        if (bytes.size() + n > maxBytes)
            return Error::vb(kOutOfMemory);
        bytes.append(buffer, qsizetype(n));
    }
    return bytes;
}

QString decodeText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    // The conversion runs on assignment to the QString, so hasError has a meaning only afterwards.
    // Stateless makes a sequence cut off at the end an error too.
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    // 0x80-0x9F of Windows-1252; the five it leaves unassigned keep their
    // control codes, so every byte reads as one character.
    static const char16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    // The failed attempt may have left another length; here one byte gives one character. Byte
    // 0x80 takes table index 0, 0x9F index 31, and 0xE9 becomes U+00E9 directly.
    text.resize(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar c = uchar(bytes[i]);
        text[i] = c >= 0x80 && c < 0xA0 ? QChar(high[c - 0x80]) : QChar(c);
    }
    return text;
}

Result<QString> createUniqueFile(const QString &folder, const QString &prefix)
{
    QByteArray pattern = QByteArray::fromStdString(nativePath(folder).string());
    if (!pattern.endsWith('/'))
        pattern += '/';
    pattern += prefix.toUtf8() + "XXXXXX";
    // mkstemp writes the chosen characters over the six X, so the pattern must be a writable
    // buffer, and it holds the real name afterwards. Folder /tmp with prefix ab goes in as
    // /tmp/abXXXXXX. The file stays after the close and so keeps the name taken.
    const int fd = mkstemp(pattern.data());
    if (fd < 0)
        return errorFromCode(std::error_code(errno, std::generic_category()), kPathNotFound);
    ::close(fd);
    return QString::fromUtf8(pattern);
}

} // namespace lmf::scriptingruntime
