/*
 * Converts colour values and twips, picks paths and image references apart, and reads, writes and
 * copies files. Text being read has its size checked, is decoded, and then has its line ends made
 * uniform; text being written is encoded and handed to the same replacing writer that file copies
 * use. That writer must be opened, written and committed in this order, and the target counts as
 * replaced only after the commit. Inside the write path a failure travels as a reason text, where
 * empty means success, and the outer functions turn it into a message box, a console line or a
 * return value.
 */
#include "generalfunctions.h"

#include "atomicfile.h"

#include "dialogservice.h"
#include "windows1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QStringConverter>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lmf::editor::generalFunctions {

namespace {

// An inch has 1440 twips, so 1440 / 96 gives 15.
constexpr double kDefaultTwipsPerPixel = 15.0; // 96 DPI
// Copies move 64 KiB at a time, so memory use does not grow with the size of the source.
constexpr qint64 kCopyChunk = 1 << 16;

// Gives -1 when neither separator occurs; callers that cut at the result + 1 then keep the whole
// text as the name.
qsizetype lastSeparator(const QString &path)
{
    return std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
}

// Pads but never cuts: 10 becomes "0A", while a component above 255 comes out longer than two
// digits.
QString twoHexDigits(qint64 component)
{
    return QString::number(component, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

// The components are not limited to a byte: a "win" value above 24 bits leaves a blue of up to
// 65535.
struct Rgb {
    qint64 red = 0;
    qint64 green = 0;
    qint64 blue = 0;
};

QString hexText(const Rgb &c)
{
    return QLatin1Char('#') + twoHexDigits(c.red) + twoHexDigits(c.green) + twoHexDigits(c.blue);
}

int hexDigitAt(const QString &text, qsizetype i)
{
    return hexDigitValue(text.mid(i, 1));
}

double twipsPerPixel(bool across)
{
    // Screens belong to a GUI application. Under a plain QCoreApplication, or with no application
    // object at all, the cast gives null and the default applies.
    const QScreen *screen = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
                                ? QGuiApplication::primaryScreen()
                                : nullptr;
    if (!screen)
        return kDefaultTwipsPerPixel;
    const qreal dpi = across ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
    return dpi > 0 ? 1440.0 / dpi : kDefaultTwipsPerPixel;
}

QByteArray encode(const QString &text, TextEncoding encoding)
{
    return encoding == TextEncoding::Utf8 ? text.toUtf8() : toWindows1252(text);
}

QString decode(const QByteArray &bytes, TextEncoding encoding)
{
    return encoding == TextEncoding::Utf8 ? QString::fromUtf8(bytes) : fromWindows1252(bytes);
}

QString errorDescription(const QString &prefix, const QString &path, const QString &description)
{
    return prefix + path + QStringLiteral("\r\n") + QStringLiteral("Description:") + description;
}

// Same file under two spellings (".//a" and "a", or through a link).
bool sameExistingFile(const QString &a, const QString &b)
{
    // The canonical path of a missing file is empty. Without the emptiness test, two missing files
    // would compare as the same one.
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

// Replaces a file's content through the base writer; each step returns the
// reason it failed (without the path), empty on success.
class ReplacingWriter
{
public:
    // Must run before write and commit: it creates m_file, which both of them and reason() use
    // without checking.
    QString open(const QString &path, LinkRule links)
    {
        lmf::base::AtomicWriteOptions options;
        options.links = links == LinkRule::RefuseLink ? lmf::base::LinkRule::RefuseLink
                                                      : lmf::base::LinkRule::FollowNamedLink;
        m_file.emplace(QFile::encodeName(path).toStdString(), options);
        return m_file->open() ? QString() : reason();
    }

    QString write(const char *data, qint64 size)
    {
        return m_file->write(data, std::size_t(size)) ? QString() : reason();
    }

    QString commit() { return m_file->commit() ? QString() : reason(); }

private:
    QString reason() const { return QString::fromLocal8Bit(m_file->error().reason); }

    std::optional<lmf::base::AtomicFile> m_file;
};

} // namespace

QString colourToHex(qint64 value)
{
    if (value <= 0)
        return QString();
    // Red sits in the lowest byte, so 16711680 (255 × 65536) gives "#0000FF". The remainder on
    // blue drops everything above 24 bits.
    return hexText({value % 256, (value / 256) % 256, (value / 65536) % 256});
}

qint64 colourValue(const QColor &colour)
{
    return colour.red() + 256 * colour.green() + 65536 * colour.blue();
}

QColor colourFromValue(qint64 value)
{
    // The limit comes first so that blue, which is taken without a remainder, stays within 0..255.
    // Negative values turn black and values above 0xFFFFFF turn white.
    value = std::clamp<qint64>(value, 0, 0xFFFFFF);
    return QColor(int(value % 256), int((value / 256) % 256), int(value / 65536));
}

QString convertColour(const QString &value, const QString &fromMode, const QString &toMode)
{
    if (value.isEmpty())
        return QString();

    QString input = value;
    bool numeric = false;
    // The number test runs for every source mode, not just "win". A negative number given as "hex"
    // therefore becomes "0", a one-digit text, and ends up white.
    const double number = value.trimmed().toDouble(&numeric);
    if (numeric && number < 0)
        input = QStringLiteral("0");

    Rgb c;
    if (fromMode == QLatin1String("win")) {
        if (!numeric)
            return QString();
        // The whole part, kept within the range of a 32-bit colour value.
        const auto v = static_cast<qint64>(std::floor(std::clamp(number, 0.0, 4294967295.0)));
        // Blue is split off first, then green, and red is what remains: 4227327 gives blue 64,
        // leaving 33023, then green 128, leaving red 255.
        c.blue = v / 65536;
        c.green = (v - 65536 * c.blue) / 256;
        c.red = v - 65536 * c.blue - 256 * c.green;
    } else if (fromMode == QLatin1String("hex")) {
        const QString digits = QString(input).remove(QLatin1Char('#'));
        if (digits.size() == 6) {
            c.red = hexDigitAt(digits, 0) * 16 + hexDigitAt(digits, 1);
            c.green = hexDigitAt(digits, 2) * 16 + hexDigitAt(digits, 3);
            c.blue = hexDigitAt(digits, 4) * 16 + hexDigitAt(digits, 5);
        } else if (digits.size() == 3) {
            // A single digit fills only the upper half of the byte: "F80" gives 240, 128, 0, so
            // "FFF" is slightly darker than white.
            c.red = hexDigitAt(digits, 0) * 16;
            c.green = hexDigitAt(digits, 1) * 16;
            c.blue = hexDigitAt(digits, 2) * 16;
        } else {
            c = {255, 255, 255};
        }
    }

    if (toMode == QLatin1String("rgb"))
        return QStringLiteral("%1 %2 %3").arg(c.red).arg(c.green).arg(c.blue);
    if (toMode == QLatin1String("hex"))
        return hexText(c);
    // The inverse of the "win" split above: 255, 128, 64 gives 4227327 again.
    if (toMode == QLatin1String("win"))
        return QString::number(65536 * c.blue + 256 * c.green + c.red);
    return QString();
}

QString convertColour(qint64 value, const QString &fromMode, const QString &toMode)
{
    // Zero arrives as the text "0", not as an empty value, so it is converted as black.
    return convertColour(QString::number(value), fromMode, toMode);
}

int hexDigitValue(const QString &character)
{
    // hexDigitAt passes an empty text when its index lies past the end; that counts as 0 here, and
    // at(0) is not reached.
    if (character.size() != 1)
        return 0;
    const char16_t c = character.at(0).toLower().unicode();
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return 0;
}

double screenTwipsPerPixelX()
{
    return twipsPerPixel(true);
}

double screenTwipsPerPixelY()
{
    return twipsPerPixel(false);
}

int twipsToPixels(int twips, double twipsPerPixel)
{
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // values.
    if (!(twipsPerPixel > 0))
        return 0;
    // Floor rounds negative positions away from zero: -20 twips at 15 per pixel give -2, where a
    // bare cast would give -1.
    return static_cast<int>(std::floor(twips / twipsPerPixel));
}

int twipsToPixelsX(int twips)
{
    return twipsToPixels(twips, screenTwipsPerPixelX());
}

int twipsToPixelsY(int twips)
{
    return twipsToPixels(twips, screenTwipsPerPixelY());
}

QString folderOfPath(const QString &path)
{
    const qsizetype last = lastSeparator(path);
    if (last < 0)
        return QString();
    QString folder = path.left(last + 1);
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return folder;
}

QString imageFilePath(const QString &text)
{
    QString path = text;
    if (path.startsWith(QLatin1String("url("), Qt::CaseInsensitive)) {
        path = path.mid(4);
        path.chop(1);
    }
    if (path.startsWith(QLatin1String("file://"), Qt::CaseInsensitive))
        return QUrl(path).toLocalFile();
    return path;
}

QString fileNameFromUrl(const QString &text)
{
    if (text.isEmpty())
        return QString();
    const QString path = imageFilePath(text);
    return path.mid(lastSeparator(path) + 1);
}

QString baseName(const QString &path)
{
    const QString name = path.mid(lastSeparator(path) + 1);
    // The first dot decides, so a name that starts with one, such as ".profile", gives the empty
    // text.
    return name.left(name.indexOf(QLatin1Char('.')) < 0 ? name.size() : name.indexOf(QLatin1Char('.')));
}

bool fileExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

TextFileRead readTextFile(const QString &path, TextEncoding encoding, qint64 maxBytes)
{
    QFile file(path);
    const QFileInfo info(path);
    // Must be known before the open in the condition below, because opening a FIFO for reading can
    // block until a writer appears.
    const bool special = info.exists() && !info.isFile() && !info.isDir();
    if (path.isEmpty() || info.isDir() || special || !file.open(QIODevice::ReadOnly)) {
        const QString reason = path.isEmpty() ? QStringLiteral("No file name")
                               : info.isDir() ? QStringLiteral("Is a folder")
                               : special      ? QStringLiteral("Not a regular file (a device, FIFO or socket)")
                                              : file.errorString();
        return {QString(), errorDescription(QStringLiteral("Error reading file:"), path, reason)};
    }
    // One byte beyond the limit is requested, which is enough to tell a full file from one too
    // large: with a limit of 100, getting 101 bytes means refusal.
    const QByteArray bytes = maxBytes >= 0 ? file.read(maxBytes + 1) : file.readAll();
    // A read that breaks off still returns the bytes it got, so the error state has to be checked
    // before they are used.
    if (file.error() != QFileDevice::NoError)
        return {QString(), errorDescription(QStringLiteral("Error reading file:"), path, file.errorString())};
    if (maxBytes >= 0 && bytes.size() > maxBytes)
        return {QString(), errorDescription(QStringLiteral("Error reading file:"), path,
                                            QStringLiteral("The file holds more than %1 bytes").arg(maxBytes))};

    const QString content = decode(bytes, encoding);
    QString text;
    // Room for line ends that grow from one character to two, plus the one that may be added at
    // the end. It is only an estimate; the text still grows if needed.
    text.reserve(content.size() + content.size() / 32 + 2);
    // Index of the first character of the current line. For "a\nb" the loop adds "a" with its line
    // end and moves this to 2, and "b" is added after the loop.
    qsizetype start = 0;
    for (qsizetype i = 0; i < content.size(); ++i) {
        const QChar c = content.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        text += QStringView(content).mid(start, i - start);
        text += QStringLiteral("\r\n");
        // CR LF is a single line end; without the skip, the LF would add an empty line after each
        // such line.
        if (c == QLatin1Char('\r') && i + 1 < content.size() && content.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // Only a last line without a line end gets here. When the file ends with one, start equals the
    // size and no extra line appears.
    if (start < content.size()) {
        text += QStringView(content).mid(start);
        text += QStringLiteral("\r\n");
    }
    return {text, QString()};
}

void setWriteFaultsForTesting(const WriteFaultsForTesting &faults)
{
    lmf::base::WriteFaults base;
    base.failWritesAfter = faults.failWritesAfter;
    base.failCreate = faults.failNewFiles;
    lmf::base::setWriteFaultsForTesting(base);
}

QString linkedFolderMessage(const QString &folder)
{
    return errorDescription(QStringLiteral("Error creating file:"), folder,
                            QStringLiteral("The folder is a symbolic link; links in folders the editor fills are "
                                           "not followed"));
}

QString replaceFileContents(const QString &path, const QByteArray &bytes, LinkRule links)
{
    // Each step runs only while the reason is still empty, so the first failure is the one
    // returned and a failed write is never committed.
    ReplacingWriter writer;
    QString reason = writer.open(path, links);
    if (reason.isEmpty())
        reason = writer.write(bytes.constData(), bytes.size());
    if (reason.isEmpty())
        reason = writer.commit();
    return reason;
}

bool writeTextFile(lmf::dialogs::DialogService &dialogs, const QString &path, const QString &text,
                   TextEncoding encoding, LinkRule links)
{
    const QString reason = replaceFileContents(path, encode(text, encoding), links);
    if (!reason.isEmpty()) {
        dialogs.showMessage(errorDescription(QStringLiteral("Error creating file:"), path, reason));
        return false;
    }
    return true;
}

bool isImageFile(const QString &path)
{
    // O_NONBLOCK lets the open return at once on a FIFO without a writer. The file type is then
    // checked on the open descriptor, so the check and the read concern the same file.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {};
    // Just enough for the longest test: a bitmap's 14-byte file header and the 4-byte size that
    // follows it.
    unsigned char head[18] = {};
    ssize_t n = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        n = ::read(fd, head, sizeof head);
    ::close(fd);
    // Also catches the -1 left by a failed read or a file that is not regular. The lambda below
    // casts n to an unsigned type, where -1 would pass as a huge length.
    if (n < 4)
        return false;
    auto starts = [&](const char *magic, size_t size) { return size_t(n) >= size && std::memcmp(head, magic, size) == 0; };
    if (starts("GIF87a", 6) || starts("GIF89a", 6) || starts("\x89PNG\r\n\x1a\n", 8) || starts("\xff\xd8\xff", 3))
        return true;
    // "BM" alone would let any text starting with those letters through; the
    // bitmap's info header size is one of the few defined ones.
    if (starts("BM", 2) && n >= 18) {
        // The size is stored lowest byte first: 28 00 00 00 in hex reads as 40. The top byte is
        // widened to unsigned before the shift, since 128 or more would not fit a signed int.
        const quint32 infoSize = head[14] | (head[15] << 8) | (head[16] << 16) | (quint32(head[17]) << 24);
        return infoSize == 12 || infoSize == 40 || infoSize == 52 || infoSize == 56 || infoSize == 64
               || infoSize == 108 || infoSize == 124;
    }
    return false;
}

int askOverwrite(lmf::dialogs::DialogService &dialogs, const QString &fileName)
{
    return dialogs.askOverwrite(fileName);
}

bool copyFileAsking(lmf::dialogs::DialogService &dialogs, const ConsoleSink &console, const QString &source,
                    const QString &target)
{
    // False covers skipped files as well as failed ones; copyFile tells them apart.
    return copyFile(dialogs, console, source, target) == CopyOutcome::Copied;
}

CopyOutcome copyFile(lmf::dialogs::DialogService &dialogs, const ConsoleSink &console, const QString &source,
                     const QString &target)
{
    using namespace lmf::dialogs;

    // The last test catches a target that is another spelling of the source or a link to it, which
    // would otherwise be replaced by its own copy.
    if (target == source || !fileExists(source) || sameExistingFile(source, target))
        return CopyOutcome::Skipped;

    QString folder = folderOfPath(target);
    // With a trailing "/" the path would lead through a link to the folder behind it, and the link
    // test below would miss it. The root "/" is kept whole.
    if (folder.size() > 1)
        folder.chop(1);
    // Copies go into folders the editor fills (a project's images, a
    // package's Images); a link planted there would lead them elsewhere.
    if (!folder.isEmpty() && QFileInfo(folder).isSymLink()) {
        dialogs.showMessage(linkedFolderMessage(folder));
        return CopyOutcome::Failed;
    }
    if (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
        std::error_code ec;
        std::filesystem::create_directory(std::filesystem::path(folder.toStdU16String()), ec);
        // The folder itself is looked at again instead of the call's result, so one that something
        // else created in the meantime is accepted. If there is neither a folder nor an error
        // code, the fixed text is shown.
        if (!QFileInfo(folder).isDir()) {
            dialogs.showMessage(ec ? QString::fromLocal8Bit(ec.message()) : QStringLiteral("File exists"));
            return CopyOutcome::Failed;
        }
    }

    // exists() looks through links and is false for a dangling one, so the second test makes that
    // count as an existing target too.
    const bool targetExisted = QFileInfo::exists(target) || QFileInfo(target).isSymLink();
    if (targetExisted) {
        if (dialogs.mainVal() == OverwriteNoToAll)
            return CopyOutcome::Skipped;
        if (dialogs.mainVal() != OverwriteYesToAll) {
            const int answer = askOverwrite(dialogs, target);
            // Closing the prompt without a button keeps the file: only a "Yes" replaces it.
            if (answer != OverwriteYes && answer != OverwriteYesToAll)
                return CopyOutcome::Skipped;
        }
    }

    // For an existing target only the console hears of the failure, and nobody does when no sink
    // is set; a new target gets a message box. It always returns Failed, so callers can return its
    // result directly.
    auto reportTargetFailure = [&](const QString &reason) {
        if (targetExisted) {
            if (console)
                console(QStringLiteral("Could not overwrite file:") + target);
        } else {
            dialogs.showMessage(reason);
        }
        return CopyOutcome::Failed;
    };

    // The source is opened before the target, so an unreadable source leaves the target untouched.
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        dialogs.showMessage(in.errorString());
        return CopyOutcome::Failed;
    }
    ReplacingWriter out;
    if (const QString reason = out.open(target, LinkRule::RefuseLink); !reason.isEmpty())
        return reportTargetFailure(reason);
    // An empty source skips the loop, and the commit below then makes an empty target. Every early
    // return inside the loop leaves the copy uncommitted.
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(kCopyChunk);
        // Checked before the chunk is written, so a broken read is not taken for the end of the
        // file and committed as a short copy.
        if (in.error() != QFileDevice::NoError) {
            dialogs.showMessage(in.errorString());
            return CopyOutcome::Failed;
        }
        if (const QString reason = out.write(chunk.constData(), chunk.size()); !reason.isEmpty()) {
            dialogs.showMessage(errorDescription(QStringLiteral("Error creating file:"), target, reason));
            return CopyOutcome::Failed;
        }
    }
    if (const QString reason = out.commit(); !reason.isEmpty()) {
        if (targetExisted)
            return reportTargetFailure(reason);
        dialogs.showMessage(errorDescription(QStringLiteral("Error creating file:"), target, reason));
        return CopyOutcome::Failed;
    }
    return CopyOutcome::Copied;
}

QString listSubfolders(const QString &folder)
{
    // QDir takes an empty path as the current directory, so without this test the working
    // directory would be listed.
    if (folder.isEmpty())
        return QString();
    const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot,
                                                     QDir::Name | QDir::IgnoreCase);
    QString list;
    for (const QString &name : names) {
        // The dot is the only test, so a folder named "v1.2" is left out while a file named
        // "readme" is listed.
        if (!name.contains(QLatin1Char('.')))
            list += name + QStringLiteral("\r\n");
    }
    return list;
}

bool isLettersOnly(const QString &text)
{
    // Compares plain code ranges instead of asking QChar, so accented and other non-ASCII letters
    // do not count.
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
    });
}

QString lettersOnly(const QString &text)
{
    QString letters;
    // The order of the letters is kept: "Frame_9b" gives "Frameb".
    for (const QChar c : text) {
        if (isLettersOnly(QString(c)))
            letters += c;
    }
    return letters;
}

} // namespace lmf::editor::generalFunctions
