/*
 * Checks the text helpers against fixed input and output tables, running each table through one
 * EXPECT that prints its input when it fails. Lengths, positions and cuts are counted in Shift-JIS
 * bytes, so a kanji takes two bytes and a half-width kana one. Other tests cover padding,
 * filtering, number parsing, colour names, column widths, key indexes, full-width to half-width
 * conversion and UTF-8 decoding.
 */
#include "core/base/Errors.h"
#include "core/text/Sjis.h"
#include "core/text/TextUtil.h"

#include "support/TestUtil.h"
#include <QKeySequence>
#include <gtest/gtest.h>

TEST(TextUtil, ByteLengthAndFind)
{
    // Shift-JIS byte count: a and ｱ take one byte each and 漢 takes two, so 1+1+2 = 4.
    EXPECT_EQ(StrByteLen(U("aｱ漢")), 4);
    // Positions are 1-based byte offsets and 0 means not found; 字 starts at 3 because 漢 fills
    // bytes 1 and 2. An empty needle or an empty haystack gives 0.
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
    // A NUL character ends the searched text, so the b after it is not found.
    EXPECT_EQ(StrFind(U("b"), QString(QStringLiteral("a")) + QChar(0) + QStringLiteral("b")), 0);
}

TEST(TextUtil, LeftAndRightByBytes)
{
    // A byte count beyond the length returns the whole text, while a zero or negative count or
    // empty input returns empty.
    EXPECT_EQ(StrRightN(U("abc"), 5), U("abc"));
    EXPECT_EQ(StrRightN(U("abc"), 0), U(""));
    EXPECT_EQ(StrRightN(U(""), 3), U(""));
    EXPECT_EQ(StrLeftN(U("abc"), -1), U(""));
    // Cuts never split a double-byte character: three bytes from the left hold only 漢, and three
    // from the right hold only 字.
    EXPECT_EQ(StrLeftN(U("漢字"), 3), U("漢"));
    EXPECT_EQ(StrRightN(U("漢字"), 3), U("字"));
}

