/*
 * Loads a settings file as raw bytes and later carries the differences found in another settings
 * file into it, keeping untouched lines as they were written. load() must run first: it fills
 * m_original, which applyChangesFrom() takes as the state before the change. That method parses
 * both sides with QSettings to find changed and removed keys, has merge() edit the original line
 * by line, parses the result again as a check and then writes it atomically. Both load() and
 * applyChangesFrom() return an empty string for success and a reason otherwise.
 */
#include "registryfile.h"

#include "atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSettings>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lmf::regsvr {

namespace {

// Larger registry files are not ours: refuse them before reading.
constexpr qint64 kMaxRegistryBytes = 64 << 20;

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A key or section name as QSettings stores it ("\" between groups, %XX
// and %UXXXX escapes) turned into the name it gives.
QString unescapedKey(const QByteArray &raw)
{
    const QString text = QString::fromUtf8(raw);
    QString result;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c == u'\\') {
            result += u'/';
            ++i;
            continue;
        }
        // A "%" that ends the text has nothing to decode and stays as it is; this test also makes
        // the look at the next character below valid.
        if (c != u'%' || i == text.size() - 1) {
            result += c;
            ++i;
            continue;
        }
        qsizetype first = i + 1;
        int digits = 2;
        if (text.at(first) == u'U') {
            ++first;
            digits = 4;
        }
        bool ok = false;
        // Too few characters left for the escape leave ok false, just as non-hex digits do, and
        // the "%" is then kept literally. "a%20b" takes "20" as 0x20 and gives "a b", while "a%zz"
        // stays "a%zz".
        const ushort code = first + digits <= text.size() ? QStringView(text).sliced(first, digits).toUShort(&ok, 16) : 0;
        if (!ok) {
            result += u'%';
            ++i;
            continue;
        }
        result += QChar(code);
        i = first + digits;
    }
    return result;
}

struct Line
{
    QByteArray raw;     // with its line end
    QString section;    // the group it belongs to, as QSettings names it ("" for [General])
    QString key;        // the full key of a value line, else empty
    bool header = false;
};

QByteArray trimmed(const QByteArray &bytes)
{
    return bytes.trimmed();
}

// Expects a trimmed header that has both brackets. "[general]" in any letter case gives the empty
// name, so its keys get no prefix; a name whose first character is written as an escape is not
// treated that way.
QString sectionName(const QByteArray &header)
{
    const QByteArray inner = trimmed(header).mid(1).chopped(1).trimmed();
    const QString name = unescapedKey(inner);
    return name.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0 && !inner.startsWith('%') ? QString()
                                                                                                        : name;
}

// Splits a settings file into lines; a line that is neither blank, a
// comment, a section header nor "key=value" makes the file unreadable.
std::optional<QString> splitLines(const QByteArray &bytes, std::vector<Line> &lines)
{
    // QByteArray can carry NUL bytes, so they have to be looked for explicitly.
    if (bytes.contains('\0'))
        return QStringLiteral("it holds NUL bytes");
    QString section;
    qsizetype start = 0;
    int number = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        // The line end stays in raw, so joining the raw parts of all lines gives back the input
        // byte for byte. A last line without a newline runs to the end of the data.
        end = end < 0 ? bytes.size() : end + 1;
        ++number;
        Line line;
        line.raw = bytes.mid(start, end - start);
        start = end;
        const QByteArray text = trimmed(line.raw);
        if (text.isEmpty() || text.startsWith(';') || text.startsWith('#')) {
            // Blank and comment lines keep an empty key and header false, so merge() copies them
            // but never takes one as the end of a section.
            line.section = section;
        } else if (text.startsWith('[')) {
            if (!text.endsWith(']'))
                return QStringLiteral("line %1 opens a section without closing it").arg(number);
            section = sectionName(text);
            line.section = section;
            line.header = true;
        } else {
            const qsizetype equals = text.indexOf('=');
            // Covers both a missing "=" (-1) and an empty key such as "=5" (0).
            if (equals <= 0)
                return QStringLiteral("line %1 is neither a section, a value nor a comment").arg(number);
            const QString key = unescapedKey(text.left(equals).trimmed());
            line.section = section;
            // Builds the form that QSettings::allKeys() gives, so both can be compared: "a\b=1"
            // under [S] becomes "S/a/b", and "x=1" under [General] becomes "x".
            line.key = section.isEmpty() ? key : section + u'/' + key;
        }
        lines.push_back(std::move(line));
    }
    return std::nullopt;
}

