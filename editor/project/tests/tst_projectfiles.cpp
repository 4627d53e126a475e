#include "htmlstrings.h"
#include "projectfixture.h"

#include <QImage>
#include <QUrl>

#include <sys/stat.h>

using namespace lmf;
using namespace lmf::editor;
using namespace lmf::editor::testing;

namespace {

// A small real image at `file`.
void makeImage(const QString &file, Qt::GlobalColor colour)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(file, "PNG"));
}

// The 19 fields of the record for `id` in a saved file.
QStringList savedRecord(const QStringList &lines, const QString &id)
{
    for (const QString &line : lines) {
        if (line.startsWith(encodeProjectText(id) + QLatin1Char(',')))
            return line.split(QLatin1Char(','));
    }
    return {};
}

class ProjectFilesTest : public ProjectTest
{
};

// Everything the format carries, including an image whose name holds a
// quote and characters outside Windows-1252, a frame beyond the catalogue
// and the largest page size.
TEST_F(ProjectFilesTest, SaveReopenAndSaveAgainGivesTheSameFile)
{
    const QString oddImage = QStringLiteral("é Ω o'brien.png");
    makeImage(path(QStringLiteral("src_images/logo.png")), Qt::red);
    makeImage(path(QStringLiteral("src_images/") + oddImage), Qt::blue);

    QStringList records = {pageRecord({{1, encodeProjectText("Arial, Helvetica, sans-serif")},
                                       {10, QStringLiteral("720px")},
                                       {11, QStringLiteral("1280px")},
                                       {14, QStringLiteral("#e4e7eb")}})};
    for (const StandardFrame &frame : kStandardFrames)
        records.append(record(QLatin1String(frame.id), {{8, QString::number(frame.number * 7) + "px"}}));
    records[1] = record(QStringLiteral("frame#Main_Heading_Text"),
                        {{1, encodeProjectText(QStringLiteral("Georgia, \"Times New Roman\", Times, serif"))},
                         {3, QStringLiteral("24px")},
                         {4, QStringLiteral("bold")},
                         {5, QStringLiteral("italic")},
                         {7, QStringLiteral("underline")},
                         {18, QStringLiteral("5")}});
    records[2] = record(QStringLiteral("frame#General_Text"),
                        {{12, QStringLiteral("1px")},
                         {13, QStringLiteral("#c9cfd6")},
                         {14, QStringLiteral("#ffffff")},
                         {15, encodeProjectText(QStringLiteral("src_images\\logo.png"))},
                         {17, QStringLiteral("8px")}});
    records[13] = record(QStringLiteral("frame#Help_Frame"), {{16, QStringLiteral("hidden")}});
    records.append(record(QStringLiteral("frame#User_Defined_Frame_9"),
                          {{1, encodeProjectText(QStringLiteral("Ωmega Sans"))},
                           {15, encodeProjectText(QStringLiteral("src_images\\") + oddImage)}}));
    const QString source = writeLines(QStringLiteral("src.tpr"), currentProject(records));

    ASSERT_TRUE(files.loadProjectFile(source).ok());
    EXPECT_EQ(host.pageSizeRuns, QList<int>{1280});
    EXPECT_EQ(host.thumbSpecials, 1);
    EXPECT_EQ(state.selectedId, "bodyId");
    EXPECT_TRUE(doc().element("frame#General_Text").innerHTML().endsWith(htmlStrings::sampleText()));

    QDir().mkpath(path("out"));
    const QString saved = path("out/demo.final.tpr");
    ASSERT_TRUE(files.saveProjectFile(saved));
    const QStringList lines = savedLines(saved);
    ASSERT_EQ(lines.size(), 2 + 1 + 26 + 3 + 1);
    EXPECT_EQ(lines.at(0), "!Lumaform Template Editor 1.1");
    EXPECT_EQ(lines.at(1), "!BEGIN");
    EXPECT_TRUE(lines.at(2).startsWith("bodyId,Arial%44 Helvetica%44 sans%45serif,")) << lines.at(2);
    EXPECT_EQ(lines.at(2).split(',').mid(10, 2), QStringList({"720px", "1280px"}));
    EXPECT_TRUE(lines.at(3).startsWith("frame%35Main%95Heading%95Text,Georgia%44 %34Times New Roman%34%44 Times"
                                       "%44 serif,#000000,24px,bold,italic,left,underline,"))
        << lines.at(3);
    // Position 28, the first line past the catalogue; the family as the engine quotes it.
    EXPECT_TRUE(lines.at(28).startsWith("frame%35User%95Defined%95Frame%959,%34%u03A9mega Sans%34,")) << lines.at(28);
    EXPECT_EQ(lines.mid(29), QStringList({"!BUTTONS:black_glass", "!PAGESIZE:", "!END", ""}));

    // Images gathered beside the file, under the name up to its first ".".
    EXPECT_EQ(savedRecord(lines, "frame#General_Text").value(15), "demo%95images%92logo%46png");
    EXPECT_EQ(savedRecord(lines, "frame#User_Defined_Frame_9").value(15),
              encodeProjectText(QStringLiteral("demo_images\\") + oddImage));
    EXPECT_TRUE(QFileInfo(path("out/demo_images/logo.png")).isFile());
    EXPECT_TRUE(QFileInfo(path("out/demo_images/") + oddImage).isFile());
    EXPECT_EQ(savedRecord(lines, "frame#Viewer").value(15), QString());
    EXPECT_EQ(host.printouts.value(0), QStringList(lines.mid(2, 27)).join("\r\n").prepend("\r\n"));

    clear();
    host.pageSizeRuns.clear();
    ASSERT_TRUE(files.loadProjectFile(saved).ok());
    EXPECT_EQ(host.pageSizeRuns, QList<int>{1280});
    EXPECT_EQ(style("pageSize", "width"), "1280px");
    EXPECT_EQ(style("pageSize", "height"), "720px");
    EXPECT_EQ(style("frame#Main_Heading_Text", "fontStyle"), "italic");
    EXPECT_EQ(style("frame#Main_Heading_Text", "textDecoration"), "underline");
    EXPECT_EQ(style("frame#General_Text", "backgroundImage"), "url(" + path("out/demo_images/logo.png") + ")");
    // The engine quotes the family name; the text is what counts.
    EXPECT_TRUE(style("frame#User_Defined_Frame_9", "fontFamily").contains(QStringLiteral("Ωmega Sans")));
    EXPECT_EQ(style("frame#User_Defined_Frame_9", "backgroundImage"),
              "url(" + path("out/demo_images/") + oddImage + ")");
    EXPECT_EQ(style("frame#Viewer", "backgroundImage"),
              "url(" + htmlStrings::dummyImagePath(programFolder(), "image.jpg") + ")");

    const QByteArray first = bytes(saved);
    ASSERT_TRUE(files.saveProjectFile(saved));
    EXPECT_EQ(bytes(saved), first);
}

