#include "htmlstrings.h"
#include "projectfixture.h"

using namespace lmf;
using namespace lmf::editor;
using namespace lmf::editor::testing;

namespace {

// Legacy record fields: name, family, colour, points, unused, weight,
// alignment, decoration, left, top, height, width (twips), border width,
// border colour, background colour, image, visible flag, padding, last.
QString legacyRecord(std::initializer_list<std::pair<int, QString>> changes = {})
{
    QStringList fields = {"Some Frame", "Arial", "0", "12", "", "normal", "left", "", "150", "150", "750",
                          "1500", "0", "0", "16777215", "%40None%41", "True", "0", "0"};
    for (const auto &[field, value] : changes)
        fields[field] = value;
    return fields.join(',');
}

QString legacyPage(const QString &width = "12000", const QString &colour = "16777215")
{
    return legacyRecord({{0, "Body"}, {11, width}, {14, colour}});
}

QStringList legacyFile(const QStringList &records, const QString &zorder = "!zorder:1,0")
{
    QStringList lines = {"!Template Editor", "!BEGIN"};
    lines += records;
    if (!zorder.isEmpty())
        lines.append(zorder);
    lines.append("!END");
    return lines;
}

// `count` frame records, to reach the positions beyond the standard frames.
QStringList standardLegacyRecords(int count)
{
    QStringList records;
    for (int i = 0; i < count; ++i)
        records.append(legacyRecord());
    return records;
}

class LegacyFormatTest : public ProjectTest
{
};

TEST_F(LegacyFormatTest, ConvertsUnitsColoursAndStackingOrder)
{
    QDir().mkpath(path("pics"));
    const QString file = writeLines(
        "old.tpr",
        legacyFile({legacyPage("15360"),
                    legacyRecord({{2, "255"}, {3, "12"}, {5, "bold"}, {6, "center"}, {8, "300"}, {9, "450"},
                                  {10, "1500"}, {11, "3000"}, {12, "1"}, {13, "65280"}, {14, "0"}, {16, "False"},
                                  {17, "5"}}),
                    legacyRecord({{2, "-7"}, {3, "10"}, {14, "-5"}, {15, "pics%92a%46gif"}, {16, "true"}, {17, "2"}}),
                    legacyRecord({{16, ""}, {18, "3"}})},
                   "!ZORDER:2,0,1,3"));
    const ProjectReadResult result = files.loadProjectFile(file);
    ASSERT_TRUE(result.ok()) << result.message();

    EXPECT_EQ(host.pageSizeRuns, QList<int>{1024}); // 15360 twips at 15 per pixel
    EXPECT_EQ(style("bodyId", "backgroundColor"), "#ffffff");
    ASSERT_EQ(frameIds(), QStringList({"frame#Main_Heading_Text", "frame#General_Text", "frame#Sub_Heading_Text"}));

    const QString main = "frame#Main_Heading_Text";
    EXPECT_EQ(style(main, "color"), "#ff0000");
    EXPECT_EQ(style(main, "fontSize"), "16px"); // 12 points
    EXPECT_EQ(style(main, "fontWeight"), "bold");
    EXPECT_EQ(style(main, "textAlign"), "center");
    EXPECT_EQ(QStringList({style(main, "left"), style(main, "top"), style(main, "height"), style(main, "width")}),
              QStringList({"20px", "30px", "100px", "200px"}));
    EXPECT_EQ(style(main, "border"), "1px solid #00ff00");
    EXPECT_EQ(style(main, "backgroundColor"), "");
    EXPECT_EQ(style(main, "backgroundImage"), "");
    EXPECT_EQ(style(main, "visibility"), "hidden");
    EXPECT_EQ(style(main, "padding"), "5px");
    EXPECT_EQ(style(main, "zIndex"), "1"); // frame 1 at position 2 of 0..3: 3 - 2
    EXPECT_EQ(style(main, "overflow"), "hidden");

    const QString text = "frame#General_Text";
    EXPECT_EQ(style(text, "color"), "");
    EXPECT_EQ(style(text, "fontSize"), "13px"); // 10 points
    EXPECT_EQ(style(text, "backgroundColor"), "");
    EXPECT_EQ(style(text, "backgroundImage"), "url(" + path("pics/a.gif") + ")");
    EXPECT_EQ(style(text, "visibility"), "visible");
    EXPECT_EQ(style(text, "zIndex"), "3");
    EXPECT_EQ(style(text, "border"), "");
    // This generation never scrolls and gets no sample text.
    EXPECT_EQ(style(text, "overflow"), "hidden");
    EXPECT_EQ(doc().element(text).innerHTML(), "General Text");

    EXPECT_EQ(style("frame#Sub_Heading_Text", "visibility"), "visible");
    EXPECT_EQ(style("frame#Sub_Heading_Text", "zIndex"), "0");

    // The rest of the editor stays as it was.
    EXPECT_EQ(state.buttonLibrary, "black_glass");
    EXPECT_EQ(host.thumbSpecials, 0);
}

TEST_F(LegacyFormatTest, StackingOrderExample)
{
    const QString file =
        writeLines("z.tpr", legacyFile({legacyPage(), legacyRecord(), legacyRecord()}, "!zorder:2,0,1"));
    ASSERT_TRUE(files.loadProjectFile(file).ok());
    EXPECT_EQ(style("frame#Main_Heading_Text", "zIndex"), "0");
    EXPECT_EQ(style("frame#General_Text", "zIndex"), "2");
    // z-index 0 is no z-index in the markup.
    EXPECT_FALSE(doc().evaluateInPage("document.getElementById('frame#Main_Heading_Text').getAttribute('style')")
                     .toString()
                     .contains("z-index"));
}

TEST_F(LegacyFormatTest, PageRecordAloneSetsColourAndSize)
{
    const QString file = writeLines("page.tpr", legacyFile({legacyPage("9600", "255")}, QString()));
    ASSERT_TRUE(files.loadProjectFile(file).ok());
    EXPECT_EQ(host.pageSizeRuns, QList<int>{640});
    EXPECT_EQ(style("bodyId", "backgroundColor"), "#ff0000");
    EXPECT_TRUE(frameIds().isEmpty());
}

TEST_F(LegacyFormatTest, ViewerShowsThePlaceholderAndNamesMayBeEmpty)
{
    QStringList records = {legacyPage()};
    for (int i = 0; i < 25; ++i)
        records.append(legacyRecord());
    records.append(legacyRecord({{0, ""}}));
    records.append(legacyRecord({{0, "My Frame"}, {1, "'Times New Roman'"}}));
    QStringList order;
    for (int i = 0; i <= 27; ++i)
        order.append(QString::number(i));
    const QString file = writeLines("many.tpr", legacyFile(records, "!zorder:" + order.join(',')));
    const ProjectReadResult result = files.loadProjectFile(file);
    ASSERT_TRUE(result.ok()) << result.message();
    EXPECT_EQ(frameIds().mid(24), QStringList({"frame#User_Defined_Frame_8", "frame#User_Defined_Frame_9",
                                               "frame#My_Frame"}));
    EXPECT_EQ(style("frame#Viewer", "backgroundImage"),
              "url(" + htmlStrings::dummyImagePath(programFolder(), "image.jpg") + ")");
    // A quote in a value cannot end the frame's style attribute.
    EXPECT_EQ(style("frame#My_Frame", "fontFamily"), "\"Times New Roman\"");
    EXPECT_EQ(style("frame#My_Frame", "position"), "absolute");
}

TEST_F(LegacyFormatTest, QuotedHeaderIsDropped)
{
    QStringList lines = legacyFile({legacyPage(), legacyRecord()});
    lines[0] = "\"!Lumaform Template Editor";
    ASSERT_TRUE(files.loadProjectFile(writeLines("quoted.tpr", lines)).ok());
    EXPECT_EQ(frameIds().size(), 1);
}

// Each rule that stops reading: the line it names, and how many frames the
// page holds by then.
TEST_F(LegacyFormatTest, StoppingRules)
{
    QStringList longOrder;
    for (int i = 0; i <= 1000; ++i)
        longOrder.append(QString::number(i));
    const struct
    {
        const char *name;
        QStringList lines;
        int line;
        int frames;
    } rows[] = {
        {"frame record with 17 fields",
         legacyFile({legacyPage(), legacyRecord(), legacyRecord().section(',', 0, 16)}, "!zorder:2,1,0"), 5, 1},
        {"page record with 14 fields", legacyFile({legacyPage().section(',', 0, 13), legacyRecord()}), 3, 0},
        {"page colour empty", legacyFile({legacyPage("12000", ""), legacyRecord()}), 3, 0},
        {"page colour text", legacyFile({legacyPage("12000", "white"), legacyRecord()}), 3, 0},
        {"colour with text", legacyFile({legacyPage(), legacyRecord({{2, "red"}})}), 4, 0},
        {"font size with text", legacyFile({legacyPage(), legacyRecord({{3, "12pt"}})}), 4, 0},
        {"position with text", legacyFile({legacyPage(), legacyRecord({{9, "1cm"}})}), 4, 0},
        {"padding with text", legacyFile({legacyPage(), legacyRecord({{17, "5px"}})}), 4, 0},
        {"twips beyond 16 bits", legacyFile({legacyPage(), legacyRecord({{11, "40000"}})}), 4, 0},
        {"last field not a whole number", legacyFile({legacyPage(), legacyRecord({{18, "x"}})}), 4, 0},
        {"no z-order line", legacyFile({legacyPage(), legacyRecord()}, QString()), 4, 0},
        {"frame beyond the z-order list",
         legacyFile({legacyPage(), legacyRecord(), legacyRecord()}, "!zorder:0,1"), 5, 1},
        {"z-order line of 1001 entries",
         legacyFile({legacyPage(), legacyRecord()}, "!zorder:" + longOrder.join(',')), 5, 0},
    };
    for (const auto &row : rows) {
        clear();
        const QString file = writeLines("stop.tpr", row.lines);
        const ProjectReadResult result = files.loadProjectFile(file);
        EXPECT_FALSE(result.ok()) << row.name;
        EXPECT_EQ(result.line, row.line) << row.name << ": " << result.message();
        // The whole file is checked before the page is touched.
        EXPECT_TRUE(frameIds().isEmpty()) << row.name << " (" << row.frames << " frames before the stop)";
    }
}

TEST_F(LegacyFormatTest, StopMessagesSayWhatIsWrong)
{
    QStringList order;
    for (int n = 0; n <= 30; ++n)
        order.append(QString::number(n));
    const QString zorder = "!zorder:" + order.join(',');
    const struct {
        const char *name;
        QStringList lines;
        QString says;
    } rows[] = {
        {"twips one beyond 16 bits", legacyFile({legacyPage(), legacyRecord({{8, "32768"}})}),
         "field 8 (left) \"32768\" is outside the twips a file holds, -32768 to 32767"},
        {"twips not a number", legacyFile({legacyPage(), legacyRecord({{8, "1cm"}})}), "field 8 (left) \"1cm\" is not a number"},
        {"a NUL in a name", legacyFile(QStringList{legacyPage()} + standardLegacyRecords(25) << legacyRecord({{0, QStringLiteral("a") + QChar(0) + "b"}}), zorder),
         "the frame id \"frame#a\\x00b\" holds a NUL character"},
        {"a name used twice",
         legacyFile(QStringList{legacyPage()} + standardLegacyRecords(25) << legacyRecord({{0, "Twice"}}) << legacyRecord({{0, "Twice"}}),
                    zorder),
         "the frame id \"frame#Twice\" is already used by line 29"},
    };
    for (const auto &row : rows) {
        clear();
        const ProjectReadResult result = files.loadProjectFile(writeLines("stop.tpr", row.lines));
        EXPECT_FALSE(result.ok()) << row.name;
        EXPECT_TRUE(result.message().contains(row.says)) << row.name << ": " << result.message();
    }
}

TEST_F(LegacyFormatTest, TheBorderColourOfAFrameWithoutBorderIsNotRead)
{
    const QString file = writeLines("noborder.tpr", legacyFile({legacyPage(), legacyRecord({{12, "0"}, {13, "none"}})}));
    const ProjectReadResult result = files.loadProjectFile(file);
    ASSERT_TRUE(result.ok()) << result.message();
    EXPECT_EQ(frameIds().size(), 1);
    // With a border the colour must still be a number.
    clear();
    const QString bordered = writeLines("border.tpr", legacyFile({legacyPage(), legacyRecord({{12, "1"}, {13, "none"}})}));
    EXPECT_EQ(files.loadProjectFile(bordered).line, 4);
}

} // namespace