struct Values
{
    QHash<QString, QVariant> values;
    bool readable = false;
};

Values readValues(const QString &path)
{
    QSettings settings(path, QSettings::IniFormat);
    Values result;
    result.readable = settings.status() == QSettings::NoError;
    for (const QString &key : settings.allKeys())
        result.values.insert(key, settings.value(key));
    return result;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Comparing the count catches a short write, and flush() brings out errors that buffering
    // would hide until the file closes.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush();
}

} // namespace

std::optional<QString> RegistryFile::formatProblem(const QByteArray &bytes)
{
    std::vector<Line> lines;
    return splitLines(bytes, lines);
}

QString RegistryFile::load()
{
    // Cleared first, so a missing file counts as a successful load of empty content.
    m_original.clear();
    const QByteArray name = QFile::encodeName(m_path);
    struct stat st {};
    // lstat looks at the link itself, where stat would report on its target.
    if (::lstat(name.constData(), &st) != 0) {
        if (errno == ENOENT)
            return QString();
        return systemError(errno);
    }
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("it is a symbolic link; the registry file is not written through links");
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("it is a folder");
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("it is not a regular file (a device, FIFO or socket)");
    // Non-blocking and without following links: what is opened is what was checked.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return systemError(errno);
    // The path may have come to name something else since lstat, so the opened descriptor is
    // checked again; this also refreshes st_size for the limit below.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return QStringLiteral("it is not a regular file (a device, FIFO or socket)");
    }
    if (st.st_size > kMaxRegistryBytes) {
        ::close(fd);
        return QStringLiteral("it holds %1 bytes; a registry file holds at most %2").arg(st.st_size).arg(kMaxRegistryBytes);
    }
    QFile file;
    // Once this succeeds the QFile owns fd and closes it on every later return; if it fails, fd
    // must be closed by hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return file.errorString();
    }
    m_original = file.read(kMaxRegistryBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return file.errorString();
    if (const auto problem = formatProblem(m_original))
        return QStringLiteral("it is not a settings file: ") + *problem;
    return QString();
}

// Edits the original line by line: changed keys are replaced in place, removed ones dropped, new
// ones put after their section's last value. With "[A] x=1 ;note [B] y=2", one item per line, and
// x=3 and z=4 in the new [A], the result is "[A] x=3 z=4 ;note [B] y=2". Input that cannot be
// split gives an empty result.
QByteArray RegistryFile::merge(const QByteArray &original, const QByteArray &after, const QStringList &changed,
                               const QStringList &removed)
{
    std::vector<Line> lines, newLines;
    if (splitLines(original, lines) || splitLines(after, newLines))
        return {};
    // Points into newLines, which must not change while this is in use. For a repeated key the
    // last line wins.
    QHash<QString, const Line *> replacement;
    for (const Line &line : newLines) {
        if (!line.key.isEmpty())
            replacement.insert(line.key, &line);
    }
    const QSet<QString> gone(removed.begin(), removed.end());
    QSet<QString> pending(changed.begin(), changed.end());

    // Without a line end, a line taken from the end of `after` would run into whatever follows it.
    auto ended = [](QByteArray raw) {
        if (!raw.endsWith('\n'))
            raw += '\n';
        return raw;
    };
    // Where each section's last line is, to add its new keys after it.
    QHash<QString, std::size_t> sectionEnd;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Later indexes overwrite earlier ones, so a section that appears twice is extended at its
        // last part. Counting headers lets a section without values take new keys too.
        if (lines[i].header || !lines[i].key.isEmpty())
            sectionEnd.insert(lines[i].section, i);
    }
    // New keys, by section, in the order `after` holds them.
    QHash<QString, QByteArray> added;
    // QHash has no order, so this list keeps new sections in the order of `after`.
    QStringList newSections;
    QHash<QString, QByteArray> headers;
    for (const Line &line : newLines) {
        if (line.header)
            headers.insert(line.section, ended(line.raw));
        if (line.key.isEmpty() || !pending.contains(line.key))
            continue;
        bool present = false;
        for (const Line &old : lines)
            present = present || old.key == line.key;
        // Keys the original already has are replaced in place by the loop below; adding them here
        // too would write them twice.
        if (present)
            continue;
        // Must come before the += below, which creates the entry: that way a new section is listed
        // once, at its first new key.
        if (!added.contains(line.section) && !sectionEnd.contains(line.section))
            newSections.append(line.section);
        added[line.section] += ended(line.raw);
    }

    QByteArray out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line &line = lines[i];
        if (!line.key.isEmpty() && gone.contains(line.key))
            continue;
        if (!line.key.isEmpty() && pending.contains(line.key) && replacement.contains(line.key))
            out += ended(replacement.value(line.key)->raw);
        else
            out += line.raw;
        const auto end = sectionEnd.find(line.section);
        if (end != sectionEnd.end() && end.value() == i && added.contains(line.section)) {
            // The original's last line may lack a newline, and the added keys must not be glued to
            // it.
            if (!out.isEmpty() && !out.endsWith('\n'))
                out += '\n';
            out += added.take(line.section);
        }
    }
    for (const QString &section : newSections) {
        if (!out.isEmpty() && !out.endsWith('\n'))
            out += '\n';
        if (!out.isEmpty() && !out.endsWith("\n\n"))
            out += '\n';
        // Keys without a group still need a [General] header here, since at the end of the file
        // they would otherwise fall into the section before them.
        out += section.isEmpty() ? QByteArray("[General]\n") : headers.value(section);
        out += added.value(section);
    }
    return out;
}

