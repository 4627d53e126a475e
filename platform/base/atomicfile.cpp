/*
 * Writes a file so that its name leads to either the old content or the complete new one: the
 * bytes go to a temporary file in the same folder, which commit() syncs and renames over the
 * target. Where no new file can be created, and the options allow it, the existing file is
 * rewritten in place from memory, with its old content held ready to be put back. Calls run
 * open(), then write() as often as needed, then commit(); a failure is recorded by fail() and read
 * through error(). cancel() and the destructor drop whatever was not committed. The process-wide
 * fault values at the top let tests force failures at each stage.
 */
#include "atomicfile.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <utility>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lmf::base {

namespace {

// A negative value means no limit; otherwise it is the number of bytes a file takes before
// writeAll() reports a full disk.
std::atomic<std::int64_t> g_failWritesAfter{-1};
std::atomic<bool> g_failCreate{false};
std::atomic<bool> g_failSync{false};
std::atomic<bool> g_failRename{false};

std::string systemError(int code)
{
    return std::strerror(code);
}

// Writes all of `data`, retrying short writes; 0 or the errno of the failure.
// `written` counts the bytes that went into this file so far (for the fault
// hook); `faults` is false while an old content is put back.
int writeAll(int fd, const char *data, std::size_t size, std::int64_t &written, bool faults)
{
    std::size_t done = 0;
    while (done < size) {
        std::size_t chunk = size - done;
        const std::int64_t limit = faults ? g_failWritesAfter.load() : -1;
        if (limit >= 0) {
            if (written >= limit)
                return ENOSPC;
            // Shortens the write so that exactly limit bytes arrive before the failure: with a
            // limit of 10, a write of 25 bytes puts down 10 and the next round gives ENOSPC.
            chunk = std::min<std::size_t>(chunk, std::size_t(limit - written));
        }
        const ssize_t n = ::write(fd, data + done, chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // No progress and no error would otherwise keep the loop running forever.
        if (n == 0)
            return EIO;
        done += std::size_t(n);
        written += n;
    }
    return 0;
}

int syncFd(int fd)
{
    if (g_failSync.load())
        return EIO;
    return ::fsync(fd) != 0 ? errno : 0;
}

// The process's umask without changing it (umask() itself would race with
// other threads creating files).
mode_t currentUmask()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0)
            return mode_t(std::strtoul(line.c_str() + 6, nullptr, 8)) & 0777;
    }
    // Reached only when the status file gives no mask. The call can read the mask only by setting
    // one, so the old value goes back at once.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

std::string randomSuffix()
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char bytes[8] = {};
    // Without blocking, the call may fail while the system has no random data yet. The process id,
    // time and counter then make up the name; a clash is still caught by O_EXCL in open(), which
    // tries another suffix.
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != ssize_t(sizeof bytes)) {
        static std::atomic<unsigned> counter{0};
        const unsigned long long seed = (unsigned long long)::getpid() * 0x9E3779B97F4A7C15ull
                                        ^ (unsigned long long)::time(nullptr) ^ (counter.fetch_add(1) * 2654435761u);
        std::memcpy(bytes, &seed, sizeof bytes);
    }
    std::string suffix;
    for (unsigned char b : bytes)
        suffix += kLetters[b % (sizeof kLetters - 1)];
    return suffix;
}

// Errors that stop a new file from being created but may still let an existing one be written,
// such as a folder without write permission. Only these lead to the in-place path.
bool noNewFilePossible(int code)
{
    return code == EACCES || code == EPERM || code == ENOSPC || code == EDQUOT;
}

} // namespace

// Create names the folder, because that is where the obstacle lies; the other stages name the file
// itself.
std::string FileError::message() const
{
    switch (stage) {
    case WriteStage::Inspect:
        return path + ": " + reason;
    case WriteStage::Create:
        return "cannot create a new file in " + folder + ": " + reason;
    case WriteStage::Write:
    case WriteStage::Sync:
        return "cannot write " + path + ": " + reason;
    case WriteStage::Replace:
        return "cannot replace " + path + ": " + reason;
    }
    return path + ": " + reason;
}

