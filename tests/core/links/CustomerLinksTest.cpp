/*
 * Tests the customer links that copy card, group and driver lists from an outside database into
 * three local tables: CargoLineLink over Firebird tables, OracleCardLink over the Oracle layout,
 * and MakeCustomerLink, which picks one by a code. Env holds two blank test databases and a fixed
 * clock, so date cut-offs against kToday are exact. Without an outside connection every import
 * throws DbError, and a failure inside an import leaves the local tables as they were with no
 * transaction open. A completed ImportAll reports ENTLIST, ENTGRUP and ENTDRVE, in that order,
 * through the table-refreshed callback.
 */
#include "core/links/CustomerLinks.h"

#include "core/database/Database.h"
#include "core/base/Clock.h"
#include "core/settings/Ini.h"
#include "core/text/Sjis.h"

#include "support/TestDb.h"
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

// Today 2024-05-06: cards read when CRDY2 is 0 or after 20240206.
const QDate kToday(2024, 5, 6);

// The local lists on one copy of the blank database, the outside CargoLine
// tables on another.
struct Env {
    // Fixed so the card and group cut-offs are taken from kToday, not the real date.
    Clock::Fixed clock{kToday};
    TestDb local;
    TestDb outside;

    Env()
    {
        // The widths matter: ETCCARD holds 32 characters and GROUPNM and DRVERNM 40, which the
        // mid-way failure test overruns.
        exec(local, "create table ENTLIST (ETCCARD varchar(32), CARNO integer, GROUPID double precision, "
                    "DRVERID double precision, NOTE varchar(32))");
        exec(local, "create table ENTGRUP (GROUPCD double precision, GROUPNM varchar(40))");
        exec(local, "create table ENTDRVE (DRVERCD double precision, DRVERNM varchar(40))");
        exec(outside, "create table CRMPF (CRCOD integer, CRNM4 varchar(40), CRETC varchar(40), "
                      "CRET2 varchar(40), CRBMN varchar(20), CRMAN varchar(20), CRDY2 integer)");
        exec(outside, "create table BMMPF (BMCOD varchar(60), BMNM1 varchar(60))");
        exec(outside, "create table SHMPF (SHCOD varchar(60), SHNM1 varchar(60))");
    }

    static void exec(TestDb& db, const char* sql, const QVariantMap& p = {}) { DbExec(db.db, U(sql), p); }
    // Columns are joined by '|' in the expected rows, and '-' marks a column the import left
    // without a value.
    QStringList rows(const char* sql) { return QueryRows(local.db, U(sql), U("-")); }
    QStringList cards() { return rows("select ETCCARD,CARNO,GROUPID,DRVERID,NOTE from ENTLIST order by ETCCARD,CARNO"); }

    void localCard(const QString& card, int car, double group, double driver, const QString& note)
    {
        exec(local, "insert into ENTLIST (ETCCARD,CARNO,GROUPID,DRVERID,NOTE) values (:E,:C,:G,:D,:N)",
             {{U("E"), card}, {U("C"), car}, {U("G"), group}, {U("D"), driver}, {U("N"), note}});
    }
    void outsideCard(int cod, const QString& car, const QString& card, const QVariant& card2, const QString& group,
                     const QString& driver, int dy2)
    {
        exec(outside, "insert into CRMPF (CRCOD,CRNM4,CRETC,CRET2,CRBMN,CRMAN,CRDY2) values (:A,:B,:C,:D,:E,:F,:G)",
             {{U("A"), cod}, {U("B"), car}, {U("C"), card}, {U("D"), card2}, {U("E"), group}, {U("F"), driver},
              {U("G"), dy2}});
    }

    CargoLineLink link(const QString& rdbms = QString())
    {
        // An empty rdbms is the default and connects just as 'FB' does.
        return CargoLineLink(local.db, rdbms, outside.path, CargoLineLink::DefaultUserId, CargoLineLink::DefaultPassword);
    }
};

// ---- value forms --------------------------------------------------------------

struct NormCase {
    const char* kind;
    const char* value;
    const char* cgl;
    const char* fjb;
};

