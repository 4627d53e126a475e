/*
 * Tests how a JScript engine and native automation objects work together. A native dispatch object
 * is added to an engine under the name external; scripts call its members, it can keep a script
 * function and call it back, and errors cross that border in both directions. The fixture gives a
 * test its own engine and host, and its helper runs a script, then reads the global variable
 * result back as a Variant. Further cases cover interruption from another thread, a memory budget,
 * closing, and creation by language name. main creates the Qt application object before the tests
 * run.
 */
#include "classregistry.h"
#include "jscriptengine.h"
#include "scriptengine.h"
#include "variantprinter.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace lmf::automation;
using namespace lmf::script;

namespace {

// A native object in the style of the host's `external`.
class Host : public TableDispatch
{
public:
    // Every Host hands the base class the same member table, so an instance differs from another
    // only in its title, its kept object and its last callback error.
    Host() : TableDispatch(info(), QStringLiteral("Externals")) {}

    // The table is a function-local static: it is built on first use and then shared. C++
    // guarantees a single initialisation even when hosts are first made on several threads at
    // once, as the threaded test at the end may do.
    static const InterfaceInfo &info()
    {
        // The table ties an id and a name to a bound member function, with the types the arguments
        // are converted to. Title has two entries under id 70, one for reading and one for
        // writing. A param without a type, as in Echo, TypeOf and Sum, lets the member see the
        // value as the script passed it.
        static const InterfaceInfo table(QStringLiteral("IExternals"), QStringLiteral("{C075E5A3-196F-45F4-8FDB-258EEEFE47F1}"), {
            propGet(1, QStringLiteral("KZA"), {}, VarType::Bool, bind<&Host::kza>()),
            method(10, QStringLiteral("FindResource"), {param(QStringLiteral("name"), VarType::String)}, VarType::Int32,
                   bind<&Host::findResource>()),
            method(14, QStringLiteral("MessageBox"),
                   {param(QStringLiteral("txt"), VarType::String), opt(QStringLiteral("buttonType"), VarType::String, "ok"),
                    opt(QStringLiteral("iconType"), VarType::String, "information"),
                    opt(QStringLiteral("caption"), VarType::String, "CORVALIN")},
                   VarType::String, bind<&Host::messageBox>()),
            method(48, QStringLiteral("Download"),
                   {param(QStringLiteral("url"), VarType::String), param(QStringLiteral("filePath"), VarType::String),
                    opt(QStringLiteral("callBack"), VarType::Object)},
                   VarType::Int32, bind<&Host::download>()),
            propGet(66, QStringLiteral("argc"), {}, VarType::Int32, bind<&Host::argc>()),
            propGet(67, QStringLiteral("argv"), {param(QStringLiteral("index"), VarType::Int32)}, VarType::String,
                    bind<&Host::argv>()),
            propGet(70, QStringLiteral("Title"), {}, VarType::String, bind<&Host::title>()),
            propPut(70, QStringLiteral("Title"), {param(QStringLiteral("v"), VarType::String)}, bind<&Host::setTitle>()),
            method(71, QStringLiteral("Fail"), {}, VarType::Empty,
                   [](Dispatch &, std::span<const Variant>) -> Result<Variant> { return Error::vb(err::FileNotFound); }),
            method(72, QStringLiteral("Echo"), {param(QStringLiteral("v"))}, VarType::Variant, bind<&Host::echo>()),
            method(73, QStringLiteral("TypeOf"), {param(QStringLiteral("v"))}, VarType::String, bind<&Host::typeOf>()),
            method(74, QStringLiteral("Keep"), {param(QStringLiteral("v"), VarType::Object)}, VarType::Empty, bind<&Host::keep>()),
            method(75, QStringLiteral("CallKept"), {}, VarType::Variant, bind<&Host::callKept>()),
            method(76, QStringLiteral("Child"), {}, VarType::Object, bind<&Host::child>()),
            method(77, QStringLiteral("Sum"), {param(QStringLiteral("list"))}, VarType::Double, bind<&Host::sum>()),
            // Ids as large as the utilities library's (0x60030000 + n).
            method(0x60030000 + 44, QStringLiteral("Twice"), {param(QStringLiteral("n"), VarType::Int32)}, VarType::Int32,
                   bind<&Host::twice>()),
            // More arguments than the fast call path carries.
            method(78, QStringLiteral("Seven"),
                   {param(QStringLiteral("a"), VarType::Int32), param(QStringLiteral("b"), VarType::Int32),
                    param(QStringLiteral("c"), VarType::Int32), param(QStringLiteral("d"), VarType::Int32),
                    param(QStringLiteral("e"), VarType::Int32), param(QStringLiteral("f"), VarType::Int32),
                    opt(QStringLiteral("g"), VarType::String, "-")},
                   VarType::String, bind<&Host::seven>()),
        });
        return table;
    }

