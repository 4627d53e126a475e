/*
 * Runs the whole export from a live browser page to files on disk, with the dialog worked by
 * simulated clicks and keys. The fixture builds a program folder, pictures and a target folder in
 * one temporary directory, loads the sample page and hands the browser to a host that the command
 * under test talks to. Questions the export asks are answered from a queue in that host, so
 * answers are queued before the dialog opens and the recorded prompts are read afterwards. The
 * command keeps one dialog, so the name typed in it carries over between exports within a test.
 */
#include "editorstate.h"
#include "exportcommand.h"
#include "exportdialog.h"
#include "exporthost.h"
#include "goldenfiles.h"
#include "scripteddialogservice.h"
#include "webbrowser.h"

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFileSystemModel>
#include <QTreeView>
#include <QLineEdit>
#include <QPushButton>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace lmf;
using namespace lmf::editor;
using dialogs::ScriptedDialogService;

namespace {

// The main window as the export sees it, with answers scripted by the test.
class RecordingHost : public ExportHost
{
public:
    // Keeps a reference to the browser, which must outlive the host; the fixture declares the
    // browser first, so it is destroyed later.
    RecordingHost(browser::WebBrowser &browser, QString programFolder)
        : m_browser(browser), m_programFolder(std::move(programFolder)) {}

    EditorState &editorState() override { return state; }
    browser::Document &document() override { return m_browser.document(); }
    const QString &programFolder() const override { return m_programFolder; }
    dialogs::DialogService &dialogs() override { return answers; }
    void printout(const QString &text) override { console.append(text); }
    QWidget *dialogParent() override { return nullptr; }

    EditorState state;
    ScriptedDialogService answers;
    QStringList console;

private:
    browser::WebBrowser &m_browser;
    QString m_programFolder;
};

class ExportCommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        put(QStringLiteral("Editor/images/buttons/black_glass/button_a.gif"), "A1");
        put(QStringLiteral("Editor/images/thmb-template.jpg"), "T1");
        // The escape \xff ends before the S because S is no hex digit; a letter from A to F in its
        // place would be read as part of the escape.
        put(QStringLiteral("pics/sky.jpg"), "\xff\xd8\xffS1"); // an image by its content
        put(QStringLiteral("pics/viewer.jpg"), "V1");
        QDir().mkpath(dir.filePath(QStringLiteral("objects/Template")));

        QString page = exporttest::fileText(exporttest::goldenPath(QStringLiteral("sample/page.html")));
        page.replace(QStringLiteral("%PICS%"), dir.filePath(QStringLiteral("pics")));
        browser.resize(900, 700);
        browser.show();
        // The base address ends in a slash so that relative addresses in the page resolve inside
        // Editor; without it they would resolve beside that folder.
        browser.writePage(page, QUrl::fromLocalFile(dir.filePath(QStringLiteral("Editor")) + QLatin1Char('/')));
        ASSERT_TRUE(browser.waitUntilReady());
    }

    // Creates missing parent folders and replaces a file already there, which a test uses to
    // change a picture between two exports.
    void put(const QString &relative, const QByteArray &content)
    {
        const QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Runs "Export Template" while `user` works the modal dialog; a dialog
    // the user left open is cancelled so the test never hangs.
    void exportTemplate(const std::function<void(ExportDialog *)> &user)
    {
        ExportDialog *exportDialog = command.dialog();
        // The zero timer is queued before the blocking call below and fires once the dialog's
        // event loop runs. The lambda copies the callback and the pointer, and passing the dialog
        // as context drops the call if the dialog is destroyed first.
        QTimer::singleShot(0, exportDialog, [=] {
            user(exportDialog);
            if (exportDialog->isVisible()) {
                ADD_FAILURE() << "the dialog was still open";
                exportDialog->reject();
            }
        });
        command.exportTemplate();
    }

    // With no argument the result keeps its trailing slash, so a comparison with a plain folder
    // name has to chop one character.
    QString out(const QString &relative = QString()) const
    {
        return dir.filePath(QStringLiteral("objects/Template/") + relative);
    }

    // Gives paths relative to the package, sorted because the iterator promises no order. The sort
    // goes by character code, so Images/sky.jpg comes before thmb-template.jpg. A missing or empty
    // package gives an empty list.
    QStringList packageFiles(const QString &name) const
    {
        const QString root = out(name);
        QStringList files;
        QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(QDir(root).relativeFilePath(it.next()));
        files.sort();
        return files;
    }

    // The order of these members matters: the host's initialiser uses dir and browser, and the
    // command uses the host. Destruction runs backwards, so the temporary folder is removed last.
    QTemporaryDir dir;
    browser::WebBrowser browser;
    RecordingHost host{browser, dir.filePath(QStringLiteral("Editor"))};
    ExportCommand command{host, ExportSettings()};
};

} // namespace