TEST(CargoLineLink, NormalizeOutsideValue)
{
    // For CAR, digits are gathered from the end and hyphens passed over, up to four: '1-2-3-4-5'
    // yields 5, 4, 3, 2 and gives '2345'. For GRP, non-digits are dropped and the hyphen becomes
    // the decimal point, so 'A1B-2 c' gives '1.2'.
    const NormCase cases[] = {
        {"CAR", "品川500あ12-34", "1234", "1234"},
        {"CAR", "AB123456", "3456", "3456"},
        {"CAR", "1-2-3-4-5", "2345", "2345"},
        {"CAR", "12車", "", ""},           // a double-byte character ends the walk
        {"CAR", "車1", "1", "1"},
        {"CAR", "12ｱ34", "34", "34"},      // a single-byte non-digit ends it too
        {"CAR", "ABC", "", ""},
        {"CAR", "５６", "", ""},            // full-width digits are not digits
        {"GRP", "12-3", "12.3", "12.3"},
        {"GRP", "A1B-2 c", "1.2", "1.2"},
        {"GRP", "ＡＢ", "", ""},
        {"DRV", "0-5x", "0.5", "0-5x"},    // the Oracle link has no drivers
        {"ETC", "1234-5678 ", "1234-5678 ", "1234-5678 "},
        {"XYZ", "12-3", "12-3", "12-3"},
    };
    for (const NormCase& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.value);
        EXPECT_EQ(CargoLineLink::NormalizeOutsideValue(U(c.kind), U(c.value)), U(c.cgl));
        EXPECT_EQ(OracleCardLink::NormalizeOutsideValue(U(c.kind), U(c.value)), U(c.fjb));
    }
}

TEST(CargoLineLink, NormalizeMasterValue)
{
    const QString a40 = QString(40, QLatin1Char('a'));
    const QString kanji20 = QString(20, QChar(0x6F22)); // 40 bytes
    // NAME cuts at 40 bytes without splitting a double-byte character: 'a' + 20 kanji + 'bc' is 43
    // bytes and byte 40 starts the 20th kanji, so 19 are kept and a blank fills byte 40. In the
    // long quoted name each '"' becomes '~', and 37 a's fit after '~q~'.
    struct Case {
        QString kind, value, expected;
    } cases[] = {
        {U("CODE"), U("12-3"), U("12.3")},
        {U("CODE"), U("(A)"), U("")},
        {U("NAME"), a40, a40},
        {U("NAME"), a40 + U("bcdef"), a40},                                     // 45 bytes -> 40
        {U("NAME"), U("a") + kanji20 + U("bc"), U("a") + QString(19, QChar(0x6F22)) + U(" ")}, // no split
        {U("NAME"), U("\"q\"") + a40, U("~q~") + QString(37, QLatin1Char('a'))},
        {U("NAME"), U("\"short\""), U("\"short\"")},                            // short names untouched
        {U("OTHER"), U("1-2"), U("1-2")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind.toStdString() + " " + c.value.toStdString());
        EXPECT_EQ(CargoLineLink::NormalizeMasterValue(c.kind, c.value), c.expected);
        EXPECT_EQ(OracleCardLink::NormalizeMasterValue(c.kind, c.value), c.expected);
    }
}

// ---- connecting -----------------------------------------------------------------

TEST(CargoLineLink, ConnectDependsOnRdbms)
{
    Env e;
    const struct {
        const char* rdbms;
        bool connects;
    } cases[] = {{"", true}, {"FB", true}, {"OR", false}, {"fb", false}, {"FB ", false}};
    // Only empty or exactly 'FB' connects, so case and a trailing blank count; a refused rdbms
    // such as 'OR' leaves no error text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rdbms);
        CargoLineLink link = e.link(U(c.rdbms));
        EXPECT_EQ(link.Connect(), c.connects);
        EXPECT_EQ(link.ErrorText(), QString());
        EXPECT_EQ(link.Connect(), c.connects); // an open connection is re-used
    }
}

TEST(CargoLineLink, ConnectFailureGivesEngineMessageAndImportsNothing)
{
    Env e;
    e.localCard(U("C1"), 1, 1, 1, U("n"));
    // A database file that does not exist makes Connect fail with the engine's own message in
    // ErrorText.
    CargoLineLink link(e.local.db, QString(), e.outside.dir.path() + U("/missing.fdb"), CargoLineLink::DefaultUserId,
                   CargoLineLink::DefaultPassword);
    EXPECT_FALSE(link.Connect());
    EXPECT_FALSE(link.ErrorText().isEmpty());
    // A fixed text, a blank line and a '---' line come before the engine message, with carriage
    // returns between lines.
    EXPECT_EQ(link.StartupFailureMessage(),
              U("【CargoLine】ﾃﾞｰﾀﾍﾞｰｽへの接続が正しく行われませんでした。\r再度設定情報をご確認願います。\r\r---\r") +
                  link.ErrorText());
    // Without a connection the import throws before the local list is touched.
    EXPECT_THROW(link.ImportAll(), DbError);
    EXPECT_EQ(e.cards(), QStringList{U("C1|1|1|1|n")});
}

