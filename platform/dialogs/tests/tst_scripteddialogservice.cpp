/*
 * Tests the scripted service itself: queued answers are handed out and prompts recorded, empty
 * queues act like closed dialogs, and the overwrite memory changes only for real buttons. The
 * tests fill queues first, then call the prompt methods, then inspect prompts() and the counters.
 */
#include "qstringprinter.h"
#include "scripteddialogservice.h"

#include <gtest/gtest.h>

using namespace lmf::dialogs;
using Kind = ScriptedDialogService::Kind;

TEST(ScriptedDialogService, AnswersFromItsQueuesAndRecordsThePrompts)
{
    ScriptedDialogService dialogs;
    // Both questions below share one queue: the first takes No, the second Ok.
    dialogs.queueButton(Button::No);
    dialogs.queueButton(Button::Ok);
    dialogs.queuePath(QStringLiteral("/w/a.tpr"));
    dialogs.queueColour(QColor(255, 128, 0));

    dialogs.showMessage(QStringLiteral("Hello"), QStringLiteral("Title"));
    EXPECT_EQ(dialogs.askYesNoCancel(QStringLiteral("Save Current Project?")), Button::No);
    EXPECT_EQ(dialogs.askOkCancel(QStringLiteral("Sure?")), Button::Ok);
    EXPECT_EQ(dialogs.openFile({QStringLiteral("Open"), QStringLiteral("T|*.tpr"), {}, {}}),
              QStringLiteral("/w/a.tpr"));
    EXPECT_EQ(dialogs.chooseColour(Qt::black), QColor(255, 128, 0));
    // Together these two checks show that the script fitted exactly, with no answer left over and
    // none lacking.
    EXPECT_TRUE(dialogs.allAnswersUsed());
    EXPECT_EQ(dialogs.unanswered(), 0);

    const auto &p = dialogs.prompts();
    // Five prompts for four queued answers, as showMessage records itself but takes no answer.
    ASSERT_EQ(p.size(), 5);
    EXPECT_EQ(p[0].kind, Kind::Message);
    EXPECT_EQ(p[0].title, QStringLiteral("Title"));
    EXPECT_EQ(p[1].kind, Kind::YesNoCancel);
    EXPECT_EQ(p[1].text, QStringLiteral("Save Current Project?"));
    EXPECT_EQ(p[3].fileOptions.filter, QStringLiteral("T|*.tpr"));
    EXPECT_EQ(p[4].initialColour, QColor(Qt::black));
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Hello")});
}

TEST(ScriptedDialogService, EmptyQueuesAnswerLikeAClosedDialog)
{
    ScriptedDialogService dialogs;
    EXPECT_EQ(dialogs.askYesNoCancel(QStringLiteral("q")), Button::Cancel);
    EXPECT_EQ(dialogs.askOkCancel(QStringLiteral("q")), Button::Cancel);
    EXPECT_TRUE(dialogs.saveFile({}).isEmpty());
    EXPECT_FALSE(dialogs.chooseColour(Qt::red).has_value());
    EXPECT_EQ(dialogs.askOverwrite(QStringLiteral("/w/x")), 0);
    // Five calls on three different queues; one counter serves them all.
    EXPECT_EQ(dialogs.unanswered(), 5);
}

TEST(ScriptedDialogService, OverwriteAnswerIsKeptAndNotResetByClosing)
{
    ScriptedDialogService dialogs;
    EXPECT_EQ(dialogs.mainVal(), 0);
    dialogs.queueOverwrite(2);
    dialogs.queueOverwrite(0); // closed without a button
    dialogs.queueOverwrite(7); // not a button: not kept
    EXPECT_EQ(dialogs.askOverwrite(QStringLiteral("/w/a.gif")), 2);
    EXPECT_EQ(dialogs.mainVal(), 2);
    // The 0 is returned to the caller, yet the remembered 2 stays, as it does after the 7 below.
    EXPECT_EQ(dialogs.askOverwrite(QStringLiteral("/w/b.gif")), 0);
    EXPECT_EQ(dialogs.mainVal(), 2);
    dialogs.askOverwrite(QStringLiteral("/w/c.gif"));
    EXPECT_EQ(dialogs.mainVal(), 2);
    // Index 1 is the second call; an overwrite prompt keeps its path in text.
    EXPECT_EQ(dialogs.prompts().at(1).text, QStringLiteral("/w/b.gif"));
}
