/*
 * Turns an element's style texts into what the property panels show, and panel input into style
 * values, without touching a widget. A caller gathers the styles named by panelFillStyleNames, in
 * that order, and passes the values to panelFill, which leaves colours, font and style entries to
 * the smaller functions here. In the other direction, borderFor, hexFieldColour and colourText
 * give values to write.
 */
#include "panelrules.h"

#include "generalfunctions.h"
#include "htmlstrings.h"
#include "templatedocument.h"
#include "templatemodel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lmf::editor::panelRules {

BorderStyle borderFor(double value)
{
    // Style and width both come from the rounded number, so they agree: 0.3 gives "none" and 0,
    // not a solid border without width.
    const int width = roundHalfEven(value);
    if (width == 0)
        return {QStringLiteral("none"), 0};
    return {QStringLiteral("solid"), width};
}

int viewerHeightForWidth(double width)
{
    // The ratio is computed in double, as whole-number division would make 552 / 288 equal to 1
    // and leave the height as large as the width.
    return roundHalfEven(width / (double(kViewerAspectWidth) / double(kViewerAspectHeight)));
}

bool isViewerFrame(const QString &id)
{
    return id == QLatin1String(kViewerFrameId);
}

std::optional<QString> hexFieldColour(const QString &text)
{
    // Spaces are not removed and count as characters: "#FF8800" gives "#ff8800", but "#abc" is too
    // short and gives nothing.
    const QString digits = text.toLower().remove(QLatin1Char('#'));
    if (digits.size() != 6)
        return std::nullopt;
    for (QChar c : digits) {
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return std::nullopt;
    }
    return QLatin1Char('#') + digits;
}

std::optional<QColor> swatchColour(const QString &colourText)
{
    const QString win = generalFunctions::convertColour(colourText, QStringLiteral("hex"), QStringLiteral("win"));
    if (win.isEmpty())
        return std::nullopt;
    // Red is the lowest byte, then green, then blue: 35071 gives 255, 35071 / 256 = 136 and 0,
    // which is #ff8800.
    const qint64 value = win.toLongLong();
    return QColor(int(value % 256), int((value / 256) % 256), int((value / 65536) % 256));
}

QString colourText(const QColor &colour)
{
    // Packs the channels in the order swatchColour unpacks them.
    const qint64 win = colour.red() + 256 * colour.green() + 65536 * qint64(colour.blue());
    return generalFunctions::convertColour(win, QStringLiteral("win"), QStringLiteral("hex"));
}

namespace {

const QStringList &listEntries(const char *objectName)
{
    // The row is used without a check, so the name must stay that of a row in the text table.
    return rowNamed(textRows(), QLatin1String(objectName))->entries;
}

} // namespace

const QStringList &fontListEntries()
{
    return listEntries("fontList");
}

const QStringList &styleListEntries()
{
    return listEntries("styleChanger");
}

const QStringList &sizeListEntries()
{
    return listEntries("textSizeField");
}

int fontEntryFor(const QString &family)
{
    const QStringList &entries = fontListEntries();
    // Handled first, because every entry contains the empty text and the search would stop at
    // entry 0.
    if (family.isEmpty())
        return int(entries.size()) - 1;
    const QString wanted = QString(family).remove(QLatin1Char('"'));
    for (int i = 0; i < entries.size(); ++i) {
        if (QString(entries.at(i)).remove(QLatin1Char('"')).contains(wanted))
            return i;
    }
    return -1;
}

// The numbers are positions in the styleChanger row's entries and must follow any change of their
// order.
int styleEntryFor(const QString &weight, const QString &slant)
{
    const bool bold = weight == QLatin1String("bold");
    const bool italic = slant == QLatin1String("italic");
    if (bold && italic)
        return 3;
    if (bold)
        return 1;
    if (italic)
        return 2;
    return 0;
}

namespace {

// The styles displayProperties reads beside the number fields' own.
const QStringList otherFillStyles = {
    QStringLiteral("visibility"), QStringLiteral("backgroundColor"), QStringLiteral("borderColor"),
    QStringLiteral("backgroundImage"), QStringLiteral("fontSize"), QStringLiteral("textAlign"),
    QStringLiteral("color"), QStringLiteral("fontFamily"), QStringLiteral("fontWeight"),
    QStringLiteral("fontStyle"), QStringLiteral("textDecoration"),
};

} // namespace

// The number fields' styles come first, in the frame rows' order, then the others. The list is
// built once, on the first call.
const QStringList &panelFillStyleNames()
{
    static const QStringList names = [] {
        QStringList list;
        for (const PanelRow &row : frameRows()) {
            if (row.field)
                list.append(row.style);
        }
        list.append(otherFillStyles);
        return list;
    }();
    return names;
}

QString imageFieldText(const QString &backgroundImage)
{
    return generalFunctions::imageFilePath(backgroundImage);
}

PanelFill panelFill(const QStringList &styles, const QString &innerHtml)
{
    const QStringList &names = panelFillStyleNames();
    // Looks a value up by its style's position. An unknown name or a list that is too short gives
    // an empty text.
    auto s = [&](const char *name) { return styles.value(names.indexOf(QLatin1String(name))); };

    PanelFill f;
    for (const PanelRow &row : frameRows()) {
        if (row.field)
            f.fields.insert(*row.field, fieldText(row, styles.value(names.indexOf(row.style))));
    }
    // Only "hidden" hides the frame; an empty value counts as visible.
    f.frameVisible = s("visibility") != QLatin1String("hidden");
    f.hexText = s("backgroundColor");
    f.backgroundColour = swatchColour(s("backgroundColor"));
    f.borderColour = swatchColour(s("borderColor"));

    const QString image = s("backgroundImage");
    if (image.startsWith(QLatin1String("url(")) && image.size() > 4)
        f.enableImageClear = true;
    f.imageText = imageFieldText(image);
    // Either a background colour or an image is enough to make the frame not transparent.
    f.transparent = !f.backgroundColour && image.isEmpty();

    f.fontSize = s("fontSize").remove(QStringLiteral("px"));
    f.innerHtml = innerHtml;
    f.alignLabel = s("textAlign");
    f.textColour = swatchColour(s("color"));
    f.fontEntry = fontEntryFor(s("fontFamily"));
    f.styleEntry = styleEntryFor(s("fontWeight"), s("fontStyle"));
    // The style can name several decorations at once, so the word is searched for, not compared.
    f.underlined = s("textDecoration").contains(QLatin1String("underline"));
    return f;
}

} // namespace lmf::editor::panelRules
