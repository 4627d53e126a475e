/*
 * Turns element records into the two CSS texts of a template package, one for the position and
 * size of frames and one for fonts and colours. Both walk the frame records and append lines ended
 * with CR LF, and most properties are left out when their value is empty. The layout sheet
 * addresses a frame by id and the look sheet by class; both selectors come from selectorOf(). The
 * overloads that take a document read its records first and pass them on.
 */
#include "exportfunctions.h"

#include "exporterror.h"
#include "generalfunctions.h"
#include "htmlstrings.h"
#include "templatemodel.h"

#include <QRegularExpression>

#include <cmath>

namespace lmf::editor::exportFunctions {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// One "TAB property value ;" line, left out when the value is empty.
void addProperty(QString &text, const char *property, const QString &value)
{
    if (value.isEmpty())
        return;
    // Values read from the page are sound CSS and stay as they are.
    text += QLatin1Char('\t') + QLatin1String(property) + htmlStrings::cssValue(value) + QLatin1Char(';') + kCrLf;
}

void closeRule(QString &text)
{
    text += QStringLiteral("}") + kCrLf + kCrLf;
}

// The four text properties that h1, h2, p and td carry.
void addHeadingRule(QString &text, const char *selector, const ElementRecord &element)
{
    text += QLatin1String(selector) + QStringLiteral(" {") + kCrLf;
    addProperty(text, "color:", element.color);
    addProperty(text, "font-weight:", element.fontWeight);
    addProperty(text, "font-family:", element.fontFamily);
    addProperty(text, "font-size:", element.fontSize);
    closeRule(text);
}

} // namespace

// Takes the number a CSS length starts with and drops the unit: "12.5px" gives 12.5 and ".5em"
// gives 0.5. Text without a leading number, such as "auto" or an empty string, gives 0.
double leadingNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*([-+]?(?:\\d+\\.?\\d*|\\.\\d+))"));
    const QRegularExpressionMatch match = number.match(text);
    return match.hasMatch() ? match.captured(1).toDouble() : 0.0;
}

// Lowers a width by one when it rounds to an odd number: "301px" gives 300, "300px" stays 300. The
// rounding only decides; the subtraction works on the unrounded width, so 300.7 rounds to 301 and
// gives 299.7.
double evenWidth(const QString &widthText)
{
    const double width = leadingNumber(widthText);
    // nearbyint rounds halves to even in the default rounding mode.
    if (std::fmod(std::nearbyint(width), 2.0) != 0.0)
        return width - 1.0;
    return width;
}

