/*
 * Drives the template editor's main window as a user would, through menu actions, key commands,
 * scripted dialog answers and real mouse and key events, and checks the outcome in the page's live
 * styles, the editor state, the menus and the files on disk. Fixture tests begin with a shown form
 * holding the default project; tests that need a different folder, window state or start argument
 * build their own. Dialog answers are queued before the call that will ask for them. Page events
 * are handled asynchronously, so tests wait on a style, a console text or a signal before they
 * judge. Program tests run the built executable as a child process, and the recovery tests share
 * one temporary data folder through the environment, so each has to remove the copies it leaves.
 */
#include "autosave.h"
#include "commandline.h"
#include "consolewindow.h"
#include "editorform.h"
#include "framepanel.h"
#include "textpanel.h"
#include "keycommands.h"
#include "pagewaits.h"
#include "programfolder.h"
#include "propertypanels.h"
#include "scripteddialogservice.h"
#include "undohistory.h"
#include "webbrowser.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLockFile>
#include <QSignalSpy>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWebEngineHistory>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>

using namespace lmf;
using namespace lmf::editor;

namespace {

// The editor keeps its recovery copies in the user's state folder: every
// test gets a folder of its own, and the child editor of the autosave test
// inherits its parent's.
class StateFolder : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The parent test passes on its whole environment with this variable added. Returning here
        // keeps the child's XDG_DATA_HOME equal to the parent's, so the copy written before the
        // kill lies where the parent's next form looks for it. A new folder here would hide it.
        if (qEnvironmentVariableIsSet("LMF_AUTOSAVE_CHILD"))
            return;
        m_dir = std::make_unique<QTemporaryDir>();
        // Global environments are set up before the first test runs, so every form in this process
        // is built after these variables have been redirected and none touches the real user's
        // folders.
        qputenv("XDG_DATA_HOME", m_dir->path().toLocal8Bit());
        // The settings (recent projects) as well.
        qputenv("XDG_CONFIG_HOME", (m_dir->path() + QStringLiteral("/config")).toLocal8Bit());
    }
    // Destroying the QTemporaryDir deletes the folder with all it holds. In the child the pointer
    // was never filled, and resetting a null pointer does nothing, so the child cannot remove its
    // parent's folder.
    void TearDown() override { m_dir.reset(); }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};
// googletest takes ownership of the environment and deletes it, hence a new without a delete. The
// variable is there so that the registration runs during static initialization, before any test
// can start.
const auto *const stateFolder = ::testing::AddGlobalTestEnvironment(new StateFolder);

// Gives each test its own program folder, dialog script and form, all started on the default
// project. Nothing carries over between tests in memory; the recovery folder on disk is the one
// thing they share, which is why TearDown clears it.
class EditorFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form.show();
        form.startUp(QString());
        // Start-up has to pass without a question, because a leftover recovery copy would bring up
        // a prompt here. A fatal failure in SetUp skips the test body, and the streamed text is
        // evaluated only on failure, so first() is not called on an empty list.
        ASSERT_TRUE(dialogs.prompts().isEmpty()) << dialogs.prompts().first().text.toStdString();
    }
    // A test that ends with unsaved work must not leave its copy to the next.
    void TearDown() override
    {
        // Tests that change the page can leave a copy on disk. Without this removal the next
        // form's start-up would offer to restore it, and the prompt check in SetUp would fail for
        // a test that did nothing wrong.
        if (form.autosave())
            form.autosave()->removeCopy(true);
    }
    QString style(const QString &id, const char *name)
    {
        // Asks the page's document on every call and keeps nothing, so the same call can be polled
        // inside a wait until the page has caught up. Names use the script spelling, such as
        // zIndex and backgroundImage.
        return form.browser().document().element(id).style(QLatin1String(name));
    }
    QStringList menuCaptions(QMenu *menu)
    {
        // Separators become "-", so an expected list fixes the grouping as well as the order.
        // QWidget::actions() returns hidden items too, which is why the lists hold more than a
        // user sees in the opened menu.
        QStringList captions;
        for (QAction *item : menu->actions())
            captions << (item->isSeparator() ? QStringLiteral("-") : item->text());
        return captions;
    }
    QMenu *topMenu(const QString &caption)
    {
        // Captions are compared exactly and the first match wins. Callers pass captions that
        // exist, because menuCaptions uses the returned menu straight away.
        for (QAction *item : form.menuBar()->actions())
            if (item->text() == caption)
                return item->menu();
        return nullptr;
    }

    // The order of these three members matters. The form's initializer uses the folder's path and
    // the address of the dialog service, so both must be built first; destruction runs in reverse,
    // so the form is gone before the things it was given.
    ProgramFolder folder;
    dialogs::ScriptedDialogService dialogs;
    EditorForm form{folder.path(), &dialogs};
};

} // namespace

TEST_F(EditorFormTest, MenusCarryTheirCaptionsShortcutsAndStartStates)
{
    EXPECT_EQ(form.windowTitle(), "Lumaform Template Editor");
    EXPECT_EQ(menuCaptions(topMenu(QStringLiteral("File"))),
              (QStringList{"New Project", "Open Project...", "Recent Projects", "-", "Save Project", "Save Project As...", "-",
                           "Import Template CSS", "Export Template", "-", "Button Library", "-", "Quit"}));
    EXPECT_EQ(menuCaptions(topMenu(QStringLiteral("Edit"))),
              (QStringList{"Insert New Frame", "Undo", "Redo", "-", "Cut", "Copy", "Paste", "Paste Special", "Page Preferences"}));
    EXPECT_EQ(menuCaptions(topMenu(QStringLiteral("View"))),
              (QStringList{"Text Properties", "Frame Properties", "Grid", "Grid Color", "Snap to Grid", "Preview", "-",
                           "Page Size", "Browser Guides", "Show Console", "-", "Zoom In", "Zoom Out", "Actual Size",
                           "Snap While Dragging"}));
    EXPECT_EQ(menuCaptions(topMenu(QStringLiteral("Help"))),
              (QStringList{"Template Developer Help", "About Template Developer"}));

    struct Row { const char *name; const char *shortcut; bool visible; bool enabled; bool checked; };
    // One row per action, holding the state right after start-up and before any command. Undo is
    // listed as enabled while Redo and Paste are not, so the table records the start state as such
    // and cannot be derived from an empty history.
    const Row rows[] = {
        {"open_template_proj_menu", "Ctrl+O", true, true, false},
        {"file_save", "Ctrl+S", true, true, false},
        {"quit", "Ctrl+Q", true, true, false},
        {"importCss", "", false, false, false}, // hidden items cannot be chosen
        {"insertFrame", "", false, false, false},
        {"menu_undo", "Ctrl+Z", true, true, false},
        {"menu_redo", "Ctrl+Y", true, false, false},
        {"menu_cut", "Ctrl+X", true, true, false},
        {"menu_copy", "Ctrl+C", true, true, false},
        {"menu_paste", "Ctrl+V", true, false, false},
        {"openTextProperties", "Ctrl+T", true, true, true},
        {"openFrameProperties", "Ctrl+R", true, true, true},
        {"viewGrid", "Ctrl+G", true, true, true},
        {"browserGuides", "", true, true, true},
        {"menuShowConsole", "", false, false, false},
        {"gridColorGrey", "", true, true, true}, // start-up applies the grey grid
    };
    for (const Row &row : rows) {
        QAction *item = form.action(QLatin1String(row.name));
        // A name that the form does not know must end the test here, since the next lines
        // dereference the action. The row name is streamed with each check because a failure
        // inside a loop would not otherwise tell which entry is wrong.
        ASSERT_NE(item, nullptr) << row.name;
        EXPECT_EQ(item->shortcut().toString(), QLatin1String(row.shortcut)) << row.name;
        EXPECT_EQ(item->isVisible(), row.visible) << row.name;
        EXPECT_EQ(item->isEnabled(), row.enabled) << row.name;
        EXPECT_EQ(item->isChecked(), row.checked) << row.name;
    }
    // The default project sets the page size 800 x 600.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(form.action(QStringLiteral("pageSize%1").arg(i))->isChecked(), i == 1);
}

TEST_F(EditorFormTest, PageSizesSetTheOutlineAndTheGuide)
{
    // A size changes two elements at once: pageSize takes the full dimensions and workArea a
    // smaller region inside them. For entry 4 that is 1280 x 720 against 1131 x 552, so the guide
    // is 149 pixels narrower and 168 lower. Exactly one of the five entries may stay ticked.
    form.action(QStringLiteral("pageSize4"))->trigger();
    EXPECT_EQ(style(QStringLiteral("pageSize"), "width"), "1280px");
    EXPECT_EQ(style(QStringLiteral("pageSize"), "height"), "720px");
    EXPECT_EQ(style(QStringLiteral("workArea"), "width"), "1131px");
    EXPECT_EQ(style(QStringLiteral("workArea"), "height"), "552px");
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(form.action(QStringLiteral("pageSize%1").arg(i))->isChecked(), i == 4);

    form.applyPageSizeForWidth(900); // no such size: nothing changes
    EXPECT_EQ(style(QStringLiteral("pageSize"), "width"), "1280px");
    // 640 is the width of entry 0. Looking a size up by width has to end in the same state as
    // choosing it from the menu, so both the guide's height and the tick are checked.
    form.applyPageSizeForWidth(640);
    EXPECT_EQ(style(QStringLiteral("workArea"), "height"), "300px");
    EXPECT_TRUE(form.action(QStringLiteral("pageSize0"))->isChecked());
}

TEST_F(EditorFormTest, GridColourGridAndGuidesToggle)
{
    form.action(QStringLiteral("gridColorWhite"))->trigger();
    EXPECT_EQ(style(QStringLiteral("grid"), "backgroundImage"), "url(file://" + folder.path() + "/images/gridWhite.gif)");
    EXPECT_FALSE(form.action(QStringLiteral("gridColorGrey"))->isChecked());
    EXPECT_TRUE(form.action(QStringLiteral("gridColorWhite"))->isChecked());

    QAction *grid = form.action(QStringLiteral("viewGrid"));
    grid->trigger();
    EXPECT_EQ(style(QStringLiteral("grid"), "visibility"), "hidden");
    EXPECT_FALSE(grid->isChecked());
    // This call does not go through the menu action, so the action's tick has to be set from the
    // new state. The test reaches the same toggle first by the menu and then by the method, and
    // wants page and tick to agree both times.
    form.toggleGrid(); // the Ctrl+G key command
    EXPECT_EQ(style(QStringLiteral("grid"), "visibility"), "visible");
    EXPECT_TRUE(grid->isChecked());

    QAction *guides = form.action(QStringLiteral("browserGuides"));
    // The guides are the workArea element that the page size also resizes. Hiding it uses
    // visibility, so its dimensions remain and it comes back as it was on the second trigger.
    guides->trigger();
    EXPECT_EQ(style(QStringLiteral("workArea"), "visibility"), "hidden");
    EXPECT_FALSE(guides->isChecked());
    guides->trigger();
    EXPECT_EQ(style(QStringLiteral("workArea"), "visibility"), "visible");
}

