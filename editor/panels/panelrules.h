#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>

// The property panels' rules, kept apart from the widgets: the number fields'
// checks and steps, the viewer frame's ratio, colours, and what
// displayProperties shows for an element's style.
namespace lmf::editor::panelRules {

// The frame panel's number fields.
enum class FrameField { Left, Top, Order, Width, Height, BorderWidth, Padding };

// Above this a position or size field is reset to "0".
inline constexpr double kMaxPosition = 20000;
// Above this the border width field is reset to "0".
inline constexpr double kMaxBorderWidth = 100;

// Rounds to a whole number, halves to the even neighbour (12.5 → 12, 13.5 → 14).
int roundHalfEven(double value);
// True when the whole text (surrounding spaces aside) is a finite number.
bool isNumber(const QString &text);

// The result of checking a field's text after it changed.
struct FieldCheck {
    // The value written to the style: the leading number for Left and Height,
    // the number for Top, a whole number for the others.
    double value = 0;
    // Set when the field's text must be replaced ("0") before writing.
    std::optional<QString> replacement;
};
// Left and Height keep text that is empty or not a number (its leading
// number counts, else 0); the other fields turn such text into "0". Values
// above 20000 (100 for the border width) turn into "0", as do negative
// border widths, paddings, widths and heights.
FieldCheck checkFieldText(FrameField field, const QString &text);

// The border the border width field's value gives: "solid" and the rounded
// width, or "none" and 0 when it rounds to 0.
struct BorderStyle {
    QString style;
    int width = 0;
};
BorderStyle borderFor(double value);

// The viewer frame ("frame#Viewer") keeps width : height = 552 : 288; its
// width governs. 552 → 288, 460 → 240, 100 → 52.
int viewerHeightForWidth(double width);
bool isViewerFrame(const QString &id);

// The field's text after one press of its up or down arrow, or nothing when
// the press changes nothing. Text that is not a number counts as 0. Left and
// Top go below 0; the others step down only while above 0.
std::optional<QString> arrowStep(FrameField field, const QString &text, bool up);

// The field's text after a keyboard step of `delta` (a whole number), or
// nothing: an empty Left or Top field does not step, the Order field steps
// down only from 1 or more. Text that is not a number counts as 0.
std::optional<QString> keyStep(FrameField field, const QString &text, int delta);

// The colour the hex field names: "#" and its six digits in lower case, or
// nothing when the text, with its "#" signs removed, is not exactly six
// hexadecimal digits.
std::optional<QString> hexFieldColour(const QString &text);

// A colour text of the style ("#ff8800"; "#abc"; "") as the colour a swatch
// shows: nothing for the empty text (no fill), else through the "hex" to
// "win" conversion, so names such as "transparent" show white.
std::optional<QColor> swatchColour(const QString &colourText);
// The colour text written for a colour chosen in the colour dialog: "#RRGGBB".
QString colourText(const QColor &colour);

// --- Text panel lists -------------------------------------------------------

const QStringList &fontListEntries();  // seven families, "none" last
const QStringList &styleListEntries(); // "normal", "bold", "italic", "bold italic"
const QStringList &sizeListEntries();  // 6..20, then 22..40 in steps of 2

// The font list entry for an element's family: the first entry that, with
// double quotes removed, contains the family with double quotes removed; -1
// (keep the previous choice) when none does; "none" for an empty family.
int fontEntryFor(const QString &family);
// "bold italic", "bold", "italic" or "normal" for the weight and slant.
int styleEntryFor(const QString &weight, const QString &slant);

// --- displayProperties ------------------------------------------------------

// The style names displayProperties reads, in the order panelFill takes them.
const QStringList &panelFillStyleNames();

// What both panels show for one element.
struct PanelFill {
    // Frame panel
    bool frameVisible = true;
    QString left, top, width, height;
    QString hexText;
    std::optional<QColor> backgroundColour;
    std::optional<QColor> borderColour;
    QString borderWidth, padding;
    QString order;
    QString imageText;
    bool enableImageClear = false;
    bool transparent = false;
    // Text panel
    QString fontSize;
    QString innerHtml;
    QString alignLabel;
    std::optional<QColor> textColour;
    int fontEntry = -1; // -1: keep the previous choice
    int styleEntry = 0;
    bool underlined = false;
};

PanelFill panelFill(const QStringList &styles, const QString &innerHtml);

// The image field's text for a frame's background image style: the path the
// project file stores, also for the program folder's own images, which the
// page holds as escaped file URLs.
QString imageFieldText(const QString &backgroundImage);

} // namespace lmf::editor::panelRules
