#include "generalfunctions.h"
#include "qstringprinter.h"
#include "scripteddialogservice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace lmf::editor::generalFunctions;
using lmf::dialogs::ScriptedDialogService;

namespace {

class TextFiles : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    void put(const QString &name, const QByteArray &bytes) const
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QByteArray get(const QString &name) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // No stray temporary files beside the target after a write or copy.
    QStringList entries(const QString &folder = QString()) const
    {
        return QDir(path(folder)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir m_dir;
    ScriptedDialogService m_dialogs;
    QStringList m_console;
    ConsoleSink m_sink = [this](const QString &line) { m_console << line; };
};

} // namespace

TEST_F(TextFiles, ReadEndsEveryLineWithCrLf)
{
    const struct {
        const char *name;
        QByteArray bytes;
        const char *text;
    } rows[] = {
        {"crlf", "a\r\nb\r\n", "a\r\nb\r\n"},
        {"no final line end", "a\r\nb", "a\r\nb\r\n"},
        {"lf", "a\nb\n", "a\r\nb\r\n"},
        {"lone cr", "a\rb", "a\r\nb\r\n"},
        {"empty lines kept", "a\r\n\r\n\nb", "a\r\n\r\n\r\nb\r\n"},
        {"empty file", "", ""},
        {"only a line end", "\r\n", "\r\n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        put(QStringLiteral("f.txt"), row.bytes);
        const TextFileRead r = readTextFile(path(QStringLiteral("f.txt")));
        EXPECT_TRUE(r.ok()) << r.error.toStdString();
        EXPECT_EQ(r.text, QString::fromUtf8(row.text));
    }
}

TEST_F(TextFiles, ReadDecodesWindows1252OrUtf8)
{
    put(QStringLiteral("f.txt"), QByteArray("caf\xe9 \x80", 6));
    EXPECT_EQ(readTextFile(path(QStringLiteral("f.txt"))).text, QStringLiteral(u"caf\u00e9 \u20ac\r\n"));
    put(QStringLiteral("u.txt"), QByteArray("caf\xc3\xa9"));
    EXPECT_EQ(readTextFile(path(QStringLiteral("u.txt")), TextEncoding::Utf8).text, QStringLiteral(u"caf\u00e9\r\n"));
}

TEST_F(TextFiles, ReadReportsMissingFilesAndFolders)
{
    for (const QString &p : {path(QStringLiteral("missing.tpr")), m_dir.path(), QString()}) {
        SCOPED_TRACE(p.toStdString());
        const TextFileRead r = readTextFile(p);
        EXPECT_FALSE(r.ok());
        EXPECT_TRUE(r.text.isEmpty());
        EXPECT_TRUE(r.error.startsWith(QStringLiteral("Error reading file:") + p + QStringLiteral("\r\nDescription:")))
            << r.error.toStdString();
        EXPECT_GT(r.error.size(), (QStringLiteral("Error reading file:") + p + QStringLiteral("\r\nDescription:")).size());
    }
    EXPECT_TRUE(m_dialogs.prompts().isEmpty()); // the caller decides what the user sees
}

TEST_F(TextFiles, WriteReplacesTheFileAndEncodesWindows1252)
{
    put(QStringLiteral("Look.css"), "old content that is longer than the new one");
    EXPECT_TRUE(writeTextFile(m_dialogs, path(QStringLiteral("Look.css")), QStringLiteral(u"caf\u00e9\r\n\u20ac")));
    EXPECT_EQ(get(QStringLiteral("Look.css")), QByteArray("caf\xe9\r\n\x80"));
    EXPECT_TRUE(writeTextFile(m_dialogs, path(QStringLiteral("u.txt")), QStringLiteral(u"\u00e9"), TextEncoding::Utf8));
    EXPECT_EQ(get(QStringLiteral("u.txt")), QByteArray("\xc3\xa9"));
    EXPECT_TRUE(m_dialogs.prompts().isEmpty());
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("Look.css"), QStringLiteral("u.txt")}));
}

