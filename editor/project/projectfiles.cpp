/*
 * Saves the editor page as a project file and loads such files back into it. Saving takes one
 * snapshot of the page, turns the body and each frame into a comma-separated line and copies frame
 * images into a folder beside the project. Loading first gets the text, then has checkText run the
 * complete reader with m_dryRun set, and after that runs the same reader on the real page, so a
 * file that fails the check leaves the page as it was. readText picks the reader by the header.
 * m_state supplies the button library and the user frame counter.
 */
#include "projectfiles.h"

#include "dialogservice.h"
#include "document.h"
#include "editorstate.h"
#include "generalfunctions.h"
#include "htmlstrings.h"
#include "pagesizes.h"
#include "projecthost.h"
#include "projectrecords.h"
#include "projecttext.h"
#include "templatedocument.h"
#include "templatemodel.h"
#include "windows1252.h"

#include <QDir>
#include <QFileInfo>

namespace lmf::editor {

namespace gf = generalFunctions;
using namespace projectRecords;

// Finding this text anywhere in a file selects the current reader and makes the "!END" line
// compulsory. With a changed value, files saved before would go to the legacy reader.
const QString ProjectFiles::header = QStringLiteral("!Lumaform Template Editor 1.1");

namespace {

const QString crlf = QStringLiteral("\r\n");

// Fields of a record, numbered as in the file.
enum Field {
    // The order is the column order of the file, and FieldCount comes out as 19, the fewest fields
    // readCurrentFormat accepts. The style for field n is entry n - 1 of recordStyleNames: FLeft
    // is 8 and "Left" is entry 7. Change both lists together.
    FId,
    FFontFamily,
    FColor,
    FFontSize,
    FFontWeight,
    FFontStyle,
    FTextAlign,
    FTextDecoration,
    FLeft,
    FTop,
    FHeight,
    FWidth,
    FBorderWidth,
    FBorderColor,
    FBackgroundColor,
    FBackgroundImage,
    FVisibility,
    FPadding,
    FZIndex,
    FieldCount
};

// The style names the fields 1 to 18 are read and written through.
const QStringList recordStyleNames = {
    QStringLiteral("fontFamily"),     QStringLiteral("Color"),          QStringLiteral("FontSize"),
    QStringLiteral("fontweight"),     QStringLiteral("fontstyle"),      QStringLiteral("textAlign"),
    QStringLiteral("textDecoration"), QStringLiteral("Left"),           QStringLiteral("Top"),
    QStringLiteral("Height"),         QStringLiteral("Width"),          QStringLiteral("BorderWidth"),
    QStringLiteral("borderColor"),    QStringLiteral("backgroundColor"), QStringLiteral("backgroundimage"),
    QStringLiteral("visibility"),     QStringLiteral("padding"),        QStringLiteral("zindex"),
};

// The UTF-8 byte order mark EF BB BF as Windows-1252 reads it.
const QString kUtf8MarkAsWindows1252 = QStringLiteral("\u00ef\u00bb\u00bf");

ProjectReadResult stopped(const QString &path, int position, const QString &reason)
{
    return ProjectReadResult{path, position + 1, reason};
}

} // namespace

QString ProjectReadResult::message() const
{
    if (ok())
        return QString();
    if (line <= 0)
        return reason;
    return QStringLiteral("Error reading project file: ") + path + crlf + QStringLiteral("Line ")
           + QString::number(line) + QStringLiteral(": ") + reason;
}

// The comparison is exact, since a width that merely comes near belongs to no item: 800 gives 800,
// 800.5 gives nothing.
std::optional<int> pageSizeItemForWidth(double width)
{
    for (const PageSize &size : pageSizes()) {
        if (width == size.pageWidth)
            return size.pageWidth;
    }
    return std::nullopt;
}

ProjectFiles::ProjectFiles(browser::Document &document, EditorState &state, ProjectHost &host, QString programFolder)
    : m_document(document), m_state(state), m_host(host), m_programFolder(std::move(programFolder)),
      m_twipsAcross(gf::screenTwipsPerPixelX()), m_twipsDown(gf::screenTwipsPerPixelY())
{
}

// Replaces the screen's values taken in the constructor, so reading need not depend on the screen.
// The legacy reader converts with them, so the call has to come before the load; the current
// format is read without conversion.
void ProjectFiles::setTwipsPerPixel(double across, double down)
{
    m_twipsAcross = across;
    m_twipsDown = down;
}

// Raises the counter to the highest user frame number among the ids and never lowers it: from 2,
// ids numbered 5 and 3 leave it at 5. Ids without such a number are passed over.
void ProjectFiles::advanceUserFrameCount(const QStringList &ids)
{
    for (const QString &id : ids) {
        if (const std::optional<int> n = userFrameNumber(id); n && *n > m_state.userFrameCount)
            m_state.userFrameCount = *n;
    }
}

// --- Writing -----------------------------------------------------------------

bool ProjectFiles::saveProjectFile(const QString &path)
{
    // With the base "site", images go into "site_images" beside the project, and the records name
    // them as site_images\logo.gif, so project and folder can be moved together.
    const QString folder = gf::folderOfPath(path);
    const QString base = gf::baseName(path);
    const QString imagesFolder = folder + base + QStringLiteral("_images");
    // The images folder is the editor's to fill; a link there is not followed.
    if (QFileInfo(imagesFolder).isSymLink()) {
        m_host.dialogs().showMessage(gf::linkedFolderMessage(imagesFolder));
        return false;
    }
    // Made on every save, also when no frame has an image.
    if (!QFileInfo(imagesFolder).isDir())
        QDir().mkdir(imagesFolder);
    // The stored form keeps the Windows separator.
    const QString relativeImages = base + QStringLiteral("_images\\");

    // One read of the whole page; the page record's size is the page outline's.
    const QList<browser::ElementSnapshot> elements = m_document.snapshot(recordStyleNames);
    QString pageHeight;
    QString pageWidth;
    for (const browser::ElementSnapshot &element : elements) {
        if (element.id.compare(elementIds::pageSize, Qt::CaseInsensitive) == 0) {
            pageHeight = element.styles.at(FHeight - 1);
            pageWidth = element.styles.at(FWidth - 1);
            break;
        }
    }

    const gf::ConsoleSink console = [this](const QString &text) { m_host.printout(text); };
    m_lastSaveFailedCopies.clear();
    QStringList notImages;
    QString records;
    for (const browser::ElementSnapshot &element : elements) {
        const bool isPage = element.id.contains(elementIds::bodyId);
        if (!isPage && !element.id.contains(kFrameIdPrefix))
            continue;
        const QStringList &s = element.styles;
        auto style = [&s](Field field) {
            // The engine reads a part of a shorthand that was left out (the
            // colour of "border:1px solid") as "initial"; files hold such a
            // value as empty, as the older engine read it.
            const QString &value = s.at(field - 1);
            return value == QLatin1String("initial") ? QString() : value;
        };

        records += crlf;
        // Names and fonts are encoded here and decoded by readCurrentFormat. The reader splits the
        // line at its commas, so the order and number of fields must match the enum.
        records += encodeProjectText(element.id) + QLatin1Char(',');
        records += encodeProjectText(style(FFontFamily)) + QLatin1Char(',');
        for (int field = FColor; field <= FBackgroundColor; ++field) {
            if (isPage && field == FHeight)
                records += pageHeight;
            else if (isPage && field == FWidth)
                records += pageWidth;
            else
                records += style(Field(field));
            records += QLatin1Char(',');
        }

        // The viewer's image is the placeholder the reader puts back.
        if (element.id.toLower() != QLatin1String("frame#viewer")) {
            QString image = style(FBackgroundImage);
            // "url(pic.gif)" becomes "pic.gif"; a value without the closing bracket is left as it
            // is.
            if (image.endsWith(QLatin1Char(')'))) {
                image.remove(QStringLiteral("url("));
                image.chop(1);
            }
            // The program folder's own images are in the page as file URLs.
            image = gf::imageFilePath(image);
            if (!image.isEmpty()) {
                const QString fileName = gf::fileNameFromUrl(image);
                // A path with "..\" steps or an absolute one could name any
                // readable file; only images go into the folder users share.
                if (gf::fileExists(image) && !gf::isImageFile(image)) {
                    notImages << image;
                } else if (gf::copyFile(m_host.dialogs(), console, image, imagesFolder + QLatin1Char('/') + fileName)
                           == gf::CopyOutcome::Failed) {
                    m_lastSaveFailedCopies << image;
                }
                // The reference is written whatever became of the copy; failed copies are kept in
                // m_lastSaveFailedCopies for the caller to ask about.
                records += encodeProjectText(relativeImages + fileName);
            }
        }
        // The leading comma closes the image field even if nothing was put in it. That makes 18
        // separating commas and 19 fields, the count readCurrentFormat asks for.
        records += QLatin1Char(',') + style(FVisibility) + QLatin1Char(',') + style(FPadding) + QLatin1Char(',')
                   + style(FZIndex);
    }

    m_host.printout(records);

    // "!PAGESIZE:" stays empty because the size travels in the page record. "!BUTTONS:" follows
    // the records, which is why the reader refreshes button frames when it gets there, and "!END"
    // is what checkText looks for to tell a complete file.
    const QString text = header + crlf + QStringLiteral("!BEGIN") + records + crlf + QStringLiteral("!BUTTONS:")
                         + encodeOutsideWindows1252(m_state.buttonLibrary) + crlf + QStringLiteral("!PAGESIZE:") + crlf
                         + QStringLiteral("!END") + crlf;
    const bool written = gf::writeTextFile(m_host.dialogs(), path, text);
    if (!notImages.isEmpty()) {
        notImages.removeDuplicates();
        m_host.dialogs().showMessage(notImagesMessage(notImages));
    }
    return written;
}

QString ProjectFiles::notImagesMessage(const QStringList &paths)
{
    return QStringLiteral("These files are not images and were not copied:") + crlf + paths.join(crlf);
}

// --- Reading -----------------------------------------------------------------

ProjectReadResult ProjectFiles::readProjectText(const QString &path, QString &text)
{
    // Rejects devices and pipes before opening them, since opening a FIFO can block until
    // something writes to it. A missing path or a folder passes on to readTextFile, which supplies
    // the error text.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile() && !info.isDir())
        return ProjectReadResult{path, 0,
                                 QStringLiteral("Error reading file:") + path + crlf
                                     + QStringLiteral("Description:Not a regular file (a device, FIFO or socket)")};
    // Measured before reading, so that an oversized file is refused with its real size. The same
    // limit also goes into the read itself, as the file may grow in between.
    if (info.isFile() && info.size() > kMaxFileBytes)
        return ProjectReadResult{path, 0,
                                 QStringLiteral("Error reading file:") + path + crlf
                                     + QStringLiteral("Description:The file holds %1 bytes; a project file holds at most %2")
                                           .arg(info.size())
                                           .arg(kMaxFileBytes)};
    gf::TextFileRead file = gf::readTextFile(path, gf::TextEncoding::Windows1252, kMaxFileBytes);
    if (!file.ok())
        return ProjectReadResult{path, 0, file.error};
    // A file saved by an editor that marks UTF-8 with a byte order mark is
    // read as UTF-8, without the mark.
    if (file.text.startsWith(kUtf8MarkAsWindows1252)) {
        file = gf::readTextFile(path, gf::TextEncoding::Utf8, kMaxFileBytes);
        if (!file.ok())
            return ProjectReadResult{path, 0, file.error};
        if (file.text.startsWith(QChar(0xfeff)))
            file.text.remove(0, 1);
    }
    text = file.text;
    return ProjectReadResult{path, 0, QString()};
}

namespace {

// A file without the current header is read as the older generation; one
// that has neither its z-order line nor a line with the fields of a record
// is some other file (a text, an image) given a project's name.
bool looksLikeAProject(const QString &text, const QString &header)
{
    if (text.contains(header))
        return true;
    constexpr int kFewestRecordCommas = 14; // the older page record's 15 fields
    bool recordLike = false;
    bool binary = false;
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = text.indexOf(crlf, start);
        if (end < 0)
            end = text.size();
        const QStringView line = QStringView(text).mid(start, end - start);
        if (line.left(7).compare(QLatin1String("!zorder"), Qt::CaseInsensitive) == 0)
            return true;
        // Control characters other than tab mark a binary file. A lone CR or LF inside a line
        // would count as one too.
        for (const QChar c : line)
            binary = binary || (c.unicode() < 0x20 && c != QLatin1Char('\t'));
        recordLike = recordLike || line.count(QLatin1Char(',')) >= kFewestRecordCommas;
        start = end + 2;
    }
    return recordLike && !binary;
}

} // namespace