TEST_F(EditorFormTest, ButtonLibrariesAreListedAndChosen)
{
    const QList<QAction *> entries = form.buttonLibraryMenu()->actions();
    // The default ProgramFolder supplies two libraries, and the entries take the folder names as
    // captions. The size is asserted before at() is used, because an index past the end would
    // abort the whole run.
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries.at(0)->text(), "black_glass");
    EXPECT_EQ(entries.at(1)->text(), "silver_line");
    EXPECT_TRUE(entries.at(0)->isEnabled());

    // Choosing a library rewrites the image addresses inside the buttons frame, so the check reads
    // the frame's markup. The entry works as a plain command: it gets no tick, and no undo step is
    // counted.
    entries.at(1)->trigger();
    EXPECT_EQ(form.state().buttonLibrary, "silver_line");
    EXPECT_TRUE(form.browser().document().element(QStringLiteral("frame#Functions_Buttons")).innerHTML()
                    .contains(QLatin1String("/images/buttons/silver_line/e_email.gif")));
    EXPECT_FALSE(entries.at(1)->isChecked());
    EXPECT_EQ(form.state().actionCount, 0);
}

TEST(EditorFormLibraries, NoLibraryFoldersLeaveOneDisabledEntry)
{
    // The explicit empty list makes a program folder without any library, unlike the default one
    // used by the fixture. The menu must then still hold an entry, a disabled one, so that it does
    // not open empty.
    ProgramFolder folder{QStringList()};
    dialogs::ScriptedDialogService dialogs;
    EditorForm form(folder.path(), &dialogs);
    form.startUp(QString());
    EXPECT_TRUE(dialogs.prompts().isEmpty());
    const QList<QAction *> entries = form.buttonLibraryMenu()->actions();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.at(0)->text(), "No Buttons Libraries Installed");
    EXPECT_FALSE(entries.at(0)->isEnabled());
}

TEST_F(EditorFormTest, InsertedFramesFillTheSelectMenu)
{
    QList<QAction *> entries = form.selectMenu()->actions();
    ASSERT_EQ(entries.size(), 25); // the default project
    EXPECT_EQ(entries.at(0)->text(), "Main Heading Text");
    // Read before the inserts, because each new frame is stacked one above the highest order
    // found. After two inserts the second frame therefore sits at this value plus 2.
    const int order = form.model().highestFrameOrder();
    form.insertNewFrame();
    form.insertNewFrame();
    // actions() returns a list as it was at the time of the call, so it is fetched again after
    // every change to the menu. The two inserts take it from 25 entries to 27, and new entries go
    // to the end.
    entries = form.selectMenu()->actions();
    ASSERT_EQ(entries.size(), 27);
    EXPECT_EQ(entries.at(25)->text(), "User Defined Frame 9");
    EXPECT_EQ(entries.at(26)->text(), "User Defined Frame 10");
    const QString id = QStringLiteral("frame#User_Defined_Frame_10");
    EXPECT_EQ(style(id, "width"), "300px");
    EXPECT_EQ(style(id, "border"), "1px solid #000000");
    EXPECT_EQ(style(id, "zIndex"), QString::number(order + 2));
    EXPECT_EQ(form.state().actionCount, 0);

    // A menu choice has to reach three places: the selected id in the state, the tick on this
    // entry alone, and the editFrame outline, which becomes visible in the page.
    entries.at(26)->trigger();
    EXPECT_EQ(form.state().selectedId, id);
    EXPECT_TRUE(entries.at(26)->isChecked());
    EXPECT_FALSE(entries.at(25)->isChecked());
    EXPECT_EQ(style(QStringLiteral("editFrame"), "visibility"), "visible");

    // Takes a frame id although the entries show names, and moves the tick to that entry. The tick
    // must leave the previous entry, since the menu shows one selection.
    form.tickSelectMenu(QStringLiteral("frame#User_Defined_Frame_9"));
    EXPECT_TRUE(entries.at(25)->isChecked());
    EXPECT_FALSE(entries.at(26)->isChecked());

    form.unpopulateSelectMenu();
    entries = form.selectMenu()->actions();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.at(0)->text(), "No Frames To Select");
    EXPECT_FALSE(entries.at(0)->isEnabled());
}

TEST_F(EditorFormTest, ConsoleCollectsStatusTextsAndF6ClosesIt)
{
    form.printout(QStringLiteral("hello"));
    form.printout(QStringLiteral("world"));
    ASSERT_NE(form.console(), nullptr);
    // Only the end of the text is compared, because start-up may already have written status lines
    // before these two. Each text gets a carriage return and line feed. The console exists from
    // the first text on but stays hidden until its menu item is used.
    EXPECT_TRUE(form.console()->text().endsWith(QLatin1String("hello\r\nworld\r\n")));
    EXPECT_FALSE(form.console()->isVisible());
    form.action(QStringLiteral("menuShowConsole"))->trigger();
    EXPECT_TRUE(form.console()->isVisible());
    QTest::keyClick(form.console(), Qt::Key_F6);
    QCoreApplication::processEvents();
    // Widgets closed with deleteLater() wait for a deferred delete event, which processEvents()
    // does not deliver at this loop level. Sending that event type explicitly makes the deletion
    // happen now, so console() can be checked for null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(form.console(), nullptr);
    // The next text builds a new console, and it starts empty: this is why the whole text can be
    // compared here, while the first check could only look at its end.
    form.printout(QStringLiteral("again"));
    EXPECT_EQ(form.console()->text(), "again\r\n");
}

TEST_F(EditorFormTest, ClosingWithUnsavedChangesAsks)
{
    // Setting the count directly is enough to make the project count as unsaved, without editing
    // anything in the page. Each close() below then meets one question, answered by the button
    // queued just before it.
    form.state().actionCount = 2;
    dialogs.queueButton(dialogs::Button::Cancel);
    EXPECT_FALSE(form.close());
    ASSERT_EQ(dialogs.prompts().size(), 1);
    EXPECT_EQ(dialogs.prompts().last().text, "Save Current Project?");
    EXPECT_EQ(dialogs.prompts().last().title, "");

    dialogs.queueButton(dialogs::Button::Yes); // then the save dialog is cancelled
    dialogs.queuePath(QString());
    // The answer Yes leads into a save, and a project without a path needs the file dialog. Once
    // that is cancelled nothing has been saved, so the window must stay open and the count must
    // keep its 2.
    EXPECT_FALSE(form.close());
    EXPECT_EQ(form.state().actionCount, 2);

    dialogs.queueButton(dialogs::Button::No);
    EXPECT_TRUE(form.close());
}

namespace {

QString copyProject(const QString &folder, const QString &name)
{
    const QString path = QDir(folder).filePath(name);
    // QFile::copy does not overwrite, so callers copy into a fresh temporary folder and give each
    // copy there its own name. The returned path is where the copy belongs; callers notice a
    // failed copy when they open it.
    QFile::copy(QStringLiteral(LMF_TEST_DATA_DIR "/../../../resources/default/default.tpr"), path);
    return path;
}

} // namespace

// Goes through the three answers to the same question with one unsaved change. Cancel and an
// abandoned save must both leave the count at 1; only No lets the new project through and resets
// it to 0.
TEST_F(EditorFormTest, UnsavedChangesAreGuardedBeforeANewProject)
{
    form.state().actionCount = 1;
    dialogs.queueButton(dialogs::Button::Cancel);
    form.newProject();
    EXPECT_EQ(form.state().actionCount, 1); // nothing happened

    dialogs.queueButton(dialogs::Button::Yes); // a new project: Save As, whose dialog is cancelled
    dialogs.queuePath(QString());
    form.newProject();
    EXPECT_EQ(form.state().actionCount, 1);
    EXPECT_EQ(dialogs.prompts().last().kind, dialogs::ScriptedDialogService::Kind::SaveFile);

    dialogs.queueButton(dialogs::Button::No);
    form.newProject();
    EXPECT_EQ(form.state().actionCount, 0);
    EXPECT_EQ(form.windowTitle(), "Lumaform Template Editor");

    dialogs.clearPrompts();
    form.newProject(); // no changes: no question
    EXPECT_TRUE(dialogs.prompts().isEmpty());
}

TEST_F(EditorFormTest, SaveAsAndOpenKeepPathAndTitle)
{
    QTemporaryDir work;
    const QString first = QDir(work.path()).filePath(QStringLiteral("first.tpr"));
    // The project has no path yet, so saving takes this answer from the file dialog. From then on
    // the path and the window title both come from it.
    dialogs.queuePath(first);
    form.saveProject(); // a new project saves as
    ASSERT_TRUE(QFileInfo::exists(first));
    EXPECT_EQ(form.state().projectPath, first);
    EXPECT_EQ(form.windowTitle(), "Lumaform Template Editor - " + first);

    // An existing file and Cancel to the overwrite question change nothing.
    const QString other = copyProject(work.path(), QStringLiteral("other.tpr"));
    // Two dialogs follow one another here: the file dialog takes the path, and the overwrite
    // question takes the button because the file already exists. The count of 3 is set so that a
    // save that went through would show up as 0.
    dialogs.queuePath(other);
    dialogs.queueButton(dialogs::Button::Cancel);
    form.state().actionCount = 3;
    form.saveProjectAs();
    EXPECT_EQ(dialogs.prompts().last().text, "Overwrite Existing File?");
    EXPECT_EQ(form.state().projectPath, first);
    EXPECT_EQ(form.state().actionCount, 3);

    // No answer is queued, since the project already has a path. This also resets the count,
    // without which openProject() below would first ask about unsaved changes.
    form.saveProject(); // goes to the old path
    EXPECT_EQ(form.state().actionCount, 0);

    dialogs.queuePath(other);
    form.openProject();
    EXPECT_EQ(dialogs.prompts().last().fileOptions.title, "Open Template Project File");
    EXPECT_EQ(form.state().projectPath, other);
    EXPECT_EQ(form.windowTitle(), "Lumaform Template Editor - " + other);
    // After an open the page body is selected, whichever element was selected before. A frame id
    // kept from the old project might not exist in the new one.
    EXPECT_EQ(form.state().selectedId, "bodyId");
}

