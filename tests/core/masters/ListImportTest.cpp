/*
 * Tests ListImport, which reads a CSV file into ENTLIST, ENTGRUP or ENTDRVE according to a column
 * mapping. mappingChoices builds the combo entries from the file's first line, either header names
 * or numbered column labels, and reports the column count through its pointer. mappingComplete
 * checks that a mapping has the columns the chosen table needs. run takes the table, file path,
 * title flag and mapping, and returns counts that in every case here are new rows, changed rows
 * and their sum. Each case builds a fresh ListsDb, and a failure or an interruption must leave the
 * table as it was.
 */
#include "core/masters/ListImport.h"

#include "core/database/Database.h"
#include "core/text/Sjis.h"

#include "support/ListsDb.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

namespace {

// A database of the current layout.
using Env = ListsDb;

// ---- mapping choices ---------------------------------------------------------------

TEST(ListImportChoices, FirstLineGivesTheLists)
{
    // line is the first line of the file, data says it is a data line rather than a title, and n
    // is the column count expected back.
    struct Case {
        const char* line;
        bool data;
        QStringList choices;
        int n;
    };
    // A trailing comma is an empty third column. As data it gives three numbered labels. As a
    // title the empty name is left out of the choices, but n is still 3. A space in a header name
    // comes back as an underscore, and a quoted field keeps its comma as one name.
    const Case cases[] = {
        {"1234-5678-9012-3456,12,3", true, {U("(未選択)"), U("1列目"), U("2列目"), U("3列目")}, 3},
        {"ｶｰﾄﾞ 番号,車両番号", false, {U("(未選択)"), U("ｶｰﾄﾞ_番号"), U("車両番号")}, 2},
        {"a,b,", false, {U("(未選択)"), U("a"), U("b")}, 3},
        {"a,b,", true, {U("(未選択)"), U("1列目"), U("2列目"), U("3列目")}, 3},
        {"\"x,y\",z", false, {U("(未選択)"), U("x,y"), U("z")}, 2},
        {"only", false, {U("(未選択)"), U("only")}, 1},
    };
    for (const Case& c : cases) {
        // n starts at -1 so a call that never writes it fails the count check.
        int n = -1;
        EXPECT_EQ(ListImport::mappingChoices(U(c.line), c.data, &n), c.choices) << c.line;
        EXPECT_EQ(n, c.n) << c.line;
    }
}

// The table name is matched without regard to case. ENTLIST needs card and car on two different
// columns, ENTGRUP needs a code, ENTDRVE needs a code and ignores card and car, and an unknown
// table is never complete.
TEST(ListImportChoices, MappingCompleteness)
{
    struct Case {
        const char* table;
        ListImportMapping m;
        bool complete;
    };
    const Case cases[] = {
        {"ENTLIST", {.card = 1, .car = 2}, true},
        {"entlist", {.card = 2, .car = 1, .group = 3}, true},
        {"ENTLIST", {.card = 1, .car = 1}, false},
        {"ENTLIST", {.card = 1}, false},
        {"ENTLIST", {.car = 2}, false},
        {"ENTGRUP", {.code = 1}, true},
        {"ENTGRUP", {.name = 1}, false},
        {"ENTDRVE", {.code = 2, .name = 1}, true},
        {"ENTDRVE", {.card = 1, .car = 2}, false},
        {"OTHER", {.code = 1}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListImport::mappingComplete(U(c.table), c.m), c.complete) << c.table;
}

// ---- the import runs ---------------------------------------------------------------

TEST(ListImport, Cards)
{
    // rows are read back as card|car|group|driver, with - where the import wrote no value.
    struct Case {
        const char* what;
        QStringList lines;
        bool title;
        ListImportMapping m;
        ListImportCounts counts;
        QStringList rows;
    };
    // Card checks traced: dashes are stripped, so 1234-5678-9012-3456 stores as 1234567890123456.
    // Cars 0, 10000 and text are skipped while 9999 passes. An empty card is refused, and so is a
    // 33-character one, yet 16 double-byte characters pass. A repeated card/car pair with no group
    // or driver to write counts nothing. With a group it counts as one update, giving {1,1,2}.
    const Case cases[] = {
        {"dashes removed, first line is data", {U("1234-5678-9012-3456,12,3")}, false, {.card = 1, .car = 2},
         {1, 0, 1}, {U("1234567890123456|12|-|-")}},
        {"title line dropped", {U("card,car"), U("A1,7")}, true, {.card = 1, .car = 2}, {1, 0, 1}, {U("A1|7|-|-")}},
        {"columns in another order, group and driver", {U("5,C9,8,4")}, false,
         {.card = 2, .car = 1, .group = 4, .driver = 3}, {1, 0, 1}, {U("C9|5|4|8")}},
        {"same pair again without group or driver: not counted", {U("A1,7"), U("A1,7,3")}, false,
         {.card = 1, .car = 2}, {1, 0, 1}, {U("A1|7|-|-")}},
        {"same pair again with a group: updated", {U("A1,7"), U("A1,7,3")}, false,
         {.card = 1, .car = 2, .group = 3}, {1, 1, 2}, {U("A1|7|3|-")}},
        {"group 0 is not written", {U("A1,7,0,6")}, false, {.card = 1, .car = 2, .group = 3, .driver = 4},
         {1, 0, 1}, {U("A1|7|-|6")}},
        {"lines failing the checks are skipped",
         {U(",7"), U("A1,0"), U("A1,10000"), U("A1,x"), QString(33, u'C') + U(",7"), QString(), U("A2,9999")},
         false, {.card = 1, .car = 2}, {1, 0, 1}, {U("A2|9999|-|-")}},
        {"32-byte card in double-byte characters", {QString(16, u'漢') + U(",1")}, false, {.card = 1, .car = 2},
         {1, 0, 1}, {QString(16, u'漢') + U("|1|-|-")}},
        {"only a title line", {U("card,car")}, true, {.card = 1, .car = 2}, {0, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        // A fresh database per case, so rows from one case never reach the next.
        Env e;
        const ListImportCounts got = ListImport(e.t.db).run({U("ENTLIST"), e.file(c.lines), c.title, c.m});
        EXPECT_EQ(got, c.counts) << c.what;
        EXPECT_EQ(e.cards(), c.rows) << c.what;
    }
}

// Two stored rows share card A1 and car 7. The line leaves the group empty and sets driver 9, so
// both rows take driver 9, each keeps its own group, and the pair counts as a single update.
TEST(ListImport, UpdateReachesEveryRowOfThePair)
{
    Env e;
    e.exec(U("insert into ENTLIST (ETCCARD,CARNO,GROUPID,DRVERID) values ('A1',7,1,1)"));
    e.exec(U("insert into ENTLIST (ETCCARD,CARNO,GROUPID,DRVERID) values ('A1',7,2,2)"));
    const ListImportCounts got = ListImport(e.t.db).run(
        {U("ENTLIST"), e.file({U("A1,7,,9")}), false, {.card = 1, .car = 2, .group = 3, .driver = 4}});
    EXPECT_EQ(got, (ListImportCounts{0, 1, 1}));
    EXPECT_EQ(e.cards(), (QStringList{U("A1|7|1|9"), U("A1|7|2|9")}));
}

// The same cases run against ENTGRUP and ENTDRVE, each table seeded with code 1 named OLD before
// the import.
TEST(ListImport, GroupsAndDrivers)
{
    const QString name40 = QString(40, u'a');
    const QString lead40 = QString(39, u'a') + U("漢") + U("bbbb"); // 45 bytes, byte 40 a lead byte
    struct Case {
        const char* what;
        QStringList lines;
        bool title;
        ListImportMapping m;
        ListImportCounts counts;
        QStringList rows; // after 1|OLD was there
    };
    // Worked cases: 2 inserts and 1 updates OLD, giving {1,1,2}. Code 0, a negative code, text or
    // an empty code is skipped. With no name column, code 1 gets an empty name. Leading spaces are
    // trimmed and the name is cut to 40 bytes. A doubled quote inside a quoted field is stored as
    // ~. When byte 40 would split a double-byte character, 39 bytes are kept and a space fills the
    // last byte.
    const Case cases[] = {
        {"insert and update by code", {U("code,name"), U("2,北支店"), U("1,本社")}, true, {.code = 1, .name = 2},
         {1, 1, 2}, {U("1|本社"), U("2|北支店")}},
        {"first line is data", {U("3,東")}, false, {.code = 1, .name = 2}, {1, 0, 1}, {U("1|OLD"), U("3|東")}},
        {"code 0, negative or text is skipped", {U("0,a"), U("-2,b"), U("abc,c"), U(",d")}, false,
         {.code = 1, .name = 2}, {0, 0, 0}, {U("1|OLD")}},
        {"unmapped name empties an existing name", {U("1,new")}, false, {.code = 1}, {0, 1, 1}, {U("1|")}},
        {"name trimmed and cut to 40 bytes", {U("4,  ") + name40 + U("xxxxx")}, false, {.code = 1, .name = 2},
         {1, 0, 1}, {U("1|OLD"), U("4|") + name40}},
        {"cut before a split double-byte character", {U("5,") + lead40}, false, {.code = 1, .name = 2},
         {1, 0, 1}, {U("1|OLD"), U("5|") + QString(39, u'a') + U(" ")}},
        {"quote in a name comes back as ~", {U("6,\"a\"\"b\"")}, false, {.code = 1, .name = 2}, {1, 0, 1},
         {U("1|OLD"), U("6|a~b")}},
        {"only a title line", {U("code,name")}, true, {.code = 1, .name = 2}, {0, 0, 0}, {U("1|OLD")}},
        {"DEL is a character too", {U("7,a") + QChar(0x7F) + U("b")}, false, {.code = 1, .name = 2}, {1, 0, 1},
         {U("1|OLD"), U("7|a") + QChar(0x7F) + U("b")}},
    };
    // Groups and drivers share one set of rules, so every case runs against both tables.
    for (const char* table : {"ENTGRUP", "ENTDRVE"}) {
        for (const Case& c : cases) {
            Env e;
            const QString tbl = U(table);
            e.exec(tbl == U("ENTGRUP") ? U("insert into ENTGRUP (GROUPCD,GROUPNM) values (1,'OLD')")
                                       : U("insert into ENTDRVE (DRVERCD,DRVERNM) values (1,'OLD')"));
            const ListImportCounts got = ListImport(e.t.db).run({tbl, e.file(c.lines), c.title, c.m});
            EXPECT_EQ(got, c.counts) << table << ": " << c.what;
            EXPECT_EQ(e.table(tbl), c.rows) << table << ": " << c.what;
        }
    }
}

// A bad line, a refused value or a failing statement after rows were
// written: nothing of the import stays.
TEST(ListImport, FailureRollsBackEverything)
{
    // messagePart must appear in the error text; an empty one accepts any message, since every
    // string contains the empty string.
    struct Case {
        const char* what;
        const char* table;
        const char* setup;
        QByteArray file;
        ListImportMapping m;
        const char* messagePart;
    };
    // Two good lines come before the bad one, so each case proves that rows already written are
    // taken back.
    const QByteArray good = "11,A\r\n12,B\r\n";
    // The trigger case refuses code 13 only after codes 11 and 12 went in. The recreated ENTDRVE
    // takes names of at most five characters, so TOOLONGNAME fails inside the database.
    const Case cases[] = {
        {"undecodable bytes", "ENTGRUP", nullptr, good + "13,\x81\x20\r\n", {.code = 1, .name = 2}, "3行目"},
        {"unclosed quote", "ENTDRVE", nullptr, good + "13,\"abc\r\n", {.code = 1, .name = 2}, "3行目"},
        {"unclosed quote in a card line", "ENTLIST", nullptr, "C1,1\r\n\"C2,2\r\n", {.card = 1, .car = 2}, "2行目"},
        {"statement refused by the database", "ENTGRUP",
         "create trigger TR_INPORT_TEST for ENTGRUP before insert as begin "
         "if (new.GROUPCD = 13) then exception E_INPORT_TEST; end",
         good + "13,C\r\n", {.code = 1, .name = 2}, "E_INPORT_TEST"},
        {"a value the column cannot hold", "ENTDRVE",
         "recreate table ENTDRVE (DRVERCD double precision, DRVERNM varchar(5))",
         "11,A\r\n12,TOOLONGNAME\r\n", {.code = 1, .name = 2}, ""},
    };
    for (const Case& c : cases) {
        Env e;
        // The exception is created in every case because the trigger setup refers to it by name.
        e.exec(U("create exception E_INPORT_TEST 'refused'"));
        if (c.setup)
            e.exec(U(c.setup));
        const QString tbl = U(c.table);
        // ENTLIST gets a seed row through named columns; the other two tables take code and name
        // in column order.
        if (tbl == U("ENTLIST"))
            e.exec(U("insert into ENTLIST (ETCCARD,CARNO) values ('X',1)"));
        else
            e.exec(U("insert into %1 values (1,'OLD')").arg(tbl));
        const QStringList before = e.table(tbl);
        QString message;
        try {
            // raw writes the bytes as given, so the test controls the encoding, the line ends and
            // an unclosed quote exactly.
            ListImport(e.t.db).run({tbl, e.raw(c.file), false, c.m});
            // Reached only if run returned without throwing.
            ADD_FAILURE() << c.what << ": no error";
        } catch (const TvError& err) {
            message = err.message();
        }
        EXPECT_TRUE(message.contains(U(c.messagePart))) << c.what << ": " << message.toStdString();
        EXPECT_EQ(e.table(tbl), before) << c.what;
    }
}

// A path to a file that does not exist and an empty path both throw ListImportError before any row
// is written.
TEST(ListImport, MissingFileIsAnError)
{
    Env e;
    EXPECT_THROW(ListImport(e.t.db).run({U("ENTGRUP"), e.t.dir.path() + U("/none.csv"), false, {.code = 1}}),
                 ListImportError);
    EXPECT_THROW(ListImport(e.t.db).run({U("ENTGRUP"), QString(), false, {.code = 1}}), ListImportError);
    EXPECT_TRUE(e.groups().isEmpty());
}

// The program is ended while the lines are stored: what was written goes
// again, whichever line the end came before, and no later line is read.
TEST(ListImport, EndOfTheProgramRollsBackEverything)
{
    // The second line updates the seeded code 1. The other three lines are new codes.
    const QStringList lines{U("11,A"), U("1,new"), U("12,B"), U("13,C")};
    // after runs from 0 to 4. The stop check answers false for its first after calls and true on
    // the next, so asked ends at after+1. With after=4 the check is still asked once more after
    // the last line, and the import still throws and takes all four lines back.
    for (int after = 0; after <= int(lines.size()); ++after) {
        SCOPED_TRACE(after);
        Env e;
        e.exec(U("insert into ENTGRUP (GROUPCD,GROUPNM) values (1,'OLD')"));
        int asked = 0;
        // The second constructor argument is asked during the import whether to stop; a true
        // answer makes run throw InterruptedError.
        const ListImport import(e.t.db, [&] { return asked++ >= after; });
        EXPECT_THROW(import.run({U("ENTGRUP"), e.file(lines), false, {.code = 1, .name = 2}}), InterruptedError);
        EXPECT_EQ(e.groups(), QStringList{U("1|OLD")});
        EXPECT_EQ(asked, after + 1);
    }
    // Never asked to end: all four lines go in.
    Env e;
    // This Env has no seed row, so all four lines are inserts, giving {4,0,4}.
    const ListImport import(e.t.db, [] { return false; });
    EXPECT_EQ(import.run({U("ENTGRUP"), e.file(lines), false, {.code = 1, .name = 2}}), (ListImportCounts{4, 0, 4}));
}

} // namespace
