/*
 * Script text is compiled into a chunk, linked and then executed statement by statement. Linking
 * registers the chunk's classes, procedures and globals and gives its identifiers a Binding, so
 * running code mostly works with slots and addresses instead of names; names that stay Dynamic are
 * looked up again at run time. The current Frame, the call depth, the memory account and the
 * generation counter are shared by these steps. A chunk must be adopted and linked before it runs,
 * because linking leaves pointers into it in the tables. The host's run() and call() turn failures
 * into m_lastError and false, while the script's own Eval and Execute paths throw.
 */
#include "interpreter.h"

#include <pthread.h>

#include "parser.h"
#include "regexp.h"

#include <new>

namespace lmf::vbscript {

// The engine's global code and procedures as an object for the host.
class GlobalObject final : public Object
{
public:
    explicit GlobalObject(std::shared_ptr<Interpreter *> in) : m_in(std::move(in)) {}
    QString typeName() const override { return QStringLiteral("Object"); }
    int memberId(const QString &name) override
    {
        return *m_in ? (*m_in)->globalMemberId(name) : kNoMember;
    }
    Value invoke(int id, Invoke kind, Args args) override
    {
        // Once the interpreter is gone a name lookup finds no member, but a call through an id
        // obtained earlier has to fail loudly.
        if (!*m_in)
            throwError(ErrObjectRequired);
        return (*m_in)->invokeGlobal(id, kind, args);
    }

private:
    // This shared cell holds the interpreter's address. The host may keep the object longer than
    // the interpreter lives, so the interpreter's destructor puts null in the cell and the methods
    // test it before use.
    std::shared_ptr<Interpreter *> m_in;
};

// Makes a frame the current one for as long as it runs.
struct FrameScope
{
    // The previous frame is restored by the destructor, so nested calls unwind correctly even when
    // an exception leaves them. The frame passed in must outlive this scope.
    FrameScope(Interpreter &in, Frame *f) : m_in(in), m_saved(in.m_frame) { in.m_frame = f; }
    ~FrameScope() { m_in.m_frame = m_saved; }
    Interpreter &m_in;
    Frame *m_saved;
};

namespace {

struct DepthScope
{
    // Counting up in the constructor lets callProc() test the new depth right away: if
    // checkStack() then throws, the destructor still takes the count back.
    explicit DepthScope(int &d) : m_d(d) { ++m_d; }
    ~DepthScope() { --m_d; }
    int &m_d;
};

uintptr_t stackAddress()
{
    return reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
}

// The lowest address of the running thread's stack (stacks grow down here),
// asked once per thread; 0 when the system does not say.
uintptr_t stackFloor()
{
    // The value is kept per thread because each thread has a stack of its own, and the interpreter
    // may be entered from different ones.
    thread_local const uintptr_t floor = [] {
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) != 0)
            return uintptr_t(0);
        void *addr = nullptr;
        size_t size = 0;
        const int rc = pthread_attr_getstack(&attr, &addr, &size);
        // The attributes are released before the result is tested, so a failed query does not leak
        // them.
        pthread_attr_destroy(&attr);
        return rc == 0 ? reinterpret_cast<uintptr_t>(addr) : uintptr_t(0);
    }();
    return floor;
}

// The report of a script that could not be compiled.
ScriptError compileErrorReport(int number, int line = 0, int column = 0)
{
    // Line and column stay 0 when the failure has no place in the source, such as running out of
    // memory.
    ScriptError error;
    error.number = number;
    error.description = errorText(number);
    error.source = kCompileErrorSource;
    error.line = line;
    error.column = column;
    error.compileError = true;
    return error;
}

} // namespace

// ---- ClassInstance ----

ClassInstance::ClassInstance(std::shared_ptr<Interpreter *> in, const ClassDecl *cls, ChunkLinks *links)
    : m_in(std::move(in)), m_cls(cls), m_links(links), m_name(cls->name)
{
    // Fields start as empty values. newInstance() then fills in arrays and constants before any
    // initialize code runs.
    fields.resize(size_t(cls->fieldCount));
}

ClassInstance::~ClassInstance()
{
    // The account is set by newInstance() after its charge succeeded, so an instance without one
    // has nothing to give back.
    if (account)
        account->refund(charged);
}

int ClassInstance::memberId(const QString &name)
{
    if (!m_in || !*m_in)
        return kNoMember;
    // The index is keyed by lower-case names, which makes member lookup ignore case.
    const int index = m_cls->memberIndex.value(name.toLower(), -1);
    if (index < 0)
        return kNoMember;
    // A private member is reported as absent unless a procedure of the same class is running. The
    // test is by class, not by instance, so a method can reach private members of another object
    // of its class.
    if (!m_cls->members[size_t(index)].isPublic && (*m_in)->currentClass() != m_cls)
        return kNoMember;
    // Ids start at 1 because 0 means the default member; the member at index 0 gets id 1, and
    // invokeMember() subtracts the 1 again.
    return index + 1;
}

Value ClassInstance::invoke(int id, Invoke kind, Args args)
{
    if (!m_in || !*m_in)
        throwError(ErrObjectRequired);
    return (*m_in)->invokeMember(this, id, kind, args);
}

void ClassInstance::finalize()
{
    // Terminate code needs a living interpreter, so an object that outlasts it is destroyed
    // without running any script.
    if (m_in && *m_in)
        (*m_in)->terminate(this);
}

// ---- ErrObject ----

namespace {
enum ErrMember { ErrNumber = 0, ErrDescription = 1, ErrSource, ErrRaise, ErrClear, ErrHelpFile, ErrHelpContext };
}

int ErrObject::memberId(const QString &name)
{
    // "number" gives 100 instead of its enum value 0, and invoke() maps 100 back, so a lookup by
    // name and a call of the default member both end in the same case.
    static const QHash<QString, int> ids = {
        {QStringLiteral("number"), ErrNumber + 100}, {QStringLiteral("description"), ErrDescription},
        {QStringLiteral("source"), ErrSource}, {QStringLiteral("raise"), ErrRaise},
        {QStringLiteral("clear"), ErrClear}, {QStringLiteral("helpfile"), ErrHelpFile},
        {QStringLiteral("helpcontext"), ErrHelpContext},
    };
    return ids.value(name.toLower(), kNoMember);
}