TEST_F(EditorFormTest, AFailedOpenKeepsTheOpenProject)
{
    QTemporaryDir work;
    const QString good = copyProject(work.path(), QStringLiteral("good.tpr"));
    dialogs.queuePath(good);
    form.openProject();
    ASSERT_EQ(form.state().projectPath, good);
    const QString title = form.windowTitle();

    // The seventh record is damaged: reading stops there, with a message.
    QFile file(copyProject(work.path(), QStringLiteral("damaged.tpr")));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QList<QByteArray> lines = file.readAll().split('\n');
    lines[6] = "frame#Client_Branding,broken\r";
    // The file is emptied before the changed text is written. The new text can be shorter than the
    // old, and without this the old ending would remain behind it.
    file.resize(0);
    file.write(lines.join('\n'));
    file.close();
    dialogs.queuePath(file.fileName());
    form.openProject();
    EXPECT_TRUE(dialogs.messages().last().contains(file.fileName()));
    EXPECT_TRUE(dialogs.messages().last().contains(QLatin1String("Line 7")));
    // The whole file is checked first: the open project stays, title and all.
    EXPECT_EQ(form.state().projectPath, good);
    EXPECT_EQ(form.windowTitle(), title);
    // Frames of the good project must still be in the page. Had reading replaced the page record
    // by record, the page would hold only what came before the damaged line.
    EXPECT_TRUE(form.browser().document().hasExactId(QStringLiteral("frame#Portal_Branding")));
    EXPECT_TRUE(form.browser().document().hasExactId(QStringLiteral("frame#Sub_Heading_Text")));
}

TEST(EditorFormStartUp, AQuotedCommandLineOpensThatProject)
{
    ProgramFolder folder;
    QTemporaryDir work;
    QDir(work.path()).mkpath(QStringLiteral("my projects"));
    const QString path = copyProject(work.path() + QStringLiteral("/my projects"), QStringLiteral("tour one.tpr"));
    dialogs::ScriptedDialogService dialogs;
    EditorForm form(folder.path(), &dialogs);
    // The argument arrives as one string with quotes around it and two blanks after it. Start-up
    // has to strip both but keep the blanks inside "my projects" and "tour one.tpr", or the path
    // would not name the copied file.
    form.startUp(QLatin1Char('"') + path + QStringLiteral("\"  "));
    EXPECT_TRUE(dialogs.prompts().isEmpty());
    EXPECT_EQ(form.state().projectPath, path);
    EXPECT_EQ(form.windowTitle(), "Lumaform Template Editor - " + path);
    EXPECT_EQ(form.selectMenu()->actions().size(), 25);
}

// A file given on the command line is checked whole before the page is
// touched: a missing or broken one leaves one message and a New Project.
TEST(EditorFormStartUp, AMissingOrBrokenProjectLeavesOneMessageAndANewProject)
{
    QTemporaryDir work;
    const QString damaged = copyProject(work.path(), QStringLiteral("damaged.tpr"));
    {
        // The inner block matters: the QFile is closed at its end, so the damaged bytes are on
        // disk before any form reads the file.
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QList<QByteArray> lines = file.readAll().split('\n');
        lines[6] = "frame#Client_Branding,broken\r";
        file.resize(0);
        file.write(lines.join('\n'));
    }
    const QString cut = copyProject(work.path(), QStringLiteral("cut.tpr"));
    {
        QFile file(cut);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const QByteArray bytes = file.readAll();
        file.resize(0);
        // Half of the bytes remain, so the file begins correctly and breaks off partway. That is a
        // different fault from a bad record, and the message has to say "incomplete" and not name
        // a line.
        file.write(bytes.left(bytes.size() / 2));
    }
    const QString empty = QDir(work.path()).filePath(QStringLiteral("empty.tpr"));
    // Opening for writing creates a file of zero bytes, and the temporary QFile closes it again at
    // the end of the statement.
    QFile(empty).open(QIODevice::WriteOnly);

    const struct {
        QString path;
        const char *says;
    } rows[] = {
        {QStringLiteral("/no/such/project.tpr"), ""},
        {damaged, "Line 7"},
        {cut, "incomplete"},
        {empty, "empty"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.path.toStdString());
        // Folder, dialogs and form are made anew for every row. Each row can then expect exactly
        // one message, and a page damaged by one bad file cannot affect the next.
        ProgramFolder folder;
        dialogs::ScriptedDialogService dialogs;
        EditorForm form(folder.path(), &dialogs);
        form.startUp(row.path);
        ASSERT_EQ(dialogs.messages().size(), 1);
        EXPECT_TRUE(dialogs.messages().first().contains(row.path));
        EXPECT_TRUE(dialogs.messages().first().contains(QLatin1String(row.says))) << dialogs.messages().first().toStdString();
        // The whole default project, not the frames before the damage.
        EXPECT_TRUE(form.state().projectPath.isEmpty());
        EXPECT_EQ(form.windowTitle(), "Lumaform Template Editor");
        EXPECT_FALSE(form.state().hasUnsavedChanges());
        EXPECT_EQ(form.selectMenu()->actions().size(), 25);
        EXPECT_TRUE(form.browser().document().hasExactId(QStringLiteral("frame#Floorplan")));
        form.insertNewFrame(); // the page still works
        EXPECT_TRUE(form.browser().document().hasExactId(QStringLiteral("frame#User_Defined_Frame_9")));
    }
}

TEST_F(EditorFormTest, KeysInThePageMoveTheSelectedFrame)
{
    const QString id = QStringLiteral("frame#Main_Heading_Text");
    // Taken before any key is sent, as the base for both checks: the first key must leave it alone
    // while the body is selected, the second must add to it.
    const QString left = style(id, "left");
    QWidget *page = form.browser().focusProxy();
    ASSERT_NE(page, nullptr);
    page->setFocus();
    // The page reports every key it gets; once a key's report has been
    // handled, and what that posted has run, whatever the key does is done.
    const auto keyHandled = [&](Qt::Key key, Qt::KeyboardModifiers modifiers, const char *report) {
        const auto reports = [&] { return form.console() ? form.console()->text().count(QLatin1String(report)) : 0; };
        // The same report may already stand in the console, so the wait is for the count to grow
        // and not for the text to appear. Before the first text there may be no console at all,
        // which counts as 0.
        const qsizetype before = reports();
        QTest::keyClick(page, key, modifiers);
        return QTest::qWaitFor([&] { return reports() > before; }, 5000) && lmf::test::settle();
    };

    // The page body is selected: nothing moves.
    ASSERT_TRUE(keyHandled(Qt::Key_Right, Qt::ShiftModifier, "registerKey:shift39"));
    EXPECT_EQ(style(id, "left"), left);

    for (QAction *entry : form.selectMenu()->actions())
        if (entry->text() == QLatin1String("Main Heading Text"))
            entry->trigger();
    ASSERT_EQ(form.state().selectedId, id);
    page->setFocus();
    QTest::keyClick(page, Qt::Key_Right, Qt::ShiftModifier);
    // The style is text such as "20px": chopping the last two characters gives 20, and Shift with
    // an arrow key moves by 10, so "30px" would be expected. The real start value is read from the
    // page, so the test does not depend on the default layout.
    const QString moved = QString::number(left.chopped(2).toInt() + 10) + QStringLiteral("px");
    EXPECT_TRUE(QTest::qWaitFor([&] { return style(id, "left") == moved; }, 5000)) << style(id, "left").toStdString();
    EXPECT_EQ(form.state().actionCount, 1);

    // A menu shortcut pressed in the page runs once: the grid toggles off.
    QTest::keyClick(page, Qt::Key_G, Qt::ControlModifier);
    // A key with no command after it: had the page got Ctrl+G as well, its
    // second toggle would have come before this one's report.
    ASSERT_TRUE(keyHandled(Qt::Key_F9, Qt::NoModifier, "registerKey:120"));
    EXPECT_EQ(style(QStringLiteral("grid"), "visibility"), "hidden");
    EXPECT_FALSE(form.action(QStringLiteral("viewGrid"))->isChecked());
}

TEST(EditorProgram, SaveAsRunsWithoutADisplay)
{
    const QString program = QStringLiteral(LMF_PROGRAM_DIR "/lmf_template_editor");
    ASSERT_TRUE(QFileInfo::exists(program));
    QTemporaryDir work;
    const QString output = QDir(work.path()).filePath(QStringLiteral("copy.final.tpr"));

    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With neither variable set the program gets no hint about a screen and has to work without
    // one by itself. The rest of the environment is passed on, including the redirected data
    // folder.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    run.setProcessEnvironment(env);
    run.start(program, {QStringLiteral("--save-as"), QStringLiteral(LMF_PROGRAM_DIR "/default/default.tpr"), output});
    ASSERT_TRUE(run.waitForFinished(120000));
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    EXPECT_TRUE(QString::fromLocal8Bit(run.readAllStandardOutput()).contains(output));
    QFile saved(output);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readLine().startsWith("!Lumaform Template Editor 1.1"));

    // A source that cannot be read must give a non-zero exit, name the file on the error stream
    // and create no output. The "2" makes this a different target from the first run's, so a file
    // found there could only come from this run.
    run.start(program, {QStringLiteral("--save-as"), QStringLiteral("/no/such.tpr"), output + QStringLiteral("2")});
    ASSERT_TRUE(run.waitForFinished(120000));
    EXPECT_NE(run.exitCode(), 0);
    EXPECT_TRUE(QString::fromLocal8Bit(run.readAllStandardError()).contains(QLatin1String("/no/such.tpr")));
    EXPECT_FALSE(QFileInfo::exists(output + QStringLiteral("2")));

    // With one of the two paths missing, the command line itself is wrong. That is reported with
    // exit code 2, the same code that the export command gives for incomplete arguments.
    run.start(program, {QStringLiteral("--save-as"), QStringLiteral("only-one.tpr")});
    ASSERT_TRUE(run.waitForFinished(120000));
    EXPECT_EQ(run.exitCode(), 2);
}