TEST_F(ProjectFilesTest, DefaultProjectSurvivesARoundTrip)
{
    const QString defaultProject = QStringLiteral(LMF_TEST_DATA_DIR "/../../../resources/default/default.tpr");
    if (!QFileInfo::exists(defaultProject))
        GTEST_SKIP() << "no default project in this tree";
    ASSERT_TRUE(files.loadProjectFile(defaultProject).ok());
    EXPECT_EQ(frameIds().size(), 25);
    const QString first = path("first.tpr");
    ASSERT_TRUE(files.saveProjectFile(first));
    clear();
    ASSERT_TRUE(files.loadProjectFile(first).ok());
    const QString second = path("second.tpr");
    ASSERT_TRUE(files.saveProjectFile(second));
    // Same records; only the image folder's name differs, and the default has no images.
    EXPECT_EQ(bytes(second), bytes(first));
}

TEST_F(ProjectFilesTest, RecordsAreNamedByTheirPosition)
{
    QStringList records = standardRecords(2);
    records.append(record(QStringLiteral("frame#Help_Frame"))); // position 5
    const QString file = writeLines("names.tpr", currentProject(records));
    ASSERT_TRUE(files.loadProjectFile(file).ok());
    EXPECT_EQ(frameIds(), QStringList({"frame#Main_Heading_Text", "frame#General_Text", "frame#Sub_Heading_Text"}));
}

