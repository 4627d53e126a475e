/*
 * Checks the rules of the export apart from the browser and the dialog window: where the export
 * starts, what OK decides, which files a package holds and how the settings are read. Rules that
 * look at the disk get real files in a temporary folder, and questions go to a scripted dialog
 * service whose record is compared along with the result. Three of the tests walk a table of rows,
 * so a new case is usually one more row.
 */
#include "exportrules.h"
#include "exportsettings.h"
#include "goldenfiles.h"
#include "scripteddialogservice.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace lmf::editor;
using namespace lmf::editor::exportRules;
using lmf::dialogs::Button;
using lmf::dialogs::ScriptedDialogService;

namespace {

// Makes the parent folders first and truncates a file that exists, so the settings test can write
// its file anew for each row.
void touch(const QString &path, const QByteArray &content = "x")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

} // namespace

// The search takes two steps from the folder that holds Editor: enter objects if it is a folder,
// then take an entry named template. A step that finds nothing leaves the path as it stands, so
// objects alone gives objects/ and template alone is found right beside Editor. The result keeps
// the spelling found on disk.
TEST(ExportRules, DefaultFolder)
{
    const struct {
        const char *name;
        QStringList folders; // made beside the program folder "Editor"
        QStringList files;
        const char *expected; // relative to the temporary folder
    } rows[] = {
        {"objects and template", {"objects/template"}, {}, "objects/template"},
        {"letter case of either is ignored", {"Objects/Template"}, {}, "Objects/Template"},
        {"objects without template", {"objects"}, {}, "objects/"},
        {"neither", {}, {}, ""},
        {"template without objects", {"template"}, {}, "template"},
        {"a file named template counts", {"objects"}, {"objects/template"}, "objects/template"},
        {"a file named objects does not", {}, {"objects"}, ""},
    };
    for (const auto &row : rows) {
        // A fresh folder for each row, so nothing made for one row can be found by the next.
        QTemporaryDir dir;
        const QString base = dir.path() + QLatin1Char('/');
        QDir().mkpath(base + QStringLiteral("Editor"));
        for (const QString &f : row.folders)
            QDir().mkpath(base + f);
        for (const QString &f : row.files)
            touch(base + f);
        // The program folder must give the same result with and without a trailing slash.
        EXPECT_EQ(defaultExportFolder(base + QStringLiteral("Editor")), base + QLatin1String(row.expected)) << row.name;
        EXPECT_EQ(defaultExportFolder(base + QStringLiteral("Editor/")), base + QLatin1String(row.expected)) << row.name;
    }
}

// A name that loses characters is handed back shortened with one message, and the dialog stays
// open. The text 2 0 0 5! loses all of them and gets the message for an empty name, not both
// messages.
TEST(ExportRules, OkChecksTheNameAndTheExistingPackage)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("Harbour")));
    // A plain file blocks the name just as a folder does, so it has to raise the question as well.
    touch(dir.filePath(QStringLiteral("Plain")));

    const struct {
        const char *name;
        const char *field;
        std::optional<Button> answer; // to "Already Exists"
        OkAction action;
        const char *resultName;
        const char *message; // empty: none
    } rows[] = {
        {"new name", "NewTemplate", {}, OkAction::Accept, "NewTemplate", ""},
        {"spaces and digits are dropped", "My Template 2", {}, OkAction::Stay, "MyTemplate", "letters"},
        {"accented letters are not letters", "Caf\xc3\xa9", {}, OkAction::Stay, "Caf", "letters"},
        {"empty", "", {}, OkAction::Stay, "", "empty"},
        {"no letter at all", "2 0 0 5!", {}, OkAction::Stay, "", "empty"},
        {"existing folder, Yes", "Harbour", Button::Yes, OkAction::Accept, "Harbour", ""},
        {"existing folder, No", "Harbour", Button::No, OkAction::Stay, "Harbour", ""},
        {"existing folder, Cancel", "Harbour", Button::Cancel, OkAction::Cancel, "Harbour", ""},
        {"existing file, Yes", "Plain", Button::Yes, OkAction::Accept, "Plain", ""},
    };
    for (const auto &row : rows) {
        ScriptedDialogService dialogs;
        if (row.answer)
            dialogs.queueButton(*row.answer);
        const OkDecision decision = decideOk(dialogs, QString::fromUtf8(row.field), dir.path());
        EXPECT_EQ(decision.action, row.action) << row.name;
        EXPECT_EQ(decision.name, QLatin1String(row.resultName)) << row.name;

        const QString message = qstrcmp(row.message, "letters") == 0 ? kLettersOnlyMessage
                                : qstrcmp(row.message, "empty") == 0 ? kEmptyNameMessage
                                                                     : QString();
        EXPECT_EQ(dialogs.messages(), message.isEmpty() ? QStringList() : QStringList{message}) << row.name;
        if (row.answer) {
            // Stops here when the count is wrong, since the lines below index the first prompt.
            ASSERT_EQ(dialogs.prompts().size(), 1) << row.name;
            EXPECT_EQ(dialogs.prompts()[0].kind, ScriptedDialogService::Kind::YesNoCancel);
            EXPECT_EQ(dialogs.prompts()[0].text, kAlreadyExistsQuestion);
            EXPECT_EQ(dialogs.prompts()[0].title, "Already Exists");
        }
        EXPECT_TRUE(dialogs.allAnswersUsed()) << row.name;
        EXPECT_EQ(dialogs.unanswered(), 0) << row.name;
    }
}