TEST(EditorProgram, TooFewOpenFilesEndWithAMessageNotACrash)
{
    const QString program = QStringLiteral(LMF_PROGRAM_DIR "/lmf_template_editor");
    const QString project = QStringLiteral(LMF_PROGRAM_DIR "/default/default.tpr");
    QTemporaryDir work;
    const QString output = work.filePath(QStringLiteral("out.tpr"));
    struct Row { const char *limit; QStringList arguments; };
    const Row rows[] = {
        {"12", {}},
        {"20", {}},
        {"20", {QStringLiteral("--save-as"), project, output}},
    };
    auto run = [&](const QString &limit, const QStringList &arguments, QString *err) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        // The shell lowers the limit and then replaces itself by the program, so the limit holds
        // for that one process and not for the tests. The word after the script becomes $0, here
        // the program; the others become "$@", which keeps arguments with blanks whole.
        process.start(QStringLiteral("/bin/sh"), QStringList{QStringLiteral("-c"),
                                                             QStringLiteral("ulimit %1 && exec \"$0\" \"$@\"").arg(limit),
                                                             program} + arguments);
        EXPECT_TRUE(process.waitForFinished(120000));
        *err = QString::fromLocal8Bit(process.readAllStandardError());
        // A process killed by a signal has no useful exit code. Returning -1 for it keeps a crash
        // apart from the orderly exit code 1 that the rows expect.
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    };
    for (const Row &row : rows) {
        QString err;
        // Plain "-n" sets the soft and the hard limit together, so the program cannot raise it
        // again and must stop with its message. The last part of this test uses "-S", which lowers
        // only the soft limit and leaves room to raise it.
        EXPECT_EQ(run(QStringLiteral("-n ") + QLatin1String(row.limit), row.arguments, &err), 1) << row.limit << err.toStdString();
        EXPECT_TRUE(err.contains(QLatin1String("The page engine could not start: only"))) << err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(output));
    }
    // A low soft limit under a higher hard one is raised: the work is done.
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    // The child inherits this process's hard limit, and raising the soft limit cannot go beyond
    // it. On a machine with a hard limit under 256 the last part is left out, as it would test the
    // machine and not the program.
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < 256)
        return;
    QString err;
    EXPECT_EQ(run(QStringLiteral("-S -n 20"), {QStringLiteral("--save-as"), project, output}, &err), 0) << err.toStdString();
    // The rows above checked that this file did not exist, so finding it now shows that the run
    // under the raised limit really wrote it.
    EXPECT_TRUE(QFileInfo::exists(output));
}

TEST(EditorProgram, ExportTemplateRunsWithoutADisplay)
{
    const QString program = QStringLiteral(LMF_PROGRAM_DIR "/lmf_template_editor");
    const QString project = QStringLiteral(LMF_PROGRAM_DIR "/default/default.tpr");
    QTemporaryDir work;
    // Runs one export of the default project and returns its exit code; the two pointers are
    // filled only when given. The time limit is an EXPECT because a fatal assertion cannot be used
    // in a function that returns a value.
    auto run = [&](const QStringList &arguments, QString *out = nullptr, QString *err = nullptr) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        process.setProcessEnvironment(env);
        process.start(program, QStringList{QStringLiteral("--export-template"), project} + arguments);
        EXPECT_TRUE(process.waitForFinished(120000));
        if (out)
            *out = QString::fromLocal8Bit(process.readAllStandardOutput());
        if (err)
            *err = QString::fromLocal8Bit(process.readAllStandardError());
        return process.exitCode();
    };

    QString out, err;
    ASSERT_EQ(run({QStringLiteral("--name"), QStringLiteral("Harbour"), QStringLiteral("--to"), work.path()}, &out, &err), 0)
        << err.toStdString();
    const QString package = work.filePath(QStringLiteral("Harbour"));
    const QStringList written = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // At least five lines are needed for the first four and the last to be separate lines. The
    // order is fixed at both ends only: definition, two style sheets and script first, thumbnail
    // last. The lines between may come in any order and number.
    ASSERT_GE(written.size(), 5);
    EXPECT_EQ(written.mid(0, 4), (QStringList{package + "/Harbour.xml", package + "/Layout.css", package + "/Look.css",
                                              package + "/Harbour.js"}));
    EXPECT_EQ(written.last(), package + "/thmb-template.jpg");

    // Existing images stay with --keep-existing and are replaced without it.
    const QString image = package + QStringLiteral("/Images/e_email.gif");
    // Replaces one exported image with four known bytes. A later export either leaves them or
    // writes the real image over them, so marked() can tell which happened.
    auto mark = [&] {
        QFile file(image);
        file.open(QIODevice::WriteOnly);
        file.write("mine");
    };
    auto marked = [&] {
        QFile file(image);
        file.open(QIODevice::ReadOnly);
        return file.readAll() == "mine";
    };
    mark();
    // The option is tested first, while the mark is fresh. The run without it must then overwrite
    // the same marked file, so one mark serves for both directions.
    EXPECT_EQ(run({QStringLiteral("--name"), QStringLiteral("Harbour"), QStringLiteral("--to"), work.path(),
                   QStringLiteral("--keep-existing")}), 0);
    EXPECT_TRUE(marked());
    EXPECT_EQ(run({QStringLiteral("--name"), QStringLiteral("Harbour"), QStringLiteral("--to"), work.path()}), 0);
    EXPECT_FALSE(marked());

    // The blanks and the digit make this name invalid, which is an error found while working and
    // gives exit code 1. A target folder that does not exist gives 1 as well; only incomplete
    // arguments give 2.
    EXPECT_EQ(run({QStringLiteral("--name"), QStringLiteral("My Template 2"), QStringLiteral("--to"), work.path()},
                  nullptr, &err), 1);
    EXPECT_TRUE(err.contains(QLatin1String("Alphabetic characters only"))) << err.toStdString();
    EXPECT_EQ(run({QStringLiteral("--name"), QStringLiteral("Harbour"), QStringLiteral("--to"), work.filePath("none")},
                  nullptr, &err), 1);
    EXPECT_TRUE(err.contains(QLatin1String("doesn't seem to exist"))) << err.toStdString();
    EXPECT_EQ(run({QStringLiteral("--name")}), 2);
}

TEST_F(EditorFormTest, KeyCommandsRunTheirCommandsOnlyWithAFrameSelected)
{
    QTemporaryDir work;
    const QString path = QDir(work.path()).filePath(QStringLiteral("keys.tpr"));
    // With a path set, saving needs no file dialog, and the count of 1 gives the save something to
    // reset. No file exists at the path yet, so its appearance shows which of the two key presses
    // saved.
    form.state().projectPath = path;
    form.state().actionCount = 1;

    form.handleKeyCommand(83, 2); // Ctrl+S with the page body selected: nothing
    EXPECT_FALSE(QFileInfo::exists(path));

    // The id is assigned directly here, so the test also makes the refresh call itself. From this
    // point the same key code and modifier that did nothing before must save the file.
    form.state().selectedId = QStringLiteral("frame#Main_Heading_Text");
    form.displayProperties(); // as any selection does
    form.handleKeyCommand(83, 2);
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(form.state().actionCount, 0);

    const QString order = style(form.state().selectedId, "zIndex");
    // Raises the selected frame by one step in the stacking order, so an order of 7 would become
    // 8. The order is read just before, which keeps the check free of the default project's actual
    // values.
    form.handleKeyCommand(221, 2); // Ctrl+]
    EXPECT_EQ(style(form.state().selectedId, "zIndex"), QString::number(order.toInt() + 1));
    form.handleKeyCommand(71, 2); // Ctrl+G
    EXPECT_EQ(style(QStringLiteral("grid"), "visibility"), "hidden");
}

// --- The views follow the state ------------------------------------------------

TEST_F(EditorFormTest, TheMenusAndPanelsFollowTheSelectionAndTheHistory)
{
    const QString heading = QStringLiteral("frame#Main_Heading_Text");
    const QString viewer = QStringLiteral("frame#Viewer");
    // The test tells by the width field which frame the panel shows. If both frames were equally
    // wide, every later width check would pass even when the panel had not been refreshed.
    ASSERT_NE(style(heading, "width"), style(viewer, "width"));
    auto entry = [&](const QString &id) {
        for (QAction *item : form.selectMenu()->actions())
            if (item->text() == frameNameFromId(id))
                return item;
        // The cast gives both return statements the same type, which a lambda without a declared
        // return type requires. Calls below dereference the result directly, so they use only ids
        // present in the default project.
        return static_cast<QAction *>(nullptr);
    };
    auto shown = [&](panelRules::FrameField field) { return form.panels().framePanel()->field(field)->text(); };
    // The page gives sizes as "300px" while the panel fields show "300", so the unit is removed
    // before the two are compared.
    auto pixels = [&](const QString &id, const char *name) { return QString(style(id, name)).remove(QStringLiteral("px")); };

    // A selection written to the state alone reaches the menu and the panels.
    form.state().select(heading);
    EXPECT_TRUE(entry(heading)->isChecked());
    EXPECT_TRUE(form.panels().framePanel()->field(panelRules::FrameField::Left)->isEnabled());
    EXPECT_EQ(shown(panelRules::FrameField::Width), pixels(heading, "width"));

    // An edit enables Undo; choosing another frame shows that one.
    EXPECT_EQ(form.history().count(), 0);
    // The heading is still selected from the step before. The move adds the only entry to the
    // history, so one Undo later must bring it back to its start, with Undo disabled and Redo
    // enabled.
    form.handleKeyCommand(39, 0); // Right: one pixel
    ASSERT_EQ(form.state().actionCount, 1);
    EXPECT_TRUE(form.action(QStringLiteral("menu_undo"))->isEnabled());
    entry(viewer)->trigger();
    ASSERT_EQ(form.state().selectedId, viewer);
    EXPECT_EQ(shown(panelRules::FrameField::Width), pixels(viewer, "width"));

    // Undo selects the moved frame again: the menu and every field show it,
    // not only the field it restored.
    form.action(QStringLiteral("menu_undo"))->trigger();
    EXPECT_EQ(form.state().selectedId, heading);
    EXPECT_TRUE(entry(heading)->isChecked());
    EXPECT_FALSE(entry(viewer)->isChecked());
    EXPECT_EQ(shown(panelRules::FrameField::Width), pixels(heading, "width"));
    EXPECT_EQ(shown(panelRules::FrameField::Left), pixels(heading, "left"));
    EXPECT_FALSE(form.action(QStringLiteral("menu_undo"))->isEnabled());
    EXPECT_TRUE(form.action(QStringLiteral("menu_redo"))->isEnabled());

    // Choosing the frame already selected keeps its entry ticked.
    entry(heading)->trigger();
    EXPECT_TRUE(entry(heading)->isChecked());

    // The page body locks the frame-only controls.
    form.state().select(QStringLiteral("bodyId"));
    EXPECT_FALSE(form.panels().framePanel()->field(panelRules::FrameField::Left)->isEnabled());
    EXPECT_FALSE(entry(heading)->isChecked());
}

// --- The page is the document: nothing but the editor replaces it ----------

