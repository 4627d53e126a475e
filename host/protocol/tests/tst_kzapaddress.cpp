/*
 * Checks the two splitting functions as plain text work, with no archive or engine. Each table
 * pairs an input with the parts expected from it, and a failed comparison prints the input, so a
 * broken row can be found without a debugger.
 */
#include "kzapaddress.h"

#include <gtest/gtest.h>

using namespace lmf::host;

namespace {

struct AddressCase
{
    const char *url;
    const char *host;
    const char *kind;
    const char *name;
    const char *query;
};

TEST(KzapAddress, SplitsAddressesIntoHostKindNameAndQuery)
{
    const AddressCase cases[] = {
        {"kzap://application.svr/resource/", "application.svr", "resource", "", ""},
        {"kzap://application.svr/resource", "application.svr", "resource", "", ""},
        {"kzap://APPLICATION.SVR/Resource/images/logo.gif", "APPLICATION.SVR", "Resource", "images/logo.gif", ""},
        {"kzap:\\\\application.svr\\resource\\images\\logo.gif", "application.svr", "resource", "images\\logo.gif", ""},
        {"kzap:///:/application.svr/resource/a.htm", "application.svr", "resource", "a.htm", ""},
        {"kzap://application.svr/script/tools.vbs?Greet&World", "application.svr", "script", "tools.vbs", "Greet&World"},
        {"kzap://application.svr/script/a.js?f&x?y", "application.svr", "script", "a.js", "f&x?y"},
        {"kzap://application.svr/script/a.js??f", "application.svr", "script", "a.js", "?f"},
        {"kzap:// application.svr /resource/ my page.htm ", "application.svr", "resource", "my page.htm", ""},
        {"kzap://other", "other", "", "", ""},
        {"no colon at all", "", "", "", ""},
        {"kzap:", "", "", "", ""},
        {"kzap://application.svr/resource/my%20page.htm", "application.svr", "resource", "my%20page.htm", ""},
    };
    for (const AddressCase &c : cases) {
        const KzapAddress address = parseKzapAddress(c.url);
        EXPECT_EQ(address.host, QByteArray(c.host)) << c.url;
        EXPECT_EQ(address.kind, QByteArray(c.kind)) << c.url;
        EXPECT_EQ(address.name, QByteArray(c.name)) << c.url;
        EXPECT_EQ(address.query, QByteArray(c.query)) << c.url;
    }
}

TEST(KzapAddress, SplitsScriptQueriesAtTheFirstAmpersand)
{
    // The position of the "&" counts before trimming. In " Greet &a&b" it is 7, which gives
    // "Greet" and "a&b"; in "  &x" it is 2, so the split happens and the function trims to
    // nothing.
    const struct
    {
        const char *query;
        const char *function;
        const char *argument;
    } cases[] = {
        {"Greet&World", "Greet", "World"},
        {"Greet", "Greet", ""},
        {" Greet &a&b", "Greet", "a&b"},
        {"&World", "&World", ""}, // an "&" at position 0 makes the whole query the name
        {"Greet&", "Greet", ""},
        {"", "", ""},
        {"  &x", "", "x"}, // trimmed to nothing: the call fails later
    };
    for (const auto &c : cases) {
        const ScriptQuery query = splitScriptQuery(c.query);
        EXPECT_EQ(query.function, QByteArray(c.function)) << c.query;
        EXPECT_EQ(query.argument, QByteArray(c.argument)) << c.query;
    }
}

} // namespace