TEST(TextUtil, DeleteBetweenStripsTags)
{
    // Every span from start mark a through end mark b is removed. An end mark with no start before
    // it, or a start with no end after it, stays, and an empty start mark leaves the text
    // unchanged. In aab>b>, removing ab> leaves ab>, which is then removed too.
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

TEST(TextUtil, ReplaceAllRepeatsUntilStableAndAlwaysEnds)
{
    // Replacement repeats until the text stops changing, so five blanks shrink to one. When New
    // equals or contains Old, only one pass runs. An empty or absent Old returns the input.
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

TEST(TextUtil, SpacesAndTrimming)
{
    // U+3000 is the full-width space.
    const QString zen(QChar(0x3000));
    // Both ASCII and full-width spaces are removed wherever they are.
    EXPECT_EQ(RemoveAllSpaces(U(" a b") + zen + U("c ")), U("abc"));
    EXPECT_EQ(TrimRightZen(U("ab") + zen + U("  ")), U("ab"));
    // Trailing blanks of either kind go, and each pair of ASCII spaces inside becomes one
    // full-width space; in a   b the odd third space is kept.
    EXPECT_EQ(TrimRightZen(U("a  b")), U("a") + zen + U("b"));
    EXPECT_EQ(TrimRightZen(U("a   b")), U("a") + zen + U(" b"));
    EXPECT_EQ(TrimRightZen(U("ab\t")), U("ab\t")); // neither blank kind: unchanged
    EXPECT_EQ(TrimBoth(U("\t a \r\n")), U("a"));
}

TEST(TextUtil, PaddingAndFilters)
{
    // zero pads with 0, while upper pads with spaces and upper-cases. Text longer than the width
    // keeps its rightmost w bytes, so 12345 at 4 gives 2345, and width 0 pads nothing.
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
    // Unlike PadLeftZero, PadLeftChar leaves text that is longer than the width whole.
    EXPECT_EQ(PadLeftChar(QLatin1Char('*'), U("abcde"), 4), U("abcde"));
    // Upper-casing is per character: full-width letters and kana stay.
    EXPECT_EQ(UpperAscii(U("aｂ表z")), U("Aｂ表Z"));

    // By default digits, minus and point are kept; the second argument names characters to drop as
    // well.
    EXPECT_EQ(KeepNumeric(U("1-2.3x")), U("1-2.3"));
    EXPECT_EQ(KeepNumeric(U("1-2.3x"), U("-")), U("12.3"));
    EXPECT_EQ(KeepNumeric(U("1-2.3x"), U("2")), U("1-2.3")); // a digit drops nothing
    // Only ASCII letters survive: the digit, 表 and the full-width ｃ go, and z goes because it is
    // listed.
    EXPECT_EQ(KeepLetters(U("a1B表ｃz"), U("z")), U("aB"));
}

TEST(TextUtil, FloatsAndIntegers)
{
    // Blank, non-numeric or doubly pointed text gives the default. Commas are dropped, trailing
    // text such as 円 is ignored, and exponents and a leading point parse.
    struct Case { const char* s; double def; double out; } cases[] = {
        {"  ", 7, 7}, {"abc", 7, 7}, {"1,234.5", 0, 1234.5}, {"12円", 0, 12},
        {" -3.5e2 ", 0, -350}, {"1.2.3", 9, 9}, {".5", 0, 0.5},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(StrToFloatDefEx(U(c.s), c.def), c.out) << c.s;

    // Truncates toward zero. The largest int passes, while 3e9, which is past it, throws
    // ConversionError with a message ending in the fixed phrase.
    EXPECT_EQ(FloatToIntText(-3.9), -3);
    EXPECT_EQ(FloatToIntText(2147483647.0), 2147483647);
    EXPECT_THROW(FloatToIntText(3e9), ConversionError);
    try {
        FloatToIntText(1e10);
    } catch (const ConversionError& e) {
        EXPECT_TRUE(e.message().endsWith(U("' は整数ではありません")));
    }
    // Digits are cut, not rounded: pi's eleventh decimal is 8, yet the tenth stays 5. Zero
    // decimals give 3, and a large count gives full double precision.
    EXPECT_DOUBLE_EQ(PiValue(10), 3.1415926535);
    EXPECT_DOUBLE_EQ(PiValue(0), 3.0);
    EXPECT_DOUBLE_EQ(PiValue(99), 3.14159265358979323846);
}

TEST(TextUtil, ColourNames)
{
    // A cl name, a $ hex value and a decimal number pass through unchanged; any other text, empty
    // included, gives the fallback.
    EXPECT_EQ(CheckColorName(U("clBlack"), U("clWindow")), U("clBlack"));
    EXPECT_EQ(CheckColorName(U("$00DBDBDB"), U("clWindow")), U("$00DBDBDB"));
    EXPECT_EQ(CheckColorName(U("12345"), U("clWindow")), U("12345"));
    EXPECT_EQ(CheckColorName(U("purple-ish"), U("clWindow")), U("clWindow"));
    EXPECT_EQ(CheckColorName(U(""), U("clWindow")), U("clWindow"));
    unsigned v = 0;
    ASSERT_TRUE(ParseColorName(U("clRed"), &v));
    EXPECT_EQ(v, 0x0000FFu);
}

TEST(TextUtil, ColumnWidths)
{
    // Each case gives pixels for a character count and font size; at size 9, both 4 and 5
    // characters give 37.
    struct Case { int chars, size, px; } cases[] = {
        {3, 9, 29}, {4, 9, 37}, {5, 9, 37}, {10, 9, 71}, {15, 9, 100},
        {10, 12, 94}, {10, 14, 117}, {50, 8, 301}, {8, 16, 97},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CalcColumnWidth(c.chars, c.size), c.px) << c.chars << "," << c.size;
}

TEST(TextUtil, KeyIndexes)
{
    // A key with no index, such as A, gives -1.
    struct Case { int key, index; } cases[] = {
        {Qt::Key_F1, 1}, {Qt::Key_F24, 24}, {Qt::Key_Escape, 50}, {Qt::Key_PageUp, 51},
        {Qt::Key_PageDown, 52}, {Qt::Key_Home, 53}, {Qt::Key_End, 54}, {Qt::Key_Shift, 60},
        {Qt::Key_Control, 61}, {Qt::Key_Left, 71}, {Qt::Key_Up, 72}, {Qt::Key_Right, 73},
        {Qt::Key_Down, 74}, {Qt::Key_Insert, 91}, {Qt::Key_Delete, 92}, {Qt::Key_A, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyToIndex(c.key), c.index) << c.key;
}

TEST(TextUtil, ZenToHan)
{
    // Full-width ASCII, the long-vowel mark, the yen sign, the middle dot and dashes become
    // half-width forms. Kanji, hiragana and half-width kana are left as they are.
    struct Case { const char* s; const char* out; } cases[] = {
        {"ＡＢＣ－１２", "ABC-12"},
        {"ラーメン", "ラ-メン"},
        {"ｚ！？＃＄％＆（）［］＜＞／＊＋＝；：，．～＾”｜＿", "z!?#$%&()[]<>/*+=;:,.~^\"|_"},
        {"￥", "\\"},
        {"・", "･"},
        {"‐―", "--"},
        {"漢字かなｶﾅ", "漢字かなｶﾅ"},
        {"\r１", "\r1"},   // the character after a CR is converted too
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZenToHan(U(c.s)), U(c.out)) << c.s;
}

TEST(TextUtil, Utf8Conversion)
{
    // A character outside the target code page becomes ?, one per character even for the emoji. A
    // NUL ends the text, and a leading UTF-8 byte-order mark is dropped.
    EXPECT_EQ(Utf8ToAnsiStr(QByteArray()), U(""));
    EXPECT_EQ(Utf8ToAnsiStr(U("東京IC①").toUtf8()), U("東京IC①"));
    EXPECT_EQ(Utf8ToAnsiStr(U("é😀x").toUtf8()), U("??x"));
    EXPECT_EQ(Utf8ToAnsiStr(QByteArray("ab\0cd", 5)), U("ab"));
    EXPECT_EQ(Utf8BomToAnsi(QByteArray("\xEF\xBB\xBF") + U("道").toUtf8()), U("道"));
    // No byte-order mark: nothing is dropped.
    EXPECT_EQ(Utf8BomToAnsi(U("abc道").toUtf8()), U("abc道"));
}