TEST_F(TextFiles, FailedWriteShowsTheMessageAndKeepsTheOldFile)
{
    // Root may write into read-only folders, so the failures here are ones
    // no user can get past: a target that is a folder, a missing folder.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("Layout.css")));
    put(QStringLiteral("Layout.css/keep.txt"), "kept");
    const QString targets[] = {path(QStringLiteral("Layout.css")), path(QStringLiteral("nowhere/x.css"))};
    for (const QString &target : targets) {
        SCOPED_TRACE(target.toStdString());
        m_dialogs.clearPrompts();
        EXPECT_FALSE(writeTextFile(m_dialogs, target, QStringLiteral("new")));
        ASSERT_EQ(m_dialogs.messages().size(), 1);
        const QString message = m_dialogs.messages().first();
        const QString head = QStringLiteral("Error creating file:") + target + QStringLiteral("\r\nDescription:");
        EXPECT_TRUE(message.startsWith(head)) << message.toStdString();
        EXPECT_GT(message.size(), head.size());
    }
    EXPECT_EQ(get(QStringLiteral("Layout.css/keep.txt")), QByteArray("kept"));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("Layout.css")});
}

// --- copy file asking ---------------------------------------------------------

TEST_F(TextFiles, CopyAnswersDecideAndAllAnswersStayInForce)
{
    put(QStringLiteral("src.gif"), "new");
    const QString src = path(QStringLiteral("src.gif"));
    auto target = [&](int i) { return path(QStringLiteral("t%1.gif").arg(i)); };
    for (int i = 0; i < 8; ++i)
        put(QStringLiteral("t%1.gif").arg(i), "old");

    const struct {
        const char *step;
        int answer; // -1: nothing asked
        bool copied;
    } steps[] = {
        {"Yes replaces", 1, true},
        {"No keeps", 3, false},
        {"closing the prompt keeps", 0, false},
        {"asked again after Yes/No", 2, true},
        {"Yes To All stays in force", -1, true},
        {"... for every later copy", -1, true},
    };
    int i = 0;
    for (const auto &step : steps) {
        SCOPED_TRACE(step.step);
        m_dialogs.clearPrompts();
        if (step.answer >= 0)
            m_dialogs.queueOverwrite(step.answer);
        EXPECT_EQ(copyFileAsking(m_dialogs, m_sink, src, target(i)), step.copied);
        EXPECT_EQ(get(QStringLiteral("t%1.gif").arg(i)), step.copied ? QByteArray("new") : QByteArray("old"));
        EXPECT_EQ(m_dialogs.prompts().size(), step.answer >= 0 ? 1 : 0);
        if (step.answer >= 0) {
            EXPECT_EQ(m_dialogs.prompts().first().text, target(i));
        }
        ++i;
    }
    EXPECT_EQ(m_dialogs.unanswered(), 0);
    EXPECT_TRUE(m_console.isEmpty());
}

TEST_F(TextFiles, CopyNoToAllStaysInForceButNewFilesAreStillCopied)
{
    put(QStringLiteral("src.gif"), "new");
    put(QStringLiteral("a.gif"), "old");
    put(QStringLiteral("b.gif"), "old");
    const QString src = path(QStringLiteral("src.gif"));
    m_dialogs.queueOverwrite(4);
    EXPECT_FALSE(copyFileAsking(m_dialogs, m_sink, src, path(QStringLiteral("a.gif"))));
    EXPECT_FALSE(copyFileAsking(m_dialogs, m_sink, src, path(QStringLiteral("b.gif"))));
    EXPECT_EQ(m_dialogs.prompts().size(), 1);
    EXPECT_EQ(get(QStringLiteral("a.gif")), QByteArray("old"));
    EXPECT_EQ(get(QStringLiteral("b.gif")), QByteArray("old"));
    // A target that does not exist yet needs no question.
    EXPECT_TRUE(copyFileAsking(m_dialogs, m_sink, src, path(QStringLiteral("c.gif"))));
    EXPECT_EQ(get(QStringLiteral("c.gif")), QByteArray("new"));
    EXPECT_EQ(m_dialogs.prompts().size(), 1);
}

