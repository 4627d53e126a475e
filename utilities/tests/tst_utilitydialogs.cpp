// The dialog members, answered through the utility dialogs.
#include "utilitiestest.h"

#include "automationbridge.h"
#include "drivefolderlist.h"
#include "lmfsavedlg.h"
#include "vbscriptengine.h"

#include "qtutilitydialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace av = lmf::automation;

namespace lmf::utilities::test {

namespace {

// Gives each test its own scripted dialogs, temporary folder and utilities object. A test queues
// its answers first, then calls a member by name, then looks at the result and at the prompts that
// were recorded.
class UtilityDialogsTest : public testing::Test
{
protected:
    // A failed ASSERT here keeps the test body from running, while TearDown still runs and clears
    // the dialogs.
    void SetUp() override
    {
        registerUtilities();
        dialogs::setUtilityDialogs(&m_dialogs);
        ASSERT_TRUE(m_dir.isValid());
        // The expected results are compared as text, so the root must not carry a trailing or
        // doubled separator.
        m_root = QDir::cleanPath(m_dir.path());
        ASSERT_TRUE(QDir(m_root).mkpath(QStringLiteral("Projects/Tour")));
        m_projects = m_root + QStringLiteral("/Projects");
        // The object under test is made directly; the registry is still needed for the common
        // dialog and for scripts that use CreateObject.
        m_utils = std::make_shared<LmfSystemUtilities>();
    }
    // m_dialogs goes away with the fixture, so the global pointer to it must be cleared first.
    void TearDown() override { dialogs::setUtilityDialogs(nullptr); }

    // Goes through the dispatch by name, as a script would, so argument conversion and raised
    // errors are tested along with the member itself.
    av::Result<av::Variant> call(const char *member, std::initializer_list<av::Variant> args)
    {
        return m_utils->call(QString::fromLatin1(member), args);
    }
    // Unwraps a result that should have succeeded. An error is recorded as a failure, so the empty
    // text returned then can't pass for a cancelled dialog. A value that has no text form gives a
    // marker, which differs from the empty text as well.
    QString text(const av::Result<av::Variant> &r)
    {
        EXPECT_TRUE(r.ok()) << (r.ok() ? std::string() : r.error().description.toStdString());
        return r.ok() ? r.value().toString().valueOr(QStringLiteral("<no text>")) : QString();
    }
    // A form answer: optionally works the form, then presses OK or Cancel.
    void answerForm(bool ok, std::function<void(LmfSaveDlg &)> work = {})
    {
        // The lambda runs later, while the member has its form open, so ok and work are copied.
        // Whatever work itself captures by reference must live until then. The cast is unchecked
        // and holds only when the next form is an LmfSaveDlg.
        m_dialogs.queueForm([ok, work](QDialog &d) {
            auto &form = static_cast<LmfSaveDlg &>(d);
            if (work)
                work(form);
            (ok ? form.okButton() : form.cancelButton())->click();
        });
    }