namespace {

QStringList captionsOf(QWidget *menu)
{
    // Takes a plain QWidget because the popup is only known as the application's active popup
    // widget. Unlike the fixture's menuCaptions it does not mark separators, which the searches
    // for single captions do not need.
    QStringList captions;
    for (QAction *item : menu->actions())
        captions << item->text();
    return captions;
}

// The page's drawing widget, where real mouse and key events go.
QWidget *pageWidget(EditorForm &form)
{
    QWidget *page = form.browser().focusProxy();
    // The view hands its focus to an inner widget, and input sent to the view itself would not
    // reach the page. A non-fatal check is used because fatal assertions are not allowed in a
    // function that returns a value.
    EXPECT_NE(page, nullptr);
    return page;
}

// A fresh frame on top of all others, 300 x 100 at 20, 20 with padding 5.
QString insertTopFrame(EditorForm &form)
{
    form.insertNewFrame();
    // The count is read after the insert, so it is the number given to the new frame. In the
    // default project the first new frame is number 9, which makes the id
    // "frame#User_Defined_Frame_9".
    return QStringLiteral("frame#User_Defined_Frame_%1").arg(form.state().userFrameCount);
}

// Waits until the console shows `count` "update" texts (mouse-ups handled).
bool waitForUpdates(EditorForm &form, int count)
{
    // Counts over the whole console text, so the number is a total since the console was opened
    // and not one of new events. Callers that wait for their first mouse-up pass 1; a second wait
    // in the same test would need 2.
    return QTest::qWaitFor([&] { return form.console() && form.console()->text().count(QLatin1String("update")) >= count; },
                           5000);
}

void selectInMenu(EditorForm &form, const QString &id)
{
    // Entries show names, so each caption is turned into an id before it is compared. Going
    // through the menu runs the same path as a user's choice, panels and outline included. An
    // unknown id selects nothing.
    for (QAction *entry : form.selectMenu()->actions())
        if (frameIdFromName(entry->text()) == id)
            entry->trigger();
}

} // namespace

TEST_F(EditorFormTest, ThePageIsNeverNavigatedAway)
{
    QWebEnginePage *page = form.browser().webPage();
    browser::Document &doc = form.browser().document();
    const QString heading = QStringLiteral("frame#Main_Heading_Text");
    ASSERT_TRUE(doc.hasExactId(heading));
    EXPECT_FALSE(page->history()->canGoBack());
    QWidget *view = pageWidget(form);

    // A right-click shows the editor's frame commands, not Back, Forward, Reload.
    QTest::mouseClick(view, Qt::RightButton, Qt::NoModifier, QPoint(600, 500));
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 5000));
    QWidget *popup = QApplication::activePopupWidget();
    const QStringList captions = captionsOf(popup);
    EXPECT_TRUE(captions.contains(QStringLiteral("Undo"))) << captions.join(',').toStdString();
    EXPECT_TRUE(captions.contains(QStringLiteral("Paste Special")));
    for (const char *engine : {"Back", "Forward", "Reload"})
        EXPECT_FALSE(captions.contains(QLatin1String(engine))) << engine;
    // An open popup takes over mouse and key input. It has to be closed before the rows below, or
    // their keys would go to the menu and not to the page.
    popup->close();

    // A navigation would leave the page once it has run what came before a
    // script of ours (a key's report comes after the key), and would end,
    // committed or refused, before the loads that started are all finished.
    QSignalSpy started(page, &QWebEnginePage::loadStarted);
    QSignalSpy finished(page, &QWebEnginePage::loadFinished);
    const auto settleNavigation = [&](const char *report) {
        const auto reports = [&] { return form.console() ? form.console()->text().count(QLatin1String(report)) : 0; };
        // Waiting for any occurrence is enough here, because each report text is used by one row
        // only. A fatal assertion in this lambda leaves just the lambda, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop the test.
        ASSERT_TRUE(!report || QTest::qWaitFor([&] { return reports() > 0; }, 5000)) << report;
        ASSERT_TRUE(lmf::test::settlePage(page));
        ASSERT_TRUE(QTest::qWaitFor([&] { return started.count() == finished.count(); }, 10000));
        // The page is settled a second time because a load that has just finished may have queued
        // further work in it. Without this the heading could be looked up before the effect of a
        // navigation shows.
        ASSERT_TRUE(lmf::test::settlePage(page));
        ASSERT_TRUE(lmf::test::settle());
    };

    // Keys, the mouse's back button, the engine's own actions and page script.
    struct Row { const char *what; std::function<void()> run; const char *report = nullptr; };
    const Row rows[] = {
        {"Alt+Left", [&] { QTest::keyClick(view, Qt::Key_Left, Qt::AltModifier); }, "registerKey:alt37"},
        {"F5", [&] { QTest::keyClick(view, Qt::Key_F5); }, "registerKey:116"},
        {"back button", [&] { QTest::mouseClick(view, Qt::BackButton, Qt::NoModifier, QPoint(600, 500)); }},
        {"Reload", [&] { page->triggerAction(QWebEnginePage::Reload); }},
        {"Back", [&] { page->triggerAction(QWebEnginePage::Back); }},
        {"page script", [&] { doc.evaluateInPage(QStringLiteral("location.href = 'images/grid.gif'; 0")); }},
        {"page reload", [&] { doc.evaluateInPage(QStringLiteral("location.reload(); 0")); }},
        {"link", [&] {
             doc.evaluateInPage(QStringLiteral("var a = document.createElement('a'); a.href = 'default/default.tpr';"
                                               "document.body.appendChild(a); a.click(); 0"));
         }},
    };
    for (const Row &row : rows) {
        row.run();
        ASSERT_NO_FATAL_FAILURE(settleNavigation(row.report)) << row.what;
        // The frames exist only in the page as the editor filled it. If the page had been reloaded
        // or replaced, this id would be gone, so its presence shows that the navigation did not
        // take place.
        EXPECT_TRUE(doc.hasExactId(heading)) << row.what;
    }
    EXPECT_EQ(form.selectMenu()->actions().size(), 25);
    EXPECT_FALSE(page->history()->canGoBack());

    // Opening a project leaves no history either.
    QTemporaryDir work;
    dialogs.queuePath(copyProject(work.path(), QStringLiteral("opened.tpr")));
    form.openProject();
    // Opening a project changes the page's content, and it must do so without a history entry.
    // Otherwise this action would lead back to the page as it was before the project.
    page->triggerAction(QWebEnginePage::Back);
    ASSERT_NO_FATAL_FAILURE(settleNavigation(nullptr));
    EXPECT_TRUE(doc.hasExactId(heading));
    EXPECT_FALSE(page->history()->canGoBack());
}

// --- Commands catch their own errors; a dead page process is restored -----

TEST_F(EditorFormTest, ACommandThatMeetsADocumentErrorEndsWithAMessage)
{
    // Two elements that commands rely on are taken out of the page, so that grid and page size
    // commands meet an error in the document. The rows then reach them by every route: menu item,
    // shortcut, page size entry and key command.
    form.browser().document().evaluateInPage(
        QStringLiteral("document.getElementById('grid').remove(); document.getElementById('pageSize').remove(); 0"));
    struct Row { const char *what; std::function<void()> run; };
    const Row rows[] = {
        {"menu item", [&] { form.action(QStringLiteral("gridColorWhite"))->trigger(); }},
        {"menu shortcut", [&] { QTest::keyClick(&form, Qt::Key_G, Qt::ControlModifier); }},
        {"page size", [&] { form.action(QStringLiteral("pageSize0"))->trigger(); }},
        {"key command", [&] {
             form.state().selectedId = QStringLiteral("frame#Main_Heading_Text");
             form.handleKeyCommand(71, 2); // Ctrl+G as the page sends it
         }},
    };
    for (const Row &row : rows) {
        // Counting from the number before each row shows that the row added exactly one message.
        // An error reported twice, or passed on silently, would both be caught.
        const qsizetype before = dialogs.messages().size();
        row.run();
        ASSERT_EQ(dialogs.messages().size(), before + 1) << row.what;
        EXPECT_TRUE(dialogs.messages().last().startsWith(QLatin1String("The command could not be completed:")))
            << row.what << ": " << dialogs.messages().last().toStdString();
    }
    // The editor goes on.
    form.insertNewFrame();
    // 25 frames of the default project plus the one just inserted. A command that failed must
    // leave the form able to run the next one.
    EXPECT_EQ(form.selectMenu()->actions().size(), 26);
}

TEST_F(EditorFormTest, ACommandThatRunsOutOfMemoryNamesWhatFailed)
{
    const qsizetype before = dialogs.messages().size();
    // Throws the error directly from a command, since real memory shortage cannot be produced
    // reliably. It has to be caught inside runCommand; if it escaped, the test itself would fail
    // with the exception.
    form.runCommand([] { throw std::bad_alloc(); });
    ASSERT_EQ(dialogs.messages().size(), before + 1);
    EXPECT_EQ(dialogs.messages().last(),
              "The command could not be completed:\r\nThere was not enough memory for it. "
              "Close other programs or save the project under another name, then try again.");
    // The editor goes on.
    form.insertNewFrame();
    EXPECT_EQ(form.selectMenu()->actions().size(), 26);
}

TEST_F(EditorFormTest, APageProcessThatDiesIsReportedAndRestoredFromTheAutosave)
{
    const QString id = insertTopFrame(form);
    selectInMenu(form, id);
    QWidget *view = pageWidget(form);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return style(id, "left") == QLatin1String("30px"); }, 5000));
    // Writes the copy at once and so fixes what it holds: the new frame at 30 pixels, which is the
    // 20 it started at plus one Shift step of 10. Anything restored later must match this.
    ASSERT_TRUE(form.autosaveNow());

    const qint64 pid = form.browser().webPage()->renderProcessPid();
    // The check must come before the kill. A process id of 0 given to kill() signals the caller's
    // whole process group, and a negative one signals others, so the test could end itself.
    ASSERT_GT(pid, 0);
    // Queued before the kill, because the question comes up on its own while the event loop runs
    // inside the waits below, and the answer must be ready by then.
    dialogs.queueButton(dialogs::Button::Ok);
    ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.prompts().isEmpty(); }, 15000));
    EXPECT_EQ(dialogs.prompts().first().text,
              "The editor page stopped working.\r\nRestore the project from its last autosave?");
    // A plain new project would have 25 entries, so 26 can only come from the copy with the
    // inserted frame. The restored work was never saved by the user, so it must still count as
    // unsaved and have no path.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.selectMenu()->actions().size() == 26; }, 15000));
    EXPECT_EQ(style(id, "left"), "30px");
    EXPECT_TRUE(form.state().hasUnsavedChanges());
    EXPECT_TRUE(form.state().projectPath.isEmpty());
}

