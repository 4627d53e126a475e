// The engine through the platform's script-engine interface: creation by
// language name, the global object, errors, interrupt, dialogs, CreateObject.
#include "testobjects.h"
#include "vbscriptengine.h"

#include "classregistry.h"
#include "scriptengine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <pthread.h>
#include <thread>

using namespace lmf;
using namespace lmf::vbscript;
namespace av = lmf::automation;

namespace {

std::unique_ptr<script::ScriptEngine> newEngine()
{
    // Registration comes before each creation, so a test needs no set-up of its own. The call is
    // therefore repeated within the process, and from several threads at once in
    // CompiledProgramRunsInManyEnginesAtOnce.
    registerVBScriptEngine();
    return script::createEngine(QStringLiteral("vbscript"));
}

int vbNumber(const av::Error &e)
{
    return e.vbNumber();
}

TEST(VBScriptEngine, IsCreatedByLanguageName)
{
    auto engine = newEngine();
    ASSERT_TRUE(engine);
    EXPECT_EQ(engine->language(), QStringLiteral("VBScript"));
    EXPECT_EQ(script::languageForScriptName(QStringLiteral("tools.VBS")), QStringLiteral("VBScript"));
}

TEST(VBScriptEngine, GlobalObjectExposesFunctionsAndVariables)
{
    auto engine = newEngine();
    ASSERT_TRUE(engine->run(QStringLiteral("Dim counter\ncounter = 5\nFunction Greet(who)\n Greet = \"Hi \" & who\nEnd Function\n")).ok());
    av::DispatchPtr global = engine->globalObject();
    ASSERT_TRUE(global);

    // The script declares Greet and the call asks for GREET, so lookup through the global object
    // has to ignore case.
    auto greeting = global->call(QStringLiteral("GREET"), {av::Variant("Bo")});
    ASSERT_TRUE(greeting.ok()) << greeting.error().description.toStdString();
    EXPECT_EQ(greeting.value().stringValue(), QStringLiteral("Hi Bo"));

    auto counter = global->get(QStringLiteral("Counter"));
    ASSERT_TRUE(counter.ok());
    EXPECT_EQ(counter.value().toInt32().value(), 5);
    // The write goes in through the object and is read back by script: the If raises error 5
    // unless counter is 9, so a run without error proves that both sides share one variable.
    ASSERT_TRUE(global->put(QStringLiteral("counter"), av::Variant(int32_t(9))).ok());
    auto read = engine->run(QStringLiteral("If counter <> 9 Then Err.Raise 5"));
    EXPECT_TRUE(read.ok());

    // Reading a function without calling it gives it as an object to call later.
    auto fn = global->invokeByName(QStringLiteral("Greet"), av::PropertyGet, {});
    ASSERT_TRUE(fn.ok());
    ASSERT_TRUE(fn.value().isObject());
    // The default call on the function object runs Greet itself, with the arguments given now
    // rather than when the property was read.
    auto later = fn.value().objectValue()->callDefault({av::Variant("Al")});
    ASSERT_TRUE(later.ok());
    EXPECT_EQ(later.value().stringValue(), QStringLiteral("Hi Al"));

    EXPECT_FALSE(global->idOfName(QStringLiteral("missing")).has_value());
    engine->close();
    // The pointer fetched earlier is still held here, so the object outlives close(). Calls on it
    // must then return an error instead of running code of a closed engine.
    EXPECT_FALSE(engine->globalObject());
    EXPECT_FALSE(global->call(QStringLiteral("Greet"), {av::Variant("x")}).ok());
}

TEST(VBScriptEngine, CallReportsUnknownFunctionsAndScriptErrors)
{
    auto engine = newEngine();
    ASSERT_TRUE(engine->run(QStringLiteral("Function Half(x)\n Half = x / 0\nEnd Function")).ok());
    auto missing = engine->call(QStringLiteral("Nope"), {});
    ASSERT_FALSE(missing.ok());
    // 438 is VBScript's number for a property or method that the object does not support; an
    // unknown global function is reported the same way.
    EXPECT_EQ(vbNumber(missing.error()), 438);

    auto failed = engine->call(QStringLiteral("Half"), {av::Variant(int32_t(4))});
    ASSERT_FALSE(failed.ok());
    // The low word 0x000B is 11, division by zero, and 0x800A in the high word marks a VBScript
    // error. vbNumber() is the short form that other tests compare.
    EXPECT_EQ(failed.error().number, int32_t(0x800A000B));
    EXPECT_EQ(failed.error().line, 2);
    EXPECT_TRUE(failed.error().description.startsWith(QStringLiteral("Division by zero")));
    // Besides the message, the description names the procedure and the line where it failed, here
    // the second line of the source, which holds the division.
    EXPECT_TRUE(failed.error().description.contains(QStringLiteral("Half (line 2)")));
}

struct CompileCase
{
    // Becomes the last part of the test name, so it has to be unique in the table and made of
    // letters, digits or underscores.
    const char *name;
    const char *source;
    int number;
    // Counted from 1. It can lie one past the last written line when the error is text that never
    // came.
    int line;
};

class CompileErrors : public testing::TestWithParam<CompileCase>
{
};

TEST_P(CompileErrors, CarryNumberAndLine)
{
    auto engine = newEngine();
    auto r = engine->run(QString::fromUtf8(GetParam().source), QStringLiteral("bad.vbs"));
    // Stops the test here on success, because the lines below read r.error().
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(vbNumber(r.error()), GetParam().number) << r.error().description.toStdString();
    EXPECT_EQ(r.error().line, GetParam().line);
    EXPECT_EQ(r.error().source, QStringLiteral("Microsoft VBScript compilation error"));
}

// The line column shows where the parser notices the fault. ExpectedEndIf has two lines of text
// but reports 3, since the missing End If is noticed after the last newline. Syntax reports 2, the
// line on which the expression breaks off, and UnterminatedString stays on the line of its opening
// quote.
const CompileCase kCompileCases[] = {
    {"Syntax", "x = 1\nx = (1 +\n", 1023, 2},
    {"ExpectedStatement", "x = 1\n)\n", 1024, 2},
    {"UnterminatedString", "x = \"abc\n", 1033, 1},
    {"ExpectedEndIf", "If x Then\n y = 1\n", 1014, 3},
    {"ExpectedNext", "For i = 1 To 3\n", 1020, 2},
    {"ExpectedThen", "If x y = 1\n", 1017, 1},
    {"InvalidExit", "Exit Do\n", 1039, 1},
    {"NameRedefined", "Dim a\nDim a\n", 1041, 2},
    {"ParenthesesOnSub", "Sub S(a, b)\nEnd Sub\nS(1, 2)\n", 1044, 3},
    {"InvalidCharacter", "x = 1 ~ 2\n", 1032, 1},
    {"LoopWithoutDo", "Loop\n", 1038, 1},
    {"ExpectedEndOfStatement", "x = 1 2\n", 1025, 1},
    {"PropertyOutsideClass", "Property Get P\nEnd Property\n", 1048, 1},
    {"InvalidMe", "Me = 1\n", 1037, 1},
};

INSTANTIATE_TEST_SUITE_P(Engine, CompileErrors, testing::ValuesIn(kCompileCases),
                         [](const testing::TestParamInfo<CompileCase> &info) { return std::string(info.param.name); });

TEST(VBScriptEngine, InterruptStopsARunawayScriptFromAnotherThread)
{
    auto engine = newEngine();
    script::ScriptEngine *raw = engine.get();
    // The pause gives run() time to enter the loop, which has no exit of its own. The raw pointer
    // stays valid because the thread is joined while the engine still exists.
    std::thread stopper([raw] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        raw->interrupt();
    });
    auto r = engine->run(QStringLiteral("Dim i\nDo\n i = i + 1\nLoop"));
    // Joined before any ASSERT: a failing ASSERT returns from the test, and destroying a thread
    // that is still joinable ends the process.
    stopper.join();
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().number, av::hr::Abort);
    // An error trap does not swallow the interrupt; the engine stays stopped until cleared.
    EXPECT_FALSE(engine->run(QStringLiteral("On Error Resume Next\nx = 1")).ok());
    // Until this call each new run fails at once, as the check above shows; afterwards the same
    // text runs through.
    engine->clearInterrupt();
    EXPECT_TRUE(engine->run(QStringLiteral("On Error Resume Next\nx = 1")).ok());
}

