// CSV values, comma text and line scrambling.
#include "core/text/CsvUtil.h"

#include "core/text/Sjis.h"
#include "support/TestUtil.h"
#include <gtest/gtest.h>

namespace {

QStringList L(std::initializer_list<const char*> items)
{
    QStringList out;
    for (const char* s : items)
        out.append(U(s));
    return out;
}

QString Repeat(const char* utf8, int n)
{
    return U(utf8).repeated(n);
}

} // namespace

// ---------------------------------------------------------------- CsvQuote

TEST(CsvQuote, QuotesAndTurnsInnerQuotesIntoTilde)
{
    struct Case { const char* in; const char* out; } cases[] = {
        {"", "\"\""},
        {"a\"b", "\"a~b\""},
        {"\"\"", "\"~~\""},
        {"a,b c", "\"a,b c\""},
        {"漢字ｱ", "\"漢字ｱ\""},
        {" a ", "\" a \""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CsvQuote(U(c.in)), U(c.out)) << c.in;
        EXPECT_EQ(CsvQuoteEntry(U(c.in)), U(c.out)) << c.in;
    }
}

TEST(CsvQuote, LineIsEveryValueQuotedWithItsComma)
{
    EXPECT_EQ(CsvLine({}), QString());
    EXPECT_EQ(CsvLine(L({"a", "b\"c", ""})), U("\"a\",\"b~c\",\"\","));
    EXPECT_EQ(CsvLine(L({"漢 字"})), U("\"漢 字\","));
}

TEST(CsvQuote, LineReadsBackFieldByField)
{
    const QStringList values = L({"a b", "x,y", "", " lead", "漢字", "t\tab"});
    const QString line = CsvLine(values);
    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ(CsvField(line, i + 1), values[i]) << i;
    EXPECT_EQ(CsvField(line, values.size() + 1), QString());
    EXPECT_EQ(CsvField(line, values.size() + 2), QString());
}

// ----------------------------------------------------------- comma text