// Blank lines between the records name nothing: every later record keeps its
// name, and the page saved from such a file is the page saved without them.
TEST_F(ProjectFilesTest, BlankLinesBetweenRecordsShiftNoNames)
{
    const QString defaultProject = QStringLiteral(LMF_TEST_DATA_DIR "/../../../resources/default/default.tpr");
    if (!QFileInfo::exists(defaultProject))
        GTEST_SKIP() << "no default project in this tree";
    ASSERT_TRUE(files.loadProjectFile(defaultProject).ok());
    const QStringList ids = frameIds();
    ASSERT_TRUE(files.saveProjectFile(path("plain.tpr")));

    QStringList lines = savedLines(path("plain.tpr"));
    lines.insert(11, QString());
    lines.insert(5, QString());
    if (lines.constLast().isEmpty())
        lines.removeLast();
    clear();
    ASSERT_TRUE(files.loadProjectFile(writeLines("blank.tpr", lines)).ok());
    EXPECT_EQ(frameIds(), ids);
    ASSERT_TRUE(files.saveProjectFile(path("again.tpr")));
    EXPECT_EQ(bytes(path("again.tpr")), bytes(path("plain.tpr")));
}

// What the readers refuse, each with its line and a message that shows the
// offending text whole (no NUL cutting it short) or cut when it is long.
TEST_F(ProjectFilesTest, RefusedRecordsAreNamedClearly)
{
    // Long, yet within the longest line a file may hold.
    const QString longName(60000, QLatin1Char('n'));
    // The page and the standard frames fill positions 2 to 27 (lines 3 to 28).
    const QStringList base = standardRecords(25);
    const struct {
        const char *name;
        QStringList records;
        int line;
        QString says;
    } rows[] = {
        {"a frame id used twice", base + QStringList{record(QStringLiteral("frame#viewer"))}, 29,
         "the frame id \"frame#viewer\" is already used by line "},
        {"two user frames of one id",
         base + QStringList{record(QStringLiteral("Extra Frame")), record(QStringLiteral("frame#Extra_Frame"))}, 30,
         "is already used by line 29"},
        {"an image name with a line feed",
         base + QStringList{record(QStringLiteral("frame#Big"), {{15, encodeProjectText("x_images\\nl\nname.gif")}})}, 29,
         "the image name \"x_images\\nl\\x0aname.gif\" holds a control character"},
        {"an image name with a TAB", base + QStringList{record(QStringLiteral("frame#Big"), {{15, "a%09b.gif"}})}, 29,
         "a\\x09b.gif"},
        {"an image name with a CR", base + QStringList{record(QStringLiteral("frame#Big"), {{15, "a%13b.gif"}})}, 29,
         "a\\x0db.gif"},
        {"a NUL in an id", base + QStringList{record(QStringLiteral("frame#a") + QChar(0) + "tail")}, 29,
         "the frame id \"frame#a\\x00tail\" holds a NUL character"},
        {"a very long id used twice",
         base + QStringList{record(QStringLiteral("frame#") + longName), record(QStringLiteral("frame#") + longName)},
         30, "... (60006 characters in all)\" is already used by line 29"},
    };
    for (const auto &row : rows) {
        clear();
        const QString file = writeLines("refused.tpr", currentProject(row.records));
        const ProjectReadResult result = files.loadProjectFile(file);
        EXPECT_FALSE(result.ok()) << row.name;
        EXPECT_EQ(result.line, row.line) << row.name << ": " << result.message();
        EXPECT_TRUE(result.message().contains(row.says)) << row.name << ": " << result.message();
        EXPECT_LT(result.message().size(), 1000) << row.name;
        EXPECT_TRUE(frameIds().isEmpty()) << row.name;
    }
}

