/*
 * Tests QtDialogService against real modal windows. Since its calls block, a test first registers
 * an action with whenModalShows, then makes the call, and the action presses a button or key from
 * inside the dialog's event loop. What the action saw is kept in local variables and checked after
 * the call returns. The last test covers the overwrite prompt, which outlives a single call.
 */
#include "modalhelper.h"
#include "overwritedialog.h"
#include "qstringprinter.h"
#include "qtdialogservice.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

using namespace lmf::dialogs;

TEST(QtDialogService, MessageBoxShowsTextAndTitleOverTheWindow)
{
    QWidget window;
    QtDialogService dialogs(&window);
    QString text, title;
    QWidget *owner = nullptr;
    whenModalShows([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        ASSERT_NE(box, nullptr);
        text = box->text();
        title = box->windowTitle();
        // Taken while the box is open, as the box itself may be gone after the call.
        owner = box->parentWidget();
        box->button(QMessageBox::Ok)->click();
    });
    dialogs.showMessage(QStringLiteral("Error creating file:/w/x\r\nDescription:denied"), QStringLiteral("Editor"));
    // The \r\n must come through unchanged.
    EXPECT_EQ(text, QStringLiteral("Error creating file:/w/x\r\nDescription:denied"));
    EXPECT_EQ(title, QStringLiteral("Editor"));
    EXPECT_EQ(owner, &window);
}

TEST(QtDialogService, QuestionsReturnThePressedButtonAndEscapeCancels)
{
    QtDialogService dialogs(nullptr);
    whenModalShows([](QWidget *modal) {
        qobject_cast<QMessageBox *>(modal)->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(dialogs.askYesNoCancel(QStringLiteral("Save Current Project?")), Button::No);

    // Escape must give the same answer as pressing Cancel.
    whenModalShows([](QWidget *modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    EXPECT_EQ(dialogs.askYesNoCancel(QStringLiteral("Save Current Project?")), Button::Cancel);

    whenModalShows([](QWidget *modal) {
        qobject_cast<QMessageBox *>(modal)->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(dialogs.askOkCancel(QStringLiteral("Go on?")), Button::Ok);
}

// Abort, Retry, Ignore read left to right, and Enter answers Abort.
TEST(QtDialogService, AbortRetryIgnoreKeepsItsOrderWithAbortAsDefault)
{
    QtDialogService dialogs(nullptr);
    QStringList order;
    whenModalShows([&](QWidget *modal) {
        order = buttonCaptionsLeftToRight(modal);
        // Return presses the default button, so the expected Abort also proves which button is the
        // default.
        QTest::keyClick(modal, Qt::Key_Return);
    });
    EXPECT_EQ(dialogs.messageBox(QStringLiteral("Disk busy"), QString(), MessageButtons::AbortRetryIgnore,
                                 MessageIcon::Warning),
              MessageAnswer::Abort);
    EXPECT_EQ(order, (QStringList{QStringLiteral("Abort"), QStringLiteral("Retry"), QStringLiteral("Ignore")}));

    const std::pair<const char *, MessageAnswer> clicks[] = {
        {"Retry", MessageAnswer::Retry}, {"Ignore", MessageAnswer::Ignore}, {"Abort", MessageAnswer::Abort}};
    for (const auto &[label, answer] : clicks) {
        // The label is captured as a copy because the action runs later, from a timer.
        whenModalShows([label = QString::fromLatin1(label)](QWidget *modal) {
            for (QPushButton *button : modal->findChildren<QPushButton *>()) {
                // Button texts may hold an '&' for the mnemonic. text() returns a copy, so
                // removing it leaves the button itself unchanged.
                if (button->text().remove(QLatin1Char('&')) == label) {
                    button->click();
                    return;
                }
            }
            // If no caption matched, this ends the box through its default button instead of
            // leaving the call blocked. The answer is then Abort, which fails the Retry and Ignore
            // rows.
            QTest::keyClick(modal, Qt::Key_Return);
        });
        EXPECT_EQ(dialogs.messageBox(QStringLiteral("Disk busy"), QString(), MessageButtons::AbortRetryIgnore,
                                     MessageIcon::None),
                  answer)
            << label;
    }
}

TEST(QtDialogService, OverwritePromptIsCreatedOnceAndRemembersItsAnswer)
{
    QWidget window;
    QtDialogService dialogs(&window);
    // Asked before the prompt has been requested: the memory starts at 0.
    EXPECT_EQ(dialogs.mainVal(), 0);
    OverwriteDialog *prompt = dialogs.overwriteDialog();
    EXPECT_EQ(prompt->parentWidget(), &window);

    whenModalShows([](QWidget *modal) {
        QTest::mouseClick(modal->findChild<QPushButton *>(QStringLiteral("yesToAllButton")), Qt::LeftButton);
    });
    EXPECT_EQ(dialogs.askOverwrite(QStringLiteral("/w/a.gif")), 2);
    EXPECT_EQ(dialogs.mainVal(), 2);
    // The same object is handed out again, so its remembered answer carries over from one file to
    // the next.
    EXPECT_EQ(dialogs.overwriteDialog(), prompt);
}