    bool kza() const { return true; }
    // Gives two distinguishable answers, 3 for the exact name logo.gif and -1 for anything else.
    // Member names ignore case, but this argument is compared as it stands.
    int32_t findResource(const QString &name) const { return name == QStringLiteral("logo.gif") ? 3 : -1; }
    QString messageBox(const QString &t, const QString &b, const QString &i, const QString &c) const
    {
        // Joining all four arguments makes the defaults filled in by the table visible: a call
        // with just 'hi' yields hi|ok|information|CORVALIN.
        return QStringList{t, b, i, c}.join(u'|');
    }
    // Plays a transfer of 1000 units that reports its progress to the callback. The result is the
    // number of reports, negated when the callback cancelled.
    int32_t download(const QString &, const QString &, DispatchPtr callback)
    {
        // The loop runs for done = 0, 250, 500, 750 and 1000, so an uncancelled transfer returns
        // 5. A cancel at 500 comes in the third report and returns -3.
        int32_t reports = 0;
        for (int32_t done = 0; done <= 1000; done += 250) {
            ++reports;
            // Without a callback the reports are still counted, so the result is 5 in that case
            // too.
            if (!callback)
                continue;
            // The callback is a script function seen as a dispatch object; its default member is
            // the call itself. It receives the progress and the total as two integers.
            auto r = callback->callDefault({Variant(done), Variant(int32_t(1000))});
            // Overwritten at each report, so afterwards it tells about the last call only; a
            // successful call puts back an empty Error.
            lastCallbackError = r.ok() ? Error{} : r.error();
            // false cancels; an error in the callback lets the transfer go on.
            if (r.ok() && !r.value().toBool().valueOr(true))
                return -reports;
        }
        // Also reached when the callback failed in every report, since an error does not cancel.
        return reports;
    }
    int32_t argc() const { return 2; }
    // Backs a property that takes an argument, read by scripts as external.argv(1).
    Result<QString> argv(int32_t index) const
    {
        // An index outside 0 to 1 is an empty string, not an error. A TypeMismatch from argv
        // therefore comes from converting the argument, before this code runs.
        if (index < 0 || index > 1)
            return QString();
        return QStringLiteral("arg%1").arg(index);
    }
    QString title() const { return m_title; }
    void setTitle(const QString &t) { m_title = t; }
    // Hands the value back unchanged, so a test sees what one trip from script to native and back
    // does to it.
    Variant echo(const Variant &v) const { return v; }
    // Names the type the value has on arrival: the whole number 7 comes as Long, 7.5 as Double.
    QString typeOf(const Variant &v) const { return varTypeName(v.type()); }
    // Takes shared ownership, which keeps a script function alive after the run that made it. A
    // second call replaces the object kept before.
    void keep(DispatchPtr v) { kept = std::move(v); }
    // Passes the outcome of the kept object on unchanged, errors included. The recursion test
    // needs that: a failure deep inside has to travel out through each native level.
    Result<Variant> callKept()
    {
        if (!kept)
            return Error::vb(err::ObjectRequired);
        return kept->callDefault({Variant("from native")});
    }
    // Makes a new Host per call, with the title start and nothing kept, so a child shares no state
    // with its parent.
    DispatchPtr child() const { return std::make_shared<Host>(); }
    // Adds up the elements of a script array by treating it as an enumerable object. A value that
    // is no object, or that cannot be enumerated, comes back as the error of the step that failed.
    Result<double> sum(const Variant &list)
    {
        auto object = list.toObject();
        if (!object)
            return object.error();
        auto items = object.value()->enumerate();
        if (!items)
            return items.error();
        double total = 0;
        // An element that does not convert to a number counts as 0 rather than ending the sum. The
        // list 1, 2, 3.5 gives 6.5.
        for (const Variant &v : items.value())
            total += v.toDouble().valueOr(0);
        return total;
    }

    int32_t twice(int32_t n) const { return 2 * n; }
    // Uses every argument, so a lost or misplaced one shows in the text: 1 to 6 add up to 21, and
    // the default for g makes it 21-.
    QString seven(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, const QString &g) const
    {
        return QString::number(a + b + c + d + e + f) + g;
    }

    // Public so that tests can call the kept object directly and drop it before the host or the
    // engine goes away.
    DispatchPtr kept;
    // The script never sees this error; tests read it to learn what reached the native side from a
    // failing callback.
    Error lastCallbackError;

private:
    QString m_title = QStringLiteral("start");
};

// GoogleTest builds a new fixture object for each test, so globals and native state do not carry
// over between tests. Within one test they do, because its scripts all run in the same engine.
class JScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use
        // engine without checking it for null.
        engine = createEngine(QStringLiteral("JScript"));
        ASSERT_TRUE(engine);
        host = std::make_shared<Host>();
        // From here the host has two owners, the fixture and the engine. The close test depends on
        // this when it drops the fixture's pointer and expects the object to live on.
        engine->addNamedItem(QStringLiteral("external"), host);
    }

    // Runs the text and returns the global `result`.
    Variant eval(const QString &code)
    {
        // Globals outlive a run, so a text that fails to set result would leave the value of an
        // earlier call to be read below. Each text should assign it on the path it expects to
        // take.
        auto r = engine->run(code);
        // A soft check, because the fatal ASSERT macros need a function that returns void. The
        // message is built only when the check fails, so r.error() is not touched after a success.
        EXPECT_TRUE(r.ok()) << code.toStdString() << ": " << r.error().description.toStdString() << " (line "
                            << r.error().line << ")";
        auto v = engine->globalObject()->get(QStringLiteral("result"));
        EXPECT_TRUE(v.ok());
        // An empty Variant stands in for a failed read, which lets the caller's comparison fail
        // normally instead of asking a failed result for its value.
        return v.ok() ? v.value() : Variant();
    }

    std::unique_ptr<ScriptEngine> engine;
    std::shared_ptr<Host> host;
};