TEST_F(TextFiles, CopyDoesNothingForTheSameFileOrAMissingSource)
{
    put(QStringLiteral("src.gif"), "data");
    const QString src = path(QStringLiteral("src.gif"));
    const QString sameFileOtherSpelling = m_dir.path() + QStringLiteral("//./src.gif");
    EXPECT_FALSE(copyFileAsking(m_dialogs, m_sink, src, src));
    EXPECT_FALSE(copyFileAsking(m_dialogs, m_sink, src, sameFileOtherSpelling));
    EXPECT_FALSE(copyFileAsking(m_dialogs, m_sink, path(QStringLiteral("gone.gif")), path(QStringLiteral("t.gif"))));
    EXPECT_FALSE(copyFileAsking(m_dialogs, m_sink, m_dir.path(), path(QStringLiteral("t.gif")))); // a folder
    EXPECT_EQ(get(QStringLiteral("src.gif")), QByteArray("data"));
    EXPECT_TRUE(m_dialogs.prompts().isEmpty());
    EXPECT_EQ(entries(), QStringList{QStringLiteral("src.gif")});
}

TEST_F(TextFiles, CopyCreatesTheTargetFolderOneLevelOnly)
{
    put(QStringLiteral("src.gif"), "data");
    const QString src = path(QStringLiteral("src.gif"));
    EXPECT_TRUE(copyFileAsking(m_dialogs, m_sink, src, path(QStringLiteral("pkg/Images/src.gif"))) == false);
    // Two levels missing: the folder cannot be made, and the user is told why.
    ASSERT_EQ(m_dialogs.messages().size(), 1);
    EXPECT_FALSE(m_dialogs.messages().first().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("pkg"))));

    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("pkg")));
    EXPECT_TRUE(copyFileAsking(m_dialogs, m_sink, src, path(QStringLiteral("pkg/Images/src.gif"))));
    EXPECT_EQ(get(QStringLiteral("pkg/Images/src.gif")), QByteArray("data"));
    EXPECT_EQ(entries(QStringLiteral("pkg/Images")), QStringList{QStringLiteral("src.gif")});
}

TEST_F(TextFiles, CopyOverATargetThatCannotBeReplacedGoesToTheConsole)
{
    put(QStringLiteral("src.gif"), "data");
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("Images/logo.gif")));
    put(QStringLiteral("Images/logo.gif/inside.txt"), "kept");
    const QString target = path(QStringLiteral("Images/logo.gif"));
    m_dialogs.queueOverwrite(1);
    EXPECT_FALSE(copyFileAsking(m_dialogs, m_sink, path(QStringLiteral("src.gif")), target));
    EXPECT_EQ(m_console, QStringList{QStringLiteral("Could not overwrite file:") + target});
    EXPECT_TRUE(m_dialogs.messages().isEmpty());
    EXPECT_EQ(get(QStringLiteral("Images/logo.gif/inside.txt")), QByteArray("kept"));
    EXPECT_EQ(entries(QStringLiteral("Images")), QStringList{QStringLiteral("logo.gif")});
}

// --- hostile targets and full disks -------------------------------------------

namespace {

// A tiny tmpfs mounted inside the test's own folder, where the system lets
// the test mount one (root in a private mount namespace or on a CI machine).
class TinyFileSystem
{
public:
    TinyFileSystem(const QString &folder, const char *options) : m_folder(folder)
    {
        QDir().mkpath(folder);
        m_mounted = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options) == 0;
    }
    ~TinyFileSystem()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }

    // Takes every free byte.
    void fill() const
    {
        QFile filler(m_folder + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return;
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {
        }
    }

private:
    QString m_folder;
    bool m_mounted = false;
};

