// The runtime library: the language's built-in functions and constants.
#include "interpreter.h"
#include "regexp.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QRandomGenerator>
#include <QStringList>

#include <cmath>

namespace lmf::vbscript {

namespace {

bool given(Args a, size_t i)
{
    return i < a.size() && !a[i]->isMissing();
}

Value plain(const Value &v)
{
    return v.isObject() ? defaultValue(v) : v;
}

QString str(Args a, size_t i)
{
    return toStr(plain(*a[i]));
}

int32_t lng(Args a, size_t i)
{
    return toLong(plain(*a[i]));
}

bool anyNull(Args a, std::initializer_list<size_t> idx)
{
    for (size_t i : idx)
        if (i < a.size() && a[i]->isNull())
            return true;
    return false;
}

Qt::CaseSensitivity compareMode(Args a, size_t i)
{
    if (!given(a, i))
        return Qt::CaseSensitive;
    const int32_t m = lng(a, i);
    if (m < 0 || m > 2)
        throwError(ErrInvalidCall);
    return m == 0 ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

Value checkedString(QString s)
{
    if (s.size() > kMaxStringLength)
        throwError(ErrOutOfStringSpace);
    return Value::string(std::move(s));
}

// ---- strings ----

Value fnLen(Interpreter &, Args a)
{
    if (a[0]->isNull())
        return Value::null();
    return Value::longValue(int32_t(str(a, 0).size()));
}

Value fnLeft(Interpreter &, Args a)
{
    if (a[0]->isNull())
        return Value::null();
    const int32_t n = lng(a, 1);
    if (n < 0)
        throwError(ErrInvalidCall);
    return Value::string(str(a, 0).left(n));
}

Value fnRight(Interpreter &, Args a)
{
    if (a[0]->isNull())
        return Value::null();
    const int32_t n = lng(a, 1);
    if (n < 0)
        throwError(ErrInvalidCall);
    return Value::string(str(a, 0).right(n));
}

Value fnMid(Interpreter &, Args a)
{
    if (a[0]->isNull())
        return Value::null();
    const int32_t start = lng(a, 1);
    if (start < 1)
        throwError(ErrInvalidCall);
    const QString s = str(a, 0);
    if (given(a, 2)) {
        const int32_t n = lng(a, 2);
        if (n < 0)
            throwError(ErrInvalidCall);
        return Value::string(s.mid(start - 1, n));
    }
    return Value::string(s.mid(start - 1));
}

Value fnInStr(Interpreter &, Args a)
{
    // InStr([start, ]string1, string2[, compare])
    size_t base = 0;
    int32_t start = 1;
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
    if (start > s1.size())
        return Value::longValue(s2.isEmpty() && start == s1.size() + 1 ? start : 0);
    if (s2.isEmpty())
        return Value::longValue(start);
    return Value::longValue(int32_t(s1.indexOf(s2, start - 1, cs) + 1));
}

Value fnInStrRev(Interpreter &, Args a)
{
    if (anyNull(a, {0, 1}))
        return Value::null();
    const QString s1 = str(a, 0), s2 = str(a, 1);
    int32_t start = given(a, 2) ? lng(a, 2) : -1;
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
    if (from < 0)
        return Value::longValue(0);
    return Value::longValue(int32_t(s1.lastIndexOf(s2, from, cs) + 1));
}

Value fnReplace(Interpreter &, Args a)
{
    if (anyNull(a, {0, 1, 2}))
        return Value::null();
    const QString s = str(a, 0), find = str(a, 1), with = str(a, 2);
    const int32_t start = given(a, 3) ? lng(a, 3) : 1;
    int32_t count = given(a, 4) ? lng(a, 4) : -1;
    if (start < 1 || count < -1)
        throwError(ErrInvalidCall);
    const Qt::CaseSensitivity cs = compareMode(a, 5);
    // The result starts at start, as the language defines it.
    const QString src = s.mid(start - 1);
    if (find.isEmpty() || count == 0)
        return Value::string(src);
    QString out;
    qsizetype pos = 0;
    while (count != 0) {
        const qsizetype hit = src.indexOf(find, pos, cs);
        if (hit < 0)
            break;
        out += QStringView(src).mid(pos, hit - pos);
        out += with;
        if (out.size() > kMaxStringLength)
            throwError(ErrOutOfStringSpace);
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
    if (n > kMaxStringLength)
        throwError(ErrOutOfStringSpace);
    return Value::string(QString(n, QLatin1Char(' ')));
}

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
        if (ch.str().isEmpty())
            throwError(ErrInvalidCall);
        c = ch.str()[0];
    } else {
        c = charFromCode(toLong(ch) & 0xFF);
    }
    return Value::string(QString(n, c));
}

Value fnStrComp(Interpreter &, Args a)
{
    if (anyNull(a, {0, 1}))
        return Value::null();
    const int c = QString::compare(str(a, 0), str(a, 1), compareMode(a, 2));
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
    if (a[0]->isNull())
        return Value::null();
    const QString s = str(a, 0);
    const QString delim = given(a, 1) ? str(a, 1) : QStringLiteral(" ");
    int32_t limit = given(a, 2) ? lng(a, 2) : -1;
    if (limit < -1)
        throwError(ErrInvalidCall);
    const Qt::CaseSensitivity cs = compareMode(a, 3);
    std::vector<Value> parts;
    if (s.isEmpty() || limit == 0)
        return Value::array(ArrayData::fromValues({}));
    if (delim.isEmpty()) {
        parts.push_back(Value::string(s));
        return Value::array(ArrayData::fromValues(std::move(parts)));
    }
    qsizetype pos = 0;
    for (;;) {
        if (limit > 0 && int32_t(parts.size()) == limit - 1) {
            parts.push_back(Value::string(s.mid(pos)));
            break;
        }
        const qsizetype hit = s.indexOf(delim, pos, cs);
        if (hit < 0) {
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
    const ArrayData &arr = oneDimArray(*a[0]);
    const QString delim = given(a, 1) ? str(a, 1) : QStringLiteral(" ");
    QString out;
    for (size_t i = 0; i < arr.items.size(); ++i) {
        if (i)
            out += delim;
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
    return Value::integer(int16_t(s[0].unicode()));
}

// ---- conversions ----

Value notNull(Args a)
{
    if (a[0]->isNull())
        throwError(ErrInvalidNull);
    return plain(*a[0]);
}

Value fnCStr(Interpreter &, Args a) { return Value::string(toStr(notNull(a))); }
Value fnCInt(Interpreter &, Args a) { return Value::integer(toInt(notNull(a))); }
Value fnCLng(Interpreter &, Args a) { return Value::longValue(toLong(notNull(a))); }
Value fnCByte(Interpreter &, Args a)
{
    const Value v = notNull(a);
    // True is all bits set: 255 as a Byte.
    if (v.type() == VarType::Boolean)
        return Value::byteValue(v.boolValue() ? 255 : 0);
    return Value::byteValue(toByte(v));
}
Value fnCBool(Interpreter &, Args a) { return Value::boolean(toBool(notNull(a))); }

Value fnCDbl(Interpreter &, Args a)
{
    const Value v = notNull(a);
    if (v.isString()) {
        double d;
        if (!parseNumber(v.str(), d))
            throwError(ErrTypeMismatch);
        return Value::dbl(d);
    }
    return Value::dbl(toDouble(v));
}

Value fnCSng(Interpreter &, Args a)
{
    const double d = toDouble(notNull(a));
    if (std::fabs(d) > 3.402823466e38)
        throwError(ErrOverflow);
    return Value::single(float(d));
}

Value fnCDate(Interpreter &, Args a)
{
    return Value::date(toDate(notNull(a)));
}

Value radixText(Args a, int radix)
{
    if (a[0]->isNull())
        return Value::null();
    const Value v = plain(*a[0]);
    const int32_t n = toLong(v);
    uint32_t bits;
    const bool small = v.type() == VarType::Integer || v.type() == VarType::Byte || v.type() == VarType::Boolean
                       || v.isEmpty();
    if (small || (n >= -32768 && n < 0 && v.type() != VarType::Long))
        bits = n < 0 ? uint32_t(uint16_t(int16_t(n))) : uint32_t(n);
    else
        bits = uint32_t(n);
    return Value::string(QString::number(bits, radix).toUpper());
}

Value fnHex(Interpreter &, Args a) { return radixText(a, 16); }
Value fnOct(Interpreter &, Args a) { return radixText(a, 8); }

Value integerPart(Args a, bool floorIt)
{
    if (a[0]->isNull())
        return Value::null();
    const Value v = plain(*a[0]);
    switch (v.type()) {
    case VarType::Integer: case VarType::Long: case VarType::Byte:
        return v;
    case VarType::Boolean:
        return Value::integer(v.boolValue() ? -1 : 0);
    case VarType::Empty:
        return Value::integer(0);
    case VarType::Single: {
        const float f = v.singleValue();
        return Value::single(floorIt ? std::floor(f) : std::trunc(f));
    }
    case VarType::Date: {
        const double d = v.doubleValue();
        return Value::date(floorIt ? std::floor(d) : std::trunc(d));
    }
    default: {
        const double d = toDouble(v);
        return Value::dbl(floorIt ? std::floor(d) : std::trunc(d));
    }
    }
}

Value fnInt(Interpreter &, Args a) { return integerPart(a, true); }
Value fnFix(Interpreter &, Args a) { return integerPart(a, false); }

Value fnRound(Interpreter &, Args a)
{
    if (a[0]->isNull())
        return Value::null();
    const Value v = plain(*a[0]);
    const int32_t places = given(a, 1) ? lng(a, 1) : 0;
    if (places < 0)
        throwError(ErrInvalidCall);
    if (v.type() == VarType::Integer || v.type() == VarType::Long || v.type() == VarType::Byte)
        return v;
    if (v.type() == VarType::Boolean)
        return v;
    const double d = toDouble(v);
    double r;
    if (places == 0) {
        r = roundHalfEven(d);
    } else {
        const double scale = std::pow(10.0, std::min(places, 15));
        // Round the scaled value first so that 2.675 stays 267.5 and ties go to even.
        const double scaled = std::round(d * scale * 1e6) / 1e6;
        r = roundHalfEven(scaled) / scale;
    }
    if (v.type() == VarType::Single)
        return Value::single(float(r));
    if (v.type() == VarType::Date)
        return Value::date(r);
    return Value::dbl(r);
}

Value fnAbs(Interpreter &, Args a)
{
    if (a[0]->isNull())
        return Value::null();
    const Value v = plain(*a[0]);
    switch (v.type()) {
    case VarType::Integer:
        return v.intValue() == -32768 ? Value::longValue(32768) : Value::integer(int16_t(std::abs(v.intValue())));
    case VarType::Long:
        return v.longValue() == INT32_MIN ? Value::dbl(2147483648.0) : Value::longValue(std::abs(v.longValue()));
    case VarType::Byte:
        return v;
    case VarType::Empty:
        return Value::integer(0);
    case VarType::Boolean:
        return Value::integer(v.boolValue() ? 1 : 0);
    case VarType::Single:
        return Value::single(std::fabs(v.singleValue()));
    default:
        return Value::dbl(std::fabs(toDouble(v)));
    }
}

Value fnSgn(Interpreter &, Args a)
{
    if (a[0]->isNull())
        return Value::null();
    const double d = toDouble(plain(*a[0]));
    return Value::integer(int16_t(d > 0 ? 1 : d < 0 ? -1 : 0));
}

Value fnSqr(Interpreter &, Args a)
{
    const double d = toDouble(notNull(a));
    if (d < 0)
        throwError(ErrInvalidCall);
    return Value::dbl(std::sqrt(d));
}

Value fnExp(Interpreter &, Args a)
{
    const double r = std::exp(toDouble(notNull(a)));
    if (!std::isfinite(r))
        throwError(ErrOverflow);
    return Value::dbl(r);
}

Value fnLog(Interpreter &, Args a)
{
    const double d = toDouble(notNull(a));
    if (d <= 0)
        throwError(ErrInvalidCall);
    return Value::dbl(std::log(d));
}

Value fnSin(Interpreter &, Args a) { return Value::dbl(std::sin(toDouble(notNull(a)))); }
Value fnCos(Interpreter &, Args a) { return Value::dbl(std::cos(toDouble(notNull(a)))); }
Value fnTan(Interpreter &, Args a) { return Value::dbl(std::tan(toDouble(notNull(a)))); }
Value fnAtn(Interpreter &, Args a) { return Value::dbl(std::atan(toDouble(notNull(a)))); }

// Rnd: the language's own 24-bit generator, so that seeded sequences repeat.
Value fnRnd(Interpreter &in, Args a)
{
    if (given(a, 0)) {
        const double n = toDouble(notNull(a));
        if (n == 0)
            return Value::single(in.rndLast);
        if (n < 0) {
            const float f = float(n);
            uint32_t bits;
            std::memcpy(&bits, &f, sizeof bits);
            in.rndSeed = (bits + (bits >> 24)) & 0xFFFFFF;
        }
    }
    in.rndSeed = (in.rndSeed * 1140671485u + 12820163u) & 0xFFFFFF;
    in.rndLast = float(in.rndSeed) / 16777216.0f;
    return Value::single(in.rndLast);
}

Value fnRandomize(Interpreter &in, Args a)
{
    double seed;
    if (given(a, 0)) {
        seed = toDouble(notNull(a));
    } else {
        const QTime now = QTime::currentTime();
        seed = now.msecsSinceStartOfDay() / 1000.0 + QRandomGenerator::global()->bounded(1000);
    }
    uint64_t bits;
    std::memcpy(&bits, &seed, sizeof bits);
    const uint32_t mixed = uint32_t(bits >> 32) ^ uint32_t(bits);
    in.rndSeed = (in.rndSeed & 0xFF) | (((mixed & 0xFFFF) ^ (mixed >> 16)) << 8);
    in.rndSeed &= 0xFFFFFF;
    return Value();
}

// ---- types ----

Value fnIsArray(Interpreter &, Args a) { return Value::boolean(a[0]->isArray()); }
Value fnIsEmpty(Interpreter &, Args a) { return Value::boolean(a[0]->isEmpty()); }
Value fnIsNull(Interpreter &, Args a) { return Value::boolean(a[0]->isNull()); }
Value fnIsObject(Interpreter &, Args a) { return Value::boolean(a[0]->isObject()); }

Value fnIsNumeric(Interpreter &, Args a)
{
    const Value &v = *a[0];
    if (v.isObject()) {
        try {
            return Value::boolean(isNumericValue(defaultValue(v)));
        } catch (const RuntimeError &) {
            return Value::boolean(false);
        }
    }
    return Value::boolean(isNumericValue(v));
}

Value fnIsDate(Interpreter &, Args a)
{
    const Value &v = *a[0];
    if (v.type() == VarType::Date)
        return Value::boolean(true);
    double d;
    return Value::boolean(v.isString() && parseDate(v.str(), d));
}

Value fnTypeName(Interpreter &, Args a) { return Value::string(typeName(*a[0])); }
Value fnVarType(Interpreter &, Args a) { return Value::integer(int16_t(varTypeNumber(*a[0]))); }

// ---- arrays ----

Value fnArray(Interpreter &, Args a)
{
    std::vector<Value> items;
    items.reserve(a.size());
    for (Value *v : a)
        items.push_back(*v);
    return Value::array(ArrayData::fromValues(std::move(items)));
}

Value bound(Args a, bool upper)
{
    if (!a[0]->isArray())
        throwError(ErrTypeMismatch);
    const ArrayData *arr = a[0]->arr();
    const int32_t dim = given(a, 1) ? lng(a, 1) : 1;
    if (dim < 1 || dim > arr->dims())
        throwError(ErrSubscript);
    return Value::longValue(upper ? arr->counts[size_t(dim - 1)] - 1 : 0);
}

Value fnUBound(Interpreter &, Args a) { return bound(a, true); }
Value fnLBound(Interpreter &, Args a) { return bound(a, false); }

// ---- dates and times ----

double nowSerial()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return dateSerial(d.year(), d.month(), d.day()) + timeSerial(t.hour(), t.minute(), t.second());
}

Value fnNow(Interpreter &, Args) { return Value::date(nowSerial()); }
Value fnDate(Interpreter &, Args) { return Value::date(std::floor(nowSerial())); }
Value fnTime(Interpreter &, Args)
{
    const double n = nowSerial();
    return Value::date(n - std::floor(n));
}

Value fnTimer(Interpreter &, Args)
{
    return Value::single(float(QTime::currentTime().msecsSinceStartOfDay() / 1000.0));
}

template <int Part>
Value datePart(Interpreter &, Args a)
{
    if (a[0]->isNull())
        return Value::null();
    const double d = toDate(plain(*a[0]));
    int y, m, day, h, mi, s;
    dateParts(d, y, m, day);
    timeParts(d, h, mi, s);
    const int parts[] = {y, m, day, h, mi, s};
    return Value::integer(int16_t(parts[Part]));
}

int weekdayOf(double serial, int firstDay)
{
    // Serial 0 (30 December 1899) was a Saturday (7 with Sunday first).
    const int64_t days = int64_t(std::floor(serial));
    const int sundayBased = int(((days + 6) % 7 + 7) % 7) + 1;
    return (sundayBased - firstDay + 7) % 7 + 1;
}

int firstDayArg(Args a, size_t i)
{
    if (!given(a, i))
        return 1;
    int32_t d = lng(a, i);
    if (d == 0)
        d = 1;
    if (d < 1 || d > 7)
        throwError(ErrInvalidCall);
    return d;
}

Value fnWeekday(Interpreter &, Args a)
{
    if (a[0]->isNull())
        return Value::null();
    return Value::integer(int16_t(weekdayOf(toDate(plain(*a[0])), firstDayArg(a, 1))));
}

double addMonths(double serial, int64_t months)
{
    int y, m, d;
    dateParts(serial, y, m, d);
    const double time = serial - std::trunc(serial);
    int64_t total = int64_t(y) * 12 + (m - 1) + months;
    const int ny = int(total / 12), nm = int(total % 12) + 1;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int maxDay = days[nm - 1];
    if (nm == 2 && ((ny % 4 == 0 && ny % 100 != 0) || ny % 400 == 0))
        maxDay = 29;
    if (ny < 100 || ny > 9999)
        throwError(ErrInvalidCall);
    return dateSerial(ny, nm, std::min(d, maxDay)) + time;
}

Value fnDateAdd(Interpreter &, Args a)
{
    const QString interval = str(a, 0).toLower();
    if (anyNull(a, {1, 2}))
        return Value::null();
    const double n = toDouble(plain(*a[1]));
    const double d = toDate(plain(*a[2]));
    const int64_t whole = int64_t(std::trunc(n));
    double r;
    if (interval == QLatin1String("yyyy"))
        r = addMonths(d, whole * 12);
    else if (interval == QLatin1String("q"))
        r = addMonths(d, whole * 3);
    else if (interval == QLatin1String("m"))
        r = addMonths(d, whole);
    else if (interval == QLatin1String("d") || interval == QLatin1String("y") || interval == QLatin1String("w"))
        r = d + double(whole);
    else if (interval == QLatin1String("ww"))
        r = d + double(whole) * 7;
    else if (interval == QLatin1String("h"))
        r = d + double(whole) / 24.0;
    else if (interval == QLatin1String("n"))
        r = d + double(whole) / 1440.0;
    else if (interval == QLatin1String("s"))
        r = d + double(whole) / 86400.0;
    else
        throwError(ErrInvalidCall);
    if (r < -657434 || r >= 2958466)
        throwError(ErrInvalidCall);
    return Value::date(r);
}

int64_t wholeSeconds(double serial)
{
    return int64_t(std::llround(serial * 86400.0));
}

int64_t floorDiv(int64_t a, int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

Value fnDateDiff(Interpreter &, Args a)
{
    const QString interval = str(a, 0).toLower();
    if (anyNull(a, {1, 2}))
        return Value::null();
    const double d1 = toDate(plain(*a[1]));
    const double d2 = toDate(plain(*a[2]));
    const int firstDay = firstDayArg(a, 3);
    int y1, m1, dd1, y2, m2, dd2;
    dateParts(d1, y1, m1, dd1);
    dateParts(d2, y2, m2, dd2);
    int64_t r;
    if (interval == QLatin1String("yyyy"))
        r = y2 - y1;
    else if (interval == QLatin1String("q"))
        r = (int64_t(y2) * 4 + (m2 - 1) / 3) - (int64_t(y1) * 4 + (m1 - 1) / 3);
    else if (interval == QLatin1String("m"))
        r = (int64_t(y2) * 12 + m2) - (int64_t(y1) * 12 + m1);
    else if (interval == QLatin1String("d") || interval == QLatin1String("y"))
        r = int64_t(std::floor(d2)) - int64_t(std::floor(d1));
    else if (interval == QLatin1String("w"))
        r = (int64_t(std::floor(d2)) - int64_t(std::floor(d1))) / 7;
    else if (interval == QLatin1String("ww")) {
        // Week boundaries crossed: count first-days-of-week between the dates.
        const int64_t a1 = int64_t(std::floor(d1)) - (weekdayOf(d1, firstDay) - 1);
        const int64_t a2 = int64_t(std::floor(d2)) - (weekdayOf(d2, firstDay) - 1);
        r = (a2 - a1) / 7;
    } else if (interval == QLatin1String("h"))
        r = floorDiv(wholeSeconds(d2), 3600) - floorDiv(wholeSeconds(d1), 3600);
    else if (interval == QLatin1String("n"))
        r = floorDiv(wholeSeconds(d2), 60) - floorDiv(wholeSeconds(d1), 60);
    else if (interval == QLatin1String("s"))
        r = wholeSeconds(d2) - wholeSeconds(d1);
    else
        throwError(ErrInvalidCall);
    return Value::wholeNumber(r).type() == VarType::Integer ? Value::longValue(int32_t(r)) : Value::wholeNumber(r);
}

Value fnDateSerial(Interpreter &, Args a)
{
    if (anyNull(a, {0, 1, 2}))
        throwError(ErrInvalidNull);
    int32_t y = lng(a, 0);
    if (y >= 0 && y < 30)
        y += 2000;
    else if (y >= 30 && y < 100)
        y += 1900;
    const double r = dateSerial(y, lng(a, 1), lng(a, 2));
    if (r < -657434 || r >= 2958466)
        throwError(ErrInvalidCall);
    return Value::date(r);
}

Value fnTimeSerial(Interpreter &, Args a)
{
    if (anyNull(a, {0, 1, 2}))
        throwError(ErrInvalidNull);
    double t = timeSerial(lng(a, 0), lng(a, 1), lng(a, 2));
    // Whole days carry over into the date part; the time stays positive.
    return Value::date(t);
}

Value fnDateValue(Interpreter &, Args a)
{
    if (a[0]->isNull())
        return Value::null();
    const double d = toDate(plain(*a[0]));
    return Value::date(std::trunc(d));
}

Value fnTimeValue(Interpreter &, Args a)
{
    if (a[0]->isNull())
        return Value::null();
    const double d = toDate(plain(*a[0]));
    return Value::date(std::fabs(d - std::trunc(d)));
}

const char *const kMonthNames[] = {"January", "February", "March", "April", "May", "June", "July",
                                   "August", "September", "October", "November", "December"};
const char *const kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

Value fnMonthName(Interpreter &, Args a)
{
    const int32_t m = lng(a, 0);
    if (m < 1 || m > 12)
        throwError(ErrInvalidCall);
    QString name = QString::fromLatin1(kMonthNames[m - 1]);
    if (given(a, 1) && toBool(plain(*a[1])))
        name = name.left(3);
    return Value::string(name);
}

Value fnWeekdayName(Interpreter &, Args a)
{
    const int32_t d = lng(a, 0);
    if (d < 1 || d > 7)
        throwError(ErrInvalidCall);
    const int first = firstDayArg(a, 2);
    QString name = QString::fromLatin1(kDayNames[(d - 1 + first - 1) % 7]);
    if (given(a, 1) && toBool(plain(*a[1])))
        name = name.left(3);
    return Value::string(name);
}

Value fnFormatDateTime(Interpreter &, Args a)
{
    if (a[0]->isNull())
        throwError(ErrTypeMismatch);
    const double d = toDate(plain(*a[0]));
    const int32_t format = given(a, 1) ? lng(a, 1) : 0;
    int y, m, day, h, mi, s;
    dateParts(d, y, m, day);
    timeParts(d, h, mi, s);
    switch (format) {
    case 0:
        return Value::string(formatDate(d));
    case 1:
        return Value::string(QStringLiteral("%1, %2 %3, %4")
                                 .arg(QString::fromLatin1(kDayNames[weekdayOf(d, 1) - 1]),
                                      QString::fromLatin1(kMonthNames[m - 1]))
                                 .arg(day)
                                 .arg(y));
    case 2:
        return Value::string(QStringLiteral("%1/%2/%3").arg(m).arg(day).arg(y));
    case 3:
        return Value::string(formatDate(d - std::trunc(d) == 0 ? 0 : std::fabs(d - std::trunc(d)))
                                 .replace(QStringLiteral("12/30/1899"), QStringLiteral("12:00:00 AM")));
    case 4:
        return Value::string(QStringLiteral("%1:%2").arg(h, 2, 10, QLatin1Char('0')).arg(mi, 2, 10, QLatin1Char('0')));
    default:
        throwError(ErrInvalidCall);
    }
}

Value fnFormatNumber(Interpreter &, Args a)
{
    if (a[0]->isNull())
        throwError(ErrTypeMismatch);
    double d = toDouble(plain(*a[0]));
    int32_t digits = given(a, 1) ? lng(a, 1) : -1;
    if (digits == -1)
        digits = 2;
    if (digits < 0 || digits > 255)
        throwError(ErrInvalidCall);
    auto tristate = [&](size_t i, bool byDefault) {
        if (!given(a, i))
            return byDefault;
        const int32_t t = lng(a, i);
        return t == -2 ? byDefault : t != 0;
    };
    const bool leadingDigit = tristate(2, true);
    const bool parens = tristate(3, false);
    const bool group = tristate(4, true);
    const double scale = std::pow(10.0, std::min(digits, 15));
    d = std::round(d * scale) / scale;   // half away from zero, as number formatting does
    const bool negative = d < 0;
    QString text = QString::number(std::fabs(d), 'f', digits);
    QString intPart = text.section(QLatin1Char('.'), 0, 0);
    const QString frac = text.contains(QLatin1Char('.')) ? text.section(QLatin1Char('.'), 1) : QString();
    if (group)
        for (qsizetype i = intPart.size() - 3; i > 0; i -= 3)
            intPart.insert(i, QLatin1Char(','));
    if (intPart == QLatin1String("0") && !leadingDigit && digits > 0)
        intPart.clear();
    QString out = intPart;
    if (digits > 0)
        out += QLatin1Char('.') + frac;
    const bool isZero = std::fabs(d) == 0;
    if (negative && !isZero)
        out = parens ? QLatin1Char('(') + out + QLatin1Char(')') : QLatin1Char('-') + out;
    return Value::string(out);
}

// ---- objects, code and dialogs ----

Value fnCreateObject(Interpreter &in, Args a)
{
    const QString progId = str(a, 0);
    // Built into the language, whatever classes the script or registry have.
    if (progId.compare(QLatin1String("VBScript.RegExp"), Qt::CaseInsensitive) == 0)
        return Value::object(new RegExpObject);
    if (!in.objectFactory)
        throwError(ErrCannotCreate, progId);
    Value v = in.objectFactory(progId);
    if (!v.isObject() || !v.obj())
        throwError(ErrCannotCreate, progId);
    return v;
}

// GetRef: a procedure as an object whose default member calls it, for
// handlers that natives call later.
class ProcRef final : public Object
{
public:
    ProcRef(std::shared_ptr<Interpreter *> in, const ProcDecl *proc) : m_in(std::move(in)), m_proc(proc) {}
    QString typeName() const override { return QStringLiteral("Object"); }
    int memberId(const QString &) override { return kNoMember; }
    Value invoke(int id, Invoke kind, Args args) override
    {
        if (!*m_in)
            throwError(ErrObjectRequired);
        if (id != kDefaultMember || kind != Invoke::Get)
            throwError(ErrNoMember);
        return (*m_in)->callProc(m_proc, args, nullptr);
    }

private:
    std::shared_ptr<Interpreter *> m_in;
    const ProcDecl *m_proc;
};

// The code argument of Eval, Execute and GetRef: text only.
QString codeText(Args a)
{
    const Value v = plain(*a[0]);
    if (!v.isString())
        throwError(ErrTypeMismatch);
    return v.str();
}

Value fnGetRef(Interpreter &in, Args a)
{
    const QString name = codeText(a);
    const ProcDecl *p = in.findProc(name.toLower());
    if (!p)
        throwError(ErrInvalidCall, name);
    return Value::object(new ProcRef(in.selfToken(), p));
}

Value fnEval(Interpreter &in, Args a)
{
    // Eval of Null or Empty gives them back; numbers evaluate as their text.
    const Value v = plain(*a[0]);
    if (v.isNull() || v.isEmpty())
        return v;
    return in.evalText(toStr(v));
}

Value fnExecute(Interpreter &in, Args a)
{
    in.executeText(codeText(a), false);
    return Value();
}

Value fnExecuteGlobal(Interpreter &in, Args a)
{
    in.executeText(codeText(a), true);
    return Value();
}

// Escape/Unescape: the %XX and %uXXXX forms of text.
Value fnEscape(Interpreter &, Args a)
{
    if (a[0]->isNull())
        return Value::null();
    const QString s = str(a, 0);
    static const QString plainChars = QStringLiteral("@*_+-./");
    QString out;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if ((u < 128 && QChar(u).isLetterOrNumber()) || plainChars.contains(c))
            out += c;
        else if (u < 256)
            out += QLatin1Char('%') + QString::number(uint(u), 16).rightJustified(2, QLatin1Char('0')).toUpper();
        else
            out += QStringLiteral("%u") + QString::number(uint(u), 16).rightJustified(4, QLatin1Char('0')).toUpper();
    }
    return checkedString(out);
}

Value fnUnescape(Interpreter &, Args a)
{
    if (a[0]->isNull())
        return Value::null();
    const QString s = str(a, 0);
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('%')) {
            bool ok = false;
            if (i + 5 < s.size() && s[i + 1] == QLatin1Char('u')) {
                const uint u = s.mid(i + 2, 4).toUInt(&ok, 16);
                if (ok && s.mid(i + 2, 4).size() == 4) {
                    out += QChar(char16_t(u));
                    i += 5;
                    continue;
                }
            }
            if (i + 2 < s.size()) {
                const uint u = s.mid(i + 1, 2).toUInt(&ok, 16);
                if (ok) {
                    out += QChar(char16_t(u));
                    i += 2;
                    continue;
                }
            }
        }
        out += s[i];
    }
    return Value::string(out);
}

Value fnGetLocale(Interpreter &in, Args)
{
    return Value::longValue(in.locale);
}

// Number and date text stay in the US form whatever the locale (see README).
Value fnSetLocale(Interpreter &in, Args a)
{
    const int32_t old = in.locale;
    if (given(a, 0)) {
        const Value v = plain(*a[0]);
        if (v.isString()) {
            const QString tag = v.str().trimmed().toLower();
            if (tag == QLatin1String("en-us") || tag.isEmpty())
                in.locale = 1033;
            else
                throwError(ErrInvalidCall);
        } else {
            const int32_t id = toLong(v);
            in.locale = id == 0 ? 1033 : id;
        }
    }
    return Value::longValue(old);
}

Value fnStop(Interpreter &, Args)
{
    return Value();   // no debugger to stop in
}

Value fnMsgBox(Interpreter &in, Args a)
{
    const QString prompt = a[0]->isNull() ? QString() : str(a, 0);
    const int32_t buttons = given(a, 1) ? lng(a, 1) : 0;
    const QString title = given(a, 2) ? str(a, 2) : QStringLiteral("VBScript");
    if (!in.dialogs.messageBox)
        return Value::integer(1);
    return Value::integer(int16_t(in.dialogs.messageBox(prompt, buttons, title)));
}

Value fnInputBox(Interpreter &in, Args a)
{
    const QString prompt = str(a, 0);
    const QString title = given(a, 1) ? str(a, 1) : QStringLiteral("VBScript");
    const QString def = given(a, 2) ? str(a, 2) : QString();
    if (!in.dialogs.inputBox)
        return Value();
    const std::optional<QString> answer = in.dialogs.inputBox(prompt, title, def);
    return answer ? Value::string(*answer) : Value();
}

Value fnRGB(Interpreter &, Args a)
{
    auto part = [&](size_t i) {
        const int32_t v = lng(a, i);
        if (v < 0)
            throwError(ErrInvalidCall);
        return std::min(v, 255);
    };
    return Value::longValue(part(0) + part(1) * 256 + part(2) * 65536);
}

Value fnScriptEngine(Interpreter &, Args) { return Value::string(QStringLiteral("VBScript")); }
Value fnMajor(Interpreter &, Args) { return Value::longValue(5); }
Value fnMinor(Interpreter &, Args) { return Value::longValue(8); }
Value fnBuild(Interpreter &, Args) { return Value::longValue(1); }

const BuiltinInfo kBuiltins[] = {
    {"len", 1, 1, fnLen, true}, {"left", 2, 2, fnLeft, true}, {"right", 2, 2, fnRight, true},
    {"mid", 2, 3, fnMid, true}, {"instr", 2, 4, fnInStr, true}, {"instrrev", 2, 4, fnInStrRev, true},
    {"replace", 3, 6, fnReplace, true}, {"ucase", 1, 1, fnUCase, true}, {"lcase", 1, 1, fnLCase, true},
    {"trim", 1, 1, fnTrim, true}, {"ltrim", 1, 1, fnLTrim, true}, {"rtrim", 1, 1, fnRTrim, true},
    {"space", 1, 1, fnSpace, true}, {"string", 2, 2, fnString, true}, {"strcomp", 2, 3, fnStrComp, true},
    {"strreverse", 1, 1, fnStrReverse, true}, {"split", 1, 4, fnSplit, true}, {"join", 1, 2, fnJoin, true},
    {"filter", 2, 4, fnFilter, true}, {"chr", 1, 1, fnChr, true}, {"chrw", 1, 1, fnChrW, true},
    {"asc", 1, 1, fnAsc, true}, {"ascw", 1, 1, fnAscW, true},
    {"cstr", 1, 1, fnCStr, true}, {"cint", 1, 1, fnCInt, true}, {"clng", 1, 1, fnCLng, true},
    {"cdbl", 1, 1, fnCDbl, true}, {"csng", 1, 1, fnCSng, true}, {"cbool", 1, 1, fnCBool, true},
    {"cbyte", 1, 1, fnCByte, true}, {"cdate", 1, 1, fnCDate, true}, {"hex", 1, 1, fnHex, true},
    {"oct", 1, 1, fnOct, true}, {"fix", 1, 1, fnFix, true}, {"int", 1, 1, fnInt, true},
    {"round", 1, 2, fnRound, true}, {"abs", 1, 1, fnAbs, true}, {"sgn", 1, 1, fnSgn, true},
    {"sqr", 1, 1, fnSqr, true}, {"exp", 1, 1, fnExp, true}, {"log", 1, 1, fnLog, true},
    {"sin", 1, 1, fnSin, true}, {"cos", 1, 1, fnCos, true}, {"tan", 1, 1, fnTan, true},
    {"atn", 1, 1, fnAtn, true}, {"rnd", 0, 1, fnRnd, true}, {"randomize", 0, 1, fnRandomize, true},
    {"isarray", 1, 1, fnIsArray, true}, {"isempty", 1, 1, fnIsEmpty, true}, {"isnull", 1, 1, fnIsNull, true},
    {"isnumeric", 1, 1, fnIsNumeric, true}, {"isobject", 1, 1, fnIsObject, true}, {"isdate", 1, 1, fnIsDate, true},
    {"typename", 1, 1, fnTypeName, true}, {"vartype", 1, 1, fnVarType, true},
    {"array", 0, 1 << 20, fnArray, true}, {"ubound", 1, 2, fnUBound, true}, {"lbound", 1, 2, fnLBound, true},
    {"now", 0, 0, fnNow, true}, {"date", 0, 0, fnDate, true}, {"time", 0, 0, fnTime, true},
    {"timer", 0, 0, fnTimer, true},
    {"year", 1, 1, datePart<0>, true}, {"month", 1, 1, datePart<1>, true}, {"day", 1, 1, datePart<2>, true},
    {"hour", 1, 1, datePart<3>, true}, {"minute", 1, 1, datePart<4>, true}, {"second", 1, 1, datePart<5>, true},
    {"weekday", 1, 2, fnWeekday, true}, {"dateadd", 3, 3, fnDateAdd, true}, {"datediff", 3, 5, fnDateDiff, true},
    {"dateserial", 3, 3, fnDateSerial, true}, {"timeserial", 3, 3, fnTimeSerial, true},
    {"datevalue", 1, 1, fnDateValue, true}, {"timevalue", 1, 1, fnTimeValue, true},
    {"monthname", 1, 2, fnMonthName, true}, {"weekdayname", 1, 3, fnWeekdayName, true},
    {"formatdatetime", 1, 2, fnFormatDateTime, true}, {"formatnumber", 1, 5, fnFormatNumber, true},
    {"createobject", 1, 2, fnCreateObject, false}, {"eval", 1, 1, fnEval, false},
    {"getref", 1, 1, fnGetRef, true}, {"stop", 0, 0, fnStop, true},
    {"escape", 1, 1, fnEscape, true}, {"unescape", 1, 1, fnUnescape, true},
    {"getlocale", 0, 0, fnGetLocale, true}, {"setlocale", 0, 1, fnSetLocale, false},
    {"execute", 1, 1, fnExecute, false}, {"executeglobal", 1, 1, fnExecuteGlobal, false},
    {"msgbox", 1, 5, fnMsgBox, false}, {"inputbox", 1, 7, fnInputBox, false}, {"rgb", 3, 3, fnRGB, true},
    {"scriptengine", 0, 0, fnScriptEngine, true}, {"scriptenginemajorversion", 0, 0, fnMajor, true},
    {"scriptengineminorversion", 0, 0, fnMinor, true}, {"scriptenginebuildversion", 0, 0, fnBuild, true},
};

} // namespace

int findBuiltin(const QString &lname)
{
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        for (int i = 0; i < int(std::size(kBuiltins)); ++i)
            h.insert(QString::fromLatin1(kBuiltins[i].name), i);
        return h;
    }();
    return index.value(lname, -1);
}

