// Conversions between the variant subtypes, and their names.
#include "value.h"

#include "errors.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace lmf::vbscript {

// Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. toLong, toInt, toByte and
// toCurrency all round through here before their range checks.
double roundHalfEven(double d)
{
    return std::nearbyint(d);   // the default rounding mode rounds halves to even
}

Value defaultValue(const Value &v)
{
    if (!v.isObject())
        return v;
    Object *o = v.obj();
    // An object variant can hold a null pointer (Nothing), which has no member to read.
    if (!o)
        throwError(ErrObjectNotSet);
    Value r = o->invoke(Object::kDefaultMember, Invoke::Get, {});
    if (r.isObject())
        throwError(ErrNoMember);
    return r;
}

// The common path to a number for the other conversions. True counts as -1, Empty as 0, Null is an
// error, and an object is converted through its default member.
double toDouble(const Value &v)
{
    switch (v.type()) {
    case VarType::Empty: return 0;
    case VarType::Null: throwError(ErrInvalidNull);
    case VarType::Boolean: return v.boolValue() ? -1 : 0;
    case VarType::Integer: return v.intValue();
    case VarType::Long: return v.longValue();
    case VarType::Byte: return v.byteValue();
    case VarType::Single: return v.singleValue();
    case VarType::Double:
    case VarType::Date:
        return v.doubleValue();
    case VarType::Currency:
        // Currency is held as a scaled integer, so dividing by the scale gives back the amount.
        return double(v.currencyValue()) / double(kCurrencyScale);
    case VarType::String: {
        double d;
        if (parseNumber(v.str(), d))
            return d;
        throwError(ErrTypeMismatch);
    }
    case VarType::Object:
        return toDouble(defaultValue(v));
    default:
        throwError(ErrTypeMismatch);
    }
}

int32_t toLong(const Value &v)
{
    switch (v.type()) {
    case VarType::Integer: return v.intValue();
    case VarType::Long: return v.longValue();
    case VarType::Byte: return v.byteValue();
    case VarType::Boolean: return v.boolValue() ? -1 : 0;
    case VarType::Empty: return 0;
    default: break;
    }
    const double d = roundHalfEven(toDouble(v));
    // Written as a negated range test so that NaN, which fails every comparison, is refused too.
    // The check follows the rounding: 2147483647.4 becomes 2147483647 and passes, while
    // 2147483647.5 rounds to 2147483648 and overflows.
    if (!(d >= -2147483648.0 && d <= 2147483647.0))
        throwError(ErrOverflow);
    return int32_t(d);
}

int16_t toInt(const Value &v)
{
    const double d = roundHalfEven(toDouble(v));
    // Tested after rounding, so 32767.5 becomes 32768 and overflows while 32767.4 is accepted.
    if (!(d >= -32768.0 && d <= 32767.0))
        throwError(ErrOverflow);
    return int16_t(d);
}

uint8_t toByte(const Value &v)
{
    const double d = roundHalfEven(toDouble(v));
    // Rounding comes first here as well: -0.5 rounds to zero and passes, 255.5 rounds to 256 and
    // overflows.
    if (!(d >= 0 && d <= 255.0))
        throwError(ErrOverflow);
    return uint8_t(d);
}

// Plain decimal text ("-12.34567") read exactly, so that amounts past
// double's 15 digits keep every digit; false for other forms.
static bool parseDecimalCurrency(const QString &text, int64_t &out)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        negative = t[i++] == QLatin1Char('-');
    // Counts ten-thousandths, the unit of the result. The 128-bit width leaves room to detect
    // values too large for 64 bits instead of wrapping.
    __int128 units = 0;
    int fractionDigits = 0;
    int digits = 0;
    bool point = false;
    int firstDropped = -1;   // the fifth decimal, for rounding
    bool restNonZero = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == QLatin1Char('.') && !point) {
            point = true;
            continue;
        }
        if (c.unicode() < '0' || c.unicode() > '9')
            return false;
        const int d = c.unicode() - '0';
        ++digits;
        // Decimals past the fourth never enter units. The first of them is kept, and for the rest
        // only whether one was non-zero, which is all the rounding below needs.
        if (point && fractionDigits >= 4) {
            if (firstDropped < 0)
                firstDropped = d;
            else if (d)
                restNonZero = true;
            continue;
        }
        units = units * 10 + d;
        if (point)
            ++fractionDigits;
        // Bounding the value inside the loop keeps long digit strings from overflowing the 128-bit
        // integer. The limit lies far above the 64-bit range, so no valid amount is refused here.
        if (units > (__int128(1) << 70))
            throwError(ErrOverflow);
    }
    if (digits == 0)
        return false;
    // Pads to four decimals, so "1.5" goes from 15 to 15000.
    for (; fractionDigits < 4; ++fractionDigits)
        units *= 10;
    // Half to even on the dropped digits: "1.00005" stays 10000, "1.00015" goes from 10001 to
    // 10002, and "1.000051" is above the half and becomes 10001. The sign is applied afterwards,
    // so negative amounts round the same way.
    if (firstDropped > 5 || (firstDropped == 5 && (restNonZero || (units & 1))))
        ++units;
    if (negative)
        units = -units;
    if (units > std::numeric_limits<int64_t>::max() || units < std::numeric_limits<int64_t>::min())
        throwError(ErrOverflow);
    out = int64_t(units);
    return true;
}