TEST_F(ExportCommandTest, DialogStartsInTheTemplateFolderBesideTheProgram)
{
    ExportDialog *exportDialog = command.dialog();
    EXPECT_EQ(exportDialog->objectName(), "exportDialog");
    EXPECT_EQ(exportDialog->windowTitle(), "Export Template Files");
    EXPECT_EQ(exportDialog->folder(), out().chopped(1));
    EXPECT_EQ(exportDialog->templateName(), "NewTemplate");
    EXPECT_EQ(exportDialog->driveList()->currentData().toString(), QStorageInfo(out()).rootPath());
    EXPECT_TRUE(exportDialog->okButton()->isDefault());
    EXPECT_EQ(command.dialog(), exportDialog); // created once
}

TEST_F(ExportCommandTest, ExportsThePageThroughTheDialog)
{
    exportTemplate([&](ExportDialog *d) {
        d->templateNameField()->setText(QStringLiteral("My Template 2"));
        QTest::mouseClick(d->okButton(), Qt::LeftButton);
        EXPECT_EQ(host.answers.messages(),
                  QStringList{"Template names need to consist of Alphabetic characters only."});
        EXPECT_EQ(d->templateNameField()->text(), "MyTemplate");
        EXPECT_TRUE(d->isVisible());
        QTest::mouseClick(d->okButton(), Qt::LeftButton);
    });

    // The real engine's values give the same files as the plain-data sample.
    EXPECT_EQ(packageFiles(QStringLiteral("MyTemplate")),
              (QStringList{"Images/button_a.gif", "Images/sky.jpg", "Layout.css", "Look.css", "MyTemplate.js",
                           "MyTemplate.xml", "thmb-template.jpg"}));
    exporttest::expectGolden(exporttest::fileText(out(QStringLiteral("MyTemplate/Layout.css"))),
                             QStringLiteral("sample/Layout.css"));
    exporttest::expectGolden(exporttest::fileText(out(QStringLiteral("MyTemplate/Look.css"))),
                             QStringLiteral("sample/Look.css"));
    // The golden descriptor carries the name Harbour, so the expected text is made by putting the
    // new name in its place.
    QString descriptor = exporttest::fileText(exporttest::goldenPath(QStringLiteral("sample/Harbour.xml")));
    descriptor.replace(QStringLiteral("Harbour"), QStringLiteral("MyTemplate"));
    EXPECT_EQ(exporttest::fileText(out(QStringLiteral("MyTemplate/MyTemplate.xml"))), descriptor);
    EXPECT_EQ(host.answers.prompts().size(), 1);
    EXPECT_TRUE(host.console.isEmpty()) << host.console.join('\n').toStdString();
}

// Two OK presses use up the No and then the Yes. The copying that follows meets the existing
// sky.jpg first, and No To All there also settles the remaining pictures, so three prompts are
// expected in total.
TEST_F(ExportCommandTest, SecondExportAsksAboutTheTemplateAndItsImages)
{
    auto pressOk = [](ExportDialog *d) { QTest::mouseClick(d->okButton(), Qt::LeftButton); };
    exportTemplate([](ExportDialog *d) {
        d->templateNameField()->setText(QStringLiteral("Harbour"));
        QTest::mouseClick(d->okButton(), Qt::LeftButton);
    });
    ASSERT_EQ(packageFiles(QStringLiteral("Harbour")).size(), 7);
    host.answers.clearPrompts();

    // "No" to "Already Exists" stays in the dialog, which keeps the name.
    host.answers.queueButton(dialogs::Button::No);
    host.answers.queueButton(dialogs::Button::Yes);
    host.answers.queueOverwrite(4); // No To All
    // New bytes in the source make the outcome visible: the package must still hold S1, not S2,
    // after No To All.
    put(QStringLiteral("pics/sky.jpg"), "\xff\xd8\xffS2");
    exportTemplate([&](ExportDialog *d) {
        EXPECT_EQ(d->templateNameField()->text(), "Harbour");
        pressOk(d);
        EXPECT_TRUE(d->isVisible());
        pressOk(d);
    });
    const auto &prompts = host.answers.prompts();
    ASSERT_EQ(prompts.size(), 3);
    for (int i : {0, 1}) {
        EXPECT_EQ(prompts[i].kind, ScriptedDialogService::Kind::YesNoCancel);
        EXPECT_EQ(prompts[i].title, "Already Exists");
        EXPECT_EQ(prompts[i].text, "A template of this name already exists in this location. "
                                   "Do you want to overwrite this template?");
    }
    EXPECT_EQ(prompts[2].kind, ScriptedDialogService::Kind::Overwrite);
    EXPECT_EQ(prompts[2].text, out(QStringLiteral("Harbour/Images/sky.jpg")));
    QFile sky(out(QStringLiteral("Harbour/Images/sky.jpg")));
    ASSERT_TRUE(sky.open(QIODevice::ReadOnly));
    EXPECT_EQ(sky.readAll(), "\xff\xd8\xffS1");
    EXPECT_TRUE(host.answers.allAnswersUsed());
}

