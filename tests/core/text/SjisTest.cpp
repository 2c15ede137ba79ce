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

TEST(Sjis, SingleByteCodesReadAsWritten)
{
    // The converter alone swaps 0x1A, 0x1C and 0x7F; a file the program
    // writes must read back as written.
    for (int b = 0; b < 0x80; ++b) {
        const QString c{QChar(char16_t(b))};
        const QByteArray byte(1, char(b));
        EXPECT_EQ(SjisEncode(c), byte) << std::hex << b;
        EXPECT_EQ(SjisDecode(byte), c) << std::hex << b;
    }
    const QString line = U("7,a") + QChar(0x7F) + QChar(0x1A) + QChar(0x1C) + U("漢");
    EXPECT_EQ(SjisFileToLines(SjisLinesToFile({line})), QStringList{line});
}

TEST(Sjis, BytesFormingNoCharacterReadAsReplacement)
{
    const QString bad(QChar::ReplacementCharacter);
    struct Case { const char* hex; QString text; } cases[] = {
        {"a0", bad},                         // no character at all
        {"fd", bad},
        {"8120", bad + U(" ")},              // a lead byte, then no second byte of a code
        {"817f", bad + QChar(0x7F)},
        {"6181", U("a") + bad},              // a lead byte at the end
        {"8581", bad},                       // a code the code page leaves empty
        {"82a0b17f", U("あｱ") + QChar(0x7F)},
        {"815c", U("―")},                    // a second byte in the ASCII range
    };
    for (const auto& c : cases)
        EXPECT_EQ(SjisDecode(QByteArray::fromHex(c.hex)), c.text) << c.hex;

    // Whatever two bytes hold, they read the same between other text (a
    // space is never the second byte of a code) and nothing is lost.
    for (int a = 0; a < 0x100; ++a)
        for (int b = 0; b < 0x100; ++b) {
            const QByteArray pair = QByteArray(1, char(a)) + char(b);
            const QString s = SjisDecode(pair);
            ASSERT_TRUE(s.size() == 1 || s.size() == 2) << std::hex << a << ' ' << b;
            ASSERT_EQ(SjisDecode("x" + pair + " "), U("x") + s + U(" ")) << std::hex << a << ' ' << b;
        }
}
