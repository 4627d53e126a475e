#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace lmf::browser {
class Document;
}

// Helpers the two project readers share. Internal to this library.
namespace lmf::editor::projectRecords {

// Record lines are named by their position in the file (counted from 0 over
// all lines): 2 is the page ("bodyId"), 3 to 27 the standard frames in
// catalogue order. Other positions give the empty text.
QString positionName(int position);

// The positions of the lines of a file for positionName: blank lines count
// for nothing, so a blank line slipped in between records does not shift the
// names of the records after it. -1 for a blank line.
QList<int> recordPositions(const QStringList &lines);

// A text from a file as a message shows it: control characters (NUL, TAB,
// CR, LF, ...) as "\xNN" escapes, so the message is neither cut nor split,
// and a long text cut after `maxChars` characters with its length told.
QString shownText(const QString &text, qsizetype maxChars = 120);

// Why an image name from a file cannot be kept, or nothing: a TAB, CR, LF or
// other control character, which the page cannot hold in an image address.
std::optional<QString> imageNameProblem(const QString &name);

// The ids a reader has given so far; a second frame with an id already in
// the page (letter case ignored, as the page looks ids up) is refused.
class IdRegister
{
public:
    // Empty when `id` is new (and records it for `position`), else the message.
    QString add(const QString &id, int position);

private:
    QHash<QString, int> m_positions;
};

// A style value made safe inside the frame markup's single-quoted style
// attribute: sound CSS as it is, anything else as a CSS string
// (htmlStrings::cssValue), then with character references for the markup.
QString attributeText(const QString &value);

// True when `id` cannot be a frame id at all: it holds a NUL character, which
// the page would turn into another character. Every other character is
// escaped where the id enters markup or script.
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

// The frame markup with the font style and text decoration that the readers
// give a new frame, in its style attribute: the page holds the same values as
// when they are set through the style object after creating the frame.
// Empty values are left out.
QString withTextStyle(const QString &markup, const QString &fontStyle, const QString &textDecoration);

// Frames read but not yet in the page. The page script's createFrame
// re-reads the whole page body on every call (and reloads every image in
// it), so the readers hand it the markup of many frames at once; the page
// ends up the same as with one call per frame.
class FrameBatch
{
public:
    // A batch of a check (`dryRun`) collects nothing and never calls the page.
    explicit FrameBatch(browser::Document &document, bool dryRun = false) : m_document(document), m_dryRun(dryRun) {}
    // The markup of one frame, from the record at `position`.
    void add(const QString &markup, int position);
    // Creates the frames added since the last flush. Throws
    // browser::DocumentError when the page does not take them.
    void flush();
    // Position of the first record waiting; -1 when none is.
    int firstPosition() const { return m_firstPosition; }

private:
    browser::Document &m_document;
    bool m_dryRun;
    QString m_markup;
    int m_firstPosition = -1;
};

} // namespace lmf::editor::projectRecords
