#include "variant.h"

#include "dispatch.h"
#include "varianttext.h"

#include <QLocale>
#include <QTimeZone>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace lmf::automation {

namespace {

// Currency is an integer count of ten-thousandths: 1.2345 is stored as 12345.
constexpr double kCurrencyScale = 10000.0;
// Day zero of the date format. Day 1 is 31 December 1899, and earlier dates have negative day
// numbers.
const QDate kOleEpoch(1899, 12, 30);

Error typeMismatch() { return Error::vb(err::TypeMismatch); }
Error overflow() { return Error::vb(err::Overflow); }
Error invalidNull() { return Error::vb(err::InvalidUseOfNull); }

// Turns the bool and out-parameter style into an optional; d is read only after a successful
// parse. The parameter called text does not hide the namespace, because name lookup before ::
// ignores variables.
std::optional<double> parseNumber(QStringView text)
{
    double d;
    if (!text::parseNumber(text, d))
        return std::nullopt;
    return d;
}

std::optional<double> parseDate(const QString &text)
{
    double d;
    if (!text::parseDate(text, d))
        return std::nullopt;
    return d;
}

using text::formatCurrency;
using text::formatDate;
using text::formatDouble;

// A calendar day with the time as whole seconds since midnight, the finest step this date code
// keeps.
struct DateParts
{
    QDate date;
    int secondsOfDay = 0;
};

// The integer part selects the day and the size of the fraction gives the time, whatever the sign:
// -1.25 is 06:00 on 29 December 1899.
DateParts splitOleDate(double ole)
{
    double days = std::trunc(ole);
    double fraction = std::fabs(ole - days);
    int seconds = int(std::llround(fraction * 86400.0));
    // Rounding can reach a full day, as with 1.999999, whose fraction comes to 86399.9 seconds and
    // rounds to 86400. That is no valid time of day, so it becomes midnight and the day number
    // moves.
    if (seconds >= 86400) {
        seconds -= 86400;
        days += ole < 0 ? -1 : 1;
    }
    return {kOleEpoch.addDays(qint64(days)), seconds};
}

// Inverse of splitOleDate. For 06:00 on 29 December 1899 the day count is -1 and the result is -1
// - 0.25 = -1.25; adding the fraction would give -0.75, which reads back as a time on day zero.
double joinOleDate(QDate date, int secondsOfDay)
{
    const double days = double(kOleEpoch.daysTo(date));
    const double fraction = secondsOfDay / 86400.0;
    // Days before the epoch carry the time as a positive fraction.
    return days < 0 ? days - fraction : days + fraction;
}

// Automation rounding: half to even.
double roundEven(double v)
{
    // nearbyint follows the current floating-point rounding mode, which is half to even by
    // default: 2.5 gives 2 and 3.5 gives 4. Code that changes the mode would change these
    // conversions too.
    return std::nearbyint(v);
}

// Shared by the integer conversions. A double holds each value of the 8, 16 and 32-bit types used
// here exactly, so both the detour and the limit comparisons lose nothing; a 64-bit type would not
// have that property.
template<typename I>
Result<I> toInteger(const Variant &v)
{
    auto d = v.toDouble();
    if (!d)
        return d.error();
    const double r = roundEven(d.value());
    // The range is checked after rounding: 32767.4 fits an Int16 while 32767.5 rounds to 32768 and
    // overflows. The negated form also rejects NaN, for which both comparisons are false. The cast
    // below relies on this check, as converting an out-of-range double is undefined.
    if (!(r >= double(std::numeric_limits<I>::min()) && r <= double(std::numeric_limits<I>::max())))
        return overflow();
    return I(r);
}

} // namespace

QString varTypeName(VarType type)
{
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // out a new type without a name. Other numbers reach the last return.
    switch (type) {
    case VarType::Empty: return QStringLiteral("Empty");
    case VarType::Null: return QStringLiteral("Null");
    case VarType::Int16: return QStringLiteral("Integer");
    case VarType::Int32: return QStringLiteral("Long");
    case VarType::Single: return QStringLiteral("Single");
    case VarType::Double: return QStringLiteral("Double");
    case VarType::Currency: return QStringLiteral("Currency");
    case VarType::Date: return QStringLiteral("Date");
    case VarType::String: return QStringLiteral("String");
    case VarType::Object: return QStringLiteral("Object");
    case VarType::Error: return QStringLiteral("Error");
    case VarType::Bool: return QStringLiteral("Boolean");
    case VarType::Variant: return QStringLiteral("Variant");
    case VarType::Byte: return QStringLiteral("Byte");
    case VarType::UInt32: return QStringLiteral("ULong");
    case VarType::Array: return QStringLiteral("Variant()");
    }
    return QStringLiteral("Unknown");
}

