// The request parser, target splitting, dates, the port draw, the cache and
// the access rule: everything below the sockets, fed in memory.
#include "entrycache.h"
#include "httpdate.h"
#include "portdraw.h"
#include "requestparser.h"
#include "serversecret.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace lmf::server;
using State = RequestParser::State;

namespace {

// The label names the test and is printed when a check fails. Method and target are compared only
// for rows that end in Complete, so the NeedMore and Rejected rows leave both at their defaults.
struct ParseCase
{
    const char *label;
    std::string input;
    State state;
    Method method = Method::Get;
    std::string target = {};
};

class RequestParserTable : public ::testing::TestWithParam<ParseCase>
{
};

} // namespace

// Runs each row through two parsers, one given all bytes in a single call and one given a byte per
// call. The end state must not depend on how the input was cut: a blank line whose four bytes
// arrive in four calls still has to be found.
TEST_P(RequestParserTable, WholeAndByteByByteAgree)
{
    const ParseCase &c = GetParam();
    RequestParser whole;
    EXPECT_EQ(whole.feed(c.input), c.state) << c.label;
    RequestParser bytewise;
    for (char ch : c.input)
        bytewise.feed(std::string_view(&ch, 1));
    // The results of the single-byte feeds are dropped, so the state is read once the last byte is
    // in.
    EXPECT_EQ(bytewise.state(), c.state) << c.label;
    if (c.state == State::Complete) {
        EXPECT_EQ(whole.request().method, c.method) << c.label;
        EXPECT_EQ(whole.request().target, c.target) << c.label;
        EXPECT_EQ(bytewise.request().target, c.target) << c.label;
    }
}

