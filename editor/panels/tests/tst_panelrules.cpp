/*
 * Pins the rules behind the panels as plain functions: text or numbers go in, and a checked value,
 * a new text or nothing comes out, with no fixture needed. The larger tests walk a table and
 * stream a part of the row into each check, so that a failure points to its row. The rules differ
 * between fields and between typing and stepping, so the same text can give different results from
 * one test to the next.
 */
#include "panelrules.h"
#include "panelwidgets.h"

#include <gtest/gtest.h>

using namespace lmf::editor;
using namespace lmf::editor::panelRules;

TEST(PanelRules, FieldChecks)
{
    struct Row {
        const char *name;
        FrameField field;
        const char *text;
        double value;
        const char *replacement; // nullptr: the text stays
    };
    // Letters and empty text count as 0, but Left and Height keep such text while Top and Width
    // have it replaced by "0". A number at the front is enough, so 12px counts as 12. 20000 is
    // accepted and 20001 is not; BorderWidth stops at 100. Width rounds halves to the even number,
    // 12.5 to 12 and 13.5 to 14, and leaves the text alone.
    const Row rows[] = {
        {"left letters stay", FrameField::Left, "abc", 0, nullptr},
        {"left leading number", FrameField::Left, "12abc", 12, nullptr},
        {"left empty stays", FrameField::Left, "", 0, nullptr},
        {"left negative", FrameField::Left, "-40.5", -40.5, nullptr},
        {"left at limit", FrameField::Left, "20000", 20000, nullptr},
        {"left above limit", FrameField::Left, "20001", 0, "0"},
        {"top letters", FrameField::Top, "abc", 0, "0"},
        {"top empty", FrameField::Top, "", 0, "0"},
        {"top fraction", FrameField::Top, "7.5", 7.5, nullptr},
        {"top negative", FrameField::Top, "-3", -3, nullptr},
        {"top above limit", FrameField::Top, "25000", 0, "0"},
        {"width rounds half even", FrameField::Width, "12.5", 12, nullptr},
        {"width rounds", FrameField::Width, "13.5", 14, nullptr},
        {"width above limit", FrameField::Width, "25000", 0, "0"},
        {"width letters", FrameField::Width, "abc", 0, "0"},
        {"width negative", FrameField::Width, "-5", 0, "0"},
        {"height letters stay", FrameField::Height, "12px", 12, nullptr},
        {"height empty stays", FrameField::Height, "", 0, nullptr},
        {"height above limit", FrameField::Height, "20000.5", 0, "0"},
        {"height negative", FrameField::Height, "-1", 0, "0"},
        {"border", FrameField::BorderWidth, "5", 5, nullptr},
        {"border at limit", FrameField::BorderWidth, "100", 100, nullptr},
        {"border above limit", FrameField::BorderWidth, "150", 0, "0"},
        {"border negative", FrameField::BorderWidth, "-1", 0, "0"},
        {"border empty", FrameField::BorderWidth, "", 0, "0"},
        {"padding no upper bound", FrameField::Padding, "30000", 30000, nullptr},
        {"padding negative", FrameField::Padding, "-2", 0, "0"},
        {"padding letters", FrameField::Padding, "x", 0, "0"},
        {"order", FrameField::Order, "3", 3, nullptr},
        {"infinity is no number", FrameField::Top, "inf", 0, "0"},
    };
    for (const Row &row : rows) {
        const FieldCheck check = checkFieldText(row.field, QLatin1String(row.text));
        EXPECT_DOUBLE_EQ(check.value, row.value) << row.name;
        if (row.replacement)
            EXPECT_EQ(check.replacement, QLatin1String(row.replacement)) << row.name;
        else
            EXPECT_FALSE(check.replacement) << row.name;
    }
}

