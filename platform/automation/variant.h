#pragma once

#include "error.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <memory>
#include <span>
#include <type_traits>
#include <variant>
#include <vector>

namespace lmf::automation {

class Dispatch;
class VariantArray;
using DispatchPtr = std::shared_ptr<Dispatch>;

// Automation subtypes. The numeric values are the platform's variant type
// codes, so VBScript's VarType() is static_cast<int>(type()) (plus 8192 for
// arrays, which is what Array already is).
enum class VarType : uint16_t {
    Empty = 0,
    Null = 1,
    Int16 = 2,     // "Integer"
    Int32 = 3,     // "Long"
    Single = 4,
    Double = 5,
    Currency = 6,  // fixed point, 4 decimals
    Date = 7,      // days since 30 Dec 1899, time as the fraction
    String = 8,
    Object = 9,    // a dispatch object, or Nothing (null pointer)
    Error = 10,    // an error code; Variant::missing() is the omitted-argument error
    Bool = 11,     // true is -1 as a number
    Variant = 12,  // only in type descriptions (a parameter that takes any value)
    Byte = 17,
    UInt32 = 19,
    Array = 0x2000 // an array of variants
};

QString varTypeName(VarType type); // "Empty", "Integer", "Long", ... as VBScript's TypeName() says

// A variant: one value of one subtype. Copies are cheap; arrays have value
// semantics (copy on write), objects are shared references.
//
// Conversions follow the automation rules:
// - Empty converts to 0, "", false, date 0; Null to nothing at all ("Invalid
//   use of Null", error 94);
// - Bool true is -1 as a number and "True" as text;
// - text to number accepts surrounding white space, a sign, decimals, an
//   exponent (E or D) and the "&H" / "&O" prefixes ("12" -> 12, " 1.5e2 " ->
//   150, "&HFF" -> 255); anything else is "Type mismatch" (13);
// - text to Bool accepts "True"/"False" ignoring case, or a number (non-zero
//   is true);
// - numbers to integers round half to even (2.5 -> 2, 3.5 -> 4); out of range
//   is "Overflow" (6);
// - numbers to text use up to 15 significant digits (7 for Single), dates the
//   US short form "12/15/2026 2:05:09 PM" (date only at midnight, time only on
//   day 0);
// - an object converts through its default member (dispatch id 0); Nothing is
//   "Object variable not set" (91), no default member is error 438;
// - arrays do not convert to anything else ("Type mismatch").
class Variant
{
public:
    Variant() = default; // Empty
    Variant(bool value);
    Variant(int16_t value);
    Variant(int32_t value);
    Variant(uint8_t value);
    Variant(uint32_t value);
    Variant(float value);
    Variant(double value);
    Variant(const QString &value);
    Variant(QString &&value);
    Variant(const char *utf8);     // String; keeps literals from becoming Bool
    Variant(const char16_t *text); // String
    Variant(DispatchPtr object);   // Object (a null pointer is Nothing)
    template<typename T>
        requires(!std::is_same_v<T, Dispatch> && std::is_convertible_v<T *, Dispatch *>)
    Variant(std::shared_ptr<T> object) : Variant(DispatchPtr(std::move(object))) {}
    Variant(VariantArray array);   // Array

    static Variant null();
    static Variant nothing();                  // Object holding no object
    static Variant missing();                  // Error hr::ParamNotFound: an omitted optional argument
    static Variant error(int32_t code);
    static Variant fromDate(double oleDate);   // VarType::Date
    static Variant fromDateTime(const QDateTime &dateTime); // local time, milliseconds dropped
    static Variant fromCurrency(int64_t scaled); // value * 10000

    VarType type() const { return m_type; }
    bool isEmpty() const { return m_type == VarType::Empty; }
    bool isNull() const { return m_type == VarType::Null; }
    bool isMissing() const;
    bool isObject() const { return m_type == VarType::Object; }
    bool isArray() const { return m_type == VarType::Array; }
    bool isString() const { return m_type == VarType::String; }
    bool isNumeric() const; // Int16, Int32, Single, Double, Currency, Byte, UInt32, Bool

