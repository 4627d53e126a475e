#pragma once

#include "error.h"
#include "variant.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <tuple>
#include <type_traits>
#include <vector>

namespace lmf::automation {

using DispId = int32_t;
constexpr DispId DispIdValue = 0;    // the default member
constexpr DispId DispIdUnknown = -1;

// How a member is called. A call may carry several bits: a script that writes
// obj.Foo(1) without using the result asks for Method | PropertyGet, as the
// platform's engines do, and the object picks what it has.
enum InvokeKind : uint8_t {
    Method = 1,
    PropertyGet = 2,
    PropertyPut = 4,
    PropertyPutRef = 8, // VBScript's Set obj.Prop = x
};
using InvokeFlags = uint8_t;

// An object that scripts call: the automation dispatch interface.
//
// Arguments are passed in their natural order (first argument first). For a
// property put the new value is the last argument. Arguments are passed by
// value, except through invokeByRef.
// An omitted optional argument may be passed as Variant::missing().
//
// Objects are shared: hold them as DispatchPtr. An object lives on the thread
// of the script that uses it; nothing here is locked.
class Dispatch : public std::enable_shared_from_this<Dispatch>
{
public:
    virtual ~Dispatch();

    // The member's dispatch id, the name compared ignoring case; nullopt when
    // the object has no such member.
    virtual std::optional<DispId> idOfName(const QString &name) = 0;

    // Calls a member. Errors (unknown id 438, wrong argument count 450,
    // argument not optional 449, type mismatch 13, the member's own errors)
    // come back as the Error of the Result; an implementation never throws.
    virtual Result<Variant> invoke(DispId id, InvokeFlags flags, std::span<const Variant> args) = 0;

    // The same call for a caller that passes its variables by reference: a
    // member may change its by-reference arguments in `args`, and the caller
    // (a script engine) copies changed values back into its variables. The
    // default calls invoke() and changes nothing.
    virtual Result<Variant> invokeByRef(DispId id, InvokeFlags flags, std::span<Variant> args);

    // What kinds of call the member accepts (InvokeKind bits). Bridges use it
    // to decide whether obj.Name is a value or a function: a pure property
    // get with no parameters is read at once. The default says "don't know"
    // (Method | PropertyGet | PropertyPut).
    virtual InvokeFlags memberKinds(DispId id) const;
    // Number of parameters the member requires, -1 when not known.
    virtual int requiredParams(DispId id, InvokeKind kind) const;

    // The member table, when the object has one (TableDispatch).
    virtual const class InterfaceInfo *interfaceInfo() const { return nullptr; }

    // The class name VBScript's TypeName() reports.
    virtual QString typeName() const;

    // What makes two references the same object: a wrapper around a script
    // engine's object answers that object, so two wrappers of one object
    // compare equal (a dictionary keyed by objects relies on it).
    virtual const void *identity() const { return this; }

    // The items of a collection, for For Each; default error 438.
    virtual Result<std::vector<Variant>> enumerate();

