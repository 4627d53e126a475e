/*
 * Checks the helper functions for colours, lengths in twips, paths, letters and folder listings,
 * chiefly with tables of inputs and expected results. The table loops open a SCOPED_TRACE, so a
 * failure reports the row it came from, and the EXPECT checks let the remaining rows run.
 * Malformed and boundary input is included, so the rows also fix what the helpers give for it. The
 * folder test creates its entries in a temporary directory.
 */
#include "generalfunctions.h"
#include "qstringprinter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lmf::editor::generalFunctions;

namespace {
QString s(const char *text)
{
    // The literal is read as UTF-8, so the bytes of "Caf\xc3\xa9" arrive as four characters, not
    // five.
    return QString::fromUtf8(text);
}
} // namespace

TEST(Colours, ColourToHexText)
{
    const struct {
        qint64 value;
        const char *hex;
    } rows[] = {
        {255, "#FF0000"},   {65280, "#00FF00"}, {16711680, "#0000FF"}, {33023, "#FF8000"},
        {16777215, "#FFFFFF"}, {1, "#010000"},  {0, ""},               {-5, ""},
        {16777216 + 255, "#FF0000"}, // bits above blue are dropped
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.value);
        // Red sits in the low byte: 33023 is 0x0080FF, so red is FF, green 80 and blue 00, giving
        // #FF8000.
        EXPECT_EQ(colourToHex(row.value), s(row.hex));
    }
}

TEST(Colours, ConvertColourBetweenModes)
{
    // A three-digit colour gets a zero after each digit, not a second copy of it: "#0a0" gives
    // #00A000, and "red" gives 00, E0 and D0 because r is no hex digit.
    const struct {
        const char *value;
        const char *from;
        const char *to;
        const char *expected;
    } rows[] = {
        {"#ffffff", "hex", "win", "16777215"},
        {"255", "win", "hex", "#FF0000"},
        {"33023", "win", "rgb", "255 128 0"},
        {"33023", "win", "win", "33023"},
        {"#FF8000", "hex", "rgb", "255 128 0"},
        {"#0a0", "hex", "hex", "#00A000"},
        {"abc", "hex", "hex", "#A0B0C0"},     // three digits, no "#"
        {"##12#34#56", "hex", "hex", "#123456"}, // every "#" goes
        {"transparent", "hex", "hex", "#FFFFFF"}, // other lengths are white
        {"#12345", "hex", "win", "16777215"},
        {"red", "hex", "hex", "#00E0D0"},     // read digit by digit, non-digits count 0
        {"#gg0000", "hex", "hex", "#000000"},
        {"", "hex", "win", ""},
        {"-7", "win", "hex", "#000000"},      // below 0 counts as 0
        {"-7", "hex", "hex", "#FFFFFF"},      // ... which as hex text is one character
        {"33023.9", "win", "rgb", "255 128 0"}, // whole part
        {"green", "win", "hex", ""},         // not a colour value
        {"255 128 0", "rgb", "hex", "#000000"}, // "rgb" is never read
        {"#FF8000", "hex", "cmyk", ""},
        {"#FF8000", "HEX", "rgb", "0 0 0"},   // mode words are exact
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.value) + " " + row.from + "->" + row.to);
        EXPECT_EQ(convertColour(s(row.value), s(row.from), s(row.to)), s(row.expected));
    }
    EXPECT_EQ(convertColour(qint64(255), s("win"), s("rgb")), s("255 0 0"));
}

TEST(Colours, DialogColoursAsColourValues)
{
    EXPECT_EQ(colourValue(QColor(255, 128, 0)), 33023);
    // The alpha of 10 has no effect: blue alone gives 255 * 65536 = 16711680.
    EXPECT_EQ(colourValue(QColor(0, 0, 255, 10)), 16711680);
    EXPECT_EQ(colourFromValue(33023), QColor(255, 128, 0));
    EXPECT_EQ(colourFromValue(-1), QColor(0, 0, 0));
    // Values are clamped, not masked: 1 << 30 has its low 24 bits clear, so masking would give
    // black.
    EXPECT_EQ(colourFromValue(1 << 30), QColor(255, 255, 255));
}

TEST(Colours, HexDigitValue)
{
    const struct {
        const char *text;
        int value;
    } rows[] = {{"0", 0}, {"9", 9}, {"a", 10}, {"F", 15}, {"f", 15}, {"g", 0}, {"", 0}, {"1f", 0}, {"#", 0}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text);
        // Exactly one hex digit counts; "1f" has two characters and gives 0.
        EXPECT_EQ(hexDigitValue(s(row.text)), row.value);
    }
}