TEST(VBScriptEngine, InterruptReachesDeepRecursionAndResumedLoops)
{
    auto engine = newEngine();
    script::ScriptEngine *raw = engine.get();
    std::thread stopper([raw] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        raw->interrupt();
    });
    // Each pass divides by zero and the trap in Spin resumes after it, so the loop goes on until
    // the interrupt arrives. The abort has to get past On Error Resume Next both inside the
    // procedure and on its way out.
    auto r = engine->run(QStringLiteral("Sub Spin()\n On Error Resume Next\n While True : x = 1 / 0 : Wend\nEnd Sub\nSpin"));
    stopper.join();
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().number, av::hr::Abort);
}

TEST(VBScriptEngine, CreateObjectUsesTheClassRegistry)
{
    auto &registry = av::ClassRegistry::instance();
    const av::ClassInfo info{QStringLiteral("VbsTest.Thing"), QStringLiteral("{6B1D2A40-7E55-4C3B-9D1E-0A7F5C2B9E11}"), {}};
    // The class is registered under a program id and a class id. Script asks for it by the program
    // id, and the class id is what removes it again below.
    registry.registerFactory(info, []() -> av::Result<av::DispatchPtr> {
        auto thing = std::make_shared<test::NativeTestObject>(QStringLiteral("Thing"));
        thing->add(QStringLiteral("Answer"), [](av::InvokeFlags, std::span<const av::Variant>) -> av::Result<av::Variant> {
            return av::Variant(int32_t(42));
        });
        return av::DispatchPtr(thing);
    });
    auto engine = newEngine();
    // The script writes the program id in lower case while it was registered in mixed case, so the
    // registry lookup has to ignore case. The value goes through a global variable because run()
    // itself hands back no script value here.
    ASSERT_TRUE(engine->run(QStringLiteral("Dim t, answer\nSet t = CreateObject(\"vbstest.thing\")\nanswer = t.Answer")).ok());
    EXPECT_EQ(engine->globalObject()->get(QStringLiteral("answer")).value().toInt32().value(), 42);
    auto missing = engine->run(QStringLiteral("Set u = CreateObject(\"No.Such.Class\")"));
    ASSERT_FALSE(missing.ok());
    // 429 is VBScript's number for an object that could not be created, which an unregistered
    // program id leads to.
    EXPECT_EQ(vbNumber(missing.error()), 429);
    // The registry is shared by the whole process, so the factory is taken out again to keep it
    // from other tests.
    registry.unregisterFactory(info.clsid);
}

