#include "documenterror.h"
#include "exportrules.h"
#include "goldenfiles.h"
#include "packagewriter.h"
#include "scripteddialogservice.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

using namespace lmf::editor;
using lmf::dialogs::ScriptedDialogService;

namespace {

// A frame's own image must be an image by its content to be copied.
QByteArray jpeg(const QByteArray &tag)
{
    return QByteArray("\xff\xd8\xff") + tag;
}

class PackageWriterTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        put(QStringLiteral("Editor/images/buttons/black_glass/button_a.gif"), "A1");
        put(QStringLiteral("Editor/images/buttons/black_glass/button_b.gif"), "B1");
        QDir().mkpath(dir.filePath(QStringLiteral("Editor/images/buttons/black_glass/sub")));
        put(QStringLiteral("Editor/images/buttons/steel_blue/other.gif"), "O1");
        put(QStringLiteral("Editor/images/thmb-template.jpg"), "T1");
        put(QStringLiteral("pics/sky.jpg"), jpeg("S1"));
        put(QStringLiteral("pics/viewer.jpg"), jpeg("V1"));
        QDir().mkpath(out());

        // The sample document, with two of its images on disk; the third
        // (a Windows path) is missing here.
        records = exporttest::loadRecords(QStringLiteral("sample/document.json"));
        record("frame#Main_Heading_Text").backgroundImage = QStringLiteral("url(%1)").arg(dir.filePath("pics/sky.jpg"));
        record("frame#Viewer").backgroundImage = QStringLiteral("url(%1)").arg(dir.filePath("pics/viewer.jpg"));
    }

    void put(const QString &relative, const QByteArray &content)
    {
        const QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QByteArray content(const QString &relative) const
    {
        QFile file(dir.filePath(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    ElementRecord &record(const char *id)
    {
        for (ElementRecord &r : records) {
            if (r.id == QLatin1String(id))
                return r;
        }
        throw std::logic_error(id);
    }

    QString out() const { return dir.filePath(QStringLiteral("out")); }
    QString program() const { return dir.filePath(QStringLiteral("Editor")); }

    bool exportAs(const QString &name, const QString &folder = QString())
    {
        ExportSettings settings;
        settings.supportEmail = QStringLiteral("help@example.org");
        PackageWriter writer(dialogs, [this](const QString &line) { console.append(line); }, program(), settings);
        return writer.write(folder.isEmpty() ? out() : folder, name, QStringLiteral("black_glass"), [this] {
            ++reads;
            if (readFailure)
                throw lmf::browser::DocumentError(QStringLiteral("The page did not answer"));
            return records;
        });
    }

    // Files of the package, relative to it, sorted.
    QStringList packageFiles(const QString &name) const
    {
        const QString root = QDir(out()).filePath(name);
        QStringList files;
        QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(QDir(root).relativeFilePath(it.next()));
        files.sort();
        return files;
    }

    QStringList overwritePrompts() const
    {
        QStringList paths;
        for (const auto &prompt : dialogs.prompts()) {
            if (prompt.kind == ScriptedDialogService::Kind::Overwrite)
                paths.append(QDir(out()).relativeFilePath(prompt.text));
        }
        return paths;
    }

    void changeSources()
    {
        put(QStringLiteral("pics/sky.jpg"), jpeg("S2"));
        put(QStringLiteral("Editor/images/buttons/black_glass/button_a.gif"), "A2");
        put(QStringLiteral("Editor/images/buttons/black_glass/button_b.gif"), "B2");
        put(QStringLiteral("Editor/images/thmb-template.jpg"), "T2");
    }

    // Starts a table row afresh: no package, the first sources, a new prompt memory.
    void reset()
    {
        QDir(out()).removeRecursively();
        dialogs = ScriptedDialogService();
        console.clear();
        reads = 0;
        readFailure = false;
        SetUp();
    }

    QTemporaryDir dir;
    QList<ElementRecord> records;
    ScriptedDialogService dialogs;
    QStringList console;
    int reads = 0;
    bool readFailure = false;
};

} // namespace

TEST_F(PackageWriterTest, FirstExportWritesThePackage)
{
    ASSERT_TRUE(exportAs(QStringLiteral("Harbour")));
    EXPECT_EQ(reads, 1); // one read of the document for all four texts and the images
    // No Viewer image, nothing for the missing logo.gif, no library subfolder.
    EXPECT_EQ(packageFiles(QStringLiteral("Harbour")),
              (QStringList{"Harbour.js", "Harbour.xml", "Images/button_a.gif", "Images/button_b.gif",
                           "Images/sky.jpg", "Layout.css", "Look.css", "thmb-template.jpg"}));
    for (const char *file : {"Layout.css", "Look.css", "Harbour.xml", "Harbour.js"}) {
        EXPECT_EQ(exporttest::fileText(QDir(out()).filePath(QStringLiteral("Harbour/") + QLatin1String(file))),
                  exporttest::fileText(exporttest::goldenPath(QStringLiteral("sample/") + QLatin1String(file))))
            << file;
    }
    EXPECT_EQ(content(QStringLiteral("out/Harbour/Images/sky.jpg")), jpeg("S1"));
    EXPECT_EQ(content(QStringLiteral("out/Harbour/thmb-template.jpg")), "T1");
    EXPECT_TRUE(dialogs.prompts().isEmpty()) << dialogs.prompts().first().text.toStdString();
    EXPECT_TRUE(console.isEmpty());
}

TEST_F(PackageWriterTest, SecondExportAsksForEachExistingImage)
{
    ASSERT_TRUE(exportAs(QStringLiteral("Harbour")));
    changeSources();
    record("frame#Viewer").width = QStringLiteral("828px");
    for (int answer : {1, 3, 1, 3}) // Yes, No, Yes, No
        dialogs.queueOverwrite(answer);

    ASSERT_TRUE(exportAs(QStringLiteral("Harbour")));
    // The text files are replaced without a question; the copies ask in package order.
    EXPECT_EQ(overwritePrompts(), (QStringList{"Harbour/Images/sky.jpg", "Harbour/Images/button_a.gif",
                                               "Harbour/Images/button_b.gif", "Harbour/thmb-template.jpg"}));
    EXPECT_EQ(dialogs.prompts().size(), 4);
    EXPECT_TRUE(content(QStringLiteral("out/Harbour/Harbour.xml")).contains("value=\"828\""));
    EXPECT_EQ(content(QStringLiteral("out/Harbour/Images/sky.jpg")), jpeg("S2"));
    EXPECT_EQ(content(QStringLiteral("out/Harbour/Images/button_a.gif")), "A1");
    EXPECT_EQ(content(QStringLiteral("out/Harbour/Images/button_b.gif")), "B2");
    EXPECT_EQ(content(QStringLiteral("out/Harbour/thmb-template.jpg")), "T1");
}

TEST_F(PackageWriterTest, ToAllAnswersHoldForLaterExports)
{
    const struct {
        int answer;
        const char *kept; // contents of the images after both later exports
    } rows[] = {{4, "1"}, {2, "2"}}; // No To All keeps, Yes To All replaces
    for (const auto &row : rows) {
        reset();
        ASSERT_TRUE(exportAs(QStringLiteral("Harbour")));
        changeSources();
        dialogs.queueOverwrite(row.answer);
        ASSERT_TRUE(exportAs(QStringLiteral("Harbour")));
        EXPECT_EQ(overwritePrompts(), QStringList{"Harbour/Images/sky.jpg"}) << row.answer;

        dialogs.clearPrompts();
        ASSERT_TRUE(exportAs(QStringLiteral("Harbour")));
        EXPECT_TRUE(dialogs.prompts().isEmpty()) << row.answer;
        const QByteArray suffix(row.kept);
        EXPECT_EQ(content(QStringLiteral("out/Harbour/Images/sky.jpg")), jpeg("S" + suffix));
        EXPECT_EQ(content(QStringLiteral("out/Harbour/Images/button_a.gif")), "A" + suffix);
        EXPECT_EQ(content(QStringLiteral("out/Harbour/thmb-template.jpg")), "T" + suffix);
    }
}

TEST_F(PackageWriterTest, MissingFolderStopsBeforeAnything)
{
    EXPECT_FALSE(exportAs(QStringLiteral("Harbour"), dir.filePath(QStringLiteral("gone"))));
    EXPECT_EQ(dialogs.messages(), QStringList{"Error: This folder doesn't seem to exist"});
    EXPECT_EQ(reads, 0);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("gone"))));
}

