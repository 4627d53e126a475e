#include "panelrules.h"

#include "generalfunctions.h"
#include "htmlstrings.h"
#include "templatedocument.h"
#include "templatemodel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lmf::editor::panelRules {

int roundHalfEven(double value)
{
    if (!std::isfinite(value))
        return 0;
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    // nearbyint rounds to the even neighbour in the default rounding mode.
    return static_cast<int>(std::nearbyint(std::clamp(value, lo, hi)));
}

namespace {

std::optional<double> numberIn(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

const QString zero = QStringLiteral("0");

} // namespace

bool isNumber(const QString &text)
{
    return numberIn(text).has_value();
}

FieldCheck checkFieldText(FrameField field, const QString &text)
{
    const std::optional<double> number = numberIn(text);
    const FieldCheck reset{0, zero};
    switch (field) {
    case FrameField::Left:
    case FrameField::Height: {
        // Empty or unusable text stays in the field; its leading number counts.
        const double value = number ? *number : leadingValue(text);
        if (value > kMaxPosition || (field == FrameField::Height && value < 0))
            return reset;
        return {value, std::nullopt};
    }
    case FrameField::Top:
        if (!number || *number > kMaxPosition)
            return reset;
        return {*number, std::nullopt};
    case FrameField::Width:
        if (!number || *number > kMaxPosition || *number < 0)
            return reset;
        return {double(roundHalfEven(*number)), std::nullopt};
    case FrameField::BorderWidth:
        if (!number || *number < 0 || *number > kMaxBorderWidth)
            return reset;
        return {double(roundHalfEven(*number)), std::nullopt};
    case FrameField::Padding:
        if (!number || *number < 0)
            return reset;
        return {double(roundHalfEven(*number)), std::nullopt};
    case FrameField::Order:
        return {double(roundHalfEven(number ? *number : leadingValue(text))), std::nullopt};
    }
    return reset;
}

BorderStyle borderFor(double value)
{
    const int width = roundHalfEven(value);
    if (width == 0)
        return {QStringLiteral("none"), 0};
    return {QStringLiteral("solid"), width};
}

int viewerHeightForWidth(double width)
{
    return roundHalfEven(width / (double(kViewerAspectWidth) / double(kViewerAspectHeight)));
}

bool isViewerFrame(const QString &id)
{
    return id == QLatin1String(kViewerFrameId);
}

std::optional<QString> arrowStep(FrameField field, const QString &text, bool up)
{
    const double value = numberIn(text).value_or(0);
    double next = value;
    if (up)
        next = value + 1;
    else if (field == FrameField::Left || field == FrameField::Top || value > 0)
        next = value - 1;
    const QString result = htmlStrings::numberText(next);
    if (result == text)
        return std::nullopt;
    return result;
}

std::optional<QString> keyStep(FrameField field, const QString &text, int delta)
{
    if ((field == FrameField::Left || field == FrameField::Top) && text.isEmpty())
        return std::nullopt;
    const int value = roundHalfEven(numberIn(text).value_or(0));
    if (field == FrameField::Order && delta < 0 && value < 1)
        return std::nullopt;
    const QString result = QString::number(qint64(value) + delta);
    if (result == text)
        return std::nullopt;
    return result;
}

std::optional<QString> hexFieldColour(const QString &text)
{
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
    const qint64 value = win.toLongLong();
    return QColor(int(value % 256), int((value / 256) % 256), int((value / 65536) % 256));
}

QString colourText(const QColor &colour)
{
    const qint64 win = colour.red() + 256 * colour.green() + 65536 * qint64(colour.blue());
    return generalFunctions::convertColour(win, QStringLiteral("win"), QStringLiteral("hex"));
}

const QStringList &fontListEntries()
{
    static const QStringList entries = {
        QStringLiteral("Arial, Helvetica, sans-serif"),
        QStringLiteral("\"Times New Roman\", Times, serif"),
        QStringLiteral("\"Courier New\", Courier, mono"),
        QStringLiteral("Georgia, \"Times New Roman\", Times, serif"),
        QStringLiteral("Verdana, Arial, Helvetica, sans-serif"),
        QStringLiteral("Geneva, Arial, Helvetica, sans-serif"),
        QStringLiteral("none"),
    };
    return entries;
}

const QStringList &styleListEntries()
{
    static const QStringList entries = {QStringLiteral("normal"), QStringLiteral("bold"), QStringLiteral("italic"),
                                        QStringLiteral("bold italic")};
    return entries;
}

const QStringList &sizeListEntries()
{
    static const QStringList entries = [] {
        QStringList list;
        for (int size = 6; size <= 20; ++size)
            list.append(QString::number(size));
        for (int size = 22; size <= 40; size += 2)
            list.append(QString::number(size));
        return list;
    }();
    return entries;
}

int fontEntryFor(const QString &family)
{
    const QStringList &entries = fontListEntries();
    if (family.isEmpty())
        return int(entries.size()) - 1;
    const QString wanted = QString(family).remove(QLatin1Char('"'));
    for (int i = 0; i < entries.size(); ++i) {
        if (QString(entries.at(i)).remove(QLatin1Char('"')).contains(wanted))
            return i;
    }
    return -1;
}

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
enum FillStyle { Visibility, Left, Top, Height, Width, BackgroundColor, BorderColor, BorderWidth, Padding, ZIndex,
                 BackgroundImage, FontSize, TextAlign, Color, FontFamily, FontWeight, FontStyle, TextDecoration,
                 FillStyleCount };
}

