#pragma once

#include <QString>

#include <optional>

// `htmlStrings`: the markup of a frame and the default contents of the
// standard frames.
//
// Every content builder takes the program folder P (no trailing separator)
// and the button library L, also those that do not depend on the library, so
// callers can treat them alike. Image sources are the file URL of P (see
// programFolderUrl) + "/images/buttons/" + L + "/" + file, or + 
// "/images/dummy_images/" + file.
namespace lmf::editor::htmlStrings {

// The values of one frame, in the builder's order. Numbers are pixels without
// a unit; they are written as given ("11", "12.5").
struct FrameValues {
    QString id;               // 1  "frame#" + name
    double width = 0;         // 2
    double height = 0;        // 3
    double top = 0;           // 4
    double left = 0;          // 5
    double borderWidth = 0;   // 6  0 for none
    QString borderColour;     // 7
    QString padding;          // 8  number of pixels or empty
    QString fontFamily;       // 9
    QString fontWeight;       // 10
    double fontSize = 0;      // 11 0 for none
    QString textColour;       // 12
    QString textDecoration;   // 13 accepted, never written (set through the style)
    QString textAlign;        // 14
    QString backgroundColour; // 15
    QString backgroundImage;  // 16 file path or empty
    QString content;          // 17 markup
    double zIndex = 0;        // 18 0 for none
    QString visibility;       // 19 "visible", "hidden" or empty
    QString overflow;         // 20 "hidden", "auto" or empty
};

// The frame's markup for the page's createFrame. The id goes into the id
// attribute and into the mouse handler's script as text that can neither end
// the attribute nor the script string, so any id survives and injects
// nothing. Text values go into the style attribute through cssValue and
// attributeValue; numbers and values that are already sound CSS are written
// as given, so the page gets the exact declarations.
QString buildFrameMarkup(const FrameValues &values);

// --- Escaping ------------------------------------------------------------------

// Text for an attribute value in either quote: "&", "'", "\"", "<", ">" and
// control characters become character references.
QString attributeValue(const QString &text);

// Text inside a single- or double-quoted script string that also sits in an
// HTML attribute: backslash, quotes, "<", ">", "&" and control characters as
// script escapes, so the result holds none of them.
QString scriptStringText(const QString &text);

// A style value that cannot end its declaration or rule: sound values (quotes
// and brackets balanced, no ";", "{", "}" or "!" outside a string, no control
// characters) are returned unchanged; anything else becomes one quoted CSS
// string, so a field holding "'", "\"" or "(" costs at most that one
// declaration and never the ones after it.
QString cssValue(const QString &text);

// A quoted CSS string: "\"" and "\\" escaped, control characters as
// hexadecimal escapes.
QString cssString(const QString &text);

// An identifier as CSS serialises one: letters, digits, "-", "_" and
// non-ASCII characters stay (so ordinary ids come out unchanged); a leading
// digit and control characters become hexadecimal escapes, every other
// character is escaped with "\".
QString cssIdentifier(const QString &text);

// url(path), quoting the path only when it holds characters a bare url()
// cannot (white space, quotes, brackets, "\", control characters).
QString cssUrlReference(const QString &path);

// A number as the builder writes it: "20", "12.5".
QString numberText(double value);

// --- Default contents -------------------------------------------------------

QString viewerToolbar(const QString &programFolder, const QString &library);
QString pageLinkButton(const QString &programFolder, const QString &library);
QString functionButtons(const QString &programFolder, const QString &library);
QString thumbnailsTable(const QString &programFolder, const QString &library);
QString dropDownMenuBar(const QString &programFolder, const QString &library);
QString clientBranding(const QString &programFolder, const QString &library);
QString portalBranding(const QString &programFolder, const QString &library);
QString planImage(const QString &programFolder, const QString &library);
// " - Lorem ipsum ..." (begins with a space and a hyphen).
QString sampleText();

// The program folder as an escaped "file://" URL without a trailing "/".
// Folders may hold "#", "?", "%" or spaces, which a bare path in a src or
// url() would turn into a fragment, a query or an escape; the project writer
// and the export read such URLs back as paths (generalFunctions::imageFilePath).
QString programFolderUrl(const QString &programFolder);

// programFolderUrl(P) + "/images/buttons/" + L (escaped) + "/" + file.
QString buttonImagePath(const QString &programFolder, const QString &library, const QString &file);
// programFolderUrl(P) + "/images/dummy_images/" + file.
QString dummyImagePath(const QString &programFolder, const QString &file);

// --- Content rules -----------------------------------------------------------

// The project reader's rules: Current for project files of this generation,
// Legacy for the older one (no floor plan rule, every overflow "hidden").
enum class RuleSet { Current, Legacy };

struct FrameContent {
    QString content;
    QString overflow;
    // Set for the viewer frames: their background becomes the sample viewer
    // image P + "/images/dummy_images/image.jpg".
    std::optional<QString> backgroundImage;
};

// The content, overflow and background override of a frame being built from
// a project record. Ids are compared lower-cased; a frame without special
// content shows its name. The sample text is not part of this: the reader
// appends it once all frames exist.
FrameContent contentRules(const QString &frameId, const QString &programFolder, const QString &library,
                          RuleSet rules = RuleSet::Current);

} // namespace lmf::editor::htmlStrings
