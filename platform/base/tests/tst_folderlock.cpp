/*
 * Exercises the folder lock on a temporary folder, checking that a second holder waits and that
 * paths other than folders are turned down. One process is enough for this, because flock ties a
 * lock to the open file description and each acquire call opens the folder anew.
 */
#include "folderlock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using lmf::base::FolderLock;

namespace {

class FolderLockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "lmf_folderlock_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    fs::path m_dir;
};

// A second holder waits (and says so) until the first lets go; locks held
// through separate opens exclude each other as two processes' would.
TEST_F(FolderLockTest, ASecondHolderWaitsForTheFirst)
{
    const std::string path = m_dir.string();
    std::string error;
    auto first = FolderLock::acquire(path, error);
    ASSERT_TRUE(first) << error;

    std::promise<void> waiting;
    // Written by the second thread while this one reads it, hence atomic.
    std::atomic<bool> acquired{false};
    std::thread second([&] {
        std::string secondError;
        auto lock = FolderLock::acquire(path, secondError, [&] { waiting.set_value(); });
        acquired = lock.has_value();
    });
    // The callback runs after the non-blocking try has failed and before the blocking one, so from
    // here the second thread cannot get the lock until `first` lets go.
    waiting.get_future().wait();
    EXPECT_FALSE(acquired.load());
    // Must come before the join, which would otherwise wait for a thread that waits for this lock.
    first.reset();
    second.join();
    EXPECT_TRUE(acquired.load());
    EXPECT_TRUE(fs::is_empty(m_dir));

    // Free again: taken at once, without waiting.
    bool waited = false;
    // The second thread's lock ended with its lambda, so the folder is free by the time of the
    // join.
    EXPECT_TRUE(FolderLock::acquire(path, error, [&] { waited = true; }));
    EXPECT_FALSE(waited);
}

TEST_F(FolderLockTest, OnlyAFolderIsLocked)
{
    ASSERT_EQ(::mkfifo((m_dir / "fifo").c_str(), 0600), 0);
    { std::ofstream((m_dir / "file").string()) << "x"; }
    const struct
    {
        const char *name;
        // The system's text for the error: opening with O_DIRECTORY fails with ENOTDIR for the
        // FIFO and the plain file alike.
        const char *message;
    } cases[] = {
        {"fifo", "Not a directory"},
        {"file", "Not a directory"},
        {"missing", "No such file or directory"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(FolderLock::acquire((m_dir / c.name).string(), error));
        EXPECT_EQ(error, "cannot open the folder " + (m_dir / c.name).string() + ": " + c.message);
    }
    EXPECT_TRUE(fs::is_fifo(m_dir / "fifo"));
}

} // namespace
