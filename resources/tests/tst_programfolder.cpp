// Checks the assembled program folder: every file the editor page, the frame
// markup and the exported script class name is there, in every button
// library, and the shipped projects are well-formed current-format files.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kProgramDir{LMF_PROGRAM_DIR};

// Binary mode keeps CR LF pairs intact for the line-end checks. A file that can't be opened gives
// an empty string, which the callers' size or emptiness checks then turn into a failure.
std::string readBytes(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The -1 defaults let one test, width > 0, reject a missing file, a file of another type and a
// zero width alike.
struct GifSize {
    int width = -1;
    int height = -1;
};

// Logical screen size from the header; -1 when the file is not a GIF.
GifSize gifSize(const fs::path &path)
{
    const std::string bytes = readBytes(path);
    // Ten bytes cover the six-byte signature and the two 16-bit sizes after it, so the reads at
    // offsets 6 to 9 stay inside the string.
    if (bytes.size() < 10 || (bytes.compare(0, 6, "GIF89a") != 0 && bytes.compare(0, 6, "GIF87a") != 0))
        return {};
    auto u16 = [&](size_t at) {
        // Low byte first: 2C 01 gives 0x2C + 0x01 * 256 = 300. The uint8_t casts keep bytes from
        // 0x80 up from turning negative where char is signed.
        return int(uint8_t(bytes[at])) | (int(uint8_t(bytes[at + 1])) << 8);
    };
    return {u16(6), u16(8)};
}

bool isJpeg(const fs::path &path)
{
    const std::string bytes = readBytes(path);
    // Looks only at the start and end markers, so a file cut off at the end fails but damage in
    // between goes unnoticed. The size test comes first because the last two indexes would wrap
    // around on an empty string.
    return bytes.size() > 4 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xD8
        && uint8_t(bytes[bytes.size() - 2]) == 0xFF && uint8_t(bytes[bytes.size() - 1]) == 0xD9;
}

// What a button library must hold: the frame markup's images and the
// script class's; `highlight` ones also need the "_on" twin that the page
// swaps in under the mouse and the script class names as rollover.
struct LibraryImage {
    const char *name;
    bool highlight;
};

// Two tests share this table: one looks for each entry in the libraries, the other demands that
// each image named by the script class is listed here. A highlight entry stands for two files, so
// the "_on" name needs no row of its own.
constexpr LibraryImage kLibraryImages[] = {
    {"framebottomleft_viewer.gif", false}, {"framebottomright_viewer.gif", false},
    {"button_background.gif", false},      {"tooldesc_blank.gif", false},
    {"button_sound.gif", true},            {"button_fullscreen.gif", true},
    {"button_guidedtour.gif", true},       {"button_help.gif", true},
    {"button_zoomin.gif", true},           {"button_zoomout.gif", true},
    {"button_left.gif", true},             {"button_stop.gif", true},
    {"button_right.gif", true},            {"blank_button_left.gif", false},
    {"blank_button_middle.gif", false},    {"blank_button_right.gif", false},
    {"e_email.gif", true},                 {"e_floorplan.gif", true},
    {"e_movie.gif", true},                 {"e_pictures.gif", true},
    {"e_print.gif", true},                 {"e_thumbnails.gif", true},
    {"icon_2d.gif", true},
    {"icon_3dphoto.gif", true},            {"icon_pano.gif", true},
    {"icon_video.gif", true},              {"icon_plan.gif", true},
    // script class only
    {"button_sound_off.gif", true},        {"button_sound_ani2.gif", true},
    {"tooldesc_resumesound.gif", false},   {"tooldesc_zoomout.gif", false},
    {"tooldesc_zoomin.gif", false},        {"tooldesc_help.gif", false},
    {"tooldesc_left.gif", false},          {"tooldesc_stop.gif", false},
    {"tooldesc_right.gif", false},         {"tooldesc_fullscreen.gif", false},
    {"tooldesc_guidedtour.gif", false},    {"icon_floorplan_floorplan.gif", false},
    {"icon_floorplan_panorama.gif", false}, {"icon_floorplan_animated_seq.gif", false},
    {"icon_floorplan_3dobject.gif", false}, {"icon_floorplan_still.gif", false},
    {"clip1.mp3", false},
};

std::string highlighted(const std::string &name)
{
    // "button_help.gif" becomes "button_help_on.gif". The name must contain a dot: without one,
    // the second substr would start at npos and throw.
    const auto dot = name.rfind('.');
    return name.substr(0, dot) + "_on" + name.substr(dot);
}

// Sizes the page and the script class depend on. The scale handles are
// placed 7 px up and left of an outline point, so 15 px puts their centre
// on the outline; the toolbar and function button sizes are declared in the
// exported script class; the menu caps are drawn at fixed widths.
struct SizedImage {
    const char *path; // relative to images/ ; "*" stands for each library
    int width;        // -1: any
    int height;
};

constexpr SizedImage kSizedImages[] = {
    {"ico_scalex.gif", 15, 15},
    {"ico_scaley.gif", 15, 15},
    {"dummy_images/menu_left.gif", 52, 22},
    {"dummy_images/menu_mid.gif", -1, 22},
    {"dummy_images/menu_right.gif", 18, 22},
    {"buttons/*/button_help.gif", 32, 18},
    {"buttons/*/button_sound_ani2_on.gif", 32, 18},
    {"buttons/*/e_print_on.gif", 66, 18},
    {"buttons/*/tooldesc_blank.gif", 76, 18},
    {"buttons/*/framebottomleft_viewer.gif", 5, 18},
};

std::vector<std::string> buttonLibraries()
{
    // The Button Library menu lists every folder entry without a "." in its
    // name, so every such entry must be a complete library.
    std::vector<std::string> names;
    // A stray file without a dot, such as "README", is returned too and then fails the
    // is_directory check in the first test. If the folder itself is missing, the iterator throws
    // and the calling test fails.
    for (const auto &entry : fs::directory_iterator(kProgramDir / "images" / "buttons"))
        if (entry.path().filename().string().find('.') == std::string::npos)
            names.push_back(entry.path().filename().string());
    return names;
}

TEST(ProgramFolder, EveryButtonLibraryHoldsEveryImageAndItsHighlight)
{
    const auto libraries = buttonLibraries();
    ASSERT_GE(libraries.size(), 2u) << "the Button Library menu should offer a choice";
    EXPECT_NE(std::find(libraries.begin(), libraries.end(), "black_glass"), libraries.end());
    for (const auto &library : libraries) {
        const fs::path folder = kProgramDir / "images" / "buttons" / library;
        EXPECT_TRUE(fs::is_directory(folder)) << library;
        for (const auto &image : kLibraryImages) {
            std::vector<std::string> names{image.name};
            if (image.highlight)
                names.push_back(highlighted(image.name));
            for (const auto &name : names) {
                const fs::path file = folder / name;
                // ASSERT ends the whole test at the first missing file, while the GIF check below
                // records its failure and goes on.
                ASSERT_TRUE(fs::is_regular_file(file)) << file;
                // Leaves out clip1.mp3, which only has to exist.
                if (file.extension() == ".gif") {
                    EXPECT_GT(gifSize(file).width, 0) << "not a GIF: " << file;
                }
            }
        }
    }
}

TEST(ProgramFolder, EveryImageTheScriptClassNamesIsListedAndInEveryLibrary)
{
    // The exported script class of the sample project (its golden copy is
    // what the generator writes) names the package's images; each comes from
    // the button library, so each must be in the list above and in every library.
    const std::string script =
        readBytes(fs::path(LMF_TEST_DATA_DIR) / ".." / "editor" / "export" / "tests" / "golden" / "sample" / "Harbour.js");
    ASSERT_FALSE(script.empty());
    std::set<std::string> listed;
    for (const auto &image : kLibraryImages) {
        listed.insert(image.name);
        if (image.highlight)
            listed.insert(highlighted(image.name));
    }
    // Group 1 is the bare file name: "Images/button_help_on.gif" yields "button_help_on.gif". The
    // iterator refers to both the regex and the script text, so both have to stay alive through
    // the loop.
    const std::regex named("Images/([A-Za-z0-9_]+\\.(gif|jpg|mp3))");
    int count = 0;
    for (auto it = std::sregex_iterator(script.begin(), script.end(), named); it != std::sregex_iterator(); ++it) {
        const std::string name = (*it)[1];
        ++count;
        EXPECT_TRUE(listed.count(name)) << name << " is named by the script class but not listed";
        for (const auto &library : buttonLibraries())
            EXPECT_TRUE(fs::is_regular_file(kProgramDir / "images" / "buttons" / library / name)) << library << "/" << name;
    }
    // Without a minimum, a changed path spelling in the script would match nothing and the loop
    // would pass without checking a single name. Repeated names are counted each time, so this is
    // no count of distinct images.
    EXPECT_GT(count, 40);
}

TEST(ProgramFolder, PageAndPlaceholderImagesExist)
{
    const char *gifs[] = {
        "grid.gif", "gridWhite.gif", "gridBlack.gif", "ico_move.gif", "ico_scaley.gif", "ico_scalex.gif",
        "dummy_images/image_thumb_plan.gif", "dummy_images/menu_left.gif", "dummy_images/menu_mid.gif",
        "dummy_images/menu_right.gif", "dummy_images/client_logo.gif", "dummy_images/logo.gif",
        "dummy_images/image_plan.gif",
    };
    // Menu images also appear in the size table; here it is enough that each file has a GIF header
    // and a positive width.
    for (const char *name : gifs)
        EXPECT_GT(gifSize(kProgramDir / "images" / name).width, 0) << name;
    for (const char *name : {"thmb-template.jpg", "dummy_images/image.jpg", "dummy_images/image_thumb.jpg"})
        EXPECT_TRUE(isJpeg(kProgramDir / "images" / name)) << name;
}

TEST(ProgramFolder, ImagesHaveTheSizesTheMarkupAssumes)
{
    for (const auto &sized : kSizedImages) {
        std::vector<fs::path> files;
        const std::string path = sized.path;
        if (const auto star = path.find('*'); star != std::string::npos) {
            for (const auto &library : buttonLibraries())
                files.push_back(kProgramDir / "images"
                                / (path.substr(0, star) + library + path.substr(star + 1)));
        } else {
            files.push_back(kProgramDir / "images" / path);
        }
        for (const auto &file : files) {
            const GifSize size = gifSize(file);
            if (sized.width >= 0) {
                EXPECT_EQ(size.width, sized.width) << file;
            }
            // Height is compared for every row, so a missing file, read as -1, fails even where
            // the width is left open.
            EXPECT_EQ(size.height, sized.height) << file;
        }
    }
}

TEST(ProgramFolder, BothSpellingsOfTheImagesFolderFindTheSameFiles)
{
    const fs::path lower = kProgramDir / "images";
    const fs::path upper = kProgramDir / "Images";
    ASSERT_TRUE(fs::is_directory(upper));
    int files = 0;
    for (const auto &entry : fs::recursive_directory_iterator(lower)) {
        if (!entry.is_regular_file())
            continue;
        // The path below the lower-case folder is repeated under the other spelling:
        // "buttons/black_glass/clip1.mp3" is looked up as "Images/buttons/black_glass/clip1.mp3".
        const fs::path twin = upper / fs::relative(entry.path(), lower);
        // Has to stop the test here, because fs::equivalent throws when a path does not exist.
        ASSERT_TRUE(fs::exists(twin)) << twin;
        // Demands the very same file, not an equal copy, so the two spellings cannot drift apart.
        EXPECT_TRUE(fs::equivalent(entry.path(), twin)) << twin;
        ++files;
    }
    // Keeps an empty or nearly empty folder from passing just because the loop found nothing to
    // compare.
    EXPECT_GT(files, 100);
    EXPECT_TRUE(fs::is_regular_file(upper / "thmb-template.jpg"));
}

// ---------------------------------------------------------------- projects

constexpr std::array<const char *, 25> kCatalogue = {
    "Main_Heading_Text", "General_Text", "Sub_Heading_Text", "Client_Branding", "Portal_Branding",
    "Functions_Buttons", "Action_Buttons", "Viewer_Frame", "Thumbnails_Frame", "External_Links",
    "View_Controls_Frame", "Detailed_Image_Text", "Help_Frame", "Email_Frame", "Floorplan",
    "Viewer", "Drop_Down_Menu", "User_Defined_Frame_1", "User_Defined_Frame_2",
    "User_Defined_Frame_3", "User_Defined_Frame_4", "User_Defined_Frame_5",
    "User_Defined_Frame_6", "User_Defined_Frame_7", "User_Defined_Frame_8",
};

// Keeps empty pieces, so n separators give n + 1 parts: "a,,b" splits into "a", "" and "b", and
// field positions stay fixed. The separator must not be empty, as start would then never advance
// and the loop would not end.
std::vector<std::string> split(const std::string &text, const std::string &separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + separator.size())
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

// The project escaping: "%" and a decimal code of at least two digits.
std::string decode(const std::string &text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && std::isdigit(uint8_t(text[i + 1]))) {
            // Takes exactly two digits, which is what lets a digit follow a code:
            // "frame%35User%95Defined%95Frame%951" gives "frame#User_Defined_Frame_1", with "%951"
            // read as "_" and then "1".
            out += char(std::stoi(text.substr(i + 1, 2)));
            // Together with the loop's own step this passes over all three characters of the code.
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

int leadingNumber(const std::string &text)
{
    // Reads "800px" as 800. Text that is empty or starts with anything but a digit, a minus sign
    // or space included, gives 0; std::stoi would throw on text with no number in it.
    return text.empty() || !std::isdigit(uint8_t(text[0])) ? 0 : std::stoi(text);
}

// The parameter is a project path relative to the program folder, so a further project needs only
// another entry in the list at the instantiation.
class ShippedProject : public testing::TestWithParam<const char *> {};

TEST_P(ShippedProject, IsACurrentFormatFileWithTheCatalogueInOrder)
{
    const fs::path path = kProgramDir / GetParam();
    std::string text = readBytes(path);
    ASSERT_FALSE(text.empty()) << path;
    // CR LF line ends only, and plain text that reads the same in Windows-1252
    for (size_t i = 0; i < text.size(); ++i) {
        // The i == 0 test comes first so that a leading LF is reported without reading before the
        // start of the text.
        ASSERT_FALSE(text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) << "bare LF at " << i;
        ASSERT_FALSE(text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) << "bare CR at " << i;
        // The cast matters where char is signed: accented letters from 0x80 up would otherwise be
        // negative and count as control bytes. Tabs are refused as well.
        ASSERT_TRUE(uint8_t(text[i]) >= 0x20 || text[i] == '\r' || text[i] == '\n') << "control byte at " << i;
    }
    // Removes one final line end, which would otherwise split off an empty 32nd line. Files with
    // and without it are both accepted; a second blank line at the end is not.
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0)
        text.resize(text.size() - 2);
    const auto lines = split(text, "\r\n");
    // Must stop the test on a mismatch, since the lines are indexed up to 30 below.
    ASSERT_EQ(lines.size(), 31u) << "header, !BEGIN, the page, 25 frames, !BUTTONS, !PAGESIZE, !END";
    EXPECT_EQ(lines[0], "!Lumaform Template Editor 1.1");
    EXPECT_EQ(lines[1], "!BEGIN");
    // rfind from position 0 can only match at the start, so this is a prefix test. It also makes
    // sure that the nine characters of "!BUTTONS:" are there to be cut off in the next check.
    ASSERT_EQ(lines[28].rfind("!BUTTONS:", 0), 0u) << lines[28];
    EXPECT_TRUE(fs::is_directory(kProgramDir / "images" / "buttons" / lines[28].substr(9))) << lines[28];
    EXPECT_EQ(lines[29], "!PAGESIZE:");
    EXPECT_EQ(lines[30], "!END");

    // Escaped fields may hold letters, digits, spaces and percent codes; any other character, the
    // "#" and "_" of the frame ids included, has to be written as a code. A comma inside such a
    // field is therefore a code too, and splitting at commas is unambiguous.
    const std::regex escaped("([A-Za-z0-9 ]|%[0-9]{2,3})*");
    const std::regex unescaped("[^,%]*");
    for (size_t i = 2; i <= 27; ++i) {
        const auto fields = split(lines[i], ",");
        // Guards the fixed field indexes used below, the highest of which is 15.
        ASSERT_EQ(fields.size(), 19u) << "line " << i << ": " << lines[i];
        for (size_t f = 0; f < fields.size(); ++f) {
            const bool isEscaped = f == 0 || f == 1 || f == 15;
            EXPECT_TRUE(std::regex_match(fields[f], isEscaped ? escaped : unescaped))
                << "line " << i << " field " << f << ": " << fields[f];
        }
        const std::string expectedId = i == 2 ? "bodyId" : std::string("frame#") + kCatalogue[i - 3];
        EXPECT_EQ(decode(fields[0]), expectedId) << "line " << i;
        // A background image path would need a "<base>_images" folder beside
        // the project; the shipped projects use colours only.
        EXPECT_EQ(fields[15], "") << "line " << i;
        if (i == 2) {
            EXPECT_EQ(leadingNumber(fields[11]), 800);
            EXPECT_EQ(leadingNumber(fields[10]), 600);
        }
        if (expectedId == "frame#Viewer") {
            // Field 11 is the width and field 10 the height. Cross-multiplying compares the ratios
            // without integer division: 276 x 144 passes, since 276 * 288 and 144 * 552 are both
            // 79488.
            EXPECT_EQ(leadingNumber(fields[11]) * 288, leadingNumber(fields[10]) * 552)
                << "the viewer keeps its 552 x 288 aspect";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Projects, ShippedProject,
                         testing::Values("default/default.tpr", "objects/Template/sample.tpr",
                                         "objects/Template/sample_dark.tpr"));

TEST(ProgramFolder, HelpPagesLinkOnlyToPagesThatExist)
{
    const fs::path help = kProgramDir / "help";
    ASSERT_TRUE(fs::is_regular_file(help / "index.html"));
    // Group 1 stops at "#", so "page.html#part" is checked as "page.html". Targets with a colon,
    // such as web addresses, and pure "#part" links do not match and are left out.
    const std::regex link(R"re((?:href|src)="([^"#:]+)(#[^"]*)?")re");
    int pages = 0;
    for (const auto &entry : fs::directory_iterator(help)) {
        if (entry.path().extension() != ".html")
            continue;
        ++pages;
        const std::string page = readBytes(entry.path());
        // Targets are resolved against the help folder itself, which fits because the loop visits
        // only pages lying directly in it.
        for (std::sregex_iterator it(page.begin(), page.end(), link), end; it != end; ++it)
            EXPECT_TRUE(fs::exists(help / (*it)[1].str())) << entry.path().filename() << " -> " << (*it)[1];
    }
    // Fails when few or no pages were found, a case in which the link checks alone would pass.
    EXPECT_GE(pages, 4);
}

} // namespace
