#include "qstringprinter.h"
#include "windows1252.h"

#include <gtest/gtest.h>

using namespace lmf::editor;

TEST(Windows1252, EveryByteSurvivesDecodeAndEncode)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString text = fromWindows1252(all);
    ASSERT_EQ(text.size(), 256);
    bool lossless = false;
    EXPECT_EQ(toWindows1252(text, &lossless), all);
    EXPECT_TRUE(lossless);
    EXPECT_TRUE(isWindows1252(text));
}

TEST(Windows1252, MapsTheHighControlRangeToItsCharacters)
{
    const struct {
        unsigned char byte;
        char16_t character;
    } rows[] = {
        {0x80, u'\u20ac'}, {0x85, u'\u2026'}, {0x8A, u'\u0160'}, {0x91, u'\u2018'}, {0x93, u'\u201c'},
        {0x96, u'\u2013'}, {0x99, u'\u2122'}, {0x9F, u'\u0178'}, {0x81, u'\u0081'}, {0x9D, u'\u009d'},
        {0xA0, u'\u00a0'}, {0xE9, u'\u00e9'}, {0xFF, u'\u00ff'}, {0x41, u'A'},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(int(row.byte));
        EXPECT_EQ(fromWindows1252(QByteArray(1, static_cast<char>(row.byte))), QString(QChar(row.character)));
        EXPECT_EQ(toWindows1252(QString(QChar(row.character))), QByteArray(1, static_cast<char>(row.byte)));
    }
}

TEST(Windows1252, CharactersItCannotHoldBecomeOneQuestionMarkEach)
{
    const struct {
        const char16_t *text;
        const char *bytes;
    } rows[] = {
        {u"\u0080", "?"},                 // the C1 control whose byte is the euro sign
        {u"a\u4e2db", "a?b"},             // outside the code page
        {u"x\U0001F600y", "x?y"},         // outside the basic plane: one "?"
        {u"\xd800z", "?z"},               // an unpaired surrogate
    };
    for (const auto &row : rows) {
        const QString text = QString::fromUtf16(row.text);
        bool lossless = true;
        EXPECT_EQ(toWindows1252(text, &lossless), QByteArray(row.bytes)) << row.bytes;
        EXPECT_FALSE(lossless);
        EXPECT_FALSE(isWindows1252(text));
    }
}
