#pragma once

#include <functional>
#include <optional>
#include <string>

namespace lmf::base {

// An exclusive lock shared by processes, held on the folder of the files it
// guards: those files are replaced by renames, so their own inodes cannot
// carry a lock, and a lock file beside them would be one more file left
// behind in a folder the user owns.
class FolderLock
{
public:
    FolderLock(FolderLock &&other) noexcept;
    FolderLock &operator=(FolderLock &&other) noexcept;
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;
    ~FolderLock();

    // Takes the lock on the folder `folderPath`. While another process holds
    // it this waits, calling `waiting` once first. Empty with `error` (which
    // names the folder) set on failure.
    static std::optional<FolderLock> acquire(const std::string &folderPath, std::string &error,
                                             const std::function<void()> &waiting = {});

private:
    explicit FolderLock(int fd) : m_fd(fd) {}
    int m_fd = -1;
};

} // namespace lmf::base
