// The script time limit: a runaway script in either language is stopped,
// the engine reports it, and a deadline that ended first never touches its
// engine.
#include "scriptdeadline.h"

#include "scriptengine.h"
#include "vbscriptengine.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <thread>

using namespace lmf::host;
using namespace std::chrono_literals;

namespace {

TEST(ScriptDeadline, StopsRunawayScriptsOfBothLanguages)
{
    lmf::vbscript::registerVBScriptEngine();
    const struct
    {
        const char *language;
        const char *loop;
        const char *call;
    } cases[] = {
        {"JScript", "function Spin() { for (;;) {} }\nfunction Quick(x) { return x + 1; }", "Spin"},
        {"VBScript", "Function Spin()\n  Do\n  Loop\nEnd Function\nFunction Quick(x)\n  Quick = x + 1\nEnd Function",
         "Spin"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        auto engine = lmf::script::createEngine(QString::fromLatin1(c.language));
        ASSERT_NE(engine, nullptr);
        ASSERT_TRUE(engine->run(QString::fromLatin1(c.loop)));
        {
            ScriptDeadline deadline(*engine, 200ms);
            const auto result = engine->call(QString::fromLatin1(c.call), {});
            ASSERT_FALSE(result.ok());
            EXPECT_TRUE(deadline.expired());
            EXPECT_TRUE(engine->isInterrupted());
        }
        engine->clearInterrupt();
        // A call that ends in time leaves the engine alone, also afterwards.
        {
            ScriptDeadline deadline(*engine, 200ms);
            const auto result = engine->call(QStringLiteral("Quick"), {lmf::automation::Variant(int32_t(1))});
            ASSERT_TRUE(result.ok());
            EXPECT_EQ(result.value().toInt32().value(), 2);
            EXPECT_FALSE(deadline.expired());
        }
        std::this_thread::sleep_for(400ms);
        EXPECT_FALSE(engine->isInterrupted());
        engine->close();
    }
}

} // namespace