    // Conveniences over idOfName + invoke; an unknown name is error 438.
    Result<Variant> invokeByName(const QString &name, InvokeFlags flags, std::span<const Variant> args);
    Result<Variant> call(const QString &name, std::span<const Variant> args = {});
    Result<Variant> call(const QString &name, std::initializer_list<Variant> args);
    Result<Variant> get(const QString &name);
    Result<void> put(const QString &name, const Variant &value);
    // Calls the default member as a method (a script function's call).
    Result<Variant> callDefault(std::span<const Variant> args = {});
    Result<Variant> callDefault(std::initializer_list<Variant> args);
};

// ---------------------------------------------------------------------------
// Member tables.
//
// An interface is declared once as a table of members, written as the
// interface's documentation lists them:
//
//   static const InterfaceInfo &info() {
//       static const InterfaceInfo table("IExternals", "{C075E5A3-...}", {
//           propGet(1, "KZA", {}, VarType::Bool, bind<&Externals::kza>()),
//           method(4, "SetWindowRgn",
//                  {param("points", VarType::String), opt("beClientPoints", VarType::Bool, true)},
//                  VarType::Bool, bind<&Externals::setWindowRgn>()),
//       });
//       return table;
//   }
//
// (A function-local static is built once, under the runtime's lock.)
// The object derives from TableDispatch and passes info() to its constructor.

struct ParamInfo
{
    QString name;
    VarType type = VarType::Variant; // the argument is converted to this type
    bool optional = false;
    Variant defaultValue = Variant::missing(); // used when an optional argument is omitted
    bool byRef = false;                        // documentation only; see Dispatch
};

ParamInfo param(const QString &name, VarType type = VarType::Variant);
// An optional parameter; without a default the member sees Variant::missing().
ParamInfo opt(const QString &name, VarType type, Variant defaultValue = Variant::missing());
ParamInfo byRef(ParamInfo p); // marks p as passed by reference

// A member's implementation. `args` holds exactly one value per declared
// parameter, converted to the parameter's type, omitted optionals replaced by
// their defaults. It may return an Error or throw AutomationException.
using MemberHandler = std::function<Result<Variant>(Dispatch &self, std::span<const Variant> args)>;

struct MemberInfo
{
    DispId id = DispIdUnknown;
    QString name;
    InvokeKind kind = Method;      // Method, PropertyGet or PropertyPut (value is the last parameter)
    std::vector<ParamInfo> params;
    VarType result = VarType::Empty; // Empty: no result
    MemberHandler handler;
    QString helpText;              // "method Show" / "property KZA" when left empty

    int requiredCount() const;
};

MemberInfo method(DispId id, const QString &name, std::vector<ParamInfo> params, VarType result, MemberHandler handler);
MemberInfo propGet(DispId id, const QString &name, std::vector<ParamInfo> params, VarType result, MemberHandler handler);
MemberInfo propPut(DispId id, const QString &name, std::vector<ParamInfo> params, MemberHandler handler);

// An interface: its name, identifier and member table, with a case-
// insensitive name index. Immutable once built; safe to share between threads.
class InterfaceInfo
{
public:
    InterfaceInfo(QString name, QString iid, std::vector<MemberInfo> members);

    const QString &name() const { return m_name; }
    const QString &iid() const { return m_iid; }
    std::span<const MemberInfo> members() const { return m_members; }

    std::optional<DispId> idOfName(QStringView name) const; // ignoring case
    const MemberInfo *find(DispId id, InvokeKind kind) const;
    InvokeFlags kindsOf(DispId id) const; // 0 when there is no such id

    // Checks the argument count, fills defaults, converts the arguments and
    // calls the handler; catches AutomationException.
    Result<Variant> invoke(Dispatch &self, DispId id, InvokeFlags flags, std::span<const Variant> args) const;

private:
    QString m_name;
    QString m_iid;
    std::vector<MemberInfo> m_members;
    QHash<QString, DispId> m_byName; // case-folded name -> id
};

// A dispatch object whose members come from an InterfaceInfo (which must
// outlive it; tables are usually function-local statics).
class TableDispatch : public Dispatch
{
public:
    explicit TableDispatch(const InterfaceInfo &info, QString typeName = {});