// ---- card list ------------------------------------------------------------------

TEST(CargoLineLink, ImportCardsBringsListInLine)
{
    Env e;
    e.localCard(U("KEEP"), 1111, 5, 6, U("note kept"));      // updated, note stays
    e.localCard(U("GONE"), 2222, 1, 1, U("hand-made"));      // not outside: deleted
    e.localCard(U("OLD"), 3333, 1, 1, QString());            // outside but past the cut-off: deleted
    e.localCard(U("KEEP"), 9999, 7, 7, U("other car"));      // same card, other car: deleted
    e.outsideCard(1, U("品川12-11-11"), U("KEEP"), QVariant(), U("12-3"), U("4"), 0);
    e.outsideCard(2, U("AB 3333"), U("OLD"), QVariant(), U("1"), U("1"), 20240206);
    e.outsideCard(3, U("AB 4444"), U("NEAR"), QVariant(), U("1"), U("2"), 20240207);
    e.outsideCard(4, U("X 5555"), U("TWIN1"), U("TWIN2"), U("8"), U("0-5"), 0);
    e.outsideCard(5, U("NO DIGIT"), U("NOCAR"), U("NOCAR2"), U("8"), U("9"), 0);
    e.outsideCard(6, U("6666"), QString(), U("ONLY2"), U(""), U("x"), 0);

    // Traced: KEEP's plate gives car 1111, so KEEP/1111 is updated to group 12.3 and driver 4 and
    // keeps its note, while KEEP/9999 is deleted. OLD's 20240206 is not after the cut-off and
    // NEAR's 20240207 is, so only NEAR is added. TWIN1 and TWIN2 each get car 5555. NOCAR's plate
    // has no digit, so neither of its cards is added. ONLY2 comes from the second card column
    // alone, with its empty group and digitless driver stored as 0.
    CargoLineLink link = e.link(U("FB"));
    ASSERT_TRUE(link.Connect()) << link.ErrorText().toStdString();
    link.ImportCards();

    EXPECT_EQ(e.cards(), (QStringList{
                             U("KEEP|1111|12.3|4|note kept"),
                             U("NEAR|4444|1|2|-"),
                             U("ONLY2|6666|0|0|-"),
                             U("TWIN1|5555|8|0.5|-"),
                             U("TWIN2|5555|8|0.5|-"),
                         }));
}

TEST(CargoLineLink, EmptyOutsideTablesChangeNothing)
{
    Env e;
    e.localCard(U("C1"), 1, 2, 3, U("n"));
    Env::exec(e.local, "insert into ENTGRUP values (2, 'G')");
    Env::exec(e.local, "insert into ENTDRVE values (3, 'D')");
    e.outsideCard(1, U("9"), U("PAST"), QVariant(), U("1"), U("1"), 20200101); // filtered out: no row read
    CargoLineLink link = e.link();
    ASSERT_TRUE(link.Connect());
    // With no card, group or driver row read, ImportAll keeps all three local lists instead of
    // emptying them.
    link.ImportAll();
    EXPECT_EQ(e.cards(), QStringList{U("C1|1|2|3|n")});
    EXPECT_EQ(e.rows("select * from ENTGRUP"), QStringList{U("2|G")});
    EXPECT_EQ(e.rows("select * from ENTDRVE"), QStringList{U("3|D")});
}

// ---- group and driver lists -----------------------------------------------------

struct MasterCase {
    const char* outsideTable;
    const char* localTable;
    // The import to run, so one loop checks groups and drivers alike.
    void (CargoLineLink::*import)();
};

const MasterCase kMasters[] = {
    {"BMMPF", "ENTGRUP", &CargoLineLink::ImportGroups},
    {"SHMPF", "ENTDRVE", &CargoLineLink::ImportDrivers},
};

