#pragma once

// The one way this tool set replaces a file's content.
//
// A new file is created exclusively (a random name, O_EXCL|O_NOFOLLOW) in the
// target's folder, written, flushed, synced and renamed over the target, so
// the old content stays whole until the new one is complete and no planted
// link is ever written through. When no new file can be made in the folder
// (no permission, no space) and the target exists, the target may be
// rewritten in place instead: its old content is kept in memory and put back
// if the new one cannot be written. Devices, FIFOs, sockets and folders are
// refused; the target's mode is kept.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>
#include <time.h>

namespace lmf::base {

// What happens when the target itself is a symbolic link.
enum class LinkRule {
    FollowNamedLink, // a name the user gave: the link's regular file is written
    RefuseLink,      // a folder the program fills: the link is an error
    ReplaceLink,     // the link itself is replaced by the new file, never followed
};

struct AtomicWriteOptions
{
    LinkRule links = LinkRule::FollowNamedLink;
    // Rewrite an existing target in place when no new file can be made beside it.
    bool inPlaceFallback = true;
    // The new file's mode; unset keeps an existing target's mode, and a new
    // target gets 0666 less the umask.
    std::optional<mode_t> mode;
    // Access and modification time of the new file; unset leaves the current time.
    std::optional<timespec> lastWrite;
};

// Where a write failed.
enum class WriteStage { Inspect, Create, Write, Sync, Replace };

struct FileError
{
    WriteStage stage = WriteStage::Inspect;
    int code = 0;       // errno, or 0 when the refusal is not a system error
    std::string path;   // the target as named (a followed link's file after inspection)
    std::string folder; // the folder the new file goes into
    std::string reason; // why, without the path

    // "cannot create a new file in FOLDER: ...", "cannot write PATH: ...",
    // "cannot replace PATH: ..." or "PATH: ..." for a refused target.
    std::string message() const;
};

class AtomicFile
{
public:
    explicit AtomicFile(std::string path, AtomicWriteOptions options = {});
    // `name` inside the open folder `folderFd` (not owned): nothing above the
    // folder is looked at again, so no link planted in the path is followed.
    AtomicFile(int folderFd, std::string name, AtomicWriteOptions options = {});
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    bool open();
    bool write(const void *data, std::size_t size);
    bool write(std::string_view bytes) { return write(bytes.data(), bytes.size()); }
    // Syncs and renames (or rewrites in place); false leaves the old content.
    bool commit();
    // Drops the new file; the target is untouched.
    void cancel();

    // The mode the file gets at the commit (when it is known only later).
    void setMode(mode_t mode) { m_options.mode = mode; m_mode = mode; }

    bool isOpen() const { return m_fd >= 0; }
    bool writesInPlace() const { return m_inPlace; }
    const FileError &error() const { return m_error; }
    // The file that is replaced: a followed link's regular file.
    const std::string &targetPath() const { return m_path; }

private:
    bool fail(WriteStage stage, int code, std::string reason = {});
    bool inspect();
    bool openInPlace(int createError);
    bool commitInPlace();
    int rewrite(std::string_view bytes, bool faults);
    std::string keepBackupElsewhere() const;

    AtomicWriteOptions m_options;
    std::string m_path;
    std::string m_folderPath;
    std::string m_name;
    int m_folder = -1;
    bool m_ownsFolder = false;
    std::string m_temp;
    int m_fd = -1;
    bool m_existed = false;
    bool m_inPlace = false;
    mode_t m_mode = 0644;
    std::int64_t m_written = 0;
    std::string m_pending;
    std::string m_backup;
    FileError m_error;
};

// The whole of `bytes` as the new content of `path`; nullopt on success.
std::optional<FileError> writeFileAtomically(const std::string &path, std::string_view bytes,
                                             const AtomicWriteOptions &options = {});

// Faults for tests, process wide: each write stops with ENOSPC once this many
// bytes went into one file (-1: never), a new file cannot be made (EACCES),
// the sync fails (EIO), the rename fails (EIO). Putting an old content back
// is never failed.
struct WriteFaults
{
    std::int64_t failWritesAfter = -1;
    bool failCreate = false;
    bool failSync = false;
    bool failRename = false;
};
void setWriteFaultsForTesting(const WriteFaults &faults);

} // namespace lmf::base
