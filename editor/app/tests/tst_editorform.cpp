#include "consolewindow.h"
#include "editorform.h"
#include "keycommands.h"
#include "scripteddialogservice.h"
#include "webbrowser.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace lmf;
using namespace lmf::editor;

namespace {

// A program folder with the images the editor page and the menus look for.
class ProgramFolder
{
public:
    explicit ProgramFolder(const QStringList &libraries = {QStringLiteral("black_glass"), QStringLiteral("silver_line")})
    {
        QDir root(m_dir.path());
        root.mkpath(QStringLiteral("images/buttons"));
        root.mkpath(QStringLiteral("default"));
        for (const QString &library : libraries)
            root.mkpath(QStringLiteral("images/buttons/") + library);
        QImage icon(15, 15, QImage::Format_RGB32);
        icon.fill(Qt::gray);
        for (const char *name : {"grid.gif", "gridWhite.gif", "gridBlack.gif", "ico_move.gif", "ico_scaley.gif", "ico_scalex.gif"})
            icon.save(root.filePath(QStringLiteral("images/") + QLatin1String(name)), "PNG");
    }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

class EditorFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form.show();
        form.startUp(QString());
    }
    QString style(const QString &id, const char *name)
    {
        return form.browser().document().element(id).style(QLatin1String(name));
    }
    QStringList menuCaptions(QMenu *menu)
    {
        QStringList captions;
        for (QAction *item : menu->actions())
            captions << (item->isSeparator() ? QStringLiteral("-") : item->text());
        return captions;
    }
    QMenu *topMenu(const QString &caption)
    {
        for (QAction *item : form.menuBar()->actions())
            if (item->text() == caption)
                return item->menu();
        return nullptr;
    }

    ProgramFolder folder;
    dialogs::ScriptedDialogService dialogs;
    EditorForm form{folder.path(), &dialogs};
};

} // namespace

TEST_F(EditorFormTest, MenusCarryTheirCaptionsShortcutsAndStartStates)
{
    EXPECT_EQ(form.windowTitle(), "Lumaform Template Editor");
    EXPECT_EQ(menuCaptions(topMenu(QStringLiteral("File"))),
              (QStringList{"New Project", "Open Project...", "-", "Save Project", "Save Project As...", "-",
                           "Import Template CSS", "Export Template", "-", "Button Library", "-", "Quit"}));
    EXPECT_EQ(menuCaptions(topMenu(QStringLiteral("Edit"))),
              (QStringList{"Insert New Frame", "Undo", "-", "Cut", "Copy", "Paste", "Paste Special", "Page Preferences"}));
    EXPECT_EQ(menuCaptions(topMenu(QStringLiteral("View"))),
              (QStringList{"Text Properties", "Frame Properties", "Grid", "Grid Color", "Snap to Grid", "Preview", "-",
                           "Page Size", "Browser Guides", "Show Console"}));
    EXPECT_EQ(menuCaptions(topMenu(QStringLiteral("Help"))),
              (QStringList{"Template Developer Help", "About Template Developer"}));

    struct Row { const char *name; const char *shortcut; bool visible; bool enabled; bool checked; };
    const Row rows[] = {
        {"open_template_proj_menu", "Ctrl+O", true, true, false},
        {"file_save", "Ctrl+S", true, true, false},
        {"quit", "Ctrl+Q", true, true, false},
        {"importCss", "", false, false, false}, // hidden items cannot be chosen
        {"insertFrame", "", false, false, false},
        {"menu_undo", "Ctrl+Z", true, true, false},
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
        ASSERT_NE(item, nullptr) << row.name;
        EXPECT_EQ(item->shortcut().toString(), QLatin1String(row.shortcut)) << row.name;
        EXPECT_EQ(item->isVisible(), row.visible) << row.name;
        EXPECT_EQ(item->isEnabled(), row.enabled) << row.name;
        EXPECT_EQ(item->isChecked(), row.checked) << row.name;
    }
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(form.action(QStringLiteral("pageSize%1").arg(i))->isChecked());
}

TEST_F(EditorFormTest, PageSizesSetTheOutlineAndTheGuide)
{
    form.action(QStringLiteral("pageSize4"))->trigger();
    EXPECT_EQ(style(QStringLiteral("pageSize"), "width"), "1280px");
    EXPECT_EQ(style(QStringLiteral("pageSize"), "height"), "720px");
    EXPECT_EQ(style(QStringLiteral("workArea"), "width"), "1131px");
    EXPECT_EQ(style(QStringLiteral("workArea"), "height"), "552px");
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(form.action(QStringLiteral("pageSize%1").arg(i))->isChecked(), i == 4);

    form.applyPageSizeForWidth(900); // no such size: nothing changes
    EXPECT_EQ(style(QStringLiteral("pageSize"), "width"), "1280px");
    form.applyPageSizeForWidth(640);
    EXPECT_EQ(style(QStringLiteral("workArea"), "height"), "300px");
    EXPECT_TRUE(form.action(QStringLiteral("pageSize0"))->isChecked());
}

TEST_F(EditorFormTest, GridColourGridAndGuidesToggle)
{
    form.action(QStringLiteral("gridColorWhite"))->trigger();
    EXPECT_EQ(style(QStringLiteral("grid"), "backgroundImage"), "url(" + folder.path() + "/images/gridWhite.gif)");
    EXPECT_FALSE(form.action(QStringLiteral("gridColorGrey"))->isChecked());
    EXPECT_TRUE(form.action(QStringLiteral("gridColorWhite"))->isChecked());

    QAction *grid = form.action(QStringLiteral("viewGrid"));
    grid->trigger();
    EXPECT_EQ(style(QStringLiteral("grid"), "visibility"), "hidden");
    EXPECT_FALSE(grid->isChecked());
    form.toggleGrid(); // the Ctrl+G key command
    EXPECT_EQ(style(QStringLiteral("grid"), "visibility"), "visible");
    EXPECT_TRUE(grid->isChecked());

    QAction *guides = form.action(QStringLiteral("browserGuides"));
    guides->trigger();
    EXPECT_EQ(style(QStringLiteral("workArea"), "visibility"), "hidden");
    EXPECT_FALSE(guides->isChecked());
    guides->trigger();
    EXPECT_EQ(style(QStringLiteral("workArea"), "visibility"), "visible");
}

