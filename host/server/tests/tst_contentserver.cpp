// The content server over real loopback sockets, with a raw socket client
// and curl, against packaged test programs built at test time.
#include "contentserver.h"
#include "enginescriptcall.h"
#include "httpdate.h"
#include "portdraw.h"
#include "rawclient.h"
#include "runnerexternals.h"
#include "servertestarchive.h"
#include "vbscriptengine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <map>
#include <thread>

using namespace lmf::server;
using namespace std::chrono_literals;
using End = RawClient::End;

namespace {

// Holds a loopback port the way a server does (bound and listening), if it is free.
class PortHolder
{
public:
    // Failure is not reported: when the port cannot be bound, m_fd ends up as -1 and the object
    // holds nothing. For the port test that is just as good, because the port is then taken by
    // somebody else.
    explicit PortHolder(std::uint16_t port)
        : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        if (m_fd < 0)
            return;
        // Lets bind succeed while old connections of the port still linger in TIME_WAIT. On Linux
        // it does not let two sockets listen on the same port, so a port in use still fails.
        const int on = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 || ::listen(m_fd, 1) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~PortHolder()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    PortHolder(const PortHolder &) = delete;
    PortHolder &operator=(const PortHolder &) = delete;

private:
    int m_fd;
};

// A linear congruential generator with a fixed start: the same size gives the same bytes on each
// call, so a test can call it again to get the expected content. The top eight bits of the state
// are used because the low bits of such a generator repeat after short periods.
std::string noise(std::size_t size)
{
    std::string out(size, '\0');
    std::uint32_t state = 99;
    for (char &c : out) {
        state = state * 1664525u + 1013904223u;
        c = char(state >> 24);
    }
    return out;
}

// Six signature bytes and then each byte value once, 262 bytes in all. NUL, CR and LF are among
// them, so content that is cut at a NUL or has its line ends changed on the way would not compare
// equal.
std::string logoBytes()
{
    std::string gif = "GIF89a";
    for (int i = 0; i < 256; ++i)
        gif.push_back(char(i));
    return gif;
}

const char kStartPage[] = "<html><body>start page</body></html>";

// The entries come in telling combinations. "my%20page.htm" and "my page.htm" differ only in the
// escape, so the content that comes back shows whether a target was decoded. The logo is stored
// with a backslash and requested with either slash. The wasm content needs its explicit length of
// 8, since it starts with a NUL that would end a plain literal. "latin.htm" holds a lone 0xe9,
// which is not valid UTF-8.
std::vector<std::pair<std::string, std::string>> programFiles()
{
    return {
        {"default.htm", kStartPage},
        {"images\\logo.gif", logoBytes()},
        {"my%20page.htm", "literal percent"},
        {"my page.htm", "with a space"},
        {"calc.js", "function sum(s) { var t = 0; var p = s.split(','); for (var i = 0; i < p.length; ++i) "
                    "t += Number(p[i]); return 'sum(' + s + ')=' + t; }\n"},
        {"calc.vbs", "Function Hello(name)\r\n  Hello = \"Hello, \" & name\r\nEnd Function\r\n"},
        {"big.bin", noise(3u << 20)},
        {"add.wasm", std::string("\0asm\1\0\0\0", 8)},
        {"mod.mjs", "export const x = 1;"},
        {"data.json", "{\"a\":\"caf\xc3\xa9\"}"},
        {"latin.htm", "caf\xe9"},
    };
}

// What came back over one connection, kept raw; status, headers and body are cut out of it on
// demand. An empty `raw` is how a refusal looks, so `end` is needed to tell a closed connection
// from one that merely stayed silent.
struct Reply
{
    std::string raw;
    End end = End::Silent;
    bool answered() const { return !raw.empty(); }
    std::string status() const { return raw.substr(0, raw.find("\r\n")); }
    // Keeps the blank line, so that header() finds a line end behind the last header too.
    std::string head() const { return raw.substr(0, raw.find("\r\n\r\n") + 4); }
    std::string body() const
    {
        const std::size_t at = raw.find("\r\n\r\n");
        return at == std::string::npos ? std::string() : raw.substr(at + 4);
    }
    // The value of a response header, or "(none)".
    std::string header(const std::string &name) const
    {
        const std::string h = head();
        // Starting the search at a line end keeps the status line out and stops "Type" from
        // matching inside "Content-Type". The name is compared with its case.
        const std::size_t at = h.find("\r\n" + name + ": ");
        if (at == std::string::npos)
            return "(none)";
        // Skips the line end, the name, the colon and the space: for "Date" the value starts 2 + 4
        // + 2 = 8 characters after `at`.
        const std::size_t from = at + name.size() + 4;
        return h.substr(from, h.find("\r\n", from) - from);
    }
};

// Opens a new connection for each request, since the server answers one per connection. `quiet`
// limits each pause in the answer, not the whole exchange.
Reply roundTrip(std::uint16_t port, const std::string &request, std::chrono::milliseconds quiet = 5000ms)
{
    RawClient client(port);
    EXPECT_TRUE(client.connected());
    // The result is left unchecked on purpose: a server that refuses early may close before
    // everything is sent, and the tests judge that by what read() reports.
    client.send(request);
    const RawClient::Reply r = client.read(quiet);
    return {r.bytes, r.end};
}

// Both serving modes run for the whole suite, each with its own archive and server, kept in maps
// under the mode number. Tests therefore share the servers and their caches and cannot assume that
// an entry was never requested before.
class ServerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        for (std::uint32_t mode : {1u, 2u}) {
            s_archives[mode] = TestArchive::make(mode, programFiles());
            ASSERT_TRUE(s_archives[mode]);
            // Mode 1 as the host runs it: engines made ready on idle workers.
            auto scripts = std::make_shared<const EngineScripts>(s_archives[mode]->archive,
                                                                 lmf::scriptrunner::createRunnerExternal);
            ContentServer::Options options;
            // The callback holds its own reference to the scripts, as does the script call given
            // to the server, so they outlive this loop body. Mode 2 leaves the callback unset and
            // gets no engines ahead of time.
            if (mode == 1)
                options.scriptWorkerIdle = [scripts] { scripts->prepare(); };
            s_servers[mode] = std::make_unique<ContentServer>(s_archives[mode]->archive, engineScriptCall(scripts),
                                                              options);
            ASSERT_TRUE(s_servers[mode]->start()) << s_servers[mode]->errorString();
        }
    }
    static void TearDownTestSuite()
    {
        // The servers were built on the archives in s_archives, so they have to go first.
        s_servers.clear();
        s_archives.clear();
    }

    static ContentServer &server(std::uint32_t mode = 1) { return *s_servers[mode]; }

    // Builds a request that passes the Host and secret checks. `extra` must consist of whole
    // header lines, each with its own line end, because the blank line that closes the header
    // follows it directly.
    static std::string request(const std::string &method, const std::string &target, std::uint32_t mode = 1,
                               const std::string &extra = {})
    {
        const ContentServer &s = server(mode);
        return method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(s.serverPort()) + "\r\n"
               + s.secret().headerLine() + "\r\n" + extra + "\r\n";
    }
    static Reply get(const std::string &target, std::uint32_t mode = 1)
    {
        return roundTrip(server(mode).serverPort(), request("GET", target, mode));
    }

    static inline std::map<std::uint32_t, std::unique_ptr<TestArchive>> s_archives;
    static inline std::map<std::uint32_t, std::unique_ptr<ContentServer>> s_servers;
};