    // Declared before m_utils and therefore destroyed after it.
    EchoingDialogs m_dialogs;
    QTemporaryDir m_dir;
    QString m_root;
    QString m_projects;
    std::shared_ptr<LmfSystemUtilities> m_utils;
};

TEST_F(UtilityDialogsTest, ShowDlgAnswersLocationAndTitle)
{
    struct Row
    {
        const char *name;
        QString title;
        std::function<void(LmfSaveDlg &)> work;
        QString result;
    };
    // The row lambdas capture this copy by value; a member can't be captured by its name alone.
    const QString projects = m_projects;
    // Choosing the root gives /Tour and not //Tour, because "/" already ends with a separator. The
    // drive row emits the list's signal itself, so it tests that the folder follows the drive. In
    // the last row the title is added below the chosen folder, even though both are called Tour.
    const Row rows[] = {
        {"title given", QStringLiteral("Tour"), {}, projects + QStringLiteral("/Tour|Tour")},
        {"root chosen", QStringLiteral("Tour"), [](LmfSaveDlg &f) { ASSERT_TRUE(f.dir1()->setPath(QStringLiteral("/"))); },
         QStringLiteral("/Tour|Tour")},
        {"empty title", QString(), {}, projects + QStringLiteral("|")},
        {"title typed", QStringLiteral("Tour"), [](LmfSaveDlg &f) { f.projectTitle()->setText(QStringLiteral("Other")); },
         projects + QStringLiteral("/Other|Other")},
        {"drive chosen", QStringLiteral("Tour"), [](LmfSaveDlg &f) { emit f.drive1()->driveChosen(QStringLiteral("/")); },
         QStringLiteral("/Tour|Tour")},
        {"sub-folder chosen", QStringLiteral("Tour"),
         [projects](LmfSaveDlg &f) { ASSERT_TRUE(f.dir1()->setPath(projects + QStringLiteral("/Tour"))); },
         projects + QStringLiteral("/Tour/Tour|Tour")},
    };
    for (const Row &r : rows) {
        // The answer has to be queued before the call, which returns only after the form has
        // closed.
        answerForm(true, r.work);
        EXPECT_EQ(text(call("vbShowDlg", {"New Project", m_projects, r.title})), r.result) << r.name;
    }
    EXPECT_EQ(m_dialogs.unanswered(), 0);
}

TEST_F(UtilityDialogsTest, LocationFollowsFolderAndTitle)
{
    QString seen;
    // Checks the location while the form is open, after each change and before any button is
    // pressed. The form is then cancelled, so the text has to leave through seen.
    answerForm(false, [&seen, this](LmfSaveDlg &f) {
        EXPECT_EQ(f.location(), m_projects + QStringLiteral("/Tour"));
        f.projectTitle()->setText(QString());
        EXPECT_EQ(f.location(), m_projects);
        f.dir1()->setPath(QStringLiteral("/"));
        f.projectTitle()->setText(QStringLiteral("X"));
        seen = f.location();
    });
    EXPECT_EQ(text(call("vbShowDlg", {"New Project", m_projects, "Tour"})), QString());
    // seen would still be empty if the form had never opened, so this also proves that the checks
    // above ran.
    EXPECT_EQ(seen, QStringLiteral("/X"));
}

TEST_F(UtilityDialogsTest, CancelGivesNothingAndDoesNotLeakIntoTheNextCall)
{
    // Leaves both a typed title and another folder behind, so that anything kept from a cancelled
    // form would show up in the next one.
    answerForm(false, [](LmfSaveDlg &f) {
        f.projectTitle()->setText(QStringLiteral("Typed then cancelled"));
        f.dir1()->setPath(QStringLiteral("/"));
    });
    EXPECT_EQ(text(call("vbShowDlg", {"New Project", m_projects, "Tour"})), QString());
    QString folderSeen, titleSeen;
    // Reads the fields before OK is pressed. They must hold the arguments of the second call,
    // m_root and Second, and nothing from the first.
    answerForm(true, [&](LmfSaveDlg &f) {
        folderSeen = f.folder();
        titleSeen = f.title();
    });
    EXPECT_EQ(text(call("vbShowDlg", {"New Project", m_root, "Second"})), m_root + QStringLiteral("/Second|Second"));
    EXPECT_EQ(folderSeen, m_root);
    EXPECT_EQ(titleSeen, QStringLiteral("Second"));
    // Closing the form without a button counts as Cancel.
    m_dialogs.queueForm([](QDialog &d) { d.reject(); });
    // The title Third was filled in, yet the answer is empty, just as with the Cancel button.
    EXPECT_EQ(text(call("vbShowDlg", {"New Project", m_root, "Third"})), QString());
}

TEST_F(UtilityDialogsTest, ModesChangeCaptionAndLayout)
{
    struct Row
    {
        const char *mode;
        bool titleVisible;
        // Given as x, y, width and height.
        QRect drive1, dir1; // twips
    };
    // The order of the rows matters, since the last one expects the layout left by the row before
    // it. Without the title field both lists move up by 480 twips, from 600 to 120 and from 1080
    // to 600, and the folder list grows from 2790 to 4365.
    const Row rows[] = {
        {"Open Project", false, QRect(960, 120, 3615, 315), QRect(960, 600, 3615, 4365)},
        {"New Project", true, QRect(960, 600, 3615, 315), QRect(960, 1080, 3615, 2790)},
        {"Save Project As...", true, QRect(960, 600, 3615, 315), QRect(960, 1080, 3615, 2790)},
        // Any other mode leaves the layout as the last one made it.
        {"Something Else", true, QRect(960, 600, 3615, 315), QRect(960, 1080, 3615, 2790)},
    };
    // Pixels round twips to a 15-twip grid at 96 DPI.
    const auto near = [](const QRect &a, const QRect &b) {
        // Allows one pixel of difference on each side: an inch is 1440 twips, and 1440 / 96 is 15.
        return std::abs(a.x() - b.x()) <= 15 && std::abs(a.y() - b.y()) <= 15 && std::abs(a.width() - b.width()) <= 15
               && std::abs(a.height() - b.height()) <= 15;
    };
    for (const Row &r : rows) {
        answerForm(true, [&](LmfSaveDlg &f) {
            EXPECT_EQ(f.windowTitle(), QString::fromLatin1(r.mode));
            // isVisibleTo asks whether the field would show if the form did, so the result doesn't
            // depend on the state of the window itself.
            EXPECT_EQ(f.projectTitle()->isVisibleTo(&f), r.titleVisible) << r.mode;
            EXPECT_TRUE(near(f.twipsGeometry(f.drive1()), r.drive1)) << r.mode;
            EXPECT_TRUE(near(f.twipsGeometry(f.dir1()), r.dir1)) << r.mode;
            EXPECT_TRUE(f.okButton()->isDefault());
        });
        // The result is ignored because the checks run inside the form's answer, before the call
        // returns.
        call("vbShowDlg", {QString::fromLatin1(r.mode), m_projects, "Tour"});
    }
}

TEST_F(UtilityDialogsTest, MissingFolderRaisesInShowDlgAndIsReportedBySaveAsFolder)
{
    const QString missing = m_root + QStringLiteral("/none");
    // The two members treat the same missing folder differently: vbShowDlg raises error 76, while
    // vbGetSaveAsFolder shows a message and answers with the empty text. No form answer is queued
    // for either.
    auto r = call("vbShowDlg", {"New Project", missing, "Tour"});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().vbNumber(), 76);
    EXPECT_EQ(text(call("vbGetSaveAsFolder", {missing, "Tour"})), QString());
    // One prompt for both calls: the raised error brought up no message of its own. The ASSERT
    // also guards the indexing below.
    ASSERT_EQ(m_dialogs.prompts().size(), 1);
    EXPECT_EQ(m_dialogs.prompts()[0].text, QStringLiteral("Folder '") + missing + QStringLiteral("' doesn't exist."));
    EXPECT_EQ(m_dialogs.prompts()[0].style, 0);
}

// vbGetSaveAsFolder cuts the caller's own variable for an existing project.
TEST_F(UtilityDialogsTest, SaveAsFolderChangesTheCallersVariable)
{
    QStringList captions;
    QString folder;
    // The two queued forms are used in order, the first by the call for an existing project and
    // the second by the call for a new one.
    answerForm(true, [&](LmfSaveDlg &f) {
        captions << f.windowTitle();
        folder = f.folder();
    });
    answerForm(true, [&](LmfSaveDlg &f) { captions << f.windowTitle(); });
    QStringList lines;
    vbscript::VBScriptEngine engine;
    // Out is the script's only way to report back. It appends to lines by reference, so lines is
    // declared before the engine and outlives it.
    engine.addNamedItem(QStringLiteral("Out"), av::makeFunctionObject([&lines](std::span<const av::Variant> a) -> av::Result<av::Variant> {
        lines << a[0].toString().valueOr(QString());
        return av::Variant();
    }));
    // Only the folder Tour exists; tour.xml is never created, because the file name is cut off
    // before the folder is used.
    const QString project = m_projects + QStringLiteral("/Tour/tour.xml");
    // With True the variable is cut to the folder ending in /Tour/, and the title is added to
    // that. The second call leaves out the last two arguments and is treated as a new project, so
    // its variable stays as it was. Both paths are filled in by one arg call, which doesn't search
    // inserted text for further markers.
    auto run = engine.run(QStringLiteral(R"(
        Dim u, f, r
        Set u = CreateObject("LMF.lmfSystemUtilities")
        f = "%1"
        r = u.vbGetSaveAsFolder(f, "Tour", "", True)
        Out r
        Out f
        f = "%2"
        r = u.vbGetSaveAsFolder(f, "Tour")
        Out r
        Out f
    )").arg(project, m_projects));
    ASSERT_TRUE(run.ok()) << run.error().description.toStdString();
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], m_projects + QStringLiteral("/Tour/Tour|Tour"));
    EXPECT_EQ(lines[1], m_projects + QStringLiteral("/Tour/"));
    EXPECT_EQ(lines[2], m_projects + QStringLiteral("/Tour|Tour"));
    EXPECT_EQ(lines[3], m_projects);
    EXPECT_EQ(captions, QStringList({QStringLiteral("Save Project As..."), QStringLiteral("New Project")}));
    // The form reports the folder without the separator that the caller's variable ends with.
    EXPECT_EQ(folder, m_projects + QStringLiteral("/Tour"));
}

