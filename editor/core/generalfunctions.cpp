#include "generalfunctions.h"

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
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lmf::editor::generalFunctions {

namespace {

constexpr double kDefaultTwipsPerPixel = 15.0; // 96 DPI
constexpr qint64 kCopyChunk = 1 << 16;

qsizetype lastSeparator(const QString &path)
{
    return std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
}

QString twoHexDigits(qint64 component)
{
    return QString::number(component, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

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
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

std::atomic<qint64> g_failWritesAfter{-1};
std::atomic<bool> g_failNewFiles{false};

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Writes all of `data`, retrying short writes; 0 or the errno of the failure.
// `written` counts the bytes that went into this file so far (for the fault
// hook); `faults` is false while an old content is put back.
int writeAll(int fd, const char *data, qint64 size, qint64 &written, bool faults = true)
{
    qint64 done = 0;
    while (done < size) {
        qint64 chunk = size - done;
        const qint64 limit = faults ? g_failWritesAfter.load() : -1;
        if (limit >= 0) {
            if (written >= limit)
                return ENOSPC;
            chunk = std::min(chunk, limit - written);
        }
        const ssize_t n = ::write(fd, data + done, size_t(chunk));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO;
        done += n;
        written += n;
    }
    return 0;
}

// Replaces a file's content: a new file beside the target renamed over it, or
// the target itself written in place once its old content is kept.
class ReplacingWriter
{
public:
    ~ReplacingWriter() { cancel(); }

    QString open(const QString &path, LinkRule links)
    {
        if (path.isEmpty())
            return QStringLiteral("No file name");
        m_target = QFile::encodeName(path);
        struct stat st {};
        if (::lstat(m_target.constData(), &st) == 0) {
            if (S_ISLNK(st.st_mode)) {
                if (links == LinkRule::RefuseLink)
                    return QStringLiteral("Is a symbolic link; it is not followed");
                char *real = ::realpath(m_target.constData(), nullptr);
                if (!real)
                    return QStringLiteral("The link points to nothing: ") + systemError(errno);
                m_target = real;
                std::free(real);
                if (::stat(m_target.constData(), &st) != 0)
                    return systemError(errno);
            }
            if (S_ISDIR(st.st_mode))
                return QStringLiteral("Is a folder");
            if (!S_ISREG(st.st_mode))
                return QStringLiteral("Is not a regular file (a device, FIFO or socket); it is left alone");
            m_existed = true;
            m_mode = st.st_mode & 07777;
        } else if (errno != ENOENT) {
            return systemError(errno);
        } else {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            m_mode = 0666 & ~mask;
        }

        const qsizetype slash = m_target.lastIndexOf('/');
        const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : m_target.left(slash);
        const QByteArray name = slash < 0 ? m_target : m_target.mid(slash + 1);
        // Stays within the longest file name with the prefix and the suffix.
        m_temp = folder + "/." + name.left(200) + ".XXXXXX";
        int fd = -1;
        int createError = EACCES;
        if (!g_failNewFiles.load()) {
            fd = ::mkostemp(m_temp.data(), O_CLOEXEC);
            createError = errno;
        }
        if (fd >= 0) {
            m_fd = fd;
            return QString();
        }
        m_temp.clear();
        const bool noNewFile = createError == EACCES || createError == EPERM || createError == ENOSPC
                               || createError == EDQUOT;
        if (!m_existed || !noNewFile)
            return systemError(createError);
        return openInPlace(createError);
    }

    QString write(const char *data, qint64 size)
    {
        if (m_inPlace) {
            m_pending.append(data, size);
            return QString();
        }
        const int error = writeAll(m_fd, data, size, m_written);
        return error ? systemError(error) : QString();
    }

    QString commit()
    {
        if (m_inPlace)
            return commitInPlace();
        QString reason;
        if (::fsync(m_fd) != 0)
            reason = systemError(errno);
        else if (::fchmod(m_fd, m_mode) != 0)
            reason = systemError(errno);
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0 && reason.isEmpty())
            reason = systemError(errno);
        if (reason.isEmpty() && ::rename(m_temp.constData(), m_target.constData()) != 0)
            reason = systemError(errno);
        if (!reason.isEmpty()) {
            cancel();
            return reason;
        }
        m_temp.clear();
        syncFolder();
        return QString();
    }

    void cancel()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        if (!m_temp.isEmpty())
            ::unlink(m_temp.constData());
        m_temp.clear();
    }

private:
    QString openInPlace(int createError)
    {
        const int fd = ::open(m_target.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            return systemError(createError);
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return systemError(createError);
        }
        char buffer[1 << 16];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                const int error = errno;
                ::close(fd);
                return systemError(error);
            }
            if (n == 0)
                break;
            m_backup.append(buffer, n);
        }
        m_fd = fd;
        m_inPlace = true;
        return QString();
    }

    // Truncates and writes `bytes` from the start; 0 or the errno.
    int rewrite(const QByteArray &bytes, bool faults)
    {
        qint64 written = 0;
        if (::ftruncate(m_fd, 0) != 0 || ::lseek(m_fd, 0, SEEK_SET) != 0)
            return errno;
        if (const int error = writeAll(m_fd, bytes.constData(), bytes.size(), written, faults))
            return error;
        return ::fsync(m_fd) != 0 ? errno : 0;
    }

    QString commitInPlace()
    {
        const int error = rewrite(m_pending, true);
        QString reason;
        if (error) {
            reason = systemError(error);
            if (const int restoreError = rewrite(m_backup, false))
                reason += QStringLiteral("; the old content could not be put back (") + systemError(restoreError)
                          + QStringLiteral(")") + keepBackupElsewhere();
            else
                reason += QStringLiteral("; the old content was put back");
        }
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0 && reason.isEmpty())
            reason = systemError(errno);
        return reason;
    }

    // Last resort when the old content cannot go back in place.
    QString keepBackupElsewhere()
    {
        QByteArray name = QFile::encodeName(QDir::tempPath()) + "/lmf-backup-XXXXXX";
        const int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0)
            return QString();
        qint64 written = 0;
        const bool kept = writeAll(fd, m_backup.constData(), m_backup.size(), written, false) == 0
                          && ::fsync(fd) == 0;
        ::close(fd);
        if (!kept) {
            ::unlink(name.constData());
            return QString();
        }
        return QStringLiteral("; it is kept in ") + QFile::decodeName(name);
    }

    void syncFolder()
    {
        const qsizetype slash = m_target.lastIndexOf('/');
        const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : m_target.left(slash);
        const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            // The rename is done; a folder that cannot be synced changes nothing.
            (void)::fsync(fd);
            ::close(fd);
        }
    }

    QByteArray m_target;
    QByteArray m_temp;
    int m_fd = -1;
    bool m_existed = false;
    bool m_inPlace = false;
    mode_t m_mode = 0644;
    qint64 m_written = 0;
    QByteArray m_backup;
    QByteArray m_pending;
};

} // namespace

