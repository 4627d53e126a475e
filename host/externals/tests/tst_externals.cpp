/*
 * Exercises the object that pages reach as "external", here called straight from C++ by member
 * name with no frame window behind it. Some tests read the interface description and compare ids,
 * kinds, parameter counts and defaults; the others call members and compare the variants that come
 * back. The archive and the dialog service reach the members through a process-wide environment,
 * so a test that installs one clears it again, or a later test that expects none would still see
 * it. The archive tests share a fixture and address its entries by position.
 */
#include "externals.h"
#include "scriptsupport.h"
#include "menuex.h"

#include "archivetestutil.h"
#include "classregistry.h"
#include "scripteddialogservice.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lmf;
using namespace lmf::automation;
using namespace lmf::externals;

namespace {

// As the host program does at its start.
[[maybe_unused]] const bool scriptSupport = (lmf::externals::registerScriptSupport(), true);

// The process-wide environment for one test, restored afterwards.
class EnvironmentScope
{
public:
    // Scopes do not nest: the destructor installs an empty environment, not the one that was in
    // place before. Whatever the environment points to must be declared ahead of the scope, so
    // that it is destroyed after the pointer to it has been dropped.
    explicit EnvironmentScope(ExternalsEnvironment env) { setExternalsEnvironment(std::move(env)); }
    ~EnvironmentScope() { setExternalsEnvironment({}); }
};

// Separates a call that breaks from a call that answers "no": an error result fails the test,
// while false, -1 or an empty string are ordinary values for the caller to compare. The failure is
// not fatal, and an Empty variant is returned then, so callers that go on to use an object check
// it first.
Variant callOk(Dispatch &object, const QString &name, std::initializer_list<Variant> args = {})
{
    auto result = object.call(name, args);
    EXPECT_TRUE(result.ok()) << name.toStdString() << ": "
                             << (result.ok() ? std::string() : result.error().description.toStdString());
    return result.ok() ? result.value() : Variant();
}

// Scripts may bind by id as well as by name, so ids, parameter counts and result types are a
// contract. A change to a member has to be made both in the interface and in this table.
TEST(ExternalsTable, HasEveryMemberWithItsIdKindAndParameters)
{
    struct Row
    {
        DispId id;
        const char *name;
        InvokeKind kind;
        int params;
        // The number of parameters a caller cannot leave out, so it is at most params.
        // SetWindowRgn has 2 and 1: the second one has a default.
        int required;
        VarType result;
    };
    // Short names that keep the rows readable. N marks a member without a result, which a caller
    // sees as an Empty variant.
    const auto S = VarType::String, B = VarType::Bool, I = VarType::Int32, O = VarType::Object, N = VarType::Empty;
    const Row rows[] = {
        {1, "KZA", PropertyGet, 0, 0, B},          {3, "SetTopMostWindow", Method, 1, 1, N},
        {4, "SetWindowRgn", Method, 2, 1, B},      {5, "ResizeClientTo", Method, 2, 2, B},
        {6, "CreateMenu", Method, 0, 0, O},        {7, "GetResourceName", Method, 1, 1, S},
        {8, "GetResourceData", Method, 1, 1, S},   {9, "CopyResourceToFile", Method, 3, 1, B},
        {10, "FindResource", Method, 1, 1, I},     {11, "GetWebBrowser", Method, 0, 0, O},
        {12, "AllowContextMenu", Method, 1, 1, N}, {13, "ShowStatusBar", Method, 1, 1, N},
        {14, "MessageBox", Method, 4, 1, S},       {15, "CreateObject", Method, 1, 1, O},
        {16, "LoadScript", Method, 1, 1, O},       {17, "ShellExecute", Method, 1, 0, B},
        {18, "SHBrowseForFolder", Method, 2, 0, S}, {19, "SHGetSpecialFolderPath", Method, 1, 0, S},
        {20, "GetOpenFileName", Method, 4, 0, S},  {21, "GetSaveFileName", Method, 3, 0, S},
        {22, "GetCommandLine", Method, 0, 0, S},   {23, "GetEXEPath", Method, 0, 0, S},
        {24, "GetCurrentDirectory", Method, 0, 0, S}, {25, "GetTempDirectory", Method, 0, 0, S},
        {26, "GetSystemDirectory", Method, 0, 0, S}, {27, "GetWindowsDirectory", Method, 0, 0, S},
        {28, "GetProgramDirectory", Method, 0, 0, S}, {29, "CreateDirectory", Method, 1, 0, B},
        {30, "DeleteDirectory", Method, 1, 0, B},  {31, "DeleteFile", Method, 1, 0, B},
        {32, "CopyFile", Method, 2, 0, B},         {33, "GetFileAttributes", Method, 1, 0, I},
        {34, "TrimPath", Method, 1, 0, S},         {35, "GetDesktopWindow", Method, 0, 0, I},
        {36, "GetForegroundWindow", Method, 0, 0, I}, {37, "SetForegroundWindow", Method, 1, 0, B},
        {38, "SendMessage", Method, 4, 0, I},      {39, "PostMessage", Method, 4, 0, B},
        {40, "GetWindowText", Method, 1, 0, S},    {41, "SetWindowText", Method, 2, 0, I},
        {42, "EnableWindow", Method, 2, 0, B},     {43, "IsWindowEnabled", Method, 1, 0, B},
        {44, "ShowWindow", Method, 2, 0, B},       {45, "IsWindowVisible", Method, 1, 0, B},
        {46, "EnumWindow", Method, 1, 0, I},       {47, "GetClassName", Method, 1, 0, S},
        {48, "Download", Method, 3, 0, I},         {49, "LogOff", Method, 0, 0, B},
        {50, "RestartWindows", Method, 0, 0, B},   {51, "ShutDown", Method, 0, 0, B},
        {52, "DllRegisterServer", Method, 1, 0, I}, {53, "DllUnregisterServer", Method, 1, 0, I},
        {54, "AllowResizeWindow", Method, 1, 1, N}, {55, "LockWorkStation", Method, 0, 0, B},
        {56, "Exit", Method, 0, 0, N},             {57, "SetWindowRgnFromImage", Method, 2, 1, B},
        {58, "GetFrameWindow", Method, 0, 0, I},   {59, "SetHelpDocument", Method, 1, 0, N},
        {60, "GetScreenWidth", Method, 0, 0, I},   {61, "GetScreenHeight", Method, 0, 0, I},
        {62, "FullScreenClient", Method, 0, 0, N}, {63, "CenterFrameWindow", Method, 0, 0, N},
        {64, "RemoveAboutMenuCommand", Method, 0, 0, N}, {65, "WriteTextFile", Method, 3, 0, B},
        {66, "argc", PropertyGet, 0, 0, I},        {67, "argv", PropertyGet, 1, 1, S},
        {68, "EnableShellTray", Method, 3, 2, N},
    };
    const InterfaceInfo &info = Externals::info();
    EXPECT_EQ(info.name(), QStringLiteral("IExternals"));
    EXPECT_EQ(info.iid(), QString::fromLatin1(Externals::kInterfaceId));
    // Fatal on purpose, because the loop below indexes members() by row number and would run past
    // the end of a shorter list.
    ASSERT_EQ(info.members().size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row &row = rows[i];
        // Position and id differ because of the gap after id 1: row 0 holds id 1, row 1 holds id 3
        // and the last row, 66, holds id 68.
        const MemberInfo &m = info.members()[i]; // in id order, as the interface declares them
        const QString name = QString::fromLatin1(row.name);
        EXPECT_EQ(m.id, row.id) << row.name;
        EXPECT_EQ(m.name, name);
        EXPECT_EQ(m.kind, row.kind) << row.name;
        EXPECT_EQ(int(m.params.size()), row.params) << row.name;
        EXPECT_EQ(m.requiredCount(), row.required) << row.name;
        EXPECT_EQ(m.result, row.result) << row.name;
        // Names are looked up without regard to case, as Basic scripts expect. Trying both the
        // upper and the lower spelling shows that the result does not depend on the spelling in
        // the declaration.
        EXPECT_EQ(info.idOfName(name.toUpper()), row.id) << row.name;
        EXPECT_EQ(info.idOfName(name.toLower()), row.id) << row.name;
        // A help text may be missing, but if there is one it has to follow the kind and the
        // declared spelling, for example "property argc" or "method Exit".
        const QString help = (row.kind == PropertyGet ? QStringLiteral("property ") : QStringLiteral("method ")) + name;
        EXPECT_TRUE(m.helpText.isEmpty() || m.helpText == help) << row.name;
    }
    // An unknown name gives a result that tests as false and does not match some member by
    // accident.
    EXPECT_FALSE(info.idOfName(u"NoSuchMember"));
    EXPECT_EQ(info.kindsOf(2), 0) << "id 2 is not used";
}

TEST(ExternalsTable, OptionalParametersHaveTheirDefaults)
{
    const InterfaceInfo &info = Externals::info();
    // Collects the defaults of one method as debug text, in parameter order. Required parameters
    // are skipped, so id 9 with 3 parameters and 1 required gives two texts. The id must belong to
    // a method, since the result of find is used directly. Comparing text keeps an empty string,
    // shown as nothing, apart from an Empty variant, shown as "Empty".
    auto defaults = [&](DispId id) {
        QStringList texts;
        for (const ParamInfo &p : info.find(id, Method)->params) {
            if (p.optional)
                texts << p.defaultValue.debugText();
        }
        return texts;
    };
    // Only the second parameter of SetWindowRgn is listed; the shape text in front of it is
    // required.
    EXPECT_EQ(defaults(4), QStringList({QStringLiteral("True")}));
    EXPECT_EQ(defaults(9), QStringList({QString(), QStringLiteral("True")}));
    EXPECT_EQ(defaults(14), QStringList({QStringLiteral("ok"), QStringLiteral("information"), QStringLiteral("CORVALIN")}));
    // GetOpenFileName can be called with no arguments: three empty strings and a False stand in
    // for them.
    EXPECT_EQ(defaults(20), QStringList({QString(), QString(), QString(), QStringLiteral("False")}));
    EXPECT_EQ(defaults(57), QStringList({QStringLiteral("True")}));
    // The system members' text and number parameters are optional so that a
    // missing one gives the member's failure result (Empty) instead of an error.
    EXPECT_EQ(defaults(65), QStringList({QStringLiteral("Empty"), QStringLiteral("Empty"), QStringLiteral("False")}));
    // Two of the three parameters of EnableShellTray are required, which leaves one default.
    EXPECT_EQ(defaults(68), QStringList({QStringLiteral("False")}));
}

TEST(MenuExTable, HasAddItemAndShow)
{
    // The menu has its own interface with its own numbering, so ids 1 and 2 here have nothing to
    // do with the ids of Externals.
    const InterfaceInfo &info = MenuEx::info();
    EXPECT_EQ(info.name(), QStringLiteral("IMenuEx"));
    EXPECT_EQ(info.idOfName(u"additem"), 1);
    EXPECT_EQ(info.idOfName(u"SHOW"), 2);
    EXPECT_EQ(info.members().size(), 2u);
}

TEST(OwnerlessExternals, WindowMembersDoNothingAndReportFailure)
{
    // Built without a frame. The members then have to answer with their failure value and must
    // neither raise an error nor touch a window.
    auto external = std::make_shared<Externals>();
    struct Case
    {
        const char *name;
        std::vector<Variant> args;
        // The failure value follows the result type: false for a Bool, 0 for a window id, -1 for
        // an index, an empty string for text, a null object reference for an object and Empty
        // where there is no result. KZA is the exception and stays true, as it does not depend on
        // a window.
        Variant expected;
    };
    // The archive and message box rows also rely on the process-wide environment being empty at
    // this point.
    const Case cases[] = {
        {"KZA", {}, Variant(true)},
        {"SetTopMostWindow", {Variant(true)}, Variant()},
        {"SetWindowRgn", {Variant("0,0\n10,0\n10,10")}, Variant(false)},
        {"ResizeClientTo", {Variant(int32_t(640)), Variant(int32_t(480))}, Variant(false)},
        {"GetWebBrowser", {}, Variant::nothing()},
        {"ShowStatusBar", {Variant(false)}, Variant()},
        {"AllowResizeWindow", {Variant(false)}, Variant()},
        {"Exit", {}, Variant()},
        {"SetWindowRgnFromImage", {Variant("shape.bmp")}, Variant(false)},
        {"GetFrameWindow", {}, Variant(int32_t(0))},
        {"SetHelpDocument", {Variant("help.htm")}, Variant()},
        {"FullScreenClient", {}, Variant()},
        {"CenterFrameWindow", {}, Variant()},
        {"RemoveAboutMenuCommand", {}, Variant()},
        {"EnableShellTray", {Variant("app.ico"), Variant("tip")}, Variant()},
        // Without an archive the archive members report failure too.
        {"GetResourceName", {Variant(int32_t(0))}, Variant(QString())},
        {"GetResourceData", {Variant(int32_t(0))}, Variant(QString())},
        {"FindResource", {Variant("index.htm")}, Variant(int32_t(-1))},
        {"CopyResourceToFile", {Variant(int32_t(0))}, Variant(false)},
        {"LoadScript", {Variant(int32_t(0))}, Variant::nothing()},
        // Without a dialog service there is no message box to answer.
        {"MessageBox", {Variant("hi")}, Variant(QString())},
        {"CreateObject", {Variant("No.Such.Class")}, Variant::nothing()},
    };
    for (const Case &c : cases) {
        // Uses call directly because callOk takes an initializer list and the arguments here are
        // held in a vector.
        auto result = external->call(QString::fromLatin1(c.name), c.args);
        // Fatal, since the value is read on the next line and exists only in a successful result.
        ASSERT_TRUE(result.ok()) << c.name;
        EXPECT_EQ(result.value(), c.expected) << c.name << ": " << result.value().debugText().toStdString();
    }
    // The menu mask is kept in the object itself, so it works without a window: it starts with all
    // menus allowed, and AllowContextMenu(5) replaces it by exactly 5.
    EXPECT_EQ(external->allowedMenuMask(), Externals::kAllMenus);
    callOk(*external, QStringLiteral("AllowContextMenu"), {Variant(int32_t(5))});
    EXPECT_EQ(external->allowedMenuMask(), 5u);
}

TEST(OwnerlessExternals, MenuTakesItemsButShowsNothing)
{
    // Items are stored in the menu object as they are added, so filling a menu needs no window;
    // only showing it does.
    auto external = std::make_shared<Externals>();
    const Variant menu = callOk(*external, QStringLiteral("CreateMenu"));
    ASSERT_TRUE(menu.isObject());
    // Goes behind the script interface, which offers just AddItem and Show, to look at the stored
    // items.
    auto *m = dynamic_cast<MenuEx *>(menu.objectValue().get());
    ASSERT_NE(m, nullptr);
    // Text is trimmed before it is stored, so two spaces become an item with empty text. It still
    // counts as added and takes a place in the list.
    EXPECT_EQ(callOk(*m, QStringLiteral("AddItem"), {Variant("  ")}), Variant(true));
    EXPECT_EQ(callOk(*m, QStringLiteral("additem"), {Variant(" Open ")}), Variant(true));
    EXPECT_EQ(callOk(*m, QStringLiteral("AddItem"), {Variant("Save")}), Variant(true));
    ASSERT_EQ(m->items().size(), 3u);
    EXPECT_TRUE(m->items()[0].text.isEmpty());
    EXPECT_EQ(m->items()[1].text, QStringLiteral("Open"));
    // Command numbers go up by one per item: the second item has 32772 and the third 32773. The
    // blank item in front does not disturb the sequence.
    EXPECT_EQ(m->items()[1].command, 32772);
    EXPECT_EQ(m->items()[2].command, 32773);
    // An empty string means that nothing was chosen, which is also the answer when there is no
    // window to show the menu on.
    EXPECT_EQ(callOk(*m, QStringLiteral("show")), Variant(QString()));
}

TEST(Externals, MessageBoxMapsButtonsAndIconsAndAnswersInWords)
{
    // Answers prompts from a queue and records what was asked, so no real dialog opens. It is
    // declared before the scope because the environment holds a plain pointer to it.
    dialogs::ScriptedDialogService dialogs;
    EnvironmentScope scope({nullptr, {}, &dialogs});
    auto external = std::make_shared<Externals>();
    using dialogs::MessageAnswer;
    using dialogs::MessageButtons;
    using dialogs::MessageIcon;
    struct Case
    {
        // The two words as a script passes them. Case and surrounding spaces do not matter, as the
        // " YesNo " row shows.
        QString buttons;
        QString icon;
        // What the dialog service has to be asked for. Several icon words share one icon: hand,
        // error and stop give Error, exclamation and warning give Warning, asterisk and
        // information give Information. An unknown button word falls back to Ok and an unknown
        // icon word to no icon.
        MessageButtons shownButtons;
        MessageIcon shownIcon;
        // The scripted answer need not be one the shown buttons could give. The "ok" row answers
        // Close, for instance, so that each answer's word is covered.
        MessageAnswer answer;
        QString word;
    };
    const Case cases[] = {
        {"yesno", "question", MessageButtons::YesNo, MessageIcon::Question, MessageAnswer::Yes, "yes"},
        {" YesNo ", " Question", MessageButtons::YesNo, MessageIcon::Question, MessageAnswer::No, "no"},
        {"YESNOCANCEL", "hand", MessageButtons::YesNoCancel, MessageIcon::Error, MessageAnswer::Cancel, "cancel"},
        {"okcancel", "error", MessageButtons::OkCancel, MessageIcon::Error, MessageAnswer::Ok, "ok"},
        {"abortretryignore", "stop", MessageButtons::AbortRetryIgnore, MessageIcon::Error, MessageAnswer::Abort, "abort"},
        {"abortretryignore", "exclamation", MessageButtons::AbortRetryIgnore, MessageIcon::Warning, MessageAnswer::Retry, "retry"},
        {"abortretryignore", "warning", MessageButtons::AbortRetryIgnore, MessageIcon::Warning, MessageAnswer::Ignore, "ignore"},
        {"retrycancel", "asterisk", MessageButtons::RetryCancel, MessageIcon::Information, MessageAnswer::Retry, "retry"},
        {"ok", "information", MessageButtons::Ok, MessageIcon::Information, MessageAnswer::Close, "close"},
        {"whatever", "nonsense", MessageButtons::Ok, MessageIcon::None, MessageAnswer::Help, "help"},
        {"", "", MessageButtons::Ok, MessageIcon::None, MessageAnswer::None, ""},
    };
    for (const Case &c : cases) {
        // Prompts pile up in the service, so they are cleared for each case; otherwise the size of
        // 1 and the index 0 below would hold for the first case only.
        dialogs.clearPrompts();
        // The answer has to be waiting before the call, because MessageBox returns only once it
        // has one.
        dialogs.queueMessageAnswer(c.answer);
        const Variant answer = callOk(*external, QStringLiteral("MessageBox"),
                                      {Variant("Text"), Variant(c.buttons), Variant(c.icon), Variant("Title")});
        EXPECT_EQ(answer, Variant(c.word)) << c.buttons.toStdString();
        ASSERT_EQ(dialogs.prompts().size(), 1);
        EXPECT_EQ(dialogs.prompts()[0].buttons, c.shownButtons) << c.buttons.toStdString();
        EXPECT_EQ(dialogs.prompts()[0].icon, c.shownIcon) << c.icon.toStdString();
        EXPECT_EQ(dialogs.prompts()[0].title, QStringLiteral("Title"));
        EXPECT_EQ(dialogs.prompts()[0].text, QStringLiteral("Text"));
    }
    // The defaults: OK, information, "CORVALIN".
    dialogs.clearPrompts();
    dialogs.queueMessageAnswer(MessageAnswer::Ok);
    // An omitted icon is not the same as an empty one: leaving it out shows the information icon,
    // while "" in the table above shows none.
    EXPECT_EQ(callOk(*external, QStringLiteral("messagebox"), {Variant("hi")}), Variant("ok"));
    ASSERT_EQ(dialogs.prompts().size(), 1);
    EXPECT_EQ(dialogs.prompts()[0].title, QStringLiteral("CORVALIN"));
    EXPECT_EQ(dialogs.prompts()[0].buttons, MessageButtons::Ok);
    EXPECT_EQ(dialogs.prompts()[0].icon, MessageIcon::Information);
}

// 2026-01-02 03:04:05 UTC as a FILETIME.
constexpr uint64_t kFileTime = (uint64_t(1767323045) * 10000000ULL) + 116444736000000000ULL;

// Gives each test a freshly built archive of eight entries and an object that finds it through the
// environment.
class ArchiveMembers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tests address entries by position: 0 is index.htm, 3 is locked.txt and 7 is
        // broken.js, so new entries belong at the end. The numbers after the content are two file
        // times and the attributes, where 1 makes the entry read-only. The binary entry passes its
        // length of 5, since a plain literal would end at its zero byte.
        m_resources = archive::testing::buildArchive({
            {"index.htm", "<html>start</html>"},
            {"docs\\readme.txt", "read me", kFileTime, kFileTime, 0},
            {"bin/data.bin", std::string("AB\0CD", 5)},
            {"locked.txt", "fixed", kFileTime, kFileTime, 1},
            {"..\\..\\escape.txt", "outside"},
            {"tools.vbs", "Dim counter\ncounter = 41\nFunction Greet(name)\n  Greet = \"Hello \" & name\nEnd Function\n"},
            {"calc.js", "var total = 5; function add(a) { total += Number(a); return String(total); }"},
            {"broken.js", "function ("},
        });
        // A fatal failure in SetUp keeps the test body from running with an archive that did not
        // open.
        ASSERT_TRUE(m_archive.open(m_resources));
        setExternalsEnvironment({&m_archive, {}, nullptr});
        m_external = std::make_shared<Externals>();
    }
    // The environment points at m_archive, a member of this fixture, so the pointer has to go
    // before the fixture is destroyed.
    void TearDown() override { setExternalsEnvironment({}); }

    archive::MemoryResources m_resources;
    archive::ContentArchive m_archive;
    std::shared_ptr<Externals> m_external;
};

