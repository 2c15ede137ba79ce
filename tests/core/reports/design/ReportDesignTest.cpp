// Report designs: the INI reading, the column fit, line codes, field
// expressions, value formats and the built-in design list.
#include "core/base/Errors.h"
#include "core/reports/design/BuiltInDesigns.h"
#include "core/reports/design/ColumnItems.h"
#include "core/reports/design/ColumnValues.h"
#include "core/reports/design/DesignIni.h"
#include "core/reports/design/ReportDesign.h"
#include "core/text/Sjis.h"

#include "support/TestUtil.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace reports;
using platform::PaperOrientation;

namespace {

// Splits at newlines only, so a text ending in a newline gives an empty last line.
QStringList Lines(const char* text) { return U(text).split(QLatin1Char('\n')); }

// Comma-joins the numbers so a whole width or left list compares as one string: {0, 40, 164} gives
// "0,40,164".
QString Join(const QList<int>& l)
{
    QStringList s;
    for (int v : l)
        s << QString::number(v);
    return s.join(QLatin1Char(','));
}

} // namespace

TEST(DesignIni, Reading)
{
    // Section names are trimmed and matched without case, and the later [SEC] replaces the earlier
    // [ Sec ] whole. So NAME from the first section is gone, while Only from the last is found.
    const DesignIni ini(Lines("key=before any section\n"
                              "[ Sec ]\n"
                              "  ; a comment\n"
                              "  Name =  value with blanks  \n"
                              "Hex=$1F\n"
                              "Hex2=0x10\n"
                              "Bad=12a\n"
                              "name=later wins\n"
                              "List=a,\"b, c\",\"say \"\"hi\"\"\" d  e,\n"
                              "Fmt=\"?EQ,1,★\",\"YYYY年 M月 D日\",&0900CZ\\\n"
                              "[other]\n"
                              "x=1\n"
                              "[SEC]\n"
                              "Only=this\n"));
    EXPECT_EQ(ini.readString(QStringLiteral("sec"), QStringLiteral("NAME")), QString());
    EXPECT_EQ(ini.readString(QStringLiteral("sec"), QStringLiteral("only")), QStringLiteral("this"));
    // Within one section keys match without case, the later duplicate wins, and values are
    // trimmed.
    const DesignIni one(Lines("[Sec]\nName =  value with blanks  \nname=later wins\nHex=$1F\nHex2=0x10\n"
                              "Bad=12a\nNeg=-3\n"
                              "List=a,\"b, c\",\"say \"\"hi\"\"\" d  e,\n"
                              "Fmt=\"?EQ,1,★\",\"YYYY年 M月 D日\",&0900CZ\\\n"));
    const QString s = QStringLiteral("SEC");
    EXPECT_EQ(one.readString(s, QStringLiteral("NAME")), QStringLiteral("later wins"));
    // A $ or 0x prefix reads as hexadecimal, so $1F is 31 and 0x10 is 16. Text that is not a whole
    // number, such as 12a, gives the default, as a missing key does.
    EXPECT_EQ(one.readInteger(s, QStringLiteral("Hex"), 0), 31);
    EXPECT_EQ(one.readInteger(s, QStringLiteral("Hex2"), 0), 16);
    EXPECT_EQ(one.readInteger(s, QStringLiteral("Bad"), 7), 7);
    EXPECT_EQ(one.readInteger(s, QStringLiteral("Neg"), 0), -3);
    EXPECT_EQ(one.readInteger(s, QStringLiteral("Missing"), 9), 9);
    // Entries split at commas. A quoted entry keeps its commas and turns a doubled quote into one.
    // Blanks outside quotes split too, as "d  e" shows, and a trailing comma adds an empty last
    // entry.
    EXPECT_EQ(one.readList(s, QStringLiteral("List")),
              (QStringList{U("a"), U("b, c"), U("say \"hi\""), U("d"), U("e"), QString()}));
    // A trailing backslash stays part of its entry.
    EXPECT_EQ(one.readList(s, QStringLiteral("Fmt")),
              (QStringList{U("?EQ,1,★"), U("YYYY年 M月 D日"), U("&0900CZ\\")}));
}

