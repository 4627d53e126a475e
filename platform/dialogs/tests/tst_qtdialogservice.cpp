#include "modalhelper.h"
#include "overwritedialog.h"
#include "qtdialogservice.h"

#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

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
        owner = box->parentWidget();
        box->button(QMessageBox::Ok)->click();
    });
    dialogs.showMessage(QStringLiteral("Error creating file:/w/x\r\nDescription:denied"), QStringLiteral("Editor"));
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

    whenModalShows([](QWidget *modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    EXPECT_EQ(dialogs.askYesNoCancel(QStringLiteral("Save Current Project?")), Button::Cancel);

    whenModalShows([](QWidget *modal) {
        qobject_cast<QMessageBox *>(modal)->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(dialogs.askOkCancel(QStringLiteral("Go on?")), Button::Ok);
}

TEST(QtDialogService, OverwritePromptIsCreatedOnceAndRemembersItsAnswer)
{
    QWidget window;
    QtDialogService dialogs(&window);
    EXPECT_EQ(dialogs.mainVal(), 0);
    OverwriteDialog *prompt = dialogs.overwriteDialog();
    EXPECT_EQ(prompt->parentWidget(), &window);

    whenModalShows([](QWidget *modal) {
        QTest::mouseClick(modal->findChild<QPushButton *>(QStringLiteral("yesToAllButton")), Qt::LeftButton);
    });
    EXPECT_EQ(dialogs.askOverwrite(QStringLiteral("/w/a.gif")), 2);
    EXPECT_EQ(dialogs.mainVal(), 2);
    EXPECT_EQ(dialogs.overwriteDialog(), prompt);
}

namespace {

// Picks `path` in the file dialog that shows next and accepts it; anything
// the dialog asks on its own while accepting is answered Yes and counted in
// `asked`.
void chooseInFileDialog(const QString &path, const std::shared_ptr<int> &asked)
{
    whenModalShows([path, asked](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(path);
        QTimer answer;
        answer.setInterval(10);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            QWidget *second = QApplication::activeModalWidget();
            if (!second || second == dialog || !second->isVisible())
                return;
            ++*asked;
            if (auto *box = qobject_cast<QMessageBox *>(second))
                box->button(QMessageBox::Yes)->click();
            else
                second->close();
        });
        answer.start();
        // As the dialog's own accept button does.
        QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
    });
}

} // namespace

TEST(QtDialogService, FileDialogsKeepExistingFilesAsChosenAndAskNothingOfTheirOwn)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("old.tpr"));
    const QString bare = dir.filePath(QStringLiteral("tour")); // a project without an extension
    for (const QString &path : {existing, bare}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QtDialogService dialogs(nullptr);
    FileDialogOptions options;
    options.filter = QStringLiteral("Template Project File (*.tpr)|*.tpr");
    options.startFolder = dir.path();
    options.defaultExtension = QStringLiteral("*.tpr");

    // Save: the caller asks "Overwrite Existing File?" itself.
    auto asked = std::make_shared<int>(0);
    chooseInFileDialog(existing, asked);
    EXPECT_EQ(dialogs.saveFile(options), existing);
    EXPECT_EQ(*asked, 0);

    // Open: an existing file without an extension stays that file.
    options.filter = QStringLiteral("All Files (*)|*");
    chooseInFileDialog(bare, asked);
    EXPECT_EQ(dialogs.openFile(options), bare);
    // Save: a new bare name gets the default extension.
    chooseInFileDialog(dir.filePath(QStringLiteral("fresh")), asked);
    EXPECT_EQ(dialogs.saveFile(options), dir.filePath(QStringLiteral("fresh.tpr")));
    EXPECT_EQ(*asked, 0);
}