// Cheap tests come first: empty, not a project, line length, record count, missing end. The reader
// then runs in full as a rehearsal, so loadProjectFile starts on the page with a text that has
// already been read through once.
ProjectReadResult ProjectFiles::checkText(const QString &text, const QString &path)
{
    if (text.isEmpty())
        return ProjectReadResult{path, 1, QStringLiteral("the file is empty")};
    if (!looksLikeAProject(text, header))
        return ProjectReadResult{path, 0,
                                 QStringLiteral("Error reading project file: ") + path + crlf
                                     + QStringLiteral("It is not a project file: it has no \"") + header
                                     + QStringLiteral("\" line, no \"!zorder:\" line of an older project and no "
                                                      "frame records")};
    // Every line, also the last, ends with CR LF here.
    int line = 0;
    int records = 0;
    QStringView lastLine;
    for (qsizetype start = 0; start < text.size(); ++line) {
        qsizetype end = text.indexOf(crlf, start);
        if (end < 0)
            end = text.size();
        const QStringView current = QStringView(text).mid(start, end - start);
        if (current.size() > kMaxLineChars)
            return ProjectReadResult{path, line + 1,
                                     QStringLiteral("the line holds %1 characters; a line holds at most %2")
                                         .arg(current.size())
                                         .arg(kMaxLineChars)};
        // The counter moves for record lines alone, as && stops at the first false part. Exactly
        // kMaxRecords records are accepted; the next one is refused at its own line.
        if (!current.isEmpty() && !current.startsWith(QLatin1Char('!')) && ++records > kMaxRecords)
            return ProjectReadResult{path, line + 1,
                                     QStringLiteral("the file holds more than %1 records").arg(kMaxRecords)};
        if (!current.trimmed().isEmpty())
            lastLine = current;
        start = end + 2;
    }
    // Blank lines after "!END" are accepted, as lastLine holds the last line with text in it.
    // `line` has counted all lines by now, so it is the number of the last one.
    if (text.contains(header) && lastLine.trimmed() != QLatin1String("!END"))
        return ProjectReadResult{path, line,
                                 QStringLiteral("the file ends before its \"!END\" line: it is incomplete")};

    // The readers themselves, walking the file without the page.
    const EditorState before = m_state;
    // The readers change m_state even in a dry run, the frame counter and the button library
    // included, so the copy taken above has to go back on both ways out.
    m_dryRun = true;
    ProjectReadResult result;
    try {
        result = readText(text, path);
    } catch (...) {
        // Were the flag left set after an exception, the next load would read the file and change
        // nothing in the page.
        m_dryRun = false;
        m_state = before;
        throw;
    }
    m_dryRun = false;
    m_state = before;
    return result;
}

