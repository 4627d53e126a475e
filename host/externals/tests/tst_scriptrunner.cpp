/*
 * Runs short JScript and VBScript programs through ScriptRunner and compares the text that comes
 * back, or checks that a failure arrives as a result whose ok() is false. Two routes are covered:
 * start() followed by callText() on the same runner, and runRequest(), which finds the script by
 * name in an opened archive. Script support is registered while the namespace's constants are
 * initialised, so it is in place before main() creates the application and runs the tests.
 */
#include "externals.h"
#include "scriptsupport.h"
#include "scriptrunner.h"

#include "archivetestutil.h"
#include "scriptengine.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <thread>

using namespace lmf;
using namespace lmf::automation;
using namespace lmf::externals;

namespace {

// As the host program does at its start.
[[maybe_unused]] const bool scriptSupport = (lmf::externals::registerScriptSupport(), true);

TEST(ScriptRunner, RunsGlobalCodeAndCallsOneFunctionWithText)
{
    struct Case
    {
        const char *language;
        QString code;
        QString function;
        QString argument;
        QString expected;
    };
    // The rows fix how values turn into text: a JScript boolean gives "true", a VBScript one
    // "True", and the number 3 * 2 comes back as "6". They also use a lower-case language name and
    // spell the host property as KZA and kza.
    const Case cases[] = {
        {"JScript", "var greeting = 'Hi '; function greet(n) { return greeting + n; }", "greet", "Ann", "Hi Ann"},
        {"jscript", "function kza() { return String(external.KZA); }", "kza", "", "true"},
        {"VBScript", "Function Twice(s)\n Twice = s & s\nEnd Function", "twice", "ab", "abab"},
        {"VBScript", "Function Host(s)\n Host = CStr(external.kza) & \":\" & s\nEnd Function", "Host", "x", "True:x"},
        {"JScript", "function n(a) { return a.length * 2; }", "n", "abc", "6"},
    };
    for (const Case &c : cases) {
        auto runner = ScriptRunner::start(c.code, QString::fromLatin1(c.language));
        ASSERT_TRUE(runner.ok()) << c.language << " " << runner.error().description.toStdString();
        auto result = runner.value()->callText(c.function, c.argument);
        ASSERT_TRUE(result.ok()) << c.function.toStdString() << ": " << result.error().description.toStdString();
        EXPECT_EQ(result.value(), c.expected) << c.function.toStdString();
    }
}

TEST(ScriptRunner, FailuresAreErrorsNotCrashes)
{
    // start() runs the global code too, so an exception thrown there fails at the same point as a
    // syntax error or an unknown language.
    EXPECT_FALSE(ScriptRunner::start("function (", "JScript").ok());
    EXPECT_FALSE(ScriptRunner::start("If Then", "VBScript").ok());
    EXPECT_FALSE(ScriptRunner::start("x = 1", "Perl").ok());
    EXPECT_FALSE(ScriptRunner::start("throw new Error('at start')", "JScript").ok());
    auto runner = ScriptRunner::start("var notAFunction = 3; function fails() { throw new Error('no'); }"
                                      " function nothing() { return null; }",
                                      "JScript");
    ASSERT_TRUE(runner.ok());
    EXPECT_FALSE(runner.value()->callText("missing", "").ok());
    EXPECT_FALSE(runner.value()->callText("fails", "").ok());
    // A null result counts as a failure and is not turned into empty text.
    EXPECT_FALSE(runner.value()->callText("nothing", "").ok());
    EXPECT_FALSE(runner.value()->callText("notAFunction", "").ok());
}

TEST(ScriptRunner, RunsPackagedScriptRequestsOnWorkerThreads)
{
    // The entry is stored with a backslash and in lower case but requested below as
    // "SCRIPTS/Tools.vbs", so the lookup has to treat both spellings as one name.
    auto resources = archive::testing::buildArchive({
        {"index.htm", "<html></html>"},
        {"scripts\\tools.vbs", "Function Greet(who)\n  Greet = \"Hello \" & who\nEnd Function\n"},
        {"calc.js", "function square(x) { return String(x * x); }"},
    });
    archive::ContentArchive archive;
    ASSERT_TRUE(archive.open(resources));

    // The server and the scheme call from their own threads, several at once.
    std::vector<std::thread> threads;
    // Sized before any thread starts: each thread writes only its own element, so no lock is
    // needed and nothing reallocates under them.
    std::vector<QString> results(4);
    for (int i = 0; i < 4; ++i) {
        // The index is copied because the loop changes it while threads run; the references stay
        // valid because all threads are joined within this scope.
        threads.emplace_back([&, i] {
            auto r = i % 2 ? ScriptRunner::runRequest(archive, "SCRIPTS/Tools.vbs", "Greet", QString::number(i))
                           : ScriptRunner::runRequest(archive, "calc.js", "square", QString::number(i));
            results[size_t(i)] = r.ok() ? r.value() : QStringLiteral("error: ") + r.error().description;
        });
    }
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(results, (std::vector<QString>{"0", "Hello 1", "4", "Hello 3"}));

    // Three separate causes: no such entry, no such function in a good script, and an entry that
    // is not a script.
    EXPECT_FALSE(ScriptRunner::runRequest(archive, "missing.js", "f", "").ok());
    EXPECT_FALSE(ScriptRunner::runRequest(archive, "calc.js", "cube", "").ok());
    EXPECT_FALSE(ScriptRunner::runRequest(archive, "index.htm", "f", "").ok());
}

} // namespace

// The JScript engine needs an application object; a console one keeps these
// tests among the unit tests.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