TEST_F(ArchiveMembers, NamesDataAndLookups)
{
    // The name comes back as it is stored, with its backslash, not converted to the separators of
    // the platform.
    EXPECT_EQ(callOk(*m_external, "GetResourceName", {Variant(int32_t(1))}), Variant("docs\\readme.txt"));
    // An index past the end or below zero is no error and gives an empty string, so a script can
    // count upwards until a name is empty.
    EXPECT_EQ(callOk(*m_external, "GetResourceName", {Variant(int32_t(99))}), Variant(QString()));
    EXPECT_EQ(callOk(*m_external, "GetResourceName", {Variant(int32_t(-1))}), Variant(QString()));
    EXPECT_EQ(callOk(*m_external, "GetResourceData", {Variant(int32_t(0))}), Variant("<html>start</html>"));
    // A binary entry reads as text up to its first zero byte.
    EXPECT_EQ(callOk(*m_external, "GetResourceData", {Variant(int32_t(2))}), Variant("AB"));
    // The lookup ignores case and treats both slashes alike, so this finds "docs\readme.txt" at
    // index 1.
    EXPECT_EQ(callOk(*m_external, "FindResource", {Variant("DOCS/README.TXT")}), Variant(int32_t(1)));
    EXPECT_EQ(callOk(*m_external, "FindResource", {Variant("missing.txt")}), Variant(int32_t(-1)));
}