// The header decides, wherever in the text it stands. The legacy reader gets ready-split lines,
// while the current one splits the text itself and passes over the empty piece after the last line
// break.
ProjectReadResult ProjectFiles::readText(const QString &text, const QString &path)
{
    if (text.contains(header))
        return readCurrentFormat(text, path);
    QStringList lines = text.split(crlf);
    // The text ends with CR LF after its last line; that makes no line.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return readLegacyFormat(lines, path);
}

ProjectReadResult ProjectFiles::checkProjectFile(const QString &path)
{
    QString text;
    const ProjectReadResult read = readProjectText(path, text);
    if (!read.ok())
        return read;
    return checkText(text, path);
}

// Does for bytes in memory what checkProjectFile does for a path: `path` is used in messages and
// to derive the project folder, and is not opened as a project.
ProjectReadResult ProjectFiles::checkProjectBytes(const QByteArray &bytes, const QString &path)
{
    if (bytes.size() > kMaxFileBytes)
        return ProjectReadResult{path, 0, QStringLiteral("the file holds more than %1 bytes").arg(kMaxFileBytes)};
    // The same text and line ends as readProjectText gives.
    QString content = bytes.startsWith("\xef\xbb\xbf") ? QString::fromUtf8(bytes.mid(3)) : fromWindows1252(bytes);
    // CR LF has to become LF before lone CRs are replaced, or one line end would turn into two.
    // Lone CR, lone LF and CR LF thus all end up as CR LF.
    content.replace(crlf, QStringLiteral("\n"));
    content.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    content.replace(QLatin1Char('\n'), crlf);
    if (!content.isEmpty() && !content.endsWith(crlf))
        content += crlf;
    return checkText(content, path);
}

