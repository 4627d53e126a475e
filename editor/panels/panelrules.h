#pragma once

#include "panelfields.h"

#include <QColor>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// The property panels' rules, kept apart from the widgets: beside the rows'
// table (panelfields.h), the viewer frame's ratio, colours, and what
// displayProperties shows for an element's style.
namespace lmf::editor::panelRules {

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
    // Each number field's text, by the field's row.
    QMap<FrameField, QString> fields;
    QString hexText;
    std::optional<QColor> backgroundColour;
    std::optional<QColor> borderColour;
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
