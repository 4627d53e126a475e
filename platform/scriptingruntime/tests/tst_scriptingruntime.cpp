/*
 * Tests the scripting runtime mostly through scripts: each file in the data folder becomes one
 * case for the VBScript runner. Other tests call the wildcard matcher directly, create both
 * classes from JScript, and let a native object change a script's variable, the last with a script
 * written to a temporary file and given to the same runner. Tests that create the runtime's
 * classes must register them first.
 */
#include "fsopath.h"
#include "jscriptengine.h"
#include "scriptfilerunner.h"
#include "scriptingruntime.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lmf::scriptingruntime;
namespace av = lmf::automation;

namespace {

class RuntimeScript : public testing::TestWithParam<test::ScriptFile>
{
protected:
    // Runs once, before the first script case.
    static void SetUpTestSuite() { registerClasses(); }
};

TEST_P(RuntimeScript, ProducesExpectedOutput)
{
    test::runScriptFile(GetParam());
}

// The folder is listed when the test program starts, so its path is compiled in but its contents
// are not. The file's name becomes the case name, so it must be unique and limited to what gtest
// accepts there.
INSTANTIATE_TEST_SUITE_P(Scripts, RuntimeScript,
                         testing::ValuesIn(test::scriptFiles(QStringLiteral(LMF_TEST_DATA_DIR "/scripts"))),
                         [](const testing::TestParamInfo<test::ScriptFile> &info) { return info.param.name; });

TEST(Wildcard, MatchesWholeNames)
{
    struct Row
    {
        const char *name;
        const char *pattern;
        bool match;
    };
    // "*.*" needs a real dot, so "a" does not match it. In the last row no placing of the stars
    // can succeed, which a matcher that tried them all would take far too long to find out.
    const Row rows[] = {
        {"a.txt", "*.txt", true},      {"a.txt", "*.*", true},       {"a", "*.*", false},
        {"a.txt", "?.txt", true},      {"ab.txt", "?.txt", false},   {"a.txt.bak", "*.txt", false},
        {"A.TXT", "*.txt", false},     {"abc", "a*c", true},         {"ac", "a*c", true},
        {"abcbc", "a*bc", true},       {"", "*", true},              {"x", "", false},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*a*c", false},
    };
    for (const Row &r : rows)
        EXPECT_EQ(matchesWildcard(QString::fromLatin1(r.name), QString::fromLatin1(r.pattern)), r.match)
            << r.name << " ~ " << r.pattern;
}

// The classes are reached from JScript too, through new ActiveXObject.
TEST(RuntimeFromJScript, ActiveXObjectCreatesBothClasses)
{
    // Repeated here so that this test also works when it is run alone.
    registerClasses();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    lmf::script::JScriptEngine engine;
    // %1 becomes the folder as a quoted literal. Its separators are forward slashes, so JScript
    // sees no escapes in it.
    auto r = engine.run(QStringLiteral(R"(
        var d = new ActiveXObject("Scripting.Dictionary");
        d.Add("k", 5);
        d.Add("j", 7);
        var fso = new ActiveXObject("Scripting.FileSystemObject");
        var path = fso.BuildPath(%1, "j.txt");
        var ts = fso.CreateTextFile(path);
        ts.WriteLine("from jscript");
        ts.Close();
        function result() {
            return d.Count + ":" + d.Item("k") + ":" + fso.OpenTextFile(path).ReadLine() + ":" + fso.FileExists(path);
        }
        function missing() {
            try { fso.GetFile(path + ".none"); return "no error"; }
            catch (e) { return (e.number & 0xFFFF) + " " + e.description; }
        }
    )").arg(QStringLiteral("\"") + dir.path() + QStringLiteral("\"")));
    ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
    // The script's globals stay in the engine after run, so these calls use the same dictionary
    // and path.
    auto result = engine.call(QStringLiteral("result"), {});
    ASSERT_TRUE(result.ok()) << result.error().description.toStdString();
    EXPECT_EQ(result.value().toString().valueOr(QString()), QStringLiteral("2:5:from jscript:true"));
    auto missing = engine.call(QStringLiteral("missing"), {});
    ASSERT_TRUE(missing.ok());
    // The script masks the error number to its low 16 bits, which leaves the runtime's own code,
    // 53.
    EXPECT_EQ(missing.value().toString().valueOr(QString()), QStringLiteral("53 File not found"));
}


// A native member that changes its argument changes the caller's variable,
// but not a value passed in parentheses or an expression.
class Appender : public av::Dispatch
{
public:
    std::optional<av::DispId> idOfName(const QString &name) override
    {
        return name.compare(QLatin1String("Change"), Qt::CaseInsensitive) == 0 ? std::optional<av::DispId>(1) : std::nullopt;
    }
    av::Result<av::Variant> invoke(av::DispId, av::InvokeFlags, std::span<const av::Variant>) override
    {
        return av::Error::vb(5); // only by reference
    }
    av::Result<av::Variant> invokeByRef(av::DispId, av::InvokeFlags, std::span<av::Variant> args) override
    {
        if (args.empty())
            return av::Error::vb(450);
        // Storing into the span is what reaches the caller's variable; the return value is
        // separate.
        args[0] = av::Variant(args[0].toString().valueOr(QString()) + QStringLiteral("!"));
        return av::Variant(true);
    }
};

TEST(ByReference, NativeMemberChangesTheCallersVariable)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("byref.vbs"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // In "y = Obj.Change(x)" the parentheses hold the argument list, so x itself changes and
    // becomes "a!!". In the statement "Obj.Change (x)" they make x an expression, so just a
    // temporary changes. Inner shows that a ByRef parameter passes the reference on to the
    // caller's x.
    f.write(R"(Dim x, y
x = "a"
Obj.Change x
WScript.Echo x ' expect: a!
y = Obj.Change(x)
WScript.Echo x, y ' expect: a!! True
Obj.Change (x)
WScript.Echo x ' expect: a!!
Obj.Change x & ""
WScript.Echo x ' expect: a!!
Sub Inner(ByRef v)
    Obj.Change v
End Sub
Inner x
WScript.Echo x ' expect: a!!!
)");
    // Closing writes out the buffered text before the runner opens the file by path.
    f.close();
    test::runScriptFile({path, "byref"}, [](const test::NamedItemAdder &add, QStringList &, const QString &) {
        add(QStringLiteral("Obj"), std::make_shared<Appender>());
    });
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv); // the JScript engine needs one
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