// Maps the number given to Raise to the one Err will hold. HRESULTs are negative as int32_t and so
// pass the first test: 0x800A000D becomes 13, 0x80070005 becomes 70, and a negative number outside
// both groups, such as -1, is returned unchanged.
int ErrObject::raisedNumber(int32_t n)
{
    // 0 and positive numbers past 16 bits are no error numbers.
    if (n == 0 || n > 0xFFFF)
        return ErrInvalidCall;
    const uint32_t u = uint32_t(n);
    if ((u & 0xFFFF0000u) == 0x800A0000u)   // the language's own HRESULTs
        return int(u & 0xFFFF);
    if ((u & 0xFFFF0000u) == 0x80070000u) {   // system error codes
        switch (u & 0xFFFF) {
        case 2: return 53;     // file not found
        case 3: return 76;     // path not found
        case 5: return 70;     // permission denied
        case 8: case 14: return ErrOutOfMemory;
        case 87: return ErrInvalidCall;
        default: break;
        }
    }
    return n;
}

Value ErrObject::invoke(int id, Invoke kind, Args args)
{
    if (id == 100)
        id = ErrNumber;   // Number is also the default member (id 0)
    // Everything but Get counts as a write. The two lambdas below then take the new value from the
    // last argument, so a write needs at least one.
    const bool put = kind != Invoke::Get;
    // The five properties: read, or written from the last argument.
    auto textProperty = [&](QString &field) {
        if (!put)
            return Value::string(field);
        field = toStr(*args.back());
        return Value();
    };
    auto numberProperty = [&](int32_t &field) {
        if (!put)
            return Value::longValue(field);
        field = toLong(*args.back());
        return Value();
    };
    switch (id) {
    case ErrNumber: return numberProperty(number);
    case ErrDescription: return textProperty(description);
    case ErrSource: return textProperty(source);
    case ErrHelpFile: return textProperty(helpFile);
    case ErrHelpContext: return numberProperty(helpContext);
    case ErrClear:
        number = 0;
        description.clear();
        source.clear();
        helpFile.clear();
        helpContext = 0;
        return Value();
    case ErrRaise: {
        if (args.empty() || args[0]->isMissing())
            throwError(ErrWrongArgCount);
        // An argument counts as given only if it is inside the list and not marked missing, which
        // covers both a short call and one with gaps, as in Raise 5, , "text".
        auto given = [&](size_t i) { return args.size() > i && !args[i]->isMissing(); };
        RuntimeError e;
        e.number = raisedNumber(toLong(*args[0]));
        // What the call leaves out keeps what Err already holds.
        e.source = given(1) ? toStr(*args[1]) : !source.isEmpty() ? source : kRuntimeErrorSource;
        // The description comes from the first source that has one: the argument, then what Err
        // holds, then the standard text for the number, then a fixed phrase for numbers without a
        // text.
        if (given(2)) {
            e.description = toStr(*args[2]);
        } else if (!description.isEmpty()) {
            e.description = description;
        } else {
            e.description = errorText(e.number);
            if (e.description.isEmpty())
                e.description = QStringLiteral("Unknown runtime error");
        }
        e.helpFile = given(3) ? toStr(*args[3]) : helpFile;
        e.helpContext = given(4) ? toLong(*args[4]) : helpContext;
        // The error travels as an ordinary RuntimeError, so a script's error trap and the host's
        // report treat it like one raised by the engine.
        throw e;
    }
    default:
        throwError(ErrNoMember);
    }
}

// ---- Interpreter ----

Interpreter::Interpreter() : m_self(std::make_shared<Interpreter *>(this))
{
    // The interpreter holds a counted reference to each of the two objects, so a script or host
    // dropping its own reference cannot destroy them. The destructor releases both.
    m_err = new ErrObject;
    m_err->addRef();
    m_globalObject = new GlobalObject(m_self);
    m_globalObject->addRef();
}

Interpreter::~Interpreter()
{
    // Variables first, while terminate handlers can still run.
    for (Value &v : m_globals)
        v.clear();
    for (Value &v : m_namedItems)
        v.clear();
    *m_self = nullptr;
    // Terminate handlers may have stored new objects in the globals during the loops above. These
    // go now that the shared cell is null, so their finalize() starts no more script.
    m_globals.clear();
    m_err->release();
    m_globalObject->release();
}

Object *Interpreter::globalObject()
{
    // The reference count is not raised here: the pointer is borrowed, and whoever stores it needs
    // a reference of their own.
    return m_globalObject;
}

void Interpreter::throwRunaway() const
{
    // Like an interrupt, no error trap can catch it: the run ends.
    throw Interrupted{};
}

// Sets the address below which script calls are refused. It has to be worked out anew on entry,
// since the thread and its starting depth may differ from last time.
void Interpreter::enteredFromOutside()
{
    // What is left of this thread's stack, less what native code below the
    // script (runtime functions, native objects) needs.
    const uintptr_t here = stackAddress();
    const uintptr_t floor = stackFloor();
    // An unknown floor gives 0 here, which leaves the cap below as the effective limit.
    const uintptr_t reserveLimit = floor ? floor + kStackReserveBytes : 0;
    // The test keeps the unsigned subtraction from wrapping to a huge address that would refuse
    // every call.
    const uintptr_t capLimit = here > kMaxStackBytes ? here - kMaxStackBytes : 0;
    // The higher address is the stricter limit, as the stack grows down. In made-up units, with
    // here at 1000, a floor of 100, a reserve of 50 and a cap of 300, the limits are 150 and 700,
    // and 700 wins.
    m_stackLimit = std::max(reserveLimit, capLimit);
}

void Interpreter::checkStack() const
{
    // Both tests are needed: the count bounds nesting whatever the frames cost, and the address
    // catches fewer but larger frames, native ones included.
    if (m_depth > kMaxCallDepth || stackAddress() < m_stackLimit)
        throwError(ErrOutOfStack);
}

const ClassDecl *Interpreter::currentClass() const
{
    // Global code has no procedure and so no class, which is why private members stay hidden from
    // it.
    return m_frame && m_frame->proc ? m_frame->proc->cls : nullptr;
}