    std::optional<DispId> idOfName(const QString &name) override;
    Result<Variant> invoke(DispId id, InvokeFlags flags, std::span<const Variant> args) override;
    InvokeFlags memberKinds(DispId id) const override;
    int requiredParams(DispId id, InvokeKind kind) const override;
    const InterfaceInfo *interfaceInfo() const override { return &m_info; }
    QString typeName() const override;

private:
    const InterfaceInfo &m_info;
    QString m_typeName;
};

// A dispatch object made of one callable: its default member (id 0) calls
// it with the arguments. Handy for callbacks in tests and natives.
DispatchPtr makeFunctionObject(std::function<Result<Variant>(std::span<const Variant>)> fn,
                               QString typeName = QStringLiteral("Function"));

// ---------------------------------------------------------------------------
// bind<&Class::member>(): a MemberHandler that calls a C++ member function
// with typed parameters. Parameter types may be bool, int16_t, int32_t,
// uint32_t, uint8_t, double, float, QString, Variant, DispatchPtr (by value
// or const reference). The return type may be void, one of those, or
// Result<one of those>. The table's parameter types must match.

namespace detail {

template<typename T>
struct ArgOf
{
    using Plain = std::remove_cvref_t<T>;
    static Plain get(const Variant &v)
    {
        if constexpr (std::is_same_v<Plain, Variant>) {
            return v;
        } else if constexpr (std::is_same_v<Plain, bool>) {
            return unwrap(v.toBool());
        } else if constexpr (std::is_same_v<Plain, int16_t>) {
            return unwrap(v.toInt16());
        } else if constexpr (std::is_same_v<Plain, int32_t>) {
            return unwrap(v.toInt32());
        } else if constexpr (std::is_same_v<Plain, uint32_t>) {
            return unwrap(v.toUInt32());
        } else if constexpr (std::is_same_v<Plain, uint8_t>) {
            return unwrap(v.toByte());
        } else if constexpr (std::is_same_v<Plain, double>) {
            return unwrap(v.toDouble());
        } else if constexpr (std::is_same_v<Plain, float>) {
            return unwrap(v.toSingle());
        } else if constexpr (std::is_same_v<Plain, QString>) {
            return unwrap(v.toString());
        } else if constexpr (std::is_same_v<Plain, DispatchPtr>) {
            if (v.isMissing() || v.isEmpty() || v.isNull())
                return nullptr;
            return unwrap(v.toObject());
        } else {
            static_assert(sizeof(Plain) == 0, "unsupported parameter type for bind<>");
        }
    }

    template<typename R>
    static R unwrap(Result<R> r)
    {
        if (!r.ok())
            throw AutomationException{r.error()};
        return std::move(r).value();
    }
};

template<typename R>
Result<Variant> toResult(R &&value)
{
    using Plain = std::remove_cvref_t<R>;
    if constexpr (std::is_same_v<Plain, Variant>)
        return std::forward<R>(value);
    else
        return Variant(std::forward<R>(value));
}

template<typename R>
Result<Variant> toResult(Result<R> &&value)
{
    if (!value.ok())
        return value.error();
    return toResult(std::move(value).value());
}

inline Result<Variant> toResult(Result<void> &&value)
{
    if (!value.ok())
        return value.error();
    return Variant();
}

template<auto Fn>
struct Binder;

template<typename C, typename R, typename... A, R (C::*Fn)(A...)>
struct Binder<Fn>
{
    static Result<Variant> call(Dispatch &self, std::span<const Variant> args)
    {
        return callImpl(static_cast<C &>(self), args, std::index_sequence_for<A...>{});
    }
    template<size_t... I>
    static Result<Variant> callImpl(C &obj, std::span<const Variant> args, std::index_sequence<I...>)
    {
        if (args.size() < sizeof...(A))
            return Error::vb(err::WrongArguments);
        // Convert every argument first, in order, so the first bad one is reported.
        std::tuple<typename ArgOf<A>::Plain...> converted{ArgOf<A>::get(args[I])...};
        if constexpr (std::is_void_v<R>) {
            (obj.*Fn)(std::get<I>(converted)...);
            return Variant();
        } else {
            return toResult((obj.*Fn)(std::get<I>(converted)...));
        }
    }
};

template<typename C, typename R, typename... A, R (C::*Fn)(A...) const>
struct Binder<Fn>
{
    static Result<Variant> call(Dispatch &self, std::span<const Variant> args)
    {
        return callImpl(static_cast<const C &>(self), args, std::index_sequence_for<A...>{});
    }
    template<size_t... I>
    static Result<Variant> callImpl(const C &obj, std::span<const Variant> args, std::index_sequence<I...>)
    {
        if (args.size() < sizeof...(A))
            return Error::vb(err::WrongArguments);
        std::tuple<typename ArgOf<A>::Plain...> converted{ArgOf<A>::get(args[I])...};
        if constexpr (std::is_void_v<R>) {
            (obj.*Fn)(std::get<I>(converted)...);
            return Variant();
        } else {
            return toResult((obj.*Fn)(std::get<I>(converted)...));
        }
    }
};

} // namespace detail

template<auto Fn>
MemberHandler bind()
{
    return &detail::Binder<Fn>::call;
}

} // namespace lmf::automation