TEST_F(JScriptTest, ScriptCallsNativeMembersIgnoringCase)
{
    // A row is one expression and the value it must yield on the native side, after the conversion
    // back from the script.
    struct Row
    {
        const char *expression;
        Variant expected;
    };
    // The number -2146827850 is 0x800A01B6 read as a signed 32-bit integer; its low word 0x1B6 is
    // 438, the missing-member error. The rows with Seven go past the fast call path: six arguments
    // leave the default to be filled in, seven replace it, and eight must be refused.
    const Row rows[] = {
        {"external.KZA", Variant(true)},
        {"external.kza === true", Variant(true)},
        {"external.findresource('logo.gif')", Variant(int32_t(3))},
        {"external.FINDRESOURCE('x')", Variant(int32_t(-1))},
        {"external.MessageBox('hi')", Variant("hi|ok|information|CORVALIN")},
        // undefined is an empty value, not an omitted argument: no default.
        {"external.messagebox('hi', 'yesno', undefined, 'T')", Variant("hi|yesno||T")},
        // Trailing undefined arguments count as omitted: their defaults apply.
        {"external.MessageBox('hi', undefined)", Variant("hi|ok|information|CORVALIN")},
        {"external.TypeOf(null, undefined)", Variant("Null")},
        {"external.argc", Variant(int32_t(2))},
        {"external.argv(1)", Variant("arg1")},
        // A member the object lacks is error 438, even for typeof, as in the old engine.
        {"(function () { try { return typeof external.NoSuchMember; } catch (e) { return e.number; } })()",
         Variant(int32_t(-2146827850))},
        {"'NoSuchMember' in external", Variant(false)},
        {"'KZA' in external", Variant(true)},
        {"typeof external", Variant("object")},
        {"external.Echo(1.5)", Variant(1.5)},
        {"external.TypeOf(7)", Variant("Long")},
        {"external.TypeOf(7.5)", Variant("Double")},
        {"external.TypeOf('s')", Variant("String")},
        {"external.TypeOf(null)", Variant("Null")},
        {"external.TypeOf(new Date(2026, 0, 2))", Variant("Date")},
        {"external.TypeOf(external)", Variant("Object")},
        {"external.Echo(external) === external", Variant(false)}, // a new proxy, as a new dispatch wrapper
        {"external.Echo(external).KZA", Variant(true)},
        {"external.Child().child().Kza", Variant(true)},
        {"external.Sum([1, 2, 3.5])", Variant(6.5)},
        {"'' + external.Child()", Variant("[object]")},
        {"external.twice(21)", Variant(int32_t(42))},
        {"external.Seven(1, 2, 3, 4, 5, 6)", Variant("21-")},
        {"external.Seven(1, 2, 3, 4, 5, 6, '!')", Variant("21!")},
        {"(function () { try { external.Seven(1, 2, 3, 4, 5, 6, 7, 8); } catch (e) { return e.description; } })()",
         Variant("Wrong number of arguments or invalid property assignment")},
    };
    for (const Row &row : rows) {
        // The rows run one after another in the same engine, each overwriting result.
        const Variant v = eval(QStringLiteral("var result = %1;").arg(QString::fromLatin1(row.expression)));
        EXPECT_EQ(v, row.expected) << row.expression << " gave " << v.debugText().toStdString();
    }
}

TEST_F(JScriptTest, ScriptWritesNativeProperties)
{
    EXPECT_EQ(eval(QStringLiteral("external.title = 'new'; var result = external.TITLE;")), Variant("new"));
    // Asking the host itself proves that the write reached the native object; a property merely
    // stored on the script's proxy would satisfy the check above but not this one.
    EXPECT_EQ(host->title(), QStringLiteral("new"));
}

TEST_F(JScriptTest, NativeErrorsBecomeScriptExceptions)
{
    struct Row
    {
        const char *statement;
        // The short number, such as those in err; Error::vb turns it into the full number and
        // description that the script is expected to see.
        int number;
    };
    // The rows fail at different stages: inside the member itself, on a missing argument, on a
    // write to a read-only property, on a conversion, and on the lookup of the name.
    const Row rows[] = {
        {"external.Fail()", err::FileNotFound},
        {"external.FindResource()", err::WrongArguments},
        {"external.KZA = false", err::WrongArguments},
        {"external.argv('x')", err::TypeMismatch},
        {"external.Download('u', 'f', 5)", err::TypeMismatch},
        {"external.NoSuchMember = 1", err::NoSuchMember},
        {"var x = external.noSuchProperty", err::NoSuchMember},
    };
    for (const Row &row : rows) {
        // A statement that does not throw ends in the text no error, so a missing exception shows
        // up as a readable mismatch.
        const Variant v = eval(QStringLiteral("var result; try { %1; result = 'no error'; } catch (e) { result = e.number + '|' + e.description; }")
                                   .arg(QString::fromLatin1(row.statement)));
        const Error expected = Error::vb(row.number);
        // Compares only the beginning, which allows a description to carry more detail after the
        // standard text.
        EXPECT_TRUE(v.stringValue().startsWith(QString::number(expected.number) + u'|' + expected.description))
            << row.statement << " gave " << v.debugText().toStdString();
    }
}

// Calling a member the object lacks is error 438 with its number, as the
// old engine reported it; every error has a description.
TEST_F(JScriptTest, MissingMemberCallsCarryTheNumber)
{
    // Comparing description with message inside the script shows that both names give the same
    // text on an error that came from the native side.
    const Variant v = eval(QStringLiteral(
        "var result; try { external.vbNope(1); } catch (e) { result = e.number + '|' + (e.description === e.message); }"));
    EXPECT_EQ(v, Variant(QString::number(Error::vb(err::NoSuchMember).number) + QStringLiteral("|true")));
}

