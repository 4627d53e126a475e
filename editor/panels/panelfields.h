#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The rows of both property panels as one table each: what a row shows, the
// object names of its controls, the style property it reads and writes, how
// its text is checked and which undo entry an edit records. The panels build
// their grids, fill their fields, check typed text and record undo entries
// from these tables alone, so a row is described once.
namespace lmf::editor::panelRules {

// The frame panel's number fields.
enum class FrameField { Left, Top, Order, Width, Height, BorderWidth, Padding };

// Above this a position or size field is reset to "0".
inline constexpr double kMaxPosition = 20000;
// Above this the border width field is reset to "0".
inline constexpr double kMaxBorderWidth = 100;

// A chosen font size of this or more is ignored.
inline constexpr double kMaxFontSize = 100;

// How a number field's text is checked after it changed.
struct CheckRule {
    // Text that is empty or not a number stays in the field and its leading
    // number counts (else 0); without it such text turns into "0".
    bool keepsUnusableText = false;
    // Values below or above these turn the text into "0".
    std::optional<double> lowest;
    std::optional<double> highest;
    // The value written is rounded to a whole number, halves to even.
    bool whole = false;
};

// The undo entry an edit records: its action name and the style properties
// whose old values it saves (no second one: the -1 marker).
struct UndoKind {
    QString action;
    QString first;
    QString second;
    bool isNone() const { return action.isEmpty(); }
};

// How a number field's value reaches the page.
enum class Write {
    Frame,            // the frame's style property
    OutlineThenFrame, // the edit outline's first, then the frame's
    Border,           // borderStyle and borderWidth
    WholeNumber,      // the frame's style property, as a whole number
};

// What a row holds.
enum class RowKind {
    Number, // a field with its up and down arrows
    Colour, // a swatch with "Change" and "Clear"
    Image,  // a path field with "Browse" and "Clear"
    Hex,    // a colour typed as hexadecimal digits
    Check,  // a check box
    List,   // a drop-down list
    Align,  // the four alignment buttons and the label naming the alignment
};

struct RowButton {
    QString caption;
    QString objectName;
    int index = -1; // an alignment button's index
};

struct PanelRow {
    RowKind kind = RowKind::Number;
    QString group;      // the group box the row stands in; empty: none
    QString label;      // the right-aligned caption (a check box's own caption)
    QString objectName; // the row's control
    QString unit;       // the label right of the control ("Pixels")
    QList<RowButton> buttons; // Number: up, down arrow, then extra buttons
    QString style;      // the style property shown and written
    UndoKind undo;      // recorded by an edit of the control ("Change", "Browse")
    bool clearRecords = false; // "Clear" records `undo` as well
    // Number rows
    std::optional<FrameField> field;
    CheckRule check;
    Write write = Write::Frame;
    bool readOnly = false;
    bool goesNegative = false; // arrows and keys step below 0
    // List rows: the entries; Align rows: the style value of each button
    // index (its caption is what the row's label then shows)
    QStringList entries;
    bool editable = false;
};

// "Frame Properties", top to bottom.
const QList<PanelRow> &frameRows();
// "Font", top to bottom.
const QList<PanelRow> &textRows();

// The row of a number field.
const PanelRow &frameRow(FrameField field);
// The row whose control has `objectName`; nullptr when none has.
const PanelRow *rowNamed(const QList<PanelRow> &rows, const QString &objectName);

// Rounds to a whole number, halves to the even neighbour (12.5 → 12, 13.5 → 14).
int roundHalfEven(double value);
// True when the whole text (surrounding spaces aside) is a finite number.
bool isNumber(const QString &text);

// The result of checking a field's text after it changed.
struct FieldCheck {
    // The value written to the style.
    double value = 0;
    // Set when the field's text must be replaced ("0") before writing.
    std::optional<QString> replacement;
};
FieldCheck checkFieldText(const CheckRule &rule, const QString &text);
// Left and Height keep text that is empty or not a number (its leading
// number counts, else 0); the other fields turn such text into "0". Values
// above 20000 (100 for the border width) turn into "0", as do negative
// border widths, paddings, widths and heights.
FieldCheck checkFieldText(FrameField field, const QString &text);

// A number field's text for its style value: "12px" shows as 12; a field
// whose value is written as a whole number shows its leading whole number.
QString fieldText(const PanelRow &row, const QString &styleValue);

// The field's text after one press of its up or down arrow, or nothing when
// the press changes nothing. Text that is not a number counts as 0. Left and
// Top go below 0; the others step down only while above 0.
std::optional<QString> arrowStep(FrameField field, const QString &text, bool up);

// The field's text after a keyboard step of `delta` (a whole number), or
// nothing: an empty Left or Top field does not step, the others do not step
// below 0. Text that is not a number counts as 0.
std::optional<QString> keyStep(FrameField field, const QString &text, int delta);

// What choosing the size list's text does: apply a size in whole pixels,
// ignore it (100 or more), or clear the size (text that is not a number above 0).
struct SizeChoice {
    enum Kind { Apply, Ignore, Clear } kind = Clear;
    int pixels = 0;
};
SizeChoice sizeChoice(const QString &text);

} // namespace lmf::editor::panelRules
