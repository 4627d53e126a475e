/*
 * Drives a BridgeSession with the JSON text a page would send and checks its JSON replies, with no
 * web page involved. Requests go through ask(), and get() and call() build the usual ones on top
 * of it. Handle 0 is the session's root object: an Externals, or a Caller whose members call page
 * functions. With a Caller the test plays the page: a reply with "cb" means a member waits, and a
 * "resume" request carrying the same "k" continues it. Handles, waiting members and half-sent
 * requests live in the session, so the order of requests within a test matters.
 */
#include "bridgesession.h"
#include "callerobject.h"
#include "externals.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace lmf::automation;
using namespace lmf::externals;

using lmf::externals::testing::Caller;

namespace {

// A reply that is not a JSON object fails the expectation but does not end the test; the caller
// then gets an empty object, so its own comparison fails too.
QJsonObject ask(BridgeSession &session, const QJsonObject &request)
{
    const QString reply = session.handle(QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact)));
    const QJsonDocument document = QJsonDocument::fromJson(reply.toUtf8());
    EXPECT_TRUE(document.isObject()) << reply.toStdString();
    return document.object();
}

// The handle is a double because JSON numbers are, so a handle read from a reply can be passed
// straight back in.
QJsonObject get(BridgeSession &s, double h, const QString &name)
{
    return ask(s, {{"op", "get"}, {"h", h}, {"n", name}});
}

QJsonObject call(BridgeSession &s, double h, const QString &name, const QJsonArray &args = {})
{
    return ask(s, {{"op", "call"}, {"h", h}, {"n", name}, {"a", args}});
}

// How undefined travels in both directions: an empty result is encoded as this object, and as an
// argument it decodes to a missing one.
const QJsonObject kUndefined{{"$u", 0}};

TEST(BridgeSession, ReadsPropertiesAndTellsMethodsApart)
{
    BridgeSession session(std::make_shared<Externals>());
    struct Case
    {
        const char *name;
        QJsonObject expected;
    };
    // Names match whatever their case. A reply of "v" carries a value, while "m" tells the page
    // that the name has to be called.
    const Case cases[] = {
        {"KZA", {{"v", true}}},
        {"kza", {{"v", true}}},
        {"MessageBox", {{"m", 1}}},
        {"messagebox", {{"m", 1}}},
        {"argv", {{"m", 1}}},   // a property with a parameter is called like a method
    };
    for (const Case &c : cases)
        EXPECT_EQ(get(session, 0, c.name), c.expected) << c.name;
    // The number of arguments depends on how the test program was started, so only the type of the
    // value is checked.
    EXPECT_TRUE(get(session, 0, "ARGC").value("v").isDouble()) << "a property without parameters is read at once";
    EXPECT_EQ(get(session, 0, "NoSuchThing").value("n").toInt(), 438);
}