TEST_F(JScriptTest, NativeMemberCallsBackAScriptFunction)
{
    // The function returns true for 0 and 250, and false for 500, since 500 < 500 does not hold.
    // download stops at that third report with -3, and seen holds exactly three entries.
    const Variant v = eval(QStringLiteral(
        "var seen = [];\n"
        "var result = external.Download('http://x/', '/tmp/x', function (done, total) {\n"
        "    seen.push(done + '/' + total);\n"
        "    return done < 500;\n"
        "});\n"
        "result = result + ':' + seen.join(',');"));
    EXPECT_EQ(v, Variant("-3:0/1000,250/1000,500/1000"));

    // An exception inside the callback reaches the native as an Error; the
    // native goes on, as the download does.
    EXPECT_EQ(eval(QStringLiteral("var result = external.Download('u', 'f', function () { throw new Error('boom'); });")),
              Variant(int32_t(5)));
    // The callback threw in all five reports, which is why the result above is 5 and not negative;
    // the error of the last one is left here.
    EXPECT_EQ(host->lastCallbackError.description, QStringLiteral("boom"));

    // A script object kept by the native and called later.
    EXPECT_EQ(eval(QStringLiteral("external.Keep(function (s) { return 'got ' + s; }); var result = external.CallKept();")),
              Variant("got from native"));
    // The run that created the function has ended, yet the host still holds it. The check is fatal
    // because the next lines dereference the pointer.
    ASSERT_TRUE(host->kept);
    EXPECT_EQ(host->kept->callDefault({Variant("again")}).value(), Variant("got again"));

    // From a thread other than the engine's the call fails instead of
    // touching the engine.
    Result<Variant> elsewhere = Variant();
    // elsewhere starts out as a success, so only the call itself can turn it into an error.
    // Joining at once means that the result is read after the thread has finished writing it.
    std::thread([&] { elsewhere = host->kept->callDefault({Variant("x")}); }).join();
    EXPECT_FALSE(elsewhere.ok());
}

TEST_F(JScriptTest, ActiveXObjectCreatesRegisteredClasses)
{
    // The class gets a readable name and a class id, and the script must be able to create it by
    // either one. The name is registered as Test.Host and asked for as test.host, so case must not
    // matter.
    ClassRegistry::instance().registerFactory(
        {QStringLiteral("Test.Host"), QStringLiteral("{9B0C8D1E-2F3A-4B5C-8D7E-0F1A2B3C4D5E}"), {}},
        []() -> Result<DispatchPtr> { return DispatchPtr(std::make_shared<Host>()); });
    EXPECT_EQ(eval(QStringLiteral("var o = new ActiveXObject('test.host'); var result = o.FindResource('logo.gif');")),
              Variant(int32_t(3)));
    EXPECT_EQ(eval(QStringLiteral("var result = new ActiveXObject('{9B0C8D1E-2F3A-4B5C-8D7E-0F1A2B3C4D5E}').KZA;")),
              Variant(true));
    // The expected description is spelled out here, while the number is taken from Error::vb,
    // because scripts may test for either.
    const Variant failed = eval(QStringLiteral(
        "var result; try { new ActiveXObject('No.Such.Class'); } catch (e) { result = e.number + '|' + e.description; }"));
    EXPECT_EQ(failed, Variant(QString::number(Error::vb(err::CantCreateObject).number)
                              + QStringLiteral("|Automation server can't create object")));
    // The registry is one instance for the whole process, so the class would otherwise stay
    // visible to later tests. The checks above are not fatal, so this line is reached even if one
    // of them fails.
    ClassRegistry::instance().unregisterFactory(QStringLiteral("{9B0C8D1E-2F3A-4B5C-8D7E-0F1A2B3C4D5E}"));
}

TEST_F(JScriptTest, ErrorsReportTheirLine)
{
    struct Row
    {
        const char *what;
        const char *code;
        int line;
        // The full number as a signed 32-bit value. The low words of the constants in the rows are
        // 1002 for 0x3EA, 5022 for 0x139E and 5009 for 0x1391.
        int32_t number;
        // An empty part matches any description, which is why the loop also checks that the
        // description is not empty.
        const char *descriptionPart;
    };
    const Row rows[] = {
        {"syntax error", "var a = 1;\nvar b = 2;\nvar c = (;\n", 3, int32_t(0x800A03EA), ""},
        {"thrown error", "var a = 1;\n\n\n\nthrow new Error('bad thing');\n", 5, int32_t(0x800A139E), "bad thing"},
        {"thrown text", "var a = 1;\nthrow 'plain';\n", 2, int32_t(0x800A139E), "plain"},
        {"undefined name", "\nnotDefined();\n", 2, int32_t(0x800A1391), "notDefined"},
        {"uncaught native error", "var x = 1;\nexternal.Fail();\n", 2, Error::vb(err::FileNotFound).number, "File not found"},
        {"error in a function", "function f() {\n  return external.argv('x');\n}\nf();\n", 2, Error::vb(err::TypeMismatch).number,
         "Type mismatch"},
    };
    for (const Row &row : rows) {
        // A new engine per row keeps the variables and functions of one script away from the next.
        // The host is shared, as these rows do not change it.
        auto fresh = createEngine(QStringLiteral("JScript"));
        fresh->addNamedItem(QStringLiteral("external"), host);
        const auto r = fresh->run(QString::fromLatin1(row.code), QStringLiteral("test.js"));
        // Fatal, because the checks after it read r.error(), which has a meaning only for a failed
        // run.
        ASSERT_FALSE(r.ok()) << row.what;
        EXPECT_EQ(r.error().line, row.line) << row.what;
        EXPECT_EQ(r.error().number, row.number) << row.what << ": " << r.error().description.toStdString();
        EXPECT_TRUE(r.error().description.contains(QString::fromLatin1(row.descriptionPart))) << row.what;
        EXPECT_FALSE(r.error().description.isEmpty()) << row.what;
    }
}

TEST_F(JScriptTest, RunawayRecursionIsAnErrorNotACrash)
{
    // The addition after the inner call leaves work to do at each level, so the recursion cannot
    // be flattened into a loop by a tail call.
    const auto plain = engine->run(QStringLiteral("function f(n) { return f(n + 1) + 1; }\nf(0);\n"));
    ASSERT_FALSE(plain.ok());
    EXPECT_FALSE(plain.error().description.isEmpty());

    // Through a native member and back, each level on the C++ stack too.
    const auto throughNative = engine->run(QStringLiteral(
        "external.Keep(function () { return external.CallKept(); });\nexternal.CallKept();\n"));
    ASSERT_FALSE(throughNative.ok());
    EXPECT_FALSE(throughNative.error().description.isEmpty());
    // The engine holds the host as external and the host holds a function of that engine. Dropping
    // the function by hand undoes this mutual hold before the engine is used again.
    host->kept.reset();

    // The engine is still usable afterwards.
    EXPECT_EQ(eval(QStringLiteral("var result = 1 + 1;")), Variant(int32_t(2)));
}

