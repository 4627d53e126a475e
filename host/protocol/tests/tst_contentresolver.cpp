/*
 * Runs the resolver over a small in-memory archive and checks success, type and body of its
 * answers. The script side is a stub that records each request and echoes it back, so no script
 * engine is involved. The fixture is rebuilt for each test, which lets one of them damage the
 * archive's bytes without touching the others. The last test reads a reply through the device that
 * hands it to the browser.
 */
#include "contentresolver.h"
#include "replydevice.h"

#include "archivetestutil.h"

#include <gtest/gtest.h>

using namespace lmf::host;
using lmf::archive::ContentArchive;
using lmf::archive::MemoryResources;
using lmf::archive::testing::buildArchive;

namespace {

class ContentResolverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Several entries exist for one edge case each: "100%20.htm" has a literal escape in its
        // stored name, "empty.txt" has no bytes, and "latin.htm" holds 0xE9 alone, which is not
        // valid UTF-8.
        resources = buildArchive({{"start.htm", "<p>start</p>"},
                                  {"images\\logo.png", "PNGDATA"},
                                  {"my page.htm", "spaced"},
                                  {"100%20.htm", "literal escape"},
                                  {"data.unknownext", "raw"},
                                  {"empty.txt", ""},
                                  {"tools.vbs", "Function Greet(x)\nGreet = \"Hi \" & x\nEnd Function"},
                                  {"calc.js", "function f(x) { return x; }"},
                                  {"add.wasm", "wasm bytes"},
                                  {"mod.MJS", "export const x = 1;"},
                                  {"data.json", "{\"a\":\"caf\xc3\xa9\"}"},
                                  {"font.woff2", "wOF2"},
                                  {"latin.htm", "caf\xe9"}},
                                 0);
        ASSERT_TRUE(archive.open(resources)) << archive.errorString();
    }

    // The stub keeps a pointer to the fixture, so a resolver made here must not outlive the test.
    ContentResolver resolver()
    {
        return ContentResolver(archive, [this](const ScriptCallRequest &request) -> std::optional<QString> {
            calls.push_back(request);
            // Stands for a script that failed: no value at all.
            if (request.function == QLatin1String("Fail"))
                return std::nullopt;
            // A value that is present but empty. It differs from the failure above, yet the table
            // expects the request to fail as well.
            if (request.function == QLatin1String("Nothing"))
                return QString();
            // The echo makes the split of the query visible in the body: "?f&a&b" comes back as
            // "f(a&b)".
            return request.function + QLatin1Char('(') + request.argument + QLatin1Char(')');
        });
    }

    // Declared before the archive that is opened on it, so it is destroyed after the archive.
    MemoryResources resources;
    ContentArchive archive;
    std::vector<ScriptCallRequest> calls;
};

TEST_F(ContentResolverTest, AnswersAddressesAsTheSchemeDefinesThem)
{
    // Rows marked false leave type and body blank because they are not compared. In "//start.htm"
    // the kind is the empty text between the two slashes, so the request is refused.
    // "my%20page.htm" matches an entry only once the escape is decoded, while "100%20.htm" must be
    // found as it is written. In "?&x" the "&" stands at position 0, so the whole "&x" is the
    // function and the argument is empty.
    const struct
    {
        const char *url;
        bool ok;
        const char *type;
        const char *body;
    } cases[] = {
        {"kzap://application.svr/resource/", true, "text/html; charset=utf-8", "<p>start</p>"},
        {"kzap://application.svr/resource", true, "text/html; charset=utf-8", "<p>start</p>"},
        {"kzap://APPLICATION.SVR/Resource/images/logo.png", true, "image/png", "PNGDATA"},
        {"kzap://application.svr/RESOURCE/IMAGES\\LOGO.PNG", true, "image/png", "PNGDATA"},
        {"kzap://application.svr/resource/index.htm", false, "", ""}, // no default-document fallback
        {"kzap://application.svr/resource/default.html", false, "", ""},
        {"kzap://other/resource/", false, "", ""},
        {"kzap://application.svr/other/start.htm", false, "", ""},
        {"kzap://application.svr//start.htm", false, "", ""},
        {"kzap://application.svr/resource/my page.htm", true, "text/html; charset=utf-8", "spaced"},
        {"kzap://application.svr/resource/my%20page.htm", true, "text/html; charset=utf-8", "spaced"}, // the mend
        {"kzap://application.svr/resource/100%20.htm", true, "text/html; charset=utf-8", "literal escape"},
        {"kzap://application.svr/resource/data.unknownext", true, "text/html; charset=utf-8", "raw"}, // no type known
        {"kzap://application.svr/resource/empty.txt", false, "", ""},
        // Types web code needs, before the system's database; text types name
        // UTF-8 when the entry is UTF-8, and only then.
        {"kzap://application.svr/resource/add.wasm", true, "application/wasm", "wasm bytes"},
        {"kzap://application.svr/resource/mod.mjs", true, "text/javascript; charset=utf-8", "export const x = 1;"},
        {"kzap://application.svr/resource/data.json", true, "application/json; charset=utf-8", "{\"a\":\"caf\xc3\xa9\"}"},
        {"kzap://application.svr/resource/font.woff2", true, "font/woff2", "wOF2"},
        {"kzap://application.svr/resource/latin.htm", true, "text/html", "caf\xe9"},                  // nothing to deliver
        {"kzap://application.svr/script/tools.vbs?Greet&World", true, "text/html; charset=utf-8", "Greet(World)"},
        {"kzap://application.svr/script/TOOLS.VBS?Greet", true, "text/html; charset=utf-8", "Greet()"},
        {"kzap://application.svr/script/calc.js?f&a&b", true, "text/html; charset=utf-8", "f(a&b)"},
        {"kzap://application.svr/script/tools.vbs?Fail&x", false, "", ""},
        {"kzap://application.svr/script/tools.vbs?Nothing", false, "", ""}, // empty result
        {"kzap://application.svr/script/tools.vbs", false, "", ""},         // no function
        {"kzap://application.svr/script/tools.vbs?&x", true, "text/html; charset=utf-8", "&x()"},
        {"kzap://application.svr/script/missing.vbs?Greet", false, "", ""},
        {"kzap://application.svr/script/?Greet", false, "", ""},
    };
    for (const auto &c : cases) {
        const ContentReply reply = resolver().resolve(c.url);
        // Stops the table at the first wrong outcome, since type and body mean nothing when
        // success itself is not as expected.
        ASSERT_EQ(reply.ok, c.ok) << c.url << ": " << qPrintable(reply.error);
        if (!c.ok)
            continue;
        EXPECT_EQ(reply.mimeType, QByteArray(c.type)) << c.url;
        EXPECT_EQ(QByteArray(reply.data(), reply.size()), QByteArray(c.body)) << c.url;
    }
}