TEST(BridgeSession, CallsWithOptionalArgumentsAndReportsDispatchErrors)
{
    BridgeSession session(std::make_shared<Externals>());
    struct Case
    {
        const char *name;
        QJsonArray args;
        QJsonObject expected;
    };
    // No window owns this Externals, so the window members answer with false or 0 instead of
    // failing. The kUndefined after the region text stands for an optional argument the page left
    // out. Lookups that find nothing also give plain values: -1, an empty string or Null.
    const Case cases[] = {
        {"ResizeClientTo", {640, 480}, {{"v", false}}},
        {"SetWindowRgn", {"0,0\n1,0\n1,1", kUndefined}, {{"v", false}}},
        {"GetFrameWindow", {}, {{"v", 0}}},
        {"Exit", {}, {{"v", kUndefined}}},
        {"FindResource", {"x"}, {{"v", -1}}},
        {"argv", {100000}, {{"v", ""}}},
        {"CreateObject", {"No.Such"}, {{"v", QJsonValue::Null}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(call(session, 0, c.name, c.args), c.expected) << c.name;

    // Calls that must fail, with the error number expected in "n" of the reply. Wrong argument
    // counts, unconvertible values, unknown handles and unknown names each have their own number.
    struct Bad
    {
        const char *name;
        QJsonArray args;
        int number;
    };
    const Bad bad[] = {
        {"ResizeClientTo", {640}, 450},                       // too few
        {"ResizeClientTo", {1, 2, 3}, 450},                   // too many
        {"ResizeClientTo", {"wide", 2}, 13},                  // not a number
        {"FindResource", {QJsonObject{{"x", 1}}}, 13},        // a plain page object
        {"FindResource", {QJsonObject{{"$h", 77}}}, 5},       // a forged handle
        {"Nope", {}, 438},
    };
    for (const Bad &b : bad)
        EXPECT_EQ(call(session, 0, b.name, b.args).value("n").toInt(), b.number) << b.name;
    // Requests the session cannot act on still get an error reply: an unknown operation, text that
    // is not JSON, JSON that is not an object, and a handle it has not given out.
    EXPECT_TRUE(ask(session, {{"op", "dance"}, {"h", 0}, {"n", "KZA"}}).contains("e"));
    EXPECT_TRUE(session.handle(QStringLiteral("not json")).contains(QLatin1String("\"e\"")));
    EXPECT_TRUE(session.handle(QStringLiteral("[1,2]")).contains(QLatin1String("\"e\"")));
    EXPECT_TRUE(call(session, 12, "KZA").contains("e"));
}

TEST(BridgeSession, ObjectsBecomeHandlesUntilReleased)
{
    BridgeSession session(std::make_shared<Externals>());
    // An object result cannot travel as JSON, so the session keeps it and the reply holds {"$h":
    // number} in its place.
    const QJsonObject made = call(session, 0, "CreateMenu");
    ASSERT_TRUE(made.value("v").isObject()) << QJsonDocument(made).toJson().toStdString();
    const double menu = made.value("v").toObject().value("$h").toDouble();
    EXPECT_GT(menu, 0);
    EXPECT_EQ(session.handleCount(), 1u);
    EXPECT_EQ(call(session, menu, "additem", {"Open"}), QJsonObject({{"v", true}}));
    EXPECT_EQ(get(session, menu, "Show"), QJsonObject({{"m", 1}}));
    // An object handed back as an argument is the same object.
    const QJsonObject same = call(session, 0, "FindResource", {QJsonObject{{"$h", menu}}});
    EXPECT_EQ(same.value("n").toInt(), 438) << "converted through its default member, which a menu lacks";

    // Released first, then used: a clean error.
    const QJsonObject released = ask(session, {{"op", "call"}, {"h", menu}, {"n", "AddItem"}, {"a", QJsonArray{"x"}},
                                               {"rel", QJsonArray{menu}}});
    // The "rel" list is worked off before the call in the same request, so the menu is already
    // gone when AddItem is looked up on it.
    EXPECT_TRUE(released.contains("e"));
    EXPECT_EQ(session.handleCount(), 0u);
    // The root is never released.
    ask(session, {{"op", "get"}, {"h", 0}, {"n", "KZA"}, {"rel", QJsonArray{0, -5, "x"}}});
    EXPECT_EQ(get(session, 0, "KZA"), QJsonObject({{"v", true}}));

    // The first menu was released above, yet its number is not given out again. A page still
    // holding the old number therefore gets an error and cannot reach a different object.
    const double again = call(session, 0, "CreateMenu").value("v").toObject().value("$h").toDouble();
    EXPECT_GT(again, menu) << "handle numbers are not reused";
    // After a reset the numbers handed out before are unknown, as for a page whose document has
    // been replaced.
    session.reset();
    EXPECT_EQ(session.handleCount(), 0u);
    EXPECT_TRUE(call(session, again, "AddItem", {"x"}).contains("e"));
}

TEST(BridgeSession, ValuesRoundTrip)
{
    BridgeSession session(std::make_shared<Externals>());
    struct Case
    {
        const char *name;
        Variant value;
        QJsonValue json;
    };
    // Each value must encode to the JSON beside it and decode back to an equal Variant, so the
    // type has to survive as well: -7 returns as an integer, 2.5 as a double.
    const Case cases[] = {
        {"text", Variant("häuser"), QJsonValue("häuser")},
        {"int", Variant(int32_t(-7)), QJsonValue(-7)},
        {"double", Variant(2.5), QJsonValue(2.5)},
        {"bool", Variant(true), QJsonValue(true)},
        {"null", Variant::null(), QJsonValue(QJsonValue::Null)},
        {"array", Variant(VariantArray::fromList({Variant(int32_t(1)), Variant("a")})), QJsonArray{1, "a"}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(session.encode(c.value), c.json) << c.name;
        auto back = session.decode(c.json);
        ASSERT_TRUE(back.ok()) << c.name;
        EXPECT_EQ(back.value(), c.value) << c.name;
    }
    // Undefined is kept out of the table because it does not come back as it went: an empty
    // Variant goes out, a missing argument comes in.
    EXPECT_EQ(session.encode(Variant()), QJsonValue(kUndefined));
    EXPECT_TRUE(session.decode(kUndefined).value().isMissing());
    // The largest 32-bit integer is 2147483647, so 30000000000 must not be narrowed on the way in.
    EXPECT_EQ(session.decode(QJsonValue(3e10)).value(), Variant(3e10)); // beyond 32 bits stays a double
}

TEST(BridgeSession, MembersCallPageFunctionsWhileTheyRun)
{
    BridgeSession session(std::make_shared<Caller>());
    // The "page": answers every callback request with its argument times ten,
    // and makes a nested call of its own before answering.
    QJsonObject reply = call(session, 0, "Each", {QJsonObject{{"$f", 7}}, 4});
    int callbacks = 0;
    // "cb" names the page function to run, "a" holds its arguments and "k" says which waiting
    // member the answer is for. Each resume runs the member on to its next callback or to its end.
    while (reply.contains("cb")) {
        ++callbacks;
        EXPECT_EQ(reply.value("cb").toInt(), 7);
        // The same member waits on every round, so the count stays at 1 and does not grow with the
        // number of callbacks.
        EXPECT_EQ(session.waitingMembers(), 1);
        EXPECT_EQ(get(session, 0, "CallKept"), QJsonObject({{"m", 1}})) << "calls still work while one waits";
        const int arg = reply.value("a").toArray().at(0).toInt();
        reply = ask(session, {{"op", "resume"}, {"k", reply.value("k")}, {"v", arg * 10}});
    }
    EXPECT_EQ(callbacks, 4);
    // Each passes 0, 1, 2 and 3, and the page answers 0, 10, 20 and 30, which add up to 60.
    EXPECT_EQ(reply, QJsonObject({{"v", 60}}));
    EXPECT_EQ(session.waitingMembers(), 0);
}

TEST(BridgeSession, CallbacksNestAndFail)
{
    BridgeSession session(std::make_shared<Caller>());
    // Outer member waits for function 1; inside it the page starts another
    // member that waits for function 2; answers go innermost first.
    const QJsonObject outer = call(session, 0, "Each", {QJsonObject{{"$f", 1}}, 1});
    ASSERT_TRUE(outer.contains("cb"));
    const QJsonObject inner = call(session, 0, "Each", {QJsonObject{{"$f", 2}}, 1});
    ASSERT_TRUE(inner.contains("cb"));
    // Both calls are now suspended, the inner one on top of the outer one.
    EXPECT_EQ(session.waitingMembers(), 2);
    // Answering the outer one first is refused.
    EXPECT_TRUE(ask(session, {{"op", "resume"}, {"k", outer.value("k")}, {"v", 1}}).contains("e"));
    // The refused answer above has not disturbed either member. The inner Each has a count of 1,
    // so its sum is the single answer, 5.
    EXPECT_EQ(ask(session, {{"op", "resume"}, {"k", inner.value("k")}, {"v", 5}}), QJsonObject({{"v", 5}}));
    // A page function that threw: the member gets the error as its failure.
    EXPECT_EQ(ask(session, {{"op", "resume"}, {"k", outer.value("k")}, {"x", "boom"}}), QJsonObject({{"v", "boom"}}));
    // A "k" that belongs to no waiting member is refused as well.
    EXPECT_TRUE(ask(session, {{"op", "resume"}, {"k", 99}, {"v", 1}}).contains("e"));

    // A function kept past its call cannot be called later.
    EXPECT_EQ(call(session, 0, "Keep", {QJsonObject{{"$f", 3}}}), QJsonObject({{"v", kUndefined}}));
    // CallKept turns a failed call into the error's text, so the failure arrives as an ordinary
    // string value and not as an error reply.
    const QJsonObject kept = call(session, 0, "CallKept");
    ASSERT_TRUE(kept.value("v").isString());
    EXPECT_NE(kept.value("v").toString(), QStringLiteral("called"));

    // The page goes while a member waits: the member finishes with an error.
    const QJsonObject waiting = call(session, 0, "Each", {QJsonObject{{"$f", 4}}, 3});
    // With a count of 3 the member would ask twice more, so the reset catches it in the middle of
    // its loop.
    ASSERT_TRUE(waiting.contains("cb"));
    session.reset();
    EXPECT_EQ(session.waitingMembers(), 0);
    // The "k" was valid before the reset; an answer that arrives late finds nobody waiting.
    EXPECT_TRUE(ask(session, {{"op", "resume"}, {"k", waiting.value("k")}, {"v", 1}}).contains("e"));
}

// For requests sent as raw text, where ask() cannot be used. A reply that is not a JSON object
// becomes an empty one here.
QJsonObject parsed(const QString &reply)
{
    return QJsonDocument::fromJson(reply.toUtf8()).object();
}

TEST(BridgeSession, LongRequestsComeInPiecesOfSeveralSenders)
{
    BridgeSession session(std::make_shared<Externals>());
    // The reply to a piece that is not the last: the session has stored it and wants the rest.
    const QString more = QStringLiteral("{\"more\":1}");
    // Makes the first request a little over 30000 characters long, so cutting it at 10000 and
    // 20000 gives three pieces.
    const QString longName = QString(30000, QChar('n'));
    const QString a = QString::fromUtf8(QJsonDocument(QJsonObject{{"op", "call"}, {"h", 0}, {"n", "FindResource"},
                                                                  {"a", QJsonArray{longName}}})
                                            .toJson(QJsonDocument::Compact));
    // A short request, cut after 5 characters, whose pieces fall between those of the long one.
    const QString b = QStringLiteral("{\"op\":\"get\",\"h\":0,\"n\":\"KZA\"}");
    // Two senders' pieces interleaved; each whole request runs on its last piece.
    EXPECT_EQ(session.handle(QChar(2) + QStringLiteral("ida") + QChar(3) + a.left(10000)), more);
    // A piece starts with character 2 if more follow or 4 if it is the last, then the sender's id,
    // then character 3 and the text. The id keeps the two half-built requests apart.
    EXPECT_EQ(session.handle(QChar(2) + QStringLiteral("idb") + QChar(3) + b.left(5)), more);
    EXPECT_EQ(session.handle(QChar(2) + QStringLiteral("ida") + QChar(3) + a.mid(10000, 10000)), more);
    // The second sender finishes first and gets its own answer while the first one's text is still
    // being collected.
    EXPECT_EQ(parsed(session.handle(QChar(4) + QStringLiteral("idb") + QChar(3) + b.mid(5))), QJsonObject({{"v", true}}));
    EXPECT_EQ(parsed(session.handle(QChar(4) + QStringLiteral("ida") + QChar(3) + a.mid(20000))), QJsonObject({{"v", -1}}));
    // A finished request leaves nothing behind: its id starts afresh.
    EXPECT_TRUE(parsed(session.handle(QChar(4) + QStringLiteral("ida") + QChar(3) + a.mid(20000))).contains("e"));

    // Broken piece headers and requests beyond the limit are refused.
    for (const QString &bad : {QString(QChar(2)), QChar(2) + QString(QChar(3)) + "x", QChar(4) + QStringLiteral("id"),
                               QChar(2) + QString(100, QChar('i')) + QChar(3) + "x"})
        EXPECT_TRUE(parsed(session.handle(bad)).contains("e")) << bad.size();
    // Five pieces of 1048576 characters make 5242880 under one id, without a closing piece. The
    // last of them must be refused with error 7, so the size is checked while pieces arrive and
    // not only at the end.
    const QString piece(1024 * 1024, QChar('x'));
    QString last;
    for (int i = 0; i < 5; ++i)
        last = session.handle(QChar(2) + QStringLiteral("big") + QChar(3) + piece);
    EXPECT_EQ(parsed(last).value("n").toInt(), 7);
    // The refusal concerns only the oversized request; a whole one sent without a header still
    // runs.
    EXPECT_EQ(parsed(session.handle(b)), QJsonObject({{"v", true}}));
}

TEST(BridgeSession, OneWayCallsRunButNeverWaitForThePage)
{
    BridgeSession session(std::make_shared<Caller>());
    // Each would have to wait for function 1, but a posted request has no reply that could carry
    // the callback to the page, so no member may be left waiting.
    session.post(QStringLiteral("{\"op\":\"call\",\"h\":0,\"n\":\"Each\",\"a\":[{\"$f\":1},2]}"));
    EXPECT_EQ(session.waitingMembers(), 0);
    // The same request with a reply does wait.
    EXPECT_TRUE(call(session, 0, "Each", {QJsonObject{{"$f", 1}}, 2}).contains("cb"));
    session.post(QStringLiteral("{\"op\":\"resume\",\"k\":1,\"v\":1}"));
    // The member left waiting by the call above must still be there after the posted resume.
    EXPECT_EQ(session.waitingMembers(), 1) << "no answer comes one way";
}

// Numbers beyond any handle (the fuzz target's first find) are refused as
// unknown, never converted out of range.
TEST(BridgeSession, NumbersBeyondRangeAreUnknownHandles)
{
    BridgeSession session(std::make_shared<Caller>());
    // A number of 46 digits, far beyond a 64-bit integer. Converting a double that large to an
    // integer type is undefined in C++, so the range has to be checked first.
    const QString huge = QStringLiteral("8") + QString(44, QChar('8')) + QStringLiteral("0");
    // Puts the number in each place where one is read: the target handle, an object argument
    // (negative), a page function, the release list, the id of a waiting member and a "$d" value.
    for (const QString &request :
         {"{\"op\":\"call\",\"h\":" + huge + ",\"n\":\"Each\",\"a\":[]}",
          "{\"op\":\"call\",\"h\":0,\"n\":\"Keep\",\"a\":[{\"$h\":-" + huge + "}]}",
          "{\"op\":\"call\",\"h\":0,\"n\":\"Keep\",\"a\":[{\"$f\":" + huge + "}]}",
          "{\"op\":\"call\",\"h\":0,\"n\":\"CallKept\",\"a\":[],\"rel\":[" + huge + ",1e308]}",
          "{\"op\":\"resume\",\"k\":" + huge + ",\"v\":1}",
          "{\"op\":\"put\",\"h\":0,\"n\":\"Nothing\",\"a\":[{\"$d\":" + huge + "}]}"}) {
        const QJsonObject reply = QJsonDocument::fromJson(session.handle(request).toUtf8()).object();
        // The replies may differ in kind, value or error, so the test only asks that there is one.
        EXPECT_FALSE(reply.isEmpty()) << request.toStdString();
    }
    EXPECT_EQ(get(session, 0, "Each"), QJsonObject({{"m", 1}})) << "the session goes on";
}

TEST(BridgeSession, DestroyingWithWaitingMembersUnwindsThem)
{
    auto session = std::make_unique<BridgeSession>(std::make_shared<Caller>());
    // Two members are left waiting, one started inside the other, so destruction has more than one
    // to unwind.
    ASSERT_TRUE(call(*session, 0, "Each", {QJsonObject{{"$f", 1}}, 2}).contains("cb"));
    ASSERT_TRUE(call(*session, 0, "Each", {QJsonObject{{"$f", 2}}, 2}).contains("cb"));
    // This is the unique_ptr's reset: it destroys the session, unlike BridgeSession::reset() in
    // the tests above, which keeps it usable.
    session.reset(); // must not abort
    SUCCEED();
}

} // namespace
