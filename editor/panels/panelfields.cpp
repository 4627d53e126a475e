/*
 * Builds the row tables of the frame and text property panels and works out what typed or stepped
 * field text comes to. Each table is put together on the first request and then stays unchanged
 * until the program exits, so references to its rows remain valid. The checking and stepping
 * functions take a field, find its row through frameRow and follow that row's check rule or
 * goesNegative flag. Strict parsing runs through numberIn, which yields nothing unless the whole
 * text is a finite number, and its callers decide what that means. Results go back as values; no
 * widget or style is touched here.
 */
#include "panelfields.h"

#include "htmlstrings.h"
#include "templatedocument.h"
#include "undoentry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lmf::editor::panelRules {

namespace {

const QString pixels = QStringLiteral("Pixels");

// The one place that sets a row's `field`, which is how frameRow finds it. Rows made by control()
// leave it empty and so never match a FrameField.
PanelRow number(const QString &group, const QString &label, FrameField field, const char *objectName,
                const char *up, const char *down, const char *style, CheckRule check, UndoKind undo, Write write)
{
    PanelRow row;
    row.kind = RowKind::Number;
    row.group = group;
    row.label = label;
    row.objectName = QLatin1String(objectName);
    row.unit = pixels;
    // Order matters: the up arrow is at index 0 and the down arrow at 1, and extra buttons are
    // appended after them.
    row.buttons = {{QString(), QLatin1String(up)}, {QString(), QLatin1String(down)}};
    row.style = QLatin1String(style);
    row.field = field;
    row.check = check;
    row.undo = std::move(undo);
    row.write = write;
    return row;
}

PanelRow control(RowKind kind, const QString &group, const QString &label, const char *objectName,
                 QList<RowButton> buttons, const char *style, UndoKind undo)
{
    PanelRow row;
    row.kind = kind;
    row.group = group;
    row.label = label;
    row.objectName = QLatin1String(objectName);
    row.buttons = std::move(buttons);
    row.style = QLatin1String(style);
    row.undo = std::move(undo);
    return row;
}

QList<PanelRow> buildFrameRows()
{
    const QString position = QStringLiteral("Position");
    const QString dimensions = QStringLiteral("Dimensions");
    const QString border = QStringLiteral("Border");
    const QString background = QStringLiteral("Background");
    // Left and Top share this entry, so an edit of either one saves both old coordinates. Width
    // and Height share `size` in the same way.
    const UndoKind move{undoActions::move, QStringLiteral("left"), QStringLiteral("top")};
    const UndoKind size{undoActions::dimensions, QStringLiteral("width"), QStringLiteral("height")};
    const auto one = [](const QString &action, const char *style) {
        return UndoKind{action, QLatin1String(style), QString()};
    };
    const QString change = QStringLiteral("Change");
    const QString clear = QStringLiteral("Clear");

    QList<PanelRow> rows;
    // The braces fill CheckRule in member order: keepsUnusableText, lowest, highest, whole. Left
    // has no lower limit, so "-50" passes, while "20001" turns into "0".
    PanelRow left = number(position, QStringLiteral("Left"), FrameField::Left, "frameLeft", "incLeft", "decLeft",
                           "left", {true, std::nullopt, kMaxPosition, false}, move, Write::OutlineThenFrame);
    left.goesNegative = true;
    rows << left;
    PanelRow top = number(position, QStringLiteral("Top"), FrameField::Top, "frameTop", "incTop", "decTop", "top",
                          {false, std::nullopt, kMaxPosition, false}, move, Write::OutlineThenFrame);
    top.goesNegative = true;
    rows << top;
    PanelRow order = number(position, QStringLiteral("Order"), FrameField::Order, "zOrderField", "incZOrder",
                            "decZOrder", "zIndex", {true, std::nullopt, std::nullopt, true},
                            one(undoActions::zOrder, "zIndex"), Write::WholeNumber);
    // A stacking order is no length, so the "Pixels" unit set by number() is removed.
    order.unit.clear();
    order.readOnly = true;
    order.buttons << RowButton{QStringLiteral("Front"), QStringLiteral("zOrderFront")}
                  << RowButton{QStringLiteral("Back"), QStringLiteral("zOrderBack")};
    rows << order;
    rows << number(dimensions, QStringLiteral("Width"), FrameField::Width, "frameWidth", "incWidth", "decWidth",
                   "width", {false, 0.0, kMaxPosition, true}, size, Write::OutlineThenFrame);
    rows << number(dimensions, QStringLiteral("Height"), FrameField::Height, "frameHeight", "incHeight", "decHeight",
                   "height", {true, 0.0, kMaxPosition, false}, size, Write::OutlineThenFrame);
    // With these limits "100" is kept and "101" becomes "0"; "2.5" stays in the field but 2 is
    // written, as the rule rounds to whole numbers.
    rows << number(border, QStringLiteral("Width"), FrameField::BorderWidth, "frameBorderField", "incBorder",
                   "decBorder", "borderWidth", {false, 0.0, kMaxBorderWidth, true},
                   one(undoActions::borderWidth, "borderWidth"), Write::Border);
    PanelRow borderColour = control(RowKind::Colour, border, QStringLiteral("Color"), "borderColorBox",
                                    {{change, QStringLiteral("borderColorChange")},
                                     {clear, QStringLiteral("borderColorClear")}},
                                    "borderColor", one(undoActions::borderColor, "borderColor"));
    // Clearing the border colour records an undo entry. The background image and colour rows below
    // leave this flag false, so their "Clear" buttons do not.
    borderColour.clearRecords = true;
    rows << borderColour;
    rows << number(border, QStringLiteral("Padding"), FrameField::Padding, "framePaddingField", "incPadding",
                   "decPadding", "padding", {false, 0.0, std::nullopt, true}, one(undoActions::padding, "padding"),
                   Write::Frame);
    rows << control(RowKind::Image, background, QStringLiteral("Image"), "backgroundFileFeild",
                    {{QStringLiteral("Browse"), QStringLiteral("backgroundBrowse")},
                     {clear, QStringLiteral("backgroundImageClear")}},
                    "backgroundImage", one(undoActions::backgroundImage, "backgroundImage"));
    // This row, the Hex row and the Transparent row all name backgroundColor, so a style name does
    // not identify a row; the object name does.
    rows << control(RowKind::Colour, background, QStringLiteral("Color"), "bgColorBox",
                    {{change, QStringLiteral("bgColorChange")}, {clear, QStringLiteral("bgColorClear")}},
                    "backgroundColor", one(undoActions::backgroundColor, "backgroundColor"));
    rows << control(RowKind::Hex, background, QStringLiteral("Hex"), "bgHexField", {}, "backgroundColor",
                    one(undoActions::backgroundColor, "backgroundColor"));
    // The entry saves the image along with the colour, so both old values are there to restore
    // when transparency is undone.
    rows << control(RowKind::Check, background, QStringLiteral("Transparent"), "frameTransparent", {},
                    "backgroundColor",
                    {undoActions::transparency, QStringLiteral("backgroundColor"), QStringLiteral("backgroundImage")});
    rows << control(RowKind::Check, QString(), QStringLiteral("Frame is visible"), "frameVisible", {}, "visibility",
                    one(undoActions::visibility, "visibility"));
    return rows;
}

QList<PanelRow> buildTextRows()
{
    const QString group = QStringLiteral("Font Properties");
    const auto one = [](const QString &action, const char *style) {
        return UndoKind{action, QLatin1String(style), QString()};
    };
    QList<PanelRow> rows;

    PanelRow font = control(RowKind::List, group, QStringLiteral("Font"), "fontList", {}, "fontFamily",
                            one(undoActions::font, "fontFamily"));
    font.entries = {
        QStringLiteral("Arial, Helvetica, sans-serif"),
        QStringLiteral("\"Times New Roman\", Times, serif"),
        QStringLiteral("\"Courier New\", Courier, mono"),
        QStringLiteral("Georgia, \"Times New Roman\", Times, serif"),
        QStringLiteral("Verdana, Arial, Helvetica, sans-serif"),
        QStringLiteral("Geneva, Arial, Helvetica, sans-serif"),
        QStringLiteral("none"),
    };
    font.editable = true;
    rows << font;

    // One choice covers two style properties: "bold italic" concerns both fontWeight and
    // fontStyle, so the undo entry saves both.
    PanelRow style = control(RowKind::List, group, QStringLiteral("Style"), "styleChanger", {}, "fontWeight",
                             {undoActions::fontStyle, QStringLiteral("fontWeight"), QStringLiteral("fontStyle")});
    style.entries = {QStringLiteral("normal"), QStringLiteral("bold"), QStringLiteral("italic"),
                     QStringLiteral("bold italic")};
    rows << style;

    PanelRow colour = control(RowKind::Colour, group, QStringLiteral("Color"), "fontColorBox",
                              {{QStringLiteral("Change"), QStringLiteral("textColorDisplay")},
                               {QStringLiteral("Clear"), QStringLiteral("removeFontColor")}},
                              "color", one(undoActions::fontColor, "color"));
    colour.clearRecords = true;
    rows << colour;

    PanelRow size = control(RowKind::List, group, QStringLiteral("Size"), "textSizeField",
                            {{QStringLiteral("Clear"), QStringLiteral("textSizeFieldClear")}}, "fontSize",
                            one(undoActions::fontSize, "fontSize"));
    // Sizes go up by 1 from 6 to 20, then by 2 from 22 to 40, which makes 25 entries. As the list
    // is editable, other sizes can be typed; sizeChoice judges the text.
    for (int n = 6; n <= 20; ++n)
        size.entries << QString::number(n);
    for (int n = 22; n <= 40; n += 2)
        size.entries << QString::number(n);
    size.editable = true;
    size.unit = pixels;
    size.clearRecords = true;
    rows << size;

    // Left to right: left, centre, right, justify.
    const QString justify = QStringLiteral("justify");
    // The third value of each button is its index into `entries`, not its place on screen.
    // "Center" stands second but has index 2, and entries[2] is "center". The four share one
    // object name, so only the index tells them apart; change indexes and entries together.
    PanelRow align = control(RowKind::Align, group, QStringLiteral("Align"), "textAlign",
                             {{QStringLiteral("Left"), justify, 0},
                              {QStringLiteral("Center"), justify, 2},
                              {QStringLiteral("Right"), justify, 1},
                              {QStringLiteral("Justify"), justify, 3}},
                             "textAlign", one(undoActions::align, "textAlign"));
    align.entries = {QStringLiteral("left"), QStringLiteral("right"), QStringLiteral("center"), QStringLiteral("justify")};
    rows << align;
    rows << control(RowKind::Check, group, QStringLiteral("Underlined"), "textUnderLine", {}, "textDecoration",
                    one(undoActions::underline, "textDecoration"));
    return rows;
}

std::optional<double> numberIn(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

const QList<PanelRow> &frameRows()
{
    // A function-local static is built once, on the first call, and later calls return the same
    // list.
    static const QList<PanelRow> rows = buildFrameRows();
    return rows;
}

const QList<PanelRow> &textRows()
{
    static const QList<PanelRow> rows = buildTextRows();
    return rows;
}

const PanelRow &frameRow(FrameField field)
{
    const QList<PanelRow> &rows = frameRows();
    const auto found = std::find_if(rows.begin(), rows.end(), [&](const PanelRow &row) { return row.field == field; });
    // Holds because buildFrameRows makes one number() row for each FrameField. A new enumerator
    // needs its row too: release builds drop this assertion, and the next line would then
    // dereference the end iterator.
    Q_ASSERT(found != rows.end());
    return *found;
}

// The pointer leads into the caller's list, so it is good only while that list exists unchanged.
const PanelRow *rowNamed(const QList<PanelRow> &rows, const QString &objectName)
{
    const auto found =
        std::find_if(rows.begin(), rows.end(), [&](const PanelRow &row) { return row.objectName == objectName; });
    return found == rows.end() ? nullptr : &*found;
}

int roundHalfEven(double value)
{
    if (!std::isfinite(value))
        return 0;
    // Converting a double outside the int range is undefined behaviour, so the value is clamped
    // first: 3e9 gives 2147483647.
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    // nearbyint rounds to the even neighbour in the default rounding mode.
    return static_cast<int>(std::nearbyint(std::clamp(value, lo, hi)));
}

bool isNumber(const QString &text)
{
    return numberIn(text).has_value();
}

FieldCheck checkFieldText(const CheckRule &rule, const QString &text)
{
    // Unusable or out-of-range input gives 0 both as the value to write and as the new field text,
    // so the two agree.
    const FieldCheck reset{0, QStringLiteral("0")};
    double value = 0;
    if (const std::optional<double> number = numberIn(text))
        value = *number;
    else if (rule.keepsUnusableText)
        value = leadingValue(text);
    else
        return reset;
    // Both limits are inclusive and are tested before rounding. A Width of "-0.4" is therefore
    // reset instead of rounding to 0. Out-of-range values go to 0, not to the nearest limit.
    if ((rule.lowest && value < *rule.lowest) || (rule.highest && value > *rule.highest))
        return reset;
    return {rule.whole ? double(roundHalfEven(value)) : value, std::nullopt};
}

FieldCheck checkFieldText(FrameField field, const QString &text)
{
    return checkFieldText(frameRow(field).check, text);
}

QString fieldText(const PanelRow &row, const QString &styleValue)
{
    if (row.write == Write::WholeNumber)
        return QString::number(roundHalfEven(leadingValue(styleValue)));
    // The copy is needed because remove() edits in place. It drops every "px", so "1px 2px" shows
    // as "1 2".
    return QString(styleValue).remove(QStringLiteral("px"));
}

// Steps by 1 and keeps a fraction: "12.5" goes up to 13.5, where keyStep would round to 12 first
// and give "13".
std::optional<QString> arrowStep(FrameField field, const QString &text, bool up)
{
    const double value = numberIn(text).value_or(0);
    double next = value;
    if (up)
        next = value + 1;
    else if (frameRow(field).goesNegative || value > 0)
        next = value - 1;
    const QString result = htmlStrings::numberText(next);
    // Covers a down press at "0" in a field that does not go negative: `next` stays 0 and the text
    // would not change.
    if (result == text)
        return std::nullopt;
    return result;
}

// Unlike arrowStep, unusable text in a field such as Width gives nothing on a downward step, since
// it counts as 0 and is stopped by the test for values below 1.
std::optional<QString> keyStep(FrameField field, const QString &text, int delta)
{
    const bool goesNegative = frameRow(field).goesNegative;
    if (goesNegative && text.isEmpty())
        return std::nullopt;
    const int value = roundHalfEven(numberIn(text).value_or(0));
    if (!goesNegative && delta < 0 && value < 1)
        return std::nullopt;
    // The sum is made in 64 bits because a value clamped to the largest int would overflow on the
    // next step up.
    const QString result = QString::number(qint64(value) + delta);
    if (result == text)
        return std::nullopt;
    return result;
}

// "0", "-3" and "abc" clear the size, "100" is ignored, and "12.5" is applied as 12 by half-even
// rounding.
SizeChoice sizeChoice(const QString &text)
{
    const std::optional<double> size = numberIn(text);
    if (!size || *size <= 0)
        return {SizeChoice::Clear, 0};
    if (*size >= kMaxFontSize)
        return {SizeChoice::Ignore, 0};
    return {SizeChoice::Apply, roundHalfEven(*size)};
}

} // namespace lmf::editor::panelRules