// Gives -1 for text that does not match, including the "(none)" of a missing header. timegm reads
// the fields as UTC; mktime would shift them by the local time zone.
std::time_t parseHttpDate(const std::string &text)
{
    std::tm t{};
    if (!strptime(text.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &t))
        return -1;
    return timegm(&t);
}

} // namespace

TEST_F(ServerTest, EdgeCaseTable)
{
    // For refused targets `body` and `type` stay empty and are not looked at.
    struct Row
    {
        const char *target;
        bool answered;
        std::string body = {};
        std::string type = {};
    };
    // Targets are matched without regard to case and are not percent-decoded. In script targets
    // the first "&" after the "?" ends the function name and the rest is one argument: "sum&4&5"
    // calls sum("4&5"), and Number("4&5") is NaN. Without an argument the text is empty, and
    // splitting it gives one empty part that counts as 0, hence "sum()=0". A missing query or an
    // empty function name, as in "?&sum", is refused.
    const std::vector<Row> rows = {
        {"/", false},
        {"/resource/", true, kStartPage, "text/html; charset=utf-8"},
        {"/resource", true, kStartPage, "text/html; charset=utf-8"},
        {"/resource/Index.HTML", true, kStartPage, "text/html; charset=utf-8"},
        {"/resource/DEFAULT.htm", true, kStartPage, "text/html; charset=utf-8"},
        {"/RESOURCE/images/logo.gif", true, logoBytes(), "image/gif"},
        {"/resource/images\\LOGO.GIF", true, logoBytes(), "image/gif"},
        {"/resource/my%20page.htm", true, "literal percent", "text/html; charset=utf-8"},
        // Types web code needs, before the system's database; text types name
        // UTF-8 when the entry is UTF-8, and only then.
        {"/resource/add.wasm", true, std::string("\0asm\1\0\0\0", 8), "application/wasm"},
        {"/resource/mod.mjs", true, "export const x = 1;", "text/javascript; charset=utf-8"},
        {"/resource/data.json", true, "{\"a\":\"caf\xc3\xa9\"}", "application/json; charset=utf-8"},
        {"/resource/latin.htm", true, "caf\xe9", "text/html"},
        {"/resource/nothing.htm", false},
        {"/resource/images", false},
        {"/resource/images/logo.gif.bak", false},
        {"/script/calc.js?sum&1,2", true, "sum(1,2)=3", "text/html; charset=utf-8"},
        {"/script/calc.js?sum", true, "sum()=0", "text/html; charset=utf-8"},
        {"/script/CALC.JS?sum&4&5", true, "sum(4&5)=NaN", "text/html; charset=utf-8"},
        {"/script/calc.vbs?hello&World", true, "Hello, World", "text/html; charset=utf-8"},
        {"/script/calc.js?nosuch&1", false},
        {"/script/missing.js?sum&1", false},
        {"/script/calc.js", false},
        {"/script/calc.js?&sum", false},
        {"/script/?sum", false},
        {"/other/default.htm", false},
    };
    for (const Row &row : rows) {
        const Reply reply = get(row.target);
        EXPECT_EQ(reply.answered(), row.answered) << row.target << ": " << reply.status();
        if (!row.answered) {
            // The request was complete and has been read, so an orderly close is expected here.
            // The tests that send malformed or oversized input accept a reset as well.
            EXPECT_EQ(reply.end, End::Closed) << row.target;
            continue;
        }
        EXPECT_EQ(reply.status(), "HTTP/1.1 200 OK") << row.target;
        EXPECT_EQ(reply.body(), row.body) << row.target;
        EXPECT_EQ(reply.header("Content-Type"), row.type) << row.target;
        // Counts bytes, not characters: the JSON entry has 12 characters but 13 bytes, because its
        // last letter takes two in UTF-8.
        EXPECT_EQ(reply.header("Content-Length"), std::to_string(row.body.size())) << row.target;
        EXPECT_EQ(reply.header("Connection"), "close") << row.target;
        // A script's result echoes its caller's text: never sniffed into something else.
        const bool scriptResult = std::string_view(row.target).starts_with("/script/");
        EXPECT_EQ(reply.header("X-Content-Type-Options"), scriptResult ? "nosniff" : "(none)") << row.target;
        EXPECT_EQ(reply.end, End::Closed) << row.target;
    }
}