// A text or an image given a project's name is said to be no project.
TEST_F(ProjectFilesTest, OtherFilesAreNoProjects)
{
    QDir().mkpath(work.path());
    const struct {
        const char *name;
        QByteArray bytes;
    } others[] = {
        {"a text", "Dear reader,\r\nthis is a letter, not a project.\r\n"},
        {"a GIF", QByteArray("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01,\x00;", 28)},
    };
    for (const auto &other : others) {
        const QString file = path("other.tpr");
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(other.bytes);
        out.close();
        clear();
        const ProjectReadResult result = files.loadProjectFile(file);
        EXPECT_FALSE(result.ok()) << other.name;
        EXPECT_EQ(result.message(), "Error reading project file: " + file
                                        + "\r\nIt is not a project file: it has no \"!Lumaform Template Editor 1.1\" "
                                          "line, no \"!zorder:\" line of an older project and no frame records")
            << other.name;
    }
}

// A file that an editor marked as UTF-8 with a byte order mark is read.
TEST_F(ProjectFilesTest, AByteOrderMarkIsRead)
{
    QStringList records = standardRecords(2);
    records[1] = record(QStringLiteral("frame#Main_Heading_Text"), {{1, encodeProjectText(QStringLiteral("Gill Sans é"))}});
    QByteArray text = "\xef\xbb\xbf";
    for (const QString &line : currentProject(records))
        text += line.toUtf8() + "\r\n";
    QFile out(path("marked.tpr"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text);
    out.close();
    clear();
    const ProjectReadResult marked = files.loadProjectFile(path("marked.tpr"));
    ASSERT_TRUE(marked.ok()) << marked.message();
    EXPECT_EQ(frameIds(), QStringList({"frame#Main_Heading_Text", "frame#General_Text"}));
    EXPECT_EQ(style("frame#Main_Heading_Text", "fontFamily").remove(u'"'), QStringLiteral("Gill Sans é"));
}

TEST_F(ProjectFilesTest, UserFrameIdsNeverCollideWithLoadedOnes)
{
    QStringList records = standardRecords(25);
    records.append(record(QString()));                                  // position 28: no name
    records.append(record(QStringLiteral("frame#User_Defined_Frame_12"))); // position 29
    records.append(record(QStringLiteral("Extra Frame")));              // a name without "frame#"
    const QString file = writeLines("users.tpr", currentProject(records));
    ASSERT_TRUE(files.loadProjectFile(file).ok());
    EXPECT_EQ(frameIds().mid(25), QStringList({"frame#User_Defined_Frame_13", "frame#User_Defined_Frame_12",
                                               "frame#Extra_Frame"}));
    EXPECT_EQ(state.nextUserFrameId(), "frame#User_Defined_Frame_14");
}

TEST_F(ProjectFilesTest, PageWidthSelectsAPageSize)
{
    const struct
    {
        const char *width;
        QList<int> runs;
    } rows[] = {{"800px", {800}}, {"640", {640}}, {"1152px", {1152}}, {"900", {}}, {"800.5px", {}}, {"", {}}};
    for (const auto &row : rows) {
        clear();
        host.pageSizeRuns.clear();
        const QString file = writeLines("size.tpr", currentProject({pageRecord({{11, row.width}})}));
        ASSERT_TRUE(files.loadProjectFile(file).ok()) << row.width;
        EXPECT_EQ(host.pageSizeRuns, row.runs) << row.width;
    }
}

TEST_F(ProjectFilesTest, PageRecordSetsThePageStyle)
{
    const QString file = writeLines(
        "page.tpr", currentProject({pageRecord({{2, "#112233"}, {3, ""}, {5, "italic"}, {14, "255"}, {17, "4px"}})}));
    ASSERT_TRUE(files.loadProjectFile(file).ok());
    EXPECT_EQ(style("bodyId", "backgroundColor").toUpper(), "#FF0000"); // colour number 255
    EXPECT_EQ(style("bodyId", "color"), "#112233");
    EXPECT_EQ(style("bodyId", "fontStyle"), "italic");
    EXPECT_EQ(style("bodyId", "padding"), "4px");
    // No size stays no size; 0px would hide every frame's text.
    EXPECT_EQ(style("bodyId", "fontSize"), "");
    EXPECT_TRUE(frameIds().isEmpty());
}

TEST_F(ProjectFilesTest, ButtonsLineSetsTheLibrary)
{
    const struct
    {
        QString line;
        QString library;
    } rows[] = {
        {"!BUTTONS:Black_Glass", "black_glass"},
        {"!BUTTONS:%u03A9_glass", QStringLiteral("ω_glass")},
        // A library folder spelt with capitals keeps its spelling.
        {"!BUTTONS:BLUE_STEEL", "Blue_Steel"},
    };
    QDir().mkpath(programFolder() + "/images/buttons/Blue_Steel");
    for (const auto &row : rows) {
        clear();
        QStringList lines = currentProject(standardRecords(9));
        lines[lines.size() - 3] = row.line;
        ASSERT_TRUE(files.loadProjectFile(writeLines("buttons.tpr", lines)).ok());
        EXPECT_EQ(state.buttonLibrary, row.library);
        // The button frames were rebuilt for it.
        EXPECT_TRUE(doc().element("frame#Thumbnails_Frame").innerHTML().contains("/images/buttons/" + QUrl::toPercentEncoding(row.library) + "/"));
    }
}

TEST_F(ProjectFilesTest, FirstLineWithAQuoteIsStillTheHeader)
{
    QStringList lines = currentProject(standardRecords(1));
    lines[0].prepend('"');
    ASSERT_TRUE(files.loadProjectFile(writeLines("quoted.tpr", lines)).ok());
    EXPECT_TRUE(exists("frame#Main_Heading_Text"));
}

TEST_F(ProjectFilesTest, TextInNumericFieldsReadsAsZero)
{
    const QString file = writeLines(
        "zero.tpr", currentProject({pageRecord(), record("frame#Main_Heading_Text", {{8, "abc"}, {3, "x"}})}));
    ASSERT_TRUE(files.loadProjectFile(file).ok());
    EXPECT_EQ(style("frame#Main_Heading_Text", "left"), "0px");
    EXPECT_EQ(style("frame#Main_Heading_Text", "fontSize"), "");
}

TEST_F(ProjectFilesTest, UnsetValuesStayUnset)
{
    const QString file = writeLines(
        "plain.tpr", currentProject({pageRecord(), record("frame#Main_Heading_Text", {{2, ""}, {16, ""}})}));
    ASSERT_TRUE(files.loadProjectFile(file).ok());
    ASSERT_TRUE(files.saveProjectFile(path("plain2.tpr")));
    const QStringList fields = savedRecord(savedLines(path("plain2.tpr")), "frame#Main_Heading_Text");
    ASSERT_EQ(fields.size(), 19);
    EXPECT_EQ(fields.at(2), "");
    EXPECT_EQ(fields.mid(12, 5), QStringList({"", "", "", "", ""})); // border, colours, image, visibility
    clear();
    ASSERT_TRUE(files.loadProjectFile(path("plain2.tpr")).ok());
    EXPECT_EQ(style("frame#Main_Heading_Text", "color"), "");
    EXPECT_EQ(style("frame#Main_Heading_Text", "border"), "");
    EXPECT_EQ(style("frame#Main_Heading_Text", "backgroundImage"), "");
}

// Where reading stops: the frames before stay, the result names file and line.
TEST_F(ProjectFilesTest, DamagedRecordsStopReading)
{
    const struct
    {
        const char *name;
        int position; // of the damaged line
        QString line;
    } rows[] = {
        {"seventh record too short", 8, "frame%35Functions%95Buttons,Arial,#000000,12px"},
        {"page colour not a colour", 2, pageRecord({{14, "red"}})},
        {"a NUL in an id", 28, record(QStringLiteral("frame#a") + QChar(0) + "b")},
    };
    for (const auto &row : rows) {
        clear();
        QStringList lines = currentProject(standardRecords(row.position <= 8 ? 6 : 25));
        if (row.position < lines.size() - 3)
            lines[row.position] = row.line;
        else
            lines.insert(row.position, row.line);
        const QString file = writeLines("damaged.tpr", lines);
        const ProjectReadResult result = files.loadProjectFile(file);
        EXPECT_FALSE(result.ok()) << row.name;
        EXPECT_EQ(result.line, row.position + 1) << row.name;
        EXPECT_TRUE(result.message().startsWith("Error reading project file: " + file + "\r\nLine "
                                                + QString::number(row.position + 1) + ": "))
            << result.message();
        // The whole file is checked before the page is touched.
        EXPECT_TRUE(frameIds().isEmpty()) << row.name;
    }
    EXPECT_EQ(host.thumbSpecials, 0);

    const ProjectReadResult missing = files.loadProjectFile(path("missing.tpr"));
    EXPECT_EQ(missing.line, 0);
    EXPECT_TRUE(missing.message().startsWith("Error reading file:" + path("missing.tpr"))) << missing.message();

    QStringList lines = currentProject(standardRecords(1));
    lines[lines.size() - 3] = "!BUTTONS:x'><img src=y onerror=alert(1)>";
    clear();
    const ProjectReadResult library = files.loadProjectFile(writeLines("library.tpr", lines));
    EXPECT_EQ(library.line, lines.size() - 2);
    EXPECT_EQ(state.buttonLibrary, "black_glass");
}

TEST_F(ProjectFilesTest, ImagesAreReplacedOnlyWhenTheUserSaysSo)
{
    makeImage(path("src_images/logo.png"), Qt::red);
    const QString file = writeLines(
        "src.tpr", currentProject({pageRecord(), record("frame#Main_Heading_Text", {{15, "src%95images%92logo%46png"}})}));
    ASSERT_TRUE(files.loadProjectFile(file).ok());
    const QString target = path("out/site_images/logo.png");
    QDir().mkpath(path("out"));
    ASSERT_TRUE(files.saveProjectFile(path("out/site.tpr")));
    ASSERT_TRUE(QFileInfo(target).isFile());
    EXPECT_TRUE(host.scripted.prompts().isEmpty());

    const QByteArray copied = bytes(target);
    auto scribble = [&] {
        QFile out(target);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("changed");
    };
    scribble();
    host.scripted.queueOverwrite(dialogs::OverwriteNo);
    ASSERT_TRUE(files.saveProjectFile(path("out/site.tpr"))) << host.scripted.messages().join("|");
    EXPECT_EQ(bytes(target), "changed");
    host.scripted.queueOverwrite(dialogs::OverwriteYesToAll);
    ASSERT_TRUE(files.saveProjectFile(path("out/site.tpr")));
    EXPECT_EQ(bytes(target), copied);
    scribble();
    ASSERT_TRUE(files.saveProjectFile(path("out/site.tpr"))); // "Yes To All" holds
    EXPECT_EQ(bytes(target), copied);
    EXPECT_EQ(host.scripted.prompts().size(), 2);
    EXPECT_EQ(host.scripted.unanswered(), 0);
}

TEST_F(ProjectFilesTest, FailedWriteIsReportedAndKeepsTheOldFile)
{
    ASSERT_TRUE(files.loadProjectFile(writeLines("a.tpr", currentProject(standardRecords(2)))).ok());
    // A folder where the file should go cannot be replaced.
    QDir().mkpath(path("taken.tpr"));
    EXPECT_FALSE(files.saveProjectFile(path("taken.tpr")));
    EXPECT_TRUE(QFileInfo(path("taken.tpr")).isDir());
    ASSERT_EQ(host.scripted.messages().size(), 1);
    EXPECT_TRUE(host.scripted.messages().at(0).startsWith("Error creating file:" + path("taken.tpr") + "\r\nDescription:"));
    // The images folder is made on every save.
    EXPECT_TRUE(QFileInfo(path("taken_images")).isDir());
}

} // namespace