void Interpreter::setErr(const RuntimeError &e)
{
    m_err->number = e.number;
    m_err->description = e.description;
    m_err->source = e.source;
    m_err->helpFile = e.helpFile;
    m_err->helpContext = e.helpContext;
}

void Interpreter::clearErr()
{
    m_err->number = 0;
    m_err->description.clear();
    m_err->source.clear();
}

void Interpreter::addNamedItem(const QString &name, const Value &object)
{
    const QString lname = name.toLower();
    auto it = m_namedIndex.find(lname);
    if (it != m_namedIndex.end()) {
        // Replacing the object keeps its index, so identifiers already bound to this item see the
        // new object and nothing has to be looked up again.
        m_namedItems[size_t(*it)] = object;
        return;
    }
    m_namedIndex.insert(lname, int(m_namedItems.size()));
    m_namedItems.push_back(object);
    // A changed generation tells Dynamic identifiers that an earlier failed lookup is out of date.
    ++m_generation;
}

Value *Interpreter::addGlobal(const QString &lname, bool isConst)
{
    auto it = m_globalIndex.find(lname);
    // A name that exists keeps its value, and isConst is not applied to it here; link() sets the
    // constant flag itself.
    if (it != m_globalIndex.end())
        return &m_globals[size_t(*it)];
    if (int(m_globals.size()) >= kMaxGlobals)
        throwError(ErrOutOfMemory);
    m_globalIndex.insert(lname, int(m_globals.size()));
    // Bindings keep the address of a global, so m_globals must be a container that leaves its
    // elements in place when it grows.
    m_globals.emplace_back();
    m_globalConst.push_back(isConst);
    ++m_generation;
    return &m_globals.back();
}

// Decides once, at link time, what an identifier means. The nearest meaning wins: locals, members
// of the enclosing class, globals, procedures, Err, named items, built-in constants, built-in
// functions. A script's own global or procedure therefore hides a built-in of the same name. What
// matches nothing becomes a new variable or stays Dynamic.
void Interpreter::resolve(const IdentExpr *id, Binding &b, const LinkScope &scope, bool optionExplicit)
{
    const QString &n = id->lname;
    const ProcDecl *p = scope.proc;
    if (p) {
        // Inside a function its own name has two meanings. In Fact = n * Fact(n - 1) the first is
        // the result, held in slot 0, and the second is a recursive call, which must skip the
        // local names to reach the procedure.
        const bool selfCall = id->isCallee && p->returnsValue() && n == p->lname;
        if (!selfCall) {
            if (p->returnsValue() && n == p->lname) {
                b.bind = Bind::Local;
                b.index = 0;
                return;
            }
            if (auto it = p->localNames.constFind(n); it != p->localNames.cend()) {
                b.bind = Bind::Local;
                b.index = *it;
                b.isConst = p->constNames.contains(n);
                return;
            }
            // These are locals that linking added after parsing. They are kept with the
            // procedure's links, so text executed inside the procedure later finds them too.
            if (auto it = scope.locals->addedNames.constFind(n); it != scope.locals->addedNames.cend()) {
                b.bind = Bind::Local;
                b.index = *it;
                return;
            }
        }
        if (const ClassDecl *cls = scope.cls) {
            if (auto it = cls->memberIndex.constFind(n); it != cls->memberIndex.cend()) {
                const ClassMember &m = cls->members[size_t(*it)];
                if (m.kind == ClassMember::Field) {
                    b.bind = Bind::Field;
                    b.index = m.field;
                    b.isConst = m.isConst;
                } else {
                    b.bind = Bind::Method;
                    b.index = *it;
                }
                return;
            }
        }
    }
    if (auto it = m_globalIndex.constFind(n); it != m_globalIndex.cend()) {
        b.bind = Bind::Global;
        b.global = &m_globals[size_t(*it)];
        b.isConst = m_globalConst[size_t(*it)];
        return;
    }
    if (auto it = m_procs.constFind(n); it != m_procs.cend()) {
        b.bind = Bind::Proc;
        b.proc = it->decl;
        b.procLinks = it->links;
        return;
    }
    if (n == QLatin1String("err")) {
        b.bind = Bind::Constant;
        b.constant = Value::object(m_err);
        return;
    }
    if (auto it = m_namedIndex.constFind(n); it != m_namedIndex.cend()) {
        b.bind = Bind::NamedItem;
        b.index = *it;
        return;
    }
    if (findBuiltinConstant(n, b.constant)) {
        b.bind = Bind::Constant;
        b.isConst = true;
        return;
    }
    if (const int builtin = findBuiltin(n); builtin >= 0) {
        b.bind = Bind::Builtin;
        b.index = builtin;
        return;
    }
    // No slot is created for an unknown callee. An index of -1 means that there is no local to
    // fall back on if the name is still undefined at run time.
    if (id->isCallee && !id->declareIfMissing) {
        // f(x) of an unknown name: a procedure that may be defined later,
        // or an undeclared local used before (y = Array(...): y(1)).
        b.bind = Bind::Dynamic;
        b.index = -1;
        if (p && scope.locals)
            if (auto it = scope.locals->implicitNames.constFind(n); it != scope.locals->implicitNames.cend())
                b.index = *it;
        return;
    }
    // A running frame has exactly as many variables as the procedure had slots when it was called.
    // A slot added by text executed inside it would lie past the end of that array, so with
    // noNewLocals set a new name goes on to the global rules below.
    if (p && !scope.noNewLocals) {
        ProcLinks &locals = *scope.locals;
        if (id->declareIfMissing) {
            if (locals.slotCount >= kMaxLocals)
                throwError(ErrOutOfMemory);
            b.bind = Bind::Local;
            b.index = locals.slotCount++;
            // Recording the name lets later identifiers in the same procedure resolve to this slot
            // instead of getting a second one.
            locals.addedNames.insert(n, b.index);
            return;
        }
        // A plain unknown name gets a reserved local slot but stays Dynamic, so that a global or
        // procedure defined before the code runs still takes precedence. Under Option Explicit no
        // slot is reserved.
        b.bind = Bind::Dynamic;
        if (!optionExplicit) {
            auto it = locals.implicitNames.find(n);
            if (it == locals.implicitNames.end()) {
                if (locals.slotCount >= kMaxLocals)
                    throwError(ErrOutOfMemory);
                it = locals.implicitNames.insert(n, locals.slotCount++);
            }
            b.index = *it;
        }
        return;
    }
    if (id->declareIfMissing || !optionExplicit) {
        b.bind = Bind::Global;
        b.global = addGlobal(n, false);
        return;
    }
    // Under Option Explicit the name is no link error yet: it may be defined by the time it is
    // read, and evalDynamic() raises the error if it is not.
    b.bind = Bind::Dynamic;
    b.index = -1;
}

