/*
 * Converts text to and from the escaped forms used in project files. The full form keeps ASCII
 * letters, digits and spaces and writes other characters as "%" with their decimal Windows-1252
 * code, or as "%uXXXX" when the code page has none. The lighter form escapes only characters
 * outside the code page. Each encoder must stay in step with its decoder, above all in how many
 * digits a code takes.
 */
#include "projecttext.h"

#include "windows1252.h"

namespace lmf::editor {

namespace {

bool isPlain(char16_t c)
{
    return c == u' ' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// QChar::isDigit would also accept digits of other scripts, which are not part of an escape.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The Windows-1252 code of `c`, or -1 when the code page cannot hold it.
int ansiCode(QChar c)
{
    if (c.unicode() < 0x80)
        return c.unicode();
    bool lossless = true;
    const QByteArray byte = toWindows1252(QString(c), &lossless);
    // Going through quint8 keeps bytes from 0x80 up positive where char is signed, so they cannot
    // be mistaken for -1.
    return lossless && byte.size() == 1 ? int(quint8(byte.at(0))) : -1;
}

QChar ansiChar(int code)
{
    if (code < 0x80)
        return QChar(char16_t(code));
    return fromWindows1252(QByteArray(1, char(code))).at(0);
}

QString unicodeEscape(QChar c)
{
    // Only the hex digits are upper-cased; the "u" has to stay lower case for unicodeEscapeAt to
    // find it.
    return QStringLiteral("%u") + QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
}

// The UTF-16 unit of a "%uXXXX" escape at `at`, or -1 when there is none.
int unicodeEscapeAt(const QString &text, qsizetype at)
{
    if (at + 6 > text.size() || text.at(at) != QLatin1Char('%') || text.at(at + 1) != QLatin1Char('u'))
        return -1;
    int unit = 0;
    for (QChar d : QStringView(text).mid(at + 2, 4)) {
        const char16_t u = d.unicode();
        const int value = (u >= u'0' && u <= u'9')   ? u - u'0'
                          : (u >= u'a' && u <= u'f') ? u - u'a' + 10
                          : (u >= u'A' && u <= u'F') ? u - u'A' + 10
                                                     : -1;
        if (value < 0)
            return -1;
        unit = unit * 16 + value;
    }
    return unit;
}

} // namespace

QString encodeProjectText(const QString &text)
{
    QString out;
    out.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (isPlain(c.unicode())) {
            out += c;
            continue;
        }
        const int code = ansiCode(c);
        if (code < 0) {
            out += unicodeEscape(c);
            continue;
        }
        out += QLatin1Char('%');
        // Padding gives the decoder its two digits: a TAB becomes "%09".
        if (code < 10)
            out += QLatin1Char('0');
        out += QString::number(code);
        // The reader takes three digits forming 123..255 as one code, so a
        // digit after a two-digit escape must not complete such a code.
        if (code < 100 && i + 1 < text.size() && isDigit(text.at(i + 1))) {
            const int three = code * 10 + text.at(i + 1).digitValue();
            // Codes 100 to 122 are the letters d to z, which are never escaped, so three-digit
            // codes start at 123. A form feed (12) before "5" would read as 125, so the digit is
            // escaped too, giving "%12%53". "!" (33) before "6" makes 336 and needs nothing.
            if (three >= 123 && three <= 255) {
                ++i;
                out += QLatin1Char('%') + QString::number(text.at(i).unicode());
            }
        }
    }
    return out;
}

QString decodeProjectText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        // Tried first, because the numeric fallback below would take the "u" for a missing number.
        if (const int unit = unicodeEscapeAt(text, i); unit >= 0) {
            out += QChar(char16_t(unit));
            // The loop's own increment skips the sixth character of the escape.
            i += 5;
            continue;
        }
        if (i + 3 < text.size() && isDigit(text.at(i + 1)) && isDigit(text.at(i + 2)) && isDigit(text.at(i + 3))) {
            const int three = QStringView(text).mid(i + 1, 3).toInt();
            if (three >= 123 && three <= 255) {
                out += ansiChar(three);
                i += 3;
                continue;
            }
        }
        // The number the next two characters begin with; 0 when none.
        const QStringView two = QStringView(text).mid(i + 1, 2);
        int code = 0;
        for (QChar d : two) {
            if (!isDigit(d))
                break;
            code = code * 10 + d.digitValue();
        }
        out += ansiChar(code);
        // Both characters are consumed even when they are not digits: "%5x" gives code 5 and the
        // "x" is gone.
        i += two.size();
    }
    return out;
}

QString encodeOutsideWindows1252(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        out += ansiCode(c) < 0 ? unicodeEscape(c) : QString(c);
    return out;
}

QString decodeOutsideWindows1252(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A "%" that does not begin a complete "%uXXXX" is kept as ordinary text, unlike in
        // decodeProjectText.
        const int unit = text.at(i) == QLatin1Char('%') ? unicodeEscapeAt(text, i) : -1;
        if (unit >= 0) {
            out += QChar(char16_t(unit));
            i += 5;
        } else {
            out += text.at(i);
        }
    }
    return out;
}

} // namespace lmf::editor
