/*
 * Runs the folder, file, copy, attribute and text-writing functions on real files in a temporary
 * folder made anew for each test. The fixture's helpers take paths relative to that folder, set up
 * the starting state and read the result back without using the functions under test. Many calls
 * pass the path with backslashes, because both spellings must reach the same file. Besides the
 * return value, the tests check what must stay untouched: link targets, read-only files, FIFOs and
 * the files next to the target.
 */
#include "fileoperations.h"
#include "paths.h"
#include "qstringprinter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

using namespace lmf::hostsystem;

namespace {

class FileOperations : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const QString &relative) const { return m_dir.path() + QLatin1Char('/') + relative; }
    // The same path written the Windows way.
    QString windowsPath(const QString &relative) const
    {
        // The leading slash and those of the temporary folder's own path change as well:
        // "/tmp/x/a.txt" becomes "\tmp\x\a.txt", with no drive letter.
        return path(relative).replace(QLatin1Char('/'), QLatin1Char('\\'));
    }
    void write(const QString &relative, const QByteArray &content) const
    {
        // QFile does not create missing folders, so the parents are made first.
        QDir().mkpath(QFileInfo(path(relative)).path());
        QFile file(path(relative));
        // A failed ASSERT leaves only this helper, not the test that called it, and it compiles
        // only in a function returning void.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(content), content.size());
    }
    QByteArray read(const QString &relative) const
    {
        QFile file(path(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // QFileInfo::exists() follows links, so a link whose target is gone counts as missing.
    bool exists(const QString &relative) const { return QFileInfo::exists(path(relative)); }

    QTemporaryDir m_dir;
};

TEST_F(FileOperations, CreateDirectoryMakesEveryLevel)
{
    struct Case {
        QString path;
        bool ok;
    };
    // Order matters: the second row finds the folders made by the first and must still succeed. In
    // the last row the name alone has kMaxPathBytes characters, so with the temporary folder in
    // front the path is over the limit.
    const Case cases[] = {
        {windowsPath("a\\b\\c"), true},
        {path("a/b/c"), true},       // already there
        {path("x//y///z/"), true},   // doubled and trailing separators
        {QString(), false},
        {QStringLiteral(""), false},
        {path(QString(kMaxPathBytes, QLatin1Char('d'))), false},
    };
    // Only 80 characters are printed, which keeps the message readable when the overlong path
    // fails.
    for (const Case &c : cases)
        EXPECT_EQ(createDirectory(c.path), c.ok) << c.path.left(80).toStdString();
    EXPECT_TRUE(QFileInfo(path("a/b/c")).isDir());
    EXPECT_TRUE(QFileInfo(path("x/y/z")).isDir());

    write("file", "x");
    EXPECT_FALSE(createDirectory(path("file")));             // a file is not a folder
    EXPECT_FALSE(createDirectory(path("file/sub")));
}

TEST_F(FileOperations, DeleteDirectoryRemovesReadOnlyAndDotEntries)
{
    write("tree/readonly.txt", "r");
    ASSERT_TRUE(QFile::setPermissions(path("tree/readonly.txt"), QFileDevice::ReadOwner));
    write("tree/.hidden/inner.txt", "h");
    write("tree/sub/deeper/file", "f");
    // On POSIX, removing an entry needs write permission on the folder that holds it, not on the
    // entry. With mode 0500 an ordinary user cannot remove "deeper" until the deletion widens the
    // mode of "sub". This comes after the writes, which need to create entries there.
    ASSERT_EQ(::chmod(QFile::encodeName(path("tree/sub")).constData(), 0500), 0); // a read-only folder

    EXPECT_TRUE(deleteDirectory(windowsPath("tree") + "\\"));
    EXPECT_FALSE(exists("tree"));
    EXPECT_FALSE(deleteDirectory(path("tree")));                 // gone now
}

TEST_F(FileOperations, DeleteDirectoryNeverFollowsLinksOut)
{
    write("outside/keep.txt", "keep");
    write("outside/sub/keep2.txt", "keep");
    write("tree/own.txt", "x");
    // Two links sit inside the tree and one stands alone. Inside the tree the links themselves
    // must go while their targets stay; the lone link is passed as the folder to delete and must
    // be refused.
    ASSERT_TRUE(QFile::link(path("outside"), path("tree/link-to-folder")));
    ASSERT_TRUE(QFile::link(path("outside/keep.txt"), path("tree/link-to-file")));
    ASSERT_TRUE(QFile::link(path("outside"), path("folder-link")));

    EXPECT_FALSE(deleteDirectory(path("folder-link"))); // a link is not a folder
    EXPECT_TRUE(QFileInfo(path("folder-link")).isSymLink());

    EXPECT_TRUE(deleteDirectory(path("tree")));
    EXPECT_FALSE(exists("tree"));
    EXPECT_EQ(read("outside/keep.txt"), "keep");
    // This file lies one level down, so it would reveal a deletion that went through the link and
    // on into subfolders.
    EXPECT_EQ(read("outside/sub/keep2.txt"), "keep");
}

TEST_F(FileOperations, DeleteDirectoryRefusesFilesAndBadPaths)
{
    write("file.txt", "x");
    EXPECT_FALSE(deleteDirectory(path("file.txt")));
    EXPECT_TRUE(exists("file.txt"));
    EXPECT_FALSE(deleteDirectory(QString()));
    EXPECT_FALSE(deleteDirectory(path("missing")));
}

TEST_F(FileOperations, DeleteFile)
{
    write("a.txt", "a");
    write("dir/b.txt", "b");
    ASSERT_TRUE(QFile::link(path("dir/b.txt"), path("link")));
    EXPECT_TRUE(deleteFile(windowsPath("a.txt")));
    EXPECT_FALSE(exists("a.txt"));
    EXPECT_FALSE(deleteFile(path("a.txt")));
    EXPECT_FALSE(deleteFile(path("dir")));
    // Deleting a link removes the link only; the next line still reads the target's content.
    EXPECT_TRUE(deleteFile(path("link")));
    EXPECT_EQ(read("dir/b.txt"), "b");
    EXPECT_FALSE(deleteFile(QString()));
}

TEST_F(FileOperations, CopyFileOntoFilesAndIntoFolders)
{
    write("x/report.txt", "report body");
    // These 26 bytes are longer than the 11 of "report body", so a copy that overwrote without
    // truncating would leave a visible tail.
    write("backup/copy.txt", "old content that is longer");
    QDir().mkpath(path("backup"));

    struct Case {
        const char *name;
        QString source;
        QString target;
        bool ok;
        const char *writtenFile; // relative, checked for the source's content
    };
    // The first two rows write the same backup/report.txt, so the second also covers replacing a
    // file inside a folder. Failing rows carry nullptr, which skips the content check.
    const Case cases[] = {
        {"into a folder", windowsPath("x\\report.txt"), windowsPath("backup"), true, "backup/report.txt"},
        {"into a folder with a slash", path("x/report.txt"), path("backup/"), true, "backup/report.txt"},
        {"onto an existing file", path("x/report.txt"), path("backup/copy.txt"), true, "backup/copy.txt"},
        {"to a new name", path("x/report.txt"), path("backup/new.txt"), true, "backup/new.txt"},
        {"folder as source", path("x"), path("backup/folder"), false, nullptr},
        {"missing source", path("x/none.txt"), path("backup"), false, nullptr},
        {"no target", path("x/report.txt"), QString(), false, nullptr},
        {"no source", QString(), path("backup"), false, nullptr},
        {"target folder missing", path("x/report.txt"), path("nowhere/file.txt"), false, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(copyFile(c.source, c.target), c.ok);
        if (c.writtenFile) {
            EXPECT_EQ(read(c.writtenFile), "report body");
        }
    }
    // A refused folder copy must not leave an empty folder behind. The count below is 3 for
    // report.txt, copy.txt and new.txt.
    EXPECT_FALSE(exists("backup/folder"));
    // Only the files asked for: no temporary files left behind.
    EXPECT_EQ(QDir(path("backup")).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

TEST_F(FileOperations, CopyFileKeepsPermissionsAndBinaryContent)
{
    QByteArray content;
    // 7 and 256 have no common factor, so each run of 256 bytes holds every byte value once, zero
    // included. Text conversion or stopping at a zero byte would show.
    for (int i = 0; i < 200000; ++i)
        content.append(char(i * 7));
    write("big.bin", content);
    // The source has mode 0500, so the copy must end up without the owner's write bit and with the
    // execute bit, yet hold the full content.
    ASSERT_TRUE(QFile::setPermissions(path("big.bin"), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    EXPECT_TRUE(copyFile(path("big.bin"), path("copy.bin")));
    EXPECT_EQ(read("copy.bin"), content);
    EXPECT_EQ(QFileInfo(path("copy.bin")).permissions() & QFileDevice::WriteOwner, 0);
    EXPECT_TRUE(QFileInfo(path("copy.bin")).permissions() & QFileDevice::ExeOwner);
}

TEST_F(FileOperations, AttributesMappedFromTheFileMode)
{
    write("plain.txt", "x");
    write("readonly.txt", "x");
    ASSERT_TRUE(QFile::setPermissions(path("readonly.txt"), QFileDevice::ReadOwner));
    write(".dotfile", "x");
    QDir().mkpath(path("folder"));
    QDir().mkpath(path(".dotfolder"));
    ASSERT_TRUE(QFile::link(path("folder"), path("folderlink")));
    // QFile::link() does not need an existing target, and "gone" is never created, so this link
    // leads nowhere.
    ASSERT_TRUE(QFile::link(path("gone"), path("dangling")));

    struct Case {
        QString path;
        int32_t bits;
    };
    // Regular files give Archive, plus ReadOnly without write permission and Hidden for a leading
    // dot. A link to a folder reports Directory as well as ReparsePoint, a dangling one
    // ReparsePoint alone. /dev/null is neither file nor folder and gives Normal. The failure value
    // -1 has all bits set, so callers must compare with it before testing single bits.
    const Case cases[] = {
        {path("plain.txt"), attr::Archive},
        {windowsPath("plain.txt"), attr::Archive},
        {path("readonly.txt"), attr::Archive | attr::ReadOnly},
        {path(".dotfile"), attr::Archive | attr::Hidden},
        {path("folder"), attr::Directory},
        {path("folder/"), attr::Directory},
        {path(".dotfolder"), attr::Directory | attr::Hidden},
        {path("folderlink"), attr::Directory | attr::ReparsePoint},
        {path("dangling"), attr::ReparsePoint},
        {QStringLiteral("/dev/null"), attr::Normal},
        {path("missing"), -1},
        {QString(), -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fileAttributes(c.path), c.bits) << c.path.toStdString();
}

TEST_F(FileOperations, WriteTextFileCreatesReplacesAndAppends)
{
    struct Step {
        const char *name;
        QString text;
        bool append;
        QByteArray expected;
    };
    // The steps act on one file in turn, and "expected" is its whole content after the step. In
    // the UTF-8 step two characters add five bytes, c3 a9 and e2 82 ac. Null text is no error:
    // appending it changes nothing, while replacing with it empties the file.
    const Step steps[] = {
        {"append creates a missing file", QStringLiteral("one"), true, "one"},
        {"append adds", QStringLiteral(" two"), true, "one two"},
        {"replace", QStringLiteral("fresh"), false, "fresh"},
        {"UTF-8", QStringLiteral("\u00e9\u20ac"), true, "fresh\xc3\xa9\xe2\x82\xac"},
        {"missing text writes nothing", QString(), true, "fresh\xc3\xa9\xe2\x82\xac"},
        {"empty replacement", QString(), false, ""},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        EXPECT_TRUE(writeTextFile(windowsPath("notes.txt"), s.text, s.append));
        EXPECT_EQ(read("notes.txt"), s.expected);
    }
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(FileOperations, WriteTextFileFailures)
{
    QDir().mkpath(path("folder"));
    write("readonly.txt", "keep");
    ASSERT_TRUE(QFile::setPermissions(path("readonly.txt"), QFileDevice::ReadOwner));
    EXPECT_FALSE(writeTextFile(path("folder"), QStringLiteral("x"), false));
    EXPECT_FALSE(writeTextFile(path("readonly.txt"), QStringLiteral("x"), false));
    EXPECT_FALSE(writeTextFile(path("readonly.txt"), QStringLiteral("x"), true));
    EXPECT_EQ(read("readonly.txt"), "keep");
    // Unlike createDirectory(), writing does not make missing parent folders.
    EXPECT_FALSE(writeTextFile(path("missing/dir/file.txt"), QStringLiteral("x"), false));
    EXPECT_FALSE(writeTextFile(QString(), QStringLiteral("x"), false));
}

// A FIFO would block the window until someone writes or reads at its other
// end, and a read-only file must keep its content and mode: copies and
// writes refuse both, without touching them.
TEST_F(FileOperations, CopiesAndWritesRefuseFifosAndReadOnlyTargets)
{
    write("source.txt", "source");
    write("readonly.txt", "keep");
    ASSERT_TRUE(QFile::setPermissions(path("readonly.txt"), QFileDevice::ReadOwner));
    // Mode 0600 lets the owner read and write the FIFO, so a refusal has to come from its type and
    // not from its permissions.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe")).constData(), 0600), 0);
    const struct
    {
        const char *name;
        // The rows hold calls, not results; they run one after another in the loop below, when the
        // files and the FIFO already exist.
        std::function<bool()> call;
    } cases[] = {
        {"copy from a FIFO", [&] { return copyFile(path("pipe"), path("copied.txt")); }},
        {"copy onto a FIFO", [&] { return copyFile(path("source.txt"), path("pipe")); }},
        {"copy onto a read-only file", [&] { return copyFile(path("source.txt"), path("readonly.txt")); }},
        {"write a FIFO", [&] { return writeTextFile(path("pipe"), QStringLiteral("x"), false); }},
        {"append to a FIFO", [&] { return writeTextFile(path("pipe"), QStringLiteral("x"), true); }},
    };
    for (const auto &c : cases)
        EXPECT_FALSE(c.call()) << c.name;
    EXPECT_FALSE(exists("copied.txt"));
    EXPECT_EQ(read("readonly.txt"), "keep");
    EXPECT_EQ(QFileInfo(path("readonly.txt")).permissions() & QFileDevice::WriteOwner, 0);
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(path("pipe")).constData(), &st), 0);
    // Replacing the FIFO with a regular file would also leave something at this path, so the type
    // is checked and not just existence.
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "still the FIFO";
    ASSERT_TRUE(QFile::remove(path("pipe")));
}

} // namespace