// Finds the variable behind a Dynamic name, or returns null when there is none or when a procedure
// or named item has the name; evalDynamic() then tells these cases apart.
Value *Interpreter::dynamicRef(const IdentExpr *id, Binding &b, Frame &f)
{
    // A miss is remembered with the generation it happened in, so a loop reading the same name
    // searches the tables again only after something was defined.
    if (b.missGeneration != m_generation) {
        if (auto it = m_globalIndex.constFind(id->lname); it != m_globalIndex.cend()) {
            // Defined since this was read: bind for good.
            b.bind = Bind::Global;
            b.global = &m_globals[size_t(*it)];
            b.isConst = m_globalConst[size_t(*it)];
            return b.global;
        }
        if (m_procs.contains(id->lname) || m_namedIndex.contains(id->lname))
            return nullptr;
        b.missGeneration = m_generation;
    }
    // Global code has no variable array, so the slot is used only when the frame has one.
    if (b.index >= 0 && f.vars)
        return f.vars[b.index];
    return nullptr;
}

Value Interpreter::evalDynamic(const IdentExpr *id, Binding &b, Frame &f)
{
    if (Value *v = dynamicRef(id, b, f))
        return *v;
    // A bare procedure name is a call without arguments, so a procedure that takes parameters
    // fails here with a wrong argument count.
    if (auto it = m_procs.constFind(id->lname); it != m_procs.cend())
        return callProc(it->decl, it->links, {}, nullptr);
    if (auto it = m_namedIndex.constFind(id->lname); it != m_namedIndex.cend())
        return m_namedItems[size_t(*it)];
    throwError(ErrUndefined, id->name);
}

namespace {

// Tells whether an expression is made only of literals, bound variables, constants, operators and
// calls that index a variable or use a built-in marked pure. A Dynamic or Proc name does not
// qualify, because reading it may run a procedure. Bindings must be resolved before this is asked.
bool isPure(const Expr *e, const ChunkLinks &links)
{
    switch (e->kind) {
    case ExprKind::Literal:
        return true;
    case ExprKind::Ident: {
        const Bind b = links.idents[size_t(static_cast<const IdentExpr *>(e)->slot)].bind;
        return b == Bind::Local || b == Bind::Global || b == Bind::Field || b == Bind::Constant;
    }
    case ExprKind::Paren:
        return isPure(static_cast<const ParenExpr *>(e)->inner.get(), links);
    case ExprKind::Unary:
        return isPure(static_cast<const UnaryExpr *>(e)->operand.get(), links);
    case ExprKind::Binary: {
        // Down the left of a chain by loop: chains may be very long.
        while (e->kind == ExprKind::Binary) {
            auto *b = static_cast<const BinaryExpr *>(e);
            if (!isPure(b->right.get(), links))
                return false;
            e = b->left.get();
        }
        return isPure(e, links);
    }
    case ExprKind::Call: {
        auto *c = static_cast<const CallExpr *>(e);
        if (c->callee->kind != ExprKind::Ident)
            return false;
        const Binding &id = links.idents[size_t(static_cast<const IdentExpr *>(c->callee.get())->slot)];
        const bool ok = ((id.bind == Bind::Local || id.bind == Bind::Global || id.bind == Bind::Field))
                        || (id.bind == Bind::Builtin && builtinAt(id.index).pure);
        if (!ok)
            return false;
        for (const auto &a : c->args)
            if (a && !isPure(a.get(), links))
                return false;
        return true;
    }
    default:
        return false;
    }
}

// Marks statements of the form s = s & x whose target can be extended where it stands. The
// candidates must have an identifier as target and a binary expression starting with an identifier
// as value, since the casts below do not check.
void markAppends(const Chunk &chunk, ChunkLinks &links)
{
    links.appendInPlace.assign(chunk.appendCandidates.size(), 0);
    for (const AssignStmt *s : chunk.appendCandidates) {
        const Binding &target = links.idents[size_t(static_cast<const IdentExpr *>(s->target.get())->slot)];
        auto *value = static_cast<const BinaryExpr *>(s->value.get());
        const Binding &left = links.idents[size_t(static_cast<const IdentExpr *>(value->left.get())->slot)];
        const bool variable = target.bind == Bind::Local || target.bind == Bind::Global || target.bind == Bind::Field;
        // Which part of a binding is used depends on its kind, an index for locals and fields or
        // an address for globals, so all three are compared.
        const bool same = target.bind == left.bind && target.index == left.index && target.global == left.global;
        // The right side must be pure because s = s & f() could change s inside f while the append
        // is under way.
        links.appendInPlace[size_t(s->appendIndex)] =
            variable && same && !target.isConst && isPure(value->right.get(), links);
    }
}

} // namespace

