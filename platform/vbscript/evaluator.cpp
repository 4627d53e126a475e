// Evaluation of the syntax tree: expressions produce values, statements run.
#include "interpreter.h"

#include <cmath>
#include <limits>

namespace lmf::vbscript {

namespace {

// Walks a parsed script tree: expression nodes give a Value through eval, some also give a pointer
// to storage through ref, and statement nodes run through exec, returning a Flow that tells
// enclosing blocks and loops whether to go on. A name's Binding decides whether it is read as a
// variable, indexed or called. Calls collect their arguments in an ArgBuffer, and assignments to
// variables, elements and members go through assignTo. Evaluating a subexpression can run script
// code that changes variables, so storage pointers are fetched again afterwards. The frame's
// resumeNext flag decides whether a failing block header throws or enters the block.
bool isVariableBinding(Bind b);
void indicesOf(Frame &f, const std::vector<ExprPtr> &args, size_t count, std::vector<int32_t> &out);

// Arguments for a call: variables by reference, everything else evaluated
// into temporaries that live until the call returns. For callees that may
// change their arguments (procedures, methods, natives), an array element
// is passed by reference too: as a copy written back once the call is over,
// so that nothing the callee does to the array can leave a dangling pointer.
class ArgBuffer
{
public:
    enum Mode { Plain, ElementsByRef };

    // Tries each argument in turn as an omitted value, a variable's own storage, an array element
    // and finally a plain evaluation. The extra value goes last, which is how an indexed property
    // assignment travels: p(1) = v arrives as the two arguments 1 and v.
    ArgBuffer(Frame &f, const std::vector<ExprPtr> &args, const Value *extra = nullptr, Mode mode = Plain) : m_frame(f)
    {
        m_count = args.size() + (extra ? 1 : 0);
        // Up to six arguments, the extra one included, stay in the arrays inside the object; a
        // seventh moves all of them to the vectors. The vectors get their full size before the
        // loop because m_ptrs points into m_values, and growing them later would invalidate those
        // pointers.
        if (m_count > kInline) {
            m_bigValues.resize(m_count);
            m_bigPtrs.resize(m_count);
            m_values = m_bigValues.data();
            m_ptrs = m_bigPtrs.data();
        } else {
            m_values = m_small;
            m_ptrs = m_smallPtrs;
        }
        for (size_t i = 0; i < args.size(); ++i) {
            Expr *e = args[i].get();
            if (!e) {
                m_values[i] = Value::missing();
                m_ptrs[i] = &m_values[i];
            } else if (Value *r = e->ref(f)) {
                // This is the variable itself and not a copy, so whatever the callee writes to the
                // argument shows in the caller's variable.
                m_ptrs[i] = r;
            } else if (mode == ElementsByRef && takeElement(e, i)) {
                m_ptrs[i] = &m_values[i];
            } else {
                m_values[i] = e->eval(f);
                m_ptrs[i] = &m_values[i];
            }
        }
        if (extra) {
            m_values[args.size()] = *extra;
            m_ptrs[args.size()] = &m_values[args.size()];
        }
    }
    // Runs once the call has returned or thrown, and looks each array up again through its
    // variable. The copy is dropped if the variable no longer holds an array, the number of
    // dimensions differs or the index is now out of range. If a procedure given a(5) shrinks a to
    // three elements, 5 < 3 fails and nothing is written.
    ~ArgBuffer()
    {
        for (ElementRef &e : m_elements) {
            // An exception leaving a destructor would end the program. Catching inside the loop
            // also lets the remaining elements be written back after one has failed.
            try {
                Value *slot = e.array->ref(m_frame);
                if (!slot || !slot->isArray())
                    continue;
                ArrayData *a = slot->arr();
                if (a->dims() != int(e.index.size()))
                    continue;
                bool inside = true;
                for (size_t d = 0; d < e.index.size(); ++d)
                    inside = inside && e.index[d] >= 0 && e.index[d] < a->counts[d];
                if (inside)
                    slot->arrForWrite()->at(e.index) = std::move(m_values[e.arg]);
            } catch (...) {
                // The array went away or memory ran out: the element keeps its value.
            }
        }
    }
    // A copy would carry m_values and m_ptrs that still point into the inline arrays of the source
    // object.
    ArgBuffer(const ArgBuffer &) = delete;
    ArgBuffer &operator=(const ArgBuffer &) = delete;
    // The pointers handed out lead into this buffer, so it has to stay in scope until the call is
    // over.
    Args args() const { return Args(m_ptrs, m_count); }

private:
    // Holds what is needed to find the element again, not a pointer to it: the variable's
    // expression, the indices already evaluated, and the position of the argument whose copy goes
    // back. Keeping the evaluated indices means their expressions do not run a second time on
    // write-back.
    struct ElementRef
    {
        Expr *array;
        std::vector<int32_t> index;
        size_t arg;
    };

    // x(i, ...) of an array variable: copies the element into the argument.
    bool takeElement(Expr *e, size_t i)
    {
        // Every return of false comes before the indices are evaluated. The constructor then falls
        // back to eval, which evaluates them itself, so an index with side effects runs once on
        // either path.
        if (e->kind != ExprKind::Call)
            return false;
        auto *call = static_cast<CallExpr *>(e);
        if (call->callee->kind != ExprKind::Ident || call->args.empty())
            return false;
        auto *id = static_cast<IdentExpr *>(call->callee.get());
        if (!isVariableBinding(id->binding(m_frame).bind))
            return false;
        Value *slot = id->ref(m_frame);
        if (!slot || !slot->isArray())
            return false;
        ElementRef ref{id, {}, i};
        indicesOf(m_frame, call->args, call->args.size(), ref.index);
        slot = id->ref(m_frame);   // the indices may have run code
        if (!slot || !slot->isArray())
            throwError(ErrTypeMismatch, id->name);
        m_values[i] = slot->arr()->at(ref.index);
        m_elements.push_back(std::move(ref));
        return true;
    }

