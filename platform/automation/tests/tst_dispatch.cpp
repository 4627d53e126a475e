/*
 * Tests calls to objects by member name: lookup, default arguments, conversion, errors and
 * callbacks. Sample describes its members in a static InterfaceInfo table, where bind<> connects
 * an entry with a typed member function. The tests go in through call(), get(), put() or
 * invokeByName() and compare the returned Variant or the error number, and Sample's public fields
 * show which arguments arrived. SelfDefault implements Dispatch by hand, without a table, to build
 * chains of default values.
 */
#include "dispatch.h"
#include "variantprinter.h"

#include <gtest/gtest.h>

using namespace lmf::automation;

namespace {

// A small object declared the way the host's interfaces are: ids, kinds,
// optional parameters with defaults, typed member functions.
class Sample : public TableDispatch
{
public:
    // With no name given besides the table, typeName() falls back to the interface name "ISample".
    Sample() : TableDispatch(info()) {}

    // The table is built on first use and shared by all Sample objects. The ids are fixed numbers
    // that the tests check. Level has two entries with id 70, told apart by their kind, get or
    // put. An opt() without a default, such as callBack, arrives as a null pointer. Fail uses a
    // plain lambda, so an entry can do without bind<>.
    static const InterfaceInfo &info()
    {
        static const InterfaceInfo table(QStringLiteral("ISample"), QStringLiteral("{11111111-2222-3333-4444-555555555555}"), {
            propGet(1, QStringLiteral("KZA"), {}, VarType::Bool, bind<&Sample::kza>()),
            method(4, QStringLiteral("SetWindowRgn"),
                   {param(QStringLiteral("points"), VarType::String), opt(QStringLiteral("beClientPoints"), VarType::Bool, true)},
                   VarType::Bool, bind<&Sample::setWindowRgn>()),
            method(14, QStringLiteral("MessageBox"),
                   {param(QStringLiteral("txt"), VarType::String), opt(QStringLiteral("buttonType"), VarType::String, "ok"),
                    opt(QStringLiteral("iconType"), VarType::String, "information"),
                    opt(QStringLiteral("caption"), VarType::String, "CORVALIN")},
                   VarType::String, bind<&Sample::messageBox>()),
            method(48, QStringLiteral("Download"),
                   {param(QStringLiteral("url"), VarType::String), param(QStringLiteral("filePath"), VarType::String),
                    opt(QStringLiteral("callBack"), VarType::Object)},
                   VarType::Int32, bind<&Sample::download>()),
            propGet(67, QStringLiteral("argv"), {param(QStringLiteral("index"), VarType::Int32)}, VarType::String,
                    bind<&Sample::argv>()),
            propGet(70, QStringLiteral("Level"), {}, VarType::Int16, bind<&Sample::level>()),
            propPut(70, QStringLiteral("Level"), {param(QStringLiteral("value"), VarType::Int16)}, bind<&Sample::setLevel>()),
            method(71, QStringLiteral("Fail"), {}, VarType::Empty,
                   [](Dispatch &, std::span<const Variant>) -> Result<Variant> { return Error::vb(err::FileNotFound); }),
            method(72, QStringLiteral("Throws"), {param(QStringLiteral("n"), VarType::Int32)}, VarType::Int32,
                   bind<&Sample::throws>()),
        });
        return table;
    }