class FaultScope
{
public:
    explicit FaultScope(const WriteFaultsForTesting &faults) { setWriteFaultsForTesting(faults); }
    ~FaultScope() { setWriteFaultsForTesting({}); }
};

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool putFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
}

} // namespace

TEST_F(TextFiles, AFullDiskFailsTheWriteAndKeepsTheOldFile)
{
    const QByteArray old = "!old project that must survive\r\n";
    // Smaller than a buffered writer's buffer: such a writer only fails when
    // it flushes at the end, which is where the failure used to go unseen.
    const QString big = QString(4000, QLatin1Char('x'));
    // The real thing where a file system can be mounted, and the write
    // wrapper that fails on demand everywhere.
    const QString tiny = path(QStringLiteral("tiny"));
    TinyFileSystem fs(tiny, "size=64k");
    struct Case {
        const char *name;
        QString folder;
        WriteFaultsForTesting faults;
    };
    QList<Case> cases{{"wrapper", m_dir.path(), {100, false}}};
    if (fs.mounted()) {
        ASSERT_TRUE(putFile(tiny + QStringLiteral("/site.tpr"), old));
        ASSERT_TRUE(putFile(tiny + QStringLiteral("/src.gif"), "GIF89a small"));
        fs.fill();
        cases.append({"full tmpfs", tiny, {}});
    } else {
        std::printf("no tmpfs could be mounted here; only the write wrapper is tried\n");
    }
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("sources")));
    const QString source = path(QStringLiteral("sources/big.gif"));
    ASSERT_TRUE(putFile(source, "GIF89a" + QByteArray(4000, 'g')));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = c.folder + QStringLiteral("/site.tpr");
        if (c.folder == m_dir.path()) {
            ASSERT_TRUE(putFile(target, old));
        }
        const QStringList before = QDir(c.folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        m_dialogs.clearPrompts();
        FaultScope faults(c.faults);
        EXPECT_FALSE(writeTextFile(m_dialogs, target, big));
        EXPECT_EQ(fileBytes(target), old);
        ASSERT_EQ(m_dialogs.messages().size(), 1);
        EXPECT_TRUE(m_dialogs.messages().first().startsWith(QStringLiteral("Error creating file:") + target));
        EXPECT_TRUE(m_dialogs.messages().first().contains(QStringLiteral("No space left")))
            << m_dialogs.messages().first().toStdString();

        // The copier: a big source into the same folder fails as cleanly.
        EXPECT_EQ(copyFile(m_dialogs, m_sink, source, c.folder + QStringLiteral("/big.gif")), CopyOutcome::Failed);
        EXPECT_EQ(QDir(c.folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    }
}

TEST_F(TextFiles, WritesInPlaceWhereNoNewFileCanBeMadeAndRestoresOnFailure)
{
    const QByteArray old = "old content";
    const QString tiny = path(QStringLiteral("noinodes"));
    // Two inodes: the folder and the project file; no third file can be made.
    TinyFileSystem fs(tiny, "size=64k,nr_inodes=2");
    struct Case {
        const char *name;
        QString folder;
        WriteFaultsForTesting noNewFiles;
    };
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("plain")));
    QList<Case> cases{{"wrapper", path(QStringLiteral("plain")), {-1, true}}};
    if (fs.mounted())
        cases.append({"tmpfs without free inodes", tiny, {}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = c.folder + QStringLiteral("/site.tpr");
        ASSERT_TRUE(putFile(target, old));
        {
            FaultScope faults(c.noNewFiles);
            EXPECT_EQ(replaceFileContents(target, "new and longer content"), QString());
        }
        EXPECT_EQ(fileBytes(target), QByteArray("new and longer content"));

        // The write in place fails half way: the old content goes back.
        WriteFaultsForTesting failing = c.noNewFiles;
        failing.failNewFiles = true;
        failing.failWritesAfter = 3;
        FaultScope faults(failing);
        const QString reason = replaceFileContents(target, QByteArray(5000, 'z'));
        EXPECT_TRUE(reason.contains(QStringLiteral("the old content was put back"))) << reason.toStdString();
        EXPECT_EQ(fileBytes(target), QByteArray("new and longer content"));
        EXPECT_EQ(QDir(c.folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("site.tpr")});
        // A new file in such a folder is still an error, not a crash.
        EXPECT_FALSE(replaceFileContents(c.folder + QStringLiteral("/other.tpr"), "x").isEmpty());
    }
}

