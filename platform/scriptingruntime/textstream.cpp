/*
 * Gives scripts a text stream over one regular file. Opening checks mode and path in a fixed order
 * and then splits: a read loads and decodes the whole file and works from a position in that text,
 * while writing and appending keep the file open and flush after each write. Both directions share
 * the line and column counters, which advance moves by the text just consumed. Reading and writing
 * calls first check that the stream is open in the right mode; skips are reads whose text is
 * dropped, and the line writers go through write.
 */
#include "textstream.h"

#include "fileops.h"
#include "fsopath.h"

#include <QStringDecoder>

namespace lmf::scriptingruntime {

namespace av = lmf::automation;
using av::Result;
using av::Variant;
using av::VarType;

namespace {

// Lines read as one text are capped so a script cannot ask for more memory
// than a string may hold.
constexpr qint64 kMaxReadBytes = qint64(1) << 26;

QString decode(const QByteArray &bytes, bool unicode)
{
    // A byte order mark wins over the requested format, so a UTF-16 file opened as plain text
    // still decodes. The mark is cut off, or it would become the first character the script reads.
    if (unicode || bytes.startsWith("\xFF\xFE")) {
        QByteArray b = bytes.startsWith("\xFF\xFE") ? bytes.mid(2) : bytes;
        QStringDecoder d(QStringDecoder::Utf16LE);
        return d(b);
    }
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return decodeText(bytes.mid(3));
    return decodeText(bytes);
}

QByteArray encode(const QString &text, bool unicode)
{
    if (!unicode)
        return text.toUtf8();
    // The string's own 16-bit units are written as they lie in memory, two bytes each, which
    // agrees with the FF FE mark on a little-endian machine.
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

} // namespace

TextStream::TextStream() : TableDispatch(info(), QStringLiteral("TextStream")) {}

const av::InterfaceInfo &TextStream::info()
{
    using namespace av;
    // Built on first use and shared by all streams. The default for WriteLine's text is empty, so
    // a call without arguments writes just a line end.
    static const InterfaceInfo table(QStringLiteral("ITextStream"), QStringLiteral("{53BAD8C1-E718-11CF-893D-00A0C9054228}"), {
        propGet(0x2710, QStringLiteral("Line"), {}, VarType::Int32, bind<&TextStream::line>()),
        propGet(-529, QStringLiteral("Column"), {}, VarType::Int32, bind<&TextStream::column>()),
        propGet(0x2712, QStringLiteral("AtEndOfStream"), {}, VarType::Bool, bind<&TextStream::atEndOfStream>()),
        propGet(0x2713, QStringLiteral("AtEndOfLine"), {}, VarType::Bool, bind<&TextStream::atEndOfLine>()),
        method(0x2714, QStringLiteral("Read"), {param(QStringLiteral("Characters"), VarType::Int32)}, VarType::String,
               bind<&TextStream::read>()),
        method(0x2715, QStringLiteral("ReadLine"), {}, VarType::String, bind<&TextStream::readLine>()),
        method(0x2716, QStringLiteral("ReadAll"), {}, VarType::String, bind<&TextStream::readAll>()),
        method(0x2717, QStringLiteral("Write"), {param(QStringLiteral("Text"), VarType::String)}, VarType::Empty,
               bind<&TextStream::write>()),
        method(0x2718, QStringLiteral("WriteLine"), {opt(QStringLiteral("Text"), VarType::String, QString())}, VarType::Empty,
               bind<&TextStream::writeLine>()),
        method(0x2719, QStringLiteral("WriteBlankLines"), {param(QStringLiteral("Lines"), VarType::Int32)}, VarType::Empty,
               bind<&TextStream::writeBlankLines>()),
        method(0x271A, QStringLiteral("Skip"), {param(QStringLiteral("Characters"), VarType::Int32)}, VarType::Empty,
               bind<&TextStream::skip>()),
        method(0x271B, QStringLiteral("SkipLine"), {}, VarType::Empty, bind<&TextStream::skipLine>()),
        method(0x271C, QStringLiteral("Close"), {}, VarType::Empty, bind<&TextStream::close>()),
    });
    return table;
}

Result<std::shared_ptr<TextStream>> TextStream::open(const QString &path, Mode mode, bool create, Format format,
                                                     bool failIfExists)
{
    if (mode != ForReading && mode != ForWriting && mode != ForAppending)
        return Error::vb(5);
    const fs::path native = nativePath(path);
    std::error_code ec;
    if (path.isEmpty())
        return Error::vb(kBadFileName);
    // status follows links: a link to a folder is refused like a folder, and a link whose target
    // is gone counts as a missing file.
    const fs::file_status st = fs::status(native, ec);
    if (fs::is_directory(st))
        return Error::vb(kPermissionDenied);
    const bool exists = fs::exists(st);
    // A pipe or device would block the open or never end: refused at once.
    if (exists && !fs::is_regular_file(st))
        return Error::vb(kPathFileAccessError);
    if (exists && failIfExists)
        return Error::vb(kFileAlreadyExists);
    if (!exists) {
        const fs::path parent = native.parent_path();
        // Checked before the create flag, so a missing folder is reported as such even when the
        // file was to be created. A bare file name has an empty parent and skips the check.
        if (!parent.empty() && !fs::is_directory(parent, ec))
            return Error::vb(kPathNotFound);
        if (!create)
            return Error::vb(kFileNotFound);
    }

    std::shared_ptr<TextStream> s(new TextStream);
    s->m_mode = mode;
    // A read stream gets the name too but never opens this file, which is why close tests isOpen.
    s->m_file.setFileName(fromNative(native));
    if (mode == ForReading) {
        if (!exists) {
            // Created empty, as the runtime does for a read with create.
            QFile f(fromNative(native));
            if (!f.open(QIODevice::WriteOnly))
                return Error::vb(kPermissionDenied);
        } else {
            auto bytes = readRegularFile(native, kMaxReadBytes);
            if (!bytes)
                return bytes.error();
            s->m_unicode = format == FormatUnicode;
            s->m_text = decode(bytes.value(), s->m_unicode);
        }
        return s;
    }

    s->m_unicode = format == FormatUnicode;
    const QIODevice::OpenMode openMode = mode == ForAppending ? QIODevice::WriteOnly | QIODevice::Append
                                                              : QIODevice::WriteOnly | QIODevice::Truncate;
    if (!s->m_file.open(openMode))
        return Error::vb(kPermissionDenied);
    // The mark goes into an empty file only; appending to one that has content must not put a
    // second mark in the middle of the text.
    if (s->m_unicode && s->m_file.size() == 0 && s->m_file.write("\xFF\xFE", 2) != 2)
        return Error::vb(kDeviceIoError);
    return s;
}

Result<void> TextStream::requireReading() const
{
    // A closed stream gives the same error as one opened in the wrong mode.
    if (m_closed || m_mode != ForReading)
        return Error::vb(kBadFileMode);
    return {};
}

Result<void> TextStream::requireWriting() const
{
    if (m_closed || m_mode == ForReading)
        return Error::vb(kBadFileMode);
    return {};
}

void TextStream::advance(const QString &consumed)
{
    for (qsizetype i = 0; i < consumed.size(); ++i) {
        const QChar c = consumed[i];
        if (c == u'\n' || (c == u'\r' && (i + 1 >= consumed.size() || consumed[i + 1] != u'\n'))) {
            ++m_line;
            m_column = 1;
        } else if (c != u'\r') {
            ++m_column;
        }
    }
}

Result<bool> TextStream::atEndOfStream() const
{
    if (auto r = requireReading(); !r)
        return r.error();
    return m_pos >= m_text.size();
}

Result<bool> TextStream::atEndOfLine() const
{
    if (auto r = requireReading(); !r)
        return r.error();
    // The end of the text counts as a line end, so a loop that reads up to AtEndOfLine also stops
    // on a last line without a terminator.
    return m_pos >= m_text.size() || m_text[m_pos] == u'\n' || m_text[m_pos] == u'\r';
}

Result<QString> TextStream::read(int32_t characters)
{
    if (auto r = requireReading(); !r)
        return r.error();
    if (characters < 0)
        return Error::vb(5);
    // Reading at the end is an error rather than an empty result, even for zero characters.
    if (m_pos >= m_text.size())
        return Error::vb(kInputPastEnd);
    const QString part = m_text.mid(m_pos, characters);
    // Moves by what was really taken: with 3 characters left, Read(10) returns those 3 and stops
    // at the end.
    m_pos += part.size();
    advance(part);
    return part;
}

Result<QString> TextStream::readLine()
{
    if (auto r = requireReading(); !r)
        return r.error();
    if (m_pos >= m_text.size())
        return Error::vb(kInputPastEnd);
    qsizetype end = m_pos;
    while (end < m_text.size() && m_text[end] != u'\n' && m_text[end] != u'\r')
        ++end;
    const QString line = m_text.mid(m_pos, end - m_pos);
    qsizetype next = end;
    if (next < m_text.size()) {
        // In "ab\r\ncd" the line ends at 2 and the next starts at 4. Stepping over the CR alone
        // would make the LF look like an extra blank line.
        if (m_text[next] == u'\r' && next + 1 < m_text.size() && m_text[next + 1] == u'\n')
            next += 2;
        else
            next += 1;
    }
    // Must come before the position moves, since the slice starts at the old one. It includes the
    // terminator, which is what raises the line counter.
    advance(m_text.mid(m_pos, next - m_pos));
    m_pos = next;
    return line;
}

Result<QString> TextStream::readAll()
{
    if (auto r = requireReading(); !r)
        return r.error();
    if (m_pos >= m_text.size())
        return Error::vb(kInputPastEnd);   // an empty file too, as the runtime does
    const QString rest = m_text.mid(m_pos);
    m_pos = m_text.size();
    advance(rest);
    return rest;
}

Result<void> TextStream::write(const QString &text)
{
    if (auto r = requireWriting(); !r)
        return r;
    const QByteArray bytes = encode(text, m_unicode);
    // Flushing each time lets others see the text before the stream is closed and reports a
    // failure on the call that caused it. The counters move only after success.
    if (m_file.write(bytes) != bytes.size() || !m_file.flush())
        return Error::vb(kDeviceIoError);
    advance(text);
    return {};
}

Result<void> TextStream::writeLine(const QString &text)
{
    // The line end is CR LF on every platform.
    return write(text + QStringLiteral("\r\n"));
}

Result<void> TextStream::writeBlankLines(int32_t lines)
{
    if (lines < 0)
        return Error::vb(5);
    QString text;
    // The text stops growing at 2^25 characters, which is 16,777,216 line ends, so a huge count
    // cannot exhaust memory.
    for (int32_t i = 0; i < lines && text.size() < (qsizetype(1) << 25); ++i)
        text += QStringLiteral("\r\n");
    return write(text);
}

Result<void> TextStream::skip(int32_t characters)
{
    auto r = read(characters);
    if (!r)
        return r.error();
    return {};
}

Result<void> TextStream::skipLine()
{
    auto r = readLine();
    if (!r)
        return r.error();
    return {};
}

Result<void> TextStream::close()
{
    // Closing twice is allowed and succeeds.
    if (m_closed)
        return {};
    // Set before the flush, so the stream counts as closed even when flushing fails.
    m_closed = true;
    if (m_file.isOpen()) {
        // The result is kept because the file must be closed either way; a failed flush or close
        // is reported afterwards.
        const bool flushed = m_file.flush();
        m_file.close();
        if (!flushed || m_file.error() != QFileDevice::NoError)
            return Error::vb(kDeviceIoError);
    }
    return {};
}

} // namespace lmf::scriptingruntime