    bool kza() const { return true; }
    bool setWindowRgn(const QString &points, bool client)
    {
        // Keeps the converted arguments, so that a test can see both what arrived and whether the
        // member was reached at all.
        lastPoints = points;
        lastClient = client;
        return !points.isEmpty();
    }
    QString messageBox(const QString &txt, const QString &buttons, const QString &icon, const QString &caption)
    {
        // Joining the four texts lets one comparison show what each parameter received.
        return txt + u'|' + buttons + u'|' + icon + u'|' + caption;
    }
    // Returns the number of progress reports made, or -1 without a callback. If the callback lets
    // it run on, "done" takes the values 0, 50 and 100 and the result is 3.
    int32_t download(const QString &, const QString &, DispatchPtr callback)
    {
        if (!callback)
            return -1;
        int32_t calls = 0;
        for (int32_t done = 0; done <= 100; done += 50) {
            ++calls;
            auto r = callback->callDefault({Variant(done), Variant(int32_t(100))});
            // Stops when the callback returns something that converts to false. A callback that
            // fails, or whose result has no truth value, does not stop the loop.
            if (r.ok() && !r.value().toBool().valueOr(true))
                break;
        }
        return calls;
    }
    // Returning a Result lets the member report an error without throwing; bind<> passes either
    // outcome on to the caller.
    Result<QString> argv(int32_t index) const
    {
        if (index < 0)
            return Error::vb(err::SubscriptOutOfRange);
        return QStringLiteral("arg%1").arg(index);
    }
    int16_t level() const { return m_level; }
    void setLevel(int16_t v) { m_level = v; }
    int32_t throws(int32_t n)
    {
        // The table's invoke turns this exception into an error result. The check has to come
        // before the division, since dividing an integer by zero is undefined behaviour.
        if (n == 0)
            throw AutomationException{Error::vb(err::DivisionByZero)};
        return 100 / n;
    }