// The result is in local time, and fractions of a second are cut off, not rounded.
double toOleDate(const QDateTime &dateTime)
{
    const QDateTime local = dateTime.toLocalTime();
    return joinOleDate(local.date(), local.time().msecsSinceStartOfDay() / 1000);
}

QDateTime fromOleDate(double oleDate)
{
    const DateParts p = splitOleDate(oleDate);
    // Without a time zone argument QDateTime takes local time, matching the conversion in
    // toOleDate.
    return QDateTime(p.date, QTime::fromMSecsSinceStartOfDay(p.secondsOfDay * 1000));
}

Variant::Variant(bool value) : m_type(VarType::Bool), m_number{int64_t(value ? -1 : 0)} {}
Variant::Variant(int16_t value) : m_type(VarType::Int16), m_number{int64_t(value)} {}
Variant::Variant(int32_t value) : m_type(VarType::Int32), m_number{int64_t(value)} {}
Variant::Variant(uint8_t value) : m_type(VarType::Byte), m_number{int64_t(value)} {}
// The 64-bit field holds the full unsigned range, so 4294967295 does not turn negative.
Variant::Variant(uint32_t value) : m_type(VarType::UInt32), m_number{int64_t(value)} {}
Variant::Variant(float value) : m_type(VarType::Single) { m_number.real = double(value); }
Variant::Variant(double value) : m_type(VarType::Double) { m_number.real = value; }
Variant::Variant(const QString &value) : m_type(VarType::String), m_string(value) {}
Variant::Variant(QString &&value) : m_type(VarType::String), m_string(std::move(value)) {}
// Keeps string literals from choosing the bool constructor, since a pointer converts to bool by a
// standard conversion, which ranks above a user-defined one to QString.
Variant::Variant(const char *utf8) : m_type(VarType::String), m_string(QString::fromUtf8(utf8)) {}
Variant::Variant(const char16_t *text) : m_type(VarType::String), m_string(QString::fromUtf16(text)) {}
Variant::Variant(DispatchPtr object) : m_type(VarType::Object), m_object(std::move(object)) {}
Variant::Variant(VariantArray array)
    : m_type(VarType::Array), m_array(std::make_shared<VariantArray>(std::move(array)))
{
}

Variant Variant::null()
{
    Variant v;
    v.m_type = VarType::Null;
    return v;
}

// An object variant with a null pointer. It differs from Empty and Null: converting it to a number
// or text reports that the object variable is not set.
Variant Variant::nothing()
{
    return Variant(DispatchPtr());
}

// An omitted argument is an Error value with a reserved code, so it can sit in an argument list
// like any other variant.
Variant Variant::missing()
{
    return error(hr::ParamNotFound);
}

Variant Variant::error(int32_t code)
{
    Variant v;
    v.m_type = VarType::Error;
    v.m_number.integer = code;
    return v;
}

Variant Variant::fromDate(double oleDate)
{
    Variant v;
    v.m_type = VarType::Date;
    v.m_number.real = oleDate;
    return v;
}

Variant Variant::fromDateTime(const QDateTime &dateTime)
{
    return fromDate(toOleDate(dateTime));
}

// Takes the amount already multiplied by 10000; passing 5 means 0.0005, not 5.
Variant Variant::fromCurrency(int64_t scaled)
{
    Variant v;
    v.m_type = VarType::Currency;
    v.m_number.integer = scaled;
    return v;
}

bool Variant::isMissing() const
{
    return m_type == VarType::Error && integerValue() == hr::ParamNotFound;
}

bool Variant::isNumeric() const
{
    switch (m_type) {
    case VarType::Int16:
    case VarType::Int32:
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
    case VarType::Byte:
    case VarType::UInt32:
    case VarType::Bool:
        return true;
    default:
        return false;
    }
}