TEST(ExportRules, FailureMessageNamesTheSupportAddress)
{
    EXPECT_EQ(failureMessage(QStringLiteral("help@example.org")),
              "Errors encountered exporting template. Try exporting template with a new name.\r\n"
              "If problem persists please contact help@example.org");
}

// The four generated files come first, then the frame pictures in record order, the pictures of
// the chosen button style by name, and the thumbnail last. The backgrounds of the body and of the
// viewer are left out of the plan.
TEST(ExportRules, PackagePlanOrder)
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("Editor"));
    // "images" in lower case: the thumbnail is asked for as Images/thmb-template.jpg.
    touch(program + QStringLiteral("/images/thmb-template.jpg"));
    touch(program + QStringLiteral("/images/buttons/steel/b_two.gif"));
    // Created after b_two.gif yet expected before it: the plan follows names, not the order of
    // creation.
    touch(program + QStringLiteral("/images/buttons/steel/A_one.gif"));
    // A folder with a picture's name must not be copied as a button, and neither must a picture of
    // another button style.
    QDir().mkpath(program + QStringLiteral("/images/buttons/steel/folder.gif"));
    touch(program + QStringLiteral("/images/buttons/black_glass/other.gif"));

    QList<ElementRecord> records(5);
    records[0].id = QStringLiteral("bodyId");
    records[0].backgroundImage = QStringLiteral("url(/p/page.jpg)");
    records[1].id = QStringLiteral("frame#Main_Heading_Text");
    records[1].backgroundImage = QStringLiteral("url(/p/sky.jpg)");
    records[2].id = QStringLiteral("frame#Viewer");
    records[2].backgroundImage = QStringLiteral("url(/p/viewer.jpg)");
    records[3].id = QStringLiteral("frame#General_Text");
    records[4].id = QStringLiteral("frame#User_Defined_Frame_9");
    // A value without url() is taken as the path itself, space included.
    records[4].backgroundImage = QStringLiteral("/q/plain path.png");

    const QString p = QStringLiteral("/out/Harbour");
    using Kind = PackageFile::Kind;
    const QList<PackageFile> plan = packagePlan(p, QStringLiteral("Harbour"), records, program, QStringLiteral("steel"));
    const QList<std::tuple<Kind, QString, QString>> expected = {
        {Kind::Descriptor, p + "/Harbour.xml", ""},
        {Kind::LayoutStylesheet, p + "/Layout.css", ""},
        {Kind::LookStylesheet, p + "/Look.css", ""},
        {Kind::ScriptClass, p + "/Harbour.js", ""},
        {Kind::Copy, p + "/Images/sky.jpg", "/p/sky.jpg"},
        {Kind::Copy, p + "/Images/plain path.png", "/q/plain path.png"},
        {Kind::Copy, p + "/Images/A_one.gif", program + "/images/buttons/steel/A_one.gif"},
        {Kind::Copy, p + "/Images/b_two.gif", program + "/images/buttons/steel/b_two.gif"},
        {Kind::Copy, p + "/thmb-template.jpg", program + "/images/thmb-template.jpg"},
    };
    ASSERT_EQ(plan.size(), expected.size());
    for (qsizetype i = 0; i < plan.size(); ++i) {
        EXPECT_EQ(plan[i].kind, std::get<0>(expected[i])) << i;
        EXPECT_EQ(plan[i].target, std::get<1>(expected[i])) << i;
        EXPECT_EQ(plan[i].source, std::get<2>(expected[i])) << i;
    }
}

TEST(ExportSettingsFile, ReadsTheExportGroup)
{
    QTemporaryDir dir;
    // Has to run before the loop, while the folder still lacks a settings file, to see the default
    // address.
    EXPECT_EQ(ExportSettings::loadFromProgramFolder(dir.path()).supportEmail, ExportSettings::defaultSupportEmail());

    // A host without a scheme gets http in front, and a trailing slash is dropped so that a path
    // can be added. A value holding quotes falls back to the default just as an empty one does;
    // the host is written into the generated script.
    const struct {
        const char *hostLine;
        const char *host;
    } rows[] = {
        {"flashDownloadHost=https://cabs.example.org", "https://cabs.example.org"},
        {"flashDownloadHost=cabs.example.org:8080/", "http://cabs.example.org:8080"},
        {"flashDownloadHost=\"evil\\\"+alert(1)+\\\"\"", "http://download.macromedia.com"},
        {"flashDownloadHost=", "http://download.macromedia.com"},
    };
    for (const auto &row : rows) {
        touch(dir.filePath(ExportSettings::fileName()),
              QByteArray("[export]\nsupportEmail=help@example.org\n") + row.hostLine + "\n");
        const ExportSettings settings = ExportSettings::loadFromProgramFolder(dir.path());
        EXPECT_EQ(settings.supportEmail, "help@example.org");
        EXPECT_EQ(settings.flashDownloadHost, QLatin1String(row.host)) << row.hostLine;
    }
}
