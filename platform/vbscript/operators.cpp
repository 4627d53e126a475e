// The language's operators: arithmetic, comparison, concatenation, logic.
#include "value.h"

#include "errors.h"

#include <cmath>
#include <limits>
#include <optional>

namespace lmf::vbscript {

namespace {

// Numeric ranks for choosing a result type.
enum Rank { RByte = 0, RInteger, RLong, RSingle, RDouble, RDate };

// The order of Rank matters: arithmetic takes the higher rank of its two operands as the result's.
// Empty and Boolean count as Integer, while text and Currency fall to RDouble.
Rank rankOf(const Value &v)
{
    switch (v.type()) {
    case VarType::Byte: return RByte;
    case VarType::Empty: case VarType::Boolean: case VarType::Integer: return RInteger;
    case VarType::Long: return RLong;
    case VarType::Single: return RSingle;
    case VarType::Date: return RDate;
    default: return RDouble;
    }
}

// The operators run their operands through this first, so the code after it meets neither objects
// nor arrays. An object stands for its default value.
Value prepare(const Value &v)
{
    if (v.isObject())
        return defaultValue(v);
    if (v.isArray())
        throwError(ErrTypeMismatch);
    return v;
}

// Gives the narrowest whole-number subtype that the rank allows and the value fits, widening
// instead of overflowing. Byte 200 + 100 becomes Integer 300, Integer 32767 + 1 becomes Long
// 32768, and a result beyond Long becomes a Double. A Long 1 + 1 stays Long, since rank is a lower
// limit.
Value integral(int64_t r, Rank rank)
{
    if (rank == RByte && r >= 0 && r <= 255)
        return Value::byteValue(uint8_t(r));
    if (rank <= RInteger && r >= -32768 && r <= 32767)
        return Value::integer(int16_t(r));
    if (r >= std::numeric_limits<int32_t>::min() && r <= std::numeric_limits<int32_t>::max())
        return Value::longValue(int32_t(r));
    return Value::dbl(double(r));
}

// Infinity and NaN become an overflow error. A Single result too large for a float is widened to
// Double, as integral widens whole numbers.
Value checkedDouble(double d, Rank rank)
{
    if (!std::isfinite(d))
        throwError(ErrOverflow);
    if (rank == RSingle) {
        if (std::fabs(d) > std::numeric_limits<float>::max())
            return Value::dbl(d);
        return Value::single(float(d));
    }
    return Value::dbl(d);
}

// Currency with Currency or a whole-number subtype stays Currency for
// + - *; with Single, Double or text it is Double, with a Date a Date.
bool keepsCurrency(const Value &v)
{
    switch (v.type()) {
    case VarType::Currency: case VarType::Integer: case VarType::Long: case VarType::Byte:
    case VarType::Boolean: case VarType::Empty:
        return true;
    default:
        return false;
    }
}

// Returns nullopt when Currency rules do not apply, for an operator such as "/" or an operand such
// as a Double, and arithmetic then goes on with doubles. Inside, the sums are done on the scaled
// integers, so no binary fraction creeps in.
std::optional<Value> currencyArithmetic(BinOp op, const Value &a, const Value &b)
{
    if (op != BinOp::Add && op != BinOp::Sub && op != BinOp::Mul)
        return std::nullopt;
    if (!keepsCurrency(a) || !keepsCurrency(b))
        return std::nullopt;
    // 128 bits, because the product of two scaled 64-bit values can exceed 64 bits before it is
    // scaled back.
    const __int128 x = toCurrency(a), y = toCurrency(b);
    __int128 r;
    if (op == BinOp::Add) {
        r = x + y;
    } else if (op == BinOp::Sub) {
        r = x - y;
    } else {
        // Both are scaled: divide once, rounding the dropped part half to even.
        const __int128 p = x * y;
        r = p / kCurrencyScale;
        const __int128 rest = p % kCurrencyScale;
        // With a scale of 10000, 0.0003 * 0.5 is 3 * 5000 = 15000: r is 1 and the rest 5000 is an
        // exact half, so odd r goes up to 2. For 0.0001 * 0.5, r is 0, already even, and stays.
        // The sign is taken from p because r may have been cut to 0 and lost it.
        const __int128 twice = (rest < 0 ? -rest : rest) * 2;
        if (twice > kCurrencyScale || (twice == kCurrencyScale && (r & 1)))
            r += p < 0 ? -1 : 1;
    }
    // Tested while still 128 bits wide; after the cast an overflow could no longer be seen.
    if (r > std::numeric_limits<int64_t>::max() || r < std::numeric_limits<int64_t>::min())
        throwError(ErrOverflow);
    return Value::currency(int64_t(r));
}

// The order of the tests decides the result: Null wins over everything, then text joining, then
// Currency, then dates, whole numbers and floating point.
Value arithmetic(BinOp op, const Value &a0, const Value &b0)
{
    const Value a = prepare(a0);
    const Value b = prepare(b0);
    if (a.isNull() || b.isNull())
        return Value::null();
    // Two strings, or a string and Empty, are joined: "1" + "2" is "12". A string with a number
    // falls through and is added as a Double, so "1" + 2 is 3.
    if (op == BinOp::Add) {
        if (a.isString() && (b.isString() || b.isEmpty()))
            return concat(a, b);
        if (b.isString() && a.isEmpty())
            return concat(a, b);
    }
    if (a.type() == VarType::Currency || b.type() == VarType::Currency) {
        if (auto r = currencyArithmetic(op, a, b))
            return *r;
    }
    Rank ra = rankOf(a), rb = rankOf(b);
    if (a.isString())
        ra = RDouble;
    if (b.isString())
        rb = RDouble;
    const double x = toDouble(a);
    const double y = toDouble(b);
    switch (op) {
    case BinOp::Add:
    case BinOp::Sub:
    case BinOp::Mul: {
        if (ra == RDate || rb == RDate) {
            double r = op == BinOp::Add ? x + y : op == BinOp::Sub ? x - y : x * y;
            // The difference of two dates is a number of days, not a date. A date plus or minus a
            // number is a date again, and a product with a date is a Double.
            if (op == BinOp::Sub && ra == RDate && rb == RDate)
                return Value::dbl(r);
            if (op == BinOp::Mul)
                return checkedDouble(r, RDouble);
            return checkedDate(r);
        }
        const Rank rank = std::max(ra, rb);
        if (rank <= RLong) {
            // Both operands fit in 32 bits here, so their doubles are exact and even the largest
            // product, 2^62, fits int64_t.
            const int64_t ix = int64_t(x), iy = int64_t(y);
            const int64_t r = op == BinOp::Add ? ix + iy : op == BinOp::Sub ? ix - iy : ix * iy;
            return integral(r, rank);
        }
        const double r = op == BinOp::Add ? x + y : op == BinOp::Sub ? x - y : x * y;
        return checkedDouble(r, rank);
    }
    case BinOp::Div: {
        // 0 / 0 reports overflow; any other number divided by 0 reports division by zero.
        if (y == 0)
            throwError(x == 0 ? ErrOverflow : ErrDivisionByZero);
        // The quotient is Single when at least one operand is Single and neither ranks higher. Two
        // Integers give a Double, so 1 / 2 is 0.5.
        const Rank rank = std::max(ra, rb) == RSingle && ra <= RSingle && rb <= RSingle ? RSingle : RDouble;
        return checkedDouble(x / y, rank);
    }
    case BinOp::IntDiv:
    case BinOp::Mod: {
        const int64_t ix = toLong(a), iy = toLong(b);
        if (iy == 0)
            throwError(ErrDivisionByZero);
        const int64_t r = op == BinOp::IntDiv ? ix / iy : ix % iy;
        const Rank rank = (ra <= RInteger && rb <= RInteger) ? std::max(ra, rb) : RLong;
        return integral(r, rank);
    }
    case BinOp::Pow: {
        const double r = std::pow(x, y);
        // A negative base with a fractional exponent, such as (-8) ^ 0.5, gives NaN and is an
        // invalid call. Infinity, as from 0 ^ -1, is left to checkedDouble and reported as
        // overflow.
        if (std::isnan(r))
            throwError(ErrInvalidCall);
        return checkedDouble(r, RDouble);
    }
    default:
        throwError(ErrTypeMismatch);
    }
}

// One set of bitwise rules serves both logic and bit masks, because True is -1, all bits set, and
// False is 0.
Value logical(BinOp op, const Value &a0, const Value &b0)
{
    const Value a = prepare(a0);
    const Value b = prepare(b0);
    const bool boolResult = (a.type() == VarType::Boolean || a.isNull()) && (b.type() == VarType::Boolean || b.isNull());
    // Picks the result subtype: Boolean if both sides were Boolean or Null, Integer if both are
    // small numbers, otherwise Long. A string or Empty on either side forces Long.
    auto make = [&](int64_t r, const Value &x, const Value &y) -> Value {
        if (boolResult)
            return Value::boolean(r != 0);
        // Empty counts as a Long here: "Empty And Empty" is a Long.
        const Rank rank = (x.isNull() || rankOf(x) <= RInteger) && (y.isNull() || rankOf(y) <= RInteger) && !x.isString()
                                  && !y.isString() && !x.isEmpty() && !y.isEmpty()
                              ? RInteger
                              : RLong;
        return integral(rank == RInteger ? int16_t(r) : int32_t(r), rank);
    };
    // The words true and false, in any case and with spaces around them, count as their Boolean
    // values before text is tried as a number.
    auto asLong = [](const Value &v) -> int32_t {
        if (v.isString()) {
            const QString t = v.str().trimmed();
            if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                return -1;
            if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
                return 0;
        }
        return toLong(v);
    };
    // One Null leaves the result Null unless the other side settles it alone: 0 And Null is 0, and
    // -1 Or Null is -1. 5 Or Null stays Null, because the bits not set in 5 remain unknown.
    if (a.isNull() || b.isNull()) {
        if (a.isNull() && b.isNull())
            return Value::null();
        const bool aNull = a.isNull();
        const int32_t other = asLong(aNull ? b : a);
        switch (op) {
        case BinOp::And:
            return other == 0 ? make(0, a, b) : Value::null();
        case BinOp::Or:
            return other == -1 ? make(-1, a, b) : Value::null();
        case BinOp::Imp:
            // Imp is not symmetric: Null Imp y is settled by y = -1, while x Imp Null is settled
            // by x = 0.
            if (aNull)
                return other == -1 ? make(-1, a, b) : Value::null();
            return other == 0 ? make(-1, a, b) : Value::null();
        default:
            return Value::null();
        }
    }
    const int32_t x = asLong(a), y = asLong(b);
    int32_t r = 0;
    switch (op) {
    case BinOp::And: r = x & y; break;
    case BinOp::Or: r = x | y; break;
    case BinOp::Xor: r = x ^ y; break;
    case BinOp::Eqv: r = ~(x ^ y); break;
    // False only where x is set and y is not: -1 Imp 0 is ~(-1) | 0 = 0.
    case BinOp::Imp: r = (~x) | y; break;
    default: break;
    }
    return make(r, a, b);
}

} // namespace

// Null joins as empty text; only Null with Null gives Null.
Value concat(const Value &a, const Value &b)
{
    if (a.isNull() && b.isNull())
        return Value::null();
    QString left = a.isNull() ? QString() : toStr(prepare(a));
    const QString right = b.isNull() ? QString() : toStr(prepare(b));
    // Checked before appending, so an oversized string is never built.
    if (left.size() + right.size() > kMaxStringLength)
        throwError(ErrOutOfStringSpace);
    left += right;
    return Value::string(std::move(left));
}

// Returns -1, 0 or 1, or 2 when either side is Null. Callers must test for 2 first, since it would
// otherwise pass for "greater". The literal flags change how a string meets a number.
int compareValues(const Value &a0, const Value &b0, bool aLiteral, bool bLiteral)
{
    const Value a = prepare(a0);
    const Value b = prepare(b0);
    if (a.isNull() || b.isNull())
        return 2;
    auto cmp = [](double x, double y) { return x < y ? -1 : x > y ? 1 : 0; };
    // Compared as scaled integers, because doubles cannot tell large neighbouring amounts apart.
    if (a.type() == VarType::Currency && b.type() == VarType::Currency)
        return a.currencyValue() < b.currencyValue() ? -1 : a.currencyValue() > b.currencyValue() ? 1 : 0;
    if (a.isString() && b.isString()) {
        const int c = QString::compare(a.str(), b.str(), Qt::CaseSensitive);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    if (a.isString() || b.isString()) {
        const bool aStr = a.isString();
        const Value &s = aStr ? a : b;
        const Value &o = aStr ? b : a;
        if (o.isEmpty()) {
            // From here c is seen from the string's side and its sign is turned if the string was
            // the right operand. Empty equals "" and is less than any other string.
            const int c = s.str().isEmpty() ? 0 : 1;
            return aStr ? c : -c;
        }
        // Take the string "010" against 10: with 10 written in the source it is read as the number
        // 10 and they are equal, while with 10 held in a variable it is compared with the text
        // "10" and they differ.
        const bool otherLiteral = aStr ? bLiteral : aLiteral;
        int c;
        if (otherLiteral && o.type() != VarType::Boolean) {
            // A numeric constant in the source makes the string a number,
            // which it must be.
            double d;
            if (!parseNumber(s.str(), d))
                throwError(ErrTypeMismatch);
            c = cmp(d, toDouble(o));
        } else {
            // Otherwise the other side's text is compared with the string.
            c = QString::compare(s.str(), toStr(o), Qt::CaseSensitive);
            c = c < 0 ? -1 : c > 0 ? 1 : 0;
        }
        return aStr ? c : -c;
    }
    // Single meets Double: the Double is made a Single first, so that
    // CSng(1.1) = 1.1.
    if ((a.type() == VarType::Single && b.type() == VarType::Double)
        || (a.type() == VarType::Double && b.type() == VarType::Single)) {
        const double x = toDouble(a), y = toDouble(b);
        // Outside the range of float the narrowing has no usable result, so such pairs are
        // compared as doubles below.
        if (std::fabs(x) <= std::numeric_limits<float>::max() && std::fabs(y) <= std::numeric_limits<float>::max())
            return cmp(double(float(x)), double(float(y)));
    }
    return cmp(toDouble(a), toDouble(b));
}

Value binaryOp(BinOp op, const Value &a, const Value &b)
{
    switch (op) {
    case BinOp::Add: case BinOp::Sub: case BinOp::Mul: case BinOp::Div:
    case BinOp::IntDiv: case BinOp::Mod: case BinOp::Pow:
        return arithmetic(op, a, b);
    case BinOp::Concat:
        return concat(a, b);
    case BinOp::Eq: case BinOp::Ne: case BinOp::Lt: case BinOp::Gt: case BinOp::Le: case BinOp::Ge: {
        const int c = compareValues(a, b);
        // Caught before the inner switch, where 2 would make ">", ">=" and "<>" true for Null.
        if (c == 2)
            return Value::null();
        bool r = false;
        switch (op) {
        case BinOp::Eq: r = c == 0; break;
        case BinOp::Ne: r = c != 0; break;
        case BinOp::Lt: r = c < 0; break;
        case BinOp::Gt: r = c > 0; break;
        case BinOp::Le: r = c <= 0; break;
        default: r = c >= 0; break;
        }
        return Value::boolean(r);
    }
    case BinOp::Is:
        if (!a.isObject() || !b.isObject())
            throwError(ErrObjectRequired);
        // Nothing has no identity() to ask, so if either side is Nothing the pointers are
        // compared: True for two Nothings, False for one.
        if (!a.obj() || !b.obj())
            return Value::boolean(a.obj() == b.obj());
        // Asks for identity() instead of comparing pointers, so two Object instances that report
        // the same identity count as one object.
        return Value::boolean(a.obj()->identity() == b.obj()->identity());
    default:
        return logical(op, a, b);
    }
}

Value negate(const Value &v0)
{
    const Value v = prepare(v0);
    switch (v.type()) {
    case VarType::Null: return Value::null();
    case VarType::Empty: return Value::integer(0);
    // True is -1, so its negation is the Integer 1.
    case VarType::Boolean: return Value::integer(v.boolValue() ? 1 : 0);
    // Byte has no negative values, so the result moves up to Integer.
    case VarType::Byte: return Value::integer(-int16_t(v.byteValue()));
    // Through integral, so that -(-32768) becomes the Long 32768. The Long case below widens to
    // Double in the same way.
    case VarType::Integer: return integral(-int64_t(v.intValue()), RInteger);
    case VarType::Long: return integral(-int64_t(v.longValue()), RLong);
    case VarType::Single: return Value::single(-v.singleValue());
    case VarType::Date: return Value::date(-v.doubleValue());
    case VarType::Currency:
        // The lowest 64-bit value has no positive counterpart.
        if (v.currencyValue() == std::numeric_limits<int64_t>::min())
            throwError(ErrOverflow);
        return Value::currency(-v.currencyValue());
    default: return Value::dbl(-toDouble(v));
    }
}

Value logicalNot(const Value &v0)
{
    const Value v = prepare(v0);
    switch (v.type()) {
    case VarType::Null: return Value::null();
    case VarType::Boolean: return Value::boolean(!v.boolValue());
    case VarType::Empty: return Value::longValue(-1);
    // The "~" works on a promoted int, so the cast brings it back to a byte: Not of Byte 1 is 254.
    case VarType::Byte: return Value::byteValue(uint8_t(~v.byteValue()));
    case VarType::Integer: return Value::integer(int16_t(~v.intValue()));
    default: return Value::longValue(~toLong(v));
    }
}

} // namespace lmf::vbscript