    // Conversions (see the class comment).
    Result<bool> toBool() const;
    Result<uint8_t> toByte() const;
    Result<int16_t> toInt16() const;
    Result<int32_t> toInt32() const;
    Result<uint32_t> toUInt32() const;
    Result<float> toSingle() const;
    Result<double> toDouble() const;
    Result<int64_t> toCurrency() const; // scaled by 10000
    Result<double> toDate() const;      // OLE date
    Result<QString> toString() const;
    Result<DispatchPtr> toObject() const; // Object only (Nothing gives a null pointer); else 424 "Object required"
    Result<Variant> convertTo(VarType type) const; // VarType::Variant returns the value itself

    // An object's default value (its default member, read); any other value
    // unchanged.
    Result<Variant> resolved() const;

    // Raw access; each only for its own subtype.
    bool boolValue() const { return m_number.integer != 0; }
    int64_t integerValue() const { return m_number.integer; } // Int16, Int32, Byte, UInt32, Currency (scaled), Error code
    double doubleValue() const { return m_number.real; }      // Single, Double, Date
    const QString &stringValue() const { return m_string; }
    const DispatchPtr &objectValue() const { return m_object; }
    const VariantArray &arrayValue() const;
    VariantArray &arrayRef(); // detaches a shared array first

    // Never fails: the text a debugger would show ("Null", "Empty",
    // "[Object]", "[Array 0..3]", else toString()).
    QString debugText() const;

    // Same subtype and same value (objects: same pointer; arrays: same
    // elements). Not the script language's "=".
    friend bool operator==(const Variant &a, const Variant &b);

    QDateTime toDateTime() const; // Date only; local time

private:
    // Plain members rather than std::variant: GCC 12 reports false
    // "maybe uninitialized" warnings for moves of the latter in sanitizer builds.
    union Number {
        int64_t integer;
        double real;
    };
    VarType m_type = VarType::Empty;
    Number m_number{0};
    QString m_string;
    DispatchPtr m_object;
    std::shared_ptr<VariantArray> m_array;
};

// A safe array of variants: one or more dimensions, each with its own lower
// bound. Elements are stored first index fastest, as the platform does.
class VariantArray
{
public:
    struct Bound
    {
        int32_t lower = 0;
        int32_t count = 0;
        friend bool operator==(const Bound &, const Bound &) = default;
    };

    VariantArray() = default; // no dimensions, no elements
    explicit VariantArray(std::vector<Bound> bounds);
    static VariantArray fromList(std::vector<Variant> items); // one dimension, lower bound 0

    int dimensions() const { return int(m_bounds.size()); }
    const std::vector<Bound> &bounds() const { return m_bounds; }
    // dim is 0-based; out of range gives SubscriptOutOfRange.
    Result<int32_t> upperBound(int dim) const;

    size_t size() const { return m_elements.size(); }
    // One index per dimension; nullptr when the count or an index is out of range.
    Variant *at(std::span<const int32_t> indices);
    const Variant *at(std::span<const int32_t> indices) const;
    std::vector<Variant> &elements() { return m_elements; }
    const std::vector<Variant> &elements() const { return m_elements; }

    // ReDim: new bounds; with preserve only the last dimension may change
    // and the elements that remain keep their values (else SubscriptOutOfRange).
    Result<void> redim(std::vector<Bound> bounds, bool preserve);

    friend bool operator==(const VariantArray &, const VariantArray &) = default;

private:
    std::vector<Bound> m_bounds;
    std::vector<Variant> m_elements;
};

// OLE date <-> local date and time.
double toOleDate(const QDateTime &dateTime);
QDateTime fromOleDate(double oleDate);

} // namespace lmf::automation