const QStringList &panelFillStyleNames()
{
    static const QStringList names = {
        QStringLiteral("visibility"), QStringLiteral("left"), QStringLiteral("top"), QStringLiteral("height"),
        QStringLiteral("width"), QStringLiteral("backgroundColor"), QStringLiteral("borderColor"),
        QStringLiteral("borderWidth"), QStringLiteral("padding"), QStringLiteral("zIndex"),
        QStringLiteral("backgroundImage"), QStringLiteral("fontSize"), QStringLiteral("textAlign"),
        QStringLiteral("color"), QStringLiteral("fontFamily"), QStringLiteral("fontWeight"),
        QStringLiteral("fontStyle"), QStringLiteral("textDecoration"),
    };
    static_assert(FillStyleCount == 18);
    return names;
}

QString imageFieldText(const QString &backgroundImage)
{
    return generalFunctions::imageFilePath(backgroundImage);
}

PanelFill panelFill(const QStringList &styles, const QString &innerHtml)
{
    auto s = [&](FillStyle i) { return styles.value(i); };
    auto noPx = [&](FillStyle i) { return s(i).remove(QStringLiteral("px")); };

    PanelFill f;
    f.frameVisible = s(Visibility) != QLatin1String("hidden");
    f.left = noPx(Left);
    f.top = noPx(Top);
    f.height = noPx(Height);
    f.width = noPx(Width);
    f.hexText = s(BackgroundColor);
    f.backgroundColour = swatchColour(s(BackgroundColor));
    f.borderColour = swatchColour(s(BorderColor));
    f.borderWidth = noPx(BorderWidth);
    f.padding = noPx(Padding);
    f.order = QString::number(roundHalfEven(leadingValue(s(ZIndex))));

    const QString image = s(BackgroundImage);
    if (image.startsWith(QLatin1String("url(")) && image.size() > 4)
        f.enableImageClear = true;
    f.imageText = imageFieldText(image);
    f.transparent = !f.backgroundColour && image.isEmpty();

    f.fontSize = noPx(FontSize);
    f.innerHtml = innerHtml;
    f.alignLabel = s(TextAlign);
    f.textColour = swatchColour(s(Color));
    f.fontEntry = fontEntryFor(s(FontFamily));
    f.styleEntry = styleEntryFor(s(FontWeight), s(FontStyle));
    f.underlined = s(TextDecoration).contains(QLatin1String("underline"));
    return f;
}

} // namespace lmf::editor::panelRules