const BuiltinInfo &builtinAt(int index)
{
    return kBuiltins[index];
}

bool findBuiltinConstant(const QString &lname, Value &out)
{
    static const QHash<QString, Value> constants = [] {
        QHash<QString, Value> c;
        auto num = [&](const char *name, int32_t v) { c.insert(QString::fromLatin1(name), Value::wholeNumber(v)); };
        auto text = [&](const char *name, const QString &v) { c.insert(QString::fromLatin1(name), Value::string(v)); };
        text("vbcrlf", QStringLiteral("\r\n"));
        text("vbnewline", QStringLiteral("\r\n"));
        text("vbcr", QStringLiteral("\r"));
        text("vblf", QStringLiteral("\n"));
        text("vbtab", QStringLiteral("\t"));
        text("vbnullstring", QString());
        text("vbnullchar", QString(QChar(0)));
        text("vbformfeed", QStringLiteral("\f"));
        text("vbverticaltab", QStringLiteral("\v"));
        text("vbback", QStringLiteral("\b"));
        c.insert(QStringLiteral("vbtrue"), Value::integer(-1));
        c.insert(QStringLiteral("vbfalse"), Value::integer(0));
        num("vbusedefault", -2);
        num("vbbinarycompare", 0); num("vbtextcompare", 1); num("vbdatabasecompare", 2);
        num("vbokonly", 0); num("vbokcancel", 1); num("vbabortretryignore", 2); num("vbyesnocancel", 3);
        num("vbyesno", 4); num("vbretrycancel", 5); num("vbcritical", 16); num("vbquestion", 32);
        num("vbexclamation", 48); num("vbinformation", 64); num("vbdefaultbutton1", 0);
        num("vbdefaultbutton2", 256); num("vbdefaultbutton3", 512); num("vbdefaultbutton4", 768);
        num("vbapplicationmodal", 0); num("vbsystemmodal", 4096);
        num("vbok", 1); num("vbcancel", 2); num("vbabort", 3); num("vbretry", 4); num("vbignore", 5);
        num("vbyes", 6); num("vbno", 7);
        num("vbusesystemdayofweek", 0); num("vbsunday", 1); num("vbmonday", 2); num("vbtuesday", 3);
        num("vbwednesday", 4); num("vbthursday", 5); num("vbfriday", 6); num("vbsaturday", 7);
        num("vbusesystem", 0); num("vbfirstjan1", 1); num("vbfirstfourdays", 2); num("vbfirstfullweek", 3);
        num("vbgeneraldate", 0); num("vblongdate", 1); num("vbshortdate", 2); num("vblongtime", 3);
        num("vbshorttime", 4);
        num("vbempty", 0); num("vbnull", 1); num("vbinteger", 2); num("vblong", 3); num("vbsingle", 4);
        num("vbdouble", 5); num("vbcurrency", 6); num("vbdate", 7); num("vbstring", 8); num("vbobject", 9);
        num("vberror", 10); num("vbboolean", 11); num("vbvariant", 12); num("vbdataobject", 13);
        num("vbdecimal", 14); num("vbbyte", 17); num("vbarray", 8192);
        c.insert(QStringLiteral("vbobjecterror"), Value::longValue(int32_t(0x80040000u)));
        auto colour = [&](const char *name, int32_t v) { c.insert(QString::fromLatin1(name), Value::longValue(v)); };
        colour("vbblack", 0); colour("vbred", 255); colour("vbgreen", 65280); colour("vbblue", 16711680);
        colour("vbwhite", 16777215); colour("vbyellow", 65535); colour("vbmagenta", 16711935);
        colour("vbcyan", 16776960);
        num("vbmsgboxhelpbutton", 16384); num("vbmsgboxsetforeground", 65536); num("vbmsgboxright", 524288);
        num("vbmsgboxrtlreading", 1048576);
        return c;
    }();
    auto it = constants.find(lname);
    if (it == constants.end())
        return false;
    out = *it;
    return true;
}

} // namespace lmf::vbscript