    QString lastPoints;
    bool lastClient = false;

private:
    int16_t m_level = 3;
};

TEST(Dispatch, NamesAreFoundIgnoringCaseWithTheirFixedIds)
{
    Sample s;
    struct Row
    {
        const char *name;
        std::optional<DispId> id;
    };
    // Case is ignored but blanks are not: "KZA " with a trailing blank is unknown. An empty name
    // finds nothing either, rather than the default member.
    const Row rows[] = {
        {"KZA", 1}, {"kza", 1}, {"setwindowrgn", 4}, {"SETWINDOWRGN", 4}, {"messageBox", 14},
        {"ARGV", 67}, {"level", 70}, {"Nope", std::nullopt}, {"", std::nullopt}, {"KZA ", std::nullopt},
    };
    for (const Row &row : rows)
        EXPECT_EQ(s.idOfName(QString::fromLatin1(row.name)), row.id) << row.name;
    // The get and put entries of id 70 are reported together as combined flags.
    EXPECT_EQ(s.memberKinds(70), InvokeFlags(PropertyGet | PropertyPut));
    EXPECT_EQ(s.memberKinds(4), InvokeFlags(Method));
    EXPECT_EQ(s.requiredParams(67, PropertyGet), 1);
    EXPECT_EQ(s.typeName(), QStringLiteral("ISample"));
    // The table gives no help texts, so these are made up from the kind and the name of the
    // member.
    EXPECT_EQ(Sample::info().find(1, PropertyGet)->helpText, QStringLiteral("property KZA"));
    EXPECT_EQ(Sample::info().find(4, Method)->helpText, QStringLiteral("method SetWindowRgn"));
}

TEST(Dispatch, OptionalParametersTakeTheirDefaults)
{
    Sample s;
    // One argument is given, so the other three parameters come from the table's defaults.
    EXPECT_EQ(s.call(QStringLiteral("MessageBox"), {Variant("hi")}).value(), Variant("hi|ok|information|CORVALIN"));
    EXPECT_EQ(s.call(QStringLiteral("MessageBox"), {Variant("hi"), Variant("yesno")}).value(),
              Variant("hi|yesno|information|CORVALIN"));
    // An omitted argument in the middle keeps its default too.
    EXPECT_EQ(s.call(QStringLiteral("MessageBox"), {Variant("hi"), Variant::missing(), Variant("question")}).value(),
              Variant("hi|ok|question|CORVALIN"));

    ASSERT_TRUE(s.call(QStringLiteral("SetWindowRgn"), {Variant("0,0")}).ok());
    EXPECT_TRUE(s.lastClient);
    // The number 0 converts to false and must win over the default, which is true.
    ASSERT_TRUE(s.call(QStringLiteral("SetWindowRgn"), {Variant("0,0"), Variant(int32_t(0))}).ok());
    EXPECT_FALSE(s.lastClient);

    // An optional object without default arrives as "no object".
    EXPECT_EQ(s.call(QStringLiteral("Download"), {Variant("u"), Variant("f")}).value(), Variant(int32_t(-1)));
}

TEST(Dispatch, ArgumentsAreConvertedToTheDeclaredTypes)
{
    Sample s;
    // A number where text is declared, text where a number is declared.
    ASSERT_TRUE(s.call(QStringLiteral("SetWindowRgn"), {Variant(12.5), Variant("True")}).ok());
    EXPECT_EQ(s.lastPoints, QStringLiteral("12.5"));
    EXPECT_EQ(s.call(QStringLiteral("argv"), {Variant("2")}).value(), Variant("arg2"));
    EXPECT_EQ(s.get(QStringLiteral("KZA")).value(), Variant(true));
    // True becomes -1 when read as a number, as is usual in Automation, and not 1.
    EXPECT_EQ(s.get(QStringLiteral("KZA")).value().toInt32().value(), -1);
}

TEST(Dispatch, BadCallsReportErrorsAndNeverReachTheMember)
{
    Sample s;
    struct Row
    {
        const char *what;
        QString name;
        InvokeFlags flags;
        std::vector<Variant> args;
        int error;
    };
    // Leaving a required argument out gives 450, but passing Variant::missing() in its place gives
    // 449. A put on KZA finds the name without a put entry, so it is 450 and not 438. The last
    // three rows do reach their member and check that its own error comes back unchanged.
    const Row rows[] = {
        {"unknown member", QStringLiteral("Nope"), Method, {}, err::NoSuchMember},
        {"too many arguments", QStringLiteral("KZA"), PropertyGet, {Variant(1)}, err::WrongArguments},
        {"required argument left out", QStringLiteral("MessageBox"), Method, {}, err::WrongArguments},
        {"required argument passed as missing", QStringLiteral("argv"), PropertyGet, {Variant::missing()}, err::ArgumentNotOptional},
        {"text that is no number", QStringLiteral("argv"), PropertyGet, {Variant("x")}, err::TypeMismatch},
        {"number where an object is declared", QStringLiteral("Download"), Method, {Variant("u"), Variant("f"), Variant(1)}, err::TypeMismatch},
        {"null as text", QStringLiteral("SetWindowRgn"), Method, {Variant::null()}, err::InvalidUseOfNull},
        {"put on a read-only property", QStringLiteral("KZA"), PropertyPut, {Variant(true)}, err::WrongArguments},
        {"member's own error", QStringLiteral("Fail"), Method, {}, err::FileNotFound},
        {"member's Result error", QStringLiteral("argv"), PropertyGet, {Variant(-1)}, err::SubscriptOutOfRange},
        {"member throws", QStringLiteral("Throws"), Method, {Variant(0)}, err::DivisionByZero},
    };
    for (const Row &row : rows) {
        const auto r = s.invokeByName(row.name, row.flags, row.args);
        ASSERT_FALSE(r.ok()) << row.what;
        EXPECT_EQ(r.error().vbNumber(), row.error) << row.what << ": " << r.error().description.toStdString();
        EXPECT_FALSE(r.error().description.isEmpty()) << row.what;
    }
    // The row that passes Null to SetWindowRgn must fail during conversion, before the member can
    // store anything.
    EXPECT_TRUE(s.lastPoints.isEmpty());
}

TEST(Dispatch, PropertyPutAndGetShareTheirId)
{
    Sample s;
    // The text "7" is converted to the declared Int16, and the name is matched in another case
    // than the table's.
    ASSERT_TRUE(s.put(QStringLiteral("LEVEL"), Variant("7")).ok());
    EXPECT_EQ(s.get(QStringLiteral("level")).value(), Variant(int16_t(7)));
    // 70000 is above 32767, the largest Int16, so the conversion fails and the setter is not
    // called. The last check confirms that the earlier 7 is still there.
    const auto overflow = s.put(QStringLiteral("Level"), Variant(70000));
    ASSERT_FALSE(overflow.ok());
    EXPECT_EQ(overflow.error().vbNumber(), err::Overflow);
    EXPECT_EQ(s.get(QStringLiteral("level")).value(), Variant(int16_t(7)));
}

TEST(Dispatch, NativeMemberCallsBackThroughTheDefaultMember)
{
    Sample s;
    std::vector<std::pair<int, int>> progress;
    // The lambda refers to the local vector, so the vector has to outlive the callback; it is
    // declared first for that reason to hold.
    auto callback = makeFunctionObject([&](std::span<const Variant> args) -> Result<Variant> {
        progress.emplace_back(args[0].toInt32().value(), args[1].toInt32().value());
        // After the first report the size is 1 and the result is true. After the second it is 2
        // and the result is false, so Download stops before 100 and returns 2.
        return Variant(progress.size() < 2); // cancel at the second report
    });
    EXPECT_EQ(s.call(QStringLiteral("Download"), {Variant("u"), Variant("f"), Variant(callback)}).value(), Variant(int32_t(2)));
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{0, 100}, {50, 100}}));
}