// Only for variants of type Array; the pointer is dereferenced without a check.
const VariantArray &Variant::arrayValue() const
{
    return *m_array;
}

// Copy on write: shared storage is cloned before a writable reference is handed out. Do not keep
// that reference across a copy of the variant, because the copy would share the storage and see
// later writes. As with arrayValue, the variant must hold an array.
VariantArray &Variant::arrayRef()
{
    if (m_array.use_count() > 1)
        m_array = std::make_shared<VariantArray>(*m_array);
    return *m_array;
}

Result<Variant> Variant::resolved() const
{
    if (m_type != VarType::Object)
        return *this;
    // A default value may be an object with a default value of its own; a
    // few steps are followed, never an object that gives itself (or a
    // cycle) for ever.
    constexpr int kMaxSteps = 8;
    Variant current = *this;
    for (int step = 0; step < kMaxSteps; ++step) {
        const DispatchPtr object = current.objectValue();
        // Checked in each round, since a default member may itself return Nothing.
        if (!object)
            return Error::vb(err::ObjectVariableNotSet);
        auto value = object->invoke(DispIdValue, PropertyGet | Method, {});
        if (!value)
            return value.error();
        if (!value.value().isObject())
            return value;
        current = std::move(value.value());
    }
    // Reached when the eighth value is still an object.
    return Error::vb(err::NoSuchMember);
}

// The common route for numbers. Empty counts as 0, Null is an error of its own, and an Error value
// or an array is a type mismatch.
Result<double> Variant::toDouble() const
{
    switch (m_type) {
    case VarType::Empty: return 0.0;
    case VarType::Null: return invalidNull();
    case VarType::Int16:
    case VarType::Int32:
    case VarType::Byte:
    case VarType::UInt32:
    case VarType::Bool:
        return double(integerValue());
    case VarType::Currency: return double(integerValue()) / kCurrencyScale;
    case VarType::Single:
    case VarType::Double:
    case VarType::Date:
        return doubleValue();
    case VarType::String:
        if (auto n = parseNumber(stringValue()))
            return *n;
        return typeMismatch();
    case VarType::Object: {
        auto v = resolved();
        if (!v)
            return v.error();
        return v.value().toDouble();
    }
    default:
        return typeMismatch();
    }
}

