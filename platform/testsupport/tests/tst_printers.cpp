// The tests' printers: a failure message shows Qt values as text, found by
// GoogleTest wherever the value sits (alone, in a list, in a table row).
#include "qstringprinter.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <sstream>

namespace {

// One case: the text GoogleTest produced, the text wanted, and a name that tells the cases apart
// in a failure.
struct Row
{
    const char *name;
    std::string printed;
    std::string expected;
};

TEST(Printers, QtValuesPrintAsText)
{
    // The length 5 covers a, a quote, a newline, 0x01 and 0xff. The quote gains a backslash, the
    // newline becomes \n, and the last two become \x01 and \xff.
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

// Mixes a QString with a char pointer in one stream, which must still pick the standard operator
// for the pointer, then sends a QString through GoogleTest's own message streaming.
TEST(Printers, ANoteNamesAStringAndBytesStillStreamAsBefore)
{
    std::ostringstream out;
    out << QStringLiteral("note") << ' ' << QByteArray("raw").constData();
    EXPECT_EQ(out.str(), "note raw");
    const ::testing::AssertionResult failed = ::testing::AssertionFailure() << QStringLiteral("why");
    EXPECT_STREQ(failed.message(), "why");
}

} // namespace