TEST(CargoLineLink, ImportMastersBringsListsInLine)
{
    // 4 double-byte characters are 8 bytes, plus 37 is 45; cutting to 40 bytes keeps them and 32
    // x's, which is left(36).
    const QString long45 = U("長い名前") + QString(37, QLatin1Char('x'));              // 45 bytes
    const QString split = QString(39, QLatin1Char('y')) + U("名前");                  // 40th byte a lead byte
    for (const MasterCase& m : kMasters) {
        SCOPED_TRACE(m.localTable);
        Env e;
        const QString ins = QStringLiteral("insert into %1 values (:C,:N)");
        auto local = [&](double code, const QString& name) {
            DbExec(e.local.db, ins.arg(U(m.localTable)), {{U("C"), code}, {U("N"), name}});
        };
        auto outside = [&](const QString& code, const QString& name) {
            DbExec(e.outside.db, ins.arg(U(m.outsideTable)), {{U("C"), code}, {U("N"), name}});
        };
        local(1, U("old name"));
        local(2, U("gone"));
        outside(U("1"), U("new name"));
        outside(U("12-3"), U("decimal"));
        outside(U("A-7"), U("   "));
        outside(U("8"), long45);
        outside(U("9"), split);
        outside(U("none"), U("no digit: skipped"));

        CargoLineLink link = e.link();
        ASSERT_TRUE(link.Connect());
        (link.*m.import)();

        // By code: 'A-7' becomes 0.7 and its blank name becomes the outside code in parentheses;
        // code 1 is renamed; code 2 is deleted as absent outside; 9's split lead byte becomes a
        // blank; '12-3' becomes 12.3; 'none' has no digit and is skipped.
        EXPECT_EQ(e.rows((QStringLiteral("select * from %1 order by 1").arg(U(m.localTable))).toUtf8().constData()),
                  (QStringList{U("0.7|(A-7)"), U("1|new name"), U("8|") + long45.left(36),
                               U("9|") + QString(39, QLatin1Char('y')) + U(" "), U("12.3|decimal")}));
    }
}

TEST(CargoLineLink, GroupCodeOfVehicleMatchesGroupList)
{
    Env e;
    // The same code text is normalised alike on the card and in the lists ('12-3' to 12.3, '4-5'
    // to 4.5), so each join below finds its row.
    e.outsideCard(1, U("1234"), U("C1"), QVariant(), U("12-3"), U("4-5"), 0);
    Env::exec(e.outside, "insert into BMMPF values ('12-3', 'G')");
    Env::exec(e.outside, "insert into SHMPF values ('4-5', 'D')");
    CargoLineLink link = e.link();
    ASSERT_TRUE(link.Connect());
    QStringList refreshed;
    link.SetTableRefreshed([&](const QString& t) { refreshed << t; });
    link.ImportAll();
    // The callback fires once per local table, in this order.
    EXPECT_EQ(refreshed, (QStringList{U("ENTLIST"), U("ENTGRUP"), U("ENTDRVE")}));
    EXPECT_EQ(e.rows("select G.GROUPNM, D.DRVERNM from ENTLIST L join ENTGRUP G on G.GROUPCD=L.GROUPID "
                     "join ENTDRVE D on D.DRVERCD=L.DRVERID"),
              QStringList{U("G|D")});
}

// ---- failure mid-way ----------------------------------------------------------------

