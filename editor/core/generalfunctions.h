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
// any letter case; the last character is dropped as the closing bracket). A
// "file://" URL gives its decoded name.
QString fileNameFromUrl(const QString &text);

// The local file an image reference names: "url(...)" unwrapped as
// fileNameFromUrl does, and a "file://" URL (the form the program folder's
// own images take in the page) decoded into its path; any other text is
// taken as a path already.
QString imageFilePath(const QString &text);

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
// A path that is not a regular file (a device, FIFO or socket) is refused
// without opening it, and so is a file holding more than `maxBytes` bytes
// (when given), before more than that is read.
TextFileRead readTextFile(const QString &path, TextEncoding encoding = TextEncoding::Windows1252,
                          qint64 maxBytes = -1);

// How a writer treats a target that is a symbolic link. A path the user named
// (a project file chosen to save as) is written through its link, to the
// regular file the link points at, and the link stays; a file the program
// names itself inside a folder (package files, image copies) never follows a
// link planted there.
enum class LinkRule { FollowNamedLink, RefuseLink };

// "Error creating file:" + folder + "\r\n" + "Description:" + why a folder
// the program makes or fills is not written into: it is a link.
QString linkedFolderMessage(const QString &folder);

// Replaces the content of `path` with `bytes`, or leaves the old file exactly
// as it was. Every step is checked: each write, the flush to disk, the close
// and the rename. The bytes go to a new file beside the target that is renamed
// over it once complete. Where no new file can be made in the folder but the
// target itself is writable, the target is written in place after its old
// content was kept; a failure then puts the old content back. An existing
// target that is not a regular file (a folder, device, FIFO or socket) is
// refused, and so is a link unless `links` follows it to a regular file.
// Returns the system's reason for a failure, or the empty text.
QString replaceFileContents(const QString &path, const QByteArray &bytes,
                            LinkRule links = LinkRule::FollowNamedLink);

// Faults for tests on machines where no small file system can be mounted:
// every write of these helpers fails with "No space left on device" once
// `failWritesAfter` bytes went into one file (negative: never), and with
// `failNewFiles` no new file can be made in any folder ("Permission denied").
// Putting an old content back after a failed write in place is never failed.
struct WriteFaultsForTesting {
    qint64 failWritesAfter = -1;
    bool failNewFiles = false;
};
void setWriteFaultsForTesting(const WriteFaultsForTesting &faults);

// Writes `text` as it is (no line end is added) through replaceFileContents.
// On failure shows "Error creating file:" + path + "\r\n" + "Description:" +
// the reason with an OK button and returns false; the old file is then
// unchanged.
bool writeTextFile(lmf::dialogs::DialogService &dialogs, const QString &path, const QString &text,
                   TextEncoding encoding = TextEncoding::Windows1252,
                   LinkRule links = LinkRule::FollowNamedLink);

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

// What copyFile did: copied, left alone on purpose (same file, missing source,
// an answer that keeps the old file), or failed (reported as above).
enum class CopyOutcome { Copied, Skipped, Failed };
// copyFileAsking with the outcome told apart. The target is written with
// LinkRule::RefuseLink, and a target whose folder is a link fails with
// linkedFolderMessage.
CopyOutcome copyFile(lmf::dialogs::DialogService &dialogs, const ConsoleSink &console, const QString &source,
                     const QString &target);

// True when the file's content is an image the editor and the viewer show (a
// GIF, JPEG, PNG or BMP by its leading bytes), whatever its name says. Only
// the first bytes are read; a folder, device or FIFO is no image.
bool isImageFile(const QString &path);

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