// The single queued Cancel is meant for the last row, the only one to reach the question; an
// earlier row that asked would use it up.
TEST_F(ExportCommandTest, CancelWritesNothing)
{
    host.answers.queueButton(dialogs::Button::Cancel);
    // An existing but empty package folder is enough to raise the question, and it lets the check
    // below show that no file was put in it.
    QDir().mkpath(out(QStringLiteral("Harbour")));
    const struct {
        const char *name;
        std::function<void(ExportDialog *)> user;
    } rows[] = {
        {"Cancel button", [](ExportDialog *d) { QTest::mouseClick(d->cancelButton(), Qt::LeftButton); }},
        {"Escape", [](ExportDialog *d) { QTest::keyClick(d, Qt::Key_Escape); }},
        {"close box", [](ExportDialog *d) { d->close(); }},
        {"Cancel to Already Exists",
         [](ExportDialog *d) {
             d->templateNameField()->setText(QStringLiteral("Harbour"));
             QTest::mouseClick(d->okButton(), Qt::LeftButton);
         }},
    };
    for (const auto &row : rows) {
        exportTemplate(row.user);
        EXPECT_TRUE(command.dialog()->cancelled()) << row.name;
        // NewTemplate is the name the dialog starts with, so this is the folder the first three
        // rows would have created.
        EXPECT_FALSE(QFileInfo::exists(out(QStringLiteral("NewTemplate")))) << row.name;
        EXPECT_TRUE(packageFiles(QStringLiteral("Harbour")).isEmpty()) << row.name;
    }
}

TEST_F(ExportCommandTest, FolderAndDriveListsSetTheFolder)
{
    QDir().mkpath(out(QStringLiteral("Sub")));
    ExportDialog *d = command.dialog();
    auto *folders = qobject_cast<QFileSystemModel *>(d->folderList()->model());
    ASSERT_NE(folders, nullptr);
    d->folderList()->setCurrentIndex(folders->index(out(QStringLiteral("Sub"))));
    EXPECT_EQ(d->folder(), out(QStringLiteral("Sub")));

    // A volume that is not there any more keeps the folder and says why.
    d->driveList()->addItem(QStringLiteral("gone"), dir.filePath(QStringLiteral("no-such-volume")));
    // Setting the current index from code does not emit activated, which is for the user's choice,
    // so the signal is emitted by hand.
    emit d->driveList()->activated(d->driveList()->count() - 1);
    EXPECT_EQ(d->folder(), out(QStringLiteral("Sub")));
    EXPECT_EQ(d->driveList()->currentData().toString(), QStorageInfo(out()).rootPath());
    ASSERT_EQ(host.answers.messages().size(), 1);
    EXPECT_TRUE(host.answers.messages()[0].endsWith(QStringLiteral(" is not ready.")));

    // A folder that has gone is reported when the export starts.
    QDir(out(QStringLiteral("Sub"))).removeRecursively();
    host.answers.clearPrompts();
    // OK has to close the dialog even though the folder is gone, as the helper reports a dialog
    // left open; the error comes as a message.
    exportTemplate([](ExportDialog *dialog) { QTest::mouseClick(dialog->okButton(), Qt::LeftButton); });
    EXPECT_EQ(host.answers.messages(), QStringList{"Error: This folder doesn't seem to exist"});
}