TEST_F(UtilityDialogsTest, MessageBoxPassesStyleAndAnswersThePressedButton)
{
    m_dialogs.queueButton(7);
    // 4 asks for Yes and No, 32 for the question icon and 256 makes the second button the default.
    // The queued 7 is the answer for No.
    auto r = call("vbMessageBox", {"Title", "Question?", int16_t(4 + 32 + 256)});
    ASSERT_TRUE(r.ok());
    // The type is checked as well as the number, since a script can see the difference with
    // VarType.
    EXPECT_EQ(r.value().type(), av::VarType::Int16);
    EXPECT_EQ(r.value().integerValue(), 7);
    ASSERT_EQ(m_dialogs.prompts().size(), 1);
    EXPECT_EQ(m_dialogs.prompts()[0].text, QStringLiteral("Question?"));
    EXPECT_EQ(m_dialogs.prompts()[0].title, QStringLiteral("Title"));
    EXPECT_EQ(m_dialogs.prompts()[0].style, 4 + 32 + 256);
}

// The style is a sum of independent parts: the button set in the lowest four bits, the icon in
// steps of 16 and the default button in steps of 256.
TEST(MessageBoxStyle, DecodesButtonsIconAndDefault)
{
    using S = dialogs::MessageBoxStyle;
    struct Row
    {
        int style;
        std::vector<int> buttons;
        S::Icon icon;
        int defaultButton;
        // What closing the box without a button answers: Cancel where there is one, OK when it is
        // the only button, and 0 where neither applies.
        int closeAnswer;
    };
    // For example 3 + 32 + 256: set 3 is Yes, No and Cancel (6, 7, 2), 32 is the question icon,
    // and 256 picks the second button, so the default is 7.
    const Row rows[] = {
        {0, {1}, S::NoIcon, 1, 1},
        {1 + 16, {1, 2}, S::Critical, 1, 2},
        {2 + 512, {3, 4, 5}, S::NoIcon, 5, 0},
        {3 + 32 + 256, {6, 7, 2}, S::Question, 7, 2},
        {4 + 48 + 256, {6, 7}, S::Exclamation, 7, 0},
        {5 + 64, {4, 2}, S::Information, 4, 2},
        {6 + 768, {1}, S::NoIcon, 1, 1}, // unknown buttons and default fall back
    };
    for (const Row &r : rows) {
        const S s = S::decode(r.style);
        EXPECT_EQ(s.buttons, r.buttons) << r.style;
        EXPECT_EQ(s.icon, r.icon) << r.style;
        EXPECT_EQ(s.defaultButton, r.defaultButton) << r.style;
        EXPECT_EQ(s.closeAnswer, r.closeAnswer) << r.style;
    }
}