TEST_F(EditorFormTest, ChangesReachTheRecoveryCopyInSecondsAndACrashRebuildsFromIt)
{
    // The spy is attached before the first change so that it counts every write of the recovery
    // copy in this test.
    QSignalSpy writes(&form, &EditorForm::autosaved);
    const QString id = insertTopFrame(form);
    selectInMenu(form, id);
    QWidget *view = pageWidget(form);
    view->setFocus();
    // A burst of nudges: one copy once they rest, not one per nudge.
    for (int i = 1; i <= 5; ++i) {
        QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
        // Each nudge adds 10 to the start at 20, so the five positions are 30, 40, 50, 60 and 70.
        // Waiting for each one keeps the burst spread over real changes, which gives a write per
        // nudge the chance to show up in the count.
        const QString expected = QStringLiteral("%1px").arg(20 + 10 * i);
        ASSERT_TRUE(QTest::qWaitFor([&] { return style(id, "left") == expected; }, 10000)) << style(id, "left").toStdString();
    }
    // A first write alone is not enough to stop on. Waiting until nothing is pending as well means
    // that a second write would have happened by now, so the count of exactly 1 can be trusted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return writes.count() >= 1 && !form.autosavePending(); }, 30000));
    EXPECT_EQ(writes.count(), 1);
    EXPECT_TRUE(form.autosave()->hasCopy());
    EXPECT_TRUE(form.findChild<QLabel *>(QStringLiteral("selectionStatus"))->text().startsWith(frameNameFromId(id)));

    // The page process dies: the page is rebuilt from that copy, nothing
    // stays selected, and the status bar no longer names the frame.
    const qint64 pid = form.browser().webPage()->renderProcessPid();
    ASSERT_GT(pid, 0);
    dialogs.queueButton(dialogs::Button::Ok);
    ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.prompts().isEmpty(); }, 15000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.selectMenu()->actions().size() == 26; }, 15000));
    // 70 is the last position of the burst, so the single copy was written after the final nudge
    // and not at some point in the middle.
    EXPECT_EQ(style(id, "left"), "70px");
    EXPECT_EQ(form.state().selectedId, "bodyId");
    EXPECT_EQ(form.findChild<QLabel *>(QStringLiteral("selectionStatus"))->text(), "Page");
}

// --- Unsaved work is what the file would keep; a click changes nothing ------

TEST_F(EditorFormTest, APageSizeIsUnsavedWorkAndAClickThatSelectsIsNot)
{
    QAction *size = form.action(QStringLiteral("pageSize4"));
    // The page size is stored in the project file but has no undo step. The test therefore needs
    // both facts: the count stays at 0, and hasUnsavedChanges() is true all the same, so closing
    // must ask.
    size->trigger();
    EXPECT_EQ(form.state().actionCount, 0); // nothing to undo
    EXPECT_TRUE(form.state().hasUnsavedChanges());
    dialogs.queueButton(dialogs::Button::Cancel);
    EXPECT_FALSE(form.close());
    EXPECT_EQ(dialogs.prompts().last().text, "Save Current Project?");

    QTemporaryDir work;
    dialogs.queuePath(QDir(work.path()).filePath(QStringLiteral("big.tpr")));
    form.saveProject();
    EXPECT_FALSE(form.state().hasUnsavedChanges());
    size->trigger(); // the same size again changes nothing
    EXPECT_FALSE(form.state().hasUnsavedChanges());

    // A real click on a frame selects it and leaves the project unchanged.
    const QString id = insertTopFrame(form);
    // The point lies inside the new frame, which begins at 20, 20 and is 300 x 100. Being on top
    // of the others, it gets the click whatever the default project has beneath it.
    QTest::mouseClick(pageWidget(form), Qt::LeftButton, Qt::NoModifier, QPoint(60, 60));
    ASSERT_TRUE(waitForUpdates(form, 1));
    // The click's texts are handled in order and "update" is its last.
    ASSERT_TRUE(lmf::test::settle());
    EXPECT_EQ(form.state().selectedId, id);
    EXPECT_EQ(form.state().actionCount, 0);
    EXPECT_FALSE(form.state().hasUnsavedChanges());
    dialogs.clearPrompts();
    // Neither the inserted frame nor the click counts as unsaved work, so the window closes
    // without a question. The prompts were cleared first, since the earlier question would still
    // be listed.
    EXPECT_TRUE(form.close());
    EXPECT_TRUE(dialogs.prompts().isEmpty());
}

// --- Undo after a quick drag; the outline follows the panel -----------------

TEST_F(EditorFormTest, UndoAfterAQuickDragRestoresTheStart)
{
    const QString id = insertTopFrame(form);
    QWidget *view = pageWidget(form);
    // Press, move and release before the program sees the first message.
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(60, 60));
    for (int step = 1; step <= 6; ++step) {
        const QPoint at(60 + 20 * step, 60 + 10 * step);
        // The event is a move, so it names no button of its own, but it carries the left button as
        // held down. That held state is what makes the page see a drag. The last step is 120
        // pixels right and 60 down from the press.
        QMouseEvent move(QEvent::MouseMove, QPointF(at), view->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(view, &move);
    }
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(180, 120));
    ASSERT_TRUE(waitForUpdates(form, 1));
    // The start at 20 plus the 120 pixels dragged gives 140. All six moves make up one undo step,
    // so a single Undo has to return to 20, 20 and not to a point along the way.
    ASSERT_EQ(style(id, "left"), "140px");
    ASSERT_EQ(form.state().actionCount, 1);

    form.action(QStringLiteral("menu_undo"))->trigger();
    EXPECT_EQ(style(id, "left"), "20px");
    EXPECT_EQ(style(id, "top"), "20px");
}

TEST_F(EditorFormTest, ATypedSizeMovesTheHandlesItsNextDragStartsFrom)
{
    const QString id = insertTopFrame(form); // 300 x 100, padding 5, at 20, 20
    selectInMenu(form, id);
    auto *width = form.panels().framePanel()->findChild<QLineEdit *>(QStringLiteral("frameWidth"));
    ASSERT_NE(width, nullptr);
    width->setFocus();
    // Selecting everything first lets the typed digits replace the old value. The width is then
    // checked before the outline, because the outline's numbers are derived from it.
    QTest::keyClick(width, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(width, QStringLiteral("200"));
    ASSERT_EQ(style(id, "width"), "200px");
    // The outline encloses the padding of 5 on both sides, so a width of 200 gives 210. If typing
    // did not update the outline and its handle, the drag below would start from the old size.
    EXPECT_EQ(style(QStringLiteral("editFrame"), "width"), "210px");
    EXPECT_EQ(style(QStringLiteral("xScaleIcon"), "left"), "203px");

    // The width handle, where the typed size put it, dragged 10 pixels right:
    // the frame takes the outline's width (padding included), 220. Alt
    // keeps the drag free of snapping.
    const QPoint handle(20 + 1 + 203 + 7, 20 + 1 + 48 + 7);
    QWidget *view = pageWidget(form);
    QTest::mousePress(view, Qt::LeftButton, Qt::AltModifier, handle);
    for (int step = 1; step <= 5; ++step) {
        const QPoint at = handle + QPoint(2 * step, 0);
        QMouseEvent move(QEvent::MouseMove, QPointF(at), view->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::LeftButton,
                         Qt::AltModifier);
        QApplication::sendEvent(view, &move);
        // Lets the event loop run between the steps so that each move is handled on its own. The
        // quick drag test above leaves this out on purpose; here the gradual drag is wanted.
        QTest::qWait(20);
    }
    QTest::mouseRelease(view, Qt::LeftButton, Qt::AltModifier, handle + QPoint(10, 0));
    ASSERT_TRUE(waitForUpdates(form, 1));
    EXPECT_EQ(style(id, "width"), "220px");
    EXPECT_EQ(style(id, "left"), "20px");
}

// --- Recovery copies ---------------------------------------------------------

namespace {

QString recoveryFolder()
{
    return Autosave::defaultFolder();
}

} // namespace

TEST_F(EditorFormTest, ASaveAndANormalCloseRemoveTheRecoveryCopy)
{
    EXPECT_FALSE(form.autosaveNow()); // nothing unsaved: nothing written
    form.action(QStringLiteral("pageSize0"))->trigger();
    ASSERT_TRUE(form.autosaveNow());
    // The path is read now, while the copy exists, and kept for the checks after the save and
    // after the close. Comparing it with the recovery folder first makes sure that the right file
    // is being watched.
    const QString copy = form.autosave()->copyPath();
    ASSERT_TRUE(copy.startsWith(recoveryFolder())) << copy.toStdString();
    QFile file(copy);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // 640 is the width of page size 0 chosen above, so the copy holds the changed page and not the
    // project as it was opened.
    EXPECT_TRUE(file.readAll().contains("640px"));
    file.close();

    QTemporaryDir work;
    const QString path = QDir(work.path()).filePath(QStringLiteral("small.tpr"));
    dialogs.queuePath(path);
    form.saveProject();
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_TRUE(QFileInfo::exists(path)); // the user's file, not the copy

    form.action(QStringLiteral("pageSize1"))->trigger();
    ASSERT_TRUE(form.autosaveNow());
    // A copy remembers the file it belongs to, so that a restore can put the path back. After the
    // save this is the new path; the same copy file is used again for the second autosave.
    EXPECT_EQ(form.autosave()->originalPath(), path);
    dialogs.queueButton(dialogs::Button::No);
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(QFileInfo::exists(copy));
}

// Run only as the child editor of the next test: it changes a frame, waits
// for its autosave and then waits to be killed.
TEST(EditorAutosaveChild, ChangesAFrameAndWaitsToBeKilled)
{
    // In an ordinary run of all tests the variable is missing and this test is skipped. Without
    // the skip it would wait for two minutes for a kill that never comes.
    if (!qEnvironmentVariableIsSet("LMF_AUTOSAVE_CHILD"))
        GTEST_SKIP() << "runs as the child of KillingTheEditorLeavesACopyTheNextStartRestores";
    const QString programFolder = qEnvironmentVariable("LMF_AUTOSAVE_CHILD");
    dialogs::ScriptedDialogService dialogs;
    EditorForm form(programFolder, &dialogs);
    form.show();
    form.startUp(qEnvironmentVariable("LMF_AUTOSAVE_PROJECT"));
    // Shortens the wait before the copy is written, so that the parent does not have to sit
    // through the normal interval.
    form.setAutosaveInterval(100);
    const QString id = insertTopFrame(form);
    selectInMenu(form, id);
    QWidget *view = pageWidget(form);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.browser().document().element(id).style(QStringLiteral("top")) == "30px"; },
                                10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.autosave()->hasCopy(); }, 10000));
    // The parent searches its child's output for this word and takes the rest of the line as the
    // frame's id. The line is printed only after hasCopy() is true, so reading it means that a
    // kill can no longer come too early.
    std::printf("AUTOSAVED %s\n", qPrintable(id));
    // Output to a pipe is held in a buffer, and a killed process never writes that out. Without
    // the flush the parent would wait for a line that is lost.
    std::fflush(stdout);
    QTest::qWait(120000);
}

