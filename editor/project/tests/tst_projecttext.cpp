/*
 * Checks project text escaping in both directions, plus the parsing and formatting helpers in
 * projectRecords. A table of pairs goes through the encoder and the decoder, decode-only rows
 * cover ambiguous and malformed input, and long round trips look for characters on which the two
 * disagree. The helper tests then probe limits and refusals directly. The tests share no mutable
 * state, so their order does not matter.
 */
#include "projectrecords.h"
#include "projecttext.h"
#include "qstringprinter.h"

#include <gtest/gtest.h>

using namespace lmf::editor;

namespace {

struct EscapeRow
{
    const char *name;
    QString plain;
    QString escaped;
};

// Each row both ways: the writer's form and the reader taking it back.
const EscapeRow kEscapes[] = {
    {"frame id", "frame#Main_Heading_Text", "frame%35Main%95Heading%95Text"},
    {"font family with commas", "Arial, Helvetica, sans-serif", "Arial%44 Helvetica%44 sans%45serif"},
    {"punctuation", "#_,.\\()", "%35%95%44%46%92%40%41"},
    {"letters digits and spaces stay", "Ab 09 zZ", "Ab 09 zZ"},
    {"control codes keep two digits", QString(QChar(9)) + QChar(0), "%09%00"},
    {"codes above 122 take three digits", QStringLiteral("{~é"), "%123%126%233"},
    {"code page characters above 127", QStringLiteral("€ÿ"), "%128%255"},
    {"outside the code page", QStringLiteral("Ω"), "%u03A9"},
    {"outside the basic plane", QStringLiteral("a\U0001F600"), "a%uD83D%uDE00"},
    // Code 12 then "3" would read back as "%123" ("{"): the digit is escaped.
    {"two-digit code before a digit", QString(QChar(12)) + "3", "%12%51"},
    {"two-digit code before a harmless digit", QString(QChar(12)) + "2", "%122"},
    {"double quotes of a family", QStringLiteral("\"Times New Roman\""), "%34Times New Roman%34"},
    {"image path", QStringLiteral("demo_images\\logo.gif"), "demo%95images%92logo%46gif"},
    {"empty", QString(), QString()},
};

class Escaping : public ::testing::TestWithParam<EscapeRow>
{
};

TEST_P(Escaping, EncodesAndDecodesBack)
{
    const EscapeRow &row = GetParam();
    EXPECT_EQ(encodeProjectText(row.plain), row.escaped);
    EXPECT_EQ(decodeProjectText(row.escaped), row.plain);
}

INSTANTIATE_TEST_SUITE_P(Table, Escaping, ::testing::ValuesIn(kEscapes),
                         [](const auto &info) {
                             std::string name = info.param.name;
                             // GoogleTest accepts only letters, digits and underscores here, so
                             // "frame id" becomes "frame_id". Row names must still differ after
                             // this replacement, since duplicate test names are rejected.
                             for (char &c : name)
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

TEST(Unescaping, ReadsFilesWrittenOnWindows)
{
    // "%35123" cannot use 351, so it reads 35 ("#") and leaves "123". "%U03A9" consumes "U0",
    // which begins with no number and gives code 0, leaving "3A9"; "%u03a" has too few hex digits
    // and falls back the same way.
    const struct
    {
        QString escaped;
        QString plain;
    } rows[] = {
        // Two characters after "%", the number they begin with.
        {"%4A", QString(QChar(4))},
        {"%AB", QString(QChar(0)) + ""},
        {"50%", QStringLiteral("50") + QChar(0)},
        // Three digits only when they form a code from 123 to 255.
        {"%35123", "#123"},
        {"%1239", "{9"},
        {"%2567", QString(QChar(25)) + "67"},
        {"%256", QString(QChar(25)) + "6"},
        // An upper-case "U" is not the Unicode escape.
        {"%U03A9", QString(QChar(0)) + "3A9"},
        {"%u03a", QString(QChar(0)) + "3a"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(decodeProjectText(row.escaped), row.plain) << row.escaped.toStdString();
}

TEST(Unescaping, EveryCharacterSurvives)
{
    QString all;
    // Stops below the surrogates at 0xD800 but still covers the characters Windows-1252 keeps at
    // 128 to 159, such as the euro sign at 0x20AC, which must stay distinct from U+0080.
    for (int u = 0; u < 0x3000; ++u)
        all += QChar(char16_t(u));
    all += QStringLiteral("\U0001F600 1%2 12 3");
    EXPECT_EQ(decodeProjectText(encodeProjectText(all)), all);
    // Digits after every control code.
    for (int code = 0; code < 32; ++code) {
        // Codes 12 to 25 are the delicate ones: 12 before 3 to 9, 13 to 24 before any digit, and
        // 25 before 0 to 5 would read as one three-digit code.
        for (int digit = 0; digit < 10; ++digit) {
            const QString text = QString(QChar(code)) + QString::number(digit) + QString::number(digit);
            EXPECT_EQ(decodeProjectText(encodeProjectText(text)), text) << code << " " << digit;
        }
    }
}

TEST(ButtonsLine, OnlyCharactersOutsideTheCodePageAreEscaped)
{
    EXPECT_EQ(encodeOutsideWindows1252(QStringLiteral("black_glass")), "black_glass");
    EXPECT_EQ(encodeOutsideWindows1252(QStringLiteral("glänz Ω")), QStringLiteral("glänz %u03A9"));
    // Lower-case hex is accepted, and the incomplete "%u03" stays as text, where decodeProjectText
    // would turn its start into a NUL.
    EXPECT_EQ(decodeOutsideWindows1252(QStringLiteral("glänz %u03a9 %u03")), QStringLiteral("glänz Ω %u03"));
}

TEST(RecordHelpers, PositionNames)
{
    EXPECT_EQ(projectRecords::positionName(1), QString());
    EXPECT_EQ(projectRecords::positionName(2), "bodyId");
    EXPECT_EQ(projectRecords::positionName(3), "Main Heading Text");
    EXPECT_EQ(projectRecords::positionName(5), "Sub Heading Text");
    EXPECT_EQ(projectRecords::positionName(19), "Drop Down Menu");
    EXPECT_EQ(projectRecords::positionName(27), "User Defined Frame 8");
    EXPECT_EQ(projectRecords::positionName(28), QString());
}

TEST(RecordHelpers, WholeNumbersRoundToEvenAndKeepTheirRange)
{
    using projectRecords::wholeNumber;
    EXPECT_EQ(wholeNumber(" 15360 ", -32768, 32767), 15360);
    // Both halves are needed to tell the rule: rounding halves up would give 3 and 4, rounding to
    // even gives 2 and 4.
    EXPECT_EQ(wholeNumber("2.5", -32768, 32767), 2);
    EXPECT_EQ(wholeNumber("3.5", -32768, 32767), 4);
    EXPECT_EQ(wholeNumber("-32768", -32768, 32767), -32768);
    // One past the upper limit is refused, not clamped to 32767.
    EXPECT_FALSE(wholeNumber("32768", -32768, 32767));
    EXPECT_FALSE(wholeNumber("", -32768, 32767));
    EXPECT_FALSE(wholeNumber("12px", -32768, 32767));
    EXPECT_FALSE(wholeNumber("nan", -32768, 32767));
}

TEST(RecordHelpers, UnsafeIdsAndUserFrameNumbers)
{
    using namespace projectRecords;
    EXPECT_FALSE(isUnsafeFrameId("frame#Main_Heading_Text"));
    EXPECT_FALSE(isUnsafeFrameId(QStringLiteral("frame#Vue_Été")));
    // Quotes, markup characters and control characters are escaped where the
    // id is used; only a NUL, which the page would replace, is refused.
    for (const char *id : {"frame#a'b", "frame#a\"b", "frame#<img>", "frame#a&b", "frame#a\\b", "frame#a\tb"})
        EXPECT_FALSE(isUnsafeFrameId(QString::fromUtf8(id))) << id;
    // Kept out of the loop because fromUtf8 on a plain C string stops at the first NUL.
    EXPECT_TRUE(isUnsafeFrameId(QStringLiteral("frame#a") + QChar(0) + QStringLiteral("b")));
    EXPECT_EQ(userFrameNumber("frame#User_Defined_Frame_12"), 12);
    EXPECT_EQ(userFrameNumber("frame#user_defined_frame_9"), 9);
    // Digits must be present, run to the end of the id and fit: 99999999999 exceeds a 32-bit int.
    EXPECT_FALSE(userFrameNumber("frame#User_Defined_Frame_"));
    EXPECT_FALSE(userFrameNumber("frame#User_Defined_Frame_12a"));
    EXPECT_FALSE(userFrameNumber("frame#User_Defined_Frame_99999999999"));
    // An unbalanced quote would swallow the declarations after it: a CSS
    // string, then character references for the attribute.
    EXPECT_EQ(attributeText("a'b&c"), "&quot;a&#39;b&amp;c&quot;");
    // These apostrophes balance, so no outer quotes are added.
    EXPECT_EQ(attributeText("Arial, 'Times'"), "Arial, &#39;Times&#39;");
}

} // namespace