QString decimalText(double value)
{
    // Formatting an infinity or NaN would give a word instead of digits, which is no CSS number.
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // Six decimals are always written, so the loop below stops at the decimal point at the latest
    // and cannot eat zeros of the whole part: "300.000000" becomes "300." and then "300", and
    // "12.500000" becomes "12.5".
    QString text = QString::number(value, 'f', 6);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    // A tiny negative value, rounded to six decimals, can get here as "-0".
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

namespace {

// The selector the id names once "frame#" becomes `mark`: the text before
// the mark and the name after it each as a CSS identifier, because a user's
// name may hold "{", ";" or "/", which would otherwise write rules of their
// own. Ordinary ids come out unchanged.
QString selectorOf(const QString &frameId, QChar mark)
{
    QString replaced = frameId;
    replaced.replace(kFrameIdPrefix, QStringLiteral("#"));
    // Only the first "#" splits the id; a later one belongs to the name and goes through
    // cssIdentifier() with it. "frame#Title" is "#Title" by now and ends as "#Title" or ".Title",
    // depending on `mark`.
    const qsizetype hash = replaced.indexOf(QLatin1Char('#'));
    // With nothing to split, the whole id is one identifier and `mark` is not used.
    if (hash < 0)
        return htmlStrings::cssIdentifier(replaced);
    return htmlStrings::cssIdentifier(replaced.left(hash)) + mark
           + htmlStrings::cssIdentifier(replaced.mid(hash + 1));
}

} // namespace

QString layoutSelector(const QString &frameId)
{
    const QString selector = selectorOf(frameId, QLatin1Char('#'));
    // The one frame whose rule has another name than its id. lookSelector() has no such exception,
    // so the same frame is ".Viewer" in the look sheet.
    if (selector == QLatin1String("#Viewer"))
        return QStringLiteral("#viewerLayer");
    return selector;
}

QString lookSelector(const QString &frameId)
{
    return selectorOf(frameId, QLatin1Char('.'));
}

QString layoutStylesheet(const QList<ElementRecord> &records)
{
    QString text;
    for (const ElementRecord *frame : frameRecords(records)) {
        text += layoutSelector(frame->id) + QStringLiteral(" {") + kCrLf;
        // The width is computed, so it bypasses addProperty() and the unit is written back as px:
        // "301px" becomes "300px".
        if (!frame->width.isEmpty())
            text += QStringLiteral("\twidth:") + decimalText(evenWidth(frame->width)) + QStringLiteral("px;") + kCrLf;
        addProperty(text, "height:", frame->height);
        addProperty(text, "left:", frame->left);
        addProperty(text, "top:", frame->top);
        addProperty(text, "background-color:", frame->backgroundColor);
        // Only the file name of the image's URL is kept and put under Images/, the package's own
        // image folder, so the sheet does not depend on where the image lay during editing.
        if (!frame->backgroundImage.isEmpty()) {
            text += QStringLiteral("\tbackground-image: ")
                    + htmlStrings::cssUrlReference(QStringLiteral("Images/")
                                                   + generalFunctions::fileNameFromUrl(frame->backgroundImage))
                    + QLatin1Char(';') + kCrLf;
        }
        addProperty(text, "padding:", frame->padding);
        addProperty(text, "border:", frame->border);
        // Unlike the properties around it, z-index is written even when the record has none, as 0.
        text += QStringLiteral("\tz-index:") + (frame->zIndex.isEmpty() ? QStringLiteral("0") : frame->zIndex)
                + QLatin1Char(';') + kCrLf;
        addProperty(text, "visibility:", frame->visibility);
        addProperty(text, "overflow:", frame->overflow);
        text += QStringLiteral("\tposition:absolute;") + kCrLf;
        closeRule(text);
    }

    // The viewer's own layers; the "#waitLayer" rule tells the viewer's
    // waiting script that the stylesheet has been applied.
    text += QStringLiteral("#debugLayer {") + kCrLf;
    text += QStringLiteral("\tposition:absolute;") + kCrLf;
    text += QStringLiteral("\ttop:600px;") + kCrLf;
    text += QStringLiteral("\twidth:700px;") + kCrLf;
    text += QStringLiteral("\theight:700px;") + kCrLf;
    text += QStringLiteral("}") + kCrLf;
    text += kCrLf;
    text += QStringLiteral("/**") + kCrLf;
    text += QStringLiteral("* This tells the waiting thread that we've finished") + kCrLf;
    text += QStringLiteral("*/") + kCrLf;
    text += QStringLiteral("#waitLayer {") + kCrLf;
    text += QStringLiteral("\twidth:200px;") + kCrLf;
    text += QStringLiteral("}") + kCrLf;
    return text;
}

QString lookStylesheet(const QList<ElementRecord> &records)
{
    // Every element the fixed rules need must be there before any text is built.
    const ElementRecord &body = needRecord(records, elementIds::bodyId);
    const ElementRecord &mainHeading = needRecord(records, QStringLiteral("frame#Main_Heading_Text"));
    const ElementRecord &subHeading = needRecord(records, QStringLiteral("frame#Sub_Heading_Text"));
    const ElementRecord &generalText = needRecord(records, QStringLiteral("frame#General_Text"));

    QString text = QStringLiteral("body {") + kCrLf;
    addProperty(text, "color:", body.color);
    addProperty(text, "font-weight:", body.fontWeight);
    addProperty(text, "font-family:", body.fontFamily);
    addProperty(text, "font-size:", body.fontSize);
    addProperty(text, "background-color:", body.backgroundColor);
    closeRule(text);
    addHeadingRule(text, "h1", mainHeading);
    addHeadingRule(text, "h2", subHeading);
    addHeadingRule(text, "p", generalText);
    addHeadingRule(text, "td", generalText);

    // These are class rules, which outrank the element rules above in the CSS cascade: a frame's
    // own font wins over the one that h1 or p sets on the same element.
    for (const ElementRecord *frame : frameRecords(records)) {
        text += lookSelector(frame->id) + QStringLiteral(" {") + kCrLf;
        addProperty(text, "font-family:", frame->fontFamily);
        addProperty(text, "font-style:", frame->fontStyle);
        addProperty(text, "font-weight:", frame->fontWeight);
        addProperty(text, "color:", frame->color);
        addProperty(text, "font-size:", frame->fontSize);
        addProperty(text, "text-align:", frame->textAlign);
        text += QStringLiteral("\tmargin:0px;") + kCrLf;
        closeRule(text);
    }

    // The layout sheet gives this layer its width and this one its height, so with both applied it
    // measures 200 by 100 pixels. The text ends at the brace, without a final CR LF.
    text += QStringLiteral("#waitLayer") + kCrLf;
    text += QStringLiteral("{") + kCrLf;
    text += QStringLiteral("\theight:100px;") + kCrLf;
    text += QStringLiteral("}");
    return text;
}

// Reads the whole document on each call; a caller that needs several texts can read the records
// once and use the other overloads, as PackageWriter does.
QString layoutStylesheet(browser::Document &document)
{
    return layoutStylesheet(readElementRecords(document));
}

QString lookStylesheet(browser::Document &document)
{
    return lookStylesheet(readElementRecords(document));
}

} // namespace lmf::editor::exportFunctions