TEST_F(PackageWriterTest, OtherFailuresStopWithTheGeneralMessage)
{
    const QString general = exportRules::failureMessage(QStringLiteral("help@example.org"));
    const struct {
        const char *name;
        std::function<void(PackageWriterTest &)> arrange;
        QStringList leftInPackage;
    } rows[] = {
        {"no Viewer frame: the descriptor cannot be made",
         [](PackageWriterTest &t) { t.records.removeIf([](const ElementRecord &r) { return r.id == "frame#Viewer"; }); },
         {}},
        {"no body: Look.css cannot be made, the files before it stay",
         [](PackageWriterTest &t) { t.records.removeIf([](const ElementRecord &r) { return r.id == "bodyId"; }); },
         {"Harbour.xml", "Layout.css"}},
        {"the page does not answer", [](PackageWriterTest &t) { t.readFailure = true; }, {}},
    };
    for (const auto &row : rows) {
        reset();
        row.arrange(*this);
        EXPECT_FALSE(exportAs(QStringLiteral("Harbour"))) << row.name;
        EXPECT_EQ(dialogs.messages(), QStringList{general}) << row.name;
        EXPECT_TRUE(QFileInfo(QDir(out()).filePath(QStringLiteral("Harbour"))).isDir()) << row.name;
        EXPECT_EQ(packageFiles(QStringLiteral("Harbour")), row.leftInPackage) << row.name;
        ASSERT_EQ(console.size(), 1) << row.name;
        EXPECT_TRUE(console[0].startsWith(QStringLiteral("Export failed: "))) << row.name;
    }

    // A file where the package folder should be is left alone.
    reset();
    put(QStringLiteral("out/Plain"), "keep");
    EXPECT_FALSE(exportAs(QStringLiteral("Plain")));
    EXPECT_EQ(dialogs.messages(), QStringList{general});
    EXPECT_EQ(content(QStringLiteral("out/Plain")), "keep");
}