// Takes the path of a settings file holding the wanted state and compares it with the content
// load() kept, not with what is on disk now.
QString RegistryFile::applyChangesFrom(const QString &changed)
{
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return QStringLiteral("cannot make a temporary folder: ") + scratch.errorString();
    const QString beforePath = scratch.filePath(QStringLiteral("before.ini"));
    // QSettings reads from a path, so the loaded bytes go through a scratch file; both sides are
    // then parsed the same way and their values can be compared.
    if (!writeFile(beforePath, m_original))
        return QStringLiteral("cannot write a temporary copy of the registry file");
    const Values before = readValues(beforePath);
    const Values after = readValues(changed);
    if (!before.readable || !after.readable)
        return QStringLiteral("the registry file cannot be read as a settings file");
    QFile afterFile(changed);
    if (!afterFile.open(QIODevice::ReadOnly))
        return afterFile.errorString();
    const QByteArray afterBytes = afterFile.readAll();

    QStringList changedKeys, removedKeys;
    for (auto it = after.values.begin(); it != after.values.end(); ++it) {
        if (!before.values.contains(it.key()) || before.values.value(it.key()) != it.value())
            changedKeys.append(it.key());
    }
    for (auto it = before.values.begin(); it != before.values.end(); ++it) {
        if (!after.values.contains(it.key()))
            removedKeys.append(it.key());
    }
    // Equal values end here without a write, even if the two files differ in layout or comments.
    if (changedKeys.isEmpty() && removedKeys.isEmpty())
        return QString();
    // A missing or empty original has no lines to preserve, so the new file is taken whole.
    const QByteArray merged = m_original.isEmpty() ? afterBytes : merge(m_original, afterBytes, changedKeys, removedKeys);

    // The merged text must say exactly what the registration left.
    const QString mergedPath = scratch.filePath(QStringLiteral("merged.ini"));
    // Compares complete value sets, so a lost, extra or altered key stops the change before the
    // registry file is touched.
    if (!writeFile(mergedPath, merged) || readValues(mergedPath).values != after.values)
        return QStringLiteral("the changes could not be carried into the registry file without losing other values");

    // load() accepts a missing file, so its folder may not exist yet either.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // The file was checked to be no link; one planted since is replaced, not followed.
    lmf::base::AtomicWriteOptions options;
    options.links = lmf::base::LinkRule::ReplaceLink;
    options.inPlaceFallback = false;
    if (const auto failure = lmf::base::writeFileAtomically(QFile::encodeName(m_path).toStdString(),
                                                            std::string_view(merged.constData(), std::size_t(merged.size())),
                                                            options))
        return QString::fromLocal8Bit(failure->reason);
    return QString();
}

} // namespace lmf::regsvr