// Makes a chunk runnable. Names are registered before identifiers are resolved, so a call to a
// procedure further down binds directly. The links must stay at the same address from here on, as
// the tables keep pointers to them.
void Interpreter::link(const Chunk &chunk, ChunkLinks &links, const Frame *inside)
{
    const bool explicitNames = chunk.optionExplicit || m_optionExplicit;
    // Refuse before anything is registered, so nothing half-linked is callable.
    if (!chunk.globals.empty() && !chunk.procs.empty()) {
        QSet<QString> procNames;
        for (auto &proc : chunk.procs)
            procNames.insert(proc->lname);
        for (const GlobalDecl &g : chunk.globals)
            if (procNames.contains(g.name.toLower()))
                throw CompileError{ErrNameRedefined, g.line, 1};
    }
    // Declared names that already exist are counted again, which makes this an upper bound; once
    // it passes, the declarations below cannot hit the limit half way.
    if (int(m_globals.size() + chunk.globals.size()) > kMaxGlobals)
        throwError(ErrOutOfMemory);
    links.idents.assign(size_t(chunk.identCount), Binding());
    links.procs.assign(size_t(chunk.procCount), ProcLinks());
    // A procedure starts with the slots the parser gave it, and resolve() adds to this count. It
    // has to be set before any identifier is resolved, or new locals would overlap the declared
    // ones.
    for (const auto &scope : chunk.scopes)
        if (scope->proc)
            links.procs[size_t(scope->proc->index)].slotCount = scope->proc->slotCount;
    for (auto &cls : chunk.classes)
        m_classes.insert(cls->lname, {cls.get(), &links});
    // Inserting replaces an earlier entry of the same name, so the latest definition is the one
    // found by later lookups.
    for (auto &proc : chunk.procs)
        m_procs.insert(proc->lname, {proc.get(), &links});
    for (const GlobalDecl &g : chunk.globals) {
        const QString lname = g.name.toLower();
        addGlobal(lname, g.isConst);
        if (g.isConst)
            m_globalConst[size_t(m_globalIndex.value(lname))] = true;
    }
    ++m_generation;
    for (const auto &scope : chunk.scopes) {
        LinkScope ls;
        ls.proc = scope->proc;
        ls.cls = scope->cls;
        ls.locals = scope->proc ? &links.procs[size_t(scope->proc->index)] : nullptr;
        // Only the first scope, the text's own top-level code, borrows the running procedure.
        // Procedures defined in that text keep their own scopes.
        if (scope == chunk.scopes.front() && inside && inside->proc && inside->procLinks) {
            // Execute and Eval inside a procedure see its variables.
            ls.proc = inside->proc;
            ls.cls = inside->proc->cls;
            ls.locals = &inside->procLinks->procs[size_t(inside->proc->index)];
            ls.noNewLocals = true;
        }
        for (const IdentExpr *id : scope->idents)
            resolve(id, links.idents[size_t(id->slot)], ls, explicitNames);
    }
    markAppends(chunk, links);
    // The setting carries over to chunks linked later; executeText() puts the old value back for
    // its own text.
    if (chunk.optionExplicit)
        m_optionExplicit = true;
}

std::unique_ptr<Chunk> Interpreter::compile(const QString &code, int firstLine, bool expression)
{
    Parser parser(code, firstLine);
    return expression ? parser.parseExpressionChunk() : parser.parseProgram();
}

Flow Interpreter::execBlock(Frame &f, const Block &block)
{
    for (const StmtPtr &s : block) {
        // terminate() reports a runaway chain through this flag, and it takes effect here, before
        // the next statement starts.
        if (m_runaway) [[unlikely]]
            throwRunaway();
        // The line is stored before the statement runs, so that an error inside it can be reported
        // with the right place.
        f.line = s->line;
        Flow flow;
        // The trap is tested for every statement because the statement before may have switched it
        // on or off.
        if (!f.resumeNext) {
            flow = s->exec(f);
        } else {
            try {
                flow = s->exec(f);
            } catch (const RuntimeError &e) {
                setErr(e);
                // The failed statement is abandoned and the block goes on with the next one.
                // Interrupted is not caught here, so On Error Resume Next cannot hold back an
                // interrupt.
                continue;
            } catch (const std::bad_alloc &) {
                setErr(RuntimeError::of(ErrOutOfMemory));
                continue;
            }
        }
        if (flow != Flow::Normal)
            return flow;
    }
    return Flow::Normal;
}

// Runs a procedure in a fresh frame. Slot 0 holds the result, parameters follow from slot 1, and
// further locals come after them. The argument count must match exactly, with omitted arguments
// passed as missing values, and the values behind args must live until the call returns.
Value Interpreter::callProc(const ProcDecl *p, ChunkLinks *links, Args args, ClassInstance *me)
{
    if (args.size() != p->params.size())
        throwError(ErrWrongArgCount, p->name);
    checkInterrupt();
    std::optional<MemoryAccountScope> account;
    if (m_depth == 0) {
        enteredFromOutside();   // a native calling back
        account.emplace(m_account);
    }
    DepthScope depth(m_depth);
    checkStack();
    constexpr int kInline = 8;
    const int n = links->procs[size_t(p->index)].slotCount;
    Value inlineStore[kInline];
    Value *inlinePtrs[kInline];
    std::unique_ptr<Value[]> heapStore;
    std::unique_ptr<Value *[]> heapPtrs;
    Value *store = inlineStore;
    Value **ptrs = inlinePtrs;
    // Up to eight slots live on the native stack, which spares small procedures two heap
    // allocations per call.
    if (n > kInline) {
        heapStore.reset(new Value[size_t(n)]);
        heapPtrs.reset(new Value *[size_t(n)]);
        store = heapStore.get();
        ptrs = heapPtrs.get();
    }
    for (int i = 0; i < n; ++i)
        ptrs[i] = &store[i];
    for (size_t i = 0; i < p->params.size(); ++i) {
        // A ByRef parameter points at the caller's own value, so writes reach it directly. A ByVal
        // or missing one is copied into this call's storage, so writing to it changes nothing
        // outside.
        if (p->params[i].byRef && !args[i]->isMissing())
            ptrs[i + 1] = args[i];
        else
            store[i + 1] = *args[i];
    }
    // The extra reference keeps the object alive if the script drops its last one while the method
    // runs. It is declared before the frame scope so that it is released after the caller's frame
    // is current again.
    Value keepAlive = me ? Value::object(me) : Value();
    Frame frame;
    frame.in = this;
    frame.vars = ptrs;
    frame.me = me;
    frame.proc = p;
    frame.links = links;
    // Starts equal to links but stays put: executed text swaps links for its own while it runs,
    // and still needs the procedure's slots through procLinks.
    frame.procLinks = links;
    frame.caller = m_frame;
    frame.line = p->line;
    FrameScope scope(*this, &frame);
    try {
        execBlock(frame, p->prologue);
        execBlock(frame, p->body);
    } catch (RuntimeError &e) {
        if (!e.line)
            e.line = frame.line;
        e.trace.append(QStringLiteral("%1 (line %2)").arg(p->name).arg(frame.line));
        throw;
    }
    // Slot 0 is never aliased to an argument, so it can be moved out. It is an empty value if
    // nothing was assigned to it.
    return std::move(store[0]);
}