TEST(CommaText, SplitsCommaText)
{
    struct Case { const char* in; QStringList out; } cases[] = {
        {"", {}},
        {"   ", {}},
        {"a", L({"a"})},
        {"a,b", L({"a", "b"})},
        // Blanks and control characters separate unquoted values.
        {"a b", L({"a", "b"})},
        {"a\tb", L({"a", "b"})},
        {"a\x01" "b", L({"a", "b"})},
        {"a ,b", L({"a", "b"})},
        // A comma, blanks, a comma: an empty value between them.
        {"a, ,b", L({"a", "", "b"})},
        {"a , b", L({"a", "b"})},
        // The full-width space is no separator.
        {"a　b", L({"a　b"})},
        // Empty values.
        {",a", L({"", "a"})},
        {"a,,b", L({"a", "", "b"})},
        {",", L({"", ""})},
        // A comma at the very end adds one empty value; with a blank after it
        // it does not.
        {"a,b,", L({"a", "b", ""})},
        {"a,b, ", L({"a", "b"})},
        // Leading blanks and control characters are skipped.
        {"\t\r\n  a,b", L({"a", "b"})},
        // Quoted values hold commas and blanks; "" stands for one quote.
        {"\"a,b\",c", L({"a,b", "c"})},
        {"\"a b\" c", L({"a b", "c"})},
        {"\"a\" , \"b\"", L({"a", "b"})},
        {"\"a\"\"b\"", L({"a\"b"})},
        {"\"\"\"\"", L({"\""})},
        {"\"\"", L({""})},
        {"\"\",", L({"", ""})},
        {"\" x \",", L({" x ", ""})},
        // A quote never closed takes the rest of the text, whole.
        {"\"abc", L({"abc"})},
        {"\"a,b c", L({"a,b c"})},
        {"\"ab\"\"", L({"ab\""})},
        {"x,\"y", L({"x", "y"})},
        // Characters after the closing quote start a further value.
        {"\"a\"b,c", L({"a", "b", "c"})},
        // A quote inside an unquoted value is part of it.
        {"a\"b,c", L({"a\"b", "c"})},
        {"name=value,x=1", L({"name=value", "x=1"})},
        {"漢字,ｱｲ", L({"漢字", "ｱｲ"})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommaTextSplit(U(c.in)), c.out) << c.in;
}

TEST(CommaText, TellsWhetherAQuoteNeverClosed)
{
    const struct { const char* in; bool unclosed; } cases[] = {
        {"a,b", false},
        {"\"a,b\",c", false},
        {"\"a\"\"b\"", false},
        {"a\"b,c", false}, // inside an unquoted value
        {"\"", true},
        {"\"abc", true},
        {"x,\"y", true},
        {"\"ab\"\"", true}, // a doubled quote does not close
        {"\"a\",\"b,,,", true},
    };
    for (const auto& c : cases) {
        bool unclosed = !c.unclosed;
        CommaTextSplit(U(c.in), &unclosed);
        EXPECT_EQ(unclosed, c.unclosed) << c.in;
    }
    // The text ends at a NUL: a quote open there never closed.
    bool unclosed = false;
    CommaTextSplit(QString::fromUtf16(u"\"a\0\",b", 6), &unclosed);
    EXPECT_TRUE(unclosed);
}

TEST(CommaText, NulEndsTheText)
{
    struct Case { QString in; QStringList out; } cases[] = {
        {QString::fromUtf16(u"a\0b,c", 5), L({"a"})},
        // The comma before the NUL is the last character of the text.
        {QString::fromUtf16(u"a,\0b", 4), L({"a", ""})},
        {QString::fromUtf16(u"\"a\0b\",c", 7), L({"a"})},
        {QString::fromUtf16(u"\0a", 2), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommaTextSplit(c.in), c.out) << c.in.toStdString();
}

TEST(CommaText, NameAndValueSplitAtTheFirstEquals)
{
    struct Case { const char* item; const char* name; const char* value; } cases[] = {
        {"a=b", "a", "b"},
        {"a=b=c", "a", "b=c"},
        {"abc", "abc", ""},
        {"=x", "", "x"},
        {"a=", "a", ""},
        {"", "", ""},
        {"名前=値", "名前", "値"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CommaTextName(U(c.item)), U(c.name)) << c.item;
        EXPECT_EQ(CommaTextValue(U(c.item)), U(c.value)) << c.item;
    }
}

// --------------------------------------------------------------- CsvField

TEST(CsvField, PicksOneFieldOfQuotedOrPlainLines)
{
    struct Case { const char* line; int n; const char* out; } cases[] = {
        // Quoted and plain lines, fields past the end.
        {"\"x\",\"y\",", 1, "x"},
        {"\"x\",\"y\",", 2, "y"},
        {"\"x\",\"y\",", 3, ""},
        {"\"x\",\"y\",", 4, ""},
        {"abc", 1, "abc"},
        {"abc", 2, ""},
        {"a,,b", 1, "a"},
        {"a,,b", 2, ""},
        {"a,,b", 3, "b"},
        {"a,,b", 4, ""},
        // Plain and quoted forms of the same two values.
        {"a b,c", 1, "a b"},
        {"a b,c", 2, "c"},
        {"\"a b\",\"c\",", 1, "a b"},
        {"\"a b\",\"c\",", 2, "c"},
        // A plain line ending with a comma.
        {"a,b,", 2, "b"},
        {"a,b,", 3, ""},
        // Quoted values with the outer quotes or the final comma missing.
        {"x\",\"y", 1, "x"},
        {"x\",\"y", 2, "y"},
        {"\"x\",\"y\"", 2, "y"},
        {"\"x\",\"y", 2, "y"},
        // One quoted value; a quoted comma.
        {"\"x\",", 1, "x"},
        {"\"x,y\",", 1, "x,y"},
        {"\"x\"", 1, "x"},
        // Double quotes are removed from the result.
        {"\"a\"\"b\",", 1, "ab"},
        {"a\"b,c", 1, "ab"},
        {"\"a~b\",", 1, "a~b"},
        // Blanks and tabs of a plain single value stay.
        {"a b", 1, "a b"},
        {"a\tb", 1, "a\tb"},
        {"  a,b", 1, "  a"},
        {"漢字,ｱｲｳ", 2, "ｱｲｳ"},
        // Empty line, N below 1.
        {"", 1, ""},
        {"a,b", 0, ""},
        {"a,b", -1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CsvField(U(c.line), c.n), U(c.out)) << c.line << " N=" << c.n;
}

// ---------------------------------------------------- CsvSplitFixed, cuts

TEST(CsvSplitFixed, CutsWithoutSplittingACharacter)
{
    struct Case { const char* s; int width; const char* out; } cases[] = {
        {"", 5, "\"\","},
        {"abc", 5, "\"abc\","},
        {"abc", 3, "\"abc\","},
        {"abcdefg", 3, "\"abc\",\"def\",\"g\","},
        {"abcdef", 3, "\"abc\",\"def\","},
        // The byte at position Width is a lead byte: Width - 1 bytes and a
        // blank.
        {"a漢b", 2, "\"a \",\"漢\",\"b\","},
        {"漢字", 3, "\"漢 \",\"字\","},
        {"漢字", 2, "\"漢\",\"字\","},
        {"ab漢字cd", 3, "\"ab \",\"漢 \",\"字c\",\"d\","},
        // Half-width katakana are single bytes.
        {"ｱｲｳｴ", 3, "\"ｱｲｳ\",\"ｴ\","},
        // Double quotes come back as "~"; commas stay inside the quotes.
        {"a\"b", 2, "\"a~\",\"b\","},
        {"a,b,c", 2, "\"a,\",\"b,\",\"c\","},
        // Width 1: a double-byte character is taken whole, and the cut ends.
        {"漢", 1, "\"漢\","},
        {"a漢b", 1, "\"a\",\"漢\",\"b\","},
        {"漢字", 1, "\"漢\",\"字\","},
        {"abc", 1, "\"a\",\"b\",\"c\","},
        // Width below 1 counts as 1.
        {"ab", 0, "\"a\",\"b\","},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CsvSplitFixed(U(c.s), c.width), U(c.out)) << c.s << " W=" << c.width;
}

TEST(CsvSplitFixed, FortyFifthByteNameWithLeadByteAtForty)
{
    // 39 ASCII bytes, then a kanji at bytes 40-41, then 4 more bytes: 45.
    const QString name = Repeat("A", 39) + U("漢字BC");
    ASSERT_EQ(SjisByteLen(name), 45);
    ASSERT_TRUE(SjisIsLeadByte(uchar(SjisEncode(name).at(39))));
    const QString first = Repeat("A", 39) + U(" ");
    EXPECT_EQ(CsvSplitFixed(name, 40), CsvQuote(first) + U(",") + CsvQuote(U("漢字BC")) + U(","));
    EXPECT_EQ(CsvField(CsvSplitFixed(name, 40), 1), first);
    EXPECT_EQ(SjisByteLen(CsvField(CsvSplitFixed(name, 40), 1)), 40);
    EXPECT_EQ(CutToBytes(name, 40), first);

    // The same with kanji only after one byte: 1 + 22 * 2 = 45 bytes, byte
    // 40 is the lead byte of the 20th kanji.
    const QString kanji = U("a") + Repeat("漢", 22);
    ASSERT_EQ(SjisByteLen(kanji), 45);
    ASSERT_TRUE(SjisIsLeadByte(uchar(SjisEncode(kanji).at(39))));
    EXPECT_EQ(CutToBytes(kanji, 40), U("a") + Repeat("漢", 19) + U(" "));
    EXPECT_EQ(CsvSplitFixed(kanji, 40),
              CsvQuote(U("a") + Repeat("漢", 19) + U(" ")) + U(",")
                  + CsvQuote(Repeat("漢", 3)) + U(","));
}

TEST(CsvSplitFixed, EveryPieceButTheLastIsWidthBytes)
{
    const QString s = U("ｱ漢a字\"b,c 表示ｲ髙①x");
    for (int width = 2; width <= 8; ++width) {
        const QStringList pieces = CommaTextSplit(CsvSplitFixed(s, width));
        ASSERT_GE(pieces.size(), 2) << width;
        EXPECT_EQ(pieces.last(), QString()) << width; // after the final comma
        for (int i = 0; i + 2 < pieces.size(); ++i)
            EXPECT_EQ(SjisByteLen(pieces[i]), width) << width << " piece " << i;
        EXPECT_LE(SjisByteLen(pieces[pieces.size() - 2]), width) << width;
    }
}

TEST(CsvSplitFixed, CutToBytesIsFieldOneOfTheSplit)
{
    struct Case { const char* s; int width; const char* out; } cases[] = {
        {"abcdef", 4, "abcd"},
        {"abc", 10, "abc"},
        {"", 3, ""},
        {"a漢b", 2, "a "},
        {"漢字", 1, "漢"},
        {"a\"b\"c", 4, "a~b~"},
        {" a,b c", 10, " a,b c"},
        {"a,b,c,d", 3, "a,b"},
        {"ｱｲｳｴｵ", 4, "ｱｲｳｴ"},
        {"株式会社テスト", 9, "株式会社 "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CutToBytes(U(c.s), c.width), U(c.out)) << c.s << " W=" << c.width;
        EXPECT_EQ(CutToBytes(U(c.s), c.width), CsvField(CsvSplitFixed(U(c.s), c.width), 1));
    }
}

// ------------------------------------------------------------ ScrambleLine

TEST(ScrambleLine, KeyIsFixed)
{
    // Files scrambled with another key cannot be read: the key is 0x07.
    EXPECT_EQ(ScrambleLine("A"), QByteArray("F"));
    EXPECT_EQ(ScrambleLine(QByteArray::fromHex("8abf955c")), QByteArray::fromHex("8db8925b"));
    EXPECT_EQ(ScrambleLine(QByteArray()), QByteArray());
}

TEST(ScrambleLine, TwiceGivesBackTheLine)
{
    const QString lines[] = {
        U(""),
        U("abc"),
        U("\"E001\",\"東名高速道路\",\"東京\",\"厚木\",\"1250\","),
        U("ｱｲｳ\t表示 ソ ①№～"),
    };
    for (const auto& s : lines) {
        const QByteArray plain = SjisEncode(s);
        const QByteArray scrambled = ScrambleLine(plain);
        EXPECT_EQ(scrambled.size(), plain.size());
        if (!plain.isEmpty()) {
            EXPECT_NE(scrambled, plain);
        }
        EXPECT_EQ(ScrambleLine(scrambled), plain) << s.toStdString();
    }
}

TEST(ScrambleLine, NoByteBecomesNulCrOrLf)
{
    QByteArray all;
    all.append('\t');
    for (int b = 0x20; b <= 0xFF; ++b)
        all.append(char(b));
    for (char b : all) {
        const QByteArray one(1, b);
        const QByteArray s = ScrambleLine(one);
        ASSERT_EQ(s.size(), 1) << std::hex << int(uchar(b));
        EXPECT_NE(s[0], '\0') << std::hex << int(uchar(b));
        EXPECT_NE(s[0], '\r') << std::hex << int(uchar(b));
        EXPECT_NE(s[0], '\n') << std::hex << int(uchar(b));
        EXPECT_EQ(ScrambleLine(s), one);
    }
    const QByteArray s = ScrambleLine(all);
    EXPECT_EQ(s.size(), all.size());
    EXPECT_FALSE(s.contains('\0'));
    EXPECT_FALSE(s.contains('\r'));
    EXPECT_FALSE(s.contains('\n'));
    EXPECT_EQ(ScrambleLine(s), all);

    // So scrambled lines survive being written with line ends and split.
    const QByteArray file = s + "\r\n" + ScrambleLine("abc") + "\r\n";
    const QList<QByteArray> back = file.split('\n');
    ASSERT_EQ(back.size(), 3);
    EXPECT_EQ(ScrambleLine(back[0].chopped(1)), all);
    EXPECT_EQ(ScrambleLine(back[1].chopped(1)), QByteArray("abc"));
}

TEST(ScrambleLine, StopsAtTheFirstNul)
{
    const QByteArray line("ab\0cd", 5);
    EXPECT_EQ(ScrambleLine(line), ScrambleLine("ab"));
    EXPECT_EQ(ScrambleLine(line).size(), 2);
    EXPECT_EQ(ScrambleLine(QByteArray("\0x", 2)), QByteArray());
}