TEST_F(ProjectFilesTest, ALinkedImagesFolderIsNotFollowed)
{
    makeImage(path("src_images/logo.png"), Qt::red);
    const QString file = writeLines(
        "src.tpr", currentProject({pageRecord(), record("frame#Main_Heading_Text", {{15, "src%95images%92logo%46png"}})}));
    ASSERT_TRUE(files.loadProjectFile(file).ok());
    QDir().mkpath(path("out"));
    QDir().mkpath(path("elsewhere"));
    ASSERT_TRUE(QFile::link(path("elsewhere"), path("out/site_images")));
    EXPECT_FALSE(files.saveProjectFile(path("out/site.tpr")));
    ASSERT_EQ(host.scripted.messages().size(), 1);
    EXPECT_TRUE(host.scripted.messages().at(0).startsWith("Error creating file:" + path("out/site_images") + "\r\n"))
        << host.scripted.messages().at(0);
    EXPECT_TRUE(QDir(path("elsewhere")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path("out/site.tpr")));
}

TEST_F(ProjectFilesTest, OnlyImagesAreCopiedIntoTheImagesFolder)
{
    // "..\" steps from the project's folder up to the root and down to
    // /etc/passwd, which this test only reads.
    const int depth = int(QDir::cleanPath(work.path()).count(QLatin1Char('/')));
    QString toPasswd;
    for (int i = 0; i < depth; ++i)
        toPasswd += QStringLiteral("..\\");
    toPasswd += QStringLiteral("etc\\passwd");
    QDir().mkpath(path("src_images"));
    {
        QFile key(path("src_images/key.png"));
        ASSERT_TRUE(key.open(QIODevice::WriteOnly));
        key.write("-----BEGIN OPENSSH PRIVATE KEY-----\n");
    }
    makeImage(path("src_images/logo.png"), Qt::red);
    const QString file = writeLines(
        "src.tpr", currentProject({pageRecord(), record("frame#Main_Heading_Text", {{15, encodeProjectText(toPasswd)}}),
                                   record("frame#General_Text", {{15, encodeProjectText("src_images\\key.png")}}),
                                   record("frame#Client_Branding", {{15, encodeProjectText("src_images\\logo.png")}})}));
    ASSERT_TRUE(files.loadProjectFile(file).ok());
    QDir().mkpath(path("out"));
    host.scripted.clearPrompts();
    ASSERT_TRUE(files.saveProjectFile(path("out/site.tpr")));
    EXPECT_FALSE(QFileInfo::exists(path("out/site_images/passwd")));
    EXPECT_FALSE(QFileInfo::exists(path("out/site_images/key.png")));
    EXPECT_TRUE(QFileInfo(path("out/site_images/logo.png")).isFile());
    ASSERT_EQ(host.scripted.messages().size(), 1);
    const QString message = host.scripted.messages().first();
    EXPECT_TRUE(message.startsWith("These files are not images and were not copied:")) << message;
    EXPECT_TRUE(message.contains(path("src_images/key.png"))) << message;
    if (QFileInfo(QStringLiteral("/etc/passwd")).isReadable()) {
        EXPECT_TRUE(message.contains(QStringLiteral("passwd"))) << message;
    }
}