QString colourToHex(qint64 value)
{
    if (value <= 0)
        return QString();
    return hexText({value % 256, (value / 256) % 256, (value / 65536) % 256});
}

qint64 colourValue(const QColor &colour)
{
    return colour.red() + 256 * colour.green() + 65536 * colour.blue();
}

QColor colourFromValue(qint64 value)
{
    value = std::clamp<qint64>(value, 0, 0xFFFFFF);
    return QColor(int(value % 256), int((value / 256) % 256), int(value / 65536));
}

QString convertColour(const QString &value, const QString &fromMode, const QString &toMode)
{
    if (value.isEmpty())
        return QString();

    QString input = value;
    bool numeric = false;
    const double number = value.trimmed().toDouble(&numeric);
    if (numeric && number < 0)
        input = QStringLiteral("0");

    Rgb c;
    if (fromMode == QLatin1String("win")) {
        if (!numeric)
            return QString();
        // The whole part, kept within the range of a 32-bit colour value.
        const auto v = static_cast<qint64>(std::floor(std::clamp(number, 0.0, 4294967295.0)));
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
    if (toMode == QLatin1String("win"))
        return QString::number(65536 * c.blue + 256 * c.green + c.red);
    return QString();
}

QString convertColour(qint64 value, const QString &fromMode, const QString &toMode)
{
    return convertColour(QString::number(value), fromMode, toMode);
}

int hexDigitValue(const QString &character)
{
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
    if (!(twipsPerPixel > 0))
        return 0;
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
    const bool special = info.exists() && !info.isFile() && !info.isDir();
    if (path.isEmpty() || info.isDir() || special || !file.open(QIODevice::ReadOnly)) {
        const QString reason = path.isEmpty() ? QStringLiteral("No file name")
                               : info.isDir() ? QStringLiteral("Is a folder")
                               : special      ? QStringLiteral("Not a regular file (a device, FIFO or socket)")
                                              : file.errorString();
        return {QString(), errorDescription(QStringLiteral("Error reading file:"), path, reason)};
    }
    const QByteArray bytes = maxBytes >= 0 ? file.read(maxBytes + 1) : file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {QString(), errorDescription(QStringLiteral("Error reading file:"), path, file.errorString())};
    if (maxBytes >= 0 && bytes.size() > maxBytes)
        return {QString(), errorDescription(QStringLiteral("Error reading file:"), path,
                                            QStringLiteral("The file holds more than %1 bytes").arg(maxBytes))};

    const QString content = decode(bytes, encoding);
    QString text;
    text.reserve(content.size() + content.size() / 32 + 2);
    qsizetype start = 0;
    for (qsizetype i = 0; i < content.size(); ++i) {
        const QChar c = content.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        text += QStringView(content).mid(start, i - start);
        text += QStringLiteral("\r\n");
        if (c == QLatin1Char('\r') && i + 1 < content.size() && content.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < content.size()) {
        text += QStringView(content).mid(start);
        text += QStringLiteral("\r\n");
    }
    return {text, QString()};
}

void setWriteFaultsForTesting(const WriteFaultsForTesting &faults)
{
    g_failWritesAfter = faults.failWritesAfter;
    g_failNewFiles = faults.failNewFiles;
}

QString linkedFolderMessage(const QString &folder)
{
    return errorDescription(QStringLiteral("Error creating file:"), folder,
                            QStringLiteral("The folder is a symbolic link; links in folders the editor fills are "
                                           "not followed"));
}

QString replaceFileContents(const QString &path, const QByteArray &bytes, LinkRule links)
{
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
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {};
    unsigned char head[18] = {};
    ssize_t n = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        n = ::read(fd, head, sizeof head);
    ::close(fd);
    if (n < 4)
        return false;
    auto starts = [&](const char *magic, size_t size) { return size_t(n) >= size && std::memcmp(head, magic, size) == 0; };
    if (starts("GIF87a", 6) || starts("GIF89a", 6) || starts("\x89PNG\r\n\x1a\n", 8) || starts("\xff\xd8\xff", 3))
        return true;
    // "BM" alone would let any text starting with those letters through; the
    // bitmap's info header size is one of the few defined ones.
    if (starts("BM", 2) && n >= 18) {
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
    return copyFile(dialogs, console, source, target) == CopyOutcome::Copied;
}

CopyOutcome copyFile(lmf::dialogs::DialogService &dialogs, const ConsoleSink &console, const QString &source,
                     const QString &target)
{
    using namespace lmf::dialogs;

    if (target == source || !fileExists(source) || sameExistingFile(source, target))
        return CopyOutcome::Skipped;

    QString folder = folderOfPath(target);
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
        if (!QFileInfo(folder).isDir()) {
            dialogs.showMessage(ec ? QString::fromLocal8Bit(ec.message()) : QStringLiteral("File exists"));
            return CopyOutcome::Failed;
        }
    }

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

    auto reportTargetFailure = [&](const QString &reason) {
        if (targetExisted) {
            if (console)
                console(QStringLiteral("Could not overwrite file:") + target);
        } else {
            dialogs.showMessage(reason);
        }
        return CopyOutcome::Failed;
    };

    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        dialogs.showMessage(in.errorString());
        return CopyOutcome::Failed;
    }
    ReplacingWriter out;
    if (const QString reason = out.open(target, LinkRule::RefuseLink); !reason.isEmpty())
        return reportTargetFailure(reason);
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(kCopyChunk);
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
    if (folder.isEmpty())
        return QString();
    const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot,
                                                     QDir::Name | QDir::IgnoreCase);
    QString list;
    for (const QString &name : names) {
        if (!name.contains(QLatin1Char('.')))
            list += name + QStringLiteral("\r\n");
    }
    return list;
}

bool isLettersOnly(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
    });
}

QString lettersOnly(const QString &text)
{
    QString letters;
    for (const QChar c : text) {
        if (isLettersOnly(QString(c)))
            letters += c;
    }
    return letters;
}

} // namespace lmf::editor::generalFunctions
