/*
 * Tests the overwrite prompt as a widget, from its captions and layout to the answers 1 to 4 of
 * its buttons. Child widgets are looked up by object name, so renaming one in the dialog breaks
 * these tests. The last test separates two values: ask() reports how this showing ended, while
 * mainVal() keeps the last button pressed.
 */
#include "modalhelper.h"
#include "overwritedialog.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using lmf::dialogs::OverwriteDialog;

namespace {
QPushButton *button(OverwriteDialog &dialog, const char *name)
{
    // Gives null if no button has that name.
    return dialog.findChild<QPushButton *>(QString::fromLatin1(name));
}
} // namespace

TEST(OverwriteDialog, ShowsItsCaptionsAndButtonsLeftToRight)
{
    OverwriteDialog dialog;
    EXPECT_EQ(dialog.objectName(), QStringLiteral("overwriteDlg"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Overwite File"));
    EXPECT_EQ(dialog.mainVal(), 0);
    // Equal minimum and maximum sizes mean the user cannot resize the dialog.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("questionLabel"))->text(),
              QStringLiteral("Do you want to overwrite this file?"));
    EXPECT_EQ(dialog.fileName(), QStringLiteral("Filename unknown!"));

    // The layout must have placed the buttons before their x positions are compared.
    dialog.show();
    const char *names[] = {"yesButton", "yesToAllButton", "noButton", "noToAllButton"};
    const char *captions[] = {"Yes", "Yes To All", "No", "No To All"};
    // Starts at -1 so that a first button at x 0 passes; the others must lie strictly further
    // right.
    int lastX = -1;
    for (int i = 0; i < 4; ++i) {
        QPushButton *b = button(dialog, names[i]);
        ASSERT_NE(b, nullptr) << names[i];
        EXPECT_EQ(b->text(), QString::fromLatin1(captions[i]));
        EXPECT_GT(b->x(), lastX) << names[i];
        lastX = b->x();
    }
    dialog.setFileName(QStringLiteral("/w/pkg/Images/a.gif"));
    EXPECT_EQ(dialog.fileName(), QStringLiteral("/w/pkg/Images/a.gif"));
}

TEST(OverwriteDialog, PressingAButtonStoresItsAnswerAndHides)
{
    const struct {
        const char *name;
        int answer;
    } rows[] = {{"yesButton", 1}, {"yesToAllButton", 2}, {"noButton", 3}, {"noToAllButton", 4}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // A new dialog for each row, so an answer cannot be left over from the row before.
        OverwriteDialog dialog;
        dialog.show();
        QTest::mouseClick(button(dialog, row.name), Qt::LeftButton);
        EXPECT_EQ(dialog.mainVal(), row.answer);
        EXPECT_FALSE(dialog.isVisible());
    }
}

TEST(OverwriteDialog, AskReturnsTheAnswerAndClosingKeepsTheLastOne)
{
    OverwriteDialog dialog;
    QString shownPath;
    whenModalShows([&](QWidget *modal) {
        // The label is read while the prompt is open, which proves that ask() set the path before
        // showing it.
        shownPath = modal->findChild<QLabel *>(QStringLiteral("fileNameLabel"))->text();
        QTest::mouseClick(modal->findChild<QPushButton *>(QStringLiteral("noToAllButton")), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.ask(QStringLiteral("/w/pkg/Look.css")), 4);
    EXPECT_EQ(shownPath, QStringLiteral("/w/pkg/Look.css"));

    whenModalShows([](QWidget *modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    // Escape makes ask() return 0, but mainVal() still holds the 4 from the first call.
    EXPECT_EQ(dialog.ask(QStringLiteral("/w/pkg/Layout.css")), 0);
    EXPECT_EQ(dialog.mainVal(), 4);
    EXPECT_FALSE(dialog.isVisible());
}
