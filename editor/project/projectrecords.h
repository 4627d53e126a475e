#pragma once

#include <QString>

#include <optional>

// Helpers the two project readers share. Internal to this library.
namespace lmf::editor::projectRecords {

// Record lines are named by their position in the file (counted from 0 over
// all lines): 2 is the page ("bodyId"), 3 to 27 the standard frames in
// catalogue order. Other positions give the empty text.
QString positionName(int position);

// A style value made safe inside the frame markup's single-quoted style
// attribute ("&" and "'" as character references); the page reads the same
// value back.
QString attributeText(const QString &value);

// True when `id` could break out of the frame markup or its mouse handler:
// quotes, "<", ">", "&", "\" or control characters. Ids the editor makes
// never hold them.
bool isUnsafeFrameId(const QString &id);

// The number of a user frame id ("frame#User_Defined_Frame_12" gives 12,
// letter case ignored); nothing for other ids or numbers beyond 999999999.
std::optional<int> userFrameNumber(const QString &id);

// A whole number the way the older editor converted one: the text (spaces
// around it ignored) must be a number; a fraction rounds to the even
// neighbour; nothing when it is not a number or falls outside [min, max].
std::optional<qint64> wholeNumber(const QString &text, qint64 min, qint64 max);

// A number (spaces around it ignored), or nothing when the text is not one.
std::optional<double> number(const QString &text);

// The image's full path: the project's folder (with its trailing "/") and the
// stored relative path, whose "\" separators become "/".
QString imagePath(const QString &projectFolder, const QString &relative);

} // namespace lmf::editor::projectRecords
