// Built-in conversions, arithmetic, type tests, arrays and number text.
#include "builtins.h"
#include <QTime>

#include <cmath>
#include <cstring>
#include <limits>

namespace lmf::vbscript {

namespace {

using namespace builtin;

// ---- conversions ----

Value fnCStr(Interpreter &, Args a) { return Value::string(toStr(notNull(a))); }
// The conversions pass their argument through notNull, unlike Hex, Int, Round, Abs and Sgn, which
// test for Null themselves and hand it back as the result.
Value fnCInt(Interpreter &, Args a) { return Value::integer(toInt(notNull(a))); }
Value fnCLng(Interpreter &, Args a) { return Value::longValue(toLong(notNull(a))); }
Value fnCByte(Interpreter &, Args a)
{
    const Value v = notNull(a);
    // True is all bits set: 255 as a Byte.
    if (v.type() == VarType::Boolean)
        return Value::byteValue(v.boolValue() ? 255 : 0);
    // Booleans have already returned, so True never reaches toByte.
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
    // The range is tested while the value is still a double, because a float could no longer show
    // the original size. Taking the absolute value covers both signs.
    if (std::fabs(d) > 3.402823466e38)
        throwError(ErrOverflow);
    return Value::single(float(d));
}

Value fnCCur(Interpreter &, Args a)
{
    return Value::currency(toCurrency(notNull(a)));
}

Value fnCDate(Interpreter &, Args a)
{
    return checkedDate(toDate(notNull(a)));
}

// Shared by Hex and Oct. Negative numbers are shown as their two's complement bit pattern, and the
// argument's type decides whether that pattern is 16 or 32 bits wide: an Integer -1 gives FFFF in
// hex, a Long -1 gives FFFFFFFF.
Value radixText(Args a, int radix)
{
    if (a[0]->isNull())
        return Value::null();
    const Value v = plain(*a[0]);
    const int32_t n = toLong(v);
    uint32_t bits;
    const bool small = v.type() == VarType::Integer || v.type() == VarType::Byte || v.type() == VarType::Boolean
                       || v.isEmpty();
    // Types other than Long, such as Double or String, also use 16 bits when the number lies from
    // -32768 to -1. A Double -1 gives FFFF, while a Double -40000 does not fit and gives FFFF63C0.
    if (small || (n >= -32768 && n < 0 && v.type() != VarType::Long))
        bits = n < 0 ? uint32_t(uint16_t(int16_t(n))) : uint32_t(n);
    else
        bits = uint32_t(n);
    return Value::string(QString::number(bits, radix).toUpper());
}

Value fnHex(Interpreter &, Args a) { return radixText(a, 16); }
Value fnOct(Interpreter &, Args a) { return radixText(a, 8); }

// Shared by Int and Fix, which differ only below zero: for -2.5 flooring gives -3 and truncating
// gives -2. Numeric types keep their own type in the result, while Boolean and Empty become
// Integer.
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
    case VarType::Currency: {
        const int64_t c = v.currencyValue();
        int64_t whole = c / kCurrencyScale;
        // Integer division in C++ cuts toward zero, so flooring needs one less when a negative
        // remainder is left. With ten-thousandths, -2.5 is held as -25000: the quotient is -2 with
        // remainder -5000, and the floor becomes -3. An exact -2 has no remainder and stays.
        if (floorIt && c % kCurrencyScale < 0)
            --whole;
        return Value::currency(whole * kCurrencyScale);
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
    // Whole numbers have no decimals to round, so they come back with their type unchanged,
    // whatever the number of places.
    if (v.type() == VarType::Integer || v.type() == VarType::Long || v.type() == VarType::Byte)
        return v;
    if (v.type() == VarType::Boolean)
        return v;
    if (v.type() == VarType::Currency) {
        if (places >= 4)
            return v;
        // Whole ten-thousandths: round exactly, half to even.
        int64_t unit = 1;
        // The unit is the size of the last kept decimal in ten-thousandths: 2 places give 100, 0
        // places give 10000.
        for (int i = places; i < 4; ++i)
            unit *= 10;
        const int64_t c = v.currencyValue();
        int64_t q = c / unit;
        const int64_t rest = c % unit;
        const int64_t twice = (rest < 0 ? -rest : rest) * 2;
        // The remainder is doubled so that the comparison with half a unit stays in integers.
        // 2.675 to 2 places is 26750 with unit 100: q is 267, twice the rest equals the unit, and
        // 267 is odd, so q becomes 268 and the result is 2.68. The direction comes from c because
        // q can be 0 and has then lost the sign, as with -0.7 to 0 places, which must become -1.
        if (twice > unit || (twice == unit && (q & 1)))
            q += c < 0 ? -1 : 1;
        return Value::currency(q * unit);
    }
    const double d = toDouble(v);
    double r;
    if (places == 0) {
        r = roundHalfEven(d);
    } else {
        // More than 15 places are treated as 15, which keeps the scale bounded for a large
        // argument.
        const double scale = std::pow(10.0, std::min(places, 15));
        // Round the scaled value first so that 2.675 stays 267.5 and ties go to even.
        const double scaled = std::round(d * scale * 1e6) / 1e6;
        r = roundHalfEven(scaled) / scale;
    }
    if (!std::isfinite(r))
        throwError(ErrOverflow);
    // Single and Date arguments get their own type back; the other types that reach this point
    // return a Double.
    if (v.type() == VarType::Single)
        return Value::single(float(r));
    if (v.type() == VarType::Date)
        return checkedDate(r);
    return Value::dbl(r);
}

Value fnAbs(Interpreter &, Args a)
{
    if (a[0]->isNull())
        return Value::null();
    const Value v = plain(*a[0]);
    switch (v.type()) {
    case VarType::Integer:
        // An Integer cannot hold 32768, so the absolute value of its lowest number widens to Long.
        return v.intValue() == -32768 ? Value::longValue(32768) : Value::integer(int16_t(std::abs(v.intValue())));
    case VarType::Long:
        // The same one step up: negating the lowest 32-bit number would overflow, so that case
        // returns a Double.
        return v.longValue() == INT32_MIN ? Value::dbl(2147483648.0) : Value::longValue(std::abs(v.longValue()));
    case VarType::Byte:
        return v;
    case VarType::Empty:
        return Value::integer(0);
    case VarType::Boolean:
        // True counts as -1, so its absolute value is 1.
        return Value::integer(v.boolValue() ? 1 : 0);
    case VarType::Single:
        return Value::single(std::fabs(v.singleValue()));
    case VarType::Currency:
        // Currency has no wider type to move to here, so its lowest value raises an overflow
        // instead.
        if (v.currencyValue() == std::numeric_limits<int64_t>::min())
            throwError(ErrOverflow);
        return Value::currency(std::abs(v.currencyValue()));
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
    // A Double overflows a little above an argument of 709, so Exp(710) ends in this error instead
    // of returning infinity.
    if (!std::isfinite(r))
        throwError(ErrOverflow);
    return Value::dbl(r);
}

Value fnLog(Interpreter &, Args a)
{
    const double d = toDouble(notNull(a));
    // Zero is refused as well as negative numbers, since its logarithm would be minus infinity.
    if (d <= 0)
        throwError(ErrInvalidCall);
    return Value::dbl(std::log(d));
}

// The trigonometric functions work in radians.
Value fnSin(Interpreter &, Args a) { return Value::dbl(std::sin(toDouble(notNull(a)))); }
Value fnCos(Interpreter &, Args a) { return Value::dbl(std::cos(toDouble(notNull(a)))); }
Value fnTan(Interpreter &, Args a) { return Value::dbl(std::tan(toDouble(notNull(a)))); }
Value fnAtn(Interpreter &, Args a) { return Value::dbl(std::atan(toDouble(notNull(a)))); }

// Rnd: the language's own 24-bit generator, so that seeded sequences repeat.
Value fnRnd(Interpreter &in, Args a)
{
    if (given(a, 0)) {
        const double n = toDouble(notNull(a));
        // Zero repeats the last number without advancing the generator. A positive or omitted
        // argument goes straight to the step below.
        if (n == 0)
            return Value::single(in.rndLast);
        if (n < 0) {
            const float f = float(n);
            uint32_t bits;
            std::memcpy(&bits, &f, sizeof bits);
            // The top byte of the float's bits is added into the low 24 bits, so sign and exponent
            // also influence the seed. For -1 the bits are BF800000 and the seed becomes 8000BF.
            // Control then falls through to the normal step, so the same negative argument gives
            // the same number each time.
            in.rndSeed = (bits + (bits >> 24)) & 0xFFFFFF;
        }
    }
    // The unsigned product may wrap at 32 bits without harm, because only the low 24 bits are
    // kept. From the starting seed 327680 the first step gives 11837123, which is about 0.7055.
    in.rndSeed = (in.rndSeed * 1140671485u + 12820163u) & 0xFFFFFF;
    // A 24-bit state fits a float exactly, and dividing by 2^24 keeps the result from 0 up to but
    // not including 1.
    in.rndLast = float(in.rndSeed) / 16777216.0f;
    return Value::single(in.rndLast);
}

// Randomize mixes the high 32 bits of the seed (a Double; without one, the
// timer as a Single) into the middle 16 bits of the generator's state.
Value fnRandomize(Interpreter &in, Args a)
{
    uint32_t bits;
    if (given(a, 0)) {
        const double seed = toDouble(notNull(a));
        uint64_t all;
        std::memcpy(&all, &seed, sizeof all);
        bits = uint32_t(all >> 32);
    } else {
        const float timer = float(QTime::currentTime().msecsSinceStartOfDay() / 1000.0);
        std::memcpy(&bits, &timer, sizeof bits);
    }
    const int32_t high = int32_t(bits);
    // The right shift copies the sign bit for negative seeds; the extra high bits this brings in
    // are removed by the final mask on the next line.
    const uint32_t mixed = (uint32_t(high & 0xFFFF) ^ uint32_t(high >> 16)) << 8;
    // The low byte of the old state survives, so the same seed repeats a sequence only if that
    // byte was the same before. Calling Rnd with a negative number first fixes it. With the
    // starting state 050000, seed 1 has high bits 3FF00000 and gives the state 3FF000.
    in.rndSeed = ((in.rndSeed & 0xFF0000FFu) | mixed) & 0xFFFFFFu;
    return Value();
}

// ---- types ----

Value fnIsArray(Interpreter &, Args a) { return Value::boolean(a[0]->isArray()); }
Value fnIsEmpty(Interpreter &, Args a) { return Value::boolean(a[0]->isEmpty()); }
Value fnIsNull(Interpreter &, Args a) { return Value::boolean(a[0]->isNull()); }
Value fnIsObject(Interpreter &, Args a) { return Value::boolean(a[0]->isObject()); }

// An object is judged by its default value, and a runtime error while fetching it means False, not
// a failed script.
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
    // Only the success of the parse matters; the parsed value is dropped. Plain numbers are not
    // dates, even though CDate may convert them.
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

// Dimensions are numbered from 1 and elements from 0, so the lower bound is 0 in each valid
// dimension and the upper is the count less one: -1 for an empty dimension. An array with no
// dimensions fails the range test for whatever number is asked.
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

// FormatNumber, FormatCurrency and FormatPercent: the same arguments
// (expression, digits, leading digit, parentheses, grouping) in the US form.
enum class NumberStyle { Number, Currency, Percent };

Value formatNumberText(Args a, NumberStyle style)
{
    if (a[0]->isNull())
        throwError(ErrTypeMismatch);
    double d = toDouble(plain(*a[0]));
    if (style == NumberStyle::Percent)
        d *= 100;
    if (!std::isfinite(d))
        throwError(ErrOverflow);
    int32_t digits = given(a, 1) ? lng(a, 1) : -1;
    // -1 asks for the default, just as leaving the argument out does.
    if (digits == -1)
        digits = 2;
    if (digits < 0 || digits > 255)
        throwError(ErrInvalidCall);
    // Reads an optional three-way setting: omitted or -2 takes the default, 0 means no, and other
    // numbers mean yes.
    auto tristate = [&](size_t i, bool byDefault) {
        if (!given(a, i))
            return byDefault;
        const int32_t t = lng(a, i);
        return t == -2 ? byDefault : t != 0;
    };
    const bool leadingDigit = tristate(2, true);
    // Negative amounts of money are written in parentheses unless told otherwise.
    const bool parens = tristate(3, style == NumberStyle::Currency);
    const bool group = tristate(4, true);
    const double scale = std::pow(10.0, std::min(digits, 15));
    d = std::round(d * scale) / scale;   // half away from zero, as number formatting does
    // The sign is read after rounding, so -0.001 with two digits has become zero and prints as
    // 0.00 with no minus sign.
    const bool negative = d < 0;
    // QString::number writes a point as the decimal separator whatever the user's locale, and the
    // splitting below relies on that.
    QString text = QString::number(std::fabs(d), 'f', digits);
    QString intPart = text.section(QLatin1Char('.'), 0, 0);
    const QString frac = text.contains(QLatin1Char('.')) ? text.section(QLatin1Char('.'), 1) : QString();
    if (group)
        for (qsizetype i = intPart.size() - 3; i > 0; i -= 3)
            intPart.insert(i, QLatin1Char(','));
    // The lone zero is dropped only when decimals follow, as in .50; without them the text would
    // be empty.
    if (intPart == QLatin1String("0") && !leadingDigit && digits > 0)
        intPart.clear();
    QString out = intPart;
    if (digits > 0)
        out += QLatin1Char('.') + frac;
    // The symbol is added before the sign, so it ends up inside: -1234.5 as currency reads
    // ($1,234.50), or -$1,234.50 when parentheses are turned off.
    if (style == NumberStyle::Currency)
        out.prepend(QLatin1Char('$'));
    else if (style == NumberStyle::Percent)
        out += QLatin1Char('%');
    const bool isZero = std::fabs(d) == 0;
    if (negative && !isZero)
        out = parens ? QLatin1Char('(') + out + QLatin1Char(')') : QLatin1Char('-') + out;
    return Value::string(out);
}

Value fnFormatNumber(Interpreter &, Args a) { return formatNumberText(a, NumberStyle::Number); }
Value fnFormatCurrency(Interpreter &, Args a) { return formatNumberText(a, NumberStyle::Currency); }
Value fnFormatPercent(Interpreter &, Args a) { return formatNumberText(a, NumberStyle::Percent); }

// The functions read their first argument without checking that it exists, so the minimum counts
// here must be enforced before a call. Optional arguments are tested with given instead. Names are
// in lower case to match the lookup. Rnd and Randomize count as pure although they change the
// generator's state, since that is not a script variable.
const BuiltinInfo kTable[] = {
    {"cstr", 1, 1, fnCStr, true},
    {"cint", 1, 1, fnCInt, true},
    {"clng", 1, 1, fnCLng, true},
    {"cdbl", 1, 1, fnCDbl, true},
    {"csng", 1, 1, fnCSng, true},
    {"cbool", 1, 1, fnCBool, true},
    {"cbyte", 1, 1, fnCByte, true},
    {"cdate", 1, 1, fnCDate, true},
    {"ccur", 1, 1, fnCCur, true},
    {"hex", 1, 1, fnHex, true},
    {"oct", 1, 1, fnOct, true},
    {"fix", 1, 1, fnFix, true},
    {"int", 1, 1, fnInt, true},
    {"round", 1, 2, fnRound, true},
    {"abs", 1, 1, fnAbs, true},
    {"sgn", 1, 1, fnSgn, true},
    {"sqr", 1, 1, fnSqr, true},
    {"exp", 1, 1, fnExp, true},
    {"log", 1, 1, fnLog, true},
    {"sin", 1, 1, fnSin, true},
    {"cos", 1, 1, fnCos, true},
    {"tan", 1, 1, fnTan, true},
    {"atn", 1, 1, fnAtn, true},
    {"rnd", 0, 1, fnRnd, true},
    {"randomize", 0, 1, fnRandomize, true},
    {"isarray", 1, 1, fnIsArray, true},
    {"isempty", 1, 1, fnIsEmpty, true},
    {"isnull", 1, 1, fnIsNull, true},
    {"isnumeric", 1, 1, fnIsNumeric, true},
    {"isobject", 1, 1, fnIsObject, true},
    {"isdate", 1, 1, fnIsDate, true},
    {"typename", 1, 1, fnTypeName, true},
    {"vartype", 1, 1, fnVarType, true},
    {"array", 0, 1 << 20, fnArray, true},
    {"ubound", 1, 2, fnUBound, true},
    {"lbound", 1, 2, fnLBound, true},
    {"formatnumber", 1, 5, fnFormatNumber, true},
    {"formatcurrency", 1, 5, fnFormatCurrency, true},
    {"formatpercent", 1, 5, fnFormatPercent, true},
};

} // namespace

// The span points at a table with static lifetime, so callers may keep it.
std::span<const BuiltinInfo> numberFunctions()
{
    return kTable;
}

} // namespace lmf::vbscript
