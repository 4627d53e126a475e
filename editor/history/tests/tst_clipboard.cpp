/*
 * Tests the clipboard without a page: styles() builds the value list that copy() expects from a
 * few named styles, and names() reduces the result of pasteWrites() to its property order. The
 * tests cover how lengths are converted, which properties a frame and the body take, and what a
 * paste writes before a copy or after clear().
 */
#include "clipboard.h"

#include <gtest/gtest.h>

using namespace lmf::editor;

namespace {

QStringList styles(std::initializer_list<std::pair<const char *, const char *>> values)
{
    // Starts with an empty text for each copied style, so a test names just the ones it needs. The
    // spelling must match copiedStyleNames(), since indexOf respects letter case and gives -1 for
    // an unknown name.
    QStringList out(Clipboard::copiedStyleNames().size());
    for (const auto &[name, value] : values)
        out[Clipboard::copiedStyleNames().indexOf(QLatin1String(name))] = QLatin1String(value);
    return out;
}

QStringList names(const StyleWrites &writes)
{
    QStringList out;
    for (const auto &w : writes)
        out.append(w.first);
    return out;
}

} // namespace

TEST(Clipboard, CopyTurnsLengthsIntoWholePixels)
{
    Clipboard clipboard;
    clipboard.copy(styles({{"Width", "300px"}, {"Height", "100.5px"}, {"Top", "-20px"}, {"Left", ""},
                           {"BorderWidth", "101.5PX"}, {"padding", "auto"}, {"borderColor", "#ff0000"},
                           {"zindex", "0"}, {"FontSize", "12px"}}));
    // Stored as "Width" and asked for as "width", so this also checks that the lookup ignores
    // letter case.
    EXPECT_EQ(clipboard.value("width"), 300);
    EXPECT_EQ(clipboard.value("Height"), 100); // halves go to the even neighbour
    EXPECT_EQ(clipboard.value("Top"), -20);
    EXPECT_EQ(clipboard.value("Left"), 0); // an unset length is 0
    // Together with 100.5 above, which gives 100, this tells rounding to even from plain rounding
    // up. It also covers an upper-case unit.
    EXPECT_EQ(clipboard.value("BorderWidth"), 102);
    EXPECT_EQ(clipboard.value("padding"), "auto"); // no pixel length: kept as read
    EXPECT_EQ(clipboard.value("borderColor"), "#ff0000");
    EXPECT_EQ(clipboard.value("zindex"), "0");
    EXPECT_EQ(clipboard.value("FontSize"), "12px"); // text values stay text
    EXPECT_EQ(clipboard.value("overflow"), "");
}

TEST(Clipboard, PasteWritesTheListOfTheSelection)
{
    Clipboard clipboard;
    clipboard.copy(styles({{"Width", "300px"}, {"Left", "40px"}, {"overflow", "auto"}, {"Color", "#123456"}}));

    const QStringList look = {"BorderWidth", "borderColor", "padding", "fontFamily", "fontweight", "fontstyle",
                              "FontSize", "Color", "textDecoration", "textAlign", "backgroundColor",
                              "backgroundimage", "zindex", "overflow"};
    // The fourteen frame properties less border width, border colour, zindex and overflow.
    const QStringList body = {"padding", "fontFamily", "fontweight", "fontstyle", "FontSize", "Color",
                              "textDecoration", "textAlign", "backgroundColor", "backgroundimage"};
    EXPECT_EQ(names(clipboard.pasteWrites(false, false)), look);
    EXPECT_EQ(names(clipboard.pasteWrites(true, false)), QStringList({"Width", "Height", "Top", "Left"}) + look);
    EXPECT_EQ(names(clipboard.pasteWrites(false, true)), body);
    EXPECT_EQ(names(clipboard.pasteWrites(true, true)), body);

    const StyleWrites special = clipboard.pasteWrites(true, false);
    EXPECT_EQ(special[0].second, 300); // a plain number, taken as pixels
    EXPECT_EQ(special[1].second, 0);
    EXPECT_EQ(special[3].second, 40);
    EXPECT_EQ(special.last().second, "auto");
    // Color is at index 7 in the look list and moves to 11 behind the four place and size entries.
    EXPECT_EQ(special[11].second, "#123456");
}

TEST(Clipboard, BeforeAnyCopyEveryPastedValueClearsItsProperty)
{
    Clipboard clipboard;
    for (const auto &[name, value] : clipboard.pasteWrites(true, false)) {
        // The type matters: a copied empty length gives the number 0, while before a copy the
        // value is an empty text.
        EXPECT_EQ(value.typeId(), QMetaType::QString) << name.toStdString();
        EXPECT_TRUE(value.toString().isEmpty()) << name.toStdString();
    }
    clipboard.copy(styles({{"Width", "10px"}}));
    clipboard.clear();
    EXPECT_EQ(clipboard.pasteWrites(true, false).first().second, QString());
}