TEST_F(ArchiveMembers, CopyResourceToFileFlatOrWithFolders)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // This folder does not exist yet; the copy has to create it.
    const QString out = dir.filePath(QStringLiteral("out"));
    // With False as the third argument only the last part of the entry's name is used, so
    // "docs\readme.txt" becomes out/readme.txt.
    EXPECT_EQ(callOk(*m_external, "CopyResourceToFile", {Variant(int32_t(1)), Variant(out), Variant(false)}),
              Variant(true));
    QFile flat(out + QStringLiteral("/readme.txt"));
    ASSERT_TRUE(flat.open(QIODevice::ReadOnly));
    EXPECT_EQ(flat.readAll(), QByteArray("read me"));
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/docs")));

    // Windows separators in the target folder work too; the default expands folders.
    QString windowsOut = out;
    // Turns the whole path round, so the copy must convert the separators itself to reach the same
    // folder as before.
    windowsOut.replace(u'/', u'\\');
    EXPECT_EQ(callOk(*m_external, "CopyResourceToFile", {Variant(int32_t(1)), Variant(windowsOut)}), Variant(true));
    const QFileInfo nested(out + QStringLiteral("/docs/readme.txt"));
    ASSERT_TRUE(nested.exists());
    // The entry's file time counts units of 100 nanoseconds from 1601. Taking off the offset and
    // dividing by 10000000 gives back 1767323045 seconds since 1970.
    EXPECT_EQ(nested.lastModified().toSecsSinceEpoch(), 1767323045);
    // This entry has attributes 0, so the copy stays writable, in contrast to locked.txt in the
    // next test.
    EXPECT_TRUE(nested.isWritable());
}

