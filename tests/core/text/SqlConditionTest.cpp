// SQL condition texts and where clauses, as text and against the real
// embedded engine.
#include "core/text/SqlCondition.h"

#include "core/reports/runner/RunnerSql.h"

#include "core/base/Errors.h"
#include "support/TestDb.h"
#include "support/TestUtil.h"
#include <gtest/gtest.h>

// ------------------------------------------------------------ SqlCondition

TEST(SqlCondition, BuildsOneCondition)
{
    struct Case {
        const char* field; const char* kind; const char* from; const char* to; const char* op;
        const char* out;
    } cases[] = {
        // Number cases.
        {"CARNO", "N", "12", "12", "", "(CARNO=12) "},
        {"CARNO", "N", "20", "3", "", "(CARNO between 3 and 20) "},
        {"CARNO", "N", "12", "", "", "(CARNO>=12) "},
        {"CARNO", "N", "", "3", "", "(CARNO<=3) "},
        {"CARNO", "N", "12", "", "=", "(CARNO=12) "},
        // Numbers are ordered as numbers, not as texts.
        {"CARNO", "N", "10", "9", "", "(CARNO between 9 and 10) "},
        {"CARNO", "N", "9", "10", "", "(CARNO between 9 and 10) "},
        {"CARNO", "N", "-5", "-10", "", "(CARNO between -10 and -5) "},
        {"CARNO", "N", "1.5", "-2", "", "(CARNO between -2 and 1.5) "},
        // Right-trimmed and reduced to digits, "." and "-".
        {"CARNO", "N", "12  ", "12\t", "", "(CARNO=12) "},
        {"CARNO", "N", "1,234", "", "", "(CARNO>=1234) "},
        {"CARNO", "N", "No.12", "", "", "(CARNO>=.12) "},
        {"CARNO", "N", "12台", "", "", "(CARNO>=12) "},
        // Nothing numeric left: the empty text.
        {"CARNO", "N", "abc", "", "", ""},
        {"CARNO", "N", "abc", "xyz", "", ""},
        // Character case: ordered, trailing blanks gone.
        {"F", "C", "b  ", "a ", "", "(F between 'a' and 'b') "},
        {"F", "C", "a", "b", "", "(F between 'a' and 'b') "},
        {"F", "C", " a ", "", "", "(F>=' a') "},
        {"F", "C", "", "z\t", "", "(F<='z') "},
        {"F", "C", "  ", " ", "", ""},
        // Byte order of Windows-31J, not of UTF-16 (Ａ 8260 < 漢 8ABF).
        {"F", "C", "漢", "Ａ", "", "(F between 'Ａ' and '漢') "},
        {"F", "C", "Ａ", "漢", "", "(F between 'Ａ' and '漢') "},
        // Kind "S" takes the values unchanged.
        {"F", "S", "a ", "a ", "", "(F='a ') "},
        {"F", "S", " ", "", "", "(F>=' ') "},
        // Single quotes are doubled in "C" and "S".
        {"F", "C", "O'Brien", "O'Brien", "", "(F='O''Brien') "},
        {"F", "S", "a'", "b'", "", "(F between 'a''' and 'b''') "},
        {"F", "C", "x') or ('1'='1", "", "=", "(F='x'') or (''1''=''1') "},
        // Operators of the single comparison.
        {"F", "C", "x", "", "EQ", "(F='x') "},
        {"F", "C", "x", "", "NE", "(F<>'x') "},
        {"F", "C", "x", "", "GT", "(F>'x') "},
        {"F", "C", "x", "", "GE", "(F>='x') "},
        {"F", "C", "x", "", "LT", "(F<'x') "},
        {"F", "C", "x", "", "LE", "(F<='x') "},
        {"F", "C", "x", "", "<>", "(F<>'x') "},
        {"F", "N", "5", "", "LT", "(F<5) "},
        // The six codes are recognised only in capitals; any other Op is
        // the operator itself, upper-cased.
        {"F", "C", "x", "", "ne", "(FNE'x') "},
        {"F", "C", "x%", "", "like", "(FLIKE'x%') "},
        // F equal to T with an Op: a single comparison with it.
        {"F", "C", "x", "x", "NE", "(F<>'x') "},
        // No field name, no values.
        {"", "N", "1", "2", "", ""},
        {"F", "C", "", "", "", ""},
        {"F", "N", "", "", "IN", ""},
    };
    for (const auto& c : cases) {
        const QString got = SqlCondition(U(c.field), U(c.kind), U(c.from), U(c.to), U(c.op));
        EXPECT_EQ(got, U(c.out)) << c.field << " " << c.kind << " [" << c.from << "] ["
                                 << c.to << "] " << c.op;
        EXPECT_EQ(SqlConditionEntry(U(c.field), U(c.kind), U(c.from), U(c.to), U(c.op)), got);
    }
}

