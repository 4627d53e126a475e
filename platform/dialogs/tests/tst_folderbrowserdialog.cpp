/*
 * Tests the folder browser at three levels: the dialog by itself, the dialog as QtDialogService
 * shows it, and the FolderList tree while its model is still reading. They work on temporary
 * folders that are removed when the test ends. The service test answers the dialog through
 * whenModalShows, as browseForFolder blocks until the dialog closes.
 */
#include "drivefolderlist.h"
#include "folderbrowserdialog.h"
#include "modalhelper.h"
#include "qtdialogservice.h"

#include <QDir>
#include <QFileSystemModel>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace lmf::dialogs;

TEST(FolderBrowserDialog, StartFolderSelectedWithItsPathInTheStatusLine)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("one/two")));
    const QString start = dir.path() + QStringLiteral("/one");

    FolderBrowserDialog dialog;
    EXPECT_FALSE(dialog.okButton()->isEnabled()); // nothing selected yet
    dialog.setTitle(QStringLiteral("Choose the output folder"));
    dialog.setStartFolder(start);
    // Status line, OK button and selectedFolder() must agree after a selection.
    EXPECT_EQ(dialog.statusLine()->text(), start);
    EXPECT_TRUE(dialog.okButton()->isEnabled());
    EXPECT_EQ(dialog.selectedFolder(), start);

    dialog.selectFolder(start + QStringLiteral("/two"));
    EXPECT_EQ(dialog.statusLine()->text(), start + QStringLiteral("/two"));
    EXPECT_EQ(dialog.selectedFolder(), start + QStringLiteral("/two"));

    // A selection that is no longer a folder cannot be chosen.
    ASSERT_TRUE(QDir(start).rmdir(QStringLiteral("two")));
    // Selects an existing folder first, so the ignored call below has a known selection to leave
    // in place.
    dialog.selectFolder(start);
    dialog.selectFolder(start + QStringLiteral("/two")); // ignored: not a folder
    EXPECT_EQ(dialog.selectedFolder(), start);
}

TEST(FolderBrowserDialog, StartFolderThatIsNoFolderSelectsNothing)
{
    QTemporaryDir dir;
    FolderBrowserDialog dialog;
    // The temporary folder exists but "missing" was never created in it.
    dialog.setStartFolder(dir.path() + QStringLiteral("/missing"));
    EXPECT_TRUE(dialog.selectedFolder().isEmpty());
    EXPECT_TRUE(dialog.statusLine()->text().isEmpty());
    EXPECT_FALSE(dialog.okButton()->isEnabled());
}

TEST(FolderBrowserDialog, ServiceShowsItAtFiftyFiftyAndReturnsTheChoice)
{
    QTemporaryDir dir;
    QtDialogService dialogs(nullptr);
    QPoint shownAt;
    QString title;
    // Must be set up before browseForFolder, which returns only after the dialog has closed.
    // Position and title are copied out while the dialog is open and compared afterwards.
    whenModalShows([&](QWidget *modal) {
        auto *browser = qobject_cast<FolderBrowserDialog *>(modal);
        ASSERT_NE(browser, nullptr);
        shownAt = browser->pos();
        title = browser->findChildren<QLabel *>().constFirst()->text();
        browser->okButton()->click();
    });
    EXPECT_EQ(dialogs.browseForFolder({QStringLiteral("Pick one"), dir.path()}), dir.path());
    EXPECT_EQ(shownAt, QPoint(50, 50));
    EXPECT_EQ(title, QStringLiteral("Pick one"));

    // The start folder is valid here, so an empty result shows that rejecting discards the
    // selection.
    whenModalShows([](QWidget *modal) { qobject_cast<QDialog *>(modal)->reject(); });
    EXPECT_TRUE(dialogs.browseForFolder({QString(), dir.path()}).isEmpty());
}

// The tree is read in the background: folders listed above the start folder
// arrive after it was shown, and must not push it out of view.
TEST(FolderBrowserDialog, StartFolderStaysInViewWhileTheTreeIsRead)
{
    QTemporaryDir dir;
    // Makes a00 to a79, which sort before "zz". Once everything is listed, "zz" is therefore at
    // row 80, counting from 0.
    for (int i = 0; i < 80; ++i)
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("a%1").arg(i, 2, 10, QLatin1Char('0'))));
    const QString start = dir.path() + QStringLiteral("/zz/deep");
    ASSERT_TRUE(QDir(dir.path()).mkpath(start));

    FolderList tree;
    // Too low to show 80 rows at once, so the start folder leaves the view unless the tree scrolls
    // after it.
    tree.resize(240, 160);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    auto *model = qobject_cast<QFileSystemModel *>(tree.model());
    ASSERT_NE(model, nullptr);
    QStringList loaded;
    // Connected before setPath, or an early directoryLoaded could be missed. cleanPath makes both
    // sides of the later comparison use one spelling.
    QObject::connect(model, &QFileSystemModel::directoryLoaded, &tree,
                     [&](const QString &path) { loaded << QDir::cleanPath(path); });
    ASSERT_TRUE(tree.setPath(start));
    // Settled once the folder holding the 80 earlier entries is read and
    // sorted, which the model does after the read.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return loaded.contains(QDir::cleanPath(dir.path()))
            && model->index(dir.path() + QStringLiteral("/zz")).row() == 80;
    }));
    // Handles events still pending after the sort before the view is measured.
    QCoreApplication::processEvents();
    EXPECT_EQ(model->filePath(tree.currentIndex()), start);
    // A failure prints the row's y, which tells whether it lies above or below the viewport.
    EXPECT_TRUE(tree.viewport()->rect().contains(tree.visualRect(tree.currentIndex())))
        << tree.visualRect(tree.currentIndex()).y();
}