// Some rows fix results that are easy to change by accident. The method is matched by its first
// letters and the target starts right behind them, so "GETTER /a" is a GET with target "TER" that
// ends at the blank. A Content-Length without digits counts as 0 and completes at the blank line.
// The twenty-digit length is larger than a 64-bit number can hold and must be rejected, not
// wrapped to a small value.
INSTANTIATE_TEST_SUITE_P(
    Cases, RequestParserTable,
    ::testing::Values(
        ParseCase{"get", "GET /resource/ HTTP/1.1\r\nHost: x\r\n\r\n", State::Complete, Method::Get, "/resource/"},
        ParseCase{"method ignores case", "gEt /a HTTP/1.1\r\n\r\n", State::Complete, Method::Get, "/a"},
        ParseCase{"head", "HEAD /resource/ HTTP/1.1\r\n\r\n", State::Complete, Method::Head, "/resource/"},
        ParseCase{"method by prefix", "GETTER /a\r\n\r\n", State::Complete, Method::Get, "TER"},
        ParseCase{"tabs before the target", "GET\t\t/x\tHTTP/1.1\r\n\r\n", State::Complete, Method::Get, "/x"},
        ParseCase{"no version", "GET /x\r\n\r\n", State::Complete, Method::Get, "/x"},
        ParseCase{"escapes stay", "GET /resource/my%20page.htm HTTP/1.1\r\n\r\n", State::Complete, Method::Get,
                  "/resource/my%20page.htm"},
        ParseCase{"no target", "GET\r\n\r\n", State::Complete, Method::Get, ""},
        ParseCase{"unknown method", "DELETE /x HTTP/1.1\r\n\r\n", State::Rejected},
        ParseCase{"leading space", " GET /x HTTP/1.1\r\n\r\n", State::Rejected},
        ParseCase{"empty request", "\r\n\r\n", State::Rejected},
        ParseCase{"no blank line yet", "GET /x HTTP/1.1\r\nHost: a\r\n", State::NeedMore},
        ParseCase{"bare line feeds do not end the header", "GET /x HTTP/1.1\n\n", State::NeedMore},
        ParseCase{"post without length", "POST /x HTTP/1.1\r\n\r\n", State::Rejected},
        ParseCase{"post with zero length", "POST /x HTTP/1.1\r\nContent-Length: 0\r\n\r\n", State::Complete,
                  Method::Post, "/x"},
        ParseCase{"post length any case", "post /x HTTP/1.1\r\nCONTENT-LENGTH:   3\r\n\r\nabc", State::Complete,
                  Method::Post, "/x"},
        ParseCase{"post body still missing", "POST /x HTTP/1.1\r\nContent-Length: 10\r\n\r\n12345",
                  State::NeedMore},
        ParseCase{"post without digits counts as zero", "POST /x HTTP/1.1\r\nContent-Length: x\r\n\r\n",
                  State::Complete, Method::Post, "/x"},
        ParseCase{"post body over the limit", "POST /x HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n",
                  State::Rejected}),
    [](const auto &info) {
        // Test names can't hold blanks or punctuation, so "method ignores case" becomes
        // "method_ignores_case". Names must also be unique: two labels that differ only in such
        // characters would clash.
        std::string name;
        for (const char *p = info.param.label; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// The body is announced as 10 bytes and arrives as 5, 4 and 1, so the parser has to add up body
// bytes over several calls and still wait at 9.
TEST(RequestParser, PostBodyInTwoPiecesCompletesOnlyWithTheLastByte)
{
    RequestParser parser;
    EXPECT_EQ(parser.feed("POST /resource/ HTTP/1.1\r\nContent-Length: 10\r\n\r\n"), State::NeedMore);
    EXPECT_EQ(parser.feed("12345"), State::NeedMore);
    EXPECT_EQ(parser.feed("6789"), State::NeedMore);
    EXPECT_EQ(parser.feed("0"), State::Complete);
    EXPECT_EQ(parser.request().contentLength, 10u);
}

TEST(RequestParser, HeaderLimitCountsUpToAndWithTheBlankLine)
{
    const std::string start = "GET /resource/ HTTP/1.1\r\nX-Pad: ";
    const std::string end = "\r\n\r\n";
    const std::size_t limit = ServerLimits::kMaxHeaderBytes;
    // The start is 32 bytes and the end 4, so padding of limit - 36 gives a request of exactly the
    // limit, with the closing blank line counted in.
    const std::string fits = start + std::string(limit - start.size() - end.size(), 'a') + end;
    ASSERT_EQ(fits.size(), limit);
    RequestParser atLimit;
    EXPECT_EQ(atLimit.feed(fits), State::Complete);

    // One more padding byte must be refused even though the blank line is there and the request
    // arrives in one call.
    const std::string over = start + std::string(limit - start.size() - end.size() + 1, 'a') + end;
    RequestParser tooLarge;
    EXPECT_EQ(tooLarge.feed(over), State::Rejected);
    // Without a blank line the parser gives up at the limit instead of buffering on.
    RequestParser endless;
    State state = State::NeedMore;
    // The round count keeps the test finite if the parser never gives up. It feeds at most 100 *
    // 4096 = 409600 bytes, so the rejection has to come within that amount.
    for (int i = 0; i < 100 && state == State::NeedMore; ++i)
        state = endless.feed(std::string(4096, 'a'));
    EXPECT_EQ(state, State::Rejected);
}

// A length equal to the limit is accepted and its body awaited. One byte more is rejected on the
// header alone, before any body byte is sent.
TEST(RequestParser, BodyLimitIsInclusive)
{
    const std::size_t limit = ServerLimits::kMaxBodyBytes;
    RequestParser atLimit;
    atLimit.feed("POST /x HTTP/1.1\r\nContent-Length: " + std::to_string(limit) + "\r\n\r\n");
    EXPECT_EQ(atLimit.state(), State::NeedMore);
    EXPECT_EQ(atLimit.feed(std::string(limit, 'b')), State::Complete);
    RequestParser over;
    EXPECT_EQ(over.feed("POST /x HTTP/1.1\r\nContent-Length: " + std::to_string(limit + 1) + "\r\n\r\n"),
              State::Rejected);
}

// Complete is final: a second request in the same bytes neither replaces the first target nor is
// kept for later, and feeding again changes nothing.
TEST(RequestParser, BytesAfterARequestAreIgnored)
{
    RequestParser parser;
    EXPECT_EQ(parser.feed("GET /a HTTP/1.1\r\n\r\nGET /b HTTP/1.1\r\n\r\n"), State::Complete);
    EXPECT_EQ(parser.request().target, "/a");
    EXPECT_EQ(parser.feed("more"), State::Complete);
}

TEST(RequestParser, HeaderLinesByNameIgnoringCase)
{
    RequestParser parser;
    // Covers three rules at once: blanks around a value are trimmed, a repeated name is counted
    // twice while header() returns its first value, and a line without a colon does not reject the
    // request.
    parser.feed("GET /a HTTP/1.1\r\nhost:  127.0.0.1:80 \r\nX-A: 1\r\nx-a: 2\r\nno colon\r\n\r\n");
    ASSERT_EQ(parser.state(), State::Complete);
    const Request &r = parser.request();
    EXPECT_EQ(r.header("HOST"), "127.0.0.1:80");
    EXPECT_EQ(r.headerCount("x-A"), 2u);
    EXPECT_EQ(r.header("X-A"), "1");
    EXPECT_EQ(r.headerCount("missing"), 0u);
}

TEST(SplitTarget, Table)
{
    struct Row
    {
        std::string target, kind, name, query;
    };
    const std::vector<Row> rows = {
        {"/", "", "", ""},
        {"", "", "", ""},
        {"/resource/", "resource", "", ""},
        {"/resource", "resource", "", ""},
        {"/RESOURCE/images/logo.gif", "RESOURCE", "images/logo.gif", ""},
        {"\\\\resource\\/images\\logo.gif", "resource", "images\\logo.gif", ""},
        {"/resource/my%20page.htm", "resource", "my%20page.htm", ""},
        {"/script/calc.js?sum&1,2", "script", "calc.js", "sum&1,2"},
        {"/script/calc.js???sum", "script", "calc.js", "sum"},
        {"/script/calc.js?a?b", "script", "calc.js", "a?b"},
        {"/script/?f", "script", "", "f"},
        {"/resource/a.htm?x=1", "resource", "a.htm", "x=1"},
    };
    for (const Row &row : rows) {
        const RequestTarget t = splitTarget(row.target);
        EXPECT_EQ(t.kind, row.kind) << row.target;
        EXPECT_EQ(t.name, row.name) << row.target;
        EXPECT_EQ(t.query, row.query) << row.target;
    }
}

// The day always has two digits, as in "06" and "01", and second 0 is the start of 1970.
TEST(HttpDate, Rfc1123Form)
{
    EXPECT_EQ(httpDate(784111777), "Sun, 06 Nov 1994 08:49:37 GMT");
    EXPECT_EQ(httpDate(0), "Thu, 01 Jan 1970 00:00:00 GMT");
}

// The step goes by the calendar and not by a fixed number of seconds. The weekday is worked out
// anew, so a Tuesday in 2026 becomes a Thursday in 2016, and 29 February falls back to the 28th,
// not on to 1 March.
TEST(HttpDate, TenYearsEarlierKeepsDateAndTime)
{
    // 2026-12-15 06:46:17 -> 2016-12-15 06:46:17
    EXPECT_EQ(httpDate(tenYearsEarlier(1797317177)), "Thu, 15 Dec 2016 06:46:17 GMT");
    EXPECT_EQ(httpDate(1797317177), "Tue, 15 Dec 2026 06:46:17 GMT");
    // 2028-02-29 12:00:00: 2018 has no leap day.
    EXPECT_EQ(httpDate(tenYearsEarlier(1835438400)), "Wed, 28 Feb 2018 12:00:00 GMT");
}

// The sequence is fixed, and each new object starts it from the beginning. The first port, 10496,
// is 0x2900, the swapped form of 0x0029; the second, 9032, is 0x2348 from 0x4823.
TEST(PortDraw, FirstCandidatesOfEveryRun)
{
    PortDraw draw;
    EXPECT_EQ(draw.next(), 10496);
    EXPECT_EQ(draw.next(), 9032);
    EXPECT_EQ(draw.next(), 48664);
    EXPECT_EQ(draw.next(), 33895);
    PortDraw again;
    EXPECT_EQ(again.next(), 10496);
}

// Both ends of the accepted range, 2048 to 65534, are inclusive.
TEST(PortDraw, AcceptableCandidates)
{
    EXPECT_FALSE(PortDraw::acceptable(0));
    EXPECT_FALSE(PortDraw::acceptable(2047));
    EXPECT_TRUE(PortDraw::acceptable(2048));
    EXPECT_TRUE(PortDraw::acceptable(65534));
    EXPECT_FALSE(PortDraw::acceptable(65535));
    // Draws are 15-bit numbers with their bytes swapped: the low byte of the
    // port is at most 0x7f, and many draws fall below 2048.
    PortDraw draw;
    int refused = 0;
    for (int i = 0; i < 10000; ++i) {
        const std::uint16_t p = draw.next();
        EXPECT_LE(p & 0xff, 0x7f);
        // A port is below 2048 when its high byte, the low byte of the draw, is below 8. That is 8
        // of 256 values, so evenly spread draws would give some 300 refusals in 10000.
        refused += PortDraw::acceptable(p) ? 0 : 1;
    }
    EXPECT_GT(refused, 0);
}

namespace {

// Returns an entry with all its size bytes set to fill, so a test can tell by a single byte which
// entry it got back.
std::shared_ptr<const lmf::archive::EntryData> entryOf(std::uint32_t size, std::uint8_t fill)
{
    auto data = lmf::archive::EntryData::zeroed(size);
    std::fill(data.data(), data.data() + size, fill);
    return std::make_shared<const lmf::archive::EntryData>(std::move(data));
}

} // namespace

TEST(EntryCache, DropsLeastRecentlyUsedWithinItsCapacity)
{
    // The cache counts 2 bytes more than an entry's size, so a 100-byte entry takes 102 and
    // exactly three fit.
    EntryCache cache(3 * 102);
    cache.put(1, entryOf(100, 1));
    cache.put(2, entryOf(100, 2));
    cache.put(3, entryOf(100, 3));
    EXPECT_EQ(cache.count(), 3u);
    ASSERT_TRUE(cache.get(1)); // 1 is now the most recent
    // Going by last use the order is now 2, 3, 1, so the fourth entry pushes out 2 and not 1,
    // which was put in first.
    cache.put(4, entryOf(100, 4));
    EXPECT_FALSE(cache.get(2));
    ASSERT_TRUE(cache.get(1));
    EXPECT_EQ(cache.get(1)->data()[0], 1);
    EXPECT_TRUE(cache.get(3));
    EXPECT_TRUE(cache.get(4));
    EXPECT_LE(cache.bytes(), cache.capacity());
}

TEST(EntryCache, KeepsNothingLargerThanItselfAndTheFirstOfTwins)
{
    EntryCache cache(1000);
    // With the 2 extra bytes this entry counts as 1001, just over the capacity of 1000, and is not
    // stored at all.
    cache.put(1, entryOf(999, 1));
    EXPECT_FALSE(cache.get(1));
    EXPECT_EQ(cache.bytes(), 0u);
    const auto kept = entryOf(10, 7);
    cache.put(2, kept);
    cache.put(2, entryOf(10, 8));
    // Compares pointers: a second put under the same key leaves the first entry in place and adds
    // nothing to the byte count, which stays at 10 + 2.
    EXPECT_EQ(cache.get(2), kept);
    EXPECT_EQ(cache.bytes(), 12u);
}

TEST(EntryCache, AnEntryHandedOutOutlivesItsEviction)
{
    EntryCache cache(200);
    cache.put(1, entryOf(100, 9));
    const auto held = cache.get(1);
    // The two entries would need 102 + 152 = 254 of 200 bytes, so the first is dropped. The shared
    // pointer taken before still keeps its data alive.
    cache.put(2, entryOf(150, 1));
    EXPECT_FALSE(cache.get(1));
    ASSERT_TRUE(held);
    EXPECT_EQ(held->data()[99], 9);
}

TEST(ServerSecret, FreshRandomHexOfTheRightLength)
{
    std::set<std::string> seen;
    for (int i = 0; i < 4; ++i) {
        const auto secret = ServerSecret::generate();
        // generate() can come back without a secret, so this has to stop the test before the
        // result is dereferenced below.
        ASSERT_TRUE(secret);
        EXPECT_EQ(secret->value().size(), 64u);
        EXPECT_EQ(secret->value().find_first_not_of("0123456789abcdef"), std::string::npos);
        seen.insert(secret->value());
    }
    EXPECT_EQ(seen.size(), 4u);
}

TEST(ServerSecret, AccessRuleTable)
{
    const ServerSecret secret(std::string(64, 'a'));
    const std::string good = "X-Corvalin-Secret: " + std::string(64, 'a') + "\r\n";
    struct Row
    {
        const char *label;
        std::string headers;
        bool allowed;
    };
    const std::vector<Row> rows = {
        {"secret and host", "Host: 127.0.0.1:4242\r\n" + good, true},
        {"header names ignore case", "host: 127.0.0.1:4242\r\nx-corvalin-secret: " + std::string(64, 'a') + "\r\n",
         true},
        {"no secret", "Host: 127.0.0.1:4242\r\n", false},
        {"wrong secret", "Host: 127.0.0.1:4242\r\nX-Corvalin-Secret: " + std::string(63, 'a') + "b\r\n", false},
        {"short secret", "Host: 127.0.0.1:4242\r\nX-Corvalin-Secret: aaaa\r\n", false},
        {"empty secret", "Host: 127.0.0.1:4242\r\nX-Corvalin-Secret:\r\n", false},
        {"two secrets", "Host: 127.0.0.1:4242\r\n" + good + good, false},
        {"no host", good, false},
        {"host by name", "Host: localhost:4242\r\n" + good, false},
        {"rebound name", "Host: attacker.example:4242\r\n" + good, false},
        {"host without port", "Host: 127.0.0.1\r\n" + good, false},
        {"other port", "Host: 127.0.0.1:4243\r\n" + good, false},
        {"two hosts", "Host: 127.0.0.1:4242\r\nHost: evil\r\n" + good, false},
    };
    for (const Row &row : rows) {
        RequestParser parser;
        // Each row's header lines end in their own line break, so the one added here makes the
        // blank line. The rule is checked only on a complete request.
        ASSERT_EQ(parser.feed("GET /resource/ HTTP/1.1\r\n" + row.headers + "\r\n"), State::Complete) << row.label;
        EXPECT_EQ(requestAllowed(parser.request(), 4242, secret), row.allowed) << row.label;
    }
    EXPECT_FALSE(ServerSecret(std::string()).matches(""));
}