TEST(Dispatch, MethodOrPropertyCallPicksWhatTheMemberIs)
{
    // The caller cannot know whether a name is a method or a property with an argument, so it
    // passes both flags. argv has just a get entry and SetWindowRgn just a method entry, and both
    // must be found.
    Sample s;
    // obj.argv(1) in script asks for Method | PropertyGet.
    EXPECT_EQ(s.invokeByName(QStringLiteral("argv"), Method | PropertyGet, std::vector<Variant>{Variant(1)}).value(),
              Variant("arg1"));
    EXPECT_EQ(s.invokeByName(QStringLiteral("SetWindowRgn"), Method | PropertyGet, std::vector<Variant>{Variant("p")}).value(),
              Variant(true));
}

} // namespace

namespace {

// An object whose default value is itself, or another object a few steps on.
class SelfDefault : public Dispatch
{
public:
    // A negative count makes the object its own default value. Zero gives the text "end", and a
    // higher count gives a new object with one hop less.
    explicit SelfDefault(int hops) : m_hops(hops) {}
    // No member has a name, so the object can be reached through DispIdValue alone.
    std::optional<DispId> idOfName(const QString &) override { return std::nullopt; }
    Result<Variant> invoke(DispId id, InvokeFlags, std::span<const Variant>) override
    {
        if (id != DispIdValue)
            return Error::vb(err::NoSuchMember);
        // shared_from_this() needs an object that a shared_ptr already owns, so create these with
        // std::make_shared and not on the stack.
        if (m_hops < 0)
            return Variant(DispatchPtr(shared_from_this()));
        if (m_hops == 0)
            return Variant(QStringLiteral("end"));
        return Variant(DispatchPtr(std::make_shared<SelfDefault>(m_hops - 1)));
    }
    // Announces a readable default value; other ids have no kind at all.
    InvokeFlags memberKinds(DispId id) const override { return id == DispIdValue ? PropertyGet : 0; }

private:
    int m_hops;
};

} // namespace

// A default value that gives its own object again ended in a stack overflow.
TEST(Dispatch, DefaultValueChainsEndWithoutRecursion)
{
    // This object leads back to itself without end, so the conversions to text and to number must
    // give up with an error instead of following it for ever.
    const Variant itself(DispatchPtr(std::make_shared<SelfDefault>(-1)));
    auto text = itself.toString();
    ASSERT_FALSE(text.ok());
    EXPECT_EQ(text.error().vbNumber(), err::NoSuchMember);
    EXPECT_FALSE(itself.toDouble().ok());
    // The count runs 3, 2, 1, 0 over four objects, and the last one supplies "end". A finite chain
    // like this must still be followed to its value.
    const Variant chain(DispatchPtr(std::make_shared<SelfDefault>(3)));
    ASSERT_TRUE(chain.toString().ok());
    EXPECT_EQ(chain.toString().value(), QStringLiteral("end"));
}