TEST_F(ServerTest, HeadGivesTheFullLengthAndNoBody)
{
    const Reply reply = roundTrip(server().serverPort(), request("HEAD", "/resource/"));
    EXPECT_EQ(reply.status(), "HTTP/1.1 200 OK");
    // The length a GET would announce, 36 for the start page, even though no body follows.
    EXPECT_EQ(reply.header("Content-Length"), std::to_string(std::strlen(kStartPage)));
    EXPECT_EQ(reply.body(), "");
    EXPECT_EQ(reply.end, End::Closed);
}

TEST_F(ServerTest, LargeEntryArrivesWhole)
{
    const Reply reply = get("/resource/big.bin");
    EXPECT_EQ(reply.header("Content-Length"), std::to_string(3u << 20));
    // Compared inside EXPECT_TRUE so that a failure does not print two texts of 3 MiB each.
    EXPECT_TRUE(reply.body() == noise(3u << 20));
}

TEST_F(ServerTest, HeadersOfTheTwoServingModes)
{
    const Reply cacheable = get("/resource/", 1);
    EXPECT_EQ(cacheable.header("Expires"), "(none)");
    EXPECT_EQ(cacheable.header("Cache-Control"), "(none)");
    const std::time_t date = parseHttpDate(cacheable.header("Date"));
    // Allows for the time between the answer and this check. A missing or malformed date parses as
    // -1 and falls far outside the minute.
    EXPECT_LE(std::abs(std::time(nullptr) - date), 60);
    // The first match sits exactly where the status line ends, which makes Date the first header.
    EXPECT_EQ(cacheable.head().find("\r\nDate: "), cacheable.status().size());

    const Reply uncached = get("/resource/", 2);
    EXPECT_EQ(uncached.header("Cache-Control"), "no-cache");
    const std::time_t now = parseHttpDate(uncached.header("Date"));
    ASSERT_GT(now, 0);
    // Worked out from the Date of the same response and not from the clock, so the two match to
    // the second even if the test runs slowly.
    EXPECT_EQ(uncached.header("Expires"), httpDate(tenYearsEarlier(now)));
    // In "Sun, 06 Nov 1994 08:49:37 GMT" the year starts at offset 12. Subtracting 10 from it
    // checks the result without relying on tenYearsEarlier().
    EXPECT_EQ(uncached.header("Expires").substr(12, 4), std::to_string(std::stoi(uncached.header("Date").substr(12, 4)) - 10));
    // Header order as the program has always sent it.
    EXPECT_LT(uncached.head().find("Date:"), uncached.head().find("Expires:"));
    EXPECT_LT(uncached.head().find("Cache-Control:"), uncached.head().find("Content-Type:"));
}

