/*
 * Tests MasterTables, whose datasets check each posted row of the card, login, group, driver and
 * road master tables. Env records the CheckWarning and CheckFailed signals in the order they come,
 * so tests compare the exact messages. A value that fails a check gives a warning and the row is
 * still stored. Posting a key that is already stored collapses the old and new rows into the
 * posted one and warns about the duplicate. A collapse that fails leaves both rows and reports
 * CheckFailed.
 */
#include "core/masters/MasterTables.h"

#include "support/MastersDb.h"
#include <gtest/gtest.h>

namespace {

// What the checks say is kept in order.
struct Env : MastersDb {
    // Warnings and failures collect in the order they were sent, so tests compare whole lists and
    // catch extra or missing messages.
    QStringList warnings;
    QStringList failures;

    Env()
    {
        // Connected in the constructor, so every signal from the first post on is recorded.
        QObject::connect(&m, &MasterTables::CheckWarning, [this](const QString& w) { warnings << w; });
        QObject::connect(&m, &MasterTables::CheckFailed, [this](const QString& f) { failures << f; });
    }
};

} // namespace

// A row already holding this card and car is replaced by the posted one, so group, driver and note
// all take the posted values and one row is left in both the table and the dataset.
TEST(MasterTables, CardPairPostedTwiceCollapsesIntoThePostedRow)
{
    Env e;
    e.exec(U("insert into ENTLIST (ETCCARD,CARNO,GROUPID,DRVERID,NOTE) values ('1111222233334444',5,1,2,'old')"));
    // The row came in through SQL, so the dataset is refreshed to see it before the post.
    e.m.Tbl_ENTLIST->refresh();
    ASSERT_TRUE(e.post(e.m.Tbl_ENTLIST, {{"ETCCARD", U("1111222233334444")}, {"CARNO", 5}, {"GROUPID", 3},
                                         {"DRVERID", 4}, {"NOTE", U("new")}}));
    EXPECT_EQ(e.rows(U("select ETCCARD,CARNO,GROUPID,DRVERID,NOTE from ENTLIST")),
              QStringList{U("1111222233334444|5|3|4|new")});
    EXPECT_EQ(e.m.Tbl_ENTLIST->recordCount(), 1);
    EXPECT_EQ(e.warnings, QStringList{U("登録済みの【ETCｶｰﾄﾞ№】と【車両番号】が見つかりました。\r・1111222233334444\r・5\r\r"
                                        "重複登録は許可されません。")});
    EXPECT_TRUE(e.failures.isEmpty());
}

// With no GROUPID posted, the row is stored and shown with group 0, not NULL.
TEST(MasterTables, CardWithoutGroupIsStoredInGroupZero)
{
    Env e;
    ASSERT_TRUE(e.post(e.m.Tbl_ENTLIST, {{"ETCCARD", U("9999")}, {"CARNO", 12}, {"DRVERID", 1}}));
    EXPECT_EQ(e.rows(U("select ETCCARD,CARNO,GROUPID,DRVERID from ENTLIST")), QStringList{U("9999|12|0|1")});
    EXPECT_EQ(e.m.Tbl_ENTLIST->recordCount(), 1);
    EXPECT_EQ(e.m.Tbl_ENTLIST->value(0, U("GROUPID")).toDouble(), 0.0);
    EXPECT_TRUE(e.warnings.isEmpty());
}

// Car 0, 10000, -1 and NULL warn; 1 and 9999 do not. The row is stored in every case.
TEST(MasterTables, VehicleNumberOutsideOneTo9999WarnsAndKeepsTheRow)
{
    const QString warning = U("【車両番号】が正しくありません。\r\"1\"～\"9999\" までの値を入力し直して下さい。");
    struct Case { QVariant car; bool warns; };
    const Case cases[] = {{0, true}, {10000, true}, {-1, true}, {QVariant(), true}, {1, false}, {9999, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.car.toString().toStdString());
        Env e;
        ASSERT_TRUE(e.post(e.m.Tbl_ENTLIST, {{"ETCCARD", U("5555")}, {"CARNO", c.car}, {"GROUPID", 1}}));
        EXPECT_EQ(e.warnings, c.warns ? QStringList{warning} : QStringList{});
        // Counted by card and group because CARNO may be NULL or out of range here.
        EXPECT_EQ(e.count(U("select count(*) from ENTLIST where ETCCARD='5555' and GROUPID=1")), 1);
    }
}