TEST_F(ProjectFilesTest, OddNamesAndStyleTextsSurviveASaveAndReopen)
{
    const QString oddId = QStringLiteral("frame#Q'u\"o<t>e&s');window.status='x");
    const QString markupId = QStringLiteral("frame#<img src=x onerror=window.status='injected'>");
    QStringList records = standardRecords(25);
    // Font families and the align field holding quotes and brackets must not
    // wipe the declarations after them (position, size, colours).
    records[1] = record(QStringLiteral("frame#Main_Heading_Text"),
                        {{1, encodeProjectText(QStringLiteral("O'Brien (Sans"))},
                         {6, QStringLiteral("le(ft")},
                         {8, QStringLiteral("33px")},
                         {11, QStringLiteral("222px")},
                         {14, QStringLiteral("#123456")}});
    records.append(record(oddId, {{1, encodeProjectText(QStringLiteral("Fancy \"Font"))}, {9, QStringLiteral("44px")}}));
    records.append(record(markupId));
    records.append(record(QStringLiteral("frame#After")));
    const QString source = writeLines("odd.tpr", currentProject(records));
    const ProjectReadResult read = files.loadProjectFile(source);
    ASSERT_TRUE(read.ok()) << read.message();
    EXPECT_TRUE(exists(oddId));
    EXPECT_TRUE(exists(markupId));
    EXPECT_TRUE(exists(QStringLiteral("frame#After")));
    EXPECT_EQ(style(oddId, "top"), "44px");
    EXPECT_EQ(style("frame#Main_Heading_Text", "left"), "33px");
    EXPECT_EQ(style("frame#Main_Heading_Text", "width"), "222px");
    EXPECT_EQ(style("frame#Main_Heading_Text", "backgroundColor"), "#123456");
    EXPECT_TRUE(style("frame#Main_Heading_Text", "fontFamily").contains("O'Brien (Sans"));
    // The name became no element: the page holds no image with source "x".
    EXPECT_EQ(doc().evaluateInPage(QStringLiteral("document.querySelectorAll('img[src=\"x\"]').length")).toInt(), 0);

    QDir().mkpath(path("out"));
    ASSERT_TRUE(files.saveProjectFile(path("out/a.tpr")));
    clear();
    state = EditorState();
    ASSERT_TRUE(files.loadProjectFile(path("out/a.tpr")).ok());
    ASSERT_TRUE(files.saveProjectFile(path("out/b.tpr")));
    const QStringList first = savedLines(path("out/a.tpr"));
    EXPECT_EQ(savedLines(path("out/b.tpr")), first);
    for (const QString &id : {oddId, markupId, QStringLiteral("frame#After")})
        EXPECT_FALSE(savedRecord(first, id).isEmpty()) << id;
    const QStringList heading = savedRecord(first, "frame#Main_Heading_Text");
    EXPECT_EQ(heading.value(8), "33px");
    EXPECT_EQ(heading.value(11), "222px");
    EXPECT_TRUE(decodeProjectText(heading.value(1)).contains("O'Brien (Sans")) << heading.value(1);
    EXPECT_TRUE(decodeProjectText(savedRecord(first, oddId).value(1)).contains("Fancy \\\"Font")
                || decodeProjectText(savedRecord(first, oddId).value(1)).contains("Fancy \"Font"))
        << savedRecord(first, oddId).value(1);
}

