// Built-in functions on text.
#include "builtins.h"
#include <QStringList>

#include <algorithm>

namespace lmf::vbscript {

namespace {

using namespace builtin;

// ---- strings ----

Value fnLen(Interpreter &, Args a)
{
    if (a[0]->isNull())
        return Value::null();
    // Counts UTF-16 code units, so a character outside the basic plane counts as two.
    return Value::longValue(int32_t(str(a, 0).size()));
}

Value fnLeft(Interpreter &, Args a)
{
    if (a[0]->isNull())
        return Value::null();
    const int32_t n = lng(a, 1);
    if (n < 0)
        throwError(ErrInvalidCall);
    // A count beyond the length gives the whole string: Left("abc", 5) is "abc".
    return Value::string(str(a, 0).left(n));
}

Value fnRight(Interpreter &, Args a)
{
    // A Null text gives Null before the count is looked at, so a negative count raises no error
    // then.
    if (a[0]->isNull())
        return Value::null();
    const int32_t n = lng(a, 1);
    if (n < 0)
        throwError(ErrInvalidCall);
    return Value::string(str(a, 0).right(n));
}

Value fnMid(Interpreter &, Args a)
{
    // Unlike Left and Right, a Null text is an error here and not a Null result.
    if (a[0]->isNull())
        throwError(ErrInvalidNull);
    const int32_t start = lng(a, 1);
    if (start < 1)
        throwError(ErrInvalidCall);
    const QString s = str(a, 0);
    if (given(a, 2)) {
        const int32_t n = lng(a, 2);
        if (n < 0)
            throwError(ErrInvalidCall);
        // Positions count from 1 in the language and from 0 in QString: Mid("abcdef", 2, 3) takes
        // mid(1, 3), "bcd". A start past the end gives an empty string.
        return Value::string(s.mid(start - 1, n));
    }
    return Value::string(s.mid(start - 1));
}

// The Mid statement: Mid(s, start[, length]) = text writes text over s from
// start, never past s's end or text's length; s keeps its length.
Value fnMidStatement(Interpreter &, Args a)
{
    if (a[0]->isNull() || a[3]->isNull())
        throwError(ErrInvalidNull);
    QString s = str(a, 0);
    const int32_t start = lng(a, 1);
    // Stricter than the Mid function: start must lie inside s, so an empty s always fails, and the
    // subtraction below leaves at least 1.
    if (start < 1 || start > s.size())
        throwError(ErrInvalidCall);
    const QString text = str(a, 3);
    // With s "abcdef", start 5 and text "XYZ", n is min(3, 2) = 2 and s becomes "abcdXY". A given
    // length can only lower n.
    qsizetype n = std::min(text.size(), s.size() - (start - 1));
    if (given(a, 2)) {
        const int32_t length = lng(a, 2);
        if (length < 0)
            throwError(ErrInvalidCall);
        n = std::min<qsizetype>(n, length);
    }
    // Removes n characters and puts in n, which keeps the length. The result is then stored
    // through a[0], the caller's variable.
    s.replace(start - 1, n, text.left(n));
    *a[0] = Value::string(std::move(s));
    return Value();
}

Value fnInStr(Interpreter &, Args a)
{
    // InStr([start, ]string1, string2[, compare])
    size_t base = 0;
    int32_t start = 1;
    // With three or more arguments the first is the start, so compare can only be given together
    // with a start. base moves the remaining indexes along by one.
    if (a.size() >= 3) {
        if (a[0]->isNull())
            throwError(ErrInvalidNull);
        start = lng(a, 0);
        if (start < 1)
            throwError(ErrInvalidCall);
        base = 1;
    }
    if (a.size() < base + 2)
        throwError(ErrWrongArgCount);
    if (anyNull(a, {base, base + 1}))
        return Value::null();
    const QString s1 = str(a, base), s2 = str(a, base + 1);
    const Qt::CaseSensitivity cs = compareMode(a, base + 2);
    // An empty string2 is found at the start, even one place past the end: InStr(4, "abc", "") is
    // 4 and InStr("", "") is 1. Anything further out gives 0.
    if (start > s1.size())
        return Value::longValue(s2.isEmpty() && start == s1.size() + 1 ? start : 0);
    if (s2.isEmpty())
        return Value::longValue(start);
    // indexOf() gives -1 for no match, which the added 1 turns into 0. InStr(3, "abcabc", "b")
    // searches from index 2, hits index 4 and returns 5.
    return Value::longValue(int32_t(s1.indexOf(s2, start - 1, cs) + 1));
}

Value fnInStrRev(Interpreter &, Args a)
{
    if (anyNull(a, {0, 1, 2, 3}))
        throwError(ErrInvalidNull);
    const QString s1 = str(a, 0), s2 = str(a, 1);
    int32_t start = given(a, 2) ? lng(a, 2) : -1;
    // -1 stands for the end of the string and is also the default; 0 and other negative values are
    // errors.
    if (start == 0 || start < -1)
        throwError(ErrInvalidCall);
    const Qt::CaseSensitivity cs = compareMode(a, 3);
    if (start == -1)
        start = int32_t(s1.size());
    if (start > s1.size())
        return Value::longValue(0);
    if (s2.isEmpty())
        return Value::longValue(start);
    // The match must end at or before start.
    const qsizetype from = start - s2.size();
    // Needed because lastIndexOf() counts a negative position from the end. In InStrRev("abcabc",
    // "bc", 5) from is 3, so the match at index 4, which would end past position 5, is passed over
    // and the result is 2.
    if (from < 0)
        return Value::longValue(0);
    return Value::longValue(int32_t(s1.lastIndexOf(s2, from, cs) + 1));
}

Value fnReplace(Interpreter &, Args a)
{
    if (anyNull(a, {0, 1, 2, 3, 4, 5}))
        throwError(ErrInvalidNull);
    const QString s = str(a, 0), find = str(a, 1), with = str(a, 2);
    const int32_t start = given(a, 3) ? lng(a, 3) : 1;
    int32_t count = given(a, 4) ? lng(a, 4) : -1;
    // A count of -1 means no limit.
    if (start < 1 || count < -1)
        throwError(ErrInvalidCall);
    const Qt::CaseSensitivity cs = compareMode(a, 5);
    // The result starts at start, as the language defines it.
    const QString src = s.mid(start - 1);
    // An empty find would match at the same place again and again, so the loop below would not
    // move on.
    if (find.isEmpty() || count == 0)
        return Value::string(src);
    QString out;
    qsizetype pos = 0;
    // With -1 the count never reaches 0, and the loop ends when no match is left.
    while (count != 0) {
        const qsizetype hit = src.indexOf(find, pos, cs);
        if (hit < 0)
            break;
        out += QStringView(src).mid(pos, hit - pos);
        out += with;
        // Checked on each pass, so a long replacement stops soon after the limit instead of
        // growing to the end.
        if (out.size() > kMaxStringLength)
            throwError(ErrOutOfStringSpace);
        // Goes on after the match in the source, so inserted text is not searched again:
        // Replace("aaa", "aa", "b") is "ba".
        pos = hit + find.size();
        if (count > 0)
            --count;
    }
    out += QStringView(src).mid(pos);
    return checkedString(std::move(out));
}

Value fnUCase(Interpreter &, Args a)
{
    return a[0]->isNull() ? Value::null() : Value::string(str(a, 0).toUpper());
}

Value fnLCase(Interpreter &, Args a)
{
    return a[0]->isNull() ? Value::null() : Value::string(str(a, 0).toLower());
}

QString trimSpaces(const QString &s, bool left, bool right)
{
    // Keeps b <= e, so a string of spaces only ends up empty. Only the space character is removed;
    // tabs and line breaks stay.
    qsizetype b = 0, e = s.size();
    if (left)
        while (b < e && s[b] == QLatin1Char(' '))
            ++b;
    if (right)
        while (e > b && s[e - 1] == QLatin1Char(' '))
            --e;
    return s.mid(b, e - b);
}

Value fnTrim(Interpreter &, Args a)
{
    return a[0]->isNull() ? Value::null() : Value::string(trimSpaces(str(a, 0), true, true));
}

Value fnLTrim(Interpreter &, Args a)
{
    return a[0]->isNull() ? Value::null() : Value::string(trimSpaces(str(a, 0), true, false));
}

Value fnRTrim(Interpreter &, Args a)
{
    return a[0]->isNull() ? Value::null() : Value::string(trimSpaces(str(a, 0), false, true));
}

Value fnSpace(Interpreter &, Args a)
{
    const int32_t n = lng(a, 0);
    if (n < 0)
        throwError(ErrInvalidCall);
    // Checked before the string is built, so an oversized request allocates nothing.
    if (n > kMaxStringLength)
        throwError(ErrOutOfStringSpace);
    return Value::string(QString(n, QLatin1Char(' ')));
}

// Declared ahead because fnString() uses it before its definition further down.
QChar charFromCode(int32_t code);

Value fnString(Interpreter &, Args a)
{
    if (anyNull(a, {0, 1}))
        return Value::null();
    const int32_t n = lng(a, 0);
    if (n < 0)
        throwError(ErrInvalidCall);
    if (n > kMaxStringLength)
        throwError(ErrOutOfStringSpace);
    QChar c;
    const Value ch = plain(*a[1]);
    if (ch.isString()) {
        // An empty string has no first character to repeat.
        if (ch.str().isEmpty())
            throwError(ErrInvalidCall);
        c = ch.str()[0];
    } else {
        // Only the low byte of the code counts: String(3, 321) uses 321 - 256 = 65 and gives
        // "AAA", whereas Chr(321) is an error.
        c = charFromCode(toLong(ch) & 0xFF);
    }
    return Value::string(QString(n, c));
}

Value fnStrComp(Interpreter &, Args a)
{
    if (anyNull(a, {0, 1}))
        return Value::null();
    const int c = QString::compare(str(a, 0), str(a, 1), compareMode(a, 2));
    // compare() promises only the sign, so the result is brought to -1, 0 or 1.
    return Value::integer(int16_t(c < 0 ? -1 : c > 0 ? 1 : 0));
}

Value fnStrReverse(Interpreter &, Args a)
{
    if (a[0]->isNull())
        throwError(ErrInvalidNull);
    QString s = str(a, 0);
    std::reverse(s.begin(), s.end());
    return Value::string(s);
}

Value fnSplit(Interpreter &, Args a)
{
    if (anyNull(a, {0, 1, 2, 3}))
        throwError(ErrInvalidNull);
    const QString s = str(a, 0);
    const QString delim = given(a, 1) ? str(a, 1) : QStringLiteral(" ");
    int32_t limit = given(a, 2) ? lng(a, 2) : -1;
    if (limit < -1)
        throwError(ErrInvalidCall);
    const Qt::CaseSensitivity cs = compareMode(a, 3);
    std::vector<Value> parts;
    // Empty text gives an array without elements, not one holding an empty string.
    if (s.isEmpty() || limit == 0)
        return Value::array(ArrayData::fromValues({}));
    // Without a delimiter the text stays in one piece; searching for an empty one would never
    // advance pos.
    if (delim.isEmpty()) {
        parts.push_back(Value::string(s));
        return Value::array(ArrayData::fromValues(std::move(parts)));
    }
    qsizetype pos = 0;
    for (;;) {
        // The last allowed part takes the rest unsplit: Split("a,b,c", ",", 2) gives "a" and
        // "b,c".
        if (limit > 0 && int32_t(parts.size()) == limit - 1) {
            parts.push_back(Value::string(s.mid(pos)));
            break;
        }
        const qsizetype hit = s.indexOf(delim, pos, cs);
        if (hit < 0) {
            // The rest may be empty, so "a," split at "," gives "a" and "".
            parts.push_back(Value::string(s.mid(pos)));
            break;
        }
        parts.push_back(Value::string(s.mid(pos, hit - pos)));
        pos = hit + delim.size();
        if (qsizetype(parts.size()) > kMaxArrayElements)
            throwError(ErrOutOfMemory);
    }
    return Value::array(ArrayData::fromValues(std::move(parts)));
}

// The reference points into the array held by v, so it must not be used after v lets go of that
// array.
const ArrayData &oneDimArray(const Value &v)
{
    if (!v.isArray())
        throwError(ErrTypeMismatch);
    if (v.arr()->dims() > 1)
        throwError(ErrSubscript);
    return *v.arr();
}

Value fnJoin(Interpreter &, Args a)
{
    if (anyNull(a, {0, 1}))
        throwError(ErrInvalidNull);
    const ArrayData &arr = oneDimArray(*a[0]);
    const QString delim = given(a, 1) ? str(a, 1) : QStringLiteral(" ");
    QString out;
    for (size_t i = 0; i < arr.items.size(); ++i) {
        if (i)
            out += delim;
        // A Null item adds no text but keeps its delimiter: "a", Null, "b" joined with "," is
        // "a,,b".
        if (!arr.items[i].isNull())
            out += toStr(arr.items[i]);
        if (out.size() > kMaxStringLength)
            throwError(ErrOutOfStringSpace);
    }
    return Value::string(out);
}

Value fnFilter(Interpreter &, Args a)
{
    const ArrayData &arr = oneDimArray(*a[0]);
    if (a[1]->isNull())
        throwError(ErrInvalidNull);
    const QString match = str(a, 1);
    const bool include = given(a, 2) ? toBool(plain(*a[2])) : true;
    const Qt::CaseSensitivity cs = compareMode(a, 3);
    std::vector<Value> out;
    for (const Value &item : arr.items) {
        const QString s = item.isNull() ? QString() : toStr(item);
        // Keeps matches when include is True and the others when it is False. An empty match is
        // contained in any text, so it keeps every item or none. Null items are compared, and
        // returned, as empty strings.
        if (s.contains(match, cs) == include)
            out.push_back(Value::string(s));
    }
    return Value::array(ArrayData::fromValues(std::move(out)));
}

// Windows-1252 for the codes 128 to 159; the rest of 0-255 is Latin-1.
const char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QChar charFromCode(int32_t code)
{
    // Only these 32 codes need the table: 128 gives U+20AC. Other codes are used as the character
    // number directly, so callers limit them to 0-255 first.
    if (code >= 128 && code < 160)
        return QChar(kCp1252High[code - 128]);
    return QChar(char16_t(code));
}

Value fnChr(Interpreter &, Args a)
{
    const int32_t code = lng(a, 0);
    if (code < 0 || code > 255)
        throwError(ErrInvalidCall);
    return Value::string(QString(charFromCode(code)));
}

Value fnChrW(Interpreter &, Args a)
{
    const int32_t code = lng(a, 0);
    // Negative codes are accepted because AscW returns them for characters from U+8000 on;
    // ChrW(-1) and ChrW(65535) give the same character.
    if (code < -32768 || code > 65535)
        throwError(ErrInvalidCall);
    return Value::string(QString(QChar(char16_t(code & 0xFFFF))));
}

Value fnAsc(Interpreter &, Args a)
{
    const QString s = str(a, 0);
    if (s.isEmpty())
        throwError(ErrInvalidCall);
    const char16_t c = s[0].unicode();
    // The reverse of charFromCode() for the first character. Codes equal to their character number
    // are answered here; the rest are looked up in the table, where U+20AC at index 0 gives 128.
    if (c < 128 || (c >= 160 && c < 256))
        return Value::integer(int16_t(c));
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == c)
            return Value::integer(int16_t(128 + i));
    return Value::integer(63);   // "?" for characters the code page lacks
}

Value fnAscW(Interpreter &, Args a)
{
    const QString s = str(a, 0);
    if (s.isEmpty())
        throwError(ErrInvalidCall);
    // The 16-bit Integer is signed, so U+FFFF comes out as -1.
    return Value::integer(int16_t(s[0].unicode()));
}

// The two numbers are the fewest and the most arguments, and the functions index a[] relying on
// them. The Mid statement takes exactly four because its new text is in a[3], even when no length
// is given.
const BuiltinInfo kTable[] = {
    {"len", 1, 1, fnLen, true},
    {"left", 2, 2, fnLeft, true},
    {"right", 2, 2, fnRight, true},
    {"mid", 2, 3, fnMid, true},
    {" midstatement", 4, 4, fnMidStatement, false},
    {"instr", 2, 4, fnInStr, true},
    {"instrrev", 2, 4, fnInStrRev, true},
    {"replace", 3, 6, fnReplace, true},
    {"ucase", 1, 1, fnUCase, true},
    {"lcase", 1, 1, fnLCase, true},
    {"trim", 1, 1, fnTrim, true},
    {"ltrim", 1, 1, fnLTrim, true},
    {"rtrim", 1, 1, fnRTrim, true},
    {"space", 1, 1, fnSpace, true},
    {"string", 2, 2, fnString, true},
    {"strcomp", 2, 3, fnStrComp, true},
    {"strreverse", 1, 1, fnStrReverse, true},
    {"split", 1, 4, fnSplit, true},
    {"join", 1, 2, fnJoin, true},
    {"filter", 2, 4, fnFilter, true},
    {"chr", 1, 1, fnChr, true},
    {"chrw", 1, 1, fnChrW, true},
    {"asc", 1, 1, fnAsc, true},
    {"ascw", 1, 1, fnAscW, true},
};

} // namespace

std::span<const BuiltinInfo> stringFunctions()
{
    // The span refers to the static table, so it stays valid while the program runs.
    return kTable;
}

} // namespace lmf::vbscript
