#pragma once

#include "ast.h"
#include "errors.h"
#include "scanner.h"
#include "value.h"

#include <QHash>
#include <QString>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace lmf::vbscript {

class Interpreter;
class ErrObject;
class GlobalObject;

inline constexpr int kMaxCallDepth = 3000;
// Native stack a run may use: what the running thread's stack has left below
// the point where the script was entered, less kStackReserveBytes for the
// native code scripts call, and never more than kMaxStackBytes.
inline constexpr std::size_t kMaxStackBytes = std::size_t(256) << 20;
inline constexpr std::size_t kStackReserveBytes = std::size_t(256) << 10;
inline constexpr int kMaxGlobals = 1 << 16;
// Objects made by Class_Terminate code, made in turn by terminate code of
// those, and so on: past this many generations the run ends with error 28.
inline constexpr int kMaxTerminateChain = 1000;

// MsgBox and InputBox go through the host, which owns the window. Without a
// handler MsgBox answers vbOK and InputBox answers as if cancelled.
struct DialogHandler
{
    std::function<int(const QString &prompt, int buttons, const QString &title)> messageBox;
    std::function<std::optional<QString>(const QString &prompt, const QString &title, const QString &defaultText)>
        inputBox;
};

// An instance of a script class.
class ClassInstance final : public Object
{
public:
    ClassInstance(std::shared_ptr<Interpreter *> in, const ClassDecl *cls, ChunkLinks *links);
    QString typeName() const override { return m_name; }
    int memberId(const QString &name) override;
    Value invoke(int id, Invoke kind, Args args) override;

    ~ClassInstance() override;
    const ClassDecl *cls() const { return m_cls; }
    ChunkLinks *links() const { return m_links; }
    std::vector<Value> fields;
    int terminateGeneration = 0;   // see kMaxTerminateChain
    std::shared_ptr<MemoryAccount> account;
    std::size_t charged = 0;

protected:
    void finalize() override;

private:
    std::shared_ptr<Interpreter *> m_in;   // cleared when the interpreter goes
    const ClassDecl *m_cls;
    ChunkLinks *m_links;   // of the chunk defining the class
    QString m_name;
};

// A parsed script. Nothing changes it once parsed (an interpreter keeps what
// linking decides in tables of its own), so one Program may run in any number
// of interpreters, on any threads, at the same time.
using Program = std::shared_ptr<const Chunk>;

// The tree-walking evaluator and everything a script run needs: global
// variables, procedures, classes, named items, the Err object.
class Interpreter
{
public:
    Interpreter();
    ~Interpreter();
    Interpreter(const Interpreter &) = delete;
    Interpreter &operator=(const Interpreter &) = delete;

    // Parses the text, adds its procedures, classes and variables and runs
    // its global code. On failure returns false and fills lastError().
    bool run(const QString &code, int firstLine = 1);
    // The same with text parsed before; the program stays as it is.
    bool run(const Program &program);
    // Null with `error` filled when the text does not compile.
    static Program parse(const QString &code, int firstLine, ScriptError &error);
    const ScriptError &lastError() const { return m_lastError; }

    void addNamedItem(const QString &name, const Value &object);
    bool hasProcedure(const QString &name) const;
    // Calls a global Sub or Function by name; false with lastError() on failure.
    bool call(const QString &name, const std::vector<Value> &args, Value *result = nullptr);
    // Global functions and variables as an object (dispatch style).
    Object *globalObject();

    // Safe from any thread; the running script stops with ErrInterrupted.
    void interrupt() { m_interruptFlag->store(true, std::memory_order_relaxed); }
    void clearInterrupt() { m_interruptFlag->store(false, std::memory_order_relaxed); }
    bool isInterrupted() const { return m_interruptFlag->load(std::memory_order_relaxed); }
    // Lets an owner keep the flag where other threads can reach it safely.
    void useInterruptFlag(std::atomic<bool> *flag) { m_interruptFlag = flag ? flag : &m_interrupt; }

    // Bytes the script's arrays and objects may take (kDefaultMemoryBudget).
    void setMemoryBudget(std::size_t bytes) { m_account->budget = bytes; }
    std::size_t memoryBudget() const { return m_account->budget; }
    std::size_t memoryUsed() const { return m_account->used.load(std::memory_order_relaxed); }

    DialogHandler dialogs;
    // CreateObject: returns the object or throws RuntimeError.
    std::function<Value(const QString &progId)> objectFactory;

    // ---- used by the evaluator and the runtime library ----
    void checkInterrupt() const
    {
        if (m_interruptFlag->load(std::memory_order_relaxed))
            throw Interrupted{};
        if (m_runaway) [[unlikely]]
            throwRunaway();
    }
    void checkStack() const;
    Flow execBlock(Frame &f, const Block &block);
    Value callProc(const ProcDecl *proc, ChunkLinks *links, Args args, ClassInstance *me);
    Value invokeMember(ClassInstance *inst, int id, Invoke kind, Args args);
    void terminate(ClassInstance *inst);
    Value newInstance(const QString &lname, const QString &name);
    Value callBuiltin(int index, Args args);
    const Value &namedItem(int index) const { return m_namedItems[size_t(index)]; }
    Value evalDynamic(const IdentExpr *id, Binding &b, Frame &f);
    // A global procedure with the links of the chunk defining it.
    struct LinkedProc
    {
        const ProcDecl *decl = nullptr;
        ChunkLinks *links = nullptr;
    };
    LinkedProc findProc(const QString &lname) const { return m_procs.value(lname); }
    Value *dynamicRef(const IdentExpr *id, Binding &b, Frame &f);
    Frame *currentFrame() const { return m_frame; }
    const ClassDecl *currentClass() const;
    void setErr(const RuntimeError &e);
    void clearErr();
    ErrObject *errObject() const { return m_err; }