AtomicFile::AtomicFile(std::string path, AtomicWriteOptions options)
    : m_options(std::move(options)), m_path(std::move(path))
{
}

// A link would be resolved by realpath() from the working directory, not from folderFd, so
// following is turned into refusing here.
AtomicFile::AtomicFile(int folderFd, std::string name, AtomicWriteOptions options)
    : m_options(std::move(options)), m_path(name), m_name(std::move(name)), m_folder(folderFd)
{
    // Through an open folder there is no name the user gave.
    if (m_options.links == LinkRule::FollowNamedLink)
        m_options.links = LinkRule::RefuseLink;
}

// cancel() goes first, as removing the temporary file needs the folder still open. A folder handed
// in by the caller stays open: inspect() sets m_ownsFolder only for one it opened itself.
AtomicFile::~AtomicFile()
{
    cancel();
    if (m_ownsFolder && m_folder >= 0)
        ::close(m_folder);
}

// Returns false so that callers can record and leave in one statement. An empty reason takes the
// system's text for code; refusals that have no errno pass 0 and their own words.
bool AtomicFile::fail(WriteStage stage, int code, std::string reason)
{
    m_error.stage = stage;
    m_error.code = code;
    m_error.path = m_path;
    m_error.folder = m_folderPath.empty() ? std::string(".") : m_folderPath;
    m_error.reason = reason.empty() ? systemError(code) : std::move(reason);
    return false;
}

// Decides what will be replaced, with which mode, and through which open folder. A missing file is
// no error: it leaves m_existed false and takes its mode from the umask.
bool AtomicFile::inspect()
{
    struct stat st {};
    int result;
    if (m_folder >= 0) {
        result = ::fstatat(m_folder, m_name.c_str(), &st, AT_SYMLINK_NOFOLLOW);
    } else {
        if (m_path.empty())
            return fail(WriteStage::Inspect, 0, "No file name");
        result = ::lstat(m_path.c_str(), &st);
    }
    if (result != 0) {
        if (errno != ENOENT)
            return fail(WriteStage::Inspect, errno);
    } else if (S_ISLNK(st.st_mode)) {
        switch (m_options.links) {
        case LinkRule::RefuseLink:
            return fail(WriteStage::Inspect, 0, "Is a symbolic link; it is not followed");
        // The link itself is what the rename will replace, so its target is not looked at and the
        // mode is that of a new file.
        case LinkRule::ReplaceLink:
            break;
        case LinkRule::FollowNamedLink: {
            char *real = ::realpath(m_path.c_str(), nullptr);
            if (!real)
                return fail(WriteStage::Inspect, errno, "The link points to nothing: " + systemError(errno));
            // From here on the target's own path is used, so the temporary file is created beside
            // the target and the link stays in place.
            m_path = real;
            std::free(real);
            if (::stat(m_path.c_str(), &st) != 0)
                return fail(WriteStage::Inspect, errno);
            break;
        }
        }
    }
    if (result == 0 && !S_ISLNK(st.st_mode)) {
        if (S_ISDIR(st.st_mode))
            return fail(WriteStage::Inspect, EISDIR, "Is a folder");
        if (!S_ISREG(st.st_mode))
            return fail(WriteStage::Inspect, 0, "Is not a regular file (a device, FIFO or socket); it is left alone");
        m_existed = true;
        // Keeps the permissions of the old file, including the set-id and sticky bits, because the
        // rename brings in a new inode.
        m_mode = st.st_mode & 07777;
    } else {
        m_mode = 0666 & ~currentUmask();
    }
    if (m_options.mode)
        m_mode = *m_options.mode;

    if (m_folder < 0) {
        const std::size_t slash = m_path.rfind('/');
        // "name" gives the folder ".", "/name" gives "/", and "a/b" gives "a".
        m_folderPath = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : m_path.substr(0, slash);
        m_name = slash == std::string::npos ? m_path : m_path.substr(slash + 1);
        if (m_name.empty() || m_name == "." || m_name == "..")
            return fail(WriteStage::Inspect, EISDIR, "Is a folder");
        const int folder = ::open(m_folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0)
            return fail(WriteStage::Create, errno);
        // Later steps work relative to this descriptor, so they stay in the same folder even if
        // its path changes meanwhile.
        m_folder = folder;
        m_ownsFolder = true;
    }
    return true;
}