// Check and load work on the same text in memory, so a change to the file in between cannot make
// them differ. A failed check leaves the page and m_state as they were.
ProjectReadResult ProjectFiles::loadProjectFile(const QString &path)
{
    QString text;
    const ProjectReadResult read = readProjectText(path, text);
    if (!read.ok())
        return read;
    if (const ProjectReadResult check = checkText(text, path); !check.ok())
        return check;
    return readText(text, path);
}

namespace {

// The id a current-generation record gets from its (named) field 0.
QString recordId(const QString &field0)
{
    // A name that already has the prefix is kept, spaces and all, which is the form
    // saveProjectFile writes. Others get it: "Main Menu" becomes the prefix plus "Main_Menu".
    const QString name = decodeProjectText(field0);
    if (name.startsWith(kFrameIdPrefix))
        return name;
    return kFrameIdPrefix + QString(name).replace(QLatin1Char(' '), QLatin1Char('_'));
}

bool isRecordLine(const QString &line)
{
    return !line.isEmpty() && !line.startsWith(QLatin1Char('!'));
}

// A button library name is part of image paths in the frames' markup.
bool isSafeLibraryName(const QString &name)
{
    for (QChar c : name) {
        if (c.unicode() < 32 || QStringLiteral("'\"<>&/\\").contains(c))
            return false;
    }
    return name != QLatin1String(".") && name != QLatin1String("..");
}

// The stored name is lower-cased; on a file system that tells letter cases
// apart, the library folder keeps its own spelling.
QString libraryFolderName(const QString &programFolder, const QString &library)
{
    // An exact match is taken first, then the first folder that differs in letter case alone:
    // "blue" finds "Blue". With no match the name comes back unchanged, so a missing library is no
    // error here.
    const QDir buttons(programFolder + QStringLiteral("/images/buttons"));
    if (library.isEmpty() || buttons.exists(library))
        return library;
    for (const QString &folder : buttons.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (folder.compare(library, Qt::CaseInsensitive) == 0)
            return folder;
    }
    return library;
}

} // namespace