TEST_F(ServerTest, PostIsAnsweredOnlyOnceTheWholeBodyArrived)
{
    RawClient client(server().serverPort());
    ASSERT_TRUE(client.connected());
    // Announces ten body bytes and sends five, so the request is still open although its header is
    // complete.
    client.send(request("POST", "/resource/", 1, "Content-Length: 10\r\n") + "12345");
    const RawClient::Reply early = client.read(300ms);
    EXPECT_EQ(early.bytes, "");
    // Silent and not Closed: the server has neither answered nor given up, it is waiting for the
    // other five bytes.
    EXPECT_EQ(early.end, End::Silent);
    client.send("67890");
    const RawClient::Reply reply = client.read();
    // A completed POST gets this bare response even for a target that GET serves. It is compared
    // whole, so an added header would fail the test.
    EXPECT_EQ(reply.bytes, "HTTP/1.1 404 Not Found\r\n\r\n");
    EXPECT_EQ(reply.end, End::Closed);
}

// Each row breaks one rule and keeps the others, so that a row fails if its own check is lost. The
// client sees the same thing in each case: no bytes and a closed connection.
TEST_F(ServerTest, RefusedRequestsAreClosedWithoutAResponse)
{
    const std::uint16_t port = server().serverPort();
    const std::string host = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
    const std::string secret = server().secret().headerLine() + "\r\n";
    std::string wrongSecret = secret;
    // The line ends in CR LF, so the third character from the end is the last digit of the secret.
    // Changing only that one keeps the length right and makes the comparison depend on the very
    // last character.
    wrongSecret[wrongSecret.size() - 3] = wrongSecret[wrongSecret.size() - 3] == '0' ? '1' : '0';
    const std::vector<std::pair<const char *, std::string>> rows = {
        {"no secret", "GET /resource/ HTTP/1.1\r\n" + host + "\r\n"},
        {"wrong secret", "GET /resource/ HTTP/1.1\r\n" + host + wrongSecret + "\r\n"},
        {"no host", "GET /resource/ HTTP/1.1\r\n" + secret + "\r\n"},
        {"host by name", "GET /resource/ HTTP/1.1\r\nHost: localhost:" + std::to_string(port) + "\r\n" + secret
                             + "\r\n"},
        {"rebound name", "GET /resource/ HTTP/1.1\r\nHost: attacker.example\r\n" + secret + "\r\n"},
        {"unknown method", "PUT /resource/ HTTP/1.1\r\n" + host + secret + "\r\n"},
        {"post without length", "POST /resource/ HTTP/1.1\r\n" + host + secret + "\r\n"},
        {"post body over the limit", "POST /resource/ HTTP/1.1\r\n" + host + secret + "Content-Length: "
                                         + std::to_string(ServerLimits::kMaxBodyBytes + 1) + "\r\n\r\n"},
        {"post without secret", "POST /resource/ HTTP/1.1\r\n" + host + "Content-Length: 1\r\n\r\nx"},
    };
    for (const auto &[label, text] : rows) {
        const Reply reply = roundTrip(port, text);
        EXPECT_EQ(reply.raw, "") << label;
        // Either Closed or Reset will do: closing a socket that still has unread bytes makes the
        // kernel send a reset, and a server that refuses early may leave some.
        EXPECT_NE(reply.end, End::Silent) << label;
    }
}