TEST(CargoLineLink, FailureMidwayLeavesListsUnchanged)
{
    // A second row that the local column cannot hold fails after the mark
    // and the first row were written.
    const QString tooLong = QString(39, QLatin1Char('9'));
    // 39 characters overflow ETCCARD's 32 for cards; for groups and drivers the empty name becomes
    // the code in parentheses, 41 characters against the 40 of GROUPNM and DRVERNM.
    const struct {
        const char* name;
        void (CargoLineLink::*import)();
        const char* table;
        const char* outsideSql;
    } cases[] = {
        {"cards", &CargoLineLink::ImportCards, "ENTLIST",
         "insert into CRMPF (CRCOD,CRNM4,CRETC,CRBMN,CRMAN,CRDY2) values (2,'2222',:V,'1','1',0)"},
        {"groups", &CargoLineLink::ImportGroups, "ENTGRUP", "insert into BMMPF values (:V, '')"},
        {"drivers", &CargoLineLink::ImportDrivers, "ENTDRVE", "insert into SHMPF values (:V, '')"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Env e;
        e.localCard(U("C1"), 1, 2, 3, U("n"));
        e.localCard(U("C2"), 5, 6, 7, QString());
        Env::exec(e.local, "insert into ENTGRUP values (2, 'G')");
        Env::exec(e.local, "insert into ENTDRVE values (3, 'D')");
        e.outsideCard(1, U("1111"), U("NEW"), QVariant(), U("1"), U("1"), 0);
        Env::exec(e.outside, "insert into BMMPF values ('1', 'new')");
        Env::exec(e.outside, "insert into SHMPF values ('1', 'new')");
        Env::exec(e.outside, c.outsideSql, {{U("V"), tooLong}});
        const QString all = QStringLiteral("select * from %1 order by 1,2").arg(U(c.table));
        const QStringList before = QueryRows(e.local.db, all, U("-"));

        CargoLineLink link = e.link();
        ASSERT_TRUE(link.Connect());
        bool refreshed = false;
        link.SetTableRefreshed([&](const QString&) { refreshed = true; });
        EXPECT_THROW((link.*c.import)(), DbError);
        EXPECT_FALSE(refreshed);
        // Equal to the snapshot taken before, so the deletions and the first row written were
        // undone together.
        EXPECT_EQ(QueryRows(e.local.db, all, U("-")), before);
        EXPECT_FALSE(e.local.db.rollback()); // no transaction left open
    }
}

// ---- Oracle ---------------------------------------------------------------------

TEST(OracleCardLink, ConnectWithoutQociFailsClearlyAndImportsNothing)
{
    // With a QOCI driver installed Connect might succeed and the checks below would not hold.
    ASSERT_FALSE(QSqlDatabase::isDriverAvailable(U("QOCI"))) << "this test assumes no Oracle driver";
    Env e;
    e.localCard(U("C1"), 1, 2, 3, U("n"));
    Env::exec(e.local, "insert into ENTGRUP values (2, 'G')");
    OracleCardLink link(e.local.db, U("ORCL"), U("scott"), U("tiger"));
    EXPECT_FALSE(link.Connect());
    EXPECT_TRUE(link.ErrorText().contains(U("QOCI"))) << link.ErrorText().toStdString();
    EXPECT_EQ(link.StartupFailureMessage(),
              U("【Oracle】ﾃﾞｰﾀﾍﾞｰｽへの接続が正しく行われませんでした。\r再度設定情報をご確認願います。\r\r---\r") +
                  link.ErrorText());
    // The first line of the startup message alone, without the engine text.
    EXPECT_EQ(link.FetchFailureMessage(), U("【Oracle】ﾃﾞｰﾀﾍﾞｰｽへの接続が正しく行われませんでした。"));
    // Each import throws on its own; neither the card list nor the group list changes.
    EXPECT_THROW(link.ImportCards(), DbError);
    EXPECT_THROW(link.ImportGroups(), DbError);
    EXPECT_EQ(e.cards(), QStringList{U("C1|1|2|3|n")});
    EXPECT_EQ(e.rows("select * from ENTGRUP"), QStringList{U("2|G")});
}

// The import logic read from Firebird tables of the Oracle layout.
TEST(OracleCardLink, ImportCardsAndGroups)
{
    Env e;
    Env::exec(e.outside, "create table M_KUMIAI (KUMI_CODE integer, K_CODE varchar(20), MEI_S varchar(60), "
                         "DATAI_BI date)");
    Env::exec(e.outside, "create table M_CARD (CARD_NO varchar(20), CARD_NO_OLD varchar(20), "
                         "TOUROKU_NO varchar(40), KUMI_CODE integer, HAISIBI date)");
    Env::exec(e.outside, "insert into M_KUMIAI values (1, '12-3', 'G1', null)");
    Env::exec(e.outside, "insert into M_KUMIAI values (2, '4', '', date '2023-01-01')");  // 16 months back: kept
    Env::exec(e.outside, "insert into M_KUMIAI values (3, '5', 'old', date '2022-10-01')"); // 19 months: left out
    Env::exec(e.outside, "insert into M_CARD values ('A', 'B', '品川 12-34', 1, null)");
    Env::exec(e.outside, "insert into M_CARD values ('SAME', null, '5678', 9, date '2024-03-06')"); // 2 months
    Env::exec(e.outside, "insert into M_CARD values ('OLD', null, '1111', 1, date '2024-01-06')");  // 4 months
    Env::exec(e.outside, "insert into M_CARD values ('ZERO', null, '0000', null, null)");
    e.localCard(U("OLD"), 1111, 12.3, 0, QString());
    e.localCard(U("SAME"), 1, 1, 8, U("a"));
    e.localCard(U("SAME"), 2, 1, 9, U("b"));
    Env::exec(e.local, "insert into ENTGRUP values (5, 'old')");
    Env::exec(e.local, "insert into ENTDRVE values (3, 'D')");

    OracleCardLink link(e.local.db, QString(), QString(), QString());
    // Hands the link the Firebird outside database directly, so no Connect call is made.
    link.UseOutsideConnectionForTest(e.outside.db);
    // 'A' with old number 'B' becomes card 'AB', car 1234 from the plate, and group 12.3 through
    // KUMI_CODE 1. SAME, ended 2 months back, is kept: both local SAME rows take car 5678 and
    // group 0, since KUMI_CODE 9 has no group row, and keep their drivers and notes. OLD, ended 4
    // months back, is dropped and its local row deleted.
    link.ImportCards();
    // '4' with an empty name becomes (4), code 5 is left out by its date and deleted locally, and
    // the driver list is not touched.
    link.ImportGroups();

    EXPECT_EQ(e.cards(), (QStringList{U("AB|1234|12.3|-|-"), U("SAME|5678|0|8|a"), U("SAME|5678|0|9|b")}));
    EXPECT_EQ(e.rows("select * from ENTGRUP order by 1"), (QStringList{U("4|(4)"), U("12.3|G1")}));
    EXPECT_EQ(e.rows("select * from ENTDRVE"), QStringList{U("3|D")});
}

// ---- one interface --------------------------------------------------------------

TEST(CustomerLink, SettingsNameTheLinkWhichImportsEveryListItKeeps)
{
    Env e;
    QTemporaryDir data;
    // MakeCustomerLink takes the outside database path from this entry in the data folder's
    // settings.
    IniWriteString(U("Original"), U("DataBase"), e.outside.path, data.path());
    e.outsideCard(1, U("1234"), U("CARD"), QVariant(), U("2"), U("3"), 0);
    Env::exec(e.outside, "insert into BMMPF values ('2', 'G')");
    Env::exec(e.outside, "insert into SHMPF values ('3', 'D')");

    // 'CGL' yields a CargoLineLink configured from the setting written above.
    const std::unique_ptr<CustomerLink> link = MakeCustomerLink(U("CGL"), e.local.db, data.path());
    ASSERT_NE(dynamic_cast<CargoLineLink*>(link.get()), nullptr);
    QStringList refreshed;
    link->SetTableRefreshed([&refreshed](const QString& table) { refreshed << table; });
    ASSERT_TRUE(link->Connect()) << link->ErrorText().toStdString();
    link->ImportAll();
    EXPECT_EQ(refreshed, (QStringList{U("ENTLIST"), U("ENTGRUP"), U("ENTDRVE")}));
    EXPECT_EQ(e.cards(), QStringList{U("CARD|1234|2|3|-")});
    EXPECT_EQ(e.rows("select * from ENTGRUP"), QStringList{U("2|G")});
    EXPECT_EQ(e.rows("select * from ENTDRVE"), QStringList{U("3|D")});
    EXPECT_EQ(link->FetchFailureMessage(), U("【CargoLine】ﾃﾞｰﾀﾍﾞｰｽへの接続が正しく行われませんでした。"));

    // 'FJB' yields an OracleCardLink, which cannot connect without QOCI; its failed ImportAll
    // keeps the cards imported above.
    const std::unique_ptr<CustomerLink> oracle = MakeCustomerLink(U("FJB"), e.local.db, data.path());
    ASSERT_NE(dynamic_cast<OracleCardLink*>(oracle.get()), nullptr);
    EXPECT_FALSE(oracle->Connect());
    EXPECT_THROW(oracle->ImportAll(), DbError);
    EXPECT_EQ(e.cards(), QStringList{U("CARD|1234|2|3|-")});

    // Codes match exactly: empty, lower-case and unknown codes give no link.
    for (const char* other : {"", "cgl", "XYZ"})
        EXPECT_EQ(MakeCustomerLink(U(other), e.local.db, data.path()), nullptr) << other;
}

} // namespace