TEST(SqlCondition, ListForms)
{
    struct Case {
        const char* field; const char* kind; const char* from; const char* op; const char* out;
    } cases[] = {
        {"F", "C", "a,b,c", "IN", "(F IN ('a','b','c')) "},
        {"F", "C", "a, b ,c  ", "IN", "(F IN ('a','b','c')) "},
        {"F", "C", "a", "in", "(F in ('a')) "},
        {"F", "C", "a,b", "NOT IN", "(F NOT IN ('a','b')) "},
        {"F", "C", "a,b", "not in", "(F not in ('a','b')) "},
        // Quoted items may hold commas and blanks; items are trimmed.
        {"F", "C", "\"a,b\",\" c \"", "IN", "(F IN ('a,b','c')) "},
        // Single quotes doubled.
        {"F", "C", "O'Brien,x", "IN", "(F IN ('O''Brien','x')) "},
        {"F", "S", "it's", "IN", "(F IN ('it''s')) "},
        // Kind "N": the untouched value split, every item bare.
        {"CARNO", "N", "1, 2,3", "IN", "(CARNO IN (1,2,3)) "},
        {"CARNO", "N", "-1,2.5", "NOT IN", "(CARNO NOT IN (-1,2.5)) "},
        // Nothing numeric: the empty text; no items: the empty text.
        {"CARNO", "N", "abc", "IN", ""},
        {"F", "S", "  ", "IN", ""},
        {"F", "C", "", "IN", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SqlCondition(U(c.field), U(c.kind), U(c.from), QString(), U(c.op)), U(c.out))
            << c.kind << " [" << c.from << "] " << c.op;
}

TEST(SqlCondition, NumberThatIsNotANumberNeverReachesTheStatement)
{
    struct Case { const char* from; const char* to; const char* op; const char* bad; } cases[] = {
        // Range, single comparison and one bound.
        {"1.2.3", "5", "", "1.2.3"},
        {"1", "1.2.3", "", "1.2.3"},
        {"1.2.3", "1.2.3", "", "1.2.3"},
        {"1.2.3", "", "", "1.2.3"},
        {"", "1.2.3", "", "1.2.3"},
        {"-", "", "", "-"},
        {"", "-", "", "-"},
        {"1-2", "1-2", "", "1-2"},
        {"1-2", "", "=", "1-2"},
        {"--1", "", "GT", "--1"},
        {"12-", "3", "", "12-"},
        {"..", "", "", ".."},
        // After KeepNumeric: "a1-b2" is "1-2".
        {"a1-b2", "", "", "1-2"},
        // IN lists: every item is checked.
        {"1,x", "", "IN", "x"},
        {"x1", "", "IN", "x1"},
        {"1,1.2.3", "", "IN", "1.2.3"},
        {"1,-,3", "", "NOT IN", "-"},
        {"1,,2", "", "IN", ""},
        {"1) or (1=1", "", "IN", "1)"},
        {"1;DROP TABLE USEHIST", "", "IN", "1;DROP"},
        {"1e5", "", "IN", "1e5"},
    };
    for (const auto& c : cases) {
        try {
            const QString got = SqlCondition(U("CARNO"), U("N"), U(c.from), U(c.to), U(c.op));
            ADD_FAILURE() << "no error for [" << c.from << "] [" << c.to << "] " << c.op
                          << ": " << got.toStdString();
        } catch (const ConversionError& e) {
            // The range first, then the conversion error.
            EXPECT_EQ(e.message(), U("車両番号の指定が正しくありません。\n'%1' は浮動小数点数ではありません").arg(U(c.bad)))
                << c.from << " " << c.to;
            EXPECT_EQ(e.message(), RangeErrorText(U("CARNO"), FloatErrorText(U(c.bad))));
        }
    }
    // A field that is no range of a window gets the conversion error alone.
    try {
        SqlCondition(U("X"), U("N"), U("1.2.3"), QString());
        ADD_FAILURE() << "no error";
    } catch (const ConversionError& e) {
        EXPECT_EQ(e.message(), FloatErrorText(U("1.2.3")));
    }
}

// A range value longer than its column, or a number with more digits than
// a statement takes, is refused before any text is built, by both makers
// of range conditions, with a message that names the range and does not
// repeat the value.
TEST(SqlCondition, ValuesLongerThanTheirColumnNeverReachTheStatement)
{
    const QString note32 = QString(32, QLatin1Char('n'));
    const QString kanji32 = QString(32, QChar(0x6F22));
    const QString digits18 = QString(18, QLatin1Char('9'));
    const struct Case {
        const char* field;
        const char* kind;
        QString from, to;
        const char* message; // empty: accepted
    } cases[] = {
        {"L.NOTE", "C", note32, QString(), ""},
        {"L.NOTE", "C", kanji32, note32, ""},                     // characters, not bytes
        {"L.NOTE", "C", note32 + U("   "), QString(), ""},       // trailing blanks go first
        {"L.NOTE", "C", note32 + U("x"), QString(), "汎用項目の指定が正しくありません。\n32文字以内で指定して下さい。"},
        {"L.NOTE", "C", U("a"), QString(20000, QLatin1Char('z')), "汎用項目の指定が正しくありません。\n32文字以内で指定して下さい。"},
        {"NOTE", "C", kanji32 + U("x"), note32, "汎用項目の指定が正しくありません。\n32文字以内で指定して下さい。"},
        {"H.ROADCD", "C", U("12345678901"), U("1"), "道路名の指定が正しくありません。\n10文字以内で指定して下さい。"},
        {"H.CORPCD", "C", U("12345678901"), U("12345678901"), "道路会社の指定が正しくありません。\n10文字以内で指定して下さい。"},
        {"H.ETCCARD", "C", QString(33, QLatin1Char('1')), QString(), "ETC番号の指定が正しくありません。\n32文字以内で指定して下さい。"},
        {"IDUID", "C", QString(33, QLatin1Char('u')), QString(33, QLatin1Char('u')), "登録型ｻｰﾋﾞｽ IDの指定が正しくありません。\n32文字以内で指定して下さい。"},
        {"H.CARNO", "N", digits18, U("1"), ""},
        {"H.CARNO", "N", U("-") + digits18.left(9) + U(".") + digits18.left(9), QString(), ""},
        {"H.CARNO", "N", digits18 + U("9"), QString(), "車両番号の指定が正しくありません。\n18桁以内の数値で指定して下さい。"},
        {"L.GROUPID", "N", U("1"), QString(20000, QLatin1Char('7')), "ｸﾞﾙｰﾌﾟの指定が正しくありません。\n18桁以内の数値で指定して下さい。"},
        {"H.DRIVER", "N", U("1.2.").repeated(5000), QString(), "ﾄﾞﾗｲﾊﾞｰの指定が正しくありません。\n18桁以内の数値で指定して下さい。"},
        // A field of no range keeps no length, but a number stays a number.
        {"F", "C", QString(20000, QLatin1Char('z')), QString(), ""},
        {"F", "N", digits18 + U("9"), QString(), "18桁以内の数値で指定して下さい。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.from.left(12).toStdString() + " " + c.to.left(12).toStdString());
        for (const bool report : {false, true}) {
            try {
                const QString got = report ? reports::MakeRangeCondition(U(c.field), U(c.kind), c.from, c.to)
                                           : SqlCondition(U(c.field), U(c.kind), c.from, c.to);
                EXPECT_STREQ(c.message, "") << got.left(80).toStdString();
                EXPECT_FALSE(got.isEmpty());
            } catch (const ConversionError& e) {
                EXPECT_EQ(e.message(), U(c.message)) << (report ? "MakeRangeCondition" : "SqlCondition");
            }
        }
    }
    // Every item of a list too.
    EXPECT_THROW(SqlCondition(U("NOTE"), U("C"), U("a,") + note32 + U("x"), QString(), U("IN")), ConversionError);
}

// ---------------------------------------------------------- SqlWhereClause

TEST(SqlWhereClause, JoinsConditionsWithAnd)
{
    struct Case { QStringList in; const char* out; } cases[] = {
        {{}, ""},
        {{U(""), U("   \t")}, ""},
        {{U("(CARNO=123) "), U("(ETCCARD='X') ")}, "where (CARNO=123) and (ETCCARD='X') "},
        {{U("(A=1) ")}, "where (A=1) "},
        {{U("  (A=1)")}, "where (A=1) "},
        {{U("(A=1) "), U(""), U("(B=2) "), U("(C=3) ")}, "where (A=1) and (B=2) and (C=3) "},
        // A condition is taken whole: ") (" inside a value stays as it is.
        {{U("(NOTE='東京) (本社') ")}, "where (NOTE='東京) (本社') "},
        {{U("(NOTE='a) (b') "), U("(CARNO=1) ")}, "where (NOTE='a) (b') and (CARNO=1) "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SqlWhereClause(c.in), U(c.out)) << c.out;
        EXPECT_EQ(SqlWhereClauseEntry(c.in), U(c.out)) << c.out;
    }
}

TEST(SqlWhereClause, FromConditions)
{
    EXPECT_EQ(SqlWhereClause({SqlCondition(U("CARNO"), U("N"), U("123"), U("123")),
                              SqlCondition(U("ETCCARD"), U("C"), U("X "), U("X")),
                              SqlCondition(U("NAME"), U("C"), QString(), QString()),
                              SqlCondition(U("UDATE"), U("N"), U("20240131"), U("20240101"))}),
              U("where (CARNO=123) and (ETCCARD='X') and "
                "(UDATE between 20240101 and 20240131) "));
    EXPECT_EQ(SqlWhereClause({SqlCondition(U("NAME"), U("C"), QString(), QString())}), QString());
}

TEST(SqlQuote, DoublesSingleQuotes)
{
    struct Case { const char* in; const char* out; } cases[] = {
        {"", "''"},
        {"a", "'a'"},
        {"a'b", "'a''b'"},
        {"''", "''''''"},
        {"漢'字", "'漢''字'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SqlQuote(U(c.in)), U(c.out)) << c.in;
}

// Notes that look like SQL select exactly their own rows: the where clause
// is run on the engine, so any change to a value inside the statement
// shows as a missing or extra row.
TEST(SqlWhereClause, SelectsExactlyTheMatchingRowsOnTheEngine)
{
    TestDb t;
    const char* notes[] = {
        "東京) (本社", // 1
        "東京",        // 2
        "本社",        // 3
        "O'Brien",     // 4
        "100%",        // 5
        "1000",        // 6
        "100",         // 7
        "x') or ('1'='1", // 8
        "a) and (b",   // 9
        "a",           // 10
    };
    int carNo = 0;
    for (const char* note : notes)
        DbExec(t.db, U("insert into USEHIST (CARNO, NOTE) values (:CARNO, :NOTE)"),
               {{U("CARNO"), ++carNo}, {U("NOTE"), U(note)}});

    struct Case {
        const char* from; const char* to; const char* op; const char* cars; const char* rows;
    } cases[] = {
        {"東京) (本社", "東京) (本社", "", "", "1"},
        {"東京) (本社", "", "=", "1,10", "1"},
        {"東京) (本社", "", "=", "2,10", ""},
        {"O'Brien", "O'Brien", "", "", "4"},
        {"O'Brien", "", "NE", "1,5", "1,2,3,5"},
        // "%" is a plain character outside LIKE.
        {"100%", "100%", "", "", "5"},
        {"100%", "100", "", "", "5,7"},
        {"x') or ('1'='1", "", "=", "", "8"},
        {"a) and (b", "", "=", "1,10", "9"},
        // IN lists with the same texts as items.
        {"\"東京) (本社\",O'Brien,100%", "", "IN", "", "1,4,5"},
        {"\"東京) (本社\",本社", "", "NOT IN", "1,5", "2,4,5"},
    };
    for (const auto& c : cases) {
        const QString cars = U(c.cars);
        const QString where = SqlWhereClause(
            {SqlCondition(U("NOTE"), U("C"), U(c.from), U(c.to), U(c.op)),
             SqlCondition(U("CARNO"), U("N"), cars.section(QLatin1Char(','), 0, 0),
                          cars.section(QLatin1Char(','), 1, 1))});
        const QStringList rows = QueryRows(t.db, U("select CARNO from USEHIST ") + where + U("order by CARNO"),
                                     U("NULL"));
        EXPECT_EQ(rows.join(QLatin1Char(',')), U(c.rows))
            << c.from << " " << c.to << " " << c.op << " [" << c.cars << "]: " << where.toStdString();
    }
}

// The lengths the ranges are held to are those of the tables as the schema
// steps leave them, and an alias names the table it stands for.
TEST(RangeColumns, AreThoseOfTheSchema)
{
    TestDb t(TestDb::Current);
    for (const RangeColumn& c : RangeColumns()) {
        SCOPED_TRACE(c.field);
        const QString field = U(c.field);
        if (field.startsWith(U("H.")))
            EXPECT_STREQ(c.table, "USEHIST");
        else if (field.startsWith(U("L.")))
            EXPECT_STREQ(c.table, "ENTLIST");
        else
            EXPECT_EQ(field, U(c.column));
        const QStringList found = QueryRows(
            t.db,
            U("select f.RDB$CHARACTER_LENGTH from RDB$RELATION_FIELDS r join RDB$FIELDS f "
              "on r.RDB$FIELD_SOURCE=f.RDB$FIELD_NAME where r.RDB$RELATION_NAME='%1' and r.RDB$FIELD_NAME='%2'")
                .arg(U(c.table), U(c.column)),
            U("number"));
        EXPECT_EQ(found, QStringList{c.length > 0 ? QString::number(c.length) : U("number")});
    }
}
