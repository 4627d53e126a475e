/*
 * Puts an Interpreter behind the platform's script-engine interface: automation Variants become
 * script Values on the way in, results are converted back, and interpreter failures come out as
 * automation errors. The constructor copies the process-wide dialog handler and memory budget, so
 * later changes to these defaults reach only engines made afterwards. Hosts reach script globals
 * through a dispatch object that may outlive the engine, so close() detaches it before deleting
 * the interpreter. After close(), run(), runCompiled() and call() return ErrObjectRequired,
 * globalObject() gives null and the setters do nothing.
 */
#include "vbscriptengine.h"

#include "automationbridge.h"

#include "classregistry.h"
#include "scriptingruntime.h"

#include <mutex>

namespace lmf::vbscript {

namespace av = lmf::automation;

namespace {

// Guards g_defaultDialogs only, as copying a handler while another thread assigns it would be a
// data race; the budget is atomic and needs no lock.
std::mutex g_dialogMutex;
DialogHandler g_defaultDialogs;
std::atomic<std::size_t> g_defaultMemoryBudget{kDefaultMemoryBudget};

// The global object: like any script object, except that reading a function
// without calling it gives the function itself, as an object.
class GlobalDispatch final : public ScriptDispatch
{
public:
    GlobalDispatch(Value object, Interpreter *in) : ScriptDispatch(std::move(object)), m_in(in) {}
    av::Result<av::Variant> invoke(av::DispId id, av::InvokeFlags flags, std::span<const av::Variant> args) override
    {
        // A plain read carries PropertyGet without Method and has no arguments. With Method set as
        // well, the request is a call and goes to the base class.
        if (m_in && !(flags & av::Method) && (flags & av::PropertyGet) && args.empty() && m_in->isGlobalProcedure(id)) {
            // The copy holds its own reference to the global object, so the function object stays
            // usable after this dispatch is gone; capturing this would not allow that.
            Value holder = m_object;
            return av::Variant(av::makeFunctionObject(
                [holder, id](std::span<const av::Variant> a) -> av::Result<av::Variant> {
                    // Uses the base class and adds Method, so the procedure runs instead of
                    // yielding another function object.
                    ScriptDispatch d(holder);
                    return d.invoke(id, av::Method | av::PropertyGet, a);
                },
                QStringLiteral("Function")));
        }
        return ScriptDispatch::invoke(id, flags, args);
    }
    // With m_in null, invoke() skips the procedure test, so a host still holding this object never
    // reaches a deleted interpreter.
    void detach() { m_in = nullptr; }

private:
    Interpreter *m_in;
};

} // namespace

VBScriptEngine::VBScriptEngine() : m_in(std::make_unique<Interpreter>())
{
    // Scripts create the runtime's Dictionary and FileSystemObject by name.
    scriptingruntime::registerClasses();
    // The interpreter gets the flag's address, so m_interrupted is declared before m_in and thus
    // destroyed after it.
    m_in->useInterruptFlag(&m_interrupted);
    {
        std::lock_guard lock(g_dialogMutex);
        m_in->dialogs = g_defaultDialogs;
    }
    m_in->setMemoryBudget(g_defaultMemoryBudget.load());
    m_in->objectFactory = [](const QString &progId) -> Value {
        av::Result<av::DispatchPtr> r = av::ClassRegistry::instance().create(progId);
        // Both an error and a success holding a null pointer become a script error that names the
        // progId.
        if (!r.ok() || !r.value())
            throwError(ErrCannotCreate, progId);
        return fromVariant(av::Variant(r.value()));
    };
    m_global = std::make_shared<GlobalDispatch>(Value::object(m_in->globalObject()), m_in.get());
}

VBScriptEngine::~VBScriptEngine()
{
    close();
}

void VBScriptEngine::setDialogHandler(DialogHandler handler)
{
    if (m_in)
        m_in->dialogs = std::move(handler);
}

void VBScriptEngine::setMemoryBudget(std::size_t bytes)
{
    if (m_in)
        m_in->setMemoryBudget(bytes);
}

void VBScriptEngine::addNamedItem(const QString &name, av::DispatchPtr object)
{
    if (m_in)
        m_in->addNamedItem(name, fromVariant(av::Variant(std::move(object))));
}

av::Error VBScriptEngine::lastError(const QString &sourceName) const
{
    // Reads from the interpreter, so callers must have checked m_in first.
    const ScriptError &e = m_in->lastError();
    av::Error err = toAutomationError(e.number, e.description, e.source);
    err.line = e.line;
    err.column = e.column;
    if (!sourceName.isEmpty() && e.line > 0)
        err.description += QStringLiteral(" (%1, line %2)").arg(sourceName).arg(e.line);
    if (!e.trace.isEmpty())
        err.description += QStringLiteral(" [") + e.trace.join(QStringLiteral(" <- ")) + QLatin1Char(']');
    return err;
}

av::Result<void> VBScriptEngine::run(const QString &code, const QString &sourceName)
{
    if (!m_in)
        return av::Error::vb(ErrObjectRequired);
    if (!m_in->run(code))
        return lastError(sourceName);
    return {};
}

namespace {

// Being a type private to this file, it lets runCompiled() tell its own programs from those of
// other engines.
class CompiledProgram final : public script::CompiledScript
{
public:
    explicit CompiledProgram(Program p) : program(std::move(p)) {}
    const Program program;
};

} // namespace

script::CompiledScriptPtr VBScriptEngine::compile(const QString &code)
{
    ScriptError error;
    // Parsing is static and needs no live interpreter; on a syntax error the details are dropped
    // and null is the only sign.
    Program program = Interpreter::parse(code, 1, error);
    if (!program)
        return nullptr;
    return std::make_shared<const CompiledProgram>(std::move(program));
}

av::Result<void> VBScriptEngine::runCompiled(const script::CompiledScriptPtr &script, const QString &sourceName)
{
    if (!m_in)
        return av::Error::vb(ErrObjectRequired);
    const auto *compiled = dynamic_cast<const CompiledProgram *>(script.get());
    // The cast also gives null for a null script; the base class deals with both cases.
    if (!compiled)
        return ScriptEngine::runCompiled(script, sourceName);
    if (!m_in->run(compiled->program))
        return lastError(sourceName);
    return {};
}

av::DispatchPtr VBScriptEngine::globalObject()
{
    return m_in ? m_global : nullptr;
}

av::Result<av::Variant> VBScriptEngine::call(const QString &name, std::span<const av::Variant> args)
{
    if (!m_in)
        return av::Error::vb(ErrObjectRequired);
    if (!m_in->hasProcedure(name))
        return toAutomationError(ErrNoMember, errorText(ErrNoMember) + QStringLiteral(": '") + name + QLatin1Char('\''),
                                 kRuntimeErrorSource);
    std::vector<Value> values;
    try {
        for (const av::Variant &a : args)
            values.push_back(fromVariant(a));
    } catch (const RuntimeError &e) {
        // Arguments are converted before the interpreter is entered, so a failure here is reported
        // from the exception and not through lastError().
        return toAutomationError(e.number, e.description, e.source);
    }
    Value result;
    if (!m_in->call(name, values, &result))
        return lastError(QString());
    return toVariant(result);
}

void VBScriptEngine::close()
{
    if (!m_in)
        return;
    // The cast holds because the constructor is the only place that sets m_global. Detaching must
    // come before the reset, or the dispatch would keep a dangling pointer.
    static_cast<GlobalDispatch *>(m_global.get())->detach();
    m_in.reset();
}

void registerVBScriptEngine()
{
    script::registerEngine(QStringLiteral("VBScript"), [] { return std::make_unique<VBScriptEngine>(); });
}

void setDefaultDialogHandler(DialogHandler handler)
{
    std::lock_guard lock(g_dialogMutex);
    g_defaultDialogs = std::move(handler);
}

void setDefaultMemoryBudget(std::size_t bytes)
{
    g_defaultMemoryBudget.store(bytes);
}

} // namespace lmf::vbscript