TEST(PanelRules, EachControlRecordsItsUndoEntry)
{
    struct Row {
        const char *control;
        const char *action;
        const char *first;
        const char *second; // "": the -1 marker
        bool clearRecords;
    };
    // Styles that belong together share one entry: left and top are recorded as one Move, width
    // and height as one Dimensions, whichever of the two was edited. bgColorBox and bgHexField are
    // two controls for one style and record the same entry.
    const Row rows[] = {
        {"frameLeft", "Move", "left", "top", false},
        {"frameTop", "Move", "left", "top", false},
        {"zOrderField", "ZOrder", "zIndex", "", false},
        {"frameWidth", "Dimensions", "width", "height", false},
        {"frameHeight", "Dimensions", "width", "height", false},
        {"frameBorderField", "BorderWidth", "borderWidth", "", false},
        {"borderColorBox", "BorderColor", "borderColor", "", true},
        {"framePaddingField", "Padding", "padding", "", false},
        {"backgroundFileFeild", "BackgroundImage", "backgroundImage", "", false},
        {"bgColorBox", "BackgroundColor", "backgroundColor", "", false},
        {"bgHexField", "BackgroundColor", "backgroundColor", "", false},
        {"frameTransparent", "Transparency", "backgroundColor", "backgroundImage", false},
        {"frameVisible", "Visibility", "visibility", "", false},
        {"fontList", "Font", "fontFamily", "", false},
        {"styleChanger", "FontStyle", "fontWeight", "fontStyle", false},
        {"fontColorBox", "FontColor", "color", "", true},
        {"textSizeField", "FontSize", "fontSize", "", true},
        {"textAlign", "Align", "textAlign", "", false},
        {"textUnderLine", "Underline", "textDecoration", "", false},
    };
    int found = 0;
    for (const Row &row : rows) {
        const PanelRow *panelRow = rowNamed(frameRows(), QLatin1String(row.control));
        if (!panelRow)
            panelRow = rowNamed(textRows(), QLatin1String(row.control));
        // ASSERT and not EXPECT, because the checks below go through the pointer; a name found in
        // neither panel ends the test here.
        ASSERT_NE(panelRow, nullptr) << row.control;
        ++found;
        EXPECT_EQ(panelRow->undo.action, QLatin1String(row.action)) << row.control;
        EXPECT_EQ(panelRow->undo.first, QLatin1String(row.first)) << row.control;
        EXPECT_EQ(panelRow->undo.second, QLatin1String(row.second)) << row.control;
        EXPECT_EQ(panelRow->clearRecords, row.clearRecords) << row.control;
    }
    // Every row of both panels is in the table above.
    EXPECT_EQ(found, frameRows().size() + textRows().size());
}