// The first post stamps IDEDT and IDETM from the clock the test environment fixes.
TEST(MasterTables, LoginCarriesTheDateItWasFirstStored)
{
    Env e;
    DbDataset* ds = e.m.Tbl_EIDLIST;
    ASSERT_TRUE(e.post(ds, {{"IDUID", U("user1")}, {"IDUPW", U("pw")}, {"IDNOT", U("本社")}}));
    EXPECT_EQ(e.rows(U("select IDEDT,IDETM,IDUID,IDUPW,IDNOT from EIDLIST")),
              QStringList{U("20240506|07:08:09|user1|pw|本社")});
    EXPECT_TRUE(e.warnings.isEmpty());

    // A later edit keeps the first date.
    {
        // The clock moves on only inside this block; Fixed restores it when it leaves scope.
        Clock::Fixed later(QDateTime(QDate(2024, 6, 1), QTime(10, 0, 0)));
        ASSERT_TRUE(ds->setFieldValue(U("IDNOT"), U("支店")));
        ASSERT_TRUE(ds->post());
        EXPECT_EQ(e.rows(U("select IDEDT,IDETM,IDNOT from EIDLIST")), QStringList{U("20240506|07:08:09|支店")});

        // The same user ID again: one row with the posted values, stored now.
        ASSERT_TRUE(e.post(ds, {{"IDUID", U("user1")}, {"IDUPW", U("new")}}));
        EXPECT_EQ(e.rows(U("select IDEDT,IDETM,IDUID,IDUPW,IDNOT from EIDLIST")),
                  QStringList{U("20240601|10:00:00|user1|new|-")});
        EXPECT_EQ(ds->recordCount(), 1);
        EXPECT_EQ(e.warnings, QStringList{U("登録済みの【ﾕｰｻﾞｰID】が見つかりました。\r・user1\r\r重複登録は許可されません。")});
    }
}