TEST_F(PackageWriterTest, AFileThatCannotBeWrittenFailsTheExportAfterTheOthersAreWritten)
{
    const QString layout = QDir(out()).filePath(QStringLiteral("Harbour/Layout.css"));
    QDir().mkpath(layout);
    EXPECT_FALSE(exportAs(QStringLiteral("Harbour")));
    ASSERT_EQ(dialogs.messages().size(), 2);
    EXPECT_TRUE(dialogs.messages()[0].startsWith(QStringLiteral("Error creating file:") + layout + "\r\nDescription:"))
        << dialogs.messages()[0].toStdString();
    EXPECT_EQ(dialogs.messages()[1],
              QStringLiteral("These files of the template could not be written:\r\n") + layout);
    EXPECT_EQ(packageFiles(QStringLiteral("Harbour")),
              (QStringList{"Harbour.js", "Harbour.xml", "Images/button_a.gif", "Images/button_b.gif",
                           "Images/sky.jpg", "Look.css", "thmb-template.jpg"}));
}

TEST_F(PackageWriterTest, EveryFailedFileIsListedAndFailsTheExport)
{
    // "Images" is a file: none of the copies into it can be made.
    put(QStringLiteral("out/Harbour/Images"), "not a folder");
    ExportSettings settings;
    PackageWriter writer(dialogs, [this](const QString &line) { console.append(line); }, program(), settings);
    EXPECT_FALSE(writer.write(out(), QStringLiteral("Harbour"), QStringLiteral("black_glass"), [this] { return records; }));
    const QString images = QDir(out()).filePath(QStringLiteral("Harbour/Images/"));
    EXPECT_EQ(writer.failedFiles(), (QStringList{images + "sky.jpg", images + "button_a.gif", images + "button_b.gif"}));
    ASSERT_FALSE(dialogs.messages().isEmpty());
    EXPECT_TRUE(dialogs.messages().constLast().startsWith(QStringLiteral("These files of the template could not be written:")));
    EXPECT_EQ(content(QStringLiteral("out/Harbour/Images")), "not a folder");
}