TEST(DesignIni, Colours)
{
    // Colour names match without case. A $ value or a plain number carries red in its low byte, so
    // $00FF8000 gives red 0, green 0x80 and blue 0xFF, and 255 is pure red.
    struct Case { const char* text; QColor colour; } cases[] = {
        {"clWhite", QColor(255, 255, 255)}, {"clred", QColor(255, 0, 0)},
        {"clYellow", QColor(255, 255, 0)}, {"clNavy", QColor(0, 0, 128)},
        {"$00DBDBDB", QColor(0xDB, 0xDB, 0xDB)}, {"$00FF8000", QColor(0, 0x80, 0xFF)},
        {"255", QColor(255, 0, 0)}, {"clBtnFace", QColor(0xF0, 0xF0, 0xF0)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseDesignColor(U(c.text)), c.colour) << c.text;
    // Text that is neither a colour name nor a number throws ConversionError.
    EXPECT_THROW(ParseDesignColor(U("reddish")), ConversionError);
}

TEST(ReportDesign, SectionKeys)
{
    struct Case {
        const char* what;
        const char* lines;
        std::function<void(const ReportDesign&)> check;
    } cases[] = {
        {"missing section: A4 landscape, config rows, nothing else",
         "[CONFIG]\nMAX_LINE=40\n",
         [](const ReportDesign& d) {
             // With no [REP_X] every value is a default except the row count, which comes from
             // MAX_LINE in [CONFIG].
             EXPECT_EQ(d.paper, PaperKind::A4);
             EXPECT_EQ(d.orientation, PaperOrientation::Landscape);
             EXPECT_EQ(d.rowsPerPage, 40);
             EXPECT_EQ(d.columnCount, 0);
             EXPECT_EQ(d.title, QString());
             // The defaults are a scale of 115, the Gothic face, 8 points for titles and 10 points
             // for detail.
             EXPECT_EQ(d.repExpans, 115);
             EXPECT_EQ(d.fontName, U("ＭＳ Ｐゴシック"));
             EXPECT_EQ(d.fontSizeTitle, 8);
             EXPECT_EQ(d.fontSizeDetail, 10);
         }},
        {"rows: none anywhere keeps 35",
         "[REP_X]\nTitle=t\n",
         [](const ReportDesign& d) { EXPECT_EQ(d.rowsPerPage, 35); }},
        {"portrait in any case with blanks",
         "[REP_X]\nOrientation=  poportrait  \nPaperSize= b5 \n",
         [](const ReportDesign& d) {
             EXPECT_EQ(d.orientation, PaperOrientation::Portrait);
             EXPECT_EQ(d.paper, PaperKind::B5);
         }},
        {"Portrait alone is landscape; unknown paper is A4",
         "[REP_X]\nOrientation=Portrait\nPaperSize=Letter\n",
         [](const ReportDesign& d) {
             EXPECT_EQ(d.orientation, PaperOrientation::Landscape);
             // A paper size outside the known names falls back to A4.
             EXPECT_EQ(d.paper, PaperKind::A4);
         }},
        {"the later font name wins",
         "[CONFIG]\nFONT_NAME=ＭＳ Ｐ明朝\nFONTSIZE_TITLE=25\nFONT_NAME=ＭＳ Ｐゴシック\nRepExpans=0\n",
         [](const ReportDesign& d) {
             EXPECT_EQ(d.fontName, U("ＭＳ Ｐゴシック"));
             EXPECT_EQ(d.fontSizeTitle, 25); // items fall back to 10 points (above 20)
             // A RepExpans of 0 does not replace the 115 default.
             EXPECT_EQ(d.repExpans, 115);
         }},
        {"an empty heading colour gives black on white",
         "[REP_X]\nH_Color=\nH_FontColor=clRed\n",
         [](const ReportDesign& d) {
             // An empty H_Color resets both heading colours and overrides the H_FontColor that is
             // given.
             EXPECT_EQ(d.headingColor, QColor(Qt::white));
             EXPECT_EQ(d.headingFontColor, QColor(Qt::black));
         }},
        {"heading colours and style",
         "[REP_X]\nH_Color=clYellow\nH_FontColor=clRed\nH_FontStyle_Bold=1\n",
         [](const ReportDesign& d) {
             EXPECT_EQ(d.headingColor, QColor(Qt::yellow));
             EXPECT_EQ(d.headingFontColor, QColor(Qt::red));
             EXPECT_TRUE(d.headingBold);
             EXPECT_FALSE(d.headingItalic);
         }},
        {"row colours: COLOR_ wins; LINE_OFF only with a coloured row",
         "[CONFIG]\nEven_COLOR=clRed\nCOLOR_Even=clWhite\nOdd_COLOR=$00DBDBDB\nLINE_OFF=TB\n",
         [](const ReportDesign& d) {
             // COLOR_Even is read in preference to Even_COLOR, whichever comes first. LINE_OFF is
             // kept because the odd row is not white.
             EXPECT_EQ(d.evenColor, QColor(Qt::white));
             EXPECT_EQ(d.oddColor, QColor(0xDB, 0xDB, 0xDB));
             EXPECT_EQ(d.lineOff, U("TB"));
         }},
        {"white rows ignore LINE_OFF",
         "[CONFIG]\nLINE_OFF=TB\n",
         [](const ReportDesign& d) { EXPECT_EQ(d.lineOff, QString()); }},
        {"columns: padded lists, counted by heading or field",
         "[REP_X]\nD_TiTle_Name=a,,c,,\nD_Field_Name=A,B\nD_Width=10\nFram_Line=B0\n",
         [](const ReportDesign& d) {
             // Both lists keep all five positions. Only the first three have a heading or a field,
             // so three columns count. Fram_Line is stored with @F in front.
             EXPECT_EQ(d.titleNames.size(), 5);
             EXPECT_EQ(d.widths.size(), 5);
             EXPECT_EQ(d.columnCount, 3);
             EXPECT_EQ(d.frameLine, U("@FB0"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The id X selects the [REP_X] section, while [CONFIG] supplies the shared keys.
        c.check(LoadReportDesign(Lines(c.lines), QStringLiteral("X")));
    }
    // An unreadable row colour makes the whole load throw instead of falling back.
    EXPECT_THROW(LoadReportDesign(Lines("[CONFIG]\nOdd_COLOR=grey\n"), QStringLiteral("X")), ConversionError);
}

TEST(ReportDesign, ColumnFit)
{
    // Widths scale by expans percent with fractions dropped, so 100 at 115 is 115 and overflows a
    // band of 114. A column that would pass the band's end gets left 0 and width 0 and does not
    // move the next left, so the 100 after 400 and 400 still fits at 400. Non-numeric or empty
    // widths count as 30 at a scale of 100. fitted counts the columns that kept a width.
    struct Case { QStringList widths; int expans, band, fitted; const char* w; const char* l; } cases[] = {
        {{U("400"), U("400"), U("100")}, 100, 687, 2, "400,0,100", "0,0,400"},
        {{U("x"), U(""), U("10")}, 100, 687, 3, "30,30,10", "0,30,60"},
        {{U("100")}, 115, 114, 0, "0", "0"},
    };
    for (const auto& c : cases) {
        const ColumnFit fit = FitColumns(c.widths, int(c.widths.size()), c.expans, c.band);
        EXPECT_EQ(fit.fitted, c.fitted);
        EXPECT_EQ(Join(fit.widths), U(c.w));
        EXPECT_EQ(Join(fit.lefts), U(c.l));
    }
}

TEST(ReportDesign, LineCodes)
{
    using L = LineStyle;
    // Codes fill CellLines as top, bottom, left and right. A letter T, B, L or R followed by no
    // digit or by 0 gives Half, 1 gives Single and 2 gives Double, while 3 and 9 give None. The
    // first occurrence of a letter wins, as T1T2 shows, and other characters are passed over.
    struct Case { const char* code; CellLines lines; } cases[] = {
        {"T2B", {L::Double, L::Half, L::None, L::None}},
        {"R9", {}},
        {"X", {}},
        {"", {}},
        {"B", {L::None, L::Half, L::None, L::None}},
        {"B0", {L::None, L::Half, L::None, L::None}},
        {"L1R2TxB3", {L::Half, L::None, L::Single, L::Double}},
        {"T1T2", {L::Single, L::None, L::None, L::None}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseLineCode(U(c.code)), c.lines) << c.code;
    // The row kind's own letter is skipped: a total row "T" takes no top line.
    EXPECT_EQ(LineCodeStyle(U("T@FB0"), QLatin1Char('T'), 1), L::None);
    // Searching from index 1, the B0 after @F still gives Half.
    EXPECT_EQ(LineCodeStyle(U("T@FB0"), QLatin1Char('B'), 1), L::Half);
}

TEST(ColumnValues, FieldExpressions)
{
    // Each field pairs its text with a flag. A flagged field counts as text and spoils arithmetic,
    // as NAME+PRICE shows.
    const QHash<QString, FieldValue> record{
        {U("PRICE"), {U("1200"), false}}, {U("PRICEW"), {U("200"), false}},
        {U("ZERO"), {U("0"), false}}, {U("NONE"), {QString(), false}},
        {U("NAME"), {U("山田"), true}}, {U("EMPTY"), {QString(), true}}, {U("ALT"), {U("代わり"), true}},
    };
    const FieldLookup field = [&](const QString& n) { return record.value(n); };
    // Names match without case, and arithmetic runs left to right, so PRICE/PRICEW+NONE is 1200 /
    // 200 = 6 with the empty field adding nothing. After ! the alternative is the next field's
    // value, while after ? it is the word itself, uppercased. Leading and trailing operators are
    // ignored.
    struct Case { const char* expr; const char* value; const char* alt; } cases[] = {
        {"price", "1200", ""},
        {"PRICE-PRICEW", "1000", ""},
        {"PRICE*PRICEW/ZERO", "", ""},      // division by zero: no value
        {"PRICE/PRICEW+NONE", "6", ""},
        {"PRICE!PRICEW", "1200", ""},       // "!" combines nothing in arithmetic
        {"NAME+PRICE", "", ""},             // text in arithmetic: no value
        {"EMPTY!ALT", "", "代わり"},
        {"EMPTY?unknown", "", "UNKNOWN"},
        {"NAME?x", "山田", "X"},
        {"--PRICE--", "1200", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        const ColumnValue v = EvaluateFieldExpression(U(c.expr), field);
        EXPECT_EQ(v.value, U(c.value)) << c.expr;
        EXPECT_EQ(v.alternative, U(c.alt)) << c.expr;
    }
}

TEST(ColumnValues, FormatsKeepTheirColumn)
{
    // An empty format shows the value, or the alternative when the value is empty.
    // "?OP,operand,text" shows the text when the comparison holds and the value otherwise, and B
    // against C compares as text. An unknown operator wraps a non-empty value in parentheses, and
    // "@" shows nothing.
    struct Case { const char* format; const char* value; const char* alt; const char* text; } cases[] = {
        {"", "abc", "x", "abc"},
        {"", "", "x", "x"},
        {"?EQ,1,★", "1", "", "★"},
        {"?EQ,1,★", "0", "", "0"},
        {"?NE,1,-", "2", "", "-"},
        {"?GT,B,big", "C", "", "big"},
        {"?<=,B,small", "A", "", "small"},
        {"?XX,1,y", "7", "", "(7)"},
        {"?XX,1,y", "", "", ""},
        {"%5s", "value", "x", ""},   // keeps its place, shows nothing
        {"@", "value", "", ""},
        {"YY/MM/DD", "20240115", "x", "24/01/15"},
        {"####/##", "202401", "", "2024/01"},
        {"&0900CZ", "", "", "          0"},
        {"&0900CZ", "1234", "", "      1,234"},
    };
    // "&0900CZ" pads to 11 characters with thousands separators, and an empty value shows 0.
    for (const auto& c : cases)
        EXPECT_EQ(FormatColumnValue(U(c.format), {U(c.value), U(c.alt)}), U(c.text)) << c.format << " " << c.value;
}

TEST(ColumnValues, SubtotalWords)
{
    // The fourth argument counts the values accumulated before this one, 0 for the first. Leading
    // blanks are read, so the minimum is 100, and the count is 3.
    struct Case { const char* word; SubtotalWord kind; double result; } cases[] = {
        {"SUM", SubtotalWord::Sum, 1100}, {"CNT", SubtotalWord::Count, 3},
        {"MIN", SubtotalWord::Min, 100}, {"MAX", SubtotalWord::Max, 800},
        {"AVE", SubtotalWord::Average, 0}, {"", SubtotalWord::None, 0},
    };
    for (const auto& c : cases) {
        const SubtotalWord w = ParseSubtotalWord(U(c.word));
        EXPECT_EQ(w, c.kind);
        double acc = 0;
        qint64 n = 0;
        for (const char* v : {"200", "800", "     100"})
            AccumulateSubtotal(w, acc, U(v), n++);
        EXPECT_EQ(acc, c.result) << c.word;
    }
}

TEST(ColumnValues, SubtotalNumberOfACellText)
{
    // Plain whole numbers are read without the general parser; every text
    // reads as its digits, points and minus signs would.
    struct Case { const char* text; double number; } cases[] = {
        {"1200", 1200}, {"007", 7}, {"-450", -450}, {"+5", 5}, {"0", 0}, {"", 0}, {"-", 0},
        {"1,234", 1234}, {"  12 ", 12}, {"1.5", 1.5}, {"12a", 12}, {"\\1,200", 1200},
        {"123456789012345", 123456789012345.0}, {"1234567890123456", 1234567890123456.0}, {"1-2", 0},
    };
    for (const Case& c : cases) {
        // So 1,234 and \1,200 read as 1234 and 1200, and 12a reads as 12. 1-2, whose kept
        // characters form no number, reads as 0, and sixteen digits still come back exact.
        EXPECT_EQ(SubtotalNumber(U(c.text)), c.number) << c.text;
        double acc = 0;
        // A sum over this one cell must give the same number.
        AccumulateSubtotal(SubtotalWord::Sum, acc, U(c.text), 0);
        EXPECT_EQ(acc, c.number) << c.text;
    }
}

TEST(BuiltInDesigns, EveryDesign)
{
    const QStringList lines = BuiltInDesignLines();
    using O = PaperOrientation;
    const O Portrait = O::Portrait, Landscape = O::Landscape;
    struct Case { const char* id; O orientation; int rows, columns, fitted; const char* widths; } cases[] = {
        {"TOLVEX-C", Portrait, 60, 10, 10, "35,108,48,30,93,93,60,25,48,38"},
        {"TOLVEX-CF", Portrait, 60, 10, 10, "35,108,48,30,93,93,60,44,44,44"},
        {"TOLVEX-CX", Landscape, 40, 15, 15, "34,108,46,28,93,30,28,93,58,58,58,24,48,48,136"},
        {"TOLVEX-CFX", Landscape, 40, 17, 17, "34,108,46,28,93,30,28,93,58,58,58,24,48,48,44,44,44"},
        {"TOLVEX-E", Portrait, 60, 10, 10, "108,35,48,30,93,93,60,25,48,38"},
        {"TOLVEX-EF", Portrait, 60, 10, 10, "108,35,48,30,93,93,60,44,44,44"},
        {"TOLVEX-EX", Landscape, 40, 15, 15, "108,34,46,28,93,30,28,93,58,58,58,24,48,48,136"},
        {"TOLVEX-EFX", Landscape, 40, 17, 17, "108,34,46,28,93,30,28,93,58,58,58,24,48,48,44,44,44"},
        {"TOLVEX-R", Portrait, 60, 11, 11, "38,70,35,48,30,93,93,60,25,48,38"},
        {"TOLVEX-RF", Portrait, 60, 11, 11, "38,70,35,48,30,93,93,60,44,44,44"},
        {"TOLVEX-RX", Landscape, 40, 16, 16, "38,70,34,46,28,93,30,28,93,58,58,58,24,48,48,136"},
        {"TOLVEX-DRX", Landscape, 40, 16, 16, "46,38,70,34,30,28,93,28,93,58,58,58,24,48,48,136"},
        {"TOLVEX-RFX", Landscape, 40, 18, 18, "38,70,34,46,28,93,30,28,93,58,58,58,24,48,48,44,44,44"},
        {"TOLVEX-DC", Portrait, 60, 10, 10, "48,35,108,30,93,93,60,25,48,38"},
        {"TOLVEX-DCX", Landscape, 40, 15, 15, "46,34,108,30,28,93,28,93,58,58,58,24,48,48,136"},
        {"TOLVEX-DE", Portrait, 60, 10, 10, "48,108,35,30,93,93,60,25,48,38"},
        {"TOLVEX-DEX", Landscape, 40, 15, 15, "46,108,34,30,28,93,28,93,58,58,58,24,48,48,136"},
        {"TOLVEX-DR", Portrait, 60, 11, 11, "48,38,70,35,30,93,93,60,25,48,38"},
        {"TOLVEX-W", Portrait, 60, 3, 3, "110,72,72"},
        {"TOLVEX-CS", Portrait, 60, 3, 3, "72,72,72"},
        {"TOLVEX-ES", Portrait, 60, 3, 3, "110,72,72"},
        {"TOLVEX-RS", Portrait, 60, 4, 4, "40,72,72,72"},
        {"TOLVEX-CES", Portrait, 60, 4, 4, "72,110,72,72"},
        {"TOLVEX-ECS", Portrait, 60, 4, 4, "110,72,72,72"},
        {"TOLVEX-RCS", Portrait, 60, 5, 5, "40,72,72,72,72"},
        {"TOLVEX-DS", Portrait, 60, 3, 3, "72,72,72"},
        {"TOLVEX-MS", Portrait, 60, 3, 3, "72,72,72"},
        {"TOLVEX-GCES", Portrait, 60, 6, 6, "72,110,72,110,72,72"},
        {"TOLVEX-GECS", Portrait, 60, 6, 6, "72,110,110,72,72,72"},
        {"TOLVEX-GDS", Portrait, 60, 5, 5, "72,110,72,72,72"},
        {"TOLVEX-GMS", Portrait, 60, 5, 5, "72,110,72,72,72"},
        {"TOLVEX-TC1", Portrait, 40, 10, 9, "64,64,64,64,64,64,64,64,64,64"},
        {"TOLVEX-PS", Portrait, 60, 3, 3, "160,72,72"},
        {"TOLVEX-PRS", Portrait, 60, 4, 4, "160,160,72,72"},
        {"TOLVEX-PES", Portrait, 60, 4, 4, "160,110,72,72"},
        {"TOLVEX-EPS", Portrait, 60, 4, 4, "110,160,72,72"},
        {"TOLVEX-CAL", Portrait, 60, 5, 5, "152,152,152,72,72"},
        {"TOLVEX-CX2", Landscape, 40, 17, 17, "31,106,46,27,91,30,27,91,66,66,58,58,58,18,38,30,52"},
        {"TOLVEX-EX2", Landscape, 40, 17, 17, "106,31,46,27,91,30,27,91,66,66,58,58,58,18,38,30,52"},
        {"TOLVEX-RX2", Landscape, 40, 18, 18, "38,68,31,46,27,91,30,27,91,66,66,58,58,58,18,38,30,52"},
        {"TOLVEX-DCX2", Landscape, 40, 17, 17, "46,31,106,30,27,91,27,91,66,66,58,58,58,18,38,30,52"},
        {"TOLVEX-DEX2", Landscape, 40, 17, 17, "46,106,31,30,27,91,27,91,66,66,58,58,58,18,38,30,52"},
        {"TOLVEX-DRX2", Landscape, 40, 18, 18, "46,38,68,31,30,27,91,27,91,66,66,58,58,58,18,38,30,52"},
    };
    // The case count must equal the number of built-in ids, so any design added to or removed from
    // the built-in list needs a case here.
    ASSERT_EQ(BuiltInDesignIds().size(), std::size(cases));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const ReportDesign d = LoadReportDesign(lines, U(c.id));
        EXPECT_EQ(d.id, U(c.id));
        EXPECT_EQ(d.paper, PaperKind::A4);
        EXPECT_EQ(d.orientation, c.orientation);
        EXPECT_EQ(d.rowsPerPage, c.rows);
        EXPECT_EQ(d.columnCount, c.columns);
        EXPECT_EQ(d.widths.size(), c.columns + 2); // two empty positions at the end
        EXPECT_EQ(d.widths.mid(0, c.columns).join(QLatin1Char(',')), U(c.widths));
        // A portrait sheet gives a band of 687 and a landscape sheet a band of 1016.
        const int band = c.orientation == Portrait ? 687 : 1016;
        // Every design fits all its columns except TOLVEX-TC1. Its ten 64s are 73 each at 115, and
        // the tenth would end at 730, past 687.
        EXPECT_EQ(FitColumns(d.widths, d.columnCount, d.repExpans, band).fitted, c.fitted);
        EXPECT_EQ(d.fontName, U("ＭＳ Ｐ明朝"));
        EXPECT_EQ(d.fontSizeDetail, 9);
        // Only the 履歴一覧表 design names a table.
        EXPECT_EQ(d.table.isEmpty(), d.title != U("履歴一覧表"));
    }

    // The two layouts the reports are measured by.
    const ReportDesign c = LoadReportDesign(lines, U("TOLVEX-C"));
    // At 115 each width is scaled with the fraction dropped: 35 becomes 40, 108 becomes 124 and 93
    // becomes 106. Lefts are running sums, and the last column ends at 617 + 43 = 660, inside 687.
    const ColumnFit fc = FitColumns(c.widths, c.columnCount, c.repExpans, 687);
    EXPECT_EQ(Join(fc.widths), U("40,124,55,34,106,106,69,28,55,43"));
    EXPECT_EQ(Join(fc.lefts), U("0,40,164,219,253,359,465,534,562,617"));
    EXPECT_EQ(c.frameLine, U("@FB0"));
    const ReportDesign cx = LoadReportDesign(lines, U("TOLVEX-CX"));
    const ColumnFit fx = FitColumns(cx.widths, cx.columnCount, cx.repExpans, 1016);
    // CX's scaled widths sum to exactly 1016, so a band one unit narrower drops the last column to
    // width 0.
    EXPECT_EQ(fx.lefts.last() + fx.widths.last(), 1016);
    EXPECT_EQ(Join(fx.widths), U("39,124,52,32,106,34,32,106,66,66,66,27,55,55,156"));
    EXPECT_EQ(FitColumns(cx.widths, cx.columnCount, cx.repExpans, 1015).widths.last(), 0);
    EXPECT_EQ(cx.frameLine, QString()); // its frame key is one nothing reads

    // Entries with commas and blanks survive the list.
    const ReportDesign cf = LoadReportDesign(lines, U("TOLVEX-CF"));
    // Positions 7 to 9 hold quoted formats, and their commas must not split them.
    EXPECT_EQ(cf.formats.mid(7, 3), (QStringList{U("?EQ,1,★"), U("?EQ,1,★"), U("?EQ,1,★")}));
    const ReportDesign tc = LoadReportDesign(lines, U("TOLVEX-TC1"));
    EXPECT_EQ(tc.formats.value(4), U("YYYY年 M月 D日"));
    // The trailing backslash survives in the built-in list as well.
    EXPECT_EQ(tc.formats.value(7), U("&0900CZ\\"));
    EXPECT_EQ(tc.frameLine, QString());
}

TEST(BuiltInDesigns, DumpIsWrittenOnce)
{
    QTemporaryDir dir;
    const QStringList lines = BuiltInDesignLines();
    // The file name joins the design file's name with the version without its point, so 13.23
    // gives 1323.
    ASSERT_TRUE(WriteDesignDump(dir.path(), U("13.23"), lines));
    const QString path = dir.filePath(U("設計_REPDESIGN.INI_1323"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    // The bytes equal SjisLinesToFile of the lines, with CR LF between lines.
    EXPECT_EQ(bytes, SjisLinesToFile(lines));
    EXPECT_TRUE(bytes.contains("\r\n[REP_TOLVEX-C]\r\n"));
    // A second write for the same version returns false and keeps the first file's bytes. A folder
    // that does not exist also gives false.
    EXPECT_FALSE(WriteDesignDump(dir.path(), U("13.23"), {U("other")})); // left alone
    QFile again(path);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), bytes);
    EXPECT_FALSE(WriteDesignDump(dir.filePath(U("missing/folder")), U("13.23"), lines));
}

TEST(ColumnItems, HeadingsAndValuesOfEveryColumn)
{
    ReportBand names;
    names.setBounds(0, 0, 687, 18);
    ReportBand body;
    body.setBounds(0, 0, 687, 926);
    // The grid fills the body and splits its 926 height into 40 rows, so each value item is 926 /
    // 40 = 23 high.
    auto* detail = new GridBand(&body);
    detail->setAlign(BandAlign::Client);
    detail->setRowCount(40);

    QStringList lines = BuiltInDesignLines();
    // The appended [CONFIG] replaces the built-in one whole, as a repeated section does, so its
    // other keys are restated. [REP_GAP] has the headings a, empty and c.
    lines << U("[CONFIG]") << U("RepExpans=115") << U("FONTSIZE_TITLE=25") << U("FONTSIZE_DETAIL=9")
          << U("[REP_GAP]") << U("D_TiTle_Name=a,,c") << U("D_Field_Name=A,B,C") << U("D_Width=10,10,10");
    // Built from the unmodified lines to fill both bands first, so the next build can be checked
    // for clearing them. Its 15 columns give 16 items.
    const ReportDesign big = LoadReportDesign(BuiltInDesignLines(), U("TOLVEX-CX"));
    BuildColumnItems(big, FitColumns(big.widths, big.columnCount, big.repExpans, 687), 687, names, *detail, true);
    EXPECT_EQ(names.children().size(), 16u);

    const ReportDesign c = LoadReportDesign(lines, U("TOLVEX-C"));
    EXPECT_EQ(c.fontSizeTitle, 25);
    const ColumnItems items =
        BuildColumnItems(c, FitColumns(c.widths, c.columnCount, c.repExpans, 687), 687, names, *detail, true);
    // The earlier run's items are gone.
    EXPECT_EQ(names.children().size(), 11u);
    EXPECT_EQ(detail->cellPanel().children().size(), 11u);
    ASSERT_EQ(items.headings.size(), 11);
    // Item 0 spans the whole band with a left line, and items 1 onward are the columns. So
    // headings[2] is the second column, at left 40 and width 124 as the fit gives.
    EXPECT_EQ(items.headings[0]->objectName(), U("Lt_H0"));
    EXPECT_EQ(items.values[10]->objectName(), U("Lt_F10"));
    EXPECT_EQ(items.headings[0]->width(), 687);
    EXPECT_EQ(items.headings[0]->lineLeft, LineStyle::Single);
    EXPECT_EQ(items.headings[0]->font().pointSize(), 10); // 25 is out of range
    EXPECT_EQ(items.values[1]->font().pointSize(), 9);
    EXPECT_EQ(items.headings[2]->left(), 40);
    EXPECT_EQ(items.headings[2]->width(), 124);
    EXPECT_EQ(items.headings[2]->text, U("ETCｶｰﾄﾞ№"));
    EXPECT_EQ(items.headings[2]->alignment, TextAlign::Center);
    EXPECT_EQ(items.headings[2]->lineRight, LineStyle::Half);
    EXPECT_EQ(items.headings[10]->lineRight, LineStyle::None); // the last column
    EXPECT_EQ(items.values[7]->alignment, TextAlign::Right);
    EXPECT_EQ(items.values[5]->alignment, TextAlign::Left);
    EXPECT_EQ(items.values[1]->height(), 926 / 40);
    EXPECT_FALSE(items.values[1]->transparent);
    EXPECT_EQ(items.headings[1]->layout, TextLayout::Center);

    // A column whose next heading is empty has no right line; without a
    // header the headings are disabled.
    const ReportDesign gap = LoadReportDesign(lines, U("GAP"));
    const ColumnItems g =
        BuildColumnItems(gap, FitColumns(gap.widths, gap.columnCount, gap.repExpans, 687), 687, names, *detail, false);
    // headings[1] is column a, whose next heading is empty, and headings[2] is the empty heading
    // followed by c.
    EXPECT_EQ(g.headings[1]->lineRight, LineStyle::None);
    EXPECT_EQ(g.headings[2]->lineRight, LineStyle::Half);
    EXPECT_FALSE(g.headings[1]->enabled());
    EXPECT_TRUE(g.values[1]->enabled());
    // Freeing removes the items from both bands.
    FreeColumnItems(names, *detail);
    EXPECT_TRUE(names.children().empty());
    EXPECT_TRUE(detail->cellPanel().children().empty());
}