// Each case ended the process inside the engine's native code; now each is
// an error the script can catch or a plain result.
TEST_F(JScriptTest, HostileArraysAndPatternsAreErrorsNotCrashes)
{
    struct Row
    {
        // The result column is text even where a script yields a number, so that one comparison
        // serves all rows.
        const char *name, *code, *result;
    };
    // A cyclic array shows as an empty string where it meets itself, so [1,2,a] gives 1,2 and a
    // trailing comma. Deep rows nest 20000 arrays or 50000 groups. Several patterns leave their
    // groups unclosed and still expect the nesting message, so that message must win over a
    // complaint about balance. The last rows guard normal behaviour: eval('local') twice and
    // eval(5), which returns its argument, make seenseen5.
    const Row rows[] = {
        {"cycle through String", "var a=[1,2]; a.push(a); result = String(a) + '|' + (a + '') + '|' + a.join('-');",
         "1,2,|1,2,|1-2-"},
        {"cycle through toLocaleString", "var a=[1]; a.push(a); result = a.toLocaleString();", "1,"},
        {"deep join", "var d=[]; for (var i=0;i<20000;i++) d=[d]; try { d.join(); result='no'; } catch (e) { result=e.message; }",
         "Maximum call stack size exceeded."},
        {"deep String", "var d=[]; for (var i=0;i<20000;i++) d=[d]; try { String(d); result='no'; } catch (e) { result=e.message; }",
         "Maximum call stack size exceeded."},
        {"deep flat", "var d=[]; for (var i=0;i<20000;i++) d=[d]; try { d.flat(Infinity); result='no'; } catch (e) { result=e.message; }",
         "Maximum call stack size exceeded."},
        {"deep toLocaleString",
         "var d=[]; for (var i=0;i<20000;i++) d=[d]; try { d.toLocaleString(); result='no'; } catch (e) { result=e.message; }",
         "Maximum call stack size exceeded."},
        {"deep sort", "var d=[]; for (var i=0;i<20000;i++) d=[d]; try { [d, [1]].sort(); result='no'; } catch (e) { result=e.message; }",
         "Maximum call stack size exceeded."},
        {"deep pattern through match", "var s='('.repeat(50000); try { 'a'.match(s); } catch (e) { result=e.message; }",
         "Regular expression nested too deeply"},
        {"deep pattern through search", "var s='('.repeat(50000); try { 'a'.search(s); } catch (e) { result=e.message; }",
         "Regular expression nested too deeply"},
        {"deep pattern through compile", "var s='('.repeat(50000); try { /x/.compile(s); } catch (e) { result=e.message; }",
         "Regular expression nested too deeply"},
        {"deep pattern through Function",
         "var s='('.repeat(50000); try { Function('return /' + s + '/'); } catch (e) { result=e.message; }",
         "Regular expression nested too deeply"},
        {"deep pattern through the constructor of functions",
         "var s='('.repeat(50000); try { (function(){}).constructor('return /' + s + '/'); } catch (e) { result=e.message; }",
         "Regular expression nested too deeply"},
        {"deep pattern through direct eval",
         "var s='('.repeat(50000)+'a'+')'.repeat(50000); try { eval('/' + s + '/'); result='no'; } catch (e) { result=e.message; }",
         "Regular expression nested too deeply"},
        {"deep pattern through eval of eval",
         "var s='(?:'.repeat(50000)+'a'+')'.repeat(50000);"
         " try { eval('eval(\"/' + s + '/\")'); result='no'; } catch (e) { result=e.message; }",
         "Regular expression nested too deeply"},
        {"deep pattern through a Function body's eval",
         "var s='('.repeat(50000)+')'.repeat(50000); try { Function('s', 'return eval(\"/\" + s + \"/\")')(s); result='no'; }"
         " catch (e) { result=e.message; }",
         "Regular expression nested too deeply"},
        {"direct eval still sees the caller's variables",
         "result = (function () { var local = 'seen'; return eval('local') + eval(\"eval('local')\") + eval(5); })();",
         "seenseen5"},
        {"removed Symbol stays removed",
         "result = typeof Object.getOwnPropertySymbols + ' ' + typeof Symbol;",
         "undefined undefined"},
        {"ordinary use still works",
         "result = [[1,[2]],3].join(';') + ' ' + [1,[2,[3]]].flat(Infinity).length + ' ' + 'abc'.match('b').index + ' '"
         " + 'abc'.search(/c/) + ' ' + Function('a', 'return a*2')(4) + ' ' + [3,1,2].sort() + ' ' + [null,undefined,0].join('-');",
         "1,2;3 3 1 2 8 1,2,3 --0"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // A result that does not convert to text becomes an empty string, which fails the
        // comparison instead of stopping the test.
        EXPECT_EQ(eval(QString::fromUtf8(r.code)).toString().valueOr(QString()).toStdString(), std::string(r.result));
    }
}

// A pattern literal nested beyond what the engine's compiler survives, in
// the script's own text, is a syntax error of that line.
TEST_F(JScriptTest, DeepPatternLiteralsInTheScriptAreRefused)
{
    // The groups are closed properly, so the depth is the only reason to refuse this pattern.
    const QString deep = QStringLiteral("(").repeated(50000) + u'a' + QStringLiteral(")").repeated(50000);
    // Whether a slash starts a pattern or divides depends on what stands before it. The scripts
    // put the pattern after an equals sign, after the closing parenthesis of an if, and inside
    // brackets after a template string.
    const QStringList scripts = {
        QStringLiteral("var a = 1;\nvar r = /%1/;\n").arg(deep),
        QStringLiteral("var a = 1;\nif (a) /%1/.test('a');\n").arg(deep),
        QStringLiteral("var a = 1;\nvar t = `${a}` + [/%1/];\n").arg(deep),
    };
    for (const QString &code : scripts) {
        const auto r = engine->run(code);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().description, QStringLiteral("Regular expression nested too deeply"));
        // The pattern sits on the second line of each script, so a position counted from the
        // pattern itself would not give 2.
        EXPECT_EQ(r.error().line, 2);
    }
    // Patterns of ordinary depth, and text that only looks like one.
    EXPECT_EQ(eval(QStringLiteral("var a = 8, b = 2, g = 2;\nvar result = a / b / g + ' ' + /((a)(b))/.exec('ab')[3]"
                                  " + ' ' + '/((' + \"(/\" + `/(${'('}` + ' ' + [/[/(]/.test('(')];"))
                  .toString().valueOr(QString()),
              QStringLiteral("2 b /(((//(( true"));
}