TEST_F(PackageWriterTest, AFrameImageThatIsNoImageIsNotCopied)
{
    // Any readable file can be named as a frame's image; this test only reads it.
    record("frame#Main_Heading_Text").backgroundImage = QStringLiteral("url(/etc/passwd)");
    put(QStringLiteral("pics/key.gif"), "-----BEGIN OPENSSH PRIVATE KEY-----\n");
    record("frame#General_Text").backgroundImage = QStringLiteral("url(%1)").arg(dir.filePath("pics/key.gif"));
    if (!QFileInfo(QStringLiteral("/etc/passwd")).isReadable())
        record("frame#Main_Heading_Text").backgroundImage.clear();
    ExportSettings settings;
    PackageWriter writer(dialogs, [this](const QString &line) { console.append(line); }, program(), settings);
    EXPECT_TRUE(writer.write(out(), QStringLiteral("Harbour"), QStringLiteral("black_glass"), [this] { return records; }));
    EXPECT_FALSE(packageFiles(QStringLiteral("Harbour")).contains(QStringLiteral("Images/passwd")));
    EXPECT_FALSE(packageFiles(QStringLiteral("Harbour")).contains(QStringLiteral("Images/key.gif")));
    EXPECT_TRUE(writer.notImages().contains(dir.filePath("pics/key.gif")));
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages()[0].startsWith(QStringLiteral("These files are not images and were not copied:")));
    EXPECT_TRUE(dialogs.messages()[0].contains(dir.filePath("pics/key.gif")));
    // The program's own images are not judged (the test library's are stand-ins).
    EXPECT_TRUE(packageFiles(QStringLiteral("Harbour")).contains(QStringLiteral("Images/button_a.gif")));
}

TEST_F(PackageWriterTest, CountsTheFilesItWroteAndTellsEachCopy)
{
    struct Row {
        const char *name;
        QList<int> overwriteAnswers;
        int written; // files written or copied, skipped copies not counted
    };
    // The second export meets the first one's images: Yes, No, Yes, No.
    const Row rows[] = {{"first export", {}, 8}, {"images answered Yes, No, Yes, No", {1, 3, 1, 3}, 4 + 2}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        for (int answer : row.overwriteAnswers)
            dialogs.queueOverwrite(answer);
        PackageWriter writer(dialogs, [this](const QString &line) { console.append(line); }, program(), ExportSettings());
        QList<std::pair<int, int>> told;
        writer.setProgress([&](int done, int total) { told.append({done, total}); });
        ASSERT_TRUE(writer.write(out(), QStringLiteral("Harbour"), QStringLiteral("black_glass"), [this] { return records; }));
        EXPECT_EQ(writer.writtenFiles(), row.written);
        EXPECT_EQ(writer.packageFolder(), QDir(out()).filePath(QStringLiteral("Harbour")));
        // Every copy of the plan, the missing logo's too, then the end.
        ASSERT_FALSE(told.isEmpty());
        const int copies = told.first().second;
        EXPECT_EQ(copies, 5);
        ASSERT_EQ(told.size(), copies + 1);
        for (int i = 0; i <= copies; ++i)
            EXPECT_EQ(told.at(i), std::make_pair(i, copies));
        EXPECT_TRUE(dialogs.allAnswersUsed());
    }
    EXPECT_EQ(packageFiles(QStringLiteral("Harbour")).size(), 8);
}

// The folders the export makes or fills are never followed when a link was
// planted at their place: nothing is written, the message names the link.
TEST_F(PackageWriterTest, LinkedPackageFoldersAreRefused)
{
    const struct {
        const char *name;
        const char *link; // inside out/
    } rows[] = {
        {"the package folder", "Harbour"},
        {"its Images folder", "Harbour/Images"},
    };
    for (const auto &row : rows) {
        reset();
        put(QStringLiteral("elsewhere/button_a.gif"), "keep");
        const QString link = QDir(out()).filePath(QString::fromLatin1(row.link));
        QDir().mkpath(QFileInfo(link).path());
        ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("elsewhere")), link)) << row.name;
        EXPECT_FALSE(exportAs(QStringLiteral("Harbour"))) << row.name;
        ASSERT_EQ(dialogs.messages().size(), 1) << row.name;
        EXPECT_TRUE(dialogs.messages()[0].startsWith(QStringLiteral("Error creating file:") + link + "\r\n"))
            << dialogs.messages()[0].toStdString();
        EXPECT_TRUE(dialogs.messages()[0].contains(QStringLiteral("link"))) << row.name;
        EXPECT_EQ(content(QStringLiteral("elsewhere/button_a.gif")), "keep") << row.name;
        EXPECT_EQ(QDir(dir.filePath(QStringLiteral("elsewhere"))).entryList(QDir::Files), QStringList{"button_a.gif"})
            << row.name;
        EXPECT_EQ(reads, 0) << row.name;
    }
}
