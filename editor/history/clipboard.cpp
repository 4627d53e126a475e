#include "clipboard.h"

#include "templatemodel.h"

#include <cmath>

namespace lmf::editor {

namespace {

enum Value { Width, Height, Top, Left, BorderWidth, BorderColor, Padding, FontFamily, FontStyle, FontWeight,
             FontSize, Color, TextDecoration, TextAlign, BackgroundColor, BackgroundImage, ZIndex, Overflow,
             ValueCount };

bool isPixelValue(int index)
{
    return index <= Left || index == BorderWidth || index == Padding;
}

QVariant pixelsOrText(const QString &text)
{
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const double number = text.toLower().remove(QStringLiteral("px")).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return text;
    return pixelValue(text);
}

} // namespace

const QStringList &Clipboard::copiedStyleNames()
{
    static const QStringList names = {
        QStringLiteral("Width"), QStringLiteral("Height"), QStringLiteral("Top"), QStringLiteral("Left"),
        QStringLiteral("BorderWidth"), QStringLiteral("borderColor"), QStringLiteral("padding"),
        QStringLiteral("fontFamily"), QStringLiteral("fontstyle"), QStringLiteral("fontweight"),
        QStringLiteral("FontSize"), QStringLiteral("Color"), QStringLiteral("textDecoration"),
        QStringLiteral("textAlign"), QStringLiteral("backgroundColor"), QStringLiteral("backgroundimage"),
        QStringLiteral("zindex"), QStringLiteral("overflow"),
    };
    static_assert(ValueCount == 18);
    return names;
}

void Clipboard::clear()
{
    m_values.clear();
}

void Clipboard::copy(const QStringList &styles)
{
    m_values.clear();
    for (int i = 0; i < ValueCount; ++i) {
        const QString text = styles.value(i);
        m_values.append(isPixelValue(i) ? pixelsOrText(text) : QVariant(text));
    }
}

QVariant Clipboard::value(const QString &styleName) const
{
    const QStringList &names = copiedStyleNames();
    for (int i = 0; i < names.size() && i < m_values.size(); ++i) {
        if (names.at(i).compare(styleName, Qt::CaseInsensitive) == 0)
            return m_values.at(i);
    }
    return QString();
}

StyleWrites Clipboard::pasteWrites(bool withPlaceAndSize, bool ontoBody) const
{
    static const QList<Value> bodyOrder = {Padding, FontFamily, FontWeight, FontStyle, FontSize, Color,
                                           TextDecoration, TextAlign, BackgroundColor, BackgroundImage};
    static const QList<Value> frameOrder = {BorderWidth, BorderColor, Padding, FontFamily, FontWeight,
                                            FontStyle, FontSize, Color, TextDecoration, TextAlign,
                                            BackgroundColor, BackgroundImage, ZIndex, Overflow};
    static const QList<Value> placeAndSize = {Width, Height, Top, Left};

    QList<Value> order;
    if (ontoBody) {
        order = bodyOrder;
    } else {
        if (withPlaceAndSize)
            order = placeAndSize;
        order += frameOrder;
    }
    StyleWrites writes;
    for (Value v : order) {
        const QVariant copied = v < m_values.size() ? m_values.at(v) : QVariant();
        const bool empty = !copied.isValid() || (copied.typeId() == QMetaType::QString && copied.toString().isEmpty());
        writes.append({copiedStyleNames().at(v), empty ? QVariant(QString()) : copied});
    }
    return writes;
}

} // namespace lmf::editor
