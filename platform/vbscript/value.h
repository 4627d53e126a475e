#pragma once

#include "varianttext.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace lmf::vbscript {

class Object;
class ArrayData;
class Value;

// The variant subtypes, numbered as VarType reports them.
enum class VarType : uint16_t {
    Empty = 0,
    Null = 1,
    Integer = 2,
    Long = 3,
    Single = 4,
    Double = 5,
    Currency = 6,
    Date = 7,
    String = 8,
    Object = 9,
    Error = 10,
    Boolean = 11,
    Variant = 12,
    Byte = 17,
    Array = 8192,
};

// How a member is reached: read or called, assigned (Let) or set (Set).
enum class Invoke { Get, Put, PutRef };

// Arguments as the callee sees them: pointers to the caller's variables
// (for ByRef) or to temporaries. For Put/PutRef the last one is the value.
using Args = std::span<Value *const>;

// Limits that turn hostile or run-away scripts into errors, never crashes.
inline constexpr qsizetype kMaxStringLength = qsizetype(1) << 25;   // characters
inline constexpr qsizetype kMaxArrayElements = qsizetype(1) << 22;
inline constexpr int kMaxArrayDimensions = 60;

// Memory a script's arrays and class instances may take together, unless
// the host sets another budget. Going past it is error 7 (Out of memory).
inline constexpr std::size_t kDefaultMemoryBudget = std::size_t(1) << 30;

// What one interpreter's arrays and objects use. Shared with every array and
// object it made, as these may outlive the interpreter.
struct MemoryAccount
{
    std::atomic<std::size_t> used{0};
    std::size_t budget = kDefaultMemoryBudget;
    // Takes bytes from the budget or throws Out of memory.
    void charge(std::size_t bytes);
    void refund(std::size_t bytes) noexcept { used.fetch_sub(bytes, std::memory_order_relaxed); }
};

// Makes an account the one new arrays and objects are charged to while code
// of its interpreter runs on this thread.
class MemoryAccountScope
{
public:
    explicit MemoryAccountScope(const std::shared_ptr<MemoryAccount> &account);
    ~MemoryAccountScope();
    MemoryAccountScope(const MemoryAccountScope &) = delete;
    MemoryAccountScope &operator=(const MemoryAccountScope &) = delete;
    static const std::shared_ptr<MemoryAccount> *current();

private:
    const std::shared_ptr<MemoryAccount> *m_saved;
};

// Anything script can hold a reference to: instances of script classes,
// native automation objects, the Err object. Reference counted so that
// Class_Terminate runs as soon as the last reference goes.
class Object
{
public:
    static constexpr int kDefaultMember = 0;
    static constexpr int kNoMember = -1;

    virtual ~Object() = default;

    void addRef() noexcept { ++m_refs; }
    void release();
    int refCount() const noexcept { return m_refs; }
    // Runs finalize() and deletes; used by release() only.
    void destroy();

    virtual QString typeName() const = 0;
    // Member id for a name compared ignoring case, or kNoMember.
    virtual int memberId(const QString &name) = 0;
    // Throws RuntimeError on failure.
    virtual Value invoke(int id, Invoke kind, Args args) = 0;
    // For Each: the items, or false when the object is no collection.
    virtual bool enumerate(std::vector<Value> &items);
    // What "Is" compares: wrappers of one native object are the same object.
    virtual const void *identity() const { return this; }

protected:
    // Runs when the last reference goes, before deletion (Class_Terminate).
    virtual void finalize() {}

private:
    int m_refs = 0;
};

class Value
{
public:
    Value() noexcept : m_type(VarType::Empty), m_l(0) {}
    Value(const Value &other) { copyFrom(other); }
    Value(Value &&other) noexcept { moveFrom(std::move(other)); }
    ~Value() { clear(); }
    Value &operator=(const Value &other)
    {
        if (this != &other) {
            Value tmp(other);
            clear();
            moveFrom(std::move(tmp));
        }
        return *this;
    }
    Value &operator=(Value &&other) noexcept
    {
        if (this != &other) {
            clear();
            moveFrom(std::move(other));
        }
        return *this;
    }

    static Value null() { Value v; v.m_type = VarType::Null; return v; }
    static Value boolean(bool b) { Value v; v.m_type = VarType::Boolean; v.m_b = b; return v; }
    static Value integer(int16_t i) { Value v; v.m_type = VarType::Integer; v.m_i = i; return v; }
    static Value longValue(int32_t l) { Value v; v.m_type = VarType::Long; v.m_l = l; return v; }
    static Value byteValue(uint8_t b) { Value v; v.m_type = VarType::Byte; v.m_by = b; return v; }
    static Value single(float f) { Value v; v.m_type = VarType::Single; v.m_f = f; return v; }
    static Value dbl(double d) { Value v; v.m_type = VarType::Double; v.m_d = d; return v; }
    static Value date(double d) { Value v; v.m_type = VarType::Date; v.m_d = d; return v; }
    // Currency: the amount times kCurrencyScale.
    static Value currency(int64_t scaled) { Value v; v.m_type = VarType::Currency; v.m_c = scaled; return v; }
    static Value string(QString s);
    static Value object(Object *o);   // nullptr is Nothing
    static Value nothing() { return object(nullptr); }
    // An argument left out of a call ("f(1, , 3)").
    static Value missing() { Value v; v.m_type = VarType::Error; v.m_l = int32_t(0x80020004u); return v; }
    bool isMissing() const noexcept { return m_type == VarType::Error; }
    static Value array(ArrayData *a); // takes a reference
    // The smallest of Integer, Long, Double that holds n.
    static Value number(double n);
    static Value wholeNumber(int64_t n);