ProjectReadResult ProjectFiles::readCurrentFormat(const QString &text, const QString &path)
{
    QStringList lines = text.split(crlf);
    if (!lines.isEmpty() && lines.first().startsWith(QLatin1Char('"')))
        lines.first().remove(0, 1);

    const QString projectFolder = gf::folderOfPath(path);
    TemplateDocument model(m_document, m_state, m_programFolder);

    const QList<int> positions = recordPositions(lines);
    {
        QStringList ids;
        for (int i = 0; i < lines.size(); ++i) {
            if (!isRecordLine(lines.at(i)))
                continue;
            const QString named = positionName(positions.at(i));
            ids.append(recordId(named.isEmpty() ? lines.at(i).section(QLatin1Char(','), 0, 0) : named));
        }
        advanceUserFrameCount(ids);
    }

    FrameBatch batch(m_document, m_dryRun);
    // Reading stops at line `position`; the frames read before it go into the page.
    auto stop = [&](int position, const QString &reason) {
        try {
            batch.flush();
        } catch (const browser::DocumentError &error) {
            return stopped(path, batch.firstPosition(), error.message());
        }
        return stopped(path, position, reason);
    };

    IdRegister ids;
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        try {
            if (!isRecordLine(line)) {
                if (line.contains(QStringLiteral("!BUTTONS:"))) {
                    const QString library =
                        decodeOutsideWindows1252(line).toLower().remove(QStringLiteral("!buttons:"));
                    if (!isSafeLibraryName(library))
                        return stop(i, QStringLiteral("the button library name \"%1\" is not a folder name")
                                                    .arg(shownText(library)));
                    m_state.buttonLibrary = libraryFolderName(m_programFolder, library);
                    // The writer puts this line after the records, so the button frames above it
                    // were built with the library set before. They have to be in the page before
                    // refreshButtonFrames can find them.
                    batch.flush();
                    if (!m_dryRun)
                        model.refreshButtonFrames();
                }
                continue;
            }

            QStringList f = line.split(QLatin1Char(','));
            // More than 19 fields are accepted and the extra ones ignored; fewer would make the
            // f.at() calls below run past the end.
            if (f.size() < FieldCount)
                return stop(i, QStringLiteral("the record has %1 fields; a record has %2")
                                            .arg(f.size())
                                            .arg(int(FieldCount)));
            if (const QString named = positionName(positions.at(i)); !named.isEmpty())
                f[FId] = named;

            // The page record is recognised before recordId adds the prefix. Here its colour is
            // brought into # form and its width picks a page size item; its other styles are
            // applied further down.
            if (f.at(FId) == elementIds::bodyId) {
                QString &colour = f[FBackgroundColor];
                if (!colour.isEmpty() && !colour.startsWith(QLatin1Char('#'))) {
                    const std::optional<qint64> value = wholeNumber(colour, INT32_MIN, INT32_MAX);
                    if (!value)
                        return stop(i, QStringLiteral("the page colour \"%1\" is not a colour").arg(colour));
                    colour = gf::colourToHex(*value);
                }
                if (const std::optional<int> item = pageSizeItemForWidth(leadingValue(f.at(FWidth)))) {
                    batch.flush();
                    if (!m_dryRun)
                        m_host.runPageSizeItem(*item);
                }
            }

            if (!f.at(FBackgroundImage).isEmpty()) {
                const QString image = decodeProjectText(f.at(FBackgroundImage));
                if (const std::optional<QString> problem = imageNameProblem(image))
                    return stop(i, *problem);
                f[FBackgroundImage] = imagePath(projectFolder, image);
            }

            QString id = recordId(f.at(FId));
            // A bare prefix means field 0 was empty; without a generated id, two nameless records
            // would clash.
            if (id == kFrameIdPrefix)
                id = m_state.nextUserFrameId();
            if (isUnsafeFrameId(id))
                return stop(i, QStringLiteral("the frame id \"%1\" holds a NUL character").arg(shownText(id)));
            if (const QString clash = ids.add(id, i); !clash.isEmpty())
                return stop(i, clash);
            const QString fontFamily = decodeProjectText(f.at(FFontFamily));

            // Numbers are read leniently in this format: there is no error branch, unlike the
            // legacy reader's whole-number checks, so odd text in these fields does not stop the
            // load.
            const double zIndex = leadingValue(f.at(FZIndex));
            const double padding = leadingValue(f.at(FPadding));
            const double borderWidth = leadingValue(f.at(FBorderWidth));
            const double fontSize = leadingValue(f.at(FFontSize));
            const double left = leadingValue(f.at(FLeft));
            const double top = leadingValue(f.at(FTop));
            const double height = leadingValue(f.at(FHeight));
            const double width = leadingValue(f.at(FWidth));

            const htmlStrings::FrameContent content =
                htmlStrings::contentRules(id, m_programFolder, m_state.buttonLibrary);
            if (content.backgroundImage)
                f[FBackgroundImage] = *content.backgroundImage;

            // The body element exists already, so it gets styles instead of markup and never
            // enters the batch.
            if (id == QLatin1String("frame#bodyId")) {
                const QString image = f.at(FBackgroundImage);
                if (!m_dryRun)
                    m_document.element(elementIds::bodyId)
                    .setStyles({
                        {QStringLiteral("backgroundColor"), f.at(FBackgroundColor)},
                        {QStringLiteral("padding"), padding},
                        {QStringLiteral("fontFamily"), fontFamily},
                        {QStringLiteral("fontweight"), f.at(FFontWeight)},
                        {QStringLiteral("fontstyle"), f.at(FFontStyle)},
                        // A page without a font size keeps none: a size of 0
                        // would hide the text of every frame without its own.
                        {QStringLiteral("FontSize"), fontSize > 0 ? QVariant(fontSize) : QVariant(QString())},
                        {QStringLiteral("Color"), f.at(FColor)},
                        {QStringLiteral("textDecoration"), f.at(FTextDecoration)},
                        {QStringLiteral("textAlign"), f.at(FTextAlign)},
                        {QStringLiteral("backgroundimage"),
                         image.isEmpty() ? QString() : QStringLiteral("url(") + image + QLatin1Char(')')},
                    });
                continue;
            }

            htmlStrings::FrameValues v;
            v.id = id;
            v.width = width;
            v.height = height;
            v.top = top;
            v.left = left;
            v.borderWidth = borderWidth;
            v.borderColour = f.at(FBorderColor);
            v.padding = htmlStrings::numberText(padding);
            v.fontFamily = fontFamily;
            v.fontWeight = f.at(FFontWeight);
            v.fontSize = fontSize;
            v.textColour = f.at(FColor);
            v.textDecoration = f.at(FTextDecoration);
            v.textAlign = f.at(FTextAlign);
            v.backgroundColour = f.at(FBackgroundColor);
            v.backgroundImage = f.at(FBackgroundImage);
            v.content = content.content;
            v.zIndex = zIndex;
            v.visibility = f.at(FVisibility);
            v.overflow = content.overflow;
            const QString markup = htmlStrings::buildFrameMarkup(v);
            // Empty markup adds no frame. The font style is not among the values filled in above,
            // so withTextStyle adds it afterwards.
            if (!markup.isEmpty())
                batch.add(withTextStyle(markup, f.at(FFontStyle), f.at(FTextDecoration)), i);
        } catch (const browser::DocumentError &error) {
            return stop(i, error.message());
        }
    }

    try {
        // The rest of the batch must be in the page before the two calls below work on it.
        batch.flush();
        if (!m_dryRun) {
            m_host.applyThumbSpecials();
            model.fillSampleText();
        }
    } catch (const browser::DocumentError &error) {
        // The calls after the flush can fail with no frame waiting; if the batch then reports a
        // negative position, the last line of the file is named instead.
        const int last = int(lines.size()) - 1;
        return stopped(path, batch.firstPosition() >= 0 ? batch.firstPosition() : last, error.message());
    }
    if (!m_dryRun)
        m_state.select(elementIds::bodyId);
    return ProjectReadResult{path, 0, QString()};
}

} // namespace lmf::editor
