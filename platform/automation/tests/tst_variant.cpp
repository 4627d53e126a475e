/*
 * Checks the conversion rules of Variant, the element storage of VariantArray and the numbering of
 * Error. Most conversions are rows in one table: a parameterized test feeds each row to convertTo
 * and compares either the value or the runtime error number. The remaining tests build small
 * objects and arrays by hand, where one input and one output would not show the behaviour, such as
 * default members, copies that must stay independent, and resizing. A new conversion rule normally
 * needs just one more row.
 */
#include "dispatch.h"
#include "variant.h"
#include "variantprinter.h"

#include <gtest/gtest.h>

using namespace lmf::automation;

namespace {

// One conversion and its outcome. A row with a nonzero error leaves expected default-constructed,
// because the test returns before looking at it.
struct ConversionRow
{
    // Serves as the test name suffix and as the printed form of the row, so it must be unique and
    // use only letters, digits and underscores.
    const char *name;
    Variant input;
    VarType target;
    Variant expected; // ignored when error != 0
    int error = 0;    // classic runtime number expected instead
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// ConversionRow. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const ConversionRow &row, std::ostream *os)
{
    *os << row.name;
}

class VariantConversion : public ::testing::TestWithParam<ConversionRow>
{
};

TEST_P(VariantConversion, FollowsAutomationRules)
{
    const ConversionRow &row = GetParam();
    const auto result = row.input.convertTo(row.target);
    if (row.error) {
        // The streamed text is evaluated only when the assertion fails, that is when a value
        // exists, so value() is not called on an error result.
        ASSERT_FALSE(result.ok()) << "got " << result.value().debugText().toStdString();
        EXPECT_EQ(result.error().vbNumber(), row.error) << result.error().description.toStdString();
        return;
    }
    // ASSERT rather than EXPECT, because the lines below call value(), which needs a successful
    // result.
    ASSERT_TRUE(result.ok()) << result.error().description.toStdString();
    // Equality already requires equal types, but a separate check makes a type mix-up visible: a
    // Long 150 and a Double 150 have the same debug text.
    EXPECT_EQ(result.value().type(), row.expected.type());
    EXPECT_EQ(result.value(), row.expected) << "got " << result.value().debugText().toStdString() << ", want "
                                            << row.expected.debugText().toStdString();
}

// Expected values carry an exact type, hence the casts: int16_t(255) is an Integer and would not
// equal a Long 255. Currency inputs are given in ten-thousandths, so fromCurrency(12345) is
// 1.2345. Dates are day counts with the time as a fraction, so 46371.5 is noon on day 46371.
const ConversionRow kConversions[] = {
    // text to numbers
    {"TextToLong", Variant("12"), VarType::Int32, Variant(int32_t(12))},
    {"TextWithSpacesToLong", Variant("  -7 "), VarType::Int32, Variant(int32_t(-7))},
    {"TextDecimalToDouble", Variant("1.5e2"), VarType::Double, Variant(150.0)},
    {"TextDExponentToDouble", Variant("2D3"), VarType::Double, Variant(2000.0)},
    {"TextLeadingDotToDouble", Variant(".25"), VarType::Double, Variant(0.25)},
    {"HexTextToInteger", Variant("&HFF"), VarType::Int16, Variant(int16_t(255))},
    {"ShortHexIsSixteenBit", Variant("&HFFFF"), VarType::Int32, Variant(int32_t(-1))},
    {"OctalText", Variant("&O17"), VarType::Int32, Variant(int32_t(15))},
    {"WordToNumberMismatch", Variant("twelve"), VarType::Int32, {}, err::TypeMismatch},
    {"EmptyTextToNumberMismatch", Variant(""), VarType::Double, {}, err::TypeMismatch},
    {"TrailingJunkMismatch", Variant("12abc"), VarType::Int32, {}, err::TypeMismatch},
    {"BareExponentMismatch", Variant("1e"), VarType::Double, {}, err::TypeMismatch},
    // rounding and ranges
    {"HalfRoundsToEvenDown", Variant(2.5), VarType::Int32, Variant(int32_t(2))},
    {"HalfRoundsToEvenUp", Variant(3.5), VarType::Int32, Variant(int32_t(4))},
    {"NegativeHalf", Variant(-2.5), VarType::Int16, Variant(int16_t(-2))},
    {"IntegerOverflow", Variant(40000.0), VarType::Int16, {}, err::Overflow},
    {"LongOverflow", Variant("3000000000"), VarType::Int32, {}, err::Overflow},
    {"ByteOverflow", Variant(int32_t(-1)), VarType::Byte, {}, err::Overflow},
    {"UInt32FromText", Variant("4294967295"), VarType::UInt32, Variant(uint32_t(4294967295u))},
    // booleans
    {"TrueIsMinusOne", Variant(true), VarType::Int32, Variant(int32_t(-1))},
    {"FalseIsZero", Variant(false), VarType::Double, Variant(0.0)},
    {"TrueText", Variant(true), VarType::String, Variant("True")},
    {"TextTrueIgnoringCase", Variant("tRUE"), VarType::Bool, Variant(true)},
    {"TextNumberToBool", Variant("0"), VarType::Bool, Variant(false)},
    {"NonZeroToBool", Variant(0.1), VarType::Bool, Variant(true)},
    {"WordToBoolMismatch", Variant("yes"), VarType::Bool, {}, err::TypeMismatch},
    // numbers to text
    {"LongToText", Variant(int32_t(-42)), VarType::String, Variant("-42")},
    {"DoubleToText", Variant(0.1), VarType::String, Variant("0.1")},
    {"ThirdToText", Variant(1.0 / 3.0), VarType::String, Variant("0.333333333333333")},
    {"LargeDoubleToText", Variant(1e20), VarType::String, Variant("1E+20")},
    {"SmallDoubleToText", Variant(1.5e-7), VarType::String, Variant("1.5E-07")},
    {"SingleToText", Variant(0.1f), VarType::String, Variant("0.1")},
    {"CurrencyToText", Variant::fromCurrency(12345), VarType::String, Variant("1.2345")},
    {"CurrencyRounds", Variant(1.23456), VarType::Currency, Variant::fromCurrency(12346)},
    // empty and null
    {"EmptyToLong", Variant(), VarType::Int32, Variant(int32_t(0))},
    {"EmptyToText", Variant(), VarType::String, Variant("")},
    {"EmptyToBool", Variant(), VarType::Bool, Variant(false)},
    {"NullToText", Variant::null(), VarType::String, {}, err::InvalidUseOfNull},
    {"NullToLong", Variant::null(), VarType::Int32, {}, err::InvalidUseOfNull},
    {"NullToVariant", Variant::null(), VarType::Variant, Variant::null()},
    // dates
    {"DateToText", Variant::fromDate(46371.5), VarType::String, Variant("12/15/2026 12:00:00 PM")},
    {"DateOnlyAtMidnight", Variant::fromDate(46371.0), VarType::String, Variant("12/15/2026")},
    {"TimeOnlyOnDayZero", Variant::fromDate(0.25), VarType::String, Variant("6:00:00 AM")},
    {"TextToDate", Variant("12/15/2026 2:05:09 PM"), VarType::Date, Variant::fromDate(46371.0 + (14 * 3600 + 5 * 60 + 9) / 86400.0)},
    {"IsoTextToDate", Variant("2026-12-15"), VarType::Date, Variant::fromDate(46371.0)},
    {"DateToDouble", Variant::fromDate(2.75), VarType::Double, Variant(2.75)},
    {"BadDateText", Variant("32/13/2026"), VarType::Date, {}, err::TypeMismatch},
    // the same text rules as the script engines
    {"MonthNameAndHourText", Variant("March 5, 2021 3:00 PM"), VarType::Date, Variant::fromDate(44260.0 + 15 / 24.0)},
    {"ExponentDText", Variant("1D3"), VarType::Double, Variant(1000.0)},
    // objects and arrays
    {"NothingToText", Variant::nothing(), VarType::String, {}, err::ObjectVariableNotSet},
    {"TextToObject", Variant("x"), VarType::Object, {}, err::ObjectRequired},
    {"ArrayToText", Variant(VariantArray::fromList({Variant(1)})), VarType::String, {}, err::TypeMismatch},
};

INSTANTIATE_TEST_SUITE_P(Table, VariantConversion, ::testing::ValuesIn(kConversions),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Variant, ObjectConvertsThroughDefaultMember)
{
    // The function object answers its default member with the text "42". toInt32 must therefore
    // invoke the object first and then parse the text it gets back.
    auto withDefault = makeFunctionObject([](std::span<const Variant>) -> Result<Variant> { return Variant("42"); });
    EXPECT_EQ(Variant(withDefault).toInt32().value(), 42);
    EXPECT_EQ(Variant(withDefault).toString().value(), QStringLiteral("42"));

    // An object that refuses each invoke. The conversion must hand this error on unchanged instead
    // of replacing it with a type mismatch.
    struct NoDefault : Dispatch
    {
        std::optional<DispId> idOfName(const QString &) override { return std::nullopt; }
        Result<Variant> invoke(DispId, InvokeFlags, std::span<const Variant>) override
        {
            return Error::vb(err::NoSuchMember);
        }
    };
    const auto r = Variant(std::make_shared<NoDefault>()).toString();
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().vbNumber(), err::NoSuchMember);
}

TEST(Variant, MissingArgumentIsAnErrorValue)
{
    const Variant m = Variant::missing();
    EXPECT_TRUE(m.isMissing());
    EXPECT_EQ(m.type(), VarType::Error);
    // The Error type alone does not mean missing; the stored code must also be the "parameter not
    // found" one.
    EXPECT_FALSE(Variant::error(5).isMissing());
    EXPECT_FALSE(m.toString().ok());
}

TEST(Variant, StringLiteralIsTextNotBoolean)
{
    // A string literal decays to a pointer, which converts to bool more readily than to QString,
    // so this holds only while Variant has its own const char * constructor.
    EXPECT_EQ(Variant("abc").type(), VarType::String);
    EXPECT_EQ(static_cast<int>(VarType::Array), 8192);
    EXPECT_EQ(varTypeName(VarType::Int16), QStringLiteral("Integer"));
}

TEST(VariantArray, CopiesHaveValueSemantics)
{
    Variant a(VariantArray::fromList({Variant(1), Variant(2)}));
    // Both variants share one array after this copy. The arrayRef call below gives b its own
    // storage before the write, so a keeps its 1.
    Variant b = a;
    const int32_t zero = 0;
    *b.arrayRef().at({&zero, 1}) = Variant("changed");
    EXPECT_EQ(*a.arrayValue().at({&zero, 1}), Variant(int32_t(1)));
    EXPECT_EQ(*b.arrayValue().at({&zero, 1}), Variant("changed"));
}

TEST(VariantArray, MultiDimensionalIndexingAndBounds)
{
    // Each pair is lower bound and element count, not lower and upper: {1, 2} covers 1 to 2 and
    // {0, 3} covers 0 to 2, giving 2 * 3 = 6 elements.
    VariantArray a({{1, 2}, {0, 3}}); // (1 To 2, 0 To 2)
    EXPECT_EQ(a.size(), 6u);
    const int32_t idx[] = {2, 2};
    ASSERT_NE(a.at(idx), nullptr);
    *a.at(idx) = Variant(9);
    // Index (2, 2) lies at (2 - 1) + (2 - 0) * 2 = 5, the last of six.
    EXPECT_EQ(a.elements().back(), Variant(int32_t(9))); // first index fastest
    // The first index is below its lower bound of 1, although 0 would be a legal offset.
    const int32_t outside[] = {0, 0};
    EXPECT_EQ(a.at(outside), nullptr);
    const int32_t tooFew[] = {1};
    EXPECT_EQ(a.at(tooFew), nullptr);
    EXPECT_EQ(a.upperBound(0).value(), 2);
    // Dimensions are numbered from zero, so a two-dimensional array has only 0 and 1.
    EXPECT_FALSE(a.upperBound(2).ok());
}

TEST(VariantArray, RedimPreserveKeepsElementsAndChangesOnlyTheLastDimension)
{
    VariantArray a({{0, 2}, {0, 2}});
    const int32_t idx[] = {1, 1};
    *a.at(idx) = Variant("keep");
    // Element (1, 1) is at offset 1 + 1 * 2 = 3 before and after, since the first dimension keeps
    // its count of 2.
    ASSERT_TRUE(a.redim({{0, 2}, {0, 5}}, true).ok());
    EXPECT_EQ(*a.at(idx), Variant("keep"));
    EXPECT_EQ(a.size(), 10u);
    // Growing the first dimension from 2 to 3 would change the stride and move existing elements,
    // so it is refused.
    const auto bad = a.redim({{0, 3}, {0, 5}}, true);
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().vbNumber(), err::SubscriptOutOfRange);
    // Without preserve even the number of dimensions may change, and the old contents are dropped.
    ASSERT_TRUE(a.redim({{0, 1}}, false).ok());
    EXPECT_EQ(a.size(), 1u);
}

TEST(Error, RuntimeNumbersTravelInTheRuntimeFacility)
{
    const Error e = Error::vb(err::TypeMismatch);
    // The low 16 bits hold the runtime number, 0x000D = 13. The cast is needed because the top bit
    // makes the signed number negative.
    EXPECT_EQ(uint32_t(e.number), 0x800A000Du);
    EXPECT_EQ(e.vbNumber(), 13);
    EXPECT_EQ(e.description, QStringLiteral("Type mismatch"));
    EXPECT_EQ(Error::vb(9999).description, QStringLiteral("Unknown runtime error"));
}

} // namespace
