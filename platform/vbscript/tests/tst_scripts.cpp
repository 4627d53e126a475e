// Runs every script under scripts/ and limits/ through the engine and
// compares what it echoes with its "' expect:" comments, or its failure with
// "' expect error:". Scripts reach two native objects: WScript (Echo) and
// Native (calls in both directions).
#include "testobjects.h"
#include "vbscriptengine.h"
#include "automationbridge.h"
#include "scriptexpect.h"

#include <gtest/gtest.h>

using namespace lmf::vbscript;

namespace {

namespace av = lmf::automation;
using test::NativeTestObject;

// Returns the WScript object. The callback keeps a reference to lines, so the list must outlive
// any script that can still call Echo.
std::shared_ptr<NativeTestObject> makeEcho(QStringList &lines)
{
    auto echo = std::make_shared<NativeTestObject>(QStringLiteral("WScript"));
    echo->add(QStringLiteral("Echo"), [&lines](av::InvokeFlags, std::span<const av::Variant> args) -> av::Result<av::Variant> {
        QStringList parts;
        for (const av::Variant &v : args) {
            // Null is spelled out here instead of going through toString(), so Echo 1, Null gives
            // the line "1 Null". If another argument cannot be turned into text, its error goes
            // back to the script and no line is added.
            auto text = v.isNull() ? av::Result<QString>(QStringLiteral("Null")) : v.toString();
            if (!text.ok())
                return text.error();
            parts << text.value();
        }
        lines << parts.join(QLatin1Char(' '));
        return av::Variant();
    });
    return echo;
}

// Native.Add(a, b); Native.Name (property); Native.List (a collection);
// Native.CallGlobal(name, arg) and Native.CallMethod(obj, name, arg) call
// back into script; Native.Fail(number, text) returns an error.
std::shared_ptr<NativeTestObject> makeNative(VBScriptEngine &engine, QString &name)
{
    auto native = std::make_shared<NativeTestObject>(QStringLiteral("NativeThing"));
    native->add(QStringLiteral("Add"), [](av::InvokeFlags, std::span<const av::Variant> a) -> av::Result<av::Variant> {
        if (a.size() != 2)
            return av::Error::vb(av::err::WrongArguments);
        // An operand that cannot be converted counts as 0; only a wrong number of arguments is an
        // error.
        return av::Variant(a[0].toDouble().valueOr(0) + a[1].toDouble().valueOr(0));
    });
    native->add(QStringLiteral("Name"), [&name](av::InvokeFlags flags, std::span<const av::Variant> a) -> av::Result<av::Variant> {
        // On a put the new value is the last argument. Any other kind of access reads the name.
        if (flags & av::PropertyPut) {
            name = a.back().toString().valueOr(QString());
            return av::Variant();
        }
        return av::Variant(name);
    });
    // One list is made here and shared by each read of the property; the callback's own pointer
    // keeps it alive.
    auto list = std::make_shared<NativeTestObject>(QStringLiteral("List"));
    list->items = {av::Variant("x"), av::Variant("y"), av::Variant("z")};
    native->add(QStringLiteral("List"), [list](av::InvokeFlags, std::span<const av::Variant>) -> av::Result<av::Variant> {
        return av::Variant(av::DispatchPtr(list));
    });
    native->add(QStringLiteral("CallGlobal"), [&engine](av::InvokeFlags, std::span<const av::Variant> a) -> av::Result<av::Variant> {
        // Fetched at call time, so it is the engine's current global object. The name is the first
        // argument and the rest are passed on: CallGlobal("F", 1) calls F with 1.
        av::DispatchPtr global = engine.globalObject();
        return global->call(a[0].toString().valueOr(QString()), a.subspan(1));
    });
    native->add(QStringLiteral("CallMethod"), [](av::InvokeFlags, std::span<const av::Variant> a) -> av::Result<av::Variant> {
        auto obj = a[0].toObject();
        if (!obj.ok())
            return obj.error();
        // Skips the object and the method name, so that only the method's own arguments are passed
        // on.
        return obj.value()->call(a[1].toString().valueOr(QString()), a.subspan(2));
    });
    // Runs a function object that script passed in, handing it the remaining arguments.
    native->add(QStringLiteral("Invoke"), [](av::InvokeFlags, std::span<const av::Variant> a) -> av::Result<av::Variant> {
        auto fn = a[0].toObject();
        if (!fn.ok())
            return fn.error();
        return fn.value()->callDefault(a.subspan(1));
    });
    native->add(QStringLiteral("Fail"), [](av::InvokeFlags, std::span<const av::Variant> a) -> av::Result<av::Variant> {
        av::Error e;
        e.number = a[0].toInt32().valueOr(0);
        e.description = a[1].toString().valueOr(QString());
        e.source = QStringLiteral("NativeThing");
        // Returning an Error makes the call fail in the script with exactly this number, text and
        // source.
        return e;
    });
    return native;
}

std::vector<lmf::test::ScriptFile> scriptCases()
{
    std::vector<lmf::test::ScriptFile> cases;
    for (const char *folder : {"scripts", "limits"}) {
        const auto files = lmf::test::scriptFiles(QStringLiteral(LMF_TEST_DATA_DIR "/") + QLatin1String(folder),
                                                  std::string(folder) + "_");
        cases.insert(cases.end(), files.begin(), files.end());
    }
    return cases;
}

class ScriptFile : public testing::TestWithParam<lmf::test::ScriptFile>
{
};

TEST_P(ScriptFile, ProducesExpectedOutput)
{
    const std::optional<lmf::test::ExpectScript> script = lmf::test::readExpectScript(GetParam().path);
    ASSERT_TRUE(script);

    // Both are declared before the engine and so destroyed after it. The callbacks that the engine
    // holds refer to them, and script may still call those while the engine is closing down.
    QStringList lines;
    QString nativeName = QStringLiteral("native");
    VBScriptEngine engine;
    engine.addNamedItem(QStringLiteral("WScript"), makeEcho(lines));
    engine.addNamedItem(QStringLiteral("Native"), makeNative(engine, nativeName));
    // Dialogs are answered at once: MsgBox with vbYes, InputBox with its default text upper-cased.
    DialogHandler dialogs;
    dialogs.messageBox = [&lines](const QString &prompt, int, const QString &title) {
        // The box leaves a line among the echoed ones, so a script can check the order of both.
        // Title "T" and prompt "Go?" give "[msgbox T: Go?]".
        lines << QStringLiteral("[msgbox %1: %2]").arg(title, prompt);
        return 6;
    };
    dialogs.inputBox = [](const QString &, const QString &, const QString &def) -> std::optional<QString> {
        // With no default text there is no answer at all, which lets a script test that case too.
        if (def.isEmpty())
            return std::nullopt;
        return def.toUpper();
    };
    engine.setDialogHandler(dialogs);
    const auto result = engine.run(script->source);
    lmf::test::ScriptOutcome outcome;
    outcome.ok = result.ok();
    if (!result.ok()) {
        // The engine reports the number in its automation form; it is converted to the script form
        // before the comparison.
        outcome.error = fromAutomationNumber(result.error().number);
        outcome.line = result.error().line;
        outcome.description = result.error().description;
    }
    // Handed over after a failure as well, so lines echoed before the error can be checked.
    outcome.output = lines;
    lmf::test::checkScriptOutcome(*script, outcome);
}

// The folders are listed when the tests are registered, so each script file becomes a test with
// its own name and a new one needs no change here.
INSTANTIATE_TEST_SUITE_P(Folder, ScriptFile, testing::ValuesIn(scriptCases()),
                         [](const testing::TestParamInfo<lmf::test::ScriptFile> &info) { return info.param.name; });

} // namespace