TEST_F(ServerTest, HeaderLimit)
{
    const std::uint16_t port = server().serverPort();
    // Drops the final two characters, the blank line, so that another header line can be added
    // behind the ones already there.
    const std::string start = request("GET", "/resource/").substr(0, request("GET", "/resource/").size() - 2);
    const std::string pad = "X-Pad: ";
    // The 4 stands for the line end and the blank line after the padding. With this fill the
    // header is exactly 65536 bytes, blank line included, and must pass; one more "a" makes 65537
    // and must be refused.
    const std::size_t fill = ServerLimits::kMaxHeaderBytes - start.size() - pad.size() - 4;
    const Reply fits = roundTrip(port, start + pad + std::string(fill, 'a') + "\r\n\r\n");
    EXPECT_EQ(fits.status(), "HTTP/1.1 200 OK");
    const Reply tooLarge = roundTrip(port, start + pad + std::string(fill + 1, 'a') + "\r\n\r\n");
    EXPECT_EQ(tooLarge.raw, "");
    EXPECT_NE(tooLarge.end, End::Silent);
    // A header that never ends is cut off at the limit, not buffered on.
    RawClient endless(port);
    endless.send(std::string(ServerLimits::kMaxHeaderBytes + 1, 'a'));
    const RawClient::Reply cut = endless.read();
    EXPECT_EQ(cut.bytes, "");
    EXPECT_NE(cut.end, End::Silent);
}

TEST_F(ServerTest, CurlFetchesWithTheSecretAndGetsAnEmptyReplyWithout)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString url = QStringLiteral("http://127.0.0.1:%1/RESOURCE/images/logo.gif").arg(server().serverPort());
    const QString out = dir.filePath(QStringLiteral("logo.gif"));
    QProcess curl;
    // The body goes to the file and -w prints only the status and type, so standard output can be
    // compared as a whole. curl must be installed on the machine running the tests.
    curl.start(QStringLiteral("curl"), {"-s", "-o", out, "-w", "%{http_code} %{content_type}", "-H",
                                        QString::fromStdString(server().secret().headerLine()), url});
    ASSERT_TRUE(curl.waitForFinished(20000));
    EXPECT_EQ(curl.exitCode(), 0);
    EXPECT_EQ(curl.readAllStandardOutput(), "200 image/gif");
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), logoBytes());

    QProcess refused;
    refused.start(QStringLiteral("curl"), {"-s", "-o", dir.filePath(QStringLiteral("none")), url});
    ASSERT_TRUE(refused.waitForFinished(20000));
    EXPECT_EQ(refused.exitCode(), 52); // curl: empty reply from server
}

TEST_F(ServerTest, RepeatedRequestsAreServedFromTheCache)
{
    // The cache is keyed by the entry's index in the archive. The lookup takes a forward slash
    // although the entry was added with a backslash.
    const int index = s_archives[1]->archive.find("images/logo.gif");
    ASSERT_GE(index, 0);
    const Reply first = get("/resource/images/logo.gif");
    // An earlier test may have fetched the logo already, so this first request need not be the one
    // that filled the cache. What matters is that the entry is there after it and that the second
    // request leaves it in place.
    const auto cached = server().cache().get(std::uint32_t(index));
    ASSERT_TRUE(cached);
    const Reply second = get("/resource/images/logo.gif");
    EXPECT_EQ(server().cache().get(std::uint32_t(index)), cached);
    EXPECT_EQ(first.body(), second.body());
    EXPECT_LE(server().cache().bytes(), server().cache().capacity());
}