    // Eval, Execute and ExecuteGlobal.
    Value evalText(const QString &text);
    void executeText(const QString &text, bool global);

    // The global object's members.
    int globalMemberId(const QString &name);
    bool isGlobalProcedure(int id) const;
    Value invokeGlobal(int id, Invoke kind, Args args);

    // Lets objects that outlive the interpreter notice that it is gone.
    std::shared_ptr<Interpreter *> selfToken() const { return m_self; }

    // Rnd's generator state.
    uint32_t rndSeed = 327680;
    float rndLast = 327680.0f / 16777216.0f;   // what Rnd(0) gives before any other call
    int32_t locale = 1033;   // GetLocale/SetLocale

private:
    friend struct FrameScope;
    [[noreturn]] void throwRunaway() const;
    void enteredFromOutside();
    struct LinkScope
    {
        const ProcDecl *proc = nullptr;   // null: global code
        const ClassDecl *cls = nullptr;
        ProcLinks *locals = nullptr;      // the procedure's
        bool noNewLocals = false;         // Execute/Eval inside a running procedure
    };
    struct LinkedClass
    {
        const ClassDecl *decl = nullptr;
        ChunkLinks *links = nullptr;
    };
    static std::unique_ptr<Chunk> compile(const QString &code, int firstLine, bool expression);
    void link(const Chunk &chunk, ChunkLinks &links, const Frame *inside);
    void resolve(const IdentExpr *id, Binding &b, const LinkScope &scope, bool optionExplicit);
    Value *addGlobal(const QString &lname, bool isConst);
    void runChunk(const Chunk &chunk, Frame &frame);
    bool runLinked(const Chunk &chunk, ChunkLinks &links);
    void fail(const CompileError &e);
    void fail(const RuntimeError &e, const Frame &frame);
    void failInterrupted(const Frame &frame);
    ChunkLinks *adopt(const Program &chunk, std::unique_ptr<ChunkLinks> &links);
    ChunkLinks *compileAndLink(const QString &text, bool expression, const Frame *inside, Program &chunk,
                               std::unique_ptr<ChunkLinks> &owned);

    std::shared_ptr<Interpreter *> m_self;
    std::shared_ptr<MemoryAccount> m_account = std::make_shared<MemoryAccount>();
    // Set when terminate code ran away; the run ends at the next check.
    mutable bool m_runaway = false;
    int m_terminateGeneration = 0;
    std::atomic<bool> m_interrupt{false};
    std::atomic<bool> *m_interruptFlag = &m_interrupt;
    std::vector<Program> m_chunks;
    std::vector<std::unique_ptr<ChunkLinks>> m_links;   // of m_chunks
    std::deque<Value> m_globals;
    QHash<QString, int> m_globalIndex;
    std::vector<bool> m_globalConst;
    QHash<QString, LinkedProc> m_procs;
    QHash<QString, LinkedClass> m_classes;
    QHash<QString, int> m_namedIndex;
    std::vector<Value> m_namedItems;
    QHash<QString, int> m_dispIds;
    std::vector<QString> m_dispNames;
    uint32_t m_generation = 1;
    bool m_optionExplicit = false;
    ErrObject *m_err = nullptr;
    GlobalObject *m_globalObject = nullptr;
    Frame *m_frame = nullptr;
    int m_depth = 0;
    uintptr_t m_stackLimit = 0;   // lowest stack address the run may reach
    ScriptError m_lastError;
};

// The runtime library.
using BuiltinFn = Value (*)(Interpreter &, Args);
struct BuiltinInfo
{
    const char *name;
    int minArgs;
    int maxArgs;
    BuiltinFn fn;
    bool pure;   // cannot run script code or change variables
};
int findBuiltin(const QString &lname);
const BuiltinInfo &builtinAt(int index);
// CBool, CByte, CCur, CDate, CDbl, CInt, CLng, CSng, CStr.
bool isConversionBuiltin(int index);
bool findBuiltinConstant(const QString &lname, Value &out);

// The Err object.
class ErrObject final : public Object
{
public:
    QString typeName() const override { return QStringLiteral("ErrObject"); }
    int memberId(const QString &name) override;
    Value invoke(int id, Invoke kind, Args args) override;
    int number = 0;
    QString description;
    QString source;
    QString helpFile;
    int32_t helpContext = 0;
    // The number Err.Raise gives for the number it was passed.
    static int raisedNumber(int32_t n);
};

} // namespace lmf::vbscript