Result<bool> Variant::toBool() const
{
    // Only the words true and false are special, with surrounding spaces and case ignored. Other
    // text must parse as a number, so "0" is false and "yes" is a type mismatch.
    if (m_type == VarType::String) {
        const QString t = stringValue().trimmed();
        if (t.compare(u"true", Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(u"false", Qt::CaseInsensitive) == 0)
            return false;
    }
    auto d = toDouble();
    if (!d)
        return d.error();
    return d.value() != 0;
}

Result<uint8_t> Variant::toByte() const { return toInteger<uint8_t>(*this); }
Result<int16_t> Variant::toInt16() const { return toInteger<int16_t>(*this); }
Result<int32_t> Variant::toInt32() const { return toInteger<int32_t>(*this); }
Result<uint32_t> Variant::toUInt32() const { return toInteger<uint32_t>(*this); }

Result<float> Variant::toSingle() const
{
    auto d = toDouble();
    if (!d)
        return d.error();
    // Checked before narrowing, because a double beyond the float range has no defined conversion.
    if (std::fabs(d.value()) > double(std::numeric_limits<float>::max()))
        return overflow();
    return float(d.value());
}

Result<int64_t> Variant::toCurrency() const
{
    // Returned directly, as a trip through double could lose digits of large amounts: a double
    // represents whole numbers exactly only up to 2^53.
    if (m_type == VarType::Currency)
        return integerValue();
    auto d = toDouble();
    if (!d)
        return d.error();
    // For 1.23456 the product is 12345.6, which rounds to 12346, that is 1.2346.
    const double scaled = roundEven(d.value() * kCurrencyScale);
    // The limit is 2^63. It is excluded because the largest int64_t is one less, and the negated
    // comparison also refuses NaN.
    if (!(std::fabs(scaled) < 9.2233720368547758e18))
        return overflow();
    return int64_t(scaled);
}

Result<double> Variant::toDate() const
{
    if (m_type == VarType::String) {
        if (auto d = parseDate(stringValue()))
            return *d;
        return typeMismatch();
    }
    return toDouble();
}

Result<QString> Variant::toString() const
{
    switch (m_type) {
    case VarType::Empty: return QString();
    case VarType::Null: return invalidNull();
    case VarType::String: return stringValue();
    case VarType::Bool: return boolValue() ? QStringLiteral("True") : QStringLiteral("False");
    case VarType::Int16:
    case VarType::Int32:
    case VarType::Byte:
    case VarType::UInt32:
        return QString::number(integerValue());
    // Seven digits hide the noise of the float: 0.1f widened to double is about 0.10000000149, yet
    // prints as 0.1. Fifteen digits do the same for Double below.
    case VarType::Single: return formatDouble(doubleValue(), 7);
    case VarType::Double: return formatDouble(doubleValue(), 15);
    case VarType::Currency: return formatCurrency(integerValue());
    case VarType::Date: return formatDate(doubleValue());
    case VarType::Object: {
        auto v = resolved();
        if (!v)
            return v.error();
        return v.value().toString();
    }
    default:
        return typeMismatch();
    }
}

// Performs no conversion, and a null object pointer counts as success, so callers must test the
// pointer before using it.
Result<DispatchPtr> Variant::toObject() const
{
    if (m_type == VarType::Object)
        return objectValue();
    return Error::vb(err::ObjectRequired);
}

Result<Variant> Variant::convertTo(VarType type) const
{
    // An array can reach the target type Array only through this shortcut; the switch below
    // refuses that target.
    if (type == m_type && type != VarType::Object)
        return *this;
    // The C++ type inside the result selects the Variant constructor, so a uint8_t becomes a Byte
    // and a bool a Bool.
    auto wrap = [](auto r) -> Result<Variant> {
        if (!r)
            return r.error();
        return Variant(r.value());
    };
    switch (type) {
    case VarType::Variant: return *this;
    // Empty and Null as targets discard the value and cannot fail, whatever the source holds.
    case VarType::Empty: return Variant();
    case VarType::Null: return Variant::null();
    case VarType::Bool: return wrap(toBool());
    case VarType::Byte: return wrap(toByte());
    case VarType::Int16: return wrap(toInt16());
    case VarType::Int32: return wrap(toInt32());
    case VarType::UInt32: return wrap(toUInt32());
    case VarType::Single: return wrap(toSingle());
    case VarType::Double: return wrap(toDouble());
    case VarType::String: return wrap(toString());
    case VarType::Object: return wrap(toObject());
    // Currency and Date bypass wrap because their C++ types do not identify them: a plain double
    // would come back as Double instead of Date. The named factories set the right tag.
    case VarType::Currency: {
        auto c = toCurrency();
        if (!c)
            return c.error();
        return fromCurrency(c.value());
    }
    case VarType::Date: {
        auto d = toDate();
        if (!d)
            return d.error();
        return fromDate(d.value());
    }
    case VarType::Error:
        if (m_type == VarType::Error)
            return *this;
        return typeMismatch();
    case VarType::Array:
        return typeMismatch();
    }
    return typeMismatch();
}

// Diagnostic text that does not invoke an object's default member, so printing a value has no side
// effects in it. An array shows its bounds only, for example "[Array 1..2 0..2]".
QString Variant::debugText() const
{
    switch (m_type) {
    case VarType::Empty: return QStringLiteral("Empty");
    case VarType::Null: return QStringLiteral("Null");
    case VarType::Object: return objectValue() ? QStringLiteral("[Object]") : QStringLiteral("Nothing");
    case VarType::Error: return QStringLiteral("Error %1").arg(integerValue());
    case VarType::Array: {
        QString text = QStringLiteral("[Array");
        for (const auto &b : arrayValue().bounds())
            text += QStringLiteral(" %1..%2").arg(b.lower).arg(b.lower + b.count - 1);
        return text + u']';
    }
    default:
        return toString().valueOr(QStringLiteral("?"));
    }
}

// Uses the stored day number directly and cannot report an error, so other kinds of value, such as
// text, should go through toDate first.
QDateTime Variant::toDateTime() const
{
    return fromOleDate(doubleValue());
}

// Strict equality without conversion: an Integer 1 differs from a Long 1. Null equals Null here,
// objects are equal only when they are the same instance, and arrays are compared by content.
bool operator==(const Variant &a, const Variant &b)
{
    if (a.m_type != b.m_type)
        return false;
    switch (a.m_type) {
    case VarType::Empty:
    case VarType::Null:
    case VarType::Variant:
        return true;
    case VarType::Array:
        return *a.m_array == *b.m_array;
    case VarType::Object:
        return a.m_object == b.m_object;
    case VarType::String:
        return a.m_string == b.m_string;
    case VarType::Single:
    case VarType::Double:
    case VarType::Date:
        return a.m_number.real == b.m_number.real;
    default:
        return a.m_number.integer == b.m_number.integer;
    }
}

// --- VariantArray ---

VariantArray::VariantArray(std::vector<Bound> bounds) : m_bounds(std::move(bounds))
{
    // No dimensions means no elements. Starting from 1 in that case would create a single element
    // that no index could reach.
    size_t total = m_bounds.empty() ? 0 : 1;
    for (auto &b : m_bounds) {
        // A negative count is stored as 0, so the whole array is empty and upperBound gives one
        // less than the lower bound.
        b.count = std::max(b.count, 0);
        total *= size_t(b.count);
    }
    m_elements.resize(total);
}

// Gives one dimension starting at 0. An empty list still has that dimension, with an upper bound
// of -1.
VariantArray VariantArray::fromList(std::vector<Variant> items)
{
    VariantArray a;
    a.m_bounds = {Bound{0, int32_t(items.size())}};
    a.m_elements = std::move(items);
    return a;
}

Result<int32_t> VariantArray::upperBound(int dim) const
{
    if (dim < 0 || dim >= dimensions())
        return Error::vb(err::SubscriptOutOfRange);
    const Bound &b = m_bounds[size_t(dim)];
    return b.lower + b.count - 1;
}

// Returns null for a wrong number of indices or one out of bounds, so callers must check. The
// pointer refers into the vector and may become invalid after redim.
const Variant *VariantArray::at(std::span<const int32_t> indices) const
{
    if (indices.size() != m_bounds.size() || m_bounds.empty())
        return nullptr;
    size_t offset = 0;
    size_t stride = 1;
    for (size_t d = 0; d < m_bounds.size(); ++d) {
        // Widened to 64 bits, because subtracting a negative lower bound from a large index could
        // overflow 32 bits.
        const int64_t i = int64_t(indices[d]) - m_bounds[d].lower;
        if (i < 0 || i >= m_bounds[d].count)
            return nullptr;
        // The stride is the product of the counts of the earlier dimensions. With counts 2 and 3,
        // zero-based position (1, 2) gives 1 * 1 + 2 * 2 = 5.
        offset += size_t(i) * stride;
        stride *= size_t(m_bounds[d].count);
    }
    return &m_elements[offset];
}

Variant *VariantArray::at(std::span<const int32_t> indices)
{
    return const_cast<Variant *>(std::as_const(*this).at(indices));
}

// With preserve, only the count of the last dimension may change. The checks come before the first
// assignment to a member, so a refused call leaves the array as it was.
Result<void> VariantArray::redim(std::vector<Bound> bounds, bool preserve)
{
    // An array without dimensions has nothing to keep, so preserve then acts like a fresh
    // allocation and any shape is accepted.
    if (!preserve || m_bounds.empty()) {
        *this = VariantArray(std::move(bounds));
        return {};
    }
    if (bounds.size() != m_bounds.size())
        return Error::vb(err::SubscriptOutOfRange);
    for (size_t d = 0; d < bounds.size(); ++d) {
        const bool last = d + 1 == bounds.size();
        if (bounds[d].lower != m_bounds[d].lower || (!last && bounds[d].count != m_bounds[d].count))
            return Error::vb(err::SubscriptOutOfRange);
    }
    // First index fastest: changing the last dimension only grows or cuts
    // the end of the storage.
    size_t total = 1;
    for (auto &b : bounds) {
        b.count = std::max(b.count, 0);
        total *= size_t(b.count);
    }
    m_bounds = std::move(bounds);
    // Growing appends default-constructed variants and shrinking destroys those at the end. Going
    // from 2 x 2 to 2 x 5 keeps offsets 0 to 3 and adds 4 to 9.
    m_elements.resize(total);
    return {};
}

} // namespace lmf::automation