TEST(VBScriptEngine, NamedItemsAreVisibleIgnoringCase)
{
    auto engine = newEngine();
    auto ext = std::make_shared<test::NativeTestObject>(QStringLiteral("Externals"));
    QString seen;
    // The callback writes to a local by reference, so seen must live as long as script can call
    // Log. It reads a[0] without a size check; the script below passes one argument.
    ext->add(QStringLiteral("Log"), [&seen](av::InvokeFlags, std::span<const av::Variant> a) -> av::Result<av::Variant> {
        seen = a[0].toString().value();
        return av::Variant();
    });
    engine->addNamedItem(QStringLiteral("external"), ext);
    ASSERT_TRUE(engine->run(QStringLiteral("EXTERNAL.log \"from script\"")).ok());
    EXPECT_EQ(seen, QStringLiteral("from script"));
}

TEST(VBScriptEngine, RunsAddToOneGlobalScope)
{
    auto engine = newEngine();
    ASSERT_TRUE(engine->run(QStringLiteral("Dim total : total = 1\nSub Bump() : total = total + 1 : End Sub")).ok());
    ASSERT_TRUE(engine->run(QStringLiteral("Bump : Bump")).ok());
    auto r = engine->call(QStringLiteral("Bump"), {});
    ASSERT_TRUE(r.ok());
    // The first run sets total to 1, the second run bumps it twice to 3, and the call from outside
    // makes it 4. The count only works out if the procedure and the variable of the first run are
    // still there later.
    EXPECT_EQ(engine->globalObject()->get(QStringLiteral("total")).value().toInt32().value(), 4);
}