TEST_F(ServerTest, PortDrawIsBoundedAndSkipsTakenPorts)
{
    // The two servers of this suite took acceptable candidates, skipping any
    // that other test processes held.
    PortDraw draw;
    // A new PortDraw is expected to give the same sequence the servers drew from, which is why
    // their ports can be looked up in this list. 64 acceptable candidates leave room for ports
    // that were taken when the servers started.
    std::vector<std::uint16_t> candidates;
    while (candidates.size() < 64) {
        const std::uint16_t p = draw.next();
        if (PortDraw::acceptable(p))
            candidates.push_back(p);
    }
    EXPECT_NE(server(1).serverPort(), server(2).serverPort());
    for (std::uint32_t mode : {1u, 2u})
        EXPECT_NE(std::find(candidates.begin(), candidates.end(), server(mode).serverPort()), candidates.end());

    // With two draws allowed and both candidates taken, starting fails. Other
    // test processes run servers too and may hold or release a candidate at any
    // moment, so this test holds each one itself unless somebody else does, and
    // tries again when a candidate was released between its check and the start.
    ContentServer::Options few;
    // Must agree with the number of ports held in each round below and with the "2 draws" expected
    // in the error text.
    few.maxPortAttempts = 2;
    bool refused = false;
    for (int round = 0; round < 10 && !refused; ++round) {
        // Lives for one round: the ports stay held while the bounded server tries to start and are
        // released before the next round takes them again.
        std::vector<std::unique_ptr<PortHolder>> held;
        for (std::size_t i = 0; i < 2; ++i) {
            // Ports of the suite's own servers are taken already. For the others a holder is made
            // without checking whether it got the port; if it did not, another process has it.
            if (candidates[i] != server(1).serverPort() && candidates[i] != server(2).serverPort())
                held.push_back(std::make_unique<PortHolder>(candidates[i]));
        }
        // Without a script function, since this server is only meant to fail at starting.
        ContentServer bounded(s_archives[1]->archive, nullptr, few);
        if (bounded.start())
            continue; // a candidate held by another process was just released
        refused = true;
        EXPECT_FALSE(bounded.isRunning());
        EXPECT_NE(bounded.errorString().find("2 draws"), std::string::npos) << bounded.errorString();
    }
    EXPECT_TRUE(refused) << "the first two candidates never were both taken";

    // With the default number of attempts the server gets past the ports already in use and finds
    // one of its own.
    ContentServer third(s_archives[1]->archive, nullptr);
    ASSERT_TRUE(third.start());
    EXPECT_NE(third.serverPort(), server(1).serverPort());
    EXPECT_NE(third.serverPort(), server(2).serverPort());
    EXPECT_TRUE(third.start()); // a second call reports the running server
}

TEST_F(ServerTest, ServerInfoFileIsPrivateAndComplete)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath(QStringLiteral("info")).toStdString();
    {
        // Leaves a file that is longer than the new content and readable by others. If the write
        // kept the old tail or the old permissions, the checks below would show it.
        QFile old(QString::fromStdString(path));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old and longer content that must go\n");
        old.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    }
    std::string error;
    ASSERT_TRUE(server().writeServerInfo(path, &error)) << error;
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(),
              std::to_string(server().serverPort()) + "\n" + server().secret().headerLine() + "\n");
    struct stat st{};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type and keeps the permission bits: read and write for the owner,
    // nothing for anybody else.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // No file of this name may be left beside the finished one.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path + ".part")));

    // The folder does not exist, so writing must fail and say why through `error`.
    EXPECT_FALSE(server().writeServerInfo(dir.filePath(QStringLiteral("no/such/folder/info")).toStdString(), &error));
    EXPECT_FALSE(error.empty());
}

TEST(ServerLimitsTest, SlowAndIdleClientsAreDropped)
{
    auto program = TestArchive::make(1, programFiles());
    ASSERT_TRUE(program);
    ContentServer::Options options;
    // Short enough to test, but three times the pause between the slow client's bytes.
    options.limits.requestTimeout = 300ms;
    ContentServer server(program->archive, nullptr, options);
    ASSERT_TRUE(server.start());

    RawClient idle(server.serverPort());
    RawClient slow(server.serverPort());
    ASSERT_TRUE(slow.send("GET /resource/ HTTP/1.1\r\n"));
    bool dropped = false;
    // A byte is sent about every 100 ms, well within the 300 ms limit. A server that restarted its
    // timer at each byte would keep this client through all 100 rounds, about ten seconds; one
    // that counts from accepting the connection drops it early. Failing to send counts as dropped
    // too, since the close may be noticed there first.
    for (int i = 0; i < 100 && !dropped; ++i) {
        // One byte at a time, never finishing the header.
        dropped = !slow.send("X") || slow.read(100ms).end != End::Silent;
    }
    EXPECT_TRUE(dropped);
    // This client has been connected since before the loop and has sent nothing, so its time ran
    // out as well.
    const RawClient::Reply idleReply = idle.read();
    EXPECT_EQ(idleReply.bytes, "");
    EXPECT_NE(idleReply.end, End::Silent);
}

