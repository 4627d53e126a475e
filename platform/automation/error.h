#pragma once

#include <QString>

#include <cstdint>
#include <utility>
#include <variant>

namespace lmf::automation {

// An automation error: the number a script sees in Err.Number / e.number and
// the description it sees in Err.Description / e.description.
//
// `number` is an HRESULT-style 32-bit code. Run-time errors of the language
// runtimes (type mismatch, overflow, ...) live in the 0x800A0000 facility, so
// the classic number 13 travels as 0x800A000D; vbNumber() gives 13 back.
// Script engines fill `line` and `column` (1-based, 0 when unknown) and
// `source` ("Microsoft VBScript runtime error", a class name, ...) when they
// report an error of script code.
struct Error
{
    int32_t number = 0;
    QString description;
    QString source;
    int line = 0;
    int column = 0;

    // The error of the runtime with the classic number n (13, 438, ...) and
    // its standard description ("Type mismatch", ...). An unknown n gets the
    // description "Unknown runtime error".
    static Error vb(int n);
    static Error vb(int n, const QString &description);
    // The classic number (13) of a 0x800Axxxx code; other codes unchanged.
    int32_t vbNumber() const;
    // Standard description of a classic runtime number; empty when unknown.
    static QString vbDescription(int n);
};

// Classic runtime error numbers used by the platform layers. Pass them to
// Error::vb().
namespace err {
constexpr int InvalidProcedureCall = 5;   // "Invalid procedure call or argument"
constexpr int Overflow = 6;               // "Overflow"
constexpr int OutOfMemory = 7;            // "Out of memory"
constexpr int SubscriptOutOfRange = 9;    // "Subscript out of range"
constexpr int DivisionByZero = 11;        // "Division by zero"
constexpr int TypeMismatch = 13;          // "Type mismatch"
constexpr int FileNotFound = 53;          // "File not found"
constexpr int FileAlreadyExists = 58;     // "File already exists"
constexpr int PermissionDenied = 70;      // "Permission denied"
constexpr int PathNotFound = 76;          // "Path not found"
constexpr int ObjectVariableNotSet = 91;  // "Object variable not set"
constexpr int InvalidUseOfNull = 94;      // "Invalid use of Null"
constexpr int ObjectRequired = 424;       // "Object required"
constexpr int CantCreateObject = 429;     // "ActiveX component can't create object"
constexpr int NoSuchMember = 438;         // "Object doesn't support this property or method"
constexpr int ArgumentNotOptional = 449;  // "Argument not optional"
constexpr int WrongArguments = 450;       // "Wrong number of arguments or invalid property assignment"
constexpr int NoDefaultMember = 438;      // an object without a default member is used as a value
} // namespace err

// HRESULT-style codes outside the runtime facility.
namespace hr {
constexpr int32_t Ok = 0;
constexpr int32_t Fail = int32_t(0x80004005);          // E_FAIL
constexpr int32_t Abort = int32_t(0x80004004);         // E_ABORT: a script stopped by interrupt()
constexpr int32_t ParamNotFound = int32_t(0x80020004); // DISP_E_PARAMNOTFOUND: an omitted argument
constexpr int32_t ClassNotAvailable = int32_t(0x80040111); // CLASS_E_CLASSNOTAVAILABLE
constexpr int32_t ClassNotRegistered = int32_t(0x80040154); // REGDB_E_CLASSNOTREG
constexpr int32_t RuntimeFacility = int32_t(0x800A0000);
} // namespace hr

// A value or an error. Libraries return this instead of throwing.
template<typename T>
class Result
{
public:
    Result(T value) : m_data(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : m_data(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return m_data.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Only when ok().
    T &value() & { return std::get<0>(m_data); }
    const T &value() const & { return std::get<0>(m_data); }
    T &&value() && { return std::get<0>(std::move(m_data)); }
    T valueOr(T fallback) const { return ok() ? std::get<0>(m_data) : std::move(fallback); }

    // Only when !ok().
    const Error &error() const { return std::get<1>(m_data); }

private:
    std::variant<T, Error> m_data;
};

template<>
class Result<void>
{
public:
    Result() = default;
    Result(Error error) : m_error(std::move(error)), m_ok(false) {}

    bool ok() const { return m_ok; }
    explicit operator bool() const { return m_ok; }
    const Error &error() const { return m_error; }

private:
    Error m_error;
    bool m_ok = true;
};

// Thrown only inside member implementations bound with the dispatch table
// helpers (see dispatch.h): the table's invoke catches it and returns the
// Error, so it never crosses a library or script boundary.
struct AutomationException
{
    Error error;
};

} // namespace lmf::automation
