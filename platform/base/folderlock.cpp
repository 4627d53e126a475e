/*
 * Takes an exclusive flock on a folder's descriptor, trying once without blocking so that the
 * caller can be told before a wait begins. The lock lives as long as the descriptor, which its
 * owning object closes. A moved-from object made by the constructor holds -1 and closes nothing.
 */
#include "folderlock.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace lmf::base {

FolderLock::FolderLock(FolderLock &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

FolderLock &FolderLock::operator=(FolderLock &&other) noexcept
{
    // The lock held here until now passes to `other` and is released when that object goes, not at
    // this point.
    std::swap(m_fd, other.m_fd);
    return *this;
}

FolderLock::~FolderLock()
{
    // Closing the last descriptor releases the lock.
    if (m_fd >= 0)
        ::close(m_fd);
}

std::optional<FolderLock> FolderLock::acquire(const std::string &folderPath, std::string &error,
                                              const std::function<void()> &waiting)
{
    // O_DIRECTORY: a FIFO or device at the name is never opened for real.
    const int fd = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open the folder " + folderPath + ": " + std::strerror(errno);
        return std::nullopt;
    }
    // Owns fd from here on, so the error returns below close it.
    FolderLock lock(fd);
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return lock;
    if (errno != EWOULDBLOCK) {
        error = "cannot lock the folder " + folderPath + ": " + std::strerror(errno);
        return std::nullopt;
    }
    if (waiting)
        waiting();
    // A signal may interrupt the wait with EINTR, which is no failure, so the lock is asked for
    // again.
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            error = "cannot lock the folder " + folderPath + ": " + std::strerror(errno);
            return std::nullopt;
        }
    }
    return lock;
}

} // namespace lmf::base