TEST(VBScriptEngine, MemoryBudgetEndsInOutOfMemoryAndIsGivenBack)
{
    VBScriptEngine engine;
    // 80 << 20 is 83,886,080 bytes: room for two of the arrays below but not for three.
    engine.setMemoryBudget(std::size_t(80) << 20);
    // Each array of 1M elements takes 32 MB: the third one is refused.
    const QString fill = QStringLiteral(
        "Dim keep(10), i, failedAt\n"
        "On Error Resume Next\n"
        "For i = 0 To 10\n"
        "  keep(i) = Array()\n"
        "  ReDim a(1048575)\n"
        "  If Err.Number <> 0 Then failedAt = i & \":\" & Err.Number : Err.Clear : Exit For\n"
        "  keep(i) = a : a = Empty\n"
        "Next\n");
    ASSERT_TRUE(engine.run(fill).ok());
    // Two arrays hold 64 MB, and the third would bring the total to 96 MB. It is refused while i
    // is 2, and the script joins i and Err.Number (7, out of memory) into "2:7". An answer of
    // "1:7" would mean that an array is counted twice, for example when keep(i) and a share it.
    EXPECT_EQ(engine.globalObject()->get(QStringLiteral("failedAt")).value().toString().value(), QStringLiteral("2:7"));
    // Freed arrays are refunded: the same allocations succeed again.
    ASSERT_TRUE(engine.run(QStringLiteral("Erase keep\nfailedAt = Empty\n") + fill.section(QLatin1Char('\n'), 1)).ok());
    EXPECT_EQ(engine.globalObject()->get(QStringLiteral("failedAt")).value().toString().value(), QStringLiteral("2:7"));

    // Without a trap the run fails with 7; objects count against the budget too.
    engine.setMemoryBudget(std::size_t(1) << 20);
    // Each node points to the one before it and head holds the newest, so the whole chain stays
    // alive and nothing is refunded while the loop runs.
    auto r = engine.run(QStringLiteral("Class Node : Public NextNode : End Class\n"
                                       "Dim head, n, i\nFor i = 1 To 1000000\n Set n = New Node\n Set n.NextNode = head\n Set head = n\nNext"));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(vbNumber(r.error()), 7);
}

TEST(VBScriptEngine, DefaultMemoryBudgetAppliesToEnginesMadeLater)
{
    setDefaultMemoryBudget(std::size_t(16) << 20);
    auto engine = newEngine();
    // Put back before the run and before any check, for two reasons. A failing ASSERT then leaves
    // no low limit behind for other tests, and the refusal below shows that the engine kept the 16
    // MB it was created with.
    setDefaultMemoryBudget(kDefaultMemoryBudget);
    auto r = engine->run(QStringLiteral("ReDim a(1048575)"));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(vbNumber(r.error()), 7);
    // The same 32 MB array fits in an engine created after the default was put back.
    EXPECT_TRUE(newEngine()->run(QStringLiteral("ReDim a(1048575)")).ok());
}