TEST_F(UtilityDialogsTest, SelectMultiAnswersFolderAndSortedNamesInTheirCase)
{
    const QString pics = m_root + QStringLiteral("/Pics");
    // Queued as full paths with B.JPG first. The common dialog turns them into a folder and names,
    // and the member then sorts the names, so a.jpg has to come out in front.
    m_dialogs.queueFiles({pics + QStringLiteral("/B.JPG"), pics + QStringLiteral("/a.jpg")});
    EXPECT_EQ(text(call("vbSelectMulti", {pics})), pics + QStringLiteral("|a.jpg|B.JPG"));
    m_dialogs.queueFiles({pics + QStringLiteral("/B.JPG")});
    EXPECT_EQ(text(call("vbSelectMulti", {pics})), pics + QStringLiteral("|B.JPG"));
    // Nothing is queued any more, which the scripted dialogs treat as a cancelled dialog.
    EXPECT_EQ(text(call("vbSelectMulti", {pics})), QString()); // cancelled
    ASSERT_EQ(m_dialogs.prompts().size(), 3);
    const dialogs::FileDialogRequest &req = m_dialogs.prompts()[0].file;
    EXPECT_FALSE(req.save);
    EXPECT_TRUE(req.multiSelect);
    EXPECT_EQ(req.title, QStringLiteral("Select one or more images"));
    EXPECT_EQ(req.initialDir, pics);
    EXPECT_EQ(req.defaultExt, QStringLiteral("jpg"));
    ASSERT_EQ(req.filters.size(), 1u);
    // The description and the pattern are separate values and differ here, so each has its own
    // check.
    EXPECT_EQ(req.filters[0].first, QStringLiteral("Image Files (*.jpg)"));
    EXPECT_EQ(req.filters[0].second, QStringLiteral("*.*"));
}