// Can be called again on the same object: it drops unfinished work and clears the earlier state
// first.
bool AtomicFile::open()
{
    cancel();
    if (m_ownsFolder) {
        ::close(m_folder);
        // inspect() opens the folder from m_path only while m_folder is negative, so this reset
        // must go with the close.
        m_folder = -1;
        m_ownsFolder = false;
    }
    m_error = FileError();
    m_existed = false;
    m_inPlace = false;
    m_written = 0;
    m_pending.clear();
    m_backup.clear();
    if (!inspect())
        return false;

    int fd = -1;
    // The starting value makes a creation failure forced by a test count as one that allows the
    // in-place path.
    int createError = EACCES;
    // The name stays within the longest file name with the prefix and suffix.
    const std::string stem = "." + m_name.substr(0, 200) + ".";
    if (!g_failCreate.load()) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            m_temp = stem + randomSuffix();
            // O_EXCL makes sure the file is new, and 0600 keeps it private until commit() sets the
            // final mode. Only a name already in use is worth another attempt.
            fd = ::openat(m_folder, m_temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd >= 0 || errno != EEXIST)
                break;
        }
        createError = errno;
    }
    if (fd >= 0) {
        m_fd = fd;
        return true;
    }
    // The name was not created by this object, so cancel() must not delete it.
    m_temp.clear();
    if (m_existed && m_options.inPlaceFallback && noNewFilePossible(createError))
        return openInPlace(createError);
    return fail(WriteStage::Create, createError);
}

bool AtomicFile::openInPlace(int createError)
{
    // The file may have changed since inspect(), so a link is refused, the open does not wait on a
    // FIFO or device, and the type is checked again on the descriptor. Failures up to that check
    // report createError, the reason this path was taken.
    const int fd = ::openat(m_folder, m_name.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return fail(WriteStage::Create, createError);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(WriteStage::Create, createError);
    }
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            m_backup.clear();
            return fail(WriteStage::Create, error);
        }
        if (n == 0)
            break;
        // The whole old content is in memory before the file is changed, since it is the only copy
        // once rewrite() truncates.
        m_backup.append(buffer, std::size_t(n));
    }
    m_fd = fd;
    m_inPlace = true;
    return true;
}

bool AtomicFile::write(const void *data, std::size_t size)
{
    // After an earlier failure the first error is kept; EBADF is set only when none was recorded,
    // as when open() was not called.
    if (m_fd < 0)
        return m_error.reason.empty() ? fail(WriteStage::Write, EBADF) : false;
    if (m_inPlace) {
        // The file stays untouched until commit(), so cancelling an in-place write needs no
        // repair.
        m_pending.append(static_cast<const char *>(data), size);
        return true;
    }
    if (const int error = writeAll(m_fd, static_cast<const char *>(data), size, m_written, true)) {
        fail(WriteStage::Write, error);
        cancel();
        return false;
    }
    return true;
}

// The order matters: data is synced before the rename, so a crash cannot leave the name on a file
// whose content never reached the disk, and times are set after the last write, which would change
// them. Up to the rename the old file is intact, and a failure only removes the temporary one.
bool AtomicFile::commit()
{
    if (m_fd < 0)
        return m_error.reason.empty() ? fail(WriteStage::Write, EBADF) : false;
    if (m_inPlace)
        return commitInPlace();
    int error = syncFd(m_fd);
    WriteStage stage = WriteStage::Sync;
    if (!error && ::fchmod(m_fd, m_mode) != 0)
        error = errno;
    if (!error && m_options.lastWrite) {
        const timespec times[2] = {*m_options.lastWrite, *m_options.lastWrite};
        if (::futimens(m_fd, times) != 0)
            error = errno;
    }
    // m_fd is given up before closing, so cancel() cannot close the same number again. A close
    // error counts too, as some file systems report failed writes only then.
    const int fd = std::exchange(m_fd, -1);
    if (::close(fd) != 0 && !error)
        error = errno;
    if (!error) {
        stage = WriteStage::Replace;
        if (g_failRename.load())
            error = EIO;
        else if (::renameat(m_folder, m_temp.c_str(), m_folder, m_name.c_str()) != 0)
            error = errno;
    }
    if (error) {
        fail(stage, error);
        cancel();
        return false;
    }
    // The temporary name no longer exists; clearing it keeps cancel() from trying to remove it.
    m_temp.clear();
    // The rename is done; a folder that cannot be synced changes nothing.
    (void)::fsync(m_folder);
    return true;
}