    static constexpr size_t kInline = 6;
    Frame &m_frame;
    Value m_small[kInline];
    Value *m_smallPtrs[kInline];
    std::vector<Value> m_bigValues;
    std::vector<Value *> m_bigPtrs;
    Value *m_values;
    Value **m_ptrs;
    size_t m_count;
    std::vector<ElementRef> m_elements;
};

// Names the binding kinds whose ref can lead to storage. Dynamic may still give a null pointer, so
// callers test the result as well.
bool isVariableBinding(Bind b)
{
    return b == Bind::Local || b == Bind::Global || b == Bind::Field || b == Bind::Dynamic;
}

// Evaluates from left to right and converts each index to a Long. An omitted index, as in a(1, ),
// is a subscript error. The evaluation may run script code, so a caller holding an array has to
// check it again afterwards.
void indicesOf(Frame &f, const std::vector<ExprPtr> &args, size_t count, std::vector<int32_t> &out)
{
    out.resize(count);
    for (size_t i = 0; i < count; ++i) {
        if (!args[i])
            throwError(ErrSubscript);
        out[i] = toLong(args[i]->eval(f));
    }
}

// Integer and Long indices are read directly, skipping the general conversion that strings,
// doubles and other types need.
int32_t indexValue(const Value &v)
{
    if (v.type() == VarType::Integer)
        return v.intValue();
    if (v.type() == VarType::Long)
        return v.longValue();
    return toLong(v);
}

// a(i, j) read: an element of an array, or the default member of an object.
Value indexInto(Frame &f, const Value &v, const std::vector<ExprPtr> &args)
{
    if (v.isArray()) {
        // Indices first: evaluating them may replace the array.
        if (args.size() == 1 && args[0]) {
            // The caller may pass the live variable by reference, so v can change type while the
            // index is evaluated. That is why isArray is asked again before the array is touched.
            // The single-index case also avoids allocating an index vector.
            const int32_t i = indexValue(args[0]->eval(f));
            if (!v.isArray())
                throwError(ErrTypeMismatch);
            return v.arr()->at1(i);
        }
        std::vector<int32_t> idx;
        indicesOf(f, args, args.size(), idx);
        if (!v.isArray())
            throwError(ErrTypeMismatch);
        return v.arr()->at(idx);
    }
    if (v.isObject()) {
        if (!v.obj())
            throwError(ErrObjectNotSet);
        // The arguments or the invoked member may assign something else to the variable behind v.
        // This second Value keeps the object alive until invoke has returned.
        Value hold = v;
        ArgBuffer buf(f, args);
        return hold.obj()->invoke(Object::kDefaultMember, Invoke::Get, buf.args());
    }
    // Empty parentheses after a plain value give the value itself, while x(1) on a number or
    // string is a type mismatch.
    if (args.empty())
        return v;
    throwError(ErrTypeMismatch);
}

// A value that is no object and an object reference set to nothing give the same error. The
// pointer is borrowed from v, so callers keep that Value in scope for as long as they use it.
Object *requireObject(const Value &v, const QString &what)
{
    if (!v.isObject() || !v.obj())
        throwError(ErrObjectRequired, what);
    return v.obj();
}

// Supplies the name shown in error messages. Expressions without a simple name, such as the result
// of a call, give an empty string.
QString describe(const Expr *e)
{
    if (e->kind == ExprKind::Ident)
        return static_cast<const IdentExpr *>(e)->name;
    if (e->kind == ExprKind::Member)
        return static_cast<const MemberExpr *>(e)->name;
    return QString();
}

// Turns an unknown name into a script error here, so callers can hand the id straight to invoke.
int memberOf(Object *o, const QString &name)
{
    const int id = o->memberId(name);
    if (id == Object::kNoMember)
        throwError(ErrNoMember, name);
    return id;
}

// Truth of a condition: Null counts as False.
bool truth(const Value &v)
{
    if (v.type() == VarType::Boolean)
        return v.boolValue();
    if (v.isNull())
        return false;
    // An object counts as whatever its default value converts to.
    return toBool(v.isObject() ? defaultValue(v) : v);
}

// Picks the narrowest type that holds the result without going below the operands' type. 300 * 300
// of two Integers gives 90000, which is over 32767 and becomes a Long. With isLong set, even 5
// stays a Long. Anything outside 32 bits becomes a Double instead of wrapping.
Value intResult(int64_t r, bool isLong)
{
    if (!isLong && r >= -32768 && r <= 32767)
        return Value::integer(int16_t(r));
    if (r >= std::numeric_limits<int32_t>::min() && r <= std::numeric_limits<int32_t>::max())
        return Value::longValue(int32_t(r));
    return Value::dbl(double(r));
}

bool isIntType(VarType t)
{
    return t == VarType::Integer || t == VarType::Long;
}

// Expects isIntType to have been checked: whatever is not an Integer is read as a Long.
int64_t intOf(const Value &v)
{
    return v.type() == VarType::Integer ? v.intValue() : v.longValue();
}

void assignTo(Frame &f, Expr *target, Value v, bool isSet, bool initializer);

// Runs the header of a block (a condition, a loop's bounds, a With's
// object). With errors resumed, a failure is noted in Err and the caller
// goes on with the next statement, which is the first one inside the block;
// true tells it that happened.
template <typename Fn>
bool headerFailed(Frame &f, Fn &&header)
{
    // Without resumed errors the header runs bare, and its exception travels up to whoever handles
    // it.
    if (!f.resumeNext) {
        header();
        return false;
    }
    try {
        header();
        return false;
    } catch (const RuntimeError &e) {
        // Script errors and exhausted memory are the two failures recorded in Err; any other
        // exception passes through even when errors are resumed. A failed header may have run
        // halfway, so the variables it captured can be partly set.
        f.in->setErr(e);
    } catch (const std::bad_alloc &) {
        f.in->setErr(RuntimeError::of(ErrOutOfMemory));
    }
    return true;
}

} // namespace

// ---- expressions ----

Value *IdentExpr::ref(Frame &f)
{
    // Gives a borrowed pointer to the name's storage, or null for names without any, such as
    // constants and procedures. Callers take null as the sign to evaluate or call instead.
    Binding &b = binding(f);
    switch (b.bind) {
    case Bind::Local: return f.vars[b.index];
    case Bind::Global: return b.global;
    case Bind::Field: return &f.me->fields[size_t(b.index)];
    // The binding is passed along by reference and may change kind during the lookup, so callers
    // compare b.bind again after getting null.
    case Bind::Dynamic: return f.in->dynamicRef(this, b, f);
    default: return nullptr;
    }
}

// Reading a bare name may run code: procedures, methods and built-ins are called here with an
// empty argument list. Variables are returned as copies.
Value IdentExpr::eval(Frame &f)
{
    Binding &b = binding(f);
    switch (b.bind) {
    case Bind::Local: return *f.vars[b.index];
    case Bind::Global: return *b.global;
    case Bind::Field: return f.me->fields[size_t(b.index)];
    case Bind::Constant: return b.constant;
    case Bind::Proc: return f.in->callProc(b.proc, b.procLinks, {}, nullptr);
    // The id given to invokeMember is one above the binding's index, here and at each other member
    // call through f.me.
    case Bind::Method: return f.in->invokeMember(f.me, b.index + 1, Invoke::Get, {});
    case Bind::Builtin: return f.in->callBuiltin(b.index, {});
    case Bind::NamedItem: return f.in->namedItem(b.index);
    case Bind::Dynamic: return f.in->evalDynamic(this, b, f);
    case Bind::Unresolved: break;
    }
    throwError(ErrUndefined, name);
}

// The same syntax x(...) covers indexing and calling, and the binding decides which it is.
// Variables, named items and constants are indexed, while procedures, methods and built-ins are
// called.
Value CallExpr::eval(Frame &f)
{
    if (callee->kind == ExprKind::Ident) {
        auto *id = static_cast<IdentExpr *>(callee.get());
        Binding &b = id->binding(f);
        switch (b.bind) {
        case Bind::Local:
        case Bind::Global:
        case Bind::Field: {
            Value *v = id->ref(f);
            // An array is indexed in place to save copying it, and indexInto guards against its
            // being replaced. Other values are copied first, so an argument that reassigns the
            // variable cannot change what is being indexed.
            if (v->isArray())
                return indexInto(f, *v, args);
            return indexInto(f, Value(*v), args);
        }
        case Bind::Dynamic: {
            if (Value *v = id->ref(f))
                return indexInto(f, Value(*v), args);
            // The lookup turned the name into another kind, so evaluation starts over with the new
            // binding. It cannot loop here, since the binding is no longer Dynamic.
            if (b.bind != Bind::Dynamic)
                return eval(f);
            // A procedure or item defined after this was read (ExecuteGlobal).
            if (const Interpreter::LinkedProc p = f.in->findProc(id->lname); p.decl) {
                ArgBuffer buf(f, args, nullptr, ArgBuffer::ElementsByRef);
                return f.in->callProc(p.decl, p.links, buf.args(), nullptr);
            }
            break;
        }
        case Bind::Proc: {
            ArgBuffer buf(f, args, nullptr, ArgBuffer::ElementsByRef);
            return f.in->callProc(b.proc, b.procLinks, buf.args(), nullptr);
        }
        case Bind::Method: {
            ArgBuffer buf(f, args, nullptr, ArgBuffer::ElementsByRef);
            return f.in->invokeMember(f.me, b.index + 1, Invoke::Get, buf.args());
        }
        case Bind::Builtin: {
            // Only built-ins that write their arguments (the Mid statement) take elements by reference.
            ArgBuffer buf(f, args, nullptr, builtinAt(b.index).pure ? ArgBuffer::Plain : ArgBuffer::ElementsByRef);
            return f.in->callBuiltin(b.index, buf.args());
        }
        case Bind::NamedItem:
            return indexInto(f, f.in->namedItem(b.index), args);
        case Bind::Constant:
            return indexInto(f, b.constant, args);
        case Bind::Unresolved:
            break;
        }
        // Calling a name that is nothing callable, as the language reports it.
        throwError(ErrTypeMismatch, id->name);
    }
    if (callee->kind == ExprKind::Member) {
        auto *m = static_cast<MemberExpr *>(callee.get());
        const Value objv = m->object->eval(f);
        Object *o = requireObject(objv, describe(m->object.get()));
        // The member is looked up before the arguments are evaluated, so an unknown name is
        // reported without running any of them. objv keeps the object alive through the invoke.
        const int id = memberOf(o, m->name);
        ArgBuffer buf(f, args, nullptr, ArgBuffer::ElementsByRef);
        return o->invoke(id, Invoke::Get, buf.args());
    }
    // Covers callees that are neither a name nor a member, such as f(1)(2): the inner call gives a
    // value, which is then indexed. v is a local, so evaluating the indices cannot replace it.
    const Value v = callee->eval(f);
    return indexInto(f, v, args);
}

Value MemberExpr::eval(Frame &f)
{
    const Value objv = object->eval(f);
    Object *o = requireObject(objv, describe(object.get()));
    return o->invoke(memberOf(o, name), Invoke::Get, {});
}

Value UnaryExpr::eval(Frame &f)
{
    const Value v = operand->eval(f);
    return isNot ? logicalNot(v) : negate(v);
}

Value BinaryExpr::eval(Frame &f)
{
    // A single operation needs no chain walk. The left operand is evaluated first, and the right
    // one is always evaluated too, so no operator short-circuits.
    if (left->kind != ExprKind::Binary) {
        const Value a = left->eval(f);
        return apply(a, right->eval(f));
    }
    // A left-leaning chain ("a & b & c ..." of any length) is walked with a
    // loop, never by recursion, so a long one cannot exhaust the stack.
    BinaryExpr *inline_[32];
    std::vector<BinaryExpr *> spill;
    int count = 0;
    BinaryExpr *e = this;
    // Descends to the innermost operation, remembering the nodes above it. For a & b & c & d it
    // stores the node that adds d, then the one that adds c, and stops with e at a & b. The first
    // 32 nodes stay on the stack; number 32, counting from zero, becomes spill[0].
    for (; e->left->kind == ExprKind::Binary; e = static_cast<BinaryExpr *>(e->left.get())) {
        if (count < 32)
            inline_[count] = e;
        else
            spill.push_back(e);
        ++count;
    }
    Value acc = e->left->eval(f);
    acc = e->apply(acc, e->right->eval(f));
    // Goes back up from the innermost remembered node, which keeps the left-to-right order: in the
    // same example i = 1 adds c and then i = 0 adds d.
    for (int i = count - 1; i >= 0; --i) {
        BinaryExpr *up = i < 32 ? inline_[i] : spill[size_t(i - 32)];
        Value b = up->right->eval(f);
        // acc belongs to this loop alone, so its text can grow in place. The length is checked
        // before appending, which keeps the limit the same as in apply.
        if (up->op == BinOp::Concat && acc.isString() && b.isString()) {
            // Appending to the running result keeps a long concatenation linear.
            if (acc.str().size() + b.str().size() > kMaxStringLength)
                throwError(ErrOutOfStringSpace);
            acc.strRef().append(b.str());
            continue;
        }
        acc = up->apply(acc, b);
    }
    return acc;
}

// Pairs of integers and pairs of strings are settled directly for the operators listed. The rest,
// such as a division or the ordering of two strings, falls through to compareValues or binaryOp.
Value BinaryExpr::apply(const Value &a, const Value &b) const
{
    // Fast paths for the common integer and string cases.
    if (isIntType(a.type()) && isIntType(b.type())) {
        // Widening to 64 bits comes first so that no sum, difference or product can overflow: the
        // largest product of two Longs is 2^62. 50000 * 50000 gives 2500000000, which intResult
        // then returns as a Double.
        const int64_t x = intOf(a), y = intOf(b);
        const bool isLong = a.type() == VarType::Long || b.type() == VarType::Long;
        switch (op) {
        case BinOp::Add: return intResult(x + y, isLong);
        case BinOp::Sub: return intResult(x - y, isLong);
        case BinOp::Mul: return intResult(x * y, isLong);
        case BinOp::Eq: return Value::boolean(x == y);
        case BinOp::Ne: return Value::boolean(x != y);
        case BinOp::Lt: return Value::boolean(x < y);
        case BinOp::Gt: return Value::boolean(x > y);
        case BinOp::Le: return Value::boolean(x <= y);
        case BinOp::Ge: return Value::boolean(x >= y);
        default: break;
        }
    } else if (a.isString() && b.isString()) {
        switch (op) {
        case BinOp::Concat: {
            if (a.str().size() + b.str().size() > kMaxStringLength)
                throwError(ErrOutOfStringSpace);
            return Value::string(a.str() + b.str());
        }
        case BinOp::Eq: return Value::boolean(a.str() == b.str());
        case BinOp::Ne: return Value::boolean(a.str() != b.str());
        default: break;
        }
    }
    switch (op) {
    case BinOp::Eq: case BinOp::Ne: case BinOp::Lt: case BinOp::Gt: case BinOp::Le: case BinOp::Ge: {
        const int c = compareValues(a, b, leftLiteral, rightLiteral);
        // A result of 2 means the values cannot be compared, and the answer is Null. It has to be
        // caught before the switch, where 2 > 0 would pass for "greater".
        if (c == 2)
            return Value::null();
        switch (op) {
        case BinOp::Eq: return Value::boolean(c == 0);
        case BinOp::Ne: return Value::boolean(c != 0);
        case BinOp::Lt: return Value::boolean(c < 0);
        case BinOp::Gt: return Value::boolean(c > 0);
        case BinOp::Le: return Value::boolean(c <= 0);
        default: return Value::boolean(c >= 0);
        }
    }
    default:
        return binaryOp(op, a, b);
    }
}

Value NewExpr::eval(Frame &f)
{
    return f.in->newInstance(lname, name);
}

Value MeExpr::eval(Frame &f)
{
    // In global code Me is the script's global object.
    return Value::object(f.me ? static_cast<Object *>(f.me) : f.in->globalObject());
}

Value UnqualifiedExpr::eval(Frame &)
{
    throwError(ErrInvalidReference);
}

// ---- assignment ----

namespace {

void storeVariable(Value *slot, Value v)
{
    // A fixed array copied into another variable becomes a dynamic one there.
    if (v.isArray() && v.arr()->fixed) {
        // Clearing the flag on a clone leaves the source array fixed. Statements that create a
        // fixed array write to the slot directly and so keep their flag.
        ArrayData *copy = v.arr()->clone();
        copy->fixed = false;
        v = Value::array(copy);
    }
    *slot = std::move(v);
}

// Writes x(i, ...) = v for whatever the slot holds: an array element is replaced, an object gets v
// through its default member, and any other value is a type mismatch.
void storeElement(Frame &f, Value *slot, const std::vector<ExprPtr> &args, Value v, bool isSet, const QString &name)
{
    if (slot->isArray()) {
        std::vector<int32_t> idx;
        indicesOf(f, args, args.size(), idx);
        // Indices first; taking the array for writing may copy it.
        if (!slot->isArray())
            throwError(ErrTypeMismatch, name);
        ArrayData *a = slot->arrForWrite();
        a->at(idx) = std::move(v);
        return;
    }
    if (slot->isObject() && slot->obj()) {
        // Evaluating the arguments may reassign the variable, so the object is held by a value of
        // its own until the invoke is over.
        Value hold = *slot;
        ArgBuffer buf(f, args, &v);
        hold.obj()->invoke(Object::kDefaultMember, isSet ? Invoke::PutRef : Invoke::Put, buf.args());
        return;
    }
    throwError(ErrTypeMismatch, name);
}

// Stores a value that has already been evaluated, so the indices on the left run after the
// right-hand side. isSet selects PutRef over Put wherever an object's member receives the value.
void assignTo(Frame &f, Expr *target, Value v, bool isSet, bool initializer)
{
    switch (target->kind) {
    case ExprKind::Ident: {
        auto *id = static_cast<IdentExpr *>(target);
        Binding &b = id->binding(f);
        // Being constant is a flag apart from the binding kind, so a constant can live in ordinary
        // storage. The initializer argument lets its declaration fill that storage, and later
        // assignments are refused.
        if (b.isConst && !initializer)
            throwError(ErrIllegalAssignment, id->name);
        switch (b.bind) {
        case Bind::Local:
        case Bind::Global:
        case Bind::Field:
            storeVariable(id->ref(f), std::move(v));
            return;
        case Bind::Dynamic:
            if (Value *slot = id->ref(f)) {
                storeVariable(slot, std::move(v));
                return;
            }
            // A name still Dynamic after the lookup has no storage and is undefined. If the lookup
            // changed the binding, the assignment starts over and takes the case for the new kind.
            if (b.bind == Bind::Dynamic)
                throwError(ErrUndefined, id->name);
            assignTo(f, target, std::move(v), isSet, initializer);
            return;
        case Bind::Method: {
            // A lone value is passed as an array of one pointer, which saves building an
            // ArgBuffer.
            Value *arg = &v;
            f.in->invokeMember(f.me, b.index + 1, isSet ? Invoke::PutRef : Invoke::Put, Args(&arg, 1));
            return;
        }
        default:
            throwError(ErrIllegalAssignment, id->name);
        }
    }
    case ExprKind::Call: {
        auto *call = static_cast<CallExpr *>(target);
        Expr *callee = call->callee.get();
        if (callee->kind == ExprKind::Ident) {
            auto *id = static_cast<IdentExpr *>(callee);
            const Binding &b = id->binding(f);
            if (isVariableBinding(b.bind)) {
                Value *slot = id->ref(f);
                if (!slot)
                    throwError(ErrUndefined, id->name);
                storeElement(f, slot, call->args, std::move(v), isSet, id->name);
                return;
            }
            if (b.bind == Bind::Method) {
                ArgBuffer buf(f, call->args, &v);
                f.in->invokeMember(f.me, b.index + 1, isSet ? Invoke::PutRef : Invoke::Put, buf.args());
                return;
            }
            if (b.bind == Bind::NamedItem) {
                Value item = f.in->namedItem(b.index);
                storeElement(f, &item, call->args, std::move(v), isSet, id->name);
                return;
            }
            throwError(ErrIllegalAssignment, id->name);
        }
        if (callee->kind == ExprKind::Member) {
            auto *m = static_cast<MemberExpr *>(callee);
            const Value objv = m->object->eval(f);
            Object *o = requireObject(objv, describe(m->object.get()));
            const int id = memberOf(o, m->name);
            ArgBuffer buf(f, call->args, &v);
            o->invoke(id, isSet ? Invoke::PutRef : Invoke::Put, buf.args());
            return;
        }
        if (callee->kind == ExprKind::Call) {
            // x(0)(1) = v: change a copy of x(0), then store the copy back.
            Value inner = callee->eval(f);
            if (!inner.isArray() && !inner.isObject())
                throwError(ErrTypeMismatch);
            storeElement(f, &inner, call->args, std::move(v), isSet, describe(callee));
            if (inner.isArray())
                assignTo(f, callee, std::move(inner), false, false);
            return;
        }
        throwError(ErrIllegalAssignment);
    }
    case ExprKind::Member: {
        auto *m = static_cast<MemberExpr *>(target);
        const Value objv = m->object->eval(f);
        Object *o = requireObject(objv, describe(m->object.get()));
        const int id = memberOf(o, m->name);
        Value *arg = &v;
        o->invoke(id, isSet ? Invoke::PutRef : Invoke::Put, Args(&arg, 1));
        return;
    }
    default:
        throwError(ErrIllegalAssignment);
    }
}

// Whether an assignment goes to a member of an object rather than to a variable.
bool reachesMember(const Frame &f, const Expr *target)
{
    // True for x.p, x.p(1), and for p or p(1) where p is a method binding. An element of an array
    // variable counts as a variable, so a(1) = obj without Set stores the object's default value.
    if (target->kind == ExprKind::Member)
        return true;
    if (target->kind == ExprKind::Ident)
        return static_cast<const IdentExpr *>(target)->binding(f).bind == Bind::Method;
    if (target->kind == ExprKind::Call) {
        const Expr *callee = static_cast<const CallExpr *>(target)->callee.get();
        return callee->kind == ExprKind::Member
               || (callee->kind == ExprKind::Ident && static_cast<const IdentExpr *>(callee)->binding(f).bind == Bind::Method);
    }
    return false;
}

} // namespace

Flow AssignStmt::exec(Frame &f)
{
    // A negative appendIndex marks a statement that does not qualify. For the others the table in
    // the frame's links has the last word.
    if (appendIndex >= 0 && f.links->appendInPlace[size_t(appendIndex)]) {
        // "s = s & x": append to the variable's own text instead of copying it.
        Value *slot = target->ref(f);
        // A variable that does not hold text yet, such as an empty one on the first pass of a
        // loop, takes the ordinary route below.
        if (slot && slot->isString()) {
            // The cast and the skipped left operand rely on the statement having the form s = s &
            // x. Only x is evaluated, because the left side is the variable itself.
            const Value r = static_cast<BinaryExpr *>(value.get())->right->eval(f);
            // Appending Null to text leaves the text unchanged, so nothing is written.
            if (!r.isNull()) {
                const QString add = r.isString() ? r.str() : toStr(r);
                // Evaluating x may have moved or replaced the variable, so its storage and type
                // are checked again before the append.
                slot = target->ref(f);
                if (slot && slot->isString()) {
                    if (slot->str().size() + add.size() > kMaxStringLength)
                        throwError(ErrOutOfStringSpace);
                    slot->strRef().append(add);
                    return Flow::Normal;
                }
                Value v = concat(slot ? *slot : Value(), r);
                assignTo(f, target.get(), std::move(v), false, false);
            }
            return Flow::Normal;
        }
    }
    Value v = value->eval(f);
    if (isSet) {
        // Set accepts an object reference that is set to nothing, because only the type is tested
        // and not the pointer.
        if (!v.isObject())
            throwError(ErrObjectRequired, describe(value.get()));
    } else if (v.isObject() && !reachesMember(f, target.get())) {
        // A variable takes the object's value; a property (Property Let,
        // a native's member) is given the object itself to decide.
        v = defaultValue(v);
    }
    assignTo(f, target.get(), std::move(v), isSet, isInitializer);
    return Flow::Normal;
}

// Evaluates the call like any expression and drops the result. The checks around it catch
// statements whose value could not be dropped or called.
Flow CallStmt::exec(Frame &f)
{
    if (call->kind == ExprKind::Call) {
        // The conversion functions give a value and nothing else: called
        // as a statement, their result type cannot be dropped.
        const Expr *callee = static_cast<CallExpr *>(call.get())->callee.get();
        // Tested before the evaluation, so none of the arguments run when the statement is
        // refused.
        if (callee->kind == ExprKind::Ident && static_cast<const IdentExpr *>(callee)->binding(f).bind == Bind::Builtin
            && isConversionBuiltin(static_cast<const IdentExpr *>(callee)->binding(f).index))
            throwError(ErrUnsupportedType, describe(callee));
    }
    Value r = call->eval(f);
    // An object variable alone as a statement calls its default member;
    // any other value cannot be called.
    if (call->kind == ExprKind::Ident && isVariableBinding(static_cast<IdentExpr *>(call.get())->binding(f).bind)) {
        if (!r.isObject())
            throwError(ErrTypeMismatch, describe(call.get()));
        if (!r.obj())
            throwError(ErrObjectRequired, describe(call.get()));
        (void)r.obj()->invoke(Object::kDefaultMember, Invoke::Get, {});
    }
    return Flow::Normal;
}

// ---- control flow ----

Flow IfStmt::exec(Frame &f)
{
    for (auto &branch : branches) {
        Expr *cond = branch.first.get();
        bool c = false;
        // Conditions are tried in order, and those after the first true one are not evaluated. A
        // failing condition with errors resumed selects its own branch, since that branch holds
        // the next statement.
        if (headerFailed(f, [&] { c = truth(cond->eval(f)); }))
            c = true;
        if (c)
            return f.in->execBlock(f, branch.second);
    }
    return f.in->execBlock(f, elseBlock);
}

Flow SelectStmt::exec(Frame &f)
{
    Value t;
    // The tested value is evaluated once for all cases. If that fails with errors resumed, the
    // body of the first Case runs, or the Else block if there are no cases.
    if (headerFailed(f, [&] { t = test->eval(f); }))
        return f.in->execBlock(f, cases.empty() ? elseBlock : cases.front().body);
    for (auto &c : cases) {
        for (auto &item : c.items) {
            bool match = false;
            const bool failed = headerFailed(f, [&] {
                const Value a = item.a->eval(f);
                switch (item.kind) {
                case CaseItem::Value:
                    // Values that cannot be compared give 2, which is not 0, so a Null matches
                    // nothing here.
                    match = compareValues(t, a, false, item.literal) == 0;
                    break;
                case CaseItem::Range: {
                    const Value b = item.b->eval(f);
                    const int lo = compareValues(t, a, false, item.literal);
                    const int hi = compareValues(t, b, false, item.literal);
                    // For Case 1 To 5 and a tested 3, lo is positive and hi negative, which
                    // matches. For 5 To 1, lo is already negative and nothing matches. The result
                    // 2 has to be excluded by hand, or it would satisfy lo >= 0.
                    match = lo != 2 && hi != 2 && lo >= 0 && hi <= 0;
                    break;
                }
                case CaseItem::Is: {
                    const int r = compareValues(t, a, false, item.literal);
                    // Without this exit the result 2 would count as greater in the comparisons
                    // below.
                    if (r == 2)
                        break;
                    switch (item.op) {
                    case BinOp::Eq: match = r == 0; break;
                    case BinOp::Ne: match = r != 0; break;
                    case BinOp::Lt: match = r < 0; break;
                    case BinOp::Gt: match = r > 0; break;
                    case BinOp::Le: match = r <= 0; break;
                    default: match = r >= 0; break;
                    }
                    break;
                }
                }
            });
            // A failing item enters the body of its own Case, and later items and cases are not
            // tried.
            if (match || failed)
                return f.in->execBlock(f, c.body);
        }
    }
    return f.in->execBlock(f, elseBlock);
}

Flow ForStmt::exec(Frame &f)
{
    Value *v = var->ref(f);
    if (!v)
        throwError(ErrUndefined, describe(var.get()));
    Value start, end, stepValue;
    if (headerFailed(f, [&] {
            start = from->eval(f);
            end = to->eval(f);
            stepValue = step ? step->eval(f) : Value::integer(1);
            // The bounds must be numbers before the loop starts.
            (void)toDouble(start);
            (void)toDouble(end);
            (void)toDouble(stepValue);
        })) {
        // The body runs once; its Next finds no loop set up.
        const Flow flow = f.in->execBlock(f, body);
        // Leaving by Exit For skips Next and so avoids the error. Exits meant for another
        // construct are passed up.
        if (flow != Flow::Normal && flow != Flow::ExitFor)
            return flow;
        if (flow == Flow::Normal)
            throwError(ErrForNotInitialized);
        return Flow::Normal;
    }
    // These types run in the exact integer loop, with Empty starting as 0. If any of the three
    // values is a string, a double or something else, the floating-point loop below is used.
    auto integral = [](const Value &x) {
        switch (x.type()) {
        case VarType::Integer: case VarType::Long: case VarType::Byte: case VarType::Boolean: case VarType::Empty:
            return true;
        default:
            return false;
        }
    };
    if (integral(start) && integral(end) && integral(stepValue)) {
        // One Long among the three values makes the counter a Long from the start. Otherwise it
        // begins as an Integer and widens when it must: after 32767 the next value, 32768, is
        // stored as a Long.
        const bool isLong = start.type() == VarType::Long || end.type() == VarType::Long || stepValue.type() == VarType::Long;
        int64_t i = toLong(start);
        const int64_t e = toLong(end);
        const int64_t s = toLong(stepValue);
        *var->ref(f) = intResult(i, isLong);
        // Tested before each pass, so 5 To 1 with step 1 runs no pass and leaves 5 in the
        // variable. 1 To 3 runs three passes and leaves 4. A step of 0 counts as upward and
        // repeats for as long as i <= e.
        while (s >= 0 ? i <= e : i >= e) {
            const Flow flow = f.in->execBlock(f, body);
            if (flow == Flow::ExitFor)
                break;
            if (flow != Flow::Normal)
                return flow;
            f.in->checkInterrupt();
            Value *cur = var->ref(f);
            // The counter is read back from the variable because the body may have changed it. A
            // fraction is rounded down first: a body that sets it to 2.7 continues with 2 + 1 = 3.
            i = isIntType(cur->type()) ? intOf(*cur) : int64_t(std::floor(toDouble(*cur)));
            i += s;
            *cur = intResult(i, isLong);
        }
        return Flow::Normal;
    }
    double i = toDouble(start);
    const double e = toDouble(end);
    const double s = toDouble(stepValue);
    *var->ref(f) = Value::dbl(i);
    // The step is added anew on each pass, so rounding errors build up. From 0 to 1 in steps of
    // 0.1 the last value is 0.9999999999999999, still within the bound, which makes eleven passes.
    while (s >= 0 ? i <= e : i >= e) {
        const Flow flow = f.in->execBlock(f, body);
        if (flow == Flow::ExitFor)
            break;
        if (flow != Flow::Normal)
            return flow;
        f.in->checkInterrupt();
        Value *cur = var->ref(f);
        i = toDouble(*cur) + s;
        *cur = Value::dbl(i);
    }
    return Flow::Normal;
}

Flow ForEachStmt::exec(Frame &f)
{
    if (!var->ref(f))
        throwError(ErrUndefined, describe(var.get()));
    Value coll;
    std::vector<Value> objectItems;
    // Points either into the array held by coll or at objectItems. Both are locals of this
    // function, so the list outlives the loop.
    const std::vector<Value> *items = nullptr;
    if (headerFailed(f, [&] {
            coll = collection->eval(f);
            if (coll.isArray()) {
                items = &coll.arr()->items;   // coll keeps the array alive; writes copy it
            } else if (coll.isObject() && coll.obj()) {
                // The object's items are gathered before the first pass, so later changes to the
                // collection neither add nor remove passes.
                if (!coll.obj()->enumerate(objectItems))
                    throwError(ErrNotCollection);
                items = &objectItems;
            } else {
                throwError(ErrNotCollection);
            }
        })) {
        // The body runs once, with the variable as it was.
        const Flow flow = f.in->execBlock(f, body);
        // Unlike a For with failed bounds, finishing the body here is no error.
        return flow == Flow::ExitFor ? Flow::Normal : flow;
    }
    // The variable receives a copy of each item, so assigning to it leaves the collection alone.
    // After a full run it still holds the last item.
    for (size_t i = 0; i < items->size(); ++i) {
        *var->ref(f) = (*items)[i];
        const Flow flow = f.in->execBlock(f, body);
        if (flow == Flow::ExitFor)
            break;
        if (flow != Flow::Normal)
            return flow;
        f.in->checkInterrupt();
    }
    return Flow::Normal;
}

Flow DoStmt::exec(Frame &f)
{
    for (;;) {
        if (atTop && cond) {
            // A failing condition at the top enters the body.
            bool stop = false;
            // Comparing with until serves both forms: Until stops on a true condition, While on a
            // false one.
            if (!headerFailed(f, [&] { stop = truth(cond->eval(f)) == until; }) && stop)
                break;
        }
        const Flow flow = f.in->execBlock(f, body);
        // A loop closed by Wend does not consume Exit Do. The flow goes up to an enclosing Do
        // instead.
        if (flow == Flow::ExitDo && !isWend)
            break;
        if (flow != Flow::Normal)
            return flow;
        f.in->checkInterrupt();
        // With no condition at either end, the loop runs until the body returns a flow that leaves
        // it.
        if (!atTop && cond) {
            // A failing condition at the bottom goes on after the loop.
            bool stop = false;
            if (headerFailed(f, [&] { stop = truth(cond->eval(f)) == until; }) || stop)
                break;
        }
    }
    return Flow::Normal;
}

Flow ReDimStmt::exec(Frame &f)
{
    for (auto &t : targets) {
        std::vector<int32_t> counts;
        for (auto &b : t.bounds) {
            const int32_t ub = toLong(b->eval(f));
            // Bounds are upper bounds, so a(5) gives six elements. -1 is the lowest accepted and
            // gives a count of zero.
            if (ub < -1)
                throwError(ErrSubscript);
            counts.push_back(ub + 1);
        }
        // Fetched after the bounds, since evaluating them may change the variable.
        Value *slot = t.var->ref(f);
        if (!slot)
            throwError(ErrUndefined, describe(t.var.get()));
        if (slot->isArray() && slot->arr()->fixed)
            throwError(ErrArrayLocked);
        ArrayData *fresh = ArrayData::create(counts);
        // Takes ownership at once, so the new array is released if one of the checks below throws.
        Value made = Value::array(fresh);
        // Preserve on something that is not an array, or on one with no dimensions yet, has
        // nothing to keep and gives a fresh array.
        if (preserve && slot->isArray() && slot->arr()->dims() > 0) {
            const ArrayData *old = slot->arr();
            if (old->dims() != int(counts.size()))
                throwError(ErrSubscript);
            // All dimensions but the last must keep their size: counts of 2 by 3 may become 2 by
            // 5, but not 3 by 3.
            for (size_t d = 0; d + 1 < counts.size(); ++d)
                if (old->counts[d] != counts[d])
                    throwError(ErrSubscript);
            // Copying a flat run of elements is enough because the leading dimensions are
            // unchanged. Going from 2 by 3 to 2 by 5 keeps min(6, 10) = 6 elements, and shrinking
            // drops the tail.
            const size_t keep = std::min(old->items.size(), fresh->items.size());
            // With a single reference nobody else sees the old array, so its elements can be moved
            // out. A shared one must stay intact and is copied.
            if (old->refs == 1) {
                ArrayData *mine = slot->arrForWrite();
                for (size_t i = 0; i < keep; ++i)
                    fresh->items[i] = std::move(mine->items[i]);
            } else {
                for (size_t i = 0; i < keep; ++i)
                    fresh->items[i] = old->items[i];
            }
        }
        *slot = std::move(made);
    }
    return Flow::Normal;
}

Flow DimArrayStmt::exec(Frame &f)
{
    Value *slot = var->ref(f);
    if (!slot)
        return Flow::Normal;
    // An array declared without bounds starts with no dimensions and is not fixed, so ReDim can
    // size it later.
    if (counts.empty()) {
        *slot = Value::array(new ArrayData);
        return Flow::Normal;
    }
    ArrayData *a = ArrayData::create(counts);
    // The flag makes ReDim refuse this array and makes Erase empty its elements without removing
    // them.
    a->fixed = true;
    *slot = Value::array(a);
    return Flow::Normal;
}

Flow EraseStmt::exec(Frame &f)
{
    for (const ExprPtr &var : vars) {
        Value *slot = var->ref(f);
        if (!slot)
            throwError(ErrUndefined, describe(var.get()));
        if (!slot->isArray())
            throwError(ErrTypeMismatch, describe(var.get()));
        // A fixed array keeps its size and has each element cleared. Any other array is replaced
        // by one without dimensions, which needs a ReDim before it holds elements again.
        if (slot->arr()->fixed) {
            for (Value &item : slot->arrForWrite()->items)
                item.clear();
        } else {
            *slot = Value::array(new ArrayData);
        }
    }
    return Flow::Normal;
}

Flow OnErrorStmt::exec(Frame &f)
{
    // The flag belongs to the frame, so the setting covers the code running in that frame. Err is
    // cleared whether resuming is turned on or off.
    f.resumeNext = resumeNext;
    f.in->clearErr();
    return Flow::Normal;
}

Flow WithStmt::exec(Frame &f)
{
    // Nothing is fine until a member is used; a failing object expression
    // with errors resumed enters the block with no object.
    Value o;
    headerFailed(f, [&] {
        o = object->eval(f);
        if (!o.isObject())
            throwError(ErrObjectRequired);
    });
    // The object expression is evaluated once and its result parked in this slot for the length of
    // the block.
    Value *s = slot->ref(f);
    *s = std::move(o);
    const Flow flow = f.in->execBlock(f, body);
    // Fetched again because the body may have moved the storage. Clearing it drops the block's
    // hold on the object for every flow the body returns, early exits included.
    if (Value *again = slot->ref(f))
        again->clear();
    return flow;
}

} // namespace lmf::vbscript
