/*
 * Converts values, calls and errors between the script engine and the automation layer, in both
 * directions. fromVariant and toVariant recurse through arrays and wrap objects: a native dispatch
 * object is held by a NativeObject, a script object by a ScriptDispatch, and the wrapper comes off
 * when its object crosses back. Both wrappers run arguments, results and enumerated items through
 * these two functions. Failures change form at the same border: the script side throws
 * RuntimeError, the automation side returns a Result holding an Error.
 */
#include "automationbridge.h"

#include "errors.h"

namespace lmf::vbscript {

namespace av = lmf::automation;

int fromAutomationNumber(int32_t number)
{
    // Only the upper 16 bits decide: 0x800A000D carries the runtime facility and becomes 13, while
    // 0x80040005 does not and stays whole.
    if ((uint32_t(number) & 0xFFFF0000u) == uint32_t(av::hr::RuntimeFacility))
        return int(uint32_t(number) & 0xFFFFu);
    return number;
}

av::Error toAutomationError(int number, const QString &description, const QString &source)
{
    av::Error e;
    // Numbers from 1 to 0xFFFF get the facility, so 13 becomes 0x800A000D. Zero, and negative
    // numbers, which are full codes already, pass unchanged and are not tagged twice.
    e.number = number > 0 && number < 0x10000 ? int32_t(uint32_t(av::hr::RuntimeFacility) | uint32_t(number)) : number;
    e.description = description;
    e.source = source;
    return e;
}

static RuntimeError fromAutomationError(const av::Error &e)
{
    RuntimeError r;
    r.number = fromAutomationNumber(e.number);
    r.description = e.description;
    r.source = e.source;
    // The fallback text is looked up by the translated number, so this has to follow the
    // conversion above.
    if (r.description.isEmpty())
        r.description = errorText(r.number);
    return r;
}

Value fromVariant(const av::Variant &v)
{
    switch (v.type()) {
    case av::VarType::Empty: return Value();
    case av::VarType::Null: return Value::null();
    case av::VarType::Int16: return Value::integer(int16_t(v.integerValue()));
    case av::VarType::Int32: return Value::longValue(int32_t(v.integerValue()));
    case av::VarType::Byte: return Value::byteValue(uint8_t(v.integerValue()));
    // The value is passed on without an int32_t cast, which would turn 4294967295 into -1.
    case av::VarType::UInt32: return Value::wholeNumber(v.integerValue());
    case av::VarType::Single: return Value::single(float(v.doubleValue()));
    case av::VarType::Double: return Value::dbl(v.doubleValue());
    case av::VarType::Currency: return Value::currency(v.integerValue());
    case av::VarType::Date: return Value::date(v.doubleValue());
    case av::VarType::String: return Value::string(v.stringValue());
    case av::VarType::Bool: return Value::boolean(v.boolValue());
    case av::VarType::Error: return Value::missing();
    case av::VarType::Object: {
        const av::DispatchPtr &d = v.objectValue();
        if (!d)
            return Value::nothing();
        // A ScriptDispatch coming back gives up the script object inside it. Wrapping it again
        // would send each call through two conversions and give script a second object for the
        // same thing.
        if (auto *mine = dynamic_cast<ScriptDispatch *>(d.get()))
            return Value::object(mine->object());
        return Value::object(new NativeObject(d));
    }
    case av::VarType::Array: {
        const av::VariantArray &arr = v.arrayValue();
        if (arr.dimensions() == 0)
            return Value::array(new ArrayData);
        // Only the count of each bound is carried over, not where it starts; toVariant in turn
        // writes every bound as starting at 0. Elements are then copied by flat position, so both
        // sides must store them in the same order.
        std::vector<int32_t> counts;
        for (const auto &b : arr.bounds())
            counts.push_back(b.count);
        ArrayData *a = ArrayData::create(counts);
        // The array is put into a Value before it is filled because fromVariant can throw for an
        // element of an unsupported type.
        Value result = Value::array(a);
        for (size_t i = 0; i < arr.elements().size() && i < a->items.size(); ++i)
            a->items[i] = fromVariant(arr.elements()[i]);
        return result;
    }
    default:
        throwError(ErrTypeMismatch);
    }
}

av::Variant toVariant(const Value &v)
{
    switch (v.type()) {
    case VarType::Empty: return av::Variant();
    case VarType::Null: return av::Variant::null();
    case VarType::Boolean: return av::Variant(v.boolValue());
    case VarType::Integer: return av::Variant(v.intValue());
    case VarType::Long: return av::Variant(v.longValue());
    case VarType::Byte: return av::Variant(v.byteValue());
    case VarType::Single: return av::Variant(v.singleValue());
    case VarType::Double: return av::Variant(v.doubleValue());
    case VarType::Currency: return av::Variant::fromCurrency(v.currencyValue());
    case VarType::Date: return av::Variant::fromDate(v.doubleValue());
    case VarType::String: return av::Variant(v.str());
    case VarType::Error: return av::Variant::missing();
    case VarType::Object: {
        Object *o = v.obj();
        if (!o)
            return av::Variant::nothing();
        if (auto *native = dynamic_cast<NativeObject *>(o))
            return av::Variant(native->dispatch());
        // Each crossing makes a new wrapper, so two wrappers of one script object have different
        // addresses. Compare them through identity(), which returns the address of the script
        // object itself.
        return av::Variant(av::DispatchPtr(std::make_shared<ScriptDispatch>(v)));
    }
    case VarType::Array: {
        const ArrayData *a = v.arr();
        if (a->dims() == 0)
            return av::Variant(av::VariantArray());
        std::vector<av::VariantArray::Bound> bounds;
        for (int32_t c : a->counts)
            bounds.push_back({0, c});
        av::VariantArray arr(bounds);
        for (size_t i = 0; i < a->items.size(); ++i)
            arr.elements()[i] = toVariant(a->items[i]);
        return av::Variant(std::move(arr));
    }
    // Unlike fromVariant, which throws a type mismatch, an unlisted type becomes an Empty variant
    // here.
    default:
        return av::Variant();
    }
}

// ---- NativeObject ----

QString NativeObject::typeName() const
{
    return m_d->typeName();
}

int NativeObject::memberId(const QString &name)
{
    const std::optional<av::DispId> id = m_d->idOfName(name);
    return id ? *id : kNoMember;
}

Value NativeObject::invoke(int id, Invoke kind, Args args)
{
    std::vector<av::Variant> converted;
    converted.reserve(args.size());
    for (Value *a : args)
        converted.push_back(toVariant(*a));
    // A read such as "x = obj.Name" does not tell a method from a property, so both flags are sent
    // and the object decides.
    av::InvokeFlags flags = av::Method | av::PropertyGet;
    if (kind == Invoke::Put)
        flags = av::PropertyPut;
    else if (kind == Invoke::PutRef)
        flags = av::PropertyPutRef;
    // The member may run code that drops the last reference to this NativeObject, and m_d with it;
    // the local copy keeps the dispatch object alive until the call is over.
    av::DispatchPtr keep = m_d;
    if (kind != Invoke::Get) {
        av::Result<av::Variant> r = keep->invoke(id, flags, converted);
        if (!r.ok())
            throw fromAutomationError(r.error());
        return fromVariant(r.value());
    }
    // Arguments go by reference: what the member changes reaches the
    // caller's variables (args point at them; temporaries take it harmlessly).
    const std::vector<av::Variant> before = converted;
    av::Result<av::Variant> r = keep->invokeByRef(id, flags, converted);
    if (!r.ok())
        throw fromAutomationError(r.error());
    // Only arguments the member changed are written back: with 5 and 7 passed and the second set
    // to 8, just *args[1] is assigned. Untouched variables keep their original value instead of
    // one converted twice. A failed call has thrown by now and writes nothing back.
    for (size_t i = 0; i < converted.size() && i < args.size(); ++i)
        if (!(converted[i] == before[i]))
            *args[i] = fromVariant(converted[i]);
    return fromVariant(r.value());
}

bool NativeObject::enumerate(std::vector<Value> &items)
{
    av::Result<std::vector<av::Variant>> r = m_d->enumerate();
    // The error itself is dropped; the caller learns only that enumeration failed, and items is
    // left as it was.
    if (!r.ok())
        return false;
    for (const av::Variant &v : r.value())
        items.push_back(fromVariant(v));
    return true;
}

// ---- ScriptDispatch ----

std::optional<av::DispId> ScriptDispatch::idOfName(const QString &name)
{
    const int id = m_object.obj()->memberId(name);
    if (id == Object::kNoMember)
        return std::nullopt;
    return id;
}

av::Result<av::Variant> ScriptDispatch::invoke(av::DispId id, av::InvokeFlags flags, std::span<const av::Variant> args)
{
    // Anything that is no property write counts as Get, method calls included. PropertyPutRef is
    // tested first and wins if both write flags are set.
    Invoke kind = Invoke::Get;
    if (flags & av::PropertyPutRef)
        kind = Invoke::PutRef;
    else if (flags & av::PropertyPut)
        kind = Invoke::Put;
    try {
        std::vector<Value> values;
        values.reserve(args.size());
        for (const av::Variant &a : args)
            values.push_back(fromVariant(a));
        // The pointers are taken once values is complete, as they must stay valid during the call.
        // A ByRef parameter therefore writes to these local copies, and the caller's args do not
        // change.
        std::vector<Value *> ptrs;
        for (Value &v : values)
            ptrs.push_back(&v);
        // Holds the script object for the length of the call, even if the script code releases
        // this wrapper.
        Value keep = m_object;
        return toVariant(keep.obj()->invoke(id, kind, Args(ptrs.data(), ptrs.size())));
    } catch (const RuntimeError &e) {
        // Automation callers look at the Result and do not expect script exceptions, so the error
        // is returned. toAutomationError takes no line, hence the separate assignment.
        av::Error err = toAutomationError(e.number, e.description, e.source);
        err.line = e.line;
        return err;
    } catch (const Interrupted &) {
        return toAutomationError(ErrInterrupted, errorText(ErrInterrupted), kRuntimeErrorSource);
    }
}

QString ScriptDispatch::typeName() const
{
    return m_object.obj()->typeName();
}

av::Result<std::vector<av::Variant>> ScriptDispatch::enumerate()
{
    std::vector<Value> items;
    try {
        // An object that cannot be enumerated is reported as an error, not as an empty list.
        if (!m_object.obj()->enumerate(items))
            return av::Error::vb(ErrNoMember);
    } catch (const RuntimeError &e) {
        return toAutomationError(e.number, e.description, e.source);
    }
    std::vector<av::Variant> out;
    for (const Value &v : items)
        out.push_back(toVariant(v));
    return out;
}

} // namespace lmf::vbscript