TEST(VBScriptEngine, ManyProceduresLoadAndTheLastDefinitionWins)
{
    QString code;
    // arg() replaces each %1 in the text, so function number 12 becomes P12(a), which returns a +
    // 12.
    for (int i = 0; i < 100000; ++i)
        code += QStringLiteral("Function P%1(a) : P%1 = a + %1 : End Function\n").arg(i);
    code += QStringLiteral("Function P7(a) : P7 = -1 : End Function\nDim r : r = P99999(1) & \",\" & P7(0)\n");
    auto engine = newEngine();
    auto result = engine->run(code);
    ASSERT_TRUE(result.ok()) << result.error().description.toStdString();
    // P99999(1) is 1 + 99999 = 100000, so the last of the long row was loaded. P7(0) would be 7 by
    // its first definition and is -1 by the one appended at the end.
    EXPECT_EQ(engine->globalObject()->get(QStringLiteral("r")).value().toString().value(), QStringLiteral("100000,-1"));
}

} // namespace

// One parsed program run by many engines, several threads at once: each run
// starts from nothing (no variable, class instance or Execute'd name of one
// run is seen by another) and gets the same answers as a run of the text.
TEST(VBScriptEngine, CompiledProgramRunsInManyEnginesAtOnce)
{
    const QString code = QStringLiteral(
        "Dim runs, log\n"
        "runs = runs + 1\n"
        "Const Base = 10\n"
        "Class Counter\n"
        "  Private m_n\n"
        "  Const Increment = 2\n"
        "  Private Sub Class_Initialize : m_n = Base : End Sub\n"
        "  Public Sub Bump : m_n = m_n + Increment : End Sub\n"
        "  Public Property Get Value : Value = m_n : End Property\n"
        "End Class\n"
        "Function Work(arg)\n"
        "  Dim c, i, s, parts\n"
        "  Set c = New Counter\n"
        "  parts = Split(arg, \",\")\n"
        "  For i = 0 To UBound(parts) : c.Bump : s = s & parts(i) : Next\n"
        "  ReDim grown(2)\n"                      // a local declared by use
        "  grown(1) = c.Value\n"
        "  implicitName = grown(1) + 1\n"         // an undeclared local
        "  Execute \"s = s & \"\"!\"\"\"\n"        // sees the procedure's locals
        "  ExecuteGlobal \"Function Late(x) : Late = x * 3 : End Function\"\n"
        "  log = log & \"w\"\n"
        "  Work = s & \"|\" & implicitName & \"|\" & Later(Eval(\"grown(1)\")) & \"|\" & runs & \"|\" & log\n"
        "End Function\n"
        "Function Later(x) : Later = Late(x) : End Function\n");
    auto parser = newEngine();
    // Parsed once; the threads below share this one program and do not parse the text again.
    const script::CompiledScriptPtr program = parser->compile(code);
    ASSERT_TRUE(program);
    // For "a,b,c" the counter starts at Base 10 and is bumped three times by 2, giving 16. So
    // implicitName is 17 and Later(16) is 16 * 3 = 48. The text is the three parts plus the "!"
    // added by Execute, runs is 1 after one run, and log holds a single "w".
    const QString expected = QStringLiteral("abc!|17|48|1|w");
    {
        // Runs the plain text first, so a wrong expected string shows up here and not as a failure
        // of the shared program.
        auto reference = newEngine();
        ASSERT_TRUE(reference->run(code).ok());
        auto r = reference->call(QStringLiteral("Work"), {av::Variant("a,b,c")});
        ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
        ASSERT_EQ(r.value().stringValue(), expected);
    }
    constexpr int kThreads = 4;
    constexpr int kRuns = 50;
    // Counts the runs that got through each step with the expected answer. A run that fails
    // anywhere adds nothing, so the total of 4 * 50 = 200 is reached only if all of them succeed.
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Captures by reference, which holds because the threads are joined before program,
        // expected and good go out of scope.
        threads.emplace_back([&] {
            for (int i = 0; i < kRuns; ++i) {
                auto engine = newEngine();
                if (!engine->runCompiled(program).ok())
                    continue;
                auto r = engine->call(QStringLiteral("Work"), {av::Variant("a,b,c")});
                if (r.ok() && r.value().stringValue() == expected)
                    ++good;
                engine->close();
            }
        });
    }
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(good.load(), kThreads * kRuns);

    // A second call in the same engine does see that engine's own state.
    auto engine = newEngine();
    ASSERT_TRUE(engine->runCompiled(program).ok());
    ASSERT_TRUE(engine->call(QStringLiteral("Work"), {av::Variant("a")}).ok());
    auto again = engine->call(QStringLiteral("Work"), {av::Variant("a")});
    ASSERT_TRUE(again.ok());
    // One part means one bump: 12, so 13 and 12 * 3 = 36. The program ran once, so runs stays 1,
    // but Work was called twice in this engine and log has grown to "ww".
    EXPECT_EQ(again.value().stringValue(), QStringLiteral("a!|13|36|1|ww"));
}

