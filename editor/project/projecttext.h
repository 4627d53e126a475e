#pragma once

#include <QString>

// The text escaping of project files. Project files are Windows-1252 text
// whose fields are separated by ","; the fields that may hold punctuation
// (frame ids, font families, image paths) are escaped so that they never
// contain a separator. docs/project-format.md describes the escapes.
namespace lmf::editor {

// A space, "0".."9", "A".."Z" and "a".."z" stay as they are. Every other
// character becomes "%" and its Windows-1252 code in decimal, at least two
// digits ("#" → "%35", tab → "%09", "é" → "%233"). A character the code page
// cannot hold becomes "%u" and four hexadecimal digits per UTF-16 unit
// ("Ω" → "%u03A9"), so it survives a save and reopen. A two-digit escape that
// a following digit would turn into a three-digit code (code 12 then "3"
// would read as "%123") has that digit escaped too.
QString encodeProjectText(const QString &text);

// Reverses encodeProjectText and reads files written on Windows: a "%" and
// the two characters after it become the character whose code is the number
// those two begin with (0 when they begin with no digit); three digits forming
// a code from 123 to 255 are read as one code; "%u" and four hexadecimal
// digits give that UTF-16 unit. Every other character is copied.
QString decodeProjectText(const QString &text);

// For the unescaped "!BUTTONS:" line: only the characters Windows-1252
// cannot hold become "%u" and four hexadecimal digits.
QString encodeOutsideWindows1252(const QString &text);
// Reads back the "%u" escapes of encodeOutsideWindows1252 (hexadecimal digits
// in either case); everything else is copied.
QString decodeOutsideWindows1252(const QString &text);

} // namespace lmf::editor