// JScript writes a parameterised property of an automation object as an
// assignment to a call, as every old script using a Dictionary does.
TEST_F(JScriptTest, AssignmentToAParameterisedPropertyWritesIt)
{
    struct Row
    {
        const char *name, *code, *result;
    };
    // The compound row goes from 1 to 5 with += 4 and to 10 with *= 2, so each operator must read
    // the stored value first. In the row across lines, Count is 1 because the assignments in the
    // comment and in the string must not create keys; together with the comparison this ends in
    // 21true. The == there must stay a comparison.
    const Row rows[] = {
        {"Item by key", "var d = new ActiveXObject('Scripting.Dictionary'); d.Item('k') = 5; result = d.Item('k') + '|' + d.Count;",
         "5|1"},
        {"case of the member, a computed key and the value of the assignment",
         "var d = new ActiveXObject('Scripting.Dictionary'); var k = 'a'; var v = (d.item(k + 'b') = 7);"
         " result = v + '|' + d.Item('ab');",
         "7|7"},
        {"compound assignment reads, then writes",
         "var d = new ActiveXObject('Scripting.Dictionary'); d.Add('n', 1); d.Item('n') += 4; d.Item('n') *= 2;"
         " result = d.Item('n');",
         "10"},
        {"an object as the value",
         "var d = new ActiveXObject('Scripting.Dictionary'); var e = new ActiveXObject('Scripting.Dictionary');"
         " e.Add('x', 'y'); d.Item(1) = e; result = d.Item(1).Item('x');",
         "y"},
        {"inside eval and Function",
         "var d = new ActiveXObject('Scripting.Dictionary'); eval(\"d.Item('e') = 'E'\"); Function('d', \"d.Item('f') = 'F'\")(d);"
         " result = d.Item('e') + d.Item('f');",
         "EF"},
        {"across lines, in strings and comments nothing changes",
         "var d = new ActiveXObject('Scripting.Dictionary');\nd.Item(\n'k'\n) =\n 3; // d.Item('c') = 1\n"
         " result = d.Item('k') + \" d.Item('s') = 2\" + d.Count + (d.Item('k') == 3);",
         "3 d.Item('s') = 21true"},
        {"a member the object lacks", "var d = new ActiveXObject('Scripting.Dictionary');"
         " try { d.Nope(1) = 2; result = 'no'; } catch (e) { result = e.number; }",
         "-2146827850"},
        {"a plain object's method", "var o = { f: function () { return 1; } };"
         " try { o.f(1) = 2; result = 'no'; } catch (e) { result = e.description; }",
         "Illegal assignment"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(eval(QString::fromUtf8(r.code)).toString().valueOr(QString()).toStdString(), std::string(r.result));
    }
    // The line of an error after a rewritten assignment is still its own.
    const auto failed = engine->run(QStringLiteral("var d = new ActiveXObject('Scripting.Dictionary');\n"
                                                   "d.Item('k') = 1; d.Item('j') = 2;\nexternal.Fail();\n"));
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().line, 3);
}

// Growth the engine cannot survive (a string doubled past 2^31 characters,
// objects pushed until the address space runs out) ends the script with
// error 7 once it passes the engine's budget; the engine goes on working.
TEST_F(JScriptTest, GrowthPastTheMemoryBudgetIsOutOfMemory)
{
    // The budget is set on the JScript engine class, not through the general interface, hence the
    // cast. A null here means that the factory made another kind of engine.
    auto *js = dynamic_cast<JScriptEngine *>(engine.get());
    ASSERT_TRUE(js);
    // 64 shifted left by 20 is 67,108,864. A small budget ends the scripts soon, long before the
    // process itself would run short.
    js->setMemoryBudget(std::size_t(64) << 20);
    // The first string would pass 2^31 characters at the 29th doubling, as 5 * 2^29 is
    // 2,684,354,560. The second script grows by many small objects instead of one large string,
    // and the third has no end of its own, so only the budget can stop it.
    const char *scripts[] = {
        "var s = 'abcde'; for (var i = 0; i < 40; i++) s += s; result = s.length;",
        "var a = []; for (var i = 0; i < 1e9; i++) a.push({ x: i, y: [i] }); result = a.length;",
        "var s = 'x'; for (;;) s = s + s + 'y';",
    };
    for (const char *code : scripts) {
        SCOPED_TRACE(code);
        const auto r = engine->run(QString::fromUtf8(code));
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().number, Error::vb(err::OutOfMemory).number);
        EXPECT_EQ(r.error().description, QStringLiteral("Out of memory"));
        // Lets go of what the script had built up, so that the next row does not start with a full
        // budget. Assigning a name that no script has declared yet just creates the global.
        ASSERT_TRUE(engine->run(QStringLiteral("s = null; a = null;")).ok());
        EXPECT_EQ(eval(QStringLiteral("var result = 6 * 7;")), Variant(int32_t(42)));
    }
}