TEST_F(ProjectFilesTest, OnlyACompleteFileReplacesTheOpenProject)
{
    ASSERT_TRUE(files.loadProjectFile(writeLines("open.tpr", currentProject(standardRecords(3)))).ok());
    const QStringList openFrames = frameIds();
    state.buttonLibrary = QStringLiteral("steel_blue");
    const EditorState before = state;

    QStringList cut = currentProject(standardRecords(3));
    cut.removeLast(); // no "!END"
    QStringList damagedLast = currentProject(standardRecords(25));
    damagedLast.insert(damagedLast.size() - 3, "frame%35Late,Arial");
    const QString fifo = path("pipe.tpr");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    QStringList longLine = currentProject(standardRecords(1));
    longLine[3] = record("frame#Main_Heading_Text", {{1, QString(ProjectFiles::kMaxLineChars, QLatin1Char('a'))}});
    {
        QFile big(path("big.tpr"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(big.resize(ProjectFiles::kMaxFileBytes + 1)); // sparse: nothing is written
    }
    const struct {
        const char *name;
        QString file;
        int line;
        const char *reason;
    } rows[] = {
        {"empty file", writeLines("empty.tpr", {}), 1, "the file is empty"},
        {"cut before its end line", writeLines("cut.tpr", cut), int(cut.size()), "incomplete"},
        {"a damaged last record", writeLines("late.tpr", damagedLast), int(damagedLast.size()) - 3, "fields"},
        {"a FIFO", fifo, 0, "Not a regular file"},
        {"a line beyond the limit", writeLines("long.tpr", longLine), 4, "characters; a line holds at most"},
        {"a file beyond the limit", path("big.tpr"), 0, "a project file holds at most"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const ProjectReadResult check = files.checkProjectFile(row.file);
        EXPECT_FALSE(check.ok());
        EXPECT_EQ(check.line, row.line) << check.message();
        EXPECT_TRUE(check.message().contains(QLatin1String(row.reason))) << check.message();
        EXPECT_TRUE(check.message().contains(row.file)) << check.message();
        // Neither the check nor a load of such a file changes the open project.
        EXPECT_EQ(files.loadProjectFile(row.file).message(), check.message());
        EXPECT_EQ(frameIds(), openFrames);
        EXPECT_EQ(state.buttonLibrary, before.buttonLibrary);
        EXPECT_EQ(state.userFrameCount, before.userFrameCount);
    }
    EXPECT_TRUE(files.checkProjectFile(writeLines("whole.tpr", currentProject(standardRecords(2)))).ok());
}