TEST(ServerLimitsTest, ConnectionsBeyondTheCapAreClosedAtOnce)
{
    auto program = TestArchive::make(1, programFiles());
    ASSERT_TRUE(program);
    ContentServer::Options options;
    options.limits.maxConnections = 3;
    ContentServer server(program->archive, nullptr, options);
    ASSERT_TRUE(server.start());
    const std::string get = "GET /resource/ HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.serverPort())
                            + "\r\n" + server.secret().headerLine() + "\r\n\r\n";

    std::vector<std::unique_ptr<RawClient>> held;
    // These clients connect and send nothing, which is enough to occupy a place.
    for (int i = 0; i < 3; ++i)
        held.push_back(std::make_unique<RawClient>(server.serverPort()));
    // connect() succeeds as soon as the kernel has queued the connection, possibly before the
    // server has accepted it. Without this wait, of at most about five seconds, the fourth client
    // could arrive while fewer than three are counted.
    for (int i = 0; i < 500 && server.openConnections() < 3; ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(server.openConnections(), 3u);

    const Reply refused = roundTrip(server.serverPort(), get);
    EXPECT_EQ(refused.raw, "");
    EXPECT_NE(refused.end, End::Silent);
    // The held ones are still served.
    held[0]->send(get);
    EXPECT_EQ(held[0]->read().bytes.substr(0, 15), "HTTP/1.1 200 OK");

    // Closes the clients; the server notices in its own time, so the next request waits until
    // their places are free again.
    held.clear();
    for (int i = 0; i < 500 && server.openConnections() > 0; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(roundTrip(server.serverPort(), get).status(), "HTTP/1.1 200 OK");
}

TEST(ServerWorkersTest, ASlowScriptStallsNoOtherRequest)
{
    auto program = TestArchive::make(1, programFiles());
    ASSERT_TRUE(program);
    // The script function blocks on this until the test has made its other requests, so "slow"
    // does not depend on timing.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> calls{0};
    ContentServer::Options options;
    // With a single script thread, the one blocked call uses up all script capacity. File requests
    // answered meanwhile cannot depend on that thread.
    options.scriptThreads = 1;
    // The function captures `calls` and `released` by reference. Both are declared before the
    // server and so are destroyed after it. Returning the function's name gives the request below
    // the body "wait".
    ContentServer server(
        program->archive,
        [&](const std::string &, const std::string &function, const std::string &) -> std::optional<std::string> {
            ++calls;
            released.wait();
            return function;
        },
        options);
    ASSERT_TRUE(server.start());
    auto requestText = [&](const std::string &target) {
        return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.serverPort()) + "\r\n"
               + server.secret().headerLine() + "\r\n\r\n";
    };
    // Runs on its own thread because roundTrip() blocks until the answer comes. The longer quiet
    // time keeps the client from giving up while the script is held back.
    auto script = std::async(std::launch::async,
                             [&] { return roundTrip(server.serverPort(), requestText("/script/calc.js?wait"), 20000ms); });
    // Waits until the script is really running; otherwise the file requests might be answered
    // before it had started and prove nothing.
    for (int i = 0; i < 500 && calls == 0; ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(calls, 1);
    // Files, decoded or cached, come while the script still runs.
    EXPECT_EQ(roundTrip(server.serverPort(), requestText("/resource/big.bin")).header("Content-Length"),
              std::to_string(3u << 20));
    EXPECT_EQ(roundTrip(server.serverPort(), requestText("/resource/")).body(), kStartPage);
    // A wait of zero only asks for the state: the script request is still unanswered although both
    // files have come.
    EXPECT_EQ(script.wait_for(0ms), std::future_status::timeout);
    // Has to come before script.get(), which waits for the answer that this releases.
    release.set_value();
    EXPECT_EQ(script.get().body(), "wait");
}

int main(int argc, char **argv)
{
    // QProcess, used by the curl test, expects an application object.
    QCoreApplication app(argc, argv);
    // Must happen before the tests run, as several of them call .vbs scripts.
    lmf::vbscript::registerVBScriptEngine();
    ::testing::InitGoogleTest(&argc, argv);
    // Also runs the tests defined below, since they register themselves during static
    // initialisation, before main starts.
    return RUN_ALL_TESTS();
}

// Script calls start from nothing every time, whether the engine was made
// ready ahead, the text was parsed before, or the cache had to let it go.
TEST(EngineScriptsTest, NoStateCarriesFromOneCallToTheNext)
{
    // Both state scripts count in a global. Loading the text makes n 1 and the call makes it 2, so
    // a fresh start gives "v2" and "j2". The JavaScript keeps an n that already exists instead of
    // resetting it, so a reused global scope would show as a higher number. The broken scripts
    // stop in the middle of a function and must fail each time, including when their text has been
    // seen before.
    auto program = TestArchive::make(
        1, {{"state.vbs", "Dim n\r\nn = n + 1\r\nFunction Count(x)\r\n  n = n + 1\r\n  Count = x & n\r\nEnd Function\r\n"},
            {"state.js", "var n = (typeof n == 'undefined' ? 0 : n) + 1;\n"
                         "function count(x) { n = n + 1; return x + n; }\n"},
            {"broken.vbs", "Function Count(x\r\n"},
            {"broken.js", "function count(x) {\n"}});
    ASSERT_TRUE(program);
    struct Case
    {
        const char *name;
        std::size_t cacheBytes;
        bool prepare;
    };
    for (const Case &c : {Case{"default", EngineScripts::kDefaultCacheBytes, false},
                          Case{"prepared", EngineScripts::kDefaultCacheBytes, true},
                          Case{"cache of one entry", 200, true}}) {
        SCOPED_TRACE(c.name);
        const EngineScripts scripts(program->archive, lmf::scriptrunner::createRunnerExternal, c.cacheBytes);
        // Repeating the calls is the point: the later rounds may find text that was parsed before,
        // and must give the same results as the first.
        for (int i = 0; i < 3; ++i) {
            if (c.prepare)
                scripts.prepare();
            EXPECT_EQ(scripts.call("state.vbs", "Count", "v"), std::optional<std::string>("v2"));
            EXPECT_EQ(scripts.call("state.js", "count", "j"), std::optional<std::string>("j2"));
            EXPECT_EQ(scripts.call("broken.vbs", "Count", "v"), std::nullopt);
            EXPECT_EQ(scripts.call("broken.js", "count", "j"), std::nullopt);
            EXPECT_EQ(scripts.call("missing.vbs", "Count", "v"), std::nullopt);
        }
        // The archive has four scripts, and a missing one must not add an entry. The 200-byte
        // cache may keep at most two of them, and even there at least one stays.
        EXPECT_LE(scripts.cachedEntries(), c.cacheBytes == 200 ? 2u : 4u);
        EXPECT_GE(scripts.cachedEntries(), 1u);
        // Called on the thread that made the calls, while `scripts` still exists.
        scripts.releaseThread();
    }
}

// Threads share parsed programs; each call still gets a fresh engine.
TEST(EngineScriptsTest, ThreadsShareParsedProgramsSafely)
{
    // n starts empty, becomes 1, and "v" & 1 gives "v1"; the text run by Execute then appends "!"
    // to the same local object, giving "v1!". The script thus covers a class and text parsed
    // during the call besides the shared program. The JavaScript goes from 0 to 1 and gives "j1".
    auto program = TestArchive::make(
        1, {{"state.vbs", "Dim n\r\nClass Box\r\n  Public v\r\nEnd Class\r\n"
                          "Function Count(x)\r\n  Dim b\r\n  Set b = New Box\r\n  n = n + 1\r\n  b.v = x & n\r\n"
                          "  Execute \"b.v = b.v & \"\"!\"\"\"\r\n  Count = b.v\r\nEnd Function\r\n"},
            {"state.js", "var n = 0;\nfunction count(x) { n = n + 1; return x + n; }\n"}});
    ASSERT_TRUE(program);
    const EngineScripts scripts(program->archive, lmf::scriptrunner::createRunnerExternal);
    // Threads only count their successes here, and the test judges the sum once they are done.
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20; ++i) {
                scripts.prepare();
                // The comparison adds 1 when the result is right and 0 otherwise, a failed call
                // included.
                good += scripts.call("state.vbs", "Count", "v") == std::optional<std::string>("v1!");
                good += scripts.call("state.js", "count", "j") == std::optional<std::string>("j1");
            }
            // Once per thread, after that thread's last call.
            scripts.releaseThread();
        });
    }
    // All threads must have ended before the sum is read and `scripts`, which they use by
    // reference, is destroyed.
    for (std::thread &t : threads)
        t.join();
    // Three threads, 20 rounds, two calls each: 120 correct results, so a single wrong one fails
    // the test.
    EXPECT_EQ(good.load(), 3 * 20 * 2);
}