TEST_F(UtilityDialogsTest, GetFilenameChecksTheAnswerExists)
{
    const QString existing = m_root + QStringLiteral("/tour.xml");
    QFile f(existing);
    // Opening for writing creates the file. It stays empty, since only its existence counts.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString vanished = m_root + QStringLiteral("/gone.xml");
    m_dialogs.queueFiles({existing});
    m_dialogs.queueFiles({vanished});
    EXPECT_EQ(text(call("vbGetFilename", {m_root, "tour.xml"})), existing);
    EXPECT_EQ(text(call("vbGetFilename", {m_root, "tour.xml"})), QString());
    EXPECT_EQ(text(call("vbGetFilename", {m_root, ""})), QString()); // cancelled: no message
    // Three file dialogs and one message. The message comes right after the second dialog, hence
    // index 2 below, and the cancelled third call adds none.
    ASSERT_EQ(m_dialogs.prompts().size(), 4);
    const dialogs::FileDialogRequest &req = m_dialogs.prompts()[0].file;
    EXPECT_EQ(req.title, QStringLiteral("Open"));
    EXPECT_FALSE(req.multiSelect);
    EXPECT_EQ(req.fileName, QStringLiteral("tour.xml"));
    EXPECT_EQ(req.defaultExt, QStringLiteral("xml"));
    ASSERT_EQ(req.filters.size(), 1u);
    EXPECT_EQ(req.filters[0].first, QStringLiteral("Lumaform Files (*.xml)"));
    const auto &message = m_dialogs.prompts()[2];
    EXPECT_EQ(message.kind, dialogs::ScriptedUtilityDialogs::Kind::MessageBox);
    EXPECT_EQ(message.text, QStringLiteral("The file selected file does not exist:\r\n") + vanished);
    // 16 is the critical icon with a lone OK button.
    EXPECT_EQ(message.style, 16);
    EXPECT_EQ(message.title, QString());
}

