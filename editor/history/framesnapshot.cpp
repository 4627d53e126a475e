/*
 * Splits the 18 style values of one element into the 17 undo entries that record its look. The
 * enum, the name list and the caller's values share one order, so an enum position doubles as the
 * index of a value. Undo takes the newest entry first, so it starts with the font size and ends
 * with the move.
 */
#include "framesnapshot.h"

namespace lmf::editor {

namespace {
enum Style { Left, Top, BorderColor, ZIndex, Width, Height, BorderWidth, Padding, BackgroundImage,
             BackgroundColor, Visibility, TextDecoration, TextAlign, FontWeight, FontStyle, FontFamily,
             Color, FontSize, StyleCount };
} // namespace

const QStringList &frameSnapshotStyleNames()
{
    static const QStringList names = {
        QStringLiteral("Left"), QStringLiteral("Top"), QStringLiteral("borderColor"), QStringLiteral("zindex"),
        QStringLiteral("Width"), QStringLiteral("Height"), QStringLiteral("BorderWidth"), QStringLiteral("padding"),
        QStringLiteral("backgroundimage"), QStringLiteral("backgroundColor"), QStringLiteral("visibility"),
        QStringLiteral("textDecoration"), QStringLiteral("textAlign"), QStringLiteral("fontweight"),
        QStringLiteral("fontstyle"), QStringLiteral("fontFamily"), QStringLiteral("Color"), QStringLiteral("FontSize"),
    };
    // This checks the enum's length and not the list's. A style added or moved in one must take
    // the same place in the other, or entries would hold another style's value.
    static_assert(StyleCount == 18);
    return names;
}

QList<UndoEntry> frameSnapshotEntries(const QString &element, const QStringList &values)
{
    using namespace undoActions;
    // A list that is too short gives an empty text for the missing positions.
    auto v = [&](Style s) { return QVariant(values.value(s)); };
    const QVariant none = noSecondValue();
    // Transparency repeats, as a pair, the background colour and image that are also recorded
    // singly.
    return {
        {move, element, v(Left), v(Top)},
        {borderColor, element, v(BorderColor), none},
        {zOrder, element, v(ZIndex), none},
        {dimensions, element, v(Width), v(Height)},
        {borderColor, element, v(BorderColor), none},
        {borderWidth, element, v(BorderWidth), none},
        {padding, element, v(Padding), none},
        {backgroundImage, element, v(BackgroundImage), none},
        {backgroundColor, element, v(BackgroundColor), none},
        {transparency, element, v(BackgroundColor), v(BackgroundImage)},
        {visibility, element, v(Visibility), none},
        {underline, element, v(TextDecoration), none},
        {align, element, v(TextAlign), none},
        {fontStyle, element, v(FontWeight), v(FontStyle)},
        {font, element, v(FontFamily), none},
        {fontColor, element, v(Color), none},
        {fontSize, element, v(FontSize), none},
    };
}

} // namespace lmf::editor