TEST_F(JScriptTest, OnlyFunctionsTheScriptDeclaresAreCallableByName)
{
    // The second group of names holds functions too, but ones that come from the engine or the
    // host: a bound eval, JSON.parse, an array method, the constructor of functions, and a host
    // class. number is no function at all.
    ASSERT_TRUE(engine->run(QStringLiteral(
        "function declared(t) { return 'd' + t; }\n"
        "var expressed = function (t) { return 'e' + t; };\n"
        "var bound = eval.bind(null), parse = JSON.parse, join = [].join, ctor = (function(){}).constructor;\n"
        "var tostring = Object.prototype.toString, fromHost = ActiveXObject, number = 5;\n")).ok());
    // A function stored in a variable counts as the script's own, just like a declared one, and
    // the lookup ignores case.
    for (const char *name : {"declared", "DECLARED", "expressed"})
        EXPECT_TRUE(engine->definesFunction(QString::fromUtf8(name))) << name;
    // The list also has names that the global object inherits, such as toString, and ones that do
    // not exist; both must be refused in the same way.
    for (const char *name : {"bound", "parse", "join", "ctor", "tostring", "fromHost", "number", "toString", "valueOf",
                             "hasOwnProperty", "eval", "Function", "external", "missing"})
        EXPECT_FALSE(engine->definesFunction(QString::fromUtf8(name))) << name;
    // call must follow the same rule as definesFunction. Were bound accepted, the argument would
    // be run as code and give 2.
    auto r = engine->call(QStringLiteral("bound"), {Variant(QStringLiteral("1+1"))});
    EXPECT_FALSE(r.ok());
    r = engine->call(QStringLiteral("declared"), {Variant(QStringLiteral("x"))});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value(), Variant(QStringLiteral("dx")));
}

TEST_F(JScriptTest, GlobalFunctionsAndVariablesThroughTheGlobalObject)
{
    // counter is used by the script's function and through the global object in turn. The sequence
    // 41, 42, 42, 100, 101 shows that both work on the same variable and not on a copy.
    ASSERT_TRUE(engine->run(QStringLiteral("var counter = 41;\n"
                                           "function sum(text) { var p = text.split(','); return Number(p[0]) + Number(p[1]); }\n"
                                           "function bump() { return ++counter; }\n"))
                    .ok());
    EXPECT_EQ(engine->call(QStringLiteral("sum"), {Variant("1,2")}).value(), Variant(int32_t(3)));
    EXPECT_EQ(engine->call(QStringLiteral("bump"), {}).value(), Variant(int32_t(42)));

    const DispatchPtr global = engine->globalObject();
    EXPECT_EQ(global->get(QStringLiteral("counter")).value(), Variant(int32_t(42)));
    ASSERT_TRUE(global->put(QStringLiteral("counter"), Variant(100)).ok());
    EXPECT_EQ(engine->call(QStringLiteral("bump"), {}).value(), Variant(int32_t(101)));
    // Exact name first, then ignoring case (names in addresses keep the caller's case).
    EXPECT_EQ(global->call(QStringLiteral("SUM"), {Variant("5,5")}).value(), Variant(int32_t(10)));
    // memberKinds is a set of flags, so it is tested with a mask. The id has to be found before it
    // is dereferenced; both names were defined by the run above.
    EXPECT_TRUE(global->memberKinds(*global->idOfName(QStringLiteral("sum"))) & Method);
    EXPECT_FALSE(global->memberKinds(*global->idOfName(QStringLiteral("counter"))) & Method);

    const auto missing = engine->call(QStringLiteral("nothere"), {});
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().description.contains(QStringLiteral("nothere")));
    // Looking up an unknown name must find nothing, and the failed call above must not have
    // created it.
    EXPECT_FALSE(global->idOfName(QStringLiteral("nothere")));

    // A function read as a property is an object whose default member calls it.
    auto fn = global->get(QStringLiteral("sum"));
    ASSERT_TRUE(fn.ok() && fn.value().isObject());
    EXPECT_EQ(fn.value().objectValue()->callDefault({Variant("2,3")}).value(), Variant(int32_t(5)));
}

TEST_F(JScriptTest, AScriptThatLoopsForeverIsStoppedByAnotherThread)
{
    ScriptEngine *e = engine.get();
    // The pause gives the loop time to start. An interrupt that came before the run would still
    // end it with hr::Abort, because the stop lasts until it is cleared.
    std::thread stopper([e] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        e->interrupt();
    });
    const auto r = engine->run(QStringLiteral("var i = 0;\nwhile (true) { i++; }\n"));
    // Joined before any fatal check: leaving the test with a thread still joinable would end the
    // whole process.
    stopper.join();
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().number, hr::Abort);
    EXPECT_TRUE(engine->isInterrupted());
    // Stays stopped until cleared, then runs again.
    EXPECT_EQ(engine->run(QStringLiteral("var j = 1;")).error().number, hr::Abort);
    engine->clearInterrupt();
    EXPECT_EQ(eval(QStringLiteral("var result = 7;")), Variant(int32_t(7)));
}

TEST_F(JScriptTest, AFunctionThatLoopsForeverInsideANativeCallbackIsStopped)
{
    // The endless loop sits in the callback, so the stack runs from the script through download
    // and into the script again when the interrupt arrives.
    ASSERT_TRUE(engine->run(QStringLiteral("function spin() { return external.Download('u', 'f', function () { for (;;) {} }); }")).ok());
    ScriptEngine *e = engine.get();
    std::thread stopper([e] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        e->interrupt();
    });
    const auto r = engine->call(QStringLiteral("spin"), {});
    stopper.join();
    ASSERT_FALSE(r.ok());
    // download goes on after a failed callback and would return 5, yet the interrupted call as a
    // whole must still fail with hr::Abort.
    EXPECT_EQ(r.error().number, hr::Abort);
}