TEST_F(ArchiveMembers, CopyResourceToFileAppliesReadOnlyAndThenRefusesToReplace)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("locked.txt"));
    {
        // The old text is longer than the new one, so a copy that overwrote without truncating
        // would leave a tail behind. The block closes the file, and so flushes it, before the copy
        // starts.
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older and much longer text");
    }
    EXPECT_EQ(callOk(*m_external, "CopyResourceToFile", {Variant(int32_t(3)), Variant(dir.path())}), Variant(true));
    QFile copied(target);
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), QByteArray("fixed"));
    // The attribute value 1 of the entry ends up as a missing write permission for the owner.
    EXPECT_FALSE(copied.permissions() & QFileDevice::WriteOwner);
    copied.close();
    // A read-only file is never replaced: content and mode stay.
    {
        // Puts in text that differs from the entry, so that a refused copy can be told from one
        // that wrote the same content again. The file has to be made writable for that and
        // read-only again afterwards.
        QFile again(target);
        ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        ASSERT_TRUE(again.open(QIODevice::WriteOnly));
        again.write("changed");
    }
    ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner));
    EXPECT_EQ(callOk(*m_external, "CopyResourceToFile", {Variant(int32_t(3)), Variant(dir.path())}), Variant(false));
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("changed"));
    EXPECT_FALSE(kept.permissions() & QFileDevice::WriteOwner);
    // Gives the owner write permission back before the temporary folder is removed.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(ArchiveMembers, CopyResourceToFileNeverLeavesTheTargetFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Two levels deep to match the entry "..\..\escape.txt": followed literally from a/b, it would
    // land in the temporary folder itself, where the test can look for it.
    const QString inner = dir.filePath(QStringLiteral("a/b"));
    EXPECT_EQ(callOk(*m_external, "CopyResourceToFile", {Variant(int32_t(4)), Variant(inner)}), Variant(false));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("escape.txt"))));
    // Without its folders the same entry lands inside.
    EXPECT_EQ(callOk(*m_external, "CopyResourceToFile", {Variant(int32_t(4)), Variant(inner), Variant(false)}),
              Variant(true));
    EXPECT_TRUE(QFileInfo::exists(inner + QStringLiteral("/escape.txt")));
    // The archive has eight entries, so index 40 has nothing to copy and the answer is false.
    EXPECT_EQ(callOk(*m_external, "CopyResourceToFile", {Variant(int32_t(40)), Variant(inner)}), Variant(false));
    // A target that cannot be written is a failure, not a crash.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    // Creates an ordinary file and then passes its path as the target folder, so that no folder
    // can be made there.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(callOk(*m_external, "CopyResourceToFile",
                     {Variant(int32_t(1)), Variant(dir.filePath(QStringLiteral("file")))}),
              Variant(false));
}

