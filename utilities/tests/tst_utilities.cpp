/*
 * Runs the script files of the test data folder against the utilities class, then checks the text
 * rules and the dispatch ids with tables of inputs and expected results. The script tests go
 * through the class registry, so registerUtilities has to run first, and they need dialogs that
 * answer without a user. The table tests call the functions directly and need neither. Failure
 * messages carry the row's input, so a broken row can be found without a debugger.
 */
#include "utilitiestest.h"

#include "pathrules.h"
#include "scriptfilerunner.h"
#include "utilitydialogs.h"

#include <gtest/gtest.h>

namespace av = lmf::automation;

namespace lmf::utilities::test {

// Every creation through the registry makes a new object. The dialog tests call this too, once per
// test and again to put back the CommonDialog factory after one of them has removed it.
void registerUtilities()
{
    auto &registry = av::ClassRegistry::instance();
    registry.registerFactory(LmfSystemUtilities::kClass, []() -> av::Result<av::DispatchPtr> {
        return av::DispatchPtr(std::make_shared<LmfSystemUtilities>());
    });
    registry.registerFactory(CommonDialog::kClass, []() -> av::Result<av::DispatchPtr> {
        return av::DispatchPtr(std::make_shared<CommonDialog>());
    });
}

namespace {

class UtilitiesScript : public testing::TestWithParam<scriptingruntime::test::ScriptFile>
{
};

TEST_P(UtilitiesScript, ProducesExpectedOutput)
{
    registerUtilities();
    EchoingDialogs dialogs;
    // The variable dialogs doesn't hide the namespace here, because name lookup before :: ignores
    // variables.
    dialogs::setUtilityDialogs(&dialogs);
    // The callback hands over the script's output list and folder, which exist only once
    // runScriptFile has set them up.
    scriptingruntime::test::runScriptFile(GetParam(), [&dialogs](const auto &, QStringList &output, const QString &dir) {
        dialogs.output = &output;
        dialogs.dir = dir;
    });
    // The registered pointer refers to a local object, so it has to be cleared before this
    // function returns.
    dialogs::setUtilityDialogs(nullptr);
}

// Makes one test per script file, named after it. GoogleTest requires these names to be unique and
// to consist of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Scripts, UtilitiesScript,
                         testing::ValuesIn(scriptingruntime::test::scriptFiles(QStringLiteral(LMF_TEST_DATA_DIR "/scripts"))),
                         [](const testing::TestParamInfo<scriptingruntime::test::ScriptFile> &info) { return info.param.name; });

TEST(PathRules, RenameTargetTakesTheOldFolderForABareName)
{
    struct Row
    {
        const char *element, *newName, *target;
    };
    const Row rows[] = {
        {"C:\\a\\old.txt", "new.txt", "C:\\a\\new.txt"},
        {"C:\\a\\old.txt", "D:\\b\\new.txt", "D:\\b\\new.txt"},
        {"/a/old.txt", "new.txt", "/a/new.txt"},
        {"/a/old.txt", "/b/new.txt", "/b/new.txt"},
        {"old.txt", "new.txt", "new.txt"},
        {"C:\\a\\old", "sub/new", "C:\\a\\sub/new"},
        {"/tmp/w\\a\\new.txt", "new2.txt", "/tmp/w\\a\\new2.txt"},
        {"/tmp/w/a\\new.txt", "new2.txt", "/tmp/w/a\\new2.txt"},
        {"C:\\a/b\\new.txt", "n", "C:\\a/b\\n"},
    };
    for (const Row &r : rows)
        EXPECT_EQ(renameTarget(QString::fromUtf8(r.element), QString::fromUtf8(r.newName)), QString::fromUtf8(r.target))
            << r.element << " + " << r.newName;
}

TEST(PathRules, LocationAndDialogResult)
{
    struct Row
    {
        const char *folder, *title, *location, *result;
    };
    // A folder that already ends with a separator gets no second one. With an empty title the
    // location is the folder alone, yet the result keeps its "|", so a script can still split it
    // in two.
    const Row rows[] = {
        {"C:\\Projects", "Tour", "C:\\Projects/Tour", "C:\\Projects/Tour|Tour"},
        {"C:\\", "Tour", "C:\\Tour", "C:\\Tour|Tour"},
        {"/", "Tour", "/Tour", "/Tour|Tour"},
        {"/home/p", "", "/home/p", "/home/p|"},
        {"/home/p/", "", "/home/p/", "/home/p/|"},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(projectLocation(QString::fromUtf8(r.folder), QString::fromUtf8(r.title)), QString::fromUtf8(r.location));
        EXPECT_EQ(showDlgResult(QString::fromUtf8(r.folder), QString::fromUtf8(r.title)), QString::fromUtf8(r.result));
    }
    EXPECT_EQ(cutAfterLastSeparator(QStringLiteral("C:\\Projects\\Tour\\tour.xml")), QStringLiteral("C:\\Projects\\Tour\\"));
    EXPECT_EQ(cutAfterLastSeparator(QStringLiteral("/p/Tour/tour.xml")), QStringLiteral("/p/Tour/"));
    EXPECT_EQ(cutAfterLastSeparator(QStringLiteral("tour.xml")), QStringLiteral("tour.xml"));
}

TEST(PathRules, SelectMultiKeepsCaseAndSortsNames)
{
    // The rows hold QString instead of const char *, since a NUL would end a C string early.
    const QChar nul(0);
    struct Row
    {
        QString answer;
        QString result;
    };
    // By plain character codes B (66) would come before a (97); a.jpg first shows that lower-case
    // forms are compared. The last row starts with NUL and counts as cancelled, whatever follows.
    const Row rows[] = {
        {QStringLiteral("C:\\Pics") + nul + QStringLiteral("B.JPG") + nul + QStringLiteral("a.jpg") + nul + nul,
         QStringLiteral("C:\\Pics|a.jpg|B.JPG")},
        {QStringLiteral("C:\\Pics\\B.JPG"), QStringLiteral("C:\\Pics|B.JPG")},
        {QStringLiteral("/home/Pics/B.JPG"), QStringLiteral("/home/Pics|B.JPG")},
        {QStringLiteral("/p") + nul + QStringLiteral("c") + nul + QStringLiteral("B") + nul + QStringLiteral("a") + nul + nul,
         QStringLiteral("/p|a|B|c")},
        {QString(), QString()},
        {QString(nul) + QStringLiteral("x"), QString()},
    };
    for (const Row &r : rows)
        EXPECT_EQ(selectMultiResult(r.answer), r.result) << r.answer.toStdString();
}

TEST(PathRules, JoinLinesUsesCrLf)
{
    struct Row
    {
        const char *text, *joined;
    };
    // A lone CR LF is one empty line and joins to the empty text, while the blank line in the
    // middle of the last row is kept.
    const Row rows[] = {
        {"a\r\nb", "a\r\nb"}, {"a\r\nb\r\n", "a\r\nb"}, {"a\nb\n", "a\r\nb"}, {"a\rb", "a\r\nb"},
        {"", ""},             {"\r\n", ""},            {"a\n\nb", "a\r\n\r\nb"},
    };
    for (const Row &r : rows)
        EXPECT_EQ(joinLines(QString::fromUtf8(r.text)), QString::fromUtf8(r.joined)) << r.text;
}

TEST(PathRules, CommandLineSplitsByQuotesAndBackslashesOnly)
{
    struct Row
    {
        const char *line;
        QStringList parts;
    };
    // Raw strings show each line as it would be typed. In the row with "say ""hi""" the doubled
    // quotes become literal ones and the last quote closes the part; the "" after it is an
    // argument of its own, though empty. Shell characters such as $, ;, | and > have to come
    // through unchanged.
    const Row rows[] = {
        {R"(touch "/tmp/w/x$(echo INJECTED)y")", {"touch", "/tmp/w/x$(echo INJECTED)y"}},
        {"  cp\ta   b\t", {"cp", "a", "b"}},
        {R"(p "a b" c"d e"f)", {"p", "a b", "cd ef"}},
        {R"(p a\"b)", {"p", "a\"b"}},
        {R"(p a\\"b c")", {"p", "a\\b c"}},
        {R"(p a\\\"b)", {"p", "a\\\"b"}},
        {R"(p C:\dir\file.txt a\\b)", {"p", "C:\\dir\\file.txt", "a\\\\b"}},
        {R"(p "say ""hi""" "")", {"p", "say \"hi\"", ""}},
        {R"(p `ls` $HOME *.txt;rm|x &y >z)", {"p", "`ls`", "$HOME", "*.txt;rm|x", "&y", ">z"}},
        {R"("/opt/my app/run" x)", {"/opt/my app/run", "x"}},
        {R"(C:\bin\tool.exe "x)", {"C:\\bin\\tool.exe", "x"}},
        {"", {}},
        {"   ", {}},
    };
    for (const Row &r : rows)
        EXPECT_EQ(splitCommandLine(QString::fromUtf8(r.line)), r.parts) << r.line;
}

TEST(Interface, DispatchIdsAreTheInterfacesOwn)
{
    const av::InterfaceInfo &info = LmfSystemUtilities::info();
    EXPECT_EQ(info.name(), QStringLiteral("_lmfSystemUtilities"));
    struct Row
    {
        const char *name;
        int n;
    };
    // n is the offset from the base id 0x60030000. The numbers 6, 30, 42 and 43 are skipped, so an
    // id can't be worked out from a member's position in the list.
    const Row rows[] = {{"vbGetFileSize", 0},  {"vbGetSaveAsFolder", 1}, {"vbShowDlg", 2},       {"vbMessageBox", 3},
                        {"vbRename", 4},       {"vbRenameFile", 5},      {"vbRenameFolder", 7},  {"vbMoveFolder", 8},
                        {"vbMoveFile", 9},     {"vbFileExists", 10},     {"vbFolderExists", 11}, {"vbCopyFolder", 12},
                        {"vbFolderCopy", 13},  {"vbGetTempPath", 14},    {"vbDeleteFolder", 15}, {"vbDelAllFiles", 16},
                        {"vbDeleteFile", 17},  {"vbCreateFolder", 18},   {"vbCopyFile", 19},     {"vbSaveTextFile", 20},
                        {"vbSave", 21},        {"vbBackup", 22},         {"vbReadFile", 23},     {"vbGetFile", 24},
                        {"vbLoader", 25},      {"vbLoadTextFile", 26},   {"vbGetFilename", 27},  {"vbGetSaveAsFilename", 28},
                        {"vbSelectMulti", 29}, {"vbListFiles", 31},      {"vbGetFileNames", 32}, {"vbListFolders", 33},
                        {"vbGetFolderNames", 34}, {"vbExecCmdInvisibleWait", 35}, {"vbExecCmdVisibleNoWait", 36},
                        {"vbDateModified", 37}, {"vbGetSystemTempPath", 38}, {"vbCreateTempFilename", 39},
                        {"samePath", 40},      {"isUsesBackSlashes", 41}, {"vbBrowseForFolder", 44}};
    // Looking up the upper-case form checks that names are found regardless of case, as scripts
    // expect.
    for (const Row &r : rows)
        EXPECT_EQ(info.idOfName(QString::fromLatin1(r.name).toUpper()), 0x60030000 + r.n) << r.name;
    // Together with the lookups above, the equal count shows that the interface has no member
    // beyond these rows.
    EXPECT_EQ(info.members().size(), std::size(rows));
    for (const av::MemberInfo &m : info.members())
        for (const av::ParamInfo &p : m.params)
            EXPECT_TRUE(p.byRef) << m.name.toStdString() << " " << p.name.toStdString();
}

} // namespace

} // namespace lmf::utilities::test