TEST(EditorAutosave, KillingTheEditorLeavesACopyTheNextStartRestores)
{
    QTemporaryDir work;
    const QString programFolder = work.filePath(QStringLiteral("program"));
    // Fills a folder at a path this test chooses, because the child and both later forms must use
    // the same program folder although they live in different processes.
    ProgramFolder::fill(programFolder);
    const QString project = copyProject(work.path(), QStringLiteral("tour.tpr"));
    QFile original(project);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray before = original.readAll();
    original.close();

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LMF_AUTOSAVE_CHILD"), programFolder);
    env.insert(QStringLiteral("LMF_AUTOSAVE_PROJECT"), project);
    child.setProcessEnvironment(env);
    // Starts this same test program again, limited by the filter to the child test. Its
    // environment is this process's own with two variables added, so the temporary data folder is
    // shared.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=EditorAutosaveChild.ChangesAFrameAndWaitsToBeKilled")});
    QString output;
    const bool saved = QTest::qWaitFor([&] {
        output += QString::fromLocal8Bit(child.readAllStandardOutput());
        // The wait also ends when the child stops by itself, so a crash at its start is reported
        // at once with its output and not after the full time limit.
        return output.contains(QLatin1String("AUTOSAVED")) || child.state() == QProcess::NotRunning;
    }, 120000);
    child.kill(); // SIGKILL: no close, no clean-up
    child.waitForFinished(10000);
    ASSERT_TRUE(saved && output.contains(QLatin1String("AUTOSAVED")))
        << output.toStdString() << child.readAllStandardError().toStdString();
    // Cuts out the text between the marker and the end of its line. From "AUTOSAVED
    // frame#User_Defined_Frame_9" this leaves "frame#User_Defined_Frame_9", and the trim removes a
    // carriage return if there is one.
    const QString id = output.section(QStringLiteral("AUTOSAVED "), 1).section(QLatin1Char('\n'), 0, 0).trimmed();

    // The user's file is untouched; the next start offers the copy.
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(original.readAll(), before);
    original.close();
    dialogs::ScriptedDialogService dialogs;
    // Answers the restore question of the start-up below. It is queued before the form exists
    // because the question is asked inside startUp().
    dialogs.queueButton(dialogs::Button::Yes);
    EditorForm form(programFolder, &dialogs);
    form.show();
    form.startUp(QString());
    ASSERT_EQ(dialogs.prompts().size(), 1);
    EXPECT_EQ(dialogs.prompts().first().kind, dialogs::ScriptedDialogService::Kind::YesNoCancel);
    EXPECT_TRUE(dialogs.prompts().first().text.contains(QLatin1String("Restore the unsaved project from its last autosave?")));
    EXPECT_TRUE(dialogs.prompts().first().text.contains(project));
    // The child moved the frame down once with Shift, from 20 to 30, and the user's file never had
    // this frame. The value can therefore only come from the recovery copy.
    EXPECT_EQ(form.browser().document().element(id).style(QStringLiteral("top")), "30px");
    EXPECT_EQ(form.state().projectPath, project);
    EXPECT_EQ(form.windowTitle(), "Lumaform Template Editor - " + project);
    EXPECT_TRUE(form.state().hasUnsavedChanges());

    // Saved: the copy is gone and a later start asks nothing.
    form.saveProject();
    EXPECT_FALSE(form.autosave()->hasCopy());
    dialogs::ScriptedDialogService later;
    EditorForm next(programFolder, &later);
    next.startUp(QString());
    EXPECT_TRUE(later.prompts().isEmpty());
}

TEST(EditorCommandLine, EngineAndQtOptionsAreNoPartOfTheProjectPath)
{
    struct Row { QStringList arguments; const char *path; };
    // The remaining words are joined by one blank, and quotes are kept: the two halves of a quoted
    // path become one quoted string, which startUp() later strips. Options are dropped wherever
    // they stand, and --webEngineArgs drops every word after it as well.
    const Row rows[] = {
        {{}, ""},
        {{"/w/tour.tpr"}, "/w/tour.tpr"},
        {{"\"/w/my", "tour.tpr\""}, "\"/w/my tour.tpr\""},
        {{"--disable-gpu", "/w/tour.tpr", "--remote-debugging-port=9222"}, "/w/tour.tpr"},
        {{"/w/tour.tpr", "--webEngineArgs", "single-process", "x"}, "/w/tour.tpr"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(projectPathFromArguments(row.arguments), QLatin1String(row.path)) << row.arguments.join(' ').toStdString();
}

TEST(EditorFormPanels, PanelsStayOnTheScreenBesideAMaximisedWindow)
{
    ProgramFolder folder;
    dialogs::ScriptedDialogService dialogs;
    EditorForm form(folder.path(), &dialogs);
    // Maximised before start-up, so there is no free room beside the window when the panels are
    // placed. They have to go over the window to stay inside the screen.
    form.showMaximized();
    form.startUp(QString());
    const QRect screen = form.screen()->availableGeometry();
    QWidget *text = form.panels().textPanel();
    QWidget *frame = form.panels().framePanel();
    for (QWidget *panel : {text, frame}) {
        ASSERT_TRUE(panel->isVisible()) << panel->objectName().toStdString();
        // frameGeometry() includes the title bar and borders, so a panel whose content fits but
        // whose title bar is off the screen fails too. The available area leaves out docks and
        // bars of the desktop.
        EXPECT_TRUE(screen.contains(panel->frameGeometry()))
            << panel->objectName().toStdString() << " at " << panel->frameGeometry().x() << ","
            << panel->frameGeometry().y() << " " << panel->frameGeometry().width() << "x"
            << panel->frameGeometry().height();
    }
    EXPECT_EQ(frame->width(), text->width());
}

namespace {

void copyTree(const QString &from, const QString &to)
{
    // The target folder must exist before the files, because QFile::copy creates no folders. A
    // failed assertion leaves only this level of the recursion, but it still marks the running
    // test as failed.
    QDir().mkpath(to);
    const QDir source(from);
    for (const QFileInfo &entry : source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        if (entry.isDir())
            copyTree(entry.filePath(), target);
        else
            ASSERT_TRUE(QFile::copy(entry.filePath(), target)) << target.toStdString();
    }
}

// Loads every image source and background of the page afresh and reports
// "loaded/total failed-urls" once all have answered.
const char kImageProbe[] = R"js((function () {
    var urls = [];
    for (var i = 0; i < document.images.length; ++i)
        urls.push(document.images[i].src);
    var all = document.querySelectorAll('*');
    for (var j = 0; j < all.length; ++j) {
        var m = /url\("?(.*?)"?\)/.exec(getComputedStyle(all[j]).backgroundImage);
        if (m)
            urls.push(m[1]);
    }
    window.__imageProbe = {total: urls.length, loaded: 0, failed: []};
    urls.forEach(function (u) {
        var image = new Image();
        image.onload = function () {
            if (image.naturalWidth > 0) window.__imageProbe.loaded++; else window.__imageProbe.failed.push(u);
        };
        image.onerror = function () { window.__imageProbe.failed.push(u); };
        image.src = u;
    });
    return urls.length;
})())js";

} // namespace

// A program folder whose path holds characters that mean something in a URL
// still shows every image, and a project saved from it is the same file as
// one saved from an ordinary folder, also after a reopen.
TEST(EditorFormProgramFolder, AFolderWithUrlCharactersShowsEveryImageAndSavesTheSameFile)
{
    QTemporaryDir base;
    const QString resources = QStringLiteral(LMF_TEST_DATA_DIR "/../../../resources");
    QMap<QString, QByteArray> saved;
    // The second name is chosen for its characters: in a URL "#" starts a fragment, "?" starts a
    // query, "%" starts an escape, and the quote can end a quoted style value. A path pasted
    // unescaped into an address would lose its tail or point elsewhere.
    for (const QString &name : {QStringLiteral("plain"), QStringLiteral("it's #1 ?50%")}) {
        SCOPED_TRACE(name.toStdString());
        const QString program = base.filePath(name);
        copyTree(resources + QStringLiteral("/images"), program + QStringLiteral("/images"));
        copyTree(resources + QStringLiteral("/default"), program + QStringLiteral("/default"));
        dialogs::ScriptedDialogService dialogs;
        EditorForm form(program, &dialogs);
        form.show();
        form.startUp(QString());
        ASSERT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().first().toStdString();
        browser::Document &doc = form.browser().document();

        // Every <img> of the page, the grid's and the frames' backgrounds.
        const int total = doc.evaluateInPage(QString::fromLatin1(kImageProbe)).toInt();
        EXPECT_GT(total, 30);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return doc.evaluateInPage(QStringLiteral("__imageProbe.loaded + __imageProbe.failed.length")).toInt() == total;
        }, 10000));
        EXPECT_EQ(doc.evaluateInPage(QStringLiteral("__imageProbe.failed.join(' ')")).toString(), QString());
        EXPECT_EQ(doc.evaluateInPage(QStringLiteral("__imageProbe.loaded")).toInt(), total);
        // The probe loaded fresh copies, which says nothing about the elements themselves. This
        // counts the page's own images that have not finished or have no width, and wants none.
        EXPECT_EQ(doc.evaluateInPage(QStringLiteral(
                                         "Array.prototype.filter.call(document.images, function (i) {"
                                         " return !(i.complete && i.naturalWidth > 0); }).length"))
                      .toInt(),
                  0);

        // A frame given the viewer's look takes a program-folder image, which
        // the writer copies and records by its plain name.
        const QString viewerImage = doc.element(QStringLiteral("frame#Viewer")).style(QStringLiteral("backgroundImage"));
        ASSERT_TRUE(viewerImage.startsWith(QLatin1String("url("))) << viewerImage.toStdString();
        doc.element(QStringLiteral("frame#Floorplan")).setStyle(QStringLiteral("backgroundImage"), viewerImage);

        QTemporaryDir work;
        const QString first = QDir(work.path()).filePath(QStringLiteral("tour.tpr"));
        dialogs.queuePath(first);
        form.saveProject();
        ASSERT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().first().toStdString();
        QFile firstFile(first);
        ASSERT_TRUE(firstFile.open(QIODevice::ReadOnly));
        const QByteArray bytes = firstFile.readAll();
        // The stored form of "tour_images\image.jpg".
        EXPECT_TRUE(bytes.contains(",tour%95images%92image%46jpg,")) << bytes.toStdString();
        // The copy goes into a folder named after the project file: tour.tpr gets tour_images. A
        // size above zero shows that the image was really read from the folder with the unusual
        // name.
        EXPECT_TRUE(QFileInfo(work.filePath(QStringLiteral("tour_images/image.jpg"))).size() > 0);
        saved.insert(name, bytes);

        // Reopened and saved again: the same bytes.
        dialogs.queuePath(first);
        form.openProject();
        ASSERT_EQ(form.state().projectPath, first);
        const QString second = QDir(work.path()).filePath(QStringLiteral("again.tpr"));
        dialogs.queuePath(second);
        form.saveProjectAs();
        QFile secondFile(second);
        ASSERT_TRUE(secondFile.open(QIODevice::ReadOnly));
        // The stored text holds the image folder's name, which follows the project's name, so
        // "tour" has to become "again" before comparing. In the stored form 95 is the decimal code
        // of the underscore. replace() changes its object, hence the copy of the bytes.
        EXPECT_EQ(secondFile.readAll().toStdString(), QByteArray(bytes).replace("tour%95images", "again%95images").toStdString());
    }
    // The images and default files are the same in both folders, so any difference between the two
    // saved files would have to come from the folder's name leaking into the project.
    EXPECT_EQ(saved.value(QStringLiteral("plain")).toStdString(), saved.value(QStringLiteral("it's #1 ?50%")).toStdString());
}

