#pragma once

#include <QColor>
#include <QString>

#include <functional>

namespace lmf::dialogs {
class DialogService;
}

// `generalFunctions`: the editor's shared, stateless helpers for colours,
// units, paths and text files.
//
// Paths: the native separator is "/". Helpers that split paths accept both
// "\" and "/", so paths written on Windows still split correctly; folders they
// return end with "/". File operations take native paths.
namespace lmf::editor::generalFunctions {

// Where "Could not overwrite file:" lines go: the editor's console (`printout`).
using ConsoleSink = std::function<void(const QString &)>;

// Encoding of the text files the editor reads and writes. Project files and
// the exported package use Windows-1252 so that files made on Windows read
// back. Characters it cannot hold are written as "?" (see windows1252.h), so
// callers that must keep them escape them first, as project files do.
enum class TextEncoding { Windows1252, Utf8 };

// --- Colours -------------------------------------------------------------

// The platform colour value (red + 256 × green + 65536 × blue) as "#RRGGBB"
// in upper case; 0 or below gives the empty text, so black means no colour.
QString colourToHex(qint64 value);

// A colour dialog's colour as the platform colour value and back (the alpha
// channel is not part of it).
qint64 colourValue(const QColor &colour);
QColor colourFromValue(qint64 value);

// Converts between the modes "win" (the colour value as decimal text), "hex"
// ("#RRGGBB", "#RGB") and "rgb" ("R G B"). An empty value gives the empty
// text, a numeric value below 0 counts as 0. From "hex": "#" signs are
// dropped; six digits are read in pairs, three digits each times 16, any
// other length is white; characters that are not hexadecimal digits count 0.
// From any other mode the components are 0. A "win" value that is not a
// number gives the empty text. To a mode other than the three: empty text.
QString convertColour(const QString &value, const QString &fromMode, const QString &toMode);
QString convertColour(qint64 value, const QString &fromMode, const QString &toMode);

// "0".."9" → 0..9, "a".."f" in either case → 10..15; anything else, longer
// texts included, → 0.
int hexDigitValue(const QString &character);

// --- Units -----------------------------------------------------------------

// Twips per pixel of the primary screen: 1440 / its logical DPI; 15 (96 DPI)
// without a screen.
double screenTwipsPerPixelX();
double screenTwipsPerPixelY();

// Twips to whole pixels, rounded down. Takes any int (not only 16-bit values),
// so large window sizes convert without overflow. A non-positive
// `twipsPerPixel` gives 0.
int twipsToPixels(int twips, double twipsPerPixel);
int twipsToPixelsX(int twips);
int twipsToPixelsY(int twips);

// --- Paths -----------------------------------------------------------------

// Everything before the last separator, with a trailing "/":
// "C:\Work\Site\home.tpr" → "C:/Work/Site/", "/w/site/home.tpr" → "/w/site/".
// A path without a separator gives the empty text.
QString folderOfPath(const QString &path);

// The file name of a path, or of an image reference "url(path)" (the prefix in
// any letter case; the last character is dropped as the closing bracket).
QString fileNameFromUrl(const QString &text);

// The file name up to its first ".": "C:\Work\My.Site.tpr" → "My".
QString baseName(const QString &path);

// True when `path` names an existing file (not a folder).
bool fileExists(const QString &path);

// --- Text files ------------------------------------------------------------

struct TextFileRead {
    QString text;
    // Empty on success; otherwise "Error reading file:" + path + "\r\n" +
    // "Description:" + the system's error text, ready to show to the user.
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// Reads a text file line by line; lines may end with CR LF, LF or CR, and each
// line comes back followed by "\r\n" (so a non-empty file's text always ends
// with "\r\n"). A missing or unreadable file gives an empty text and an error;
// it shows no message, the caller decides what the user sees.
TextFileRead readTextFile(const QString &path, TextEncoding encoding = TextEncoding::Windows1252);

// Writes `text` as it is (no line end is added) to a temporary file beside
// `path` and renames it over `path` once complete, so a failure never leaves a
// half-written file in place of a good one. On failure shows "Error creating
// file:" + path + "\r\n" + "Description:" + the system's error text with an OK
// button and returns false; the old file is then unchanged.
bool writeTextFile(lmf::dialogs::DialogService &dialogs, const QString &path, const QString &text,
                   TextEncoding encoding = TextEncoding::Windows1252);

// --- Copying with the overwrite prompt --------------------------------------

// Shows the overwrite prompt for `fileName`; returns 1 "Yes", 2 "Yes To All",
// 3 "No", 4 "No To All", or 0 when the prompt was closed without a button.
int askOverwrite(lmf::dialogs::DialogService &dialogs, const QString &fileName);

// Copies `source` to `target`, asking before replacing an existing target.
// Nothing happens when the paths are equal (or name the same file) or the
// source is not an existing file. A missing target folder is created, one level.
// An existing target is skipped when the prompt's `mainVal` is "No To All";
// unless it is "Yes To All" the prompt asks, and "No", "No To All" and closing
// the prompt skip the file. The copy goes to a temporary file that then
// replaces the target, so the old target survives any failure. A target that
// cannot be replaced is reported to `console` as "Could not overwrite file:" +
// target; any other failure shows the system's error text in a message box.
// Returns true when the target now holds the copy.
bool copyFileAsking(lmf::dialogs::DialogService &dialogs, const ConsoleSink &console, const QString &source,
                    const QString &target);

// The names in `folder` (folders and files) that contain no ".", each followed
// by "\r\n", sorted by name ignoring case so the list is stable. A missing
// folder gives the empty text.
QString listSubfolders(const QString &folder);

// --- Letters ---------------------------------------------------------------

// Keeps only "A".."Z" and "a".."z".
QString lettersOnly(const QString &text);
// True when every character is "A".."Z" or "a".."z"; the empty text gives true.
bool isLettersOnly(const QString &text);

} // namespace lmf::editor::generalFunctions