TEST(PanelRules, NumberFieldsShowTheirStyleValues)
{
    struct Row {
        FrameField field;
        const char *style;
        const char *shown;
    };
    // The px unit is dropped for display, but a word such as auto stays as it is in Height. Order
    // is shown as a whole number, so empty and auto both become 0 and 2.5 becomes 2.
    const Row rows[] = {
        {FrameField::Left, "20px", "20"},       {FrameField::Top, "-7.5px", "-7.5"},
        {FrameField::Width, "", ""},            {FrameField::Height, "auto", "auto"},
        {FrameField::BorderWidth, "3px", "3"},  {FrameField::Padding, "5px", "5"},
        {FrameField::Order, "4", "4"},          {FrameField::Order, "", "0"},
        {FrameField::Order, "auto", "0"},       {FrameField::Order, "2.5", "2"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(fieldText(frameRow(row.field), QLatin1String(row.style)), QLatin1String(row.shown)) << row.style;
}

TEST(PanelRules, ChosenFontSizes)
{
    struct Row {
        const char *text;
        SizeChoice::Kind kind;
        int pixels;
    };
    // Halves round to even, as for Width. The upper limit already catches 100 itself, and such a
    // size is ignored; text without a positive number means clearing the size. pixels is 0 unless
    // the kind is Apply.
    const Row rows[] = {
        {"12", SizeChoice::Apply, 12},   {"12.5", SizeChoice::Apply, 12}, {"13.5", SizeChoice::Apply, 14},
        {"99", SizeChoice::Apply, 99},   {"100", SizeChoice::Ignore, 0},  {"150", SizeChoice::Ignore, 0},
        {"", SizeChoice::Clear, 0},      {"abc", SizeChoice::Clear, 0},   {"0", SizeChoice::Clear, 0},
        {"-3", SizeChoice::Clear, 0},    {"inf", SizeChoice::Clear, 0},
    };
    for (const Row &row : rows) {
        const SizeChoice choice = sizeChoice(QLatin1String(row.text));
        EXPECT_EQ(choice.kind, row.kind) << row.text;
        EXPECT_EQ(choice.pixels, row.pixels) << row.text;
    }
}

TEST(PanelRules, BorderAndViewerRatio)
{
    EXPECT_EQ(borderFor(0).style, "none");
    EXPECT_EQ(borderFor(0.4).width, 0);
    EXPECT_EQ(borderFor(5).style, "solid");
    EXPECT_EQ(borderFor(5).width, 5);
    // The viewer keeps 23 to 12: 552 / 23 * 12 is 288, and 100 gives 52.17, rounded to 52. The
    // first element spells out std::pair to fix the list's type; the bare braces after it are
    // converted.
    for (auto [width, height] : {std::pair{552, 288}, {460, 240}, {100, 52}, {0, 0}, {1104, 576}})
        EXPECT_EQ(viewerHeightForWidth(width), height) << width;
    EXPECT_TRUE(isViewerFrame("frame#Viewer"));
    // Neither a longer name with the same start nor a different letter case counts as the viewer.
    EXPECT_FALSE(isViewerFrame("frame#Viewer_Frame"));
    EXPECT_FALSE(isViewerFrame("frame#viewer"));
}

TEST(PanelRules, ArrowSteps)
{
    struct Row {
        FrameField field;
        const char *text;
        bool up;
        const char *result; // nullptr: nothing changes
    };
    // Text that is no number steps from 0, so abc goes up to 1 and an empty Left goes down to -1.
    // Width, Order and Padding at 0 give nothing on a step down, while abc in Height is turned
    // into 0. The limit of 100 from checkFieldText does not hold here, so a border steps on to
    // 101. Fractions are kept.
    const Row rows[] = {
        {FrameField::Left, "20", true, "21"},   {FrameField::Left, "0", false, "-1"},
        {FrameField::Top, "-5", false, "-6"},   {FrameField::Left, "abc", true, "1"},
        {FrameField::Left, "", false, "-1"},    {FrameField::Width, "0", false, nullptr},
        {FrameField::Width, "1", false, "0"},   {FrameField::Height, "abc", false, "0"},
        {FrameField::Order, "0", false, nullptr}, {FrameField::Order, "0", true, "1"},
        {FrameField::BorderWidth, "100", true, "101"}, {FrameField::Padding, "0", false, nullptr},
        {FrameField::Width, "12.5", true, "13.5"},
    };
    for (const Row &row : rows) {
        const auto result = arrowStep(row.field, QLatin1String(row.text), row.up);
        if (row.result)
            EXPECT_EQ(result, QLatin1String(row.result)) << row.text;
        else
            EXPECT_FALSE(result) << row.text;
    }
}

TEST(PanelRules, KeySteps)
{
    EXPECT_EQ(keyStep(FrameField::Left, "20", 10), "30");
    EXPECT_EQ(keyStep(FrameField::Top, "20.5", -1), "19"); // as a whole number
    // Unlike with arrowStep, an empty field gives nothing here, while letters still count as 0.
    EXPECT_FALSE(keyStep(FrameField::Left, "", 1));
    EXPECT_FALSE(keyStep(FrameField::Top, "", -10));
    EXPECT_EQ(keyStep(FrameField::Left, "abc", 1), "1");
    EXPECT_FALSE(keyStep(FrameField::Order, "0", -1));
    EXPECT_EQ(keyStep(FrameField::Order, "1", -1), "0");
    EXPECT_EQ(keyStep(FrameField::Order, "0", 1), "1");
}

TEST(PanelRules, HexFieldCheck)
{
    // The # signs are taken out wherever they stand, and exactly six hex digits must be left. The
    // result is lower case with one # in front. The short form #f80 is refused, although
    // swatchColour takes three digits.
    EXPECT_EQ(hexFieldColour("#FF8800"), "#ff8800");
    EXPECT_EQ(hexFieldColour("ff8800"), "#ff8800");
    EXPECT_EQ(hexFieldColour("#ff#88#00"), "#ff8800");
    EXPECT_FALSE(hexFieldColour("#f80"));
    EXPECT_FALSE(hexFieldColour("#12345g"));
    EXPECT_FALSE(hexFieldColour("#ff88001"));
    EXPECT_FALSE(hexFieldColour(""));
}

TEST(PanelRules, Colours)
{
    EXPECT_FALSE(swatchColour(""));
    EXPECT_EQ(swatchColour("#ff8800"), QColor(255, 136, 0));
    // Each digit is followed by a zero, so a becomes a0 = 160; CSS would double it to aa = 170.
    EXPECT_EQ(swatchColour("#abc"), QColor(0xa0, 0xb0, 0xc0));
    EXPECT_EQ(swatchColour("transparent"), QColor(Qt::white));
    EXPECT_EQ(colourText(QColor(255, 128, 0)), "#FF8000");
    EXPECT_EQ(colourText(QColor(0, 0, 0)), "#000000");
}

TEST(PanelRules, Lists)
{
    EXPECT_EQ(fontListEntries().size(), 7);
    EXPECT_EQ(fontListEntries().at(1), "\"Times New Roman\", Times, serif");
    EXPECT_EQ(fontListEntries().at(3), "Georgia, \"Times New Roman\", Times, serif");
    EXPECT_EQ(sizeListEntries().size(), 25);
    // The sizes do not go up by one all the way: index 14 is 20 and index 15 is 22, so an index
    // cannot be had from a size by one subtraction.
    EXPECT_EQ(sizeListEntries().at(14), "20");
    EXPECT_EQ(sizeListEntries().at(15), "22");
    EXPECT_EQ(sizeListEntries().last(), "40");

    // A full family list must find its own entry: Verdana's contains Arial and Georgia's contains
    // Times New Roman, yet they give 4 and 3, not 0 and 1. An unknown family is -1, whereas an
    // empty one is the last entry, 6, which the list shows as none.
    EXPECT_EQ(fontEntryFor("Verdana, Arial, Helvetica, sans-serif"), 4);
    EXPECT_EQ(fontEntryFor("Arial"), 0);
    EXPECT_EQ(fontEntryFor("\"Times New Roman\", Times, serif"), 1);
    EXPECT_EQ(fontEntryFor("Georgia, \"Times New Roman\", Times, serif"), 3);
    EXPECT_EQ(fontEntryFor("Comic Sans MS"), -1);
    EXPECT_EQ(fontEntryFor(""), 6);

    // Bold adds 1 and italic adds 2, so both together give 3; empty styles count as normal.
    EXPECT_EQ(styleEntryFor("bold", "italic"), 3);
    EXPECT_EQ(styleEntryFor("bold", "normal"), 1);
    EXPECT_EQ(styleEntryFor("normal", "italic"), 2);
    EXPECT_EQ(styleEntryFor("", ""), 0);
}

TEST(PanelRules, PanelFillFromStyles)
{
    // The styles travel as a list in the order of panelFillStyleNames(), so a value is known by
    // its index alone. The list starts with one empty string per name.
    QStringList styles(panelFillStyleNames().size());
    auto set = [&](const char *name, const char *value) {
        // indexOf gives -1 for a name that is not in the list, which is no valid index, so set may
        // be called with names from panelFillStyleNames() and no others.
        styles[panelFillStyleNames().indexOf(QLatin1String(name))] = QLatin1String(value);
    };
    set("visibility", "hidden");
    set("left", "20px");
    set("width", "300px");
    set("backgroundColor", "#ff0000");
    set("zIndex", "4");
    set("backgroundImage", "url(/w/images/a.gif)");
    set("fontSize", "12px");
    set("textAlign", "center");
    set("fontWeight", "bold");
    set("textDecoration", "underline");
    PanelFill f = panelFill(styles, "<b>x</b>");
    EXPECT_FALSE(f.frameVisible);
    EXPECT_EQ(f.fields.value(FrameField::Left), "20");
    EXPECT_EQ(f.fields.value(FrameField::Width), "300");
    EXPECT_EQ(f.fields.value(FrameField::Top), "");
    EXPECT_EQ(f.hexText, "#ff0000");
    EXPECT_EQ(f.backgroundColour, QColor(Qt::red));
    EXPECT_FALSE(f.borderColour);
    EXPECT_EQ(f.fields.value(FrameField::Order), "4");
    EXPECT_EQ(f.imageText, "/w/images/a.gif");
    EXPECT_TRUE(f.enableImageClear);
    EXPECT_FALSE(f.transparent);
    EXPECT_EQ(f.fontSize, "12");
    EXPECT_EQ(f.alignLabel, "center");
    EXPECT_EQ(f.fontEntry, 6); // no family: "none"
    EXPECT_EQ(f.styleEntry, 1);
    EXPECT_TRUE(f.underlined);
    EXPECT_EQ(f.innerHtml, "<b>x</b>");

    set("backgroundColor", "");
    set("backgroundImage", "");
    // The other slots keep their values from above. With colour and image both empty the frame
    // counts as transparent, and there is no image left to clear.
    f = panelFill(styles, {});
    EXPECT_TRUE(f.transparent);
    EXPECT_FALSE(f.enableImageClear);
}

TEST(PanelKeys, WindowsKeyCodesAndShiftStates)
{
    struct Row {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int code;
        int shift;
    };
    // The code names the key, not the character: with Shift held, Qt reports the ] key of a US
    // layout as BraceRight, yet the code stays 221. shiftState adds 1 for Shift, 2 for Ctrl and 4
    // for Alt, so Shift with Ctrl gives 3.
    const Row rows[] = {
        {Qt::Key_Left, Qt::NoModifier, 37, 0},           {Qt::Key_Down, Qt::ShiftModifier, 40, 1},
        {Qt::Key_Z, Qt::ControlModifier, 90, 2},         {Qt::Key_BracketLeft, Qt::ControlModifier, 219, 2},
        {Qt::Key_BraceRight, Qt::ShiftModifier | Qt::ControlModifier, 221, 3},
        {Qt::Key_J, Qt::ShiftModifier | Qt::ControlModifier, 74, 3},
        {Qt::Key_Delete, Qt::NoModifier, 46, 0},         {Qt::Key_F6, Qt::NoModifier, 117, 0},
        {Qt::Key_5, Qt::AltModifier, 53, 4},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(windowsKeyCode(row.key), row.code) << row.key;
        EXPECT_EQ(shiftState(row.modifiers), row.shift) << row.key;
    }
}
