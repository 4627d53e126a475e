/*
 * Checks atomic file replacement on real files in a temporary folder made for each test. Many
 * tests write through writeFileAtomically, while those that look between the steps drive open,
 * write and commit on an AtomicFile themselves. Results are judged from the file system by
 * content, mode, inode and the list of names, where a left-over temporary file would show up.
 * Injected faults are process-wide state, so the teardown clears them before the next test runs.
 */
#include "atomicfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace lmf::base;

namespace {

class AtomicFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X's in place, so `pattern` has to be a writable string and
        // holds the real folder name afterwards.
        std::string pattern = (fs::temp_directory_path() / "lmf_atomicfile_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override
    {
        // A failed ASSERT leaves a test early, and faults still set at that point would reach the
        // next test.
        setWriteFaultsForTesting({});
        // The error_code overloads keep a failed clean-up from throwing out of the teardown.
        std::error_code ec;
        fs::permissions(m_dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(m_dir, ec);
    }

    std::string path(const std::string &name) const { return (m_dir / name).string(); }
    static void put(const std::string &file, const std::string &text) { std::ofstream(file, std::ios::binary) << text; }
    static std::string get(const std::string &file)
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // lstat looks at the name itself, so a link would report its own mode and not that of its
    // file. The mask drops the file type and keeps the permission, setuid, setgid and sticky bits.
    static mode_t modeOf(const std::string &file)
    {
        struct stat st {};
        EXPECT_EQ(::lstat(file.c_str(), &st), 0) << file;
        return st.st_mode & 07777;
    }
    // Every name in the folder: a failed write leaves no temporary file behind.
    std::vector<std::string> names() const
    {
        std::vector<std::string> list;
        for (const auto &entry : fs::directory_iterator(m_dir))
            list.push_back(entry.path().filename().string());
        // The iterator gives names in no fixed order, so they are sorted to compare equal with the
        // literal lists in the tests. Hidden names are listed too.
        std::sort(list.begin(), list.end());
        return list;
    }

    fs::path m_dir;
};

TEST_F(AtomicFileTest, NewAndExistingFilesGetTheNewContentAndKeepTheirMode)
{
    // A new file gets 0666 less the umask: 0666 without the bits of 027 is 0640. The umask belongs
    // to the whole process, so the former one is put back before an assertion can leave the test.
    const mode_t mask = ::umask(027);
    const auto fresh = writeFileAtomically(path("new.txt"), "first");
    ::umask(mask);
    ASSERT_FALSE(fresh) << fresh->message();
    EXPECT_EQ(get(path("new.txt")), "first");
    EXPECT_EQ(modeOf(path("new.txt")), mode_t(0640));

    // The old text is longer than the new one, so bytes left over from it would be noticed. Mode
    // 0604 is not what a usual umask gives a new file, so finding it later shows that it was
    // carried over.
    put(path("old.txt"), "old content that is longer");
    ::chmod(path("old.txt").c_str(), 0604);
    // An empty result means success, so ASSERT_FALSE here expects the write to work.
    ASSERT_FALSE(writeFileAtomically(path("old.txt"), "new"));
    EXPECT_EQ(get(path("old.txt")), "new");
    EXPECT_EQ(modeOf(path("old.txt")), mode_t(0604));

    AtomicWriteOptions options;
    // An explicit mode must win over the 0604 that the target has by now, and a fixed time far in
    // the past cannot be confused with the current time.
    options.mode = 0751;
    options.lastWrite = timespec{1'000'000'000, 0};
    ASSERT_FALSE(writeFileAtomically(path("old.txt"), "again", options));
    EXPECT_EQ(modeOf(path("old.txt")), mode_t(0751));
    struct stat st {};
    ASSERT_EQ(::stat(path("old.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1'000'000'000);
    EXPECT_EQ(names(), (std::vector<std::string>{"new.txt", "old.txt"}));
}

TEST_F(AtomicFileTest, TheOldContentStaysWholeUntilTheCommit)
{
    put(path("t.txt"), "old");
    AtomicFile file(path("t.txt"));
    ASSERT_TRUE(file.open());
    ASSERT_TRUE(file.write("new content"));
    // The bytes have gone to the new file only; the name still leads to the old one until a
    // commit.
    EXPECT_EQ(get(path("t.txt")), "old");
    file.cancel();
    EXPECT_EQ(get(path("t.txt")), "old");
    EXPECT_EQ(names(), std::vector<std::string>{"t.txt"});
    {
        // Going out of scope without a commit must drop the new file just as cancel() does.
        AtomicFile dropped(path("t.txt"));
        ASSERT_TRUE(dropped.open());
        ASSERT_TRUE(dropped.write("lost"));
    }
    EXPECT_EQ(get(path("t.txt")), "old");
    EXPECT_EQ(names(), std::vector<std::string>{"t.txt"});
}

// A link as the target under each rule: what is written and what is left.
TEST_F(AtomicFileTest, LinksFollowTheirRule)
{
    struct Case
    {
        const char *name;
        LinkRule rule;
        bool succeeds;
        bool linkStays;
        const char *linkedFileAfter;
    } const cases[] = {
        {"follow", LinkRule::FollowNamedLink, true, true, "new"},
        {"refuse", LinkRule::RefuseLink, false, true, "kept"},
        {"replace", LinkRule::ReplaceLink, true, false, "kept"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own pair of names, because the files of earlier cases stay in the
        // folder.
        const std::string real = path(std::string("real_") + c.name);
        const std::string link = path(std::string("link_") + c.name);
        put(real, "kept");
        ::chmod(real.c_str(), 0600);
        ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
        AtomicWriteOptions options;
        options.links = c.rule;
        const auto error = writeFileAtomically(link, "new", options);
        EXPECT_EQ(!error, c.succeeds);
        EXPECT_EQ(fs::is_symlink(link), c.linkStays);
        EXPECT_EQ(get(real), c.linkedFileAfter);
        EXPECT_EQ(modeOf(real), mode_t(0600));
        // Here the name has become a regular file of its own with the new text, while the file it
        // once pointed to still reads "kept".
        if (c.rule == LinkRule::ReplaceLink) {
            EXPECT_EQ(get(link), "new");
        }
        if (error) {
            EXPECT_EQ(error->stage, WriteStage::Inspect);
            EXPECT_EQ(error->message(), link + ": Is a symbolic link; it is not followed");
        }
    }
    // Following a link must not create the missing file behind it, so `nowhere` may not exist
    // after the refusal.
    ASSERT_EQ(::symlink(path("nowhere").c_str(), path("dangling").c_str()), 0);
    const auto dangling = writeFileAtomically(path("dangling"), "x");
    ASSERT_TRUE(dangling);
    EXPECT_NE(dangling->reason.find("The link points to nothing"), std::string::npos);
    EXPECT_FALSE(fs::exists(path("nowhere")));
}

TEST_F(AtomicFileTest, FoldersFifosAndSocketsAreRefusedAndLeftAlone)
{
    fs::create_directory(path("folder"));
    // Opening a FIFO for writing normally waits for a reader, so code that opened it before
    // looking at its type could hang here instead of failing.
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = path("sock");
    // sun_path is a short fixed array. The strict comparison leaves room for the terminating zero
    // that strcpy adds, and a long temporary folder path stops the test here.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);

    struct Case
    {
        const char *name;
        const char *reason;
        // Lambdas without captures convert to this plain function pointer, so each case can bring
        // its own check that the entry kept its type.
        bool (*stillThere)(const fs::path &);
    } const cases[] = {
        {"folder", "Is a folder", [](const fs::path &p) { return fs::is_directory(p); }},
        {"fifo", "Is not a regular file (a device, FIFO or socket); it is left alone",
         [](const fs::path &p) { return fs::is_fifo(p); }},
        {"sock", "Is not a regular file (a device, FIFO or socket); it is left alone",
         [](const fs::path &p) { return fs::is_socket(p); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // None of these names is a link, so the link rule must make no difference to the refusal.
        for (LinkRule rule : {LinkRule::FollowNamedLink, LinkRule::RefuseLink, LinkRule::ReplaceLink}) {
            AtomicWriteOptions options;
            options.links = rule;
            const auto error = writeFileAtomically(path(c.name), "x", options);
            ASSERT_TRUE(error);
            EXPECT_EQ(error->stage, WriteStage::Inspect);
            EXPECT_EQ(error->reason, c.reason);
            EXPECT_EQ(error->message(), path(c.name) + ": " + c.reason);
            EXPECT_TRUE(c.stillThere(path(c.name)));
        }
    }
    // A link the user named leads to the FIFO: still refused.
    ASSERT_EQ(::symlink(path("fifo").c_str(), path("tofifo").c_str()), 0);
    // The default rule follows the link, so the refusal has to come from the FIFO behind it.
    EXPECT_TRUE(writeFileAtomically(path("tofifo"), "x"));
    ::close(sock);
    // Closing a bound Unix socket does not remove its name, so "sock" is still listed.
    EXPECT_EQ(names(), (std::vector<std::string>{"fifo", "folder", "sock", "tofifo"}));
}

// Each failure point: the error names the stage, the system's reason and the
// path; the old content is whole and no temporary file is left.
TEST_F(AtomicFileTest, InjectedFailuresKeepTheOldContent)
{
    struct Case
    {
        const char *name;
        // Given in the order failWritesAfter, failCreate, failSync, failRename. A limit of 0 stops
        // the very first byte, 3 lets part of the 15-byte text through, and -1 sets no limit so
        // that the later stages are reached.
        WriteFaults faults;
        WriteStage stage;
        int code;
        const char *messageStart;
    } const cases[] = {
        {"no bytes", {0, false, false, false}, WriteStage::Write, ENOSPC, "cannot write "},
        {"after 3 bytes", {3, false, false, false}, WriteStage::Write, ENOSPC, "cannot write "},
        {"sync", {-1, false, true, false}, WriteStage::Sync, EIO, "cannot write "},
        {"rename", {-1, false, false, true}, WriteStage::Replace, EIO, "cannot replace "},
    };
    put(path("t.txt"), "old content");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setWriteFaultsForTesting(c.faults);
        AtomicFile file(path("t.txt"));
        ASSERT_TRUE(file.open());
        // A failed write skips the commit, while the sync and rename faults only strike inside it;
        // both ways end in false with the stage kept in error().
        const bool done = file.write("the new content") && file.commit();
        setWriteFaultsForTesting({});
        ASSERT_FALSE(done);
        EXPECT_EQ(file.error().stage, c.stage);
        EXPECT_EQ(file.error().code, c.code);
        EXPECT_EQ(file.error().message(), c.messageStart + path("t.txt") + ": " + std::strerror(c.code));
        EXPECT_EQ(get(path("t.txt")), "old content");
        // Checked while `file` is still alive, so the failure itself must have removed the
        // temporary file, not the destructor.
        EXPECT_EQ(names(), std::vector<std::string>{"t.txt"});
    }
    // A limit larger than the content lets the write through.
    setWriteFaultsForTesting({100, false, false, false});
    EXPECT_FALSE(writeFileAtomically(path("t.txt"), "fits"));
    EXPECT_EQ(get(path("t.txt")), "fits");
}

TEST_F(AtomicFileTest, WithoutANewFileTheTargetIsRewrittenInPlace)
{
    put(path("t.txt"), "old content");
    ::chmod(path("t.txt").c_str(), 0640);
    // The inode tells the two ways of writing apart: a rename brings in a new one, rewriting in
    // place keeps the old one.
    struct stat before {};
    ASSERT_EQ(::stat(path("t.txt").c_str(), &before), 0);

    // Writes are unlimited but no new file can be made, so open() has to turn to the existing
    // target.
    setWriteFaultsForTesting({-1, true, false, false});
    AtomicFile file(path("t.txt"));
    ASSERT_TRUE(file.open());
    EXPECT_TRUE(file.writesInPlace());
    ASSERT_TRUE(file.write("new"));
    // In place there is no second file to hold the bytes, so the target must stay untouched until
    // the commit.
    EXPECT_EQ(get(path("t.txt")), "old content");
    ASSERT_TRUE(file.commit()) << file.error().message();
    EXPECT_EQ(get(path("t.txt")), "new");
    struct stat st {};
    ::stat(path("t.txt").c_str(), &st);
    EXPECT_EQ(st.st_ino, before.st_ino);
    EXPECT_EQ(st.st_mode & 07777, mode_t(0640));

    // The new content does not fit: the old one is put back and the error says so.
    setWriteFaultsForTesting({2, true, false, false});
    // The limit of 2 stops the 14-byte text partway through the rewrite, when the target no longer
    // holds its old content. What comes back is "new", the result of the commit above.
    const auto failed = writeFileAtomically(path("t.txt"), "longer content");
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->stage, WriteStage::Write);
    EXPECT_EQ(failed->reason, std::string(std::strerror(ENOSPC)) + "; the old content was put back");
    EXPECT_EQ(get(path("t.txt")), "new");

    // Neither a missing target nor a refused fallback is written in place.
    setWriteFaultsForTesting({-1, true, false, false});
    // The fallback needs an existing target. Without one the creation error is reported, and its
    // message names the folder and not the file.
    const auto missing = writeFileAtomically(path("missing.txt"), "x");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->stage, WriteStage::Create);
    EXPECT_EQ(missing->message(), "cannot create a new file in " + m_dir.string() + ": " + std::strerror(EACCES));
    AtomicWriteOptions noFallback;
    noFallback.inPlaceFallback = false;
    EXPECT_TRUE(writeFileAtomically(path("t.txt"), "x", noFallback));
    EXPECT_EQ(get(path("t.txt")), "new");
    EXPECT_EQ(names(), std::vector<std::string>{"t.txt"});
}

TEST_F(AtomicFileTest, AReadOnlyFolderUsesTheInPlaceFallback)
{
    // Root may create files in a folder of mode 0555, so the fallback would not be needed and the
    // last check would fail.
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    fs::create_directory(path("ro"));
    put(path("ro/t.txt"), "old");
    ::chmod(path("ro").c_str(), 0555);
    // The folder takes no new entries, but t.txt itself is still writable by its owner.
    EXPECT_FALSE(writeFileAtomically(path("ro/t.txt"), "new"));
    EXPECT_EQ(get(path("ro/t.txt")), "new");
    const auto error = writeFileAtomically(path("ro/other.txt"), "x");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->stage, WriteStage::Create);
}

// Through an open folder: a link at the name is replaced or refused, never
// followed, and the temporary name never collides with a planted file.
TEST_F(AtomicFileTest, AFolderHandleNeverFollowsALink)
{
    fs::create_directory(path("out"));
    put(path("victim"), "victim");
    ASSERT_EQ(::symlink(path("victim").c_str(), path("out/entry").c_str()), 0);
    const int folder = ::open(path("out").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    {
        // The options still say FollowNamedLink, yet a link met through a folder handle is
        // refused.
        AtomicFile refused(folder, "entry");
        EXPECT_FALSE(refused.open());
        EXPECT_EQ(refused.error().reason, "Is a symbolic link; it is not followed");
    }
    AtomicWriteOptions replace;
    replace.links = LinkRule::ReplaceLink;
    replace.mode = 0600;
    // Only the first round meets the link; the other 19 replace the regular file that the round
    // before left. Each round needs a new temporary name in the same folder, and the last text
    // written is "entry 19".
    for (int i = 0; i < 20; ++i) {
        AtomicFile file(folder, "entry", replace);
        ASSERT_TRUE(file.open()) << file.error().message();
        ASSERT_TRUE(file.write("entry " + std::to_string(i)));
        ASSERT_TRUE(file.commit()) << file.error().message();
    }
    ::close(folder);
    EXPECT_EQ(get(path("victim")), "victim");
    EXPECT_FALSE(fs::is_symlink(path("out/entry")));
    EXPECT_EQ(get(path("out/entry")), "entry 19");
    EXPECT_EQ(modeOf(path("out/entry")), mode_t(0600));
}

TEST_F(AtomicFileTest, NamesThatAreNoFileAreRefused)
{
    // An empty name, the folder itself as "." and a path ending in a slash: none ends in a name
    // that a file could take.
    for (const std::string &name : {std::string(), path("."), m_dir.string() + "/"}) {
        SCOPED_TRACE(name);
        const auto error = writeFileAtomically(name, "x");
        ASSERT_TRUE(error);
        EXPECT_EQ(error->stage, WriteStage::Inspect);
    }
    // A missing folder is found only when the new file is to be made, so the stage is Create and
    // not Inspect.
    const auto noFolder = writeFileAtomically(path("missing/t.txt"), "x");
    ASSERT_TRUE(noFolder);
    EXPECT_EQ(noFolder->stage, WriteStage::Create);
    EXPECT_EQ(noFolder->code, ENOENT);
    // A long name still gets a temporary name within the file name limit.
    const std::string longName(250, 'n');
    // File systems commonly allow 255 bytes in a name, so 250 leaves just five for anything added
    // to it.
    EXPECT_FALSE(writeFileAtomically(path(longName), "x"));
    EXPECT_EQ(get(path(longName)), "x");
}

} // namespace