TEST_F(ArchiveMembers, LoadScriptGivesTheScriptsGlobalObject)
{
    const Variant vb = callOk(*m_external, "LoadScript", {Variant(int32_t(5))});
    ASSERT_TRUE(vb.isObject());
    ASSERT_TRUE(vb.objectValue());
    // Declared as Greet and called as greet: names in a Basic script do not depend on case, and
    // that has to hold through the returned object too.
    EXPECT_EQ(callOk(*vb.objectValue(), "greet", {Variant("World")}), Variant("Hello World"));
    // The assignment at the top level of the script has already run by the time LoadScript
    // returns, so the variable holds 41.
    auto counter = vb.objectValue()->get(QStringLiteral("counter"));
    ASSERT_TRUE(counter.ok());
    EXPECT_EQ(counter.value().toInt32().value(), 41);

    const Variant js = callOk(*m_external, "LoadScript", {Variant(int32_t(6))});
    ASSERT_TRUE(js.isObject());
    // The script starts with a total of 5, so adding "2" gives 7. The script returns it as a
    // string, and it must arrive as one.
    EXPECT_EQ(callOk(*js.objectValue(), "add", {Variant("2")}), Variant("7"));
    // The engine keeps its state between calls.
    EXPECT_EQ(callOk(*js.objectValue(), "add", {Variant("3")}), Variant("10"));

    // A parse error, markup that is no script, entries that do not exist.
    for (int32_t bad : {7, 0, 99, -1})
        EXPECT_EQ(callOk(*m_external, "LoadScript", {Variant(bad)}), Variant::nothing()) << bad;
}