TEST_F(ContentResolverTest, HandsTheScriptItsEntryTextFunctionAndArgument)
{
    ASSERT_TRUE(resolver().resolve("kzap://application.svr/script/Tools.vbs?Greet&World").ok);
    // Must hold before calls[0] is read below.
    ASSERT_EQ(calls.size(), 1u);
    // The address says "Tools.vbs"; the script gets the name as the archive stores it.
    EXPECT_EQ(calls[0].scriptName, QStringLiteral("tools.vbs"));
    EXPECT_TRUE(calls[0].scriptText.startsWith(QStringLiteral("Function Greet")));
    EXPECT_EQ(calls[0].function, QStringLiteral("Greet"));
    EXPECT_EQ(calls[0].argument, QStringLiteral("World"));
}

TEST_F(ContentResolverTest, ADamagedEntryFailsOnlyItsOwnRequest)
{
    // Gives access to the archive's stored bytes. The archive is already open, so the damage has
    // to be noticed when the entry is requested, not by open().
    std::vector<std::uint8_t> *data = resources.get("BIN", ContentArchive::kDataResource);
    ASSERT_NE(data, nullptr);
    const auto logo = archive.entry(std::uint32_t(archive.find("images/logo.png")));
    ASSERT_TRUE(logo.has_value());
    // XOR with a non-zero value changes every stored byte of this entry and none outside its
    // range.
    for (std::uint32_t i = 0; i < logo->storedSize; ++i)
        (*data)[logo->offset + i] ^= 0x5A;
    EXPECT_FALSE(resolver().resolve("kzap://application.svr/resource/images/logo.png").ok);
    // Asked after the failure, so it also shows that the failed request left the archive usable.
    EXPECT_TRUE(resolver().resolve("kzap://application.svr/resource/").ok);
}

TEST_F(ContentResolverTest, ScriptRequestsFailWithoutAScriptCall)
{
    // An empty ScriptCall must make the request fail; calling an empty std::function would throw
    // instead.
    ContentResolver noScripts(archive, {});
    EXPECT_FALSE(noScripts.resolve("kzap://application.svr/script/tools.vbs?Greet").ok);
}

TEST(ReplyDevice, HandsTheBytesOutInPiecesThenReportsTheEnd)
{
    auto reply = std::make_shared<ContentReply>();
    reply->ok = true;
    reply->text = "0123456789";
    ReplyDevice device(reply);
    EXPECT_EQ(device.size(), 10);
    EXPECT_EQ(device.bytesAvailable(), 10);
    QByteArray collected;
    // Smaller than the content and no divisor of it: ten bytes arrive as 4, 4 and 2, so the last
    // read is a short one.
    char buffer[4];
    qint64 n = 0;
    while ((n = device.read(buffer, sizeof buffer)) > 0) {
        collected.append(buffer, n);
        EXPECT_EQ(device.bytesAvailable(), 10 - collected.size()) << "what is left, counted once";
    }
    EXPECT_EQ(collected, QByteArray("0123456789"));
    EXPECT_TRUE(device.atEnd());
    // At the end readData() has nothing left to count and gives -1, not 0.
    EXPECT_EQ(device.read(buffer, sizeof buffer), -1);
    // The engine may seek back and read again.
    ASSERT_TRUE(device.seek(8));
    // From position 8 of 10 only two bytes remain, although the buffer has room for four.
    EXPECT_EQ(device.read(buffer, sizeof buffer), 2);
}

} // namespace