TEST_F(TextFiles, TargetsThatAreNoRegularFilesAreRefused)
{
    put(QStringLiteral("real.tpr"), "real");
    const QString fifo = path(QStringLiteral("pipe.tpr"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    const QString device = path(QStringLiteral("null.tpr"));
    const bool haveDevice = ::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    ASSERT_TRUE(QFile::link(path(QStringLiteral("real.tpr")), path(QStringLiteral("link.tpr"))));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("gone.tpr")), path(QStringLiteral("dangling.tpr"))));
    ASSERT_TRUE(QFile::link(fifo, path(QStringLiteral("tofifo.tpr"))));

    const struct {
        const char *name;
        LinkRule rule;
        bool refused;
    } rows[] = {
        {"pipe.tpr", LinkRule::FollowNamedLink, true},
        {"null.tpr", LinkRule::FollowNamedLink, true},
        {"dangling.tpr", LinkRule::FollowNamedLink, true},
        {"tofifo.tpr", LinkRule::FollowNamedLink, true},
        {"link.tpr", LinkRule::RefuseLink, true},
        {"link.tpr", LinkRule::FollowNamedLink, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        if (QLatin1String(row.name) == QLatin1String("null.tpr") && !haveDevice)
            continue;
        const QString reason = replaceFileContents(path(QString::fromLatin1(row.name)), "written", row.rule);
        EXPECT_EQ(reason.isEmpty(), !row.refused) << reason.toStdString();
    }
    // The named link was written through: the link stays, its file changed.
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("link.tpr"))).isSymLink());
    EXPECT_EQ(get(QStringLiteral("real.tpr")), QByteArray("written"));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("gone.tpr"))));
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    if (haveDevice) {
        ASSERT_EQ(::lstat(QFile::encodeName(device).constData(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }

    // The copier never writes through a link planted in the target folder.
    put(QStringLiteral("src.gif"), "GIF89a");
    m_dialogs.queueOverwrite(2);
    EXPECT_EQ(copyFile(m_dialogs, m_sink, path(QStringLiteral("src.gif")), path(QStringLiteral("link.tpr"))),
              CopyOutcome::Failed);
    EXPECT_EQ(get(QStringLiteral("real.tpr")), QByteArray("written"));
    EXPECT_EQ(copyFile(m_dialogs, m_sink, path(QStringLiteral("src.gif")), fifo), CopyOutcome::Failed);
}

TEST_F(TextFiles, ImagesAreKnownByTheirContent)
{
    const struct {
        const char *name;
        QByteArray bytes;
        bool image;
    } rows[] = {
        {"a.gif", "GIF89a\x01\x00", true},
        {"a.jpg", "\xff\xd8\xff\xe0\x00\x10JFIF", true},
        {"a.png", "\x89PNG\r\n\x1a\n\x00\x00", true},
        {"a.bmp", QByteArray("BM\x46\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00\x00\x00", 18), true},
        {"key.gif", "-----BEGIN OPENSSH PRIVATE KEY-----\n", false},
        {"passwd.jpg", "root:x:0:0:root:/root:/bin/bash\n", false},
        {"BMtext.bmp", "BMW is a car maker, not a bitmap\n", false},
        {"empty.gif", "", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        put(QString::fromLatin1(row.name), row.bytes);
        EXPECT_EQ(isImageFile(path(QString::fromLatin1(row.name))), row.image);
    }
    const QString fifo = path(QStringLiteral("pipe.gif"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    EXPECT_FALSE(isImageFile(fifo)); // and does not wait for a writer
    EXPECT_FALSE(isImageFile(m_dir.path()));
}