// Carries out a get, put or call on a script object. For writes the new value is the last argument
// and those before it are indexes, so obj.a(2, 3) = 7 arrives as 2, 3, 7.
Value Interpreter::invokeMember(ClassInstance *inst, int id, Invoke kind, Args args)
{
    const ClassDecl *cls = inst->cls();
    if (id == Object::kDefaultMember) {
        if (cls->defaultMember < 0)
            throwError(ErrNoMember);
        id = cls->defaultMember + 1;
    }
    if (id < 1 || id > int(cls->members.size()))
        throwError(ErrNoMember);
    const ClassMember &m = cls->members[size_t(id - 1)];
    switch (m.kind) {
    case ClassMember::Field: {
        Value &field = inst->fields[size_t(m.field)];
        if (kind == Invoke::Get) {
            if (args.empty())
                return field;
            if (field.isArray()) {
                std::vector<int32_t> idx;
                for (Value *a : args)
                    idx.push_back(toLong(*a));
                return field.arr()->at(idx);
            }
            if (field.isObject() && field.obj()) {
                // The copy holds the object while its default member runs, since that code may
                // assign something else to the field.
                Value hold = field;
                return hold.obj()->invoke(Object::kDefaultMember, Invoke::Get, args);
            }
            throwError(ErrNoMember, m.name);
        }
        if (m.isConst)
            throwError(ErrIllegalAssignment, m.name);
        Value v = *args.back();
        if (kind == Invoke::PutRef && !v.isObject())
            throwError(ErrObjectRequired);
        // A plain assignment stores the object's default value, while Set stores the object
        // itself.
        if (kind == Invoke::Put && v.isObject())
            v = defaultValue(v);
        if (args.size() == 1) {
            field = std::move(v);
            return Value();
        }
        if (!field.isArray())
            throwError(ErrTypeMismatch, m.name);
        std::vector<int32_t> idx;
        for (size_t i = 0; i + 1 < args.size(); ++i)
            idx.push_back(toLong(*args[i]));
        field.arrForWrite()->at(idx) = std::move(v);
        return Value();
    }
    case ClassMember::Method:
        if (kind != Invoke::Get)
            throwError(ErrIllegalAssignment, m.name);
        return callProc(m.method, inst->links(), args, inst);
    case ClassMember::Property:
        if (kind == Invoke::Get) {
            if (!m.get)
                throwError(ErrNoMember, m.name);
            if (m.get->params.empty() && !args.empty()) {
                // Indexing what a parameterless property gives.
                Value r = callProc(m.get, inst->links(), {}, inst);
                if (r.isArray()) {
                    std::vector<int32_t> idx;
                    for (Value *a : args)
                        idx.push_back(toLong(*a));
                    return r.arr()->at(idx);
                }
                if (r.isObject() && r.obj())
                    return r.obj()->invoke(Object::kDefaultMember, Invoke::Get, args);
                throwError(ErrNoMember, m.name);
            }
            return callProc(m.get, inst->links(), args, inst);
        }
        // Set assignments go to the property's set procedure and plain ones to its let procedure;
        // neither stands in for the other.
        if (kind == Invoke::PutRef) {
            if (!m.set)
                throwError(ErrNoMember, m.name);
            return callProc(m.set, inst->links(), args, inst), Value();
        }
        if (!m.let)
            throwError(ErrNoMember, m.name);
        callProc(m.let, inst->links(), args, inst);
        return Value();
    }
    throwError(ErrNoMember);
}

void Interpreter::terminate(ClassInstance *inst)
{
    const ProcDecl *t = inst->cls()->terminate;
    if (!t)
        return;
    // Terminate code that makes objects whose terminate code makes objects
    // would run for ever: past a limit the chain stops and the run fails.
    if (inst->terminateGeneration >= kMaxTerminateChain) {
        // The flag is enough to end the run: execBlock() throws when it sees it, and no further
        // handler runs for this object.
        m_runaway = true;
        return;
    }
    const int saved = m_terminateGeneration;
    // Objects created by the handler are stamped with this number in newInstance(). The handler of
    // a generation 3 object runs at 4, so what it makes carries 4, and the chain is counted
    // however it branches.
    m_terminateGeneration = inst->terminateGeneration + 1;
    try {
        callProc(t, inst->links(), {}, inst);
    } catch (const RuntimeError &) {
        // Errors in Class_Terminate are dropped, as the object is going anyway.
    } catch (const std::bad_alloc &) {
    } catch (...) {
        // An interrupt is not swallowed, but the generation must be restored first, or objects
        // made later would start too far up the chain.
        m_terminateGeneration = saved;
        throw;
    }
    m_terminateGeneration = saved;
}

Value Interpreter::newInstance(const QString &lname, const QString &name)
{
    const LinkedClass linked = m_classes.value(lname);
    const ClassDecl *cls = linked.decl;
    // The built-in RegExp is used only when no script class has that name.
    if (!cls && lname == QLatin1String("regexp"))
        return Value::object(new RegExpObject);
    if (!cls)
        throwError(ErrClassNotDefined, name);
    const std::size_t bytes = sizeof(ClassInstance) + sizeof(Value) * size_t(cls->fieldCount);
    // The charge comes before the allocation, so if it is refused there is no object to clean up.
    m_account->charge(bytes);
    auto *inst = new ClassInstance(m_self, cls, linked.links);
    inst->account = m_account;
    inst->charged = bytes;
    inst->terminateGeneration = m_terminateGeneration;
    // This reference owns the instance from here on, so an exception in the steps below releases
    // it.
    Value v = Value::object(inst);
    for (const auto &[field, counts] : cls->fieldArrays) {
        // No bounds means an array still to be sized; given bounds are allocated now and marked
        // fixed.
        if (counts.empty()) {
            inst->fields[size_t(field)] = Value::array(new ArrayData);
        } else {
            ArrayData *a = ArrayData::create(counts);
            a->fixed = true;
            inst->fields[size_t(field)] = Value::array(a);
        }
    }
    for (const auto &[field, value] : cls->fieldConstants)
        inst->fields[size_t(field)] = value;
    // Initialize code runs last because it may already use the arrays and constants set above.
    if (cls->initialize)
        callProc(cls->initialize, linked.links, {}, inst);
    return v;
}