TEST(VBScriptEngine, CompileRefusesBrokenTextAndRunReportsIt)
{
    auto engine = newEngine();
    // compile() gives back no program and no reason; the run of the same text below is what yields
    // the error and its line.
    EXPECT_FALSE(engine->compile(QStringLiteral("Function f(\n")));
    auto r = engine->run(QStringLiteral("Function f(\n"));
    ASSERT_FALSE(r.ok());
    EXPECT_GT(r.error().line, 0);
    // A compiled script of another language is refused, not run.
    class Foreign final : public script::CompiledScript
    {
    };
    // Foreign shares nothing with the engine's own program but the base class, so the engine has
    // to check what kind of script it was given before using it.
    EXPECT_FALSE(engine->runCompiled(std::make_shared<const Foreign>()).ok());
}

namespace {

// Runs `fn` on a thread of its own with a stack of `bytes`.
void onSmallStack(std::size_t bytes, void (*fn)(void *), void *arg)
{
    // A thread entry takes a single pointer, so the function and its argument travel together. The
    // struct lives in this stack frame and stays valid because the thread is joined before the
    // function returns.
    struct Call
    {
        void (*fn)(void *);
        void *arg;
    } call{fn, arg};
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, bytes), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, &attr,
                  [](void *p) -> void * {
                      auto *c = static_cast<Call *>(p);
                      c->fn(c->arg);
                      return nullptr;
                  },
                  &call),
              0);
    // The attributes are needed only while the thread is created; destroying them leaves the
    // running thread alone.
    pthread_attr_destroy(&attr);
    pthread_join(thread, nullptr);
}

// Deep recursion on a thread with a small stack ended the process.
TEST(VBScriptEngine, RecursionOnASmallStackEndsInOutOfStackSpace)
{
    // Carries the results out of the thread. They are read after onSmallStack() has joined it, so
    // no lock is needed.
    struct Outcome
    {
        bool ran = false;
        int number = 0;
        int depth = 0;
    } outcome;
    onSmallStack(
        std::size_t(1) << 20,
        [](void *p) {
            auto &o = *static_cast<Outcome *>(p);
            auto engine = newEngine();
            // R calls itself without end and stores n on entry, so depth is left holding the
            // number of the deepest call that began.
            auto r = engine->run(QStringLiteral("Dim depth\nSub R(n)\n depth = n\n R n + 1\nEnd Sub\nR 1\n"));
            o.ran = r.ok();
            o.number = r.ok() ? 0 : r.error().vbNumber();
            auto d = engine->globalObject()->get(QStringLiteral("depth"));
            o.depth = d.ok() ? d.value().toInt32().valueOr(0) : 0;
        },
        &outcome);
    EXPECT_FALSE(outcome.ran);
    // 28 is VBScript's number for being out of stack space. The script gets an ordinary error
    // while the 1 MB native stack still has room to report it.
    EXPECT_EQ(outcome.number, 28);
    // Guards the other side: a limit so cautious that it refused recursion after a few calls would
    // fail here.
    EXPECT_GT(outcome.depth, 20);
}

} // namespace
