/*
 * Checks the rules the host window relies on as plain functions of their input, without opening a
 * window or loading a page: converting layout units, classifying and allowing context menus,
 * telling own addresses from foreign ones, and reading window calls and settings. Larger sets of
 * cases stand in tables of input and expected result, so a new case is usually one more row. The
 * tests don't depend on each other's order. The one piece of shared state is the help document,
 * which its test changes and puts back.
 */
#include "contextmenukind.h"
#include "dialogunits.h"
#include "hostpage.h"
#include "hostsettings.h"
#include "ownorigins.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace lmf::host;

namespace {

// Horizontal units are quarters of the base width and vertical ones eighths of the base height,
// rounded to the nearest pixel with halves going up: 246 × 16 / 8 = 492.
TEST(DialogUnits, TemplateUnitsBecomePixelsOfTheWindowFont)
{
    // Base units 7 × 16 (a common 9-point font at 96 DPI) and 6 × 13.
    const DialogUnits wide(7, 16);
    EXPECT_EQ(wide.x(418), 732); // 418 × 7 / 4 = 731.5, rounded
    EXPECT_EQ(wide.y(246), 492);
    EXPECT_EQ(wide.rect(0, 235, 418, 11), QRect(0, 470, 732, 22));
    EXPECT_EQ(wide.rect(0, 0, 418, 233), QRect(0, 0, 732, 466));
    const DialogUnits narrow(6, 13);
    EXPECT_EQ(narrow.y(235), 382); // 381.875
    EXPECT_EQ(narrow.y(233), 379); // 378.625
    // The gap between browser area and status line comes out of the rounding of both edges.
    EXPECT_EQ(narrow.y(235) - narrow.y(233), 3);
}

// The rows with several flags fix the precedence: a control beats everything else, and both a
// selection and a picture beat the link around them. No row sets a selection and a picture without
// a control.
TEST(ContextMenuKind, PlacesMapOntoTheLegacyNumbering)
{
    const struct
    {
        ContextMenuPlace place;
        ContextMenuKind kind;
    } cases[] = {
        {{false, false, false, false}, MenuDefault},
        {{false, false, false, true}, MenuImage},
        {{true, false, false, false}, MenuControl},
        {{true, true, true, true}, MenuControl},
        {{false, true, false, false}, MenuTextSelection},
        {{false, true, true, false}, MenuTextSelection},
        {{false, false, true, false}, MenuAnchor},
        {{false, false, true, true}, MenuImage}, // a linked picture
    };
    for (const auto &c : cases)
        EXPECT_EQ(contextMenuKind(c.place), c.kind);
}

TEST(ContextMenuKind, MaskBitsDecide)
{
    EXPECT_TRUE(contextMenuAllowed(0xFFFFFFFFu, MenuDefault));
    EXPECT_FALSE(contextMenuAllowed(0, MenuDefault));
    EXPECT_TRUE(contextMenuAllowed(1u << 5, MenuAnchor));
    EXPECT_FALSE(contextMenuAllowed(1u << 5, MenuImage));
    EXPECT_TRUE(contextMenuAllowed(1u << 1, 33)); // kind mod 32
    // A negative kind wraps round as well: -1 becomes bit 31. The plain % operator would give -1,
    // which is no valid shift.
    EXPECT_TRUE(contextMenuAllowed(1u << 31, -1));
}

// Scheme and host both have to match, and letter case in the host doesn't count. An explicit port
// makes the address foreign, while a missing path doesn't.
TEST(OwnOrigins, OnlyThePrivateSchemesHostIsOwnContent)
{
    const struct
    {
        const char *url;
        bool own;
    } cases[] = {
        {"kzap://application.svr/resource/", true},
        {"kzap://APPLICATION.SVR/resource/a.htm", true},
        {"kzap://application.svr", true},
        {"kzap://other/resource/", false},
        {"kzap://application.svr:81/resource/", false},
        {"http://application.svr/resource/", false},
        {"http://127.0.0.1/resource/", false},
        {"file:///tmp/a.htm", false},
        {"about:blank", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isOwnContent(QUrl(QString::fromLatin1(c.url))), c.own) << c.url;
}

// A call is the marker followed by a JSON array of a known name and up to two numbers; numbers
// left out read as 0. Without the marker even a well-formed array is refused.
TEST(HostPage, ReadsRedirectedWindowCalls)
{
    const QString m = HostPage::windowCallMarker();
    const struct
    {
        QString text;
        bool ok;
        const char *name;
        int a;
        int b;
    } cases[] = {
        {m + "[\"moveTo\",10,20]", true, "moveTo", 10, 20},
        {m + "[\"close\"]", true, "close", 0, 0},
        {m + "[\"resizeBy\",-5]", true, "resizeBy", -5, 0},
        {m + "[\"navigate\",1,2]", false, "", 0, 0},
        {m + "not json", false, "", 0, 0},
        {m + "[]", false, "", 0, 0},
        {"[\"moveTo\",1,2]", false, "", 0, 0},
    };
    for (const auto &c : cases) {
        QString name;
        // A value no row expects, so the zeros for "close" must have been written by the parser.
        int a = -99;
        int b = -99;
        ASSERT_EQ(HostPage::parseWindowCall(c.text, &name, &a, &b), c.ok) << qPrintable(c.text);
        if (!c.ok)
            continue;
        EXPECT_EQ(name.toStdString(), c.name);
        EXPECT_EQ(a, c.a);
        EXPECT_EQ(b, c.b);
    }
}

TEST(HostSettings, HelpDocumentLimitAndAddresses)
{
    // Kept to be put back below, because the setting outlives this test.
    const QString before = HostSettings::helpDocument();
    EXPECT_FALSE(before.isEmpty());
    // The limit is 260 characters: 261 are refused and leave the old document in place, 260 are
    // accepted, and so is an empty one.
    EXPECT_FALSE(HostSettings::setHelpDocument(QString(261, QLatin1Char('a'))));
    EXPECT_EQ(HostSettings::helpDocument(), before);
    EXPECT_TRUE(HostSettings::setHelpDocument(QString(260, QLatin1Char('a'))));
    EXPECT_TRUE(HostSettings::setHelpDocument(QString()));
    EXPECT_TRUE(HostSettings::helpDocument().isEmpty());
    EXPECT_TRUE(HostSettings::setHelpDocument(before));

    EXPECT_EQ(HostSettings::resolve(QStringLiteral("https://example.org/help")), QUrl("https://example.org/help"));
    EXPECT_EQ(HostSettings::resolve(QStringLiteral("/opt/app/help.htm")), QUrl("file:///opt/app/help.htm"));
    // A drive letter is no scheme; here it names a relative path no help folder holds.
    EXPECT_FALSE(HostSettings::resolve(QStringLiteral("C:\\help\\a.htm")).isValid());
    // A relative path: the first help folder that holds it, else nothing.
    const QUrl help = HostSettings::resolve(QStringLiteral("help\\corvalin\\index.htm"));
    // Whether a help folder holds this page depends on the build, so it is checked only when
    // found. Backslashes have become slashes by then.
    if (help.isValid()) {
        EXPECT_TRUE(help.path().endsWith(QStringLiteral("help/corvalin/index.htm")));
        EXPECT_TRUE(QFileInfo(help.toLocalFile()).isFile());
    }
    EXPECT_FALSE(HostSettings::resolve(QStringLiteral("no-such-folder\\none.htm")).isValid());
    EXPECT_FALSE(HostSettings::helpFolders().isEmpty());
    EXPECT_FALSE(HostSettings::resolve(QString()).isValid());
}

TEST(HostSettings, RemoteDebuggingOnlyOnALoopbackPort)
{
    const struct
    {
        const char *value;
        const char *address;
    } cases[] = {
        {"9222", "127.0.0.1:9222"}, {"1024", "127.0.0.1:1024"}, {"65535", "127.0.0.1:65535"},
        {"1", ""},  // the developer-tools window instead
        {"0", ""},   {"80", ""},   {"65536", ""}, {"-9222", ""}, {"92x2", ""}, {" 9222", ""}, {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HostSettings::remoteDebuggingAddress(c.value), QByteArray(c.address)) << c.value;
}

} // namespace