TEST_F(EditorFormTest, ButtonLibrariesAreListedAndChosen)
{
    const QList<QAction *> entries = form.buttonLibraryMenu()->actions();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries.at(0)->text(), "black_glass");
    EXPECT_EQ(entries.at(1)->text(), "silver_line");
    EXPECT_TRUE(entries.at(0)->isEnabled());

    form.browser().document().callFunction(QStringLiteral("createFrame"),
                                           QStringLiteral("<div id='frame#Functions_Buttons'>old</div>"));
    entries.at(1)->trigger();
    EXPECT_EQ(form.state().buttonLibrary, "silver_line");
    EXPECT_TRUE(form.browser().document().element(QStringLiteral("frame#Functions_Buttons")).innerHTML()
                    .contains(QLatin1String("/images/buttons/silver_line/e_email.gif")));
    EXPECT_FALSE(entries.at(1)->isChecked());
    EXPECT_EQ(form.state().actionCount, 0);
}

TEST(EditorFormLibraries, NoLibraryFoldersLeaveOneDisabledEntry)
{
    ProgramFolder folder{QStringList()};
    dialogs::ScriptedDialogService dialogs;
    EditorForm form(folder.path(), &dialogs);
    form.startUp(QString());
    const QList<QAction *> entries = form.buttonLibraryMenu()->actions();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.at(0)->text(), "No Buttons Libraries Installed");
    EXPECT_FALSE(entries.at(0)->isEnabled());
}

TEST_F(EditorFormTest, InsertedFramesFillTheSelectMenu)
{
    QList<QAction *> entries = form.selectMenu()->actions();
    form.insertNewFrame();
    form.insertNewFrame();
    entries = form.selectMenu()->actions();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries.at(0)->text(), "User Defined Frame 9");
    EXPECT_EQ(entries.at(1)->text(), "User Defined Frame 10");
    const QString id = QStringLiteral("frame#User_Defined_Frame_10");
    EXPECT_EQ(style(id, "width"), "300px");
    EXPECT_EQ(style(id, "border"), "1px solid #000000");
    EXPECT_EQ(style(id, "zIndex"), "2");
    EXPECT_EQ(form.state().actionCount, 0);

    entries.at(1)->trigger();
    EXPECT_EQ(form.state().selectedId, id);
    EXPECT_TRUE(entries.at(1)->isChecked());
    EXPECT_FALSE(entries.at(0)->isChecked());
    EXPECT_EQ(style(QStringLiteral("editFrame"), "visibility"), "visible");

    form.tickSelectMenu(QStringLiteral("frame#User_Defined_Frame_9"));
    EXPECT_TRUE(entries.at(0)->isChecked());
    EXPECT_FALSE(entries.at(1)->isChecked());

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
    EXPECT_TRUE(form.console()->text().endsWith(QLatin1String("hello\r\nworld\r\n")));
    EXPECT_FALSE(form.console()->isVisible());
    form.action(QStringLiteral("menuShowConsole"))->trigger();
    EXPECT_TRUE(form.console()->isVisible());
    QTest::keyClick(form.console(), Qt::Key_F6);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(form.console(), nullptr);
    form.printout(QStringLiteral("again"));
    EXPECT_EQ(form.console()->text(), "again\r\n");
}

TEST_F(EditorFormTest, ClosingWithUnsavedChangesAsks)
{
    form.state().actionCount = 2;
    dialogs.queueButton(dialogs::Button::Cancel);
    EXPECT_FALSE(form.close());
    ASSERT_EQ(dialogs.prompts().size(), 1);
    EXPECT_EQ(dialogs.prompts().last().text, "Save Current Project?");
    EXPECT_EQ(dialogs.prompts().last().title, "");

    dialogs.queueButton(dialogs::Button::Yes); // then the save dialog is cancelled
    dialogs.queuePath(QString());
    EXPECT_FALSE(form.close());
    EXPECT_EQ(form.state().actionCount, 2);

    dialogs.queueButton(dialogs::Button::No);
    EXPECT_TRUE(form.close());
}

TEST(KeyCommands, TheTableMapsKeysAndShiftStates)
{
    struct Row { int key, shift; KeyCommand command; };
    const Row rows[] = {
        {37, 0, KeyCommand::LeftMinus1}, {39, 1, KeyCommand::LeftPlus10}, {40, 0, KeyCommand::TopPlus1},
        {83, 2, KeyCommand::SaveProject}, {90, 2, KeyCommand::Undo}, {78, 2, KeyCommand::NewProject},
        {219, 2, KeyCommand::OrderDown}, {221, 3, KeyCommand::BringFront}, {74, 3, KeyCommand::FixQuirk},
        {74, 2, KeyCommand::None}, {83, 0, KeyCommand::None}, {0, 1, KeyCommand::None}, {37, 3, KeyCommand::None},
    };
    for (const Row &row : rows)
        EXPECT_EQ(keyCommandFor(row.key, row.shift), row.command) << row.key << "," << row.shift;
    EXPECT_EQ(pageSizeIndexForWidth(1152), 3);
    EXPECT_EQ(pageSizeIndexForWidth(900), -1);
}
