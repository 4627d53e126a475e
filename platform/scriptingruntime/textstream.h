#pragma once

#include "dispatch.h"

#include <QFile>

#include <memory>

namespace lmf::scriptingruntime {

// The file-system object's TextStream: a text file open for reading,
// writing or appending.
//
// Text is UTF-8 (the system code page here) or, with the Unicode format,
// UTF-16 with a byte-order mark. WriteLine ends lines with CR LF, as the
// platform's runtime does; ReadLine accepts CR LF, LF or CR.
class TextStream : public automation::TableDispatch
{
public:
    enum Mode { ForReading = 1, ForWriting = 2, ForAppending = 8 };
    enum Format { FormatDefault = -2, FormatUnicode = -1, FormatAscii = 0 };

    // Opens path; errors as the runtime reports them (53 a missing file,
    // 76 a missing folder, 70 a folder or a file we may not open).
    static automation::Result<std::shared_ptr<TextStream>> open(const QString &path, Mode mode, bool create,
                                                                Format format, bool failIfExists = false);

    static const automation::InterfaceInfo &info();

    int32_t line() const { return m_line; }
    int32_t column() const { return m_column; }
    automation::Result<bool> atEndOfStream() const;
    automation::Result<bool> atEndOfLine() const;
    automation::Result<QString> read(int32_t characters);
    automation::Result<QString> readLine();
    automation::Result<QString> readAll();
    automation::Result<void> write(const QString &text);
    automation::Result<void> writeLine(const QString &text);
    automation::Result<void> writeBlankLines(int32_t lines);
    automation::Result<void> skip(int32_t characters);
    automation::Result<void> skipLine();
    automation::Result<void> close();

private:
    TextStream();
    automation::Result<void> requireReading() const;
    automation::Result<void> requireWriting() const;
    void advance(const QString &consumed);

    Mode m_mode = ForReading;
    bool m_unicode = false;
    bool m_closed = false;
    QString m_text;      // the whole file, when reading
    qsizetype m_pos = 0; // read position in m_text
    QFile m_file;        // when writing or appending
    int32_t m_line = 1;
    int32_t m_column = 1;
};

} // namespace lmf::scriptingruntime