// Whole numbers and plain decimal text are scaled in integer arithmetic and stay exact. Other
// forms, such as text with an exponent, fall through to the conversion by way of double.
int64_t toCurrency(const Value &v)
{
    switch (v.type()) {
    case VarType::Currency: return v.currencyValue();
    case VarType::Integer: return int64_t(v.intValue()) * kCurrencyScale;
    case VarType::Long: return int64_t(v.longValue()) * kCurrencyScale;
    case VarType::Byte: return int64_t(v.byteValue()) * kCurrencyScale;
    case VarType::Boolean: return v.boolValue() ? -kCurrencyScale : 0;
    case VarType::Empty: return 0;
    case VarType::String: {
        int64_t exact;
        if (parseDecimalCurrency(v.str(), exact))
            return exact;
        break;
    }
    default:
        break;
    }
    const double scaled = roundHalfEven(toDouble(v) * double(kCurrencyScale));
    // The upper bound is exclusive because 9223372036854775808 is one more than int64_t can hold,
    // and its largest value has no exact double.
    if (!(scaled >= -9223372036854775808.0 && scaled < 9223372036854775808.0))
        throwError(ErrOverflow);
    return int64_t(scaled);
}

// Text may be a truth word in either case, with or without # signs, or else a number, where
// non-zero means true. Other text is a type mismatch.
bool toBool(const Value &v)
{
    switch (v.type()) {
    case VarType::Empty: return false;
    case VarType::Null: throwError(ErrInvalidNull);
    case VarType::Boolean: return v.boolValue();
    case VarType::String: {
        const QString t = v.str().trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
            || t.compare(QLatin1String("#true#"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0
            || t.compare(QLatin1String("#false#"), Qt::CaseInsensitive) == 0)
            return false;
        double d;
        if (parseNumber(t, d))
            return d != 0;
        throwError(ErrTypeMismatch);
    }
    default:
        return toDouble(v) != 0;
    }
}

double toDate(const Value &v)
{
    switch (v.type()) {
    case VarType::Date:
        return v.doubleValue();
    case VarType::String: {
        double d;
        // Text is tried as a date first and only then as a number, which is taken as the serial
        // itself. No range check is made here; checkedDate does that.
        if (parseDate(v.str(), d))
            return d;
        if (parseNumber(v.str(), d))
            return d;
        throwError(ErrTypeMismatch);
    }
    case VarType::Null:
        throwError(ErrInvalidNull);
    default:
        return toDouble(v);
    }
}

Value checkedDate(double serial)
{
    // Half-open, so a time within the last day, such as 2958465.75, still passes; NaN is refused.
    if (!(serial >= -657434.0 && serial < 2958466.0))
        throwError(ErrOverflow);
    return Value::date(serial);
}

QString toStr(const Value &v)
{
    switch (v.type()) {
    case VarType::Empty: return QString();
    case VarType::Null: throwError(ErrInvalidNull);
    case VarType::Boolean: return v.boolValue() ? QStringLiteral("True") : QStringLiteral("False");
    case VarType::Integer: return QString::number(v.intValue());
    case VarType::Long: return QString::number(v.longValue());
    case VarType::Byte: return QString::number(v.byteValue());
    case VarType::Single: return formatDouble(v.singleValue(), 7);
    case VarType::Double:
        return formatDouble(v.doubleValue());
    case VarType::Currency:
        return formatCurrencyValue(v.currencyValue());
    case VarType::Date: return formatDate(v.doubleValue());
    case VarType::String: return v.str();
    case VarType::Object: return toStr(defaultValue(v));
    default: throwError(ErrTypeMismatch);
    }
}

bool isNumericValue(const Value &v)
{
    switch (v.type()) {
    case VarType::Empty:
        return true;
    case VarType::String: {
        double d;
        return parseNumber(v.str(), d);
    }
    case VarType::Date:
        return false;
    default:
        return v.isNumeric();
    }
}

QString typeName(const Value &v)
{
    switch (v.type()) {
    case VarType::Empty: return QStringLiteral("Empty");
    case VarType::Null: return QStringLiteral("Null");
    case VarType::Integer: return QStringLiteral("Integer");
    case VarType::Long: return QStringLiteral("Long");
    case VarType::Single: return QStringLiteral("Single");
    case VarType::Double: return QStringLiteral("Double");
    case VarType::Currency: return QStringLiteral("Currency");
    case VarType::Date: return QStringLiteral("Date");
    case VarType::String: return QStringLiteral("String");
    case VarType::Boolean: return QStringLiteral("Boolean");
    case VarType::Byte: return QStringLiteral("Byte");
    case VarType::Error: return QStringLiteral("Error");
    case VarType::Array: return QStringLiteral("Variant()");
    // An object reports its own type name, and a null object pointer reports Nothing.
    case VarType::Object: return v.obj() ? v.obj()->typeName() : QStringLiteral("Nothing");
    default: return QStringLiteral("Unknown");
    }
}

int varTypeNumber(const Value &v)
{
    // An array's number is the array code plus the code of its Variant elements, matching the name
    // Variant() given by typeName.
    if (v.isArray())
        return int(VarType::Array) + int(VarType::Variant);
    return int(v.type());
}

} // namespace lmf::vbscript