Value Interpreter::callBuiltin(int index, Args args)
{
    const BuiltinInfo &b = builtinAt(index);
    // The count is checked here for all built-ins, so a function can rely on having between
    // minArgs and maxArgs arguments.
    if (int(args.size()) < b.minArgs || int(args.size()) > b.maxArgs)
        throwError(ErrWrongArgCount, QString::fromLatin1(b.name));
    return b.fn(*this, args);
}

// ---- running code ----

void Interpreter::fail(const CompileError &e)
{
    m_lastError = compileErrorReport(e.number, e.line, e.column);
}

void Interpreter::fail(const RuntimeError &e, const Frame &frame)
{
    m_lastError = ScriptError();
    m_lastError.number = e.number;
    m_lastError.description = e.description;
    // The detail names the item at fault: with description D and detail foo the report reads D:
    // 'foo'.
    if (!e.detail.isEmpty())
        m_lastError.description += QStringLiteral(": '") + e.detail + QLatin1Char('\'');
    m_lastError.source = e.source;
    // An error raised in top-level code passed through no procedure that could set its line, so
    // the frame's current line is used.
    m_lastError.line = e.line ? e.line : frame.line;
    m_lastError.trace = e.trace;
}

void Interpreter::failInterrupted(const Frame &frame)
{
    m_lastError = ScriptError();
    // The same exception ends both kinds of run. A runaway chain is reported as out of stack,
    // unless the host also interrupted, which takes precedence.
    m_lastError.number = m_runaway && !isInterrupted() ? int(ErrOutOfStack) : int(ErrInterrupted);
    m_lastError.description = errorText(m_lastError.number);
    m_lastError.source = kRuntimeErrorSource;
    m_lastError.line = frame.line;
}

void Interpreter::runChunk(const Chunk &chunk, Frame &frame)
{
    execBlock(frame, chunk.prologue);
    execBlock(frame, chunk.body);
}

ChunkLinks *Interpreter::adopt(const Program &chunk, std::unique_ptr<ChunkLinks> &links)
{
    // Chunks that define procedures or classes live as long as the
    // interpreter, and so do their links: the tables point into them, even
    // when linking or running failed half way. Others go when their caller
    // is done with them.
    links = std::make_unique<ChunkLinks>();
    // The raw pointer is taken before the move and stays valid after it, as only ownership
    // changes. For a kept chunk the caller's links end up empty.
    ChunkLinks *raw = links.get();
    if (chunk->keep()) {
        m_chunks.push_back(chunk);
        m_links.push_back(std::move(links));
    }
    return raw;
}

// Returns null on failure and describes it in error. m_lastError is left alone, so parsing ahead
// does not disturb the result of an earlier run.
Program Interpreter::parse(const QString &code, int firstLine, ScriptError &error)
{
    try {
        return compile(code, firstLine, false);
    } catch (const CompileError &e) {
        error = compileErrorReport(e.number, e.line, e.column);
    } catch (const RuntimeError &e) {
        error = compileErrorReport(e.number);
    } catch (const std::bad_alloc &) {
        error = compileErrorReport(ErrOutOfMemory);
    }
    return nullptr;
}

bool Interpreter::run(const QString &code, int firstLine)
{
    if (isInterrupted()) {
        failInterrupted(Frame());
        return false;
    }
    ScriptError error;
    const Program program = parse(code, firstLine, error);
    if (!program) {
        m_lastError = error;
        return false;
    }
    return run(program);
}

bool Interpreter::run(const Program &program)
{
    if (isInterrupted()) {
        failInterrupted(Frame());
        return false;
    }
    // Only an outermost run resets the flag. A nested one must leave it set for the run around it,
    // which has yet to stop.
    if (!m_frame)
        m_runaway = false;
    std::unique_ptr<ChunkLinks> owned;
    ChunkLinks *links = nullptr;
    try {
        links = adopt(program, owned);
        link(*program, *links, nullptr);
    } catch (const CompileError &e) {
        fail(e);
        return false;
    } catch (const RuntimeError &e) {
        // An error from linking means that no statement ran, so it is reported as a compile error
        // without a line.
        fail(CompileError{e.number, 0, 0});
        return false;
    } catch (const std::bad_alloc &) {
        fail(CompileError{ErrOutOfMemory, 0, 0});
        return false;
    }
    Frame frame;
    frame.in = this;
    frame.links = links;
    frame.caller = m_frame;
    if (m_depth == 0)
        enteredFromOutside();
    MemoryAccountScope account(m_account);
    FrameScope scope(*this, &frame);
    try {
        runChunk(*program, frame);
    } catch (const RuntimeError &e) {
        fail(e, frame);
        return false;
    } catch (const std::bad_alloc &) {
        fail(RuntimeError::of(ErrOutOfMemory), frame);
        return false;
    } catch (const Interrupted &) {
        failInterrupted(frame);
        return false;
    }
    return true;
}

ChunkLinks *Interpreter::compileAndLink(const QString &text, bool expression, const Frame *inside, Program &chunk,
                                        std::unique_ptr<ChunkLinks> &owned)
{
    try {
        chunk = compile(text, 1, expression);
        ChunkLinks *links = adopt(chunk, owned);
        link(*chunk, *links, inside);
        return links;
    } catch (const CompileError &e) {
        // Executed text that does not compile becomes a runtime error of the calling script, which
        // lets On Error Resume Next trap it. The source field still marks it as a compile error.
        RuntimeError r = RuntimeError::of(e.number);
        r.source = kCompileErrorSource;
        throw r;
    }
}

namespace {

// Runs code of another chunk in a frame for as long as it lives.
struct LinksScope
{
    // Identifier slots are numbered per chunk, so a frame must use the links of the chunk whose
    // code it is running. The old ones come back even after an exception.
    LinksScope(Frame &f, ChunkLinks *links) : m_f(f), m_saved(f.links) { f.links = links; }
    ~LinksScope() { m_f.links = m_saved; }
    Frame &m_f;
    ChunkLinks *m_saved;
};

} // namespace