TEST(Externals, CreateObjectByClassIdOrProgramId)
{
    // Class registration is process-wide, so it is undone at the end of the test.
    registerExternalsClasses();
    auto external = std::make_shared<Externals>();
    // A class id in lower case finds the same class, since scripts write these ids either way.
    const Variant menu = callOk(*external, "CreateObject", {Variant(QString::fromLatin1(MenuEx::kClassId).toLower())});
    ASSERT_TRUE(menu.isObject());
    EXPECT_NE(dynamic_cast<MenuEx *>(menu.objectValue().get()), nullptr);
    const Variant other = callOk(*external, "CreateObject", {Variant(QString::fromLatin1(Externals::kClassId))});
    ASSERT_TRUE(other.isObject());
    // The new object is called through its own dispatch interface, which shows that it is a
    // working Externals and not just a non-null reference.
    EXPECT_EQ(callOk(*other.objectValue(), "KZA"), Variant(true));
    EXPECT_EQ(callOk(*external, "CreateObject", {Variant("{00000000-0000-0000-0000-000000000000}")}), Variant::nothing());
    EXPECT_EQ(callOk(*external, "CreateObject", {Variant("")}), Variant::nothing());
    revokeExternalsClasses();
    // The class could be created a moment ago, so a null reference here shows that CreateObject
    // asks the registry at each call and that revoking takes effect.
    EXPECT_EQ(callOk(*external, "CreateObject", {Variant(QString::fromLatin1(MenuEx::kClassId))}), Variant::nothing());
}

} // namespace