// An ID or password that is empty or only spaces gives a warning, but the row is stored anyway
// with no date.
TEST(MasterTables, LoginWithoutUserIdOrPasswordWarnsOnly)
{
    struct Case { const char* uid; const char* pw; const char* message; };
    const Case cases[] = {
        {"  ", "pw", "【ﾕｰｻﾞｰID】が正しくありません。\r値を入力し直して下さい。"},
        {"", "", "【ﾕｰｻﾞｰID】が正しくありません。\r値を入力し直して下さい。"},
        {"u", " ", "【ﾊﾟｽﾜｰﾄﾞ】が正しくありません。\r値を入力し直して下さい。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Env e;
        ASSERT_TRUE(e.post(e.m.Tbl_EIDLIST, {{"IDUID", U(c.uid)}, {"IDUPW", U(c.pw)}}));
        EXPECT_EQ(e.warnings, QStringList{U(c.message)});
        // Stored as posted, without a date.
        EXPECT_EQ(e.rows(U("select IDEDT,IDUID from EIDLIST")), QStringList{U("-|") + U(c.uid)});
    }
}

// Codes and names are trimmed before storing. Posting a code that is already stored leaves one row
// with the posted name, and the warning quotes the trimmed code and name.
TEST(MasterTables, RoadMasterCodesPostedTwiceLeaveOneTrimmedRow)
{
    struct Case {
        const char* table; const char* columns; const char* label; const char* seed;
        QList<std::pair<const char*, QVariant>> posted; const char* stored;
    };
    const Case cases[] = {
        {"CORPMAS", "CPCODE,CPNAME", "会社ｺｰﾄﾞ", "insert into CORPMAS values ('C01','旧')",
         {{"CPCODE", U("C01 ")}, {"CPNAME", U("  新会社 ")}}, "C01|新会社"},
        {"ROADMAS", "RDCODE,RDNAME,RDCORP", "道路ｺｰﾄﾞ", "insert into ROADMAS values ('R01','旧道','C9')",
         {{"RDCODE", U("R01")}, {"RDNAME", U(" 新道 ")}, {"RDCORP", U(" C01")}}, "R01|新道|C01"},
        {"ICMAS", "ICCODE,ICNAME,ICROAD", "料金所ｺｰﾄﾞ", "insert into ICMAS values ('I01','旧IC','R9')",
         {{"ICCODE", U("I01")}, {"ICNAME", U("新IC ")}, {"ICROAD", U("R01 ")}}, "I01|新IC|R01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        Env e;
        e.exec(U(c.seed));
        DbDataset* ds = e.m.DatasetOf(U(c.table));
        ds->refresh();
        ASSERT_TRUE(e.post(ds, c.posted));
        EXPECT_EQ(e.rows(U("select ") + U(c.columns) + U(" from ") + U(c.table)), QStringList{U(c.stored)});
        EXPECT_EQ(ds->recordCount(), 1);
        // The expected warning is built from the stored code and name.
        const QStringList parts = U(c.stored).split(U("|"));
        EXPECT_EQ(e.warnings, QStringList{DuplicateWarning(c.label, parts[0], parts[1])});

        // An empty code warns and stays as posted.
        e.warnings.clear();
        // Only the code is posted, as spaces. The check warns that the field is empty, yet the row
        // is stored, so the table holds two rows.
        ASSERT_TRUE(e.post(ds, {{c.posted[0].first, U("  ")}}));
        EXPECT_EQ(e.warnings, QStringList{U("【") + U(c.label) + U("】が正しくありません。\r未入力は許可されません、入力し直して下さい。")});
        EXPECT_EQ(e.count(U("select count(*) from ") + U(c.table)), 2);
    }
}

// Code 0, or no code at all, warns and stores the row. 12.5 posted first as a number and then as
// text collapses into one row named second, and the warning shows the code as 12.5. The three rows
// left are the zero row, the none row and 12.5.
TEST(MasterTables, GroupAndDriverCodes)
{
    struct Case { const char* table; const char* code; const char* name; const char* label; };
    const Case cases[] = {
        {"ENTGRUP", "GROUPCD", "GROUPNM", "ｸﾞﾙｰﾌﾟ№"},
        {"ENTDRVE", "DRVERCD", "DRVERNM", "ﾄﾞﾗｲﾊﾞｰ№"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        Env e;
        DbDataset* ds = e.m.DatasetOf(U(c.table));
        const QString zero = U("【") + U(c.label) + U("】が正しくありません。\r\"0\"以外の値を入力し直して下さい。");
        // Code 0, or none, warns and the row stays.
        ASSERT_TRUE(e.post(ds, {{c.code, 0}, {c.name, U("zero")}}));
        ASSERT_TRUE(e.post(ds, {{c.name, U("none")}}));
        EXPECT_EQ(e.warnings, (QStringList{zero, zero}));
        EXPECT_EQ(e.count(U("select count(*) from ") + U(c.table)), 2);

        // A second 12.5 collapses; the code shows in its shortest form.
        e.warnings.clear();
        ASSERT_TRUE(e.post(ds, {{c.code, 12.5}, {c.name, U("first")}}));
        EXPECT_TRUE(e.warnings.isEmpty());
        ASSERT_TRUE(e.post(ds, {{c.code, U("12.5")}, {c.name, U("second")}}));
        EXPECT_EQ(e.warnings, QStringList{DuplicateWarning(c.label, U("12.5"), U("second"))});
        EXPECT_EQ(e.rows(U("select ") + U(c.name) + U(" from ") + U(c.table) + U(" where ") + U(c.code) + U("=12.5")),
                  QStringList{U("second")});
        EXPECT_EQ(ds->recordCount(), 3);
    }
}

// The failed collapse gives no duplicate warning, only one failure that carries the database's
// exception text.
TEST(MasterTables, DuplicateCollapseStandsOrFallsAsOne)
{
    Env e;
    e.exec(U("insert into ENTGRUP (GROUPCD,GROUPNM) values (5,'first')"));
    // An insert of a code that no row has any more is refused: the collapse
    // deletes both rows and then fails to insert the one that replaces them.
    e.exec(U("create exception E_NO_NEW_CODE 'no new code'"));
    e.exec(U("create trigger ENTGRUP_NO_NEW for ENTGRUP before insert as begin "
             "if (not exists(select 1 from ENTGRUP where GROUPCD = new.GROUPCD)) then exception E_NO_NEW_CODE; end"));
    e.m.Tbl_ENTGRUP->refresh();
    ASSERT_TRUE(e.post(e.m.Tbl_ENTGRUP, {{"GROUPCD", 5}, {"GROUPNM", U("second")}}));
    EXPECT_EQ(e.rows(U("select GROUPCD,GROUPNM from ENTGRUP order by GROUPNM")),
              (QStringList{U("5|first"), U("5|second")}));
    EXPECT_TRUE(e.warnings.isEmpty());
    ASSERT_EQ(e.failures.size(), 1);
    EXPECT_TRUE(e.failures[0].contains(U("no new code"))) << e.failures[0].toStdString();
}

// Both functions give the same result. Leading and trailing spaces go, and each run of inner
// spaces becomes one comma, as "   12 本社" gives "12,本社". Blank text gives an empty code.
TEST(MasterTables, ComboTextToCode)
{
    struct Case { const char* text; const char* code; };
    const Case cases[] = {
        {"   12 本社", "12,本社"}, {"-5 返却", "-5,返却"}, {"1-2-3", "1-2.3"}, {" ", ""}, {"", ""},
        {" 3 A", "3,A"}, {"12 ", "12"}, {"12", "12"}, {"a b c", "a,b,c"}, {"--", "-."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MasterTables::ComboTextToCode(U(c.text)), U(c.code)) << c.text;
        EXPECT_EQ(MasterTables::GetComboCode(U(c.text)), U(c.code)) << c.text;
    }
}

// ApplyPendingEdits posts the driver row that has a code, drops the group insert that has no
// values, and leaves no dataset editing.
TEST(MasterTables, LeavingTheSettingsPostsEveryPendingEdit)
{
    Env e;
    ASSERT_TRUE(e.m.Tbl_ENTDRVE->insertRecord());
    ASSERT_TRUE(e.m.Tbl_ENTDRVE->setFieldValue(U("DRVERCD"), 4));
    ASSERT_TRUE(e.m.Tbl_ENTGRUP->insertRecord()); // nothing typed: dropped
    EXPECT_TRUE(e.m.ApplyPendingEdits());
    EXPECT_EQ(e.count(U("select count(*) from ENTDRVE where DRVERCD=4")), 1);
    EXPECT_EQ(e.m.Tbl_ENTGRUP->recordCount(), 0);
    for (DbDataset* ds : e.m.Datasets())
        EXPECT_FALSE(ds->isEditing()) << ds->objectName().toStdString();
}