TEST(EditorCommandLine, FileUrlsBecomePathsAndOtherUrlsAreRefused)
{
    struct Row { const char *text; const char *path; bool refused; };
    // Plain paths pass unchanged. File URLs are accepted with no host or with localhost, in any
    // letter case, and are percent-decoded; a bare "#" stays part of the name. Another host, no
    // path, an encoded null character or another scheme is refused.
    const Row rows[] = {
        {"/w/tour.tpr", "/w/tour.tpr", false},
        {"tour.tpr", "tour.tpr", false},
        {"file:///w/my%20tour.tpr", "/w/my tour.tpr", false},
        {"FILE:///w/t.tpr", "/w/t.tpr", false},
        {"file://localhost/w/t.tpr", "/w/t.tpr", false},
        {"file:/w/t.tpr", "/w/t.tpr", false},
        {"file:///w/it's%20%231%20%3F50%25.tpr", "/w/it's #1 ?50%.tpr", false},
        {"file:///w/a#b.tpr", "/w/a#b.tpr", false},
        {"file:///w/zo%C3%AB.tpr", "/w/zoë.tpr", false},
        {"file://server/share/t.tpr", "", true},
        {"file://", "", true},
        {"file:///w/a%00b.tpr", "", true},
        {"http://example.org/t.tpr", "", true},
        {"sftp://host/w/t.tpr", "", true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        QString error;
        // The table is UTF-8 text, and the row with "zoë" depends on both sides being decoded as
        // such: %C3%AB is the two-byte form of that letter. A refused address must give an empty
        // path together with an error that quotes it.
        EXPECT_EQ(localProjectPath(QString::fromUtf8(row.text), &error), QString::fromUtf8(row.path));
        EXPECT_EQ(!error.isEmpty(), row.refused) << error.toStdString();
        if (row.refused) {
            EXPECT_TRUE(error.contains(QString::fromUtf8(row.text)));
        }
    }
}

// A project handed over as a URL by a file manager opens; an address that is
// no local file leaves one message and a New Project.
TEST(EditorFormStartUp, AFileUrlOpensItsProjectAndOtherUrlsAreRefused)
{
    QTemporaryDir work;
    QDir(work.path()).mkpath(QStringLiteral("my projects #2"));
    const QString path = copyProject(work.path() + QStringLiteral("/my projects #2"), QStringLiteral("tour one.tpr"));
    {
        ProgramFolder folder;
        dialogs::ScriptedDialogService dialogs;
        EditorForm form(folder.path(), &dialogs);
        // Full encoding turns the blanks into %20 and the "#" of the folder name into %23, as a
        // file manager would send them. Start-up must undo this to reach the same path that the
        // title then shows.
        form.startUp(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
        EXPECT_TRUE(dialogs.messages().isEmpty());
        EXPECT_EQ(form.state().projectPath, path);
        EXPECT_EQ(form.windowTitle(), "Lumaform Template Editor - " + path);
    }
    {
        ProgramFolder folder;
        dialogs::ScriptedDialogService dialogs;
        EditorForm form(folder.path(), &dialogs);
        form.startUp(QStringLiteral("https://example.org/tour.tpr"));
        ASSERT_EQ(dialogs.messages().size(), 1);
        EXPECT_TRUE(dialogs.messages().first().contains(QLatin1String("https://example.org/tour.tpr")));
        EXPECT_TRUE(form.state().projectPath.isEmpty());
        EXPECT_EQ(form.selectMenu()->actions().size(), 25);
    }
}

// One data folder, named like the settings file, and the manual names it.
TEST(EditorDataFolder, RecoveryCopiesLiveInTheDataFolderTheManualNames)
{
    // This is the temporary folder set for the whole run. It must not be empty, or the expected
    // paths below would be built from nothing.
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    ASSERT_FALSE(data.isEmpty());
    EXPECT_EQ(Autosave::dataFolder(), data + QStringLiteral("/lmf/lmf_template_editor"));
    EXPECT_EQ(Autosave::defaultFolder(), Autosave::dataFolder() + QStringLiteral("/recovery"));
    QFile manual(QStringLiteral(LMF_TEST_DATA_DIR "/../../../docs/man/lmf_template_editor.1"));
    ASSERT_TRUE(manual.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(manual.readAll());
    EXPECT_TRUE(text.contains(QLatin1String("$XDG_DATA_HOME/lmf/lmf_template_editor/recovery/")));
    EXPECT_FALSE(text.contains(QLatin1String("~/.local/share/lmf_template_editor/")));
}

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    // The parent folders are made as needed, so a test can name a file deep inside a folder that
    // does not exist yet. The file is closed on return, which puts its bytes on disk for the code
    // under test.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty. The tests compare with text that is not empty,
    // so one comparison covers both that the file exists and what it holds.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(EditorDataFolder, CopiesInTheEarlierFolderMoveWithTheirImagesAndNotes)
{
    EXPECT_EQ(Autosave::earlierFolder(),
              qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Lumaform Template Editor/recovery"));
    QTemporaryDir work;
    const QString parent = work.filePath(QStringLiteral("Old Name"));
    const QDir from(parent + QStringLiteral("/recovery"));
    const QDir to(work.filePath(QStringLiteral("lmf/lmf_template_editor/recovery")));
    // Slot 1 is taken in the new folder by a copy of today's editor.
    writeFile(to.filePath(QStringLiteral("slot-1.tpr")), "today's copy");
    // A copy's records name its image folder, and that name carries the slot number. When the copy
    // moves to another slot, the text inside has to change with it, or its images would not be
    // found.
    writeFile(from.filePath(QStringLiteral("slot-1.tpr")), "frame#A,slot-1_images\\a.gif,1\r\n");
    writeFile(from.filePath(QStringLiteral("slot-1.path")), "/projects/tour.tpr");
    writeFile(from.filePath(QStringLiteral("slot-1_images/a.gif")), "GIF89a");
    writeFile(from.filePath(QStringLiteral("slot-3.tpr")), "third");
    // Slot 2 belongs to an earlier editor that still runs.
    writeFile(from.filePath(QStringLiteral("slot-2.tpr")), "running");
    // Held by pointer so that the lock can be given up in the middle of the test. While it is
    // held, slot 2 looks like one that a running editor uses, and its copy must stay where it is.
    auto running = std::make_unique<QLockFile>(from.filePath(QStringLiteral("slot-2.lock")));
    ASSERT_TRUE(running->tryLock(0));

    EXPECT_TRUE(Autosave::adoptCopies(from.path(), to.path()).isEmpty());
    EXPECT_EQ(readFile(to.filePath(QStringLiteral("slot-1.tpr"))), "today's copy");
    // The clash took the first free number; the copy names its moved images.
    EXPECT_EQ(readFile(to.filePath(QStringLiteral("slot-2.tpr"))), "frame#A,slot-2_images\\a.gif,1\r\n");
    EXPECT_EQ(readFile(to.filePath(QStringLiteral("slot-2.path"))), "/projects/tour.tpr");
    EXPECT_EQ(readFile(to.filePath(QStringLiteral("slot-2_images/a.gif"))), "GIF89a");
    // Slot 3 was free in the new folder, so this copy keeps its number. The old slot 1 went to 2,
    // as 1 was taken, and slots 1 to 3 are now all in use.
    EXPECT_EQ(readFile(to.filePath(QStringLiteral("slot-3.tpr"))), "third");
    EXPECT_FALSE(from.exists(QStringLiteral("slot-1.tpr")));
    EXPECT_FALSE(from.exists(QStringLiteral("slot-1_images")));
    EXPECT_EQ(readFile(from.filePath(QStringLiteral("slot-2.tpr"))), "running");

    // Once that editor has ended, its copy follows and the old folders go.
    running.reset();
    EXPECT_TRUE(Autosave::adoptCopies(from.path(), to.path()).isEmpty());
    // The old slot 2 now finds 1, 2 and 3 occupied and takes 4. With that the old folder is empty,
    // and both it and its parent are removed.
    EXPECT_EQ(readFile(to.filePath(QStringLiteral("slot-4.tpr"))), "running");
    EXPECT_FALSE(QFileInfo::exists(parent));
    // Nothing to adopt: nothing changes.
    EXPECT_TRUE(Autosave::adoptCopies(from.path(), to.path()).isEmpty());
    // The five files are the copies in slots 1 to 4 and the path note of slot 2. The image folder
    // is not counted because only files are listed, and a lock file left behind would make the
    // number wrong.
    EXPECT_EQ(QDir(to).entryList(QDir::Files).size(), 5);
}

TEST(EditorDataFolder, TheStartOffersACopyAnEarlierVersionLeft)
{
    QTemporaryDir work;
    ProgramFolder folder;
    const QString project = copyProject(work.path(), QStringLiteral("tour.tpr"));
    // Lies under this run's temporary data folder, so the test can put a copy there exactly where
    // a start will look, without touching real recovery copies.
    const QDir earlier(Autosave::earlierFolder());
    ASSERT_TRUE(QDir().mkpath(earlier.path()));
    ASSERT_TRUE(QFile::copy(project, earlier.filePath(QStringLiteral("slot-1.tpr"))));
    // The note beside the copy holds the path of the project it was made from. The question quotes
    // that path, and after the restore it becomes the project's path again.
    writeFile(earlier.filePath(QStringLiteral("slot-1.path")), project.toUtf8());

    dialogs::ScriptedDialogService dialogs;
    dialogs.queueButton(dialogs::Button::Yes);
    EditorForm form(folder.path(), &dialogs);
    form.show();
    form.startUp(QString());
    ASSERT_EQ(dialogs.prompts().size(), 1);
    EXPECT_TRUE(dialogs.prompts().first().text.contains(project));
    EXPECT_EQ(form.state().projectPath, project);
    EXPECT_TRUE(form.state().hasUnsavedChanges());
    // The copy has been moved over, and nothing else was in the folder, so the folder itself must
    // be gone and cannot bring the question up again.
    EXPECT_FALSE(earlier.exists());
    // This test has no fixture to tidy up after it. The restored project is still unsaved, so its
    // copy would otherwise remain in the shared folder and be offered to the next form that
    // starts.
    form.autosave()->removeCopy(true);
}