TEST_F(UtilityDialogsTest, SaveAsFilenameAndBrowseForFolder)
{
    m_dialogs.queueFiles({m_root + QStringLiteral("/new.xml")});
    EXPECT_EQ(text(call("vbGetSaveAsFilename", {m_root, "start.xml", "Tour Files (*.xml)"})), m_root + QStringLiteral("/new.xml"));
    const dialogs::FileDialogRequest &req = m_dialogs.prompts()[0].file;
    EXPECT_TRUE(req.save);
    EXPECT_EQ(req.title, QStringLiteral("Save As"));
    EXPECT_EQ(req.fileName, QStringLiteral("start.xml"));
    // Filter numbers start at 1, so this selects filters[0], the only one.
    EXPECT_EQ(req.filterIndex, 1);
    ASSERT_EQ(req.filters.size(), 1u);
    EXPECT_EQ(req.filters[0].first, QStringLiteral("Tour Files (*.xml)"));

    m_dialogs.queueFolder(m_root);
    EXPECT_EQ(text(call("vbBrowseForFolder", {"Pick one"})), m_root);
    // No second folder was queued, so this call is cancelled and must give the empty text, not the
    // earlier folder.
    EXPECT_EQ(text(call("vbBrowseForFolder", {"Pick one"})), QString());
    EXPECT_EQ(m_dialogs.prompts()[1].text, QStringLiteral("Pick one"));
}

TEST_F(UtilityDialogsTest, MissingCommonDialogComponentRaises)
{
    av::ClassRegistry::instance().unregisterFactory(CommonDialog::kClass.clsid);
    auto r = call("vbGetFilename", {m_root, ""});
    // Registered again before the first ASSERT, which would leave the test on failure and let
    // later tests run without the component.
    registerUtilities();
    ASSERT_FALSE(r.ok());
    // 429 is the runtime's error for an object that can't be created.
    EXPECT_EQ(r.error().vbNumber(), 429);
}

// The real message box: its buttons answer the platform's codes.
TEST(QtUtilityDialogs, MessageBoxButtonsAnswerThePlatformCodes)
{
    struct Row
    {
        int style;
        int press; // a button's code, or 0 for Escape
        int answer;
        int defaultButton;
    };
    // Several rows press a button other than the default, so an answer taken from the default
    // would be noticed. In the row {3, 0, 2, 6} Escape has to answer 2, the Cancel button, while
    // Yes (6) is the default.
    const Row rows[] = {
        {0, 1, 1, 1}, {4 + 32, 7, 7, 6}, {4 + 256, 6, 6, 7}, {3, 0, 2, 6}, {2 + 16 + 512, 5, 5, 5}, {5 + 64, 4, 4, 4},
    };
    dialogs::QtUtilityDialogs dialogs;
    ASSERT_TRUE(dialogs.available());
    for (const Row &r : rows) {
        int defaultSeen = -1;
        QString titleSeen;
        // messageBox blocks in its own event loop, and the timer fires inside that loop once the
        // box is up. The locals captured by reference are still alive then, because the call
        // hasn't returned.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            titleSeen = box->windowTitle();
            // Each button carries its code in the property "answer". defaultSeen stays -1 if the
            // box has no default button, which matches no row.
            if (box->defaultButton())
                defaultSeen = box->defaultButton()->property("answer").toInt();
            if (r.press == 0) {
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(box, &esc);
                return;
            }
            for (QAbstractButton *b : box->buttons())
                if (b->property("answer").toInt() == r.press)
                    b->click();
        });
        EXPECT_EQ(dialogs.messageBox(QStringLiteral("text"), QStringLiteral("Title"), r.style), r.answer) << r.style;
        EXPECT_EQ(defaultSeen, r.defaultButton) << r.style;
        EXPECT_EQ(titleSeen, QStringLiteral("Title"));
    }
}

