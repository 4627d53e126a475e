/*
 * Carries calls from scripts and C++ callers to an object's members, by name or by id. The by-name
 * helpers look up the id with idOfName() and hand it to the virtual invoke(); for a TableDispatch
 * that leads to InterfaceInfo::invoke(), which picks the member, fills in defaults, converts the
 * arguments and runs the handler. Failures come back as an Error in the Result, including standard
 * exceptions that a table handler throws. The table is built once and then only read, and objects
 * hold it by reference. makeFunctionObject() serves the simpler case of one callable without a
 * table.
 */
#include "dispatch.h"

namespace lmf::automation {

namespace {

Error noSuchMember(const QString &name)
{
    Error e = Error::vb(err::NoSuchMember);
    if (!name.isEmpty())
        e.description += QStringLiteral(": '%1'").arg(name);
    return e;
}

QString foldCase(QStringView name)
{
    return name.toString().toCaseFolded();
}

} // namespace

// Defined out of line so that, under the Itanium C++ ABI, the class's vtable and type information
// are emitted in this translation unit alone.
Dispatch::~Dispatch() = default;

Result<Variant> Dispatch::invokeByRef(DispId id, InvokeFlags flags, std::span<Variant> args)
{
    // Views the same elements as const, without copying them.
    return invoke(id, flags, std::span<const Variant>(args.data(), args.size()));
}

InvokeFlags Dispatch::memberKinds(DispId) const
{
    return Method | PropertyGet | PropertyPut;
}

int Dispatch::requiredParams(DispId, InvokeKind) const
{
    return -1;
}

QString Dispatch::typeName() const
{
    return QStringLiteral("Object");
}

Result<std::vector<Variant>> Dispatch::enumerate()
{
    return Error::vb(err::NoSuchMember);
}

Result<Variant> Dispatch::invokeByName(const QString &name, InvokeFlags flags, std::span<const Variant> args)
{
    const auto id = idOfName(name);
    if (!id)
        return noSuchMember(name);
    return invoke(*id, flags, args);
}

Result<Variant> Dispatch::call(const QString &name, std::span<const Variant> args)
{
    return invokeByName(name, Method | PropertyGet, args);
}

Result<Variant> Dispatch::call(const QString &name, std::initializer_list<Variant> args)
{
    // The list's backing array lives until the caller's full expression ends, so the span stays
    // valid for this synchronous call.
    return call(name, std::span<const Variant>(args.begin(), args.size()));
}

Result<Variant> Dispatch::get(const QString &name)
{
    return invokeByName(name, PropertyGet, {});
}

Result<void> Dispatch::put(const QString &name, const Variant &value)
{
    auto r = invokeByName(name, PropertyPut, std::span<const Variant>(&value, 1));
    if (!r)
        return r.error();
    return {};
}

Result<Variant> Dispatch::callDefault(std::span<const Variant> args)
{
    // Asks for Method alone, so a table whose id 0 is only a property get answers with
    // WrongArguments, not with the property's value.
    return invoke(DispIdValue, Method, args);
}

Result<Variant> Dispatch::callDefault(std::initializer_list<Variant> args)
{
    return callDefault(std::span<const Variant>(args.begin(), args.size()));
}

// --- tables ---

ParamInfo param(const QString &name, VarType type)
{
    return ParamInfo{name, type, false, Variant::missing(), false};
}

ParamInfo opt(const QString &name, VarType type, Variant defaultValue)
{
    return ParamInfo{name, type, true, std::move(defaultValue), false};
}

ParamInfo byRef(ParamInfo p)
{
    p.byRef = true;
    return p;
}

int MemberInfo::requiredCount() const
{
    int n = 0;
    for (const auto &p : params)
        if (!p.optional)
            ++n;
    return n;
}

static MemberInfo makeMember(DispId id, const QString &name, InvokeKind kind, std::vector<ParamInfo> params,
                             VarType result, MemberHandler handler)
{
    MemberInfo m;
    m.id = id;
    m.name = name;
    m.kind = kind;
    m.params = std::move(params);
    m.result = result;
    m.handler = std::move(handler);
    // Always filled from kind and name: "method Show", or "property KZA" for gets and puts alike.
    m.helpText = (kind == Method ? QStringLiteral("method ") : QStringLiteral("property ")) + name;
    return m;
}

MemberInfo method(DispId id, const QString &name, std::vector<ParamInfo> params, VarType result, MemberHandler handler)
{
    return makeMember(id, name, Method, std::move(params), result, std::move(handler));
}

MemberInfo propGet(DispId id, const QString &name, std::vector<ParamInfo> params, VarType result, MemberHandler handler)
{
    return makeMember(id, name, PropertyGet, std::move(params), result, std::move(handler));
}

MemberInfo propPut(DispId id, const QString &name, std::vector<ParamInfo> params, MemberHandler handler)
{
    // The new value is not added here: params must already declare it as the last parameter. A put
    // yields nothing, hence Empty.
    return makeMember(id, name, PropertyPut, std::move(params), VarType::Empty, std::move(handler));
}

InterfaceInfo::InterfaceInfo(QString name, QString iid, std::vector<MemberInfo> members)
    : m_name(std::move(name)), m_iid(std::move(iid)), m_members(std::move(members))
{
    m_byName.reserve(qsizetype(m_members.size()));
    for (const auto &m : m_members)
        m_byName.insert(foldCase(m.name), m.id);
}

std::optional<DispId> InterfaceInfo::idOfName(QStringView name) const
{
    const auto it = m_byName.constFind(foldCase(name));
    if (it == m_byName.constEnd())
        return std::nullopt;
    return it.value();
}

const MemberInfo *InterfaceInfo::find(DispId id, InvokeKind kind) const
{
    for (const auto &m : m_members)
        if (m.id == id && m.kind == kind)
            return &m;
    return nullptr;
}

InvokeFlags InterfaceInfo::kindsOf(DispId id) const
{
    InvokeFlags kinds = 0;
    for (const auto &m : m_members)
        if (m.id == id)
            kinds |= m.kind;
    return kinds;
}

Result<Variant> InterfaceInfo::invoke(Dispatch &self, DispId id, InvokeFlags flags, std::span<const Variant> args) const
{
    const MemberInfo *member = nullptr;
    // A call that could be either a method or a property read takes the
    // method first, as the platform's dispatch does.
    for (InvokeKind kind : {Method, PropertyGet, PropertyPut}) {
        // PropertyPutRef has no table entries of its own and falls to PropertyPut: flags 8 skip
        // Method and PropertyGet, then find the put. Flags 3 on a read-only property miss at
        // Method and match at PropertyGet.
        if (!(flags & kind) && !(kind == PropertyPut && (flags & PropertyPutRef)))
            continue;
        if ((member = find(id, kind)))
            break;
    }
    if (!member) {
        // An unknown id is NoSuchMember; an id that exists but not in the requested kind, such as
        // a put to a read-only property, is WrongArguments.
        if (kindsOf(id) == 0)
            return noSuchMember({});
        return Error::vb(err::WrongArguments);
    }
    if (args.size() > member->params.size())
        return Error::vb(err::WrongArguments);

    std::vector<Variant> converted;
    converted.reserve(member->params.size());
    for (size_t i = 0; i < member->params.size(); ++i) {
        const ParamInfo &p = member->params[i];
        // An argument is omitted when the list ends early or holds an explicit missing value. With
        // one required and one optional parameter, a single argument leaves i = 1 past the end and
        // the default is used. If the first is passed as missing, the error is
        // ArgumentNotOptional; with no arguments at all it is WrongArguments.
        const bool omitted = i >= args.size() || args[i].isMissing();
        if (omitted) {
            if (!p.optional)
                return Error::vb(i >= args.size() ? err::WrongArguments : err::ArgumentNotOptional);
            converted.push_back(p.defaultValue);
            continue;
        }
        if (p.type == VarType::Variant) {
            converted.push_back(args[i]);
        } else if (p.type == VarType::Object) {
            // An empty or null value stands for "no object".
            if (args[i].isEmpty() || args[i].isNull())
                converted.push_back(Variant::nothing());
            else if (args[i].isObject())
                converted.push_back(args[i]);
            else
                return Error::vb(err::TypeMismatch);
        } else {
            // The first argument that fails to convert ends the call, so the handler never sees a
            // partly converted list.
            auto c = args[i].convertTo(p.type);
            if (!c)
                return c.error();
            converted.push_back(std::move(c).value());
        }
    }
    if (!member->handler)
        return Error::vb(err::NoSuchMember);
    // Handlers may throw, but callers expect a Result. bad_alloc derives from std::exception, so
    // its handler must come first to keep the out-of-memory error distinct.
    try {
        return member->handler(self, converted);
    } catch (const AutomationException &e) {
        return e.error;
    } catch (const std::bad_alloc &) {
        return Error::vb(err::OutOfMemory);
    } catch (const std::exception &e) {
        return Error::vb(440, QString::fromLocal8Bit(e.what()));
    }
}

TableDispatch::TableDispatch(const InterfaceInfo &info, QString typeName)
    : m_info(info), m_typeName(std::move(typeName))
{
}

std::optional<DispId> TableDispatch::idOfName(const QString &name)
{
    return m_info.idOfName(name);
}

Result<Variant> TableDispatch::invoke(DispId id, InvokeFlags flags, std::span<const Variant> args)
{
    return m_info.invoke(*this, id, flags, args);
}

InvokeFlags TableDispatch::memberKinds(DispId id) const
{
    return m_info.kindsOf(id);
}

int TableDispatch::requiredParams(DispId id, InvokeKind kind) const
{
    const MemberInfo *m = m_info.find(id, kind);
    // -1 means that the id has no member of this kind, whereas 0 means a member that can be called
    // without arguments.
    return m ? m->requiredCount() : -1;
}

QString TableDispatch::typeName() const
{
    return m_typeName.isEmpty() ? m_info.name() : m_typeName;
}

namespace {

// An object with nothing but a default member, which passes its arguments to m_fn unconverted and
// unchecked in number. No name resolves, so invokeByName() always fails on it and callDefault() is
// the way in. Exceptions from the callable are not caught here, unlike those of table handlers.
class FunctionObject final : public Dispatch
{
public:
    FunctionObject(std::function<Result<Variant>(std::span<const Variant>)> fn, QString typeName)
        : m_fn(std::move(fn)), m_typeName(std::move(typeName))
    {
    }
    std::optional<DispId> idOfName(const QString &) override { return std::nullopt; }
    Result<Variant> invoke(DispId id, InvokeFlags flags, std::span<const Variant> args) override
    {
        // A plain property get of id 0 also runs the callable, although memberKinds() reports only
        // Method.
        if (id != DispIdValue || !(flags & (Method | PropertyGet)))
            return Error::vb(err::NoSuchMember);
        return m_fn(args);
    }
    InvokeFlags memberKinds(DispId id) const override { return id == DispIdValue ? InvokeFlags(Method) : 0; }
    QString typeName() const override { return m_typeName; }

private:
    std::function<Result<Variant>(std::span<const Variant>)> m_fn;
    QString m_typeName;
};

} // namespace

DispatchPtr makeFunctionObject(std::function<Result<Variant>(std::span<const Variant>)> fn, QString typeName)
{
    // Ownership by a shared_ptr is what lets shared_from_this(), inherited from Dispatch, work on
    // the object.
    return std::make_shared<FunctionObject>(std::move(fn), std::move(typeName));
}

} // namespace lmf::automation
