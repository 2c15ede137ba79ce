#include "core/text/Sjis.h"

#include "support/TestUtil.h"
#include <QStringDecoder>
#include <gtest/gtest.h>


TEST(Sjis, EncodesWindowsFlavourNotStrictJis)
{
    // Windows-31J keeps 0x5C and 0x7E as backslash and tilde and holds the
    // NEC and IBM extensions.
    struct Case { const char* text; const char* hex; } cases[] = {
        {"a\\~", "615c7e"},
        {"①№", "87408782"},
        {"～", "8160"},
        {"ｱ", "b1"},
        {"表", "955c"},
        {"髙", "fbfc"},
        {"¥", "3f"},          // not in the code page: written as "?"
        {"\xF0\x9F\x98\x80", "3f"}, // one "?" for a surrogate pair
    };
    for (const auto& c : cases)
        EXPECT_EQ(SjisEncode(U(c.text)).toHex(), QByteArray(c.hex)) << c.text;
}

TEST(Sjis, RoundTripsEveryDoubleByteCode)
{
    // Every code the converter decodes encodes back to a code that decodes
    // to the same character (duplicates may choose the other code).
    int checked = 0;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead > 0x9F && lead < 0xE0)
            continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F)
                continue;
            const char b[2] = {char(lead), char(trail)};
            const QString s = SjisDecode(b, 2);
            if (s.size() != 1 || s[0] == QChar(0xFFFD) || s[0] == QChar(0x1A))
                continue;
            const QByteArray back = SjisEncode(s);
            ASSERT_EQ(back.size(), 2) << std::hex << lead << trail;
            EXPECT_EQ(SjisDecode(back), s);
            EXPECT_EQ(SjisCharWidth(s[0].unicode()), 2);
            ++checked;
        }
    }
    EXPECT_GT(checked, 7000);
}

TEST(Sjis, ByteWidthsMatchTheEncoder)
{
    // The width table must agree with what the encoder writes, for every
    // BMP character.
    for (char32_t c = 1; c < 0x10000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const QString s(QChar(static_cast<char16_t>(c)));
        ASSERT_EQ(SjisByteLen(s), SjisEncode(s).size()) << std::hex << unsigned(c);
    }
}

TEST(Sjis, CutsNeverSplitACharacter)
{
    const QString s = U("ab漢字cd"); // 8 bytes
    struct Case { int n; const char* left; const char* right; } cases[] = {
        {0, "", ""}, {1, "a", "d"}, {3, "ab", "cd"}, {4, "ab漢", "字cd"},
        {5, "ab漢", "字cd"}, {8, "ab漢字cd", "ab漢字cd"}, {20, "ab漢字cd", "ab漢字cd"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SjisLeft(s, c.n), U(c.left)) << c.n;
        EXPECT_EQ(SjisRight(s, c.n), U(c.right)) << c.n;
    }
    EXPECT_EQ(SjisFitRight(U("漢字"), 3), U(" 字"));
    EXPECT_EQ(SjisFitLeft(U("漢字"), 3), U("漢 "));
    EXPECT_EQ(SjisFitRight(U("12"), 4, QLatin1Char('0')), U("0012"));
    EXPECT_EQ(SjisMid(U("ab漢字cd"), 2, 2), U("漢"));
    EXPECT_EQ(SjisMid(U("ab漢字cd"), 3, 2), U("字"));
    EXPECT_EQ(SjisByteOffset(U("ab漢字cd"), 3), 4);
    EXPECT_EQ(SjisIndexOfByte(U("ab漢字cd"), 3), 2);
}

TEST(Sjis, FileLinesUseCrLf)
{
    const QByteArray f = SjisLinesToFile({U("あ"), U("b")});
    EXPECT_EQ(f.toHex(), QByteArray("82a00d0a620d0a"));
    EXPECT_EQ(SjisFileToLines(f), (QStringList{U("あ"), U("b")}));
    EXPECT_EQ(SjisFileToLines("a\nb\r\n\r\nc"), (QStringList{"a", "b", "", "c"}));
}