    VarType type() const noexcept { return m_type; }
    bool isEmpty() const noexcept { return m_type == VarType::Empty; }
    bool isNull() const noexcept { return m_type == VarType::Null; }
    bool isString() const noexcept { return m_type == VarType::String; }
    bool isObject() const noexcept { return m_type == VarType::Object; }
    bool isArray() const noexcept { return m_type == VarType::Array; }
    bool isNumeric() const noexcept;   // Byte..Double, Boolean, Date, Empty excluded

    bool boolValue() const noexcept { return m_b; }
    int16_t intValue() const noexcept { return m_i; }
    int32_t longValue() const noexcept { return m_l; }
    uint8_t byteValue() const noexcept { return m_by; }
    float singleValue() const noexcept { return m_f; }
    double doubleValue() const noexcept { return m_d; }
    int64_t currencyValue() const noexcept { return m_c; }
    const QString &str() const noexcept { return m_s; }
    QString &strRef() noexcept { return m_s; }
    Object *obj() const noexcept { return m_o; }
    ArrayData *arr() const noexcept { return m_a; }
    // The array for writing: copied first when shared.
    ArrayData *arrForWrite();

    void clear() noexcept
    {
        if (m_type >= VarType::String)
            clearSlow();
        m_type = VarType::Empty;
    }

private:
    void clearSlow() noexcept;
    void copyFrom(const Value &other);
    void moveFrom(Value &&other) noexcept;

    VarType m_type;
    union {
        bool m_b;
        int16_t m_i;
        int32_t m_l;
        uint8_t m_by;
        float m_f;
        double m_d;
        int64_t m_c;
        Object *m_o;
        ArrayData *m_a;
        QString m_s;
    };
};

// A script array: any number of dimensions, lower bounds 0, stored with the
// first index varying fastest so that ReDim Preserve of the last dimension
// keeps element positions. Shared between values and copied on write, which
// gives arrays their value semantics cheaply.
class ArrayData
{
public:
    std::vector<int32_t> counts;   // elements per dimension
    std::vector<Value> items;
    bool fixed = false;            // declared with bounds: ReDim refuses it
    int locks = 0;                 // For Each in progress
    int refs = 0;

    ArrayData() = default;
    ~ArrayData();
    ArrayData(const ArrayData &) = delete;
    ArrayData &operator=(const ArrayData &) = delete;

    static ArrayData *create(const std::vector<int32_t> &counts); // throws on limits
    static ArrayData *fromValues(std::vector<Value> values);
    ArrayData *clone() const;
    int dims() const { return int(counts.size()); }
    // Throws Subscript out of range.
    Value &at(std::span<const int32_t> index);
    Value &at1(int32_t i);

private:
    // Charges the storage of items to the running script's account.
    void charge();
    std::shared_ptr<MemoryAccount> m_account;
    std::size_t m_charged = 0;
};

// Currency is a 64-bit integer counting ten-thousandths.
inline constexpr int64_t kCurrencyScale = 10000;

// Conversions with the language's rules; all throw RuntimeError.
double toDouble(const Value &v);
int32_t toLong(const Value &v);     // rounds half to even, Overflow past 32 bits
int16_t toInt(const Value &v);
bool toBool(const Value &v);
QString toStr(const Value &v);
double toDate(const Value &v);
// A Date of the serial number, or error 6 (Overflow) outside 1/1/100 to
// 12/31/9999, as every date the engine makes.
Value checkedDate(double serial);
uint8_t toByte(const Value &v);
// Currency, scaled: rounds half to even at the fourth decimal, Overflow past 64 bits.
int64_t toCurrency(const Value &v);
inline QString formatCurrencyValue(int64_t scaled) { return automation::text::formatCurrency(scaled); }
// The value of an object's default member; other values as they are.
Value defaultValue(const Value &v);
bool isNumericValue(const Value &v);
// Number and date text, shared with the automation Variant.
using automation::text::dateParts;
using automation::text::dateSerial;
using automation::text::formatDate;
using automation::text::formatDouble;
using automation::text::parseDate;
using automation::text::parseNumber;
using automation::text::timeParts;
using automation::text::timeSerial;
double roundHalfEven(double d);

// Operators.
enum class BinOp {
    Add, Sub, Mul, Div, IntDiv, Mod, Pow, Concat,
    Eq, Ne, Lt, Gt, Le, Ge, Is,
    And, Or, Xor, Eqv, Imp,
};
Value binaryOp(BinOp op, const Value &a, const Value &b);
Value negate(const Value &v);
Value logicalNot(const Value &v);
// -1, 0, 1 or 2 when either side is Null. numericLiteral* tell that the side
// is a numeric constant in the source, which makes a string on the other side
// compare as a number.
int compareValues(const Value &a, const Value &b, bool aLiteral = false, bool bLiteral = false);
Value concat(const Value &a, const Value &b);

QString typeName(const Value &v);
int varTypeNumber(const Value &v);

} // namespace lmf::vbscript