TEST(ScriptEngines, InterruptFromAnotherThreadMayMeetClose)
{
    // A watchdog may stop a request's engine just as the request closes it.
    for (int round = 0; round < 20; ++round) {
        auto engine = createEngine(QStringLiteral("JScript"));
        // Atomic because the watchdog reads it while this thread writes it.
        std::atomic<bool> stop{false};
        // Interrupts without a pause, so that over the rounds it meets the engine while running,
        // while closing and after closing.
        std::thread watchdog([&] {
            while (!stop)
                engine->interrupt();
        });
        (void)engine->run(QStringLiteral("for (var i = 0; i < 1000; i++) {}"));
        // The result of the run before this is ignored, since it depends on timing whether the
        // script finished or was interrupted.
        engine->close();
        stop = true;
        // The thread uses engine and stop by reference, so it has to end before either goes out of
        // scope.
        watchdog.join();
        EXPECT_FALSE(engine->run(QStringLiteral("1")).ok());
    }
}

TEST_F(JScriptTest, CloseReleasesNativeObjectsAndLaterCallsFail)
{
    // Weak pointers show when an object is destroyed without keeping it alive themselves.
    std::weak_ptr<Host> weakHost = host;
    auto child = std::make_shared<Host>();
    std::weak_ptr<Host> weakChild = child;
    host->kept = child; // reachable from the script only through host
    // keep refers to a Host that Child() makes anew, so a script variable still points at a native
    // object when the engine closes.
    ASSERT_TRUE(engine->run(QStringLiteral("var keep = external.Child(); var f = function () { return 1; };")).ok());
    // The global object and the function are fetched while the engine is open, to be used again
    // after it has closed.
    const DispatchPtr global = engine->globalObject();
    auto fn = global->get(QStringLiteral("f")).value();
    // The references held by the test go first, which leaves the engine as the owner of the host.
    // kept must be cleared before host, which is null once it has been reset.
    host->kept.reset();
    child.reset();
    host.reset();
    EXPECT_FALSE(weakHost.expired()); // the engine holds it as `external`
    engine->close();
    // The engine object still exists here, so the release must happen in close() itself and not
    // wait for the destructor.
    EXPECT_TRUE(weakHost.expired());
    EXPECT_TRUE(weakChild.expired());
    // Script objects outlive the engine as objects that fail cleanly.
    EXPECT_FALSE(global->call(QStringLiteral("f"), {}).ok());
    EXPECT_FALSE(fn.objectValue()->callDefault({}).ok());
    EXPECT_FALSE(engine->run(QStringLiteral("1")).ok());
    EXPECT_EQ(engine->globalObject(), nullptr);
}

TEST(ScriptEngines, FactoryByLanguageName)
{
    // The name of a language is matched without regard to case, JavaScript is accepted as another
    // name for the same engine, and an unknown language gives a null pointer instead of an error.
    EXPECT_TRUE(createEngine(QStringLiteral("jscript")));
    EXPECT_TRUE(createEngine(QStringLiteral("JavaScript")));
    EXPECT_EQ(createEngine(QStringLiteral("JScript"))->language(), QStringLiteral("JScript"));
    EXPECT_FALSE(createEngine(QStringLiteral("Perl")));

    int made = 0;
    // The factory builds on a JScript engine and only adds a counter, which shows whether a
    // registered factory was really the one used.
    registerEngine(QStringLiteral("TestScript"), [&made]() -> std::unique_ptr<ScriptEngine> {
        ++made;
        return createEngine(QStringLiteral("JScript"));
    });
    EXPECT_TRUE(createEngine(QStringLiteral("TESTSCRIPT")));
    EXPECT_EQ(made, 1);

    // The language follows from the extension, in any case. A bare vbs without a dot has no
    // extension, so it falls to JScript like calc.js.
    EXPECT_EQ(languageForScriptName(QStringLiteral("tools.VBS")), QStringLiteral("VBScript"));
    EXPECT_EQ(languageForScriptName(QStringLiteral("calc.js")), QStringLiteral("JScript"));
    EXPECT_EQ(languageForScriptName(QStringLiteral("vbs")), QStringLiteral("JScript"));
}

TEST(ScriptEngines, EnginesRunOnTheirOwnThreads)
{
    // As the server does: one engine per connection thread, created, used and
    // closed there.
    std::vector<std::thread> threads;
    // Sized before the threads start, so the vector is never reallocated, and each thread writes
    // only its own element; no lock is needed.
    std::vector<Variant> results(4);
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop changes it while the threads run. results is
        // captured by reference and outlives them, as they are joined below.
        threads.emplace_back([t, &results] {
            auto e = createEngine(QStringLiteral("JScript"));
            e->addNamedItem(QStringLiteral("external"), std::make_shared<Host>());
            // A thread that fails leaves its element empty, so the failure surfaces in the
            // comparison on the main thread.
            if (!e->run(QStringLiteral("function f(x) { return x + ':' + external.argc; }")).ok())
                return;
            auto r = e->call(QStringLiteral("f"), {Variant(QString::number(t))});
            if (r.ok())
                results[size_t(t)] = r.value();
            e->close();
        });
    }
    // All threads must have ended before results is read.
    for (auto &th : threads)
        th.join();
    // argc is 2 for every Host, so thread 3 must produce 3:2. A mixed-up engine or argument would
    // show in the first number.
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(results[size_t(t)], Variant(QStringLiteral("%1:2").arg(t)));
}

} // namespace

// QJSEngine needs an application object; a console one keeps these tests
// among the unit tests.
int main(int argc, char **argv)
{
    // Created before the first test makes an engine and destroyed after the last one is done. It
    // keeps a reference to argc, which therefore has to stay valid for as long as app does.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