// The folder browser starts on the user's desktop folder (home when the
// session has none), wherever the program was started.
TEST(QtUtilityDialogs, FolderBrowserStartsOnTheDesktop)
{
    QTemporaryDir dir;
    const QString desktop = dir.path() + QStringLiteral("/My Desktop");
    const QString home = dir.path() + QStringLiteral("/home");
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/.config")));
    // Qt reads the desktop folder from this file on Linux. The entry points outside the home
    // folder and has a space in its name, so a guessed home/Desktop wouldn't pass.
    QFile dirs(home + QStringLiteral("/.config/user-dirs.dirs"));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write(("XDG_DESKTOP_DIR=\"" + desktop + "\"\n").toUtf8());
    dirs.close();
    // The environment belongs to the whole process, so the old values are kept and put back at the
    // end for the tests that follow.
    const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toUtf8());

    dialogs::QtUtilityDialogs dialogs;
    auto startFolder = [&] {
        QString seen;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seen = QDir::cleanPath(box->directory().absolutePath());
            box->reject();
        });
        // A rejected browser gives no value at all, which is distinct from an empty folder name.
        EXPECT_FALSE(dialogs.browseForFolder(QStringLiteral("Pick")).has_value());
        return seen;
    };
    // The entry already names the desktop folder, but the folder doesn't exist, so the browser
    // falls back to home. Once it is created, the same object must find it, so the choice can't be
    // made once and kept.
    EXPECT_EQ(startFolder(), home); // no desktop folder yet
    ASSERT_TRUE(QDir().mkpath(desktop));
    EXPECT_EQ(startFolder(), desktop);

    qputenv("HOME", oldHome);
    // A null value means the variable wasn't set at all. Writing it back would set it to an empty
    // text, so it is removed instead.
    if (oldConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldConfig);
}

TEST(QtUtilityDialogs, NameFilterFromDescriptionAndPattern)
{
    using Q = dialogs::QtUtilityDialogs;
    // Qt reads the patterns from the last pair of parentheses. There *.* would match only names
    // with a dot, so it becomes *, and patterns separated by semicolons are separated by spaces.
    EXPECT_EQ(Q::nameFilter(QStringLiteral("Lumaform Files (*.xml)"), QStringLiteral("*.*")), QStringLiteral("Lumaform Files (*.xml) (*)"));
    EXPECT_EQ(Q::nameFilter(QStringLiteral("Images"), QStringLiteral("*.jpg;*.png")), QStringLiteral("Images (*.jpg *.png)"));
}

TEST(CommonDialogComponent, MultipleAnswerIsNulSeparated)
{
    const QChar nul(0);
    // Several files give the folder once, then the bare names, closed by a double NUL. A single
    // file stays a full path without any NUL. selectMultiResult tells the two forms apart by the
    // number of parts.
    EXPECT_EQ(CommonDialog::answerFor({QStringLiteral("/p/a.jpg"), QStringLiteral("/p/b.jpg")}, true),
              QStringLiteral("/p") + nul + QStringLiteral("a.jpg") + nul + QStringLiteral("b.jpg") + nul + nul);
    EXPECT_EQ(CommonDialog::answerFor({QStringLiteral("/p/a.jpg")}, true), QStringLiteral("/p/a.jpg"));
    EXPECT_EQ(CommonDialog::answerFor({}, true), QString());
    // A filter text alternates descriptions and patterns, so four parts make two pairs, and the
    // double NUL at the end must not add a third.
    const auto pairs = CommonDialog::parseFilter(QStringLiteral("A") + nul + QStringLiteral("*.a") + nul + QStringLiteral("B") + nul
                                                 + QStringLiteral("*.b") + nul + nul);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[1].first, QStringLiteral("B"));
    EXPECT_EQ(pairs[1].second, QStringLiteral("*.b"));
}

} // namespace

} // namespace lmf::utilities::test
