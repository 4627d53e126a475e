// The test support itself: printers that GoogleTest finds wherever a Qt value
// sits, the settle barrier, and the checks of self-checking scripts, which
// must report every difference (a runner that passes a wrong script hides
// every fault its scripts were written for).
#include "qstringprinter.h"
#include "scriptexpect.h"
#include "waits.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <sstream>

namespace {

// The printed text is made while the table is built; the loop then only compares, so one wrong
// case does not hide the others.
struct Row
{
    const char *name;
    std::string printed;
    std::string expected;
};

TEST(Printers, QtValuesPrintAsText)
{
    const Row rows[] = {
        {"string", ::testing::PrintToString(QStringLiteral("a\u00e9b")), "\"a\u00e9b\""},
        {"list of strings", ::testing::PrintToString(QStringList{QStringLiteral("x"), QStringLiteral("y")}), "{ \"x\", \"y\" }"},
        {"view", ::testing::PrintToString(QStringView(u"view")), "\"view\""},
        {"character", ::testing::PrintToString(QChar(0x20ac)), "'\u20ac' (U+20AC)"},
        {"bytes with control and high bytes", ::testing::PrintToString(QByteArray("a\"\n\x01\xff", 5)), "\"a\\\"\\n\\x01\\xff\""},
        {"url", ::testing::PrintToString(QUrl(QStringLiteral("kzap://a.svr/x"))), "kzap://a.svr/x"},
        {"variant", ::testing::PrintToString(QVariant(42)), "QVariant(int, 42)"},
        {"null variant", ::testing::PrintToString(QVariant()), "QVariant(invalid)"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(row.printed, row.expected) << row.name;
}

// Compiling is half of this test: an ambiguous operator<< for the char pointer would stop the
// build here.
TEST(Printers, ANoteNamesAStringAndBytesStillStreamAsBefore)
{
    std::ostringstream out;
    out << QStringLiteral("note") << ' ' << QByteArray("raw").constData();
    EXPECT_EQ(out.str(), "note raw");
    const ::testing::AssertionResult failed = ::testing::AssertionFailure() << QStringLiteral("why");
    EXPECT_STREQ(failed.message(), "why");
}

TEST(Settle, ReturnsOnlyAfterEverythingQueuedBeforeItRan)
{
    int argc = 1;
    char name[] = "tst_testsupport";
    char *argv[] = {name, nullptr};
    // Queued calls and timers are delivered through the event loop, which needs an application
    // object.
    QCoreApplication app(argc, argv);
    QStringList ran;
    // Declared after the list, so it is destroyed first and takes any call still pending with it
    // before the list the lambdas write to is gone.
    QObject receiver;
    for (int i = 0; i < 3; ++i)
        QMetaObject::invokeMethod(&receiver, [&ran, i] { ran << QString::number(i); }, Qt::QueuedConnection);
    QTimer::singleShot(0, &receiver, [&ran] { ran << QStringLiteral("timer"); });
    // ASSERT rather than EXPECT: had the wait failed, the order checked next would mean nothing.
    ASSERT_TRUE(lmf::test::settle(&receiver));
    EXPECT_EQ(ran, QStringList({"0", "1", "2", "timer"}));
    // Nothing queued: it returns too, and a condition that never holds ends in false.
    EXPECT_TRUE(lmf::test::settle());
    EXPECT_FALSE(lmf::test::waitFor([] { return false; }, 50));
}

// The name is fixed, so a second call on the same folder overwrites the first script. The file is
// closed, and so flushed, on return, before the caller reads it.
QString writeScript(const QTemporaryDir &dir, const QByteArray &text)
{
    const QString path = dir.filePath(QStringLiteral("case.vbs"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
    return path;
}

TEST(ExpectScript, ReadsOutputLinesAndTheErrorWithItsLine)
{
    QTemporaryDir dir;
    // Mixes CR LF and LF endings. The second line expects an empty text, which holds only if its
    // CR is removed; the third has two spaces after the colon and keeps one.
    const auto script = lmf::test::readExpectScript(writeScript(
        dir, "WScript.Echo 1 ' expect: 1\r\nWScript.Echo \"\" ' expect:\r\nx = 1 ' expect:  two spaces\n"
             "Err.Raise 5 ' expect error: 5 line 4\n"));
    ASSERT_TRUE(script);
    EXPECT_EQ(script->output, QStringList({"1", "", " two spaces"}));
    EXPECT_EQ(script->error, 5);
    EXPECT_EQ(script->errorLine, 4);
    EXPECT_FALSE(lmf::test::readExpectScript(dir.filePath(QStringLiteral("missing.vbs"))));
}

// EXPECT_NONFATAL_FAILURE passes only when its statement reports exactly one failure containing
// the given text, so each step below differs from a matching outcome in a way that trips a single
// check.
TEST(ExpectScript, EveryDifferenceFails)
{
    lmf::test::ExpectScript expected;
    expected.output = {QStringLiteral("a"), QStringLiteral("b")};
    lmf::test::ScriptOutcome outcome;
    outcome.output = expected.output;
    lmf::test::checkScriptOutcome(expected, outcome); // the same: no failure

    // The missing second line is compared as "<nothing>" against "b".
    outcome.output = {QStringLiteral("a")};
    EXPECT_NONFATAL_FAILURE(lmf::test::checkScriptOutcome(expected, outcome), "output line 2");
    outcome.output = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    EXPECT_NONFATAL_FAILURE(lmf::test::checkScriptOutcome(expected, outcome), "output line 3");
    outcome.output = expected.output;
    outcome.ok = false;
    // No error is expected yet, so only the ok flag is checked and the 13 causes no second
    // failure.
    outcome.error = 13;
    EXPECT_NONFATAL_FAILURE(lmf::test::checkScriptOutcome(expected, outcome), "outcome.ok");

    expected.error = 5;
    expected.errorLine = 2;
    outcome.error = 5;
    outcome.line = 2;
    lmf::test::checkScriptOutcome(expected, outcome); // failed as expected: no failure
    outcome.line = 3;
    EXPECT_NONFATAL_FAILURE(lmf::test::checkScriptOutcome(expected, outcome), "expected.errorLine");
    outcome.error = 6;
    // Back to the expected line, so that the wrong number 6 is the only difference.
    outcome.line = 2;
    EXPECT_NONFATAL_FAILURE(lmf::test::checkScriptOutcome(expected, outcome), "expected.error");
    // A run that succeeds skips the number and line checks, so the 6 left in place adds no failure
    // of its own.
    outcome.ok = true;
    EXPECT_NONFATAL_FAILURE(lmf::test::checkScriptOutcome(expected, outcome), "expected error 5");
}

} // namespace
