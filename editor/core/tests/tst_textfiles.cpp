#include "generalfunctions.h"
#include "qstringprinter.h"
#include "scripteddialogservice.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
