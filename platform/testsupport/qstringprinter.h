#pragma once

// Lets GoogleTest show Qt's value types as text in failure messages, and lets
// a note streamed after an expectation name a QString directly:
//     EXPECT_TRUE(ok) << path;
// One header for every test binary; a test that needs it includes it
// instead of writing its own.

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringView>
#include <QUrl>
#include <QVariant>

#include <concepts>
#include <ostream>

QT_BEGIN_NAMESPACE

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

inline void PrintTo(QStringView s, std::ostream *os)
{
    PrintTo(s.toString(), os);
}

inline void PrintTo(QChar c, std::ostream *os)
{
    *os << '\'' << QString(c).toStdString() << "' (U+" << QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper().toStdString() << ')';
}

// Bytes as C escapes, so a stray control byte or a broken UTF-8 sequence
// shows in the message instead of garbling it.
inline void PrintTo(const QByteArray &bytes, std::ostream *os)
{
    *os << '"';
    for (const char ch : bytes) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte == '"' || byte == '\\')
            *os << '\\' << ch;
        else if (byte == '\n')
            *os << "\\n";
        else if (byte == '\r')
            *os << "\\r";
        else if (byte == '\t')
            *os << "\\t";
        else if (byte < 0x20 || byte >= 0x7f)
            *os << "\\x" << QByteArray::number(byte, 16).rightJustified(2, '0').toStdString();
        else
            *os << ch;
    }
    *os << '"';
}

inline void PrintTo(const QUrl &url, std::ostream *os)
{
    *os << url.toString().toStdString();
}

inline void PrintTo(const QVariant &value, std::ostream *os)
{
    *os << "QVariant(" << (value.isValid() ? value.typeName() : "invalid");
    if (value.isValid() && !value.isNull())
        *os << ", " << value.toString().toStdString();
    *os << ')';
}

// A template, so only a real QString matches: a plain overload would let a
// QByteArray or a char pointer convert to QString too and make every
// `os << bytes` ambiguous in the tests that include this.
template <typename S>
    requires std::same_as<S, QString>
std::ostream &operator<<(std::ostream &os, const S &s)
{
    return os << s.toStdString();
}

QT_END_NAMESPACE
