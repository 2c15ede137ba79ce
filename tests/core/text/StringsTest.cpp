/*
 * Tests string helpers that count bytes as Windows-31J does: one byte for ASCII and half-width
 * kana, two for kanji. Lengths, byte searches and cuts never split a character. Replacement,
 * mark-to-mark removal, blank handling, padding and character filters are tested alongside.
 */
#include "core/text/Strings.h"

#include "support/TestUtil.h"
#include <gtest/gtest.h>

TEST(Strings, ByteLengthAndFind)
{
    EXPECT_EQ(StrByteLen(U("aｱ漢")), 4);
    // StrFind returns a 1-based byte position, or 0 when nothing is found or the search text is
    // empty. For example, "x" after two kanji is at byte 5.
    struct Case { const char* sub; const char* s; int pos; } cases[] = {
        {"c", "abc", 3},
        {"字", "漢字x", 3},
        {"x", "漢字x", 5},
        {"\\", "表", 0},        // 0x5C only as the trail byte of a kanji
        {"\\", "表\\", 3},
        {"", "abc", 0},
        {"a", "", 0},
        {"z", "abc", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrFind(U(c.sub), U(c.s)), c.pos) << c.sub << " in " << c.s;
    // "b" placed after an embedded NUL is not found.
    EXPECT_EQ(StrFind(U("b"), QString(QStringLiteral("a")) + QChar(0) + QStringLiteral("b")), 0);
}

TEST(Strings, LeftAndRightByBytes)
{
    EXPECT_EQ(StrRightN(U("abc"), 5), U("abc"));
    EXPECT_EQ(StrRightN(U("abc"), 0), U(""));
    EXPECT_EQ(StrRightN(U(""), 3), U(""));
    // A negative count yields the empty text.
    EXPECT_EQ(StrLeftN(U("abc"), -1), U(""));
    // Three bytes of "漢字" keep one kanji, since the second would be split.
    EXPECT_EQ(StrLeftN(U("漢字"), 3), U("漢"));
    EXPECT_EQ(StrRightN(U("漢字"), 3), U("字"));
}

TEST(Strings, DeleteBetweenStripsTags)
{
    // Each span from a start mark to the next end mark goes. An unmatched start or a lone end mark
    // stays, and an empty start mark changes nothing.
    struct Case { const char* s; const char* a; const char* b; const char* out; } cases[] = {
        {"a>b<i>c</i>", "<", ">", "a>bc"},
        {"x<y", "<", ">", "x<y"},
        {"", "<", ">", ""},
        {"<TD class=x>漢字</TD>", "<", ">", "漢字"},
        {"aab>b>", "ab", ">", ""},    // a removal that forms a new start mark
        {"a<b", "", ">", "a<b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeleteBetween(U(c.s), U(c.a), U(c.b)), U(c.out)) << c.s;
}

TEST(Strings, ReplaceAllRepeatsUntilStableAndAlwaysEnds)
{
    // Passes repeat until the text stops changing, so five blanks collapse to one. When New holds
    // Old, only one pass runs.
    struct Case { const char* s; const char* o; const char* n; const char* out; } cases[] = {
        {"a     b", "  ", " ", "a b"},
        {"xaaay", "aa", "a", "xay"},
        {"表\\x\\", "\\", "", "表x"},   // the kanji's trail byte is not a backslash
        {"abc", "b", "b", "abc"},        // New equal to Old: one pass
        {"abc", "b", "bb", "abbc"},      // New holding Old: one pass, never endless
        {"abc", "", "x", "abc"},
        {"abc", "z", "x", "abc"},
        {"ab", "a", "A", "Ab"},          // case-sensitive
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceAll(U(c.s), U(c.o), U(c.n)), U(c.out)) << c.s;
}

TEST(Strings, SpacesAndTrimming)
{
    const QString zen(QChar(0x3000));
    EXPECT_EQ(RemoveAllSpaces(U(" a b") + zen + U("c ")), U("abc"));
    // Trailing ASCII and full-width blanks go. Inner ASCII blanks pair up from the left into one
    // U+3000 each, and an odd one stays.
    EXPECT_EQ(TrimRightZen(U("ab") + zen + U("  ")), U("ab"));
    EXPECT_EQ(TrimRightZen(U("a  b")), U("a") + zen + U("b"));
    EXPECT_EQ(TrimRightZen(U("a   b")), U("a") + zen + U(" b"));
    EXPECT_EQ(TrimRightZen(U("ab\t")), U("ab\t")); // neither blank kind: unchanged
    EXPECT_EQ(TrimBoth(U("\t a \r\n")), U("a"));
}

TEST(Strings, PaddingAndFilters)
{
    // Width is in bytes, and longer text keeps its rightmost bytes. Both pad on the left and
    // upper-case ASCII letters, and width 0 keeps the text whole.
    struct Case { const char* s; int w; const char* zero; const char* upper; } cases[] = {
        {"12345", 4, "2345", "2345"},
        {"7", 2, "07", " 7"},
        {"ab", 4, "00AB", "  AB"},
        {"ab", 0, "AB", "AB"},
        {"漢字", 3, "0字", " 字"},   // never half a character: filled instead
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PadLeftZero(U(c.s), c.w), U(c.zero)) << c.s;
        EXPECT_EQ(PadLeftUpper(U(c.s), c.w), U(c.upper)) << c.s;
    }
    EXPECT_EQ(PadLeftChar(QLatin1Char('*'), U("ab"), 4), U("**ab"));
    // PadLeftChar never shortens, unlike the zero and blank padders.
    EXPECT_EQ(PadLeftChar(QLatin1Char('*'), U("abcde"), 4), U("abcde"));
    // Upper-casing is per character: full-width letters and kana stay.
    EXPECT_EQ(UpperAscii(U("aｂ表z")), U("Aｂ表Z"));

    // Digits, "-" and "." are kept. The second argument removes listed characters from that set.
    EXPECT_EQ(KeepNumeric(U("1-2.3x")), U("1-2.3"));
    EXPECT_EQ(KeepNumeric(U("1-2.3x"), U("-")), U("12.3"));
    EXPECT_EQ(KeepNumeric(U("1-2.3x"), U("2")), U("1-2.3")); // a digit drops nothing
    // Only ASCII letters survive, less those listed, so "ｃ" and "表" go too.
    EXPECT_EQ(KeepLetters(U("a1B表ｃz"), U("z")), U("aB"));
}