// Evaluates text as an expression in the current frame, so it needs running code around it. The
// chunk and its links are declared before the scope that uses them and so outlive it.
Value Interpreter::evalText(const QString &text)
{
    checkStack();
    Program chunk;
    std::unique_ptr<ChunkLinks> owned;
    ChunkLinks *links = compileAndLink(text, true, m_frame, chunk, owned);
    DepthScope depth(m_depth);
    LinksScope scope(*m_frame, links);
    return chunk->expression->eval(*m_frame);
}

void Interpreter::executeText(const QString &text, bool global)
{
    checkStack();
    Program chunk;
    std::unique_ptr<ChunkLinks> owned;
    // "Option Explicit" in executed text applies to that text only.
    const bool explicitBefore = m_optionExplicit;
    ChunkLinks *links = nullptr;
    try {
        // Without a frame to look inside, the text is linked as global code and does not see the
        // caller's variables.
        links = compileAndLink(text, false, global ? nullptr : m_frame, chunk, owned);
    } catch (...) {
        m_optionExplicit = explicitBefore;
        throw;
    }
    // The setting is restored before the text runs, so code linked while it runs does not inherit
    // the text's own Option Explicit.
    m_optionExplicit = explicitBefore;
    DepthScope depth(m_depth);
    if (global || !m_frame) {
        Frame frame;
        frame.in = this;
        frame.links = links;
        frame.caller = m_frame;
        FrameScope scope(*this, &frame);
        runChunk(*chunk, frame);
    } else {
        // Runs inside the calling procedure, seeing its variables.
        Frame &f = *m_frame;
        // The text's statements overwrite the frame's line with their own numbering, so the
        // procedure's line is put back afterwards.
        const int line = f.line;
        LinksScope scope(f, links);
        runChunk(*chunk, f);
        f.line = line;
    }
}

bool Interpreter::hasProcedure(const QString &name) const
{
    return m_procs.contains(name.toLower());
}

bool Interpreter::call(const QString &name, const std::vector<Value> &args, Value *result)
{
    if (isInterrupted()) {
        failInterrupted(Frame());
        return false;
    }
    if (!m_frame)
        m_runaway = false;
    // ByRef parameters write to these copies, so the host's vector stays as it was. The pointers
    // are taken once the copies are complete and no longer move.
    std::vector<Value> copies(args);
    std::vector<Value *> ptrs;
    for (Value &v : copies)
        ptrs.push_back(&v);
    Frame frame;
    frame.in = this;
    frame.caller = m_frame;
    if (m_depth == 0)
        enteredFromOutside();
    MemoryAccountScope account(m_account);
    FrameScope scope(*this, &frame);
    try {
        // The lookup is inside the try block so that an unknown name is reported through
        // m_lastError like any other failure.
        const LinkedProc p = m_procs.value(name.toLower());
        if (!p.decl)
            throwError(ErrSubNotDefined, name);
        Value r = callProc(p.decl, p.links, Args(ptrs.data(), ptrs.size()), nullptr);
        if (result)
            *result = std::move(r);
        return true;
    } catch (const RuntimeError &e) {
        fail(e, frame);
    } catch (const std::bad_alloc &) {
        fail(RuntimeError::of(ErrOutOfMemory), frame);
    } catch (const Interrupted &) {
        failInterrupted(frame);
    }
    return false;
}

// Gives the host a lasting id for a global or procedure. Ids are handed out on first lookup, the
// first name getting 1 and sitting at index 0 of m_dispNames, and later lookups of the same name
// return the same id.
int Interpreter::globalMemberId(const QString &name)
{
    const QString lname = name.toLower();
    if (lname.startsWith(QLatin1Char(' ')))
        return Object::kNoMember;
    if (!m_globalIndex.contains(lname) && !m_procs.contains(lname))
        return Object::kNoMember;
    auto it = m_dispIds.find(lname);
    if (it != m_dispIds.end())
        return *it;
    m_dispNames.push_back(lname);
    const int id = int(m_dispNames.size());
    m_dispIds.insert(lname, id);
    return id;
}

bool Interpreter::isGlobalProcedure(int id) const
{
    if (id < 1 || id > int(m_dispNames.size()))
        return false;
    const QString &lname = m_dispNames[size_t(id - 1)];
    // A variable hides a procedure of the same name, in line with the order that invokeGlobal()
    // uses.
    return !m_globalIndex.contains(lname) && m_procs.contains(lname);
}

Value Interpreter::invokeGlobal(int id, Invoke kind, Args args)
{
    if (id < 1 || id > int(m_dispNames.size()))
        throwError(ErrNoMember);
    // An id stands for a name, not for a slot, so a procedure defined again later is reached
    // through the id the host already has.
    const QString &lname = m_dispNames[size_t(id - 1)];
    if (auto it = m_globalIndex.find(lname); it != m_globalIndex.end()) {
        Value &g = m_globals[size_t(*it)];
        if (kind == Invoke::Get) {
            if (args.empty())
                return g;
            if (g.isArray()) {
                std::vector<int32_t> idx;
                for (Value *a : args)
                    idx.push_back(toLong(*a));
                return g.arr()->at(idx);
            }
            throwError(ErrTypeMismatch);
        }
        if (m_globalConst[size_t(*it)])
            throwError(ErrIllegalAssignment, lname);
        if (args.size() != 1)
            throwError(ErrWrongArgCount);
        g = *args.back();
        return Value();
    }
    const LinkedProc p = m_procs.value(lname);
    if (!p.decl || kind != Invoke::Get)
        throwError(ErrNoMember);
    Frame frame;
    frame.in = this;
    frame.caller = m_frame;
    if (m_depth == 0)
        enteredFromOutside();
    FrameScope scope(*this, &frame);
    // Callers outside see errors as values they can report; ByRef stays local.
    std::vector<Value> copies;
    // The reserve is essential: the loop stores pointers to elements as it adds them, and a
    // reallocation would leave the earlier ones dangling.
    copies.reserve(args.size());
    std::vector<Value *> ptrs;
    for (Value *a : args) {
        copies.push_back(*a);
        ptrs.push_back(&copies.back());
    }
    try {
        return callProc(p.decl, p.links, Args(ptrs.data(), ptrs.size()), nullptr);
    } catch (Interrupted &) {
        // An interrupt is turned into an ordinary error for the host. Runtime errors pass through
        // unchanged.
        throwError(ErrInterrupted);
    }
}

} // namespace lmf::vbscript