// Replaces the content of the open file. The seek is needed because reading the backup, or a
// failed first attempt, left the offset further on, and writing there would leave a gap of zeros.
// With faults false, forced failures are bypassed so that a restore can succeed in tests.
int AtomicFile::rewrite(std::string_view bytes, bool faults)
{
    std::int64_t written = 0;
    if (::ftruncate(m_fd, 0) != 0 || ::lseek(m_fd, 0, SEEK_SET) != 0)
        return errno;
    if (const int error = writeAll(m_fd, bytes.data(), bytes.size(), written, faults))
        return error;
    if (!faults)
        return ::fsync(m_fd) != 0 ? errno : 0;
    return syncFd(m_fd);
}

// Tries the new content, then the backup if that fails, and only then a copy elsewhere. The result
// is still a failure when the old content went back; the reason tells which of these happened.
bool AtomicFile::commitInPlace()
{
    const int error = rewrite(m_pending, true);
    std::string reason;
    if (error) {
        reason = systemError(error);
        if (const int restoreError = rewrite(m_backup, false))
            reason += "; the old content could not be put back (" + systemError(restoreError) + ")"
                      + keepBackupElsewhere();
        else
            reason += "; the old content was put back";
    }
    const int fd = std::exchange(m_fd, -1);
    int closeError = 0;
    if (::close(fd) != 0)
        closeError = errno;
    m_inPlace = false;
    m_pending.clear();
    m_backup.clear();
    if (error)
        return fail(WriteStage::Write, error, reason);
    if (closeError)
        return fail(WriteStage::Write, closeError);
    return true;
}

// Last resort when the old content cannot go back in place.
std::string AtomicFile::keepBackupElsewhere() const
{
    const char *tmp = std::getenv("TMPDIR");
    // An unset or empty TMPDIR means /tmp. mkostemp() replaces the X characters in name itself, so
    // name is the real path afterwards.
    std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/lmf-backup-XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return {};
    std::int64_t written = 0;
    const bool kept = writeAll(fd, m_backup.data(), m_backup.size(), written, false) == 0 && ::fsync(fd) == 0;
    ::close(fd);
    // An incomplete copy is removed rather than offered as a backup; the empty result adds nothing
    // to the error text.
    if (!kept) {
        ::unlink(name.c_str());
        return {};
    }
    return "; it is kept in " + name;
}

// Can be repeated, as each step leaves its member empty or at -1. It keeps m_error, so write() and
// commit() can record a failure first and then clean up.
void AtomicFile::cancel()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temp.empty() && m_folder >= 0)
        ::unlinkat(m_folder, m_temp.c_str(), 0);
    m_temp.clear();
    m_inPlace = false;
    m_pending.clear();
    m_backup.clear();
}

std::optional<FileError> writeFileAtomically(const std::string &path, std::string_view bytes,
                                             const AtomicWriteOptions &options)
{
    AtomicFile file(path, options);
    // The first step that fails ends the chain, and its error is the one returned; success gives
    // an empty optional.
    if (file.open() && file.write(bytes) && file.commit())
        return std::nullopt;
    return file.error();
}

void setWriteFaultsForTesting(const WriteFaults &faults)
{
    // The values apply to all files written by the process until set again, and are stored one by
    // one, so a write running at the same time may see a mix.
    g_failWritesAfter = faults.failWritesAfter;
    g_failCreate = faults.failCreate;
    g_failSync = faults.failSync;
    g_failRename = faults.failRename;
}

} // namespace lmf::base
