/*
 * Runs the folder, open-file and save-file dialog functions against a scripted dialog service.
 * Each check queues an answer, calls a function and compares both the result and the last prompt
 * the service recorded. A call with no queued answer plays the user cancelling, so the order of
 * queued answers and calls matters.
 */
#include "qstringprinter.h"
#include "scripteddialogservice.h"
#include "systemdialogs.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lmf::hostsystem;
using lmf::dialogs::ScriptedDialogService;
using Kind = ScriptedDialogService::Kind;

TEST(SystemDialogs, BrowseForFolderStartsAtTheDefaultElseTheLastFolder)
{
    // lastFolder carries over from call to call, so the steps form one sequence and cannot be
    // reordered. It becomes a, is offered as a, then becomes dir.path() and stays there.
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("a")));
    const QString a = dir.path() + QStringLiteral("/a");
    ScriptedDialogService dialogs;
    QString lastFolder;

    dialogs.queuePath(a);
    EXPECT_EQ(browseForFolder(dialogs, QString(), QStringLiteral("Pick"), lastFolder), a);
    EXPECT_EQ(lastFolder, a);
    EXPECT_EQ(dialogs.prompts().constLast().kind, Kind::BrowseFolder);
    EXPECT_EQ(dialogs.prompts().constLast().title, QStringLiteral("Pick"));
    EXPECT_TRUE(dialogs.prompts().constLast().fileOptions.startFolder.isEmpty());

    // No default: the last folder; cancelled: nothing, and the last folder stays.
    EXPECT_TRUE(browseForFolder(dialogs, QString(), QString(), lastFolder).isNull());
    EXPECT_EQ(dialogs.prompts().constLast().fileOptions.startFolder, a);
    EXPECT_EQ(lastFolder, a);

    // A default folder wins, written either way.
    dialogs.queuePath(dir.path());
    // With a directory /tmp/x this gives \tmp\x\, and the prompt must still show /tmp/x, with
    // forward slashes and no slash at the end.
    const QString windowsStyle = QString(dir.path() + QStringLiteral("/")).replace(QLatin1Char('/'), QLatin1Char('\\'));
    EXPECT_EQ(browseForFolder(dialogs, windowsStyle, QString(), lastFolder), dir.path());
    EXPECT_EQ(dialogs.prompts().constLast().fileOptions.startFolder, dir.path());
    EXPECT_EQ(lastFolder, dir.path());

    // An answer that is no folder is not a choice.
    dialogs.queuePath(dir.path() + QStringLiteral("/gone"));
    // The default here is a, yet lastFolder keeps dir.path(): a refused answer stores neither
    // itself nor the default.
    EXPECT_TRUE(browseForFolder(dialogs, a, QString(), lastFolder).isNull());
    EXPECT_EQ(lastFolder, dir.path());
}

TEST(SystemDialogs, OpenFileNameOneOrSeveralFiles)
{
    ScriptedDialogService dialogs;
    dialogs.queuePath(QStringLiteral("/data/one.txt"));
    EXPECT_EQ(openFileName(dialogs, QStringLiteral("txt"), QStringLiteral("C:\\data\\start.txt"),
                           QStringLiteral("Text|*.txt|All|*.*"), false),
              QStringLiteral("/data/one.txt"));
    const auto &options = dialogs.prompts().constLast().fileOptions;
    EXPECT_EQ(dialogs.prompts().constLast().kind, Kind::OpenFile);
    EXPECT_EQ(options.filter, QStringLiteral("Text|*.txt|All|*.*"));
    EXPECT_EQ(options.defaultExtension, QStringLiteral("txt"));
    // The whole path is handed on, file name included; only the backslashes change.
    EXPECT_EQ(options.startFolder, QStringLiteral("C:/data/start.txt"));

    // Several files come back as one string with CR LF after each name, the last one too. Names
    // with spaces are not quoted.
    dialogs.queueFiles({"/data/a.txt", "/data/b.txt", "/data/c d.txt"});
    EXPECT_EQ(openFileName(dialogs, QString(), QString(), QString(), true),
              QStringLiteral("/data/a.txt\r\n/data/b.txt\r\n/data/c d.txt\r\n"));
    EXPECT_EQ(dialogs.prompts().constLast().kind, Kind::OpenFiles);

    // A single file picked in the several-files mode comes back bare, without CR LF.
    dialogs.queueFiles({"/data/only.txt"});
    EXPECT_EQ(openFileName(dialogs, QString(), QString(), QString(), true), QStringLiteral("/data/only.txt"));

    EXPECT_TRUE(openFileName(dialogs, QString(), QString(), QString(), true).isNull());  // cancelled
    EXPECT_TRUE(openFileName(dialogs, QString(), QString(), QString(), false).isNull()); // cancelled
    EXPECT_TRUE(dialogs.allAnswersUsed());
}

TEST(SystemDialogs, SaveFileName)
{
    ScriptedDialogService dialogs;
    dialogs.queuePath(QStringLiteral("/data/saved.txt"));
    EXPECT_EQ(saveFileName(dialogs, QStringLiteral("txt"), QStringLiteral("name"), QStringLiteral("Text|*.txt")),
              QStringLiteral("/data/saved.txt"));
    EXPECT_EQ(dialogs.prompts().constLast().kind, Kind::SaveFile);
    // The suggested name travels in the startFolder field of the prompt.
    EXPECT_EQ(dialogs.prompts().constLast().fileOptions.startFolder, QStringLiteral("name"));
    EXPECT_TRUE(saveFileName(dialogs, QString(), QString(), QString()).isNull());
}