TEST(Units, TwipsToPixelsRoundsDown)
{
    EXPECT_EQ(twipsToPixels(15000, 15.0), 1000);
    EXPECT_EQ(twipsToPixels(14999, 15.0), 999);
    EXPECT_EQ(twipsToPixels(14865, 12.0), 1238); // 120 DPI
    EXPECT_EQ(twipsToPixels(0, 15.0), 0);
    EXPECT_EQ(twipsToPixels(100000, 15.0), 6666); // beyond 16 bits
    // Rounding goes towards minus infinity: -1 / 15 gives -1, where a plain cast to int would give
    // 0.
    EXPECT_EQ(twipsToPixels(-1, 15.0), -1);
    // Zero twips per pixel yields 0, so no division by zero reaches the result.
    EXPECT_EQ(twipsToPixels(1500, 0.0), 0);
    // Without a screen (no GUI application here) the screen counts as 96 DPI.
    EXPECT_EQ(twipsToPixelsX(1500), 100);
    // At 96 DPI a pixel is 1440 / 96 = 15 twips, so 1500 / 15 = 100.
    EXPECT_EQ(twipsToPixelsY(1500), 100);
}

TEST(Paths, SplitAtBothSeparators)
{
    const struct {
        const char *path;
        const char *folder;
        const char *base;
        const char *fileFromUrl;
    } rows[] = {
        {"C:\\Work\\Site\\home.tpr", "C:/Work/Site/", "home", "home.tpr"},
        {"/w/site/home.tpr", "/w/site/", "home", "home.tpr"},
        {"C:\\Work/mixed\\My.Site.tpr", "C:/Work/mixed/", "My", "My.Site.tpr"},
        {"home.tpr", "", "home", "home.tpr"},
        {"/w/site/", "/w/site/", "", ""},
        {"/w.d/noext", "/w.d/", "noext", "noext"},
        {"/w/.hidden", "/w/", "", ".hidden"},
        {"", "", "", ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(folderOfPath(s(row.path)), s(row.folder));
        // The base name stops at the first dot, so "My.Site.tpr" gives "My" and ".hidden" gives an
        // empty text.
        EXPECT_EQ(baseName(s(row.path)), s(row.base));
        EXPECT_EQ(fileNameFromUrl(s(row.path)), s(row.fileFromUrl));
    }
}

TEST(Paths, FileNameFromImageReference)
{
    const struct {
        const char *text;
        const char *name;
    } rows[] = {
        {"url(C:\\Work\\images\\logo.gif)", "logo.gif"},
        {"URL(/w/images/logo.gif)", "logo.gif"},
        {"url(logo.gif)", "logo.gif"},
        {"url(file:///tmp/it's%20%231/images/logo%20%231.gif)", "logo #1.gif"},
        {"url()", ""},
        {"url(", ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text);
        // The url( ) wrapper is removed in either letter case and percent escapes are decoded:
        // "logo%20%231.gif" becomes "logo #1.gif".
        EXPECT_EQ(fileNameFromUrl(s(row.text)), s(row.name));
    }
}

TEST(Letters, OnlyAsciiLettersPass)
{
    const struct {
        const char *text;
        const char *letters;
        bool only;
    } rows[] = {
        {"MyTemplate", "MyTemplate", true},
        {"My Template 2", "MyTemplate", false},
        {"", "", true},
        {"@[`{", "", false}, // the neighbours of the letter ranges
        {"AZaz", "AZaz", true},
        {"Caf\xc3\xa9", "Caf", false},
        {"a_b-c", "abc", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(lettersOnly(s(row.text)), s(row.letters));
        // Empty text has no offending character, so it passes.
        EXPECT_EQ(isLettersOnly(s(row.text)), row.only);
    }
}

TEST(Folders, ListSubfoldersKeepsNamesWithoutADot)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir root(dir.path());
    for (const char *folder : {"black_glass", "Blue", "silver.old"})
        ASSERT_TRUE(root.mkdir(QString::fromLatin1(folder)));
    for (const char *file : {"README", "notes.txt"}) {
        QFile f(root.filePath(QString::fromLatin1(file)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The dot in a name decides, not the kind of entry: the file README is listed and the folder
    // silver.old is not. The order ignores letter case.
    EXPECT_EQ(listSubfolders(dir.path()), s("black_glass\r\nBlue\r\nREADME\r\n"));
    EXPECT_EQ(listSubfolders(dir.path() + s("/missing")), QString());
    EXPECT_EQ(listSubfolders(QString()), QString());
}
