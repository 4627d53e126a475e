#pragma once

#include <QByteArray>
#include <QString>

namespace lmf::editor {

// Windows-1252, the code page of project files made on Windows. Qt's own
// converters do not offer it, so this is an exact table codec.
//
// Decoding maps every byte; the five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the control characters of the same
// number, as Windows does, so every byte sequence survives a decode and
// re-encode unchanged.
QString fromWindows1252(const QByteArray &bytes);

// Encoding writes "?" for each character the code page cannot hold (one "?"
// per character, also outside the basic plane) and clears *lossless when
// given. Callers that must keep such characters escape them first.
QByteArray toWindows1252(const QString &text, bool *lossless = nullptr);

// True when every character of `text` has a Windows-1252 byte.
bool isWindows1252(const QString &text);

} // namespace lmf::editor
