/*
 * Tests for MasterTables, run against a real test database and a main window's controls. A fake
 * clock gives fixed times, and platform fakes record every notifier message and supply scripted
 * answers. Each test builds an Env, whose constructor opens the datasets and then attaches them to
 * the window. Rows are posted through the datasets as a grid would post them. Results are checked
 * through direct SQL, dataset and grid row counts, combo items and the recorded messages. The
 * areas covered are duplicate collapsing, validation warnings, range lists and code parsing,
 * index-order choices, delete-all with CSV backup, import hooks, grid columns and pending edits.
 */
#include "gui/main/MainWindowUi.h"
#include "gui/main/MasterTables.h"
#include "core/base/Clock.h"
#include "core/text/Sjis.h"
#include "gui/widgets/DataGrid.h"
#include "platform/Fakes.h"

#include "support/TestDb.h"
#include "support/TestUtil.h"
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using Answer = platform::Notifier::Answer;
using Kind = platform::Notifier::Kind;

// Joins a real QMainWindow to the generated controls, which BuildControls creates on the window
// itself, so tests can click buttons and read combos without ever showing the window.
class Window : public QMainWindow, public MainWindowUi {
public:
    Window() { BuildControls(this); }
};

// Messages sent to the notifier separate their lines with a carriage return, so expected texts are
// built with CR rather than "\n".
const QString CR = QStringLiteral("\r");

// A database of the current layout, the eight datasets open and attached to
// a main window's controls.
struct Env {
    // Members are built top to bottom and destroyed in reverse. The fakes and the fixed clock
    // therefore exist before the database, window and MasterTables are created, and they outlive
    // all of them.
    platform::ScopedFakes fakes;
    // Every stored time derives from this value. It becomes IDEDT 20240506 and IDETM 07:08:09 for
    // logins, and the 240506070809 stamp in backup file names.
    Clock::Fixed clock{QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9))};
    TestDb t{TestDb::Current};
    Window w;
    // One slot per import button, holding the last file each import used. The import test shows
    // slot 0 for ENTLIST, 1 for ENTGRUP and 2 for ENTDRVE.
    QString files[3];
    MasterTables m;

    Env()
    {
        // The datasets must be opened on the database before Attach binds them to the window's
        // grids, navigators and combos.
        m.Open(t.db, &w);
        m.Attach(w, files, &w);
    }
    // Closes the datasets while the window and the database members are still alive, since those
    // are destroyed only after this body runs.
    ~Env() { m.Close(); }

    // These helpers go straight to the database and bypass the datasets, so tests refresh a
    // dataset after seeding it when they need it to see the new rows.
    void exec(const QString& sql, const QVariantMap& p = {}) const { DbExec(t.db, sql, p); }
    int count(const QString& sql, const QVariantMap& p = {}) const { return DbScalar(t.db, sql, p).toInt(); }
    // Every row of a query, columns joined by "|" (NULL as "-").
    QStringList rows(const QString& sql) const { return QueryRows(t.db, sql, U("-")); }
    // A new row posted through the dataset, as the grid would.
    bool post(DbDataset* ds, const QList<std::pair<const char*, QVariant>>& values)
    {
        // Stops at the first step the dataset rejects. A validation warning still lets post return
        // true, which is why tests assert true here and then check the messages.
        if (!ds->insertRecord())
            return false;
        for (const auto& [field, value] : values)
            if (!ds->setFieldValue(U(field), value))
                return false;
        return ds->post();
    }
    // The fake notifier's texts in the order they were shown. Tests clear shown between phases to
    // look at one step at a time.
    QStringList shown() const { return fakes.notifier->texts(); }
    // Reads every item text of a combo in order, including the blank first entry that the range
    // lists carry.
    static QStringList items(const QComboBox* c)
    {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }
};

// Expected warning for a one-key duplicate. The label goes in brackets, the code and name each
// follow on a line led by a full-width space, then a blank line and the refusal sentence.
QString Duplicate(const char* what, const QString& code, const QString& name)
{
    return U("登録済みの【") + U(what) + U("】が見つかりました。\r　") + code + CR + U("　") + name + CR + CR
        + U("重複登録は許可されません。");
}

} // namespace

// Posting a card and vehicle-number pair that already exists does not refuse the row. The old row
// is replaced by the posted values, and the warning lists both keys with "・" bullets.
TEST(MasterTables, CardPairPostedTwiceCollapsesIntoThePostedRow)
{
    Env e;
    e.exec(U("insert into ENTLIST (ETCCARD,CARNO,GROUPID,DRVERID,NOTE) values ('1111222233334444',5,1,2,'old')"));
    e.m.Tbl_ENTLIST->refresh();
    ASSERT_TRUE(e.post(e.m.Tbl_ENTLIST, {{"ETCCARD", U("1111222233334444")}, {"CARNO", 5}, {"GROUPID", 3},
                                         {"DRVERID", 4}, {"NOTE", U("new")}}));
    EXPECT_EQ(e.rows(U("select ETCCARD,CARNO,GROUPID,DRVERID,NOTE from ENTLIST")),
              QStringList{U("1111222233334444|5|3|4|new")});
    // The dataset and the grid model must both drop to a single row after the collapse, not only
    // the table itself.
    EXPECT_EQ(e.m.Tbl_ENTLIST->recordCount(), 1);
    EXPECT_EQ(e.w.Dg_ENTLIST->model()->rowCount(), 1);
    EXPECT_EQ(e.shown(), QStringList{U("登録済みの【ETCｶｰﾄﾞ№】と【車両番号】が見つかりました。\r・1111222233334444\r・5\r\r"
                                       "重複登録は許可されません。")});
    EXPECT_EQ(e.fakes.notifier->shown[0].kind, Kind::Warning);
}

TEST(MasterTables, GridRowChangeCollapsesDuplicatesAndLandsOnTheChosenRow)
{
    Env e;
    e.exec(U("insert into ENTLIST (ETCCARD,CARNO,GROUPID,DRVERID) values ('A',1,0,0)"));
    e.exec(U("insert into ENTLIST (ETCCARD,CARNO,GROUPID,DRVERID) values ('B',2,0,0)"));
    e.exec(U("insert into ENTLIST (ETCCARD,CARNO,GROUPID,DRVERID) values ('C',3,0,0)"));
    // The seeded rows sort as A, B, C, so row 1 is B.
    e.m.FillIndexChoices(true); // ETCCARD,CARNO order
    DbDataset* ds = e.m.Tbl_ENTLIST;
    DataGrid* g = e.w.Dg_ENTLIST;
    ASSERT_EQ(ds->recordCount(), 3);

    g->setCurrentIndex(ds->index(1, 0)); // on B
    // The navigator's Insert button opens a new row at the current position. The grid then holds
    // A, the new row, B and C.
    e.w.Nv_ENTLIST->button(RecordNavigator::Insert)->click();
    ASSERT_EQ(ds->state(), DbDataset::State::Insert);
    const int fresh = ds->currentRow();
    // Values go through setData as strings, as a grid editor would pass them, and numeric fields
    // accept text such as "1" and "7".
    ASSERT_TRUE(ds->setData(ds->index(fresh, ds->fieldColumn(U("ETCCARD"))), U("A")));
    ASSERT_TRUE(ds->setData(ds->index(fresh, ds->fieldColumn(U("CARNO"))), U("1")));
    ASSERT_TRUE(ds->setData(ds->index(fresh, ds->fieldColumn(U("GROUPID"))), U("7")));

    // Leaving the new row for C posts it; the check collapses A/1 and
    // refreshes the dataset under the grid's feet.
    const int rowOfC = fresh + 2;
    // Checks the layout assumed above: the new row sits just before B, so C is two rows below it.
    ASSERT_EQ(ds->value(rowOfC, U("ETCCARD")).toString(), U("C"));
    // Moving the grid to C posts the new A/1 row. The collapse then replaces the old A/1 and
    // refreshes the dataset. The assertions check that the cursor still lands on C, that grid and
    // dataset agree, that the dataset is browsing again, and that exactly one warning appeared.
    g->setCurrentIndex(ds->index(rowOfC, 1));
    EXPECT_EQ(e.rows(U("select ETCCARD,CARNO,GROUPID from ENTLIST order by ETCCARD")),
              (QStringList{U("A|1|7"), U("B|2|0"), U("C|3|0")}));
    EXPECT_EQ(ds->recordCount(), 3);
    ASSERT_GE(ds->currentRow(), 0);
    EXPECT_EQ(ds->value(ds->currentRow(), U("ETCCARD")).toString(), U("C"));
    EXPECT_EQ(g->currentIndex().row(), ds->currentRow());
    EXPECT_EQ(ds->state(), DbDataset::State::Browse);
    EXPECT_EQ(e.shown().size(), 1);
}

// A card posted with no GROUPID is stored with 0 rather than NULL, without any message.
TEST(MasterTables, CardWithoutGroupIsStoredInGroupZero)
{
    Env e;
    ASSERT_TRUE(e.post(e.m.Tbl_ENTLIST, {{"ETCCARD", U("9999")}, {"CARNO", 12}, {"DRVERID", 1}}));
    EXPECT_EQ(e.rows(U("select ETCCARD,CARNO,GROUPID,DRVERID from ENTLIST")), QStringList{U("9999|12|0|1")});
    EXPECT_EQ(e.m.Tbl_ENTLIST->recordCount(), 1);
    EXPECT_EQ(e.m.Tbl_ENTLIST->value(0, U("GROUPID")).toDouble(), 0.0);
    EXPECT_TRUE(e.shown().isEmpty());
}

TEST(MasterTables, VehicleNumberOutsideOneTo9999WarnsAndKeepsTheRow)
{
    const QString warning = U("【車両番号】が正しくありません。\r\"1\"～\"9999\" までの値を入力し直して下さい。");
    struct Case { QVariant car; bool warns; };
    // 0, 10000, -1 and a null value all fall outside 1 to 9999 and warn. The bounds 1 and 9999
    // themselves pass silently.
    const Case cases[] = {{0, true}, {10000, true}, {-1, true}, {QVariant(), true}, {1, false}, {9999, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.car.toString().toStdString());
        Env e;
        ASSERT_TRUE(e.post(e.m.Tbl_ENTLIST, {{"ETCCARD", U("5555")}, {"CARNO", c.car}, {"GROUPID", 1}}));
        EXPECT_EQ(e.shown(), c.warns ? QStringList{warning} : QStringList{});
        // The warning does not block the post, so each case still leaves its row in the table.
        EXPECT_EQ(e.count(U("select count(*) from ENTLIST where ETCCARD='5555' and GROUPID=1")), 1);
    }
}

// The first store of a login stamps IDEDT and IDETM from the clock. A later edit of that row keeps
// them, while a collapse of a duplicate user ID stores a fresh stamp.
TEST(MasterTables, LoginCarriesTheDateItWasFirstStored)
{
    Env e;
    DbDataset* ds = e.m.Tbl_EIDLIST;
    ASSERT_TRUE(e.post(ds, {{"IDUID", U("user1")}, {"IDUPW", U("pw")}, {"IDNOT", U("本社")}}));
    EXPECT_EQ(e.rows(U("select IDEDT,IDETM,IDUID,IDUPW,IDNOT from EIDLIST")),
              QStringList{U("20240506|07:08:09|user1|pw|本社")});
    EXPECT_TRUE(e.shown().isEmpty());

    // A later edit keeps the first date.
    {
        // While this object lives the clock reports its time, as the 20240601|10:00:00 stamp
        // stored by the duplicate post shows.
        Clock::Fixed later(QDateTime(QDate(2024, 6, 1), QTime(10, 0, 0)));
        // Edits the row just posted, since the dataset still sits on it.
        ASSERT_TRUE(ds->setFieldValue(U("IDNOT"), U("支店")));
        ASSERT_TRUE(ds->post());
        EXPECT_EQ(e.rows(U("select IDEDT,IDETM,IDNOT from EIDLIST")), QStringList{U("20240506|07:08:09|支店")});

        // The same user ID again: one row with the posted values, stored now.
        ASSERT_TRUE(e.post(ds, {{"IDUID", U("user1")}, {"IDUPW", U("new")}}));
        // IDNOT shows "-" because the second post gave no note, and the collapsed row holds only
        // the posted values.
        EXPECT_EQ(e.rows(U("select IDEDT,IDETM,IDUID,IDUPW,IDNOT from EIDLIST")),
                  QStringList{U("20240601|10:00:00|user1|new|-")});
        EXPECT_EQ(ds->recordCount(), 1);
        EXPECT_EQ(e.shown(), QStringList{U("登録済みの【ﾕｰｻﾞｰID】が見つかりました。\r・user1\r\r重複登録は許可されません。")});
    }
}

TEST(MasterTables, LoginWithoutUserIdOrPasswordWarnsOnly)
{
    struct Case { const char* uid; const char* pw; const char* message; };
    // A user ID or password of blanks counts as missing. When both are missing, only the user ID
    // message appears, so that check comes first.
    const Case cases[] = {
        {"  ", "pw", "【ﾕｰｻﾞｰID】が正しくありません。\r値を入力し直して下さい。"},
        {"", "", "【ﾕｰｻﾞｰID】が正しくありません。\r値を入力し直して下さい。"},
        {"u", " ", "【ﾊﾟｽﾜｰﾄﾞ】が正しくありません。\r値を入力し直して下さい。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Env e;
        ASSERT_TRUE(e.post(e.m.Tbl_EIDLIST, {{"IDUID", U(c.uid)}, {"IDUPW", U(c.pw)}}));
        EXPECT_EQ(e.shown(), QStringList{U(c.message)});
        // Stored as posted, without a date.
        EXPECT_EQ(e.rows(U("select IDEDT,IDUID from EIDLIST")), QStringList{U("-|") + U(c.uid)});
    }
}

// The three road masters share one rule: codes and names are trimmed, a repeated code collapses
// into the posted row, and a blank code warns but is kept.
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
        // Looks up the dataset by table name, so one loop can cover all three tables.
        DbDataset* ds = e.m.DatasetOf(U(c.table));
        ds->refresh();
        ASSERT_TRUE(e.post(ds, c.posted));
        EXPECT_EQ(e.rows(U("select ") + U(c.columns) + U(" from ") + U(c.table)), QStringList{U(c.stored)});
        EXPECT_EQ(ds->recordCount(), 1);
        // The warning shows the trimmed code and name as stored, not the padded values that were
        // posted.
        const QStringList parts = U(c.stored).split(U("|"));
        EXPECT_EQ(e.shown(), QStringList{Duplicate(c.label, parts[0], parts[1])});

        // An empty code warns and stays as posted.
        e.fakes.notifier->shown.clear();
        // Posts only the code field, as blanks, which leaves the row with no name.
        ASSERT_TRUE(e.post(ds, {{c.posted[0].first, U("  ")}}));
        EXPECT_EQ(e.shown(), QStringList{U("【") + U(c.label) + U("】が正しくありません。\r未入力は許可されません、入力し直して下さい。")});
        // The seeded row has collapsed into one, and the blank-code row is added, giving 2.
        EXPECT_EQ(e.count(U("select count(*) from ") + U(c.table)), 2);
    }
}

TEST(MasterTables, GroupAndDriverCodes)
{
    struct Case { const char* table; const char* code; const char* name; const char* label; };
    // Group and driver codes are numeric, and 0 is refused with a warning.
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
        // A row with no code at all gets the same zero warning, so a missing code is treated like
        // 0.
        ASSERT_TRUE(e.post(ds, {{c.name, U("none")}}));
        EXPECT_EQ(e.shown(), (QStringList{zero, zero}));
        EXPECT_EQ(e.count(U("select count(*) from ") + U(c.table)), 2);

        // A second 12.5 collapses; the code shows in its shortest form.
        e.fakes.notifier->shown.clear();
        ASSERT_TRUE(e.post(ds, {{c.code, 12.5}, {c.name, U("first")}}));
        EXPECT_TRUE(e.shown().isEmpty());
        // The string "12.5" matches the number 12.5 already stored, so it collapses into that row.
        // The warning prints the code as 12.5, without padding zeros.
        ASSERT_TRUE(e.post(ds, {{c.code, U("12.5")}, {c.name, U("second")}}));
        EXPECT_EQ(e.shown(), QStringList{Duplicate(c.label, U("12.5"), U("second"))});
        EXPECT_EQ(e.rows(U("select ") + U(c.name) + U(" from ") + U(c.table) + U(" where ") + U(c.code) + U("=12.5")),
                  QStringList{U("second")});
        // The two zero-code rows plus the single 12.5 row give 3.
        EXPECT_EQ(ds->recordCount(), 3);
    }
}

// The collapse runs as one unit: if any of its steps fails, nothing it did before stays.
TEST(MasterTables, DuplicateCollapseStandsOrFallsAsOne)
{
    Env e;
    e.exec(U("insert into ENTGRUP (GROUPCD,GROUPNM) values (5,'first')"));
    // An insert of a code that no row has any more is refused: the collapse
    // deletes both rows and then fails to insert the one that replaces them.
    e.exec(U("create exception E_NO_NEW_CODE 'no new code'"));
    // The trigger refuses inserting a code that no row has. Once the collapse has deleted both
    // rows, its insert is refused and the deletes must roll back.
    e.exec(U("create trigger ENTGRUP_NO_NEW for ENTGRUP before insert as begin "
             "if (not exists(select 1 from ENTGRUP where GROUPCD = new.GROUPCD)) then exception E_NO_NEW_CODE; end"));
    e.m.Tbl_ENTGRUP->refresh();
    // The post still returns true. The failure surfaces only as the Error message carrying the
    // database exception text.
    ASSERT_TRUE(e.post(e.m.Tbl_ENTGRUP, {{"GROUPCD", 5}, {"GROUPNM", U("second")}}));
    EXPECT_EQ(e.rows(U("select GROUPCD,GROUPNM from ENTGRUP order by GROUPNM")),
              (QStringList{U("5|first"), U("5|second")}));
    ASSERT_EQ(e.fakes.notifier->shown.size(), 1);
    EXPECT_EQ(e.fakes.notifier->shown[0].kind, Kind::Error);
    EXPECT_TRUE(e.shown()[0].contains(U("no new code"))) << e.shown()[0].toStdString();
}

TEST(MasterTables, GroupRangeListsPadCodesAndGiveThemBack)
{
    Env e;
    e.exec(U("insert into ENTGRUP (GROUPCD,GROUPNM) values (12,'B')"));
    e.exec(U("insert into ENTGRUP (GROUPCD,GROUPNM) values (3,'A')"));
    e.w.Bt_ReLoadGRP->click();
    // The first item is a lone blank meaning no bound. Codes are right-aligned to two characters
    // here and followed by the name.
    const QStringList expected{U(" "), U(" 3 A"), U("12 B")};
    EXPECT_EQ(Env::items(e.w.Cb_GRP1), expected);
    EXPECT_EQ(Env::items(e.w.Cb_GRP2), expected);
    // ComboTextToCode drops leading blanks and turns the inner blank into a comma, whereas
    // RangeCode below keeps only the code.
    EXPECT_EQ(MasterTables::ComboTextToCode(e.w.Cb_GRP1->itemText(1)), U("3,A"));
    EXPECT_EQ(e.w.Cb_GRP1->currentText(), U(""));
    EXPECT_EQ(MasterTables::RangeCode(e.w.Cb_GRP1), U(""));
    e.w.Cb_GRP2->setCurrentIndex(2);
    EXPECT_EQ(MasterTables::RangeCode(e.w.Cb_GRP2), U("12"));

    // A code with decimals is longer than the padding and stays whole.
    e.exec(U("insert into ENTGRUP (GROUPCD,GROUPNM) values (12.5,'C')"));
    // A group with no name shows as " 7 ", its code followed by a trailing blank.
    e.exec(U("insert into ENTGRUP (GROUPCD) values (7)"));
    e.w.Bt_ReLoadGRP->click();
    // The new 12.5 and 7 entries join in numeric order after the reload. The list still aligns 3
    // and 7 to two characters, and 12.5 overflows whole.
    EXPECT_EQ(Env::items(e.w.Cb_GRP1), (QStringList{U(" "), U(" 3 A"), U(" 7 "), U("12 B"), U("12.5 C")}));
    e.w.Cb_GRP1->setCurrentIndex(4);
    EXPECT_EQ(MasterTables::RangeCode(e.w.Cb_GRP1), U("12.5"));
    e.w.Cb_GRP1->setCurrentIndex(2);
    EXPECT_EQ(MasterTables::RangeCode(e.w.Cb_GRP1), U("7"));
    // Typed text is read as a code.
    e.w.Cb_GRP1->setEditText(U(" 4 "));
    EXPECT_EQ(MasterTables::RangeCode(e.w.Cb_GRP1), U("4"));
    e.w.Cb_GRP1->setEditText(U("12.5 C"));
    EXPECT_EQ(MasterTables::RangeCode(e.w.Cb_GRP1), U("12.5"));
}

TEST(MasterTables, EveryRangeListRefillsFromItsTable)
{
    Env e;
    e.exec(U("insert into EIDLIST (IDUID,IDUPW,IDNOT) values ('u2','p','支店')"));
    e.exec(U("insert into EIDLIST (IDUID,IDUPW) values ('u1','p')"));
    e.exec(U("insert into ENTLIST (ETCCARD,CARNO,NOTE) values ('C2',120,'本社 倉庫')"));
    e.exec(U("insert into ENTLIST (ETCCARD,CARNO,NOTE) values ('C1',5,'')"));
    // C1 appears twice in ENTLIST and the note "本社 倉庫" twice, yet each list shows every value only
    // once.
    e.exec(U("insert into ENTLIST (ETCCARD,CARNO,NOTE) values ('C1',7,'本社 倉庫')"));
    e.exec(U("insert into ENTDRVE (DRVERCD,DRVERNM) values (-2,'返却')"));
    e.exec(U("insert into ENTDRVE (DRVERCD,DRVERNM) values (10,'佐藤')"));
    e.m.ReloadAllRangeLists();

    struct Case { QComboBox* combo; QStringList items; QStringList codes; };
    // Car numbers right-align to three characters because of 120. Login entries show the user ID
    // and its note, leaving a trailing blank when the note is empty.
    const Case cases[] = {
        {e.w.Cb_UIDOn, {U(" "), U("u1 "), U("u2 支店")}, {U(""), U("u1"), U("u2")}},
        {e.w.Cb_CAR1, {U(" "), U("  5"), U("  7"), U("120")}, {U(""), U("5"), U("7"), U("120")}},
        {e.w.Cb_CAR2, {U(" "), U("  5"), U("  7"), U("120")}, {U(""), U("5"), U("7"), U("120")}},
        {e.w.Cb_ETC1, {U(" "), U("C1"), U("C2")}, {U(""), U("C1"), U("C2")}},
        {e.w.Cb_DRV2, {U(" "), U("-2 返却"), U("10 佐藤")}, {U(""), U("-2"), U("10")}},
        // An empty note gives no entry; a note with a blank is one code.
        {e.w.Cb_NOT1, {U(" "), U("本社 倉庫")}, {U(""), U("本社 倉庫")}},
    };
    // For each combo and each position, RangeCode must give back exactly the code, with the blank
    // entry giving an empty string.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.combo->objectName().toStdString());
        EXPECT_EQ(Env::items(c.combo), c.items);
        for (int i = 0; i < c.combo->count(); ++i) {
            c.combo->setCurrentIndex(i);
            EXPECT_EQ(MasterTables::RangeCode(c.combo), c.codes[i]) << i;
        }
    }
}

TEST(MasterTables, ComboTextToCode)
{
    struct Case { const char* text; const char* code; };
    // Pins exact outputs: leading and trailing blanks go, inner blanks become commas, and the
    // hyphen cases map as listed. GetComboCode must agree with ComboTextToCode on every case.
    const Case cases[] = {
        {"   12 本社", "12,本社"}, {"-5 返却", "-5,返却"}, {"1-2-3", "1-2.3"}, {" ", ""}, {"", ""},
        {" 3 A", "3,A"}, {"12 ", "12"}, {"12", "12"}, {"a b c", "a,b,c"}, {"--", "-."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MasterTables::ComboTextToCode(U(c.text)), U(c.code)) << c.text;
        EXPECT_EQ(MasterTables::GetComboCode(U(c.text)), U(c.code)) << c.text;
    }
}

TEST(MasterTables, IndexOrderChoiceIsPickedByPosition)
{
    // Indexes are listed by position, so the four added ones take items 7 to 10 after the seven
    // from the schema.
    Env e;
    // Eleven indexes on ENTLIST: the seven of the schema and four more.
    e.exec(U("create index ENTLISTINDEX8 on ENTLIST (NOTE, CARNO)"));
    e.exec(U("create index ENTLISTINDEX9 on ENTLIST (NOTE, ETCCARD)"));
    e.exec(U("create index ENTLISTINDEXA on ENTLIST (CARNO, NOTE)"));
    e.exec(U("create descending index ENTLISTINDEXB on ENTLIST (CARNO)"));
    e.exec(U("insert into ENTLIST (ETCCARD,CARNO,NOTE) values ('A',2,'z')"));
    e.exec(U("insert into ENTLIST (ETCCARD,CARNO,NOTE) values ('B',1,'y')"));
    e.exec(U("insert into ENTLIST (ETCCARD,CARNO,NOTE) values ('C',3,'x')"));
    e.m.FillIndexChoices(true);

    QComboBox* cb = e.w.Cb_EntCAR;
    ASSERT_EQ(cb->count(), 11);
    EXPECT_EQ(cb->itemText(0), U("0=ETCｶｰﾄﾞ／車番"));
    EXPECT_EQ(cb->itemText(4), U("4=ﾄﾞﾗｲﾊﾞｰ／ETCｶｰﾄﾞ／車番"));
    EXPECT_EQ(cb->itemText(10), U("10=車番"));
    // Item text joins the field labels, while item data carries the same position with the raw
    // field names, which is what the dataset's order is set from.
    EXPECT_EQ(cb->itemData(10).toString(), U("10=CARNO"));
    // FillIndexChoices(true) leaves ENTLIST ordered by the first choice.
    EXPECT_EQ(e.m.Tbl_ENTLIST->indexFieldNames(), U("ETCCARD,CARNO"));

    cb->setCurrentIndex(10);
    EXPECT_EQ(e.m.Tbl_ENTLIST->indexFieldNames(), U("CARNO"));
    // B has the smallest CARNO, 1, so it leads under the CARNO order.
    EXPECT_EQ(e.m.Tbl_ENTLIST->value(0, U("ETCCARD")).toString(), U("B"));
    cb->setCurrentIndex(9);
    EXPECT_EQ(e.m.Tbl_ENTLIST->indexFieldNames(), U("CARNO,NOTE"));
    // Item 7 orders by NOTE first, so C, with note 'x', leads.
    cb->setCurrentIndex(7);
    EXPECT_EQ(e.m.Tbl_ENTLIST->value(0, U("ETCCARD")).toString(), U("C"));

    QComboBox* logins = e.w.Cb_EIDLIST;
    EXPECT_EQ(Env::items(logins), (QStringList{U("0=追加日付／追加時刻／ﾕｰｻﾞｰID"), U("1=ﾕｰｻﾞｰID")}));
    EXPECT_EQ(e.m.Tbl_EIDLIST->indexFieldNames(), U("IDEDT,IDETM,IDUID"));

    // A table without indexes hides its combo; names reach the catalogue as
    // parameters, so a quote in one is just a name that has no index.
    e.m.FillIndexChoice(logins, e.m.Tbl_EIDLIST, U("ENTINIF"));
    EXPECT_TRUE(logins->isHidden());
    EXPECT_EQ(logins->count(), 0);
    // A quote in a table name finds no index and raises no SQL error.
    EXPECT_TRUE(MasterTables::IndexEntries(e.t.db, U("EN'TLIST")).isEmpty());
}

TEST(MasterTables, DeleteAllDriversWithBackup)
{
    Env e;
    QTemporaryDir out;
    e.w.Ed_SaveD->setText(out.path());
    e.exec(U("insert into ENTDRVE (DRVERCD,DRVERNM) values (2,'佐藤')"));
    e.exec(U("insert into ENTDRVE (DRVERCD,DRVERNM) values (1,'\"鈴木\"')"));
    e.m.Tbl_ENTDRVE->refresh();
    // The three answers confirm the deletion, confirm it a second time, and agree to the CSV
    // backup.
    e.fakes.notifier->answers = {Answer::Yes, Answer::Yes, Answer::Yes};
    e.w.Bt_AllDelD->click();

    // The backup goes to the folder in Ed_SaveD and is named after the table's label plus the
    // clock stamp.
    const QString file = out.path() + U("/ドライバー_240506070809.csv");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is Shift-JIS, every line ends with a comma, and rows come in code order, 1 before
    // 2, regardless of insert order. A name containing quotes is written between the outer quotes
    // as it stands.
    EXPECT_EQ(f.readAll(), SjisLinesToFile({U("\"ﾄﾞﾗｲﾊﾞｰ№\",\"ﾄﾞﾗｲﾊﾞｰ名称\","), U("\"1\",\"\"鈴木\"\","),
                                            U("\"2\",\"佐藤\",")}));
    const QString what = U("現在登録されている【ﾄﾞﾗｲﾊﾞｰ】全ﾃﾞｰﾀを消去します。\r本当に宜しいですか？");
    const QStringList shown = e.shown();
    ASSERT_EQ(shown.size(), 4);
    EXPECT_EQ(shown[0], what);
    EXPECT_EQ(shown[1], U("※最終確認です！\r\r") + what);
    EXPECT_EQ(shown[2], U("CSVﾌｧｲﾙに保存を行いますか？"));
    // The closing Information message reports the count of rows saved, then a blank line and the
    // file path.
    EXPECT_TRUE(shown[3].startsWith(U("2件のﾃﾞｰﾀが保存されました。\r\r"))) << shown[3].toStdString();
    EXPECT_EQ(e.fakes.notifier->shown[0].kind, Kind::Warning);
    EXPECT_EQ(e.fakes.notifier->shown[3].kind, Kind::Information);
    EXPECT_EQ(e.count(U("select count(*) from ENTDRVE")), 0);
    EXPECT_EQ(e.w.Dg_ENTDRVE->model()->rowCount(), 0);
    // Deleting every row leaves the dataset's field label untouched.
    EXPECT_EQ(e.m.Tbl_ENTDRVE->fieldLabel(U("DRVERNM")), U("名称"));
}

TEST(MasterTables, DeleteAllBackupOfCardsNamesItsColumnsAndShortensLongPaths)
{
    Env e;
    QTemporaryDir out;
    // A folder name 120 characters long makes the path too wide for the message box.
    const QString folder = out.path() + U("/") + QString(120, QLatin1Char('d'));
    QDir().mkpath(folder);
    e.w.Ed_SaveD->setText(folder);
    e.exec(U("insert into ENTLIST (ETCCARD,CARNO,GROUPID,DRVERID,NOTE) values ('B',2,1.5,0,'n')"));
    e.exec(U("insert into ENTLIST (ETCCARD,CARNO,GROUPID,DRVERID) values ('A',9,0,3)"));
    e.fakes.notifier->answers = {Answer::Yes, Answer::Yes, Answer::Yes};
    ASSERT_TRUE(e.m.DeleteAll(U("ENTLIST")));
    QFile f(folder + U("/取得リスト_240506070809.csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The card backup writes card, car, driver and group in that order, headed by their labels.
    // NOTE is left out, and the 1.5 group keeps its decimals.
    EXPECT_EQ(f.readAll(), SjisLinesToFile({U("\"ETCｶｰﾄﾞ№\",\"車両番号\",\"ﾄﾞﾗｲﾊﾞｰ№\",\"ｸﾞﾙｰﾌﾟ識別№\","),
                                            U("\"A\",\"9\",\"3\",\"0\","), U("\"B\",\"2\",\"0\",\"1.5\",")}));
    const QString info = e.shown().last();
    // The long path is shortened with an ellipsis to fit 400 pixels in the window font, and its
    // end, the file name, stays visible.
    EXPECT_TRUE(info.contains(QChar(0x2026))) << info.toStdString();
    const QString shownPath = info.mid(info.indexOf(U("\r\r")) + 2);
    EXPECT_LE(QFontMetrics(e.w.font()).horizontalAdvance(shownPath), 400);
    EXPECT_TRUE(shownPath.endsWith(U("240506070809.csv")));
    EXPECT_EQ(e.count(U("select count(*) from ENTLIST")), 0);
}

TEST(MasterTables, DeleteAllStopsAtTheFirstNo)
{
    struct Case { std::deque<Answer> answers; int boxes; bool deleted; };
    // Each No ends the sequence at its box. A No to the third question, the backup, still deletes
    // the rows but writes no file.
    const Case cases[] = {
        {{Answer::No}, 1, false},
        {{Answer::Yes, Answer::No}, 2, false},
        {{Answer::Yes, Answer::Yes, Answer::No}, 3, true}, // deleted without a backup
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.boxes);
        Env e;
        QTemporaryDir out;
        e.w.Ed_SaveD->setText(out.path());
        e.exec(U("insert into ENTGRUP (GROUPCD,GROUPNM) values (1,'A')"));
        e.m.Tbl_ENTGRUP->refresh();
        e.fakes.notifier->answers = c.answers;
        EXPECT_EQ(e.m.DeleteAll(U("ENTGRUP")), c.deleted);
        EXPECT_EQ(e.shown().size(), c.boxes);
        EXPECT_TRUE(e.shown()[0].startsWith(U("現在登録されている【ｸﾞﾙｰﾌﾟﾘｽﾄ】全ﾃﾞｰﾀを消去します。")));
        EXPECT_EQ(e.count(U("select count(*) from ENTGRUP")), c.deleted ? 0 : 1);
        EXPECT_EQ(e.m.Tbl_ENTGRUP->recordCount(), c.deleted ? 0 : 1);
        // No case writes a file: either the deletion stopped earlier or the backup was declined.
        EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files).isEmpty());
    }
}

TEST(MasterTables, DeleteAllOfAnEmptyTableWritesNothing)
{
    Env e;
    QTemporaryDir out;
    e.w.Ed_SaveD->setText(out.path());
    e.fakes.notifier->answers = {Answer::Yes, Answer::Yes, Answer::Yes};
    EXPECT_TRUE(e.m.DeleteAll(U("ENTGRUP")));
    // An empty table still asks all three questions, but with nothing saved there is no
    // information box and no file.
    EXPECT_EQ(e.shown().size(), 3); // no information box
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files).isEmpty());
}

TEST(MasterTables, BackupThatCannotBeWrittenKeepsTheRows)
{
    Env e;
    // The save folder and the fake's documents and home folders all point to paths that do not
    // exist, so the backup cannot be written anywhere.
    e.w.Ed_SaveD->setText(U("/no/such/folder"));
    e.fakes.folders->documents = U("/no/such/documents");
    e.fakes.folders->home = U("/no/such/home");
    e.exec(U("insert into ENTDRVE (DRVERCD,DRVERNM) values (1,'A')"));
    e.fakes.notifier->answers = {Answer::Yes, Answer::Yes, Answer::Yes};
    // A failed backup aborts DeleteAll with an Error message, and every row stays.
    EXPECT_FALSE(e.m.DeleteAll(U("ENTDRVE")));
    EXPECT_EQ(e.fakes.notifier->shown.last().kind, Kind::Error);
    EXPECT_EQ(e.count(U("select count(*) from ENTDRVE")), 1);
}

TEST(MasterTables, ImportButtonsHandTheLastFileAndReloadWhenDone)
{
    Env e;
    QStringList calls;
    // The hook receives the table name and that button's last file by reference. Returning false
    // leaves the stored file unchanged, while returning true stores whatever the hook wrote into
    // file.
    e.m.importHook = [&](const QString& table, QString& file) {
        calls << table + U(":") + file;
        if (table == U("ENTGRUP"))
            return false;
        file = U("/in/") + table + U(".csv");
        if (table == U("ENTLIST"))
            DbExec(e.t.db, U("insert into ENTLIST (ETCCARD,CARNO,GROUPID,NOTE) values ('7777',42,0,'x')"));
        return true;
    };
    // A caption set before the import must still be there after the refresh that follows it.
    e.m.Tbl_ENTLIST->setFieldLabel(U("NOTE"), U("備考"));
    e.w.Bt_InportL->click();
    // The second click hands over the file the first import returned.
    e.w.Bt_InportL->click();
    e.w.Bt_InportG->click();
    e.w.Bt_InportD->click();
    EXPECT_EQ(calls, (QStringList{U("ENTLIST:"), U("ENTLIST:/in/ENTLIST.csv"), U("ENTGRUP:"), U("ENTDRVE:")}));
    EXPECT_EQ(e.files[0], U("/in/ENTLIST.csv"));
    EXPECT_EQ(e.files[1], U(""));
    EXPECT_EQ(e.files[2], U("/in/ENTDRVE.csv"));
    // Refreshed with its captions, and the car and card lists reloaded.
    EXPECT_EQ(e.m.Tbl_ENTLIST->recordCount(), 2);
    EXPECT_EQ(e.w.Dg_ENTLIST->model()->headerData(e.m.Tbl_ENTLIST->fieldColumn(U("NOTE")), Qt::Horizontal).toString(),
              U("備考"));
    // Both the car and card range lists have been reloaded, so the row inserted by the hook shows
    // in them.
    EXPECT_EQ(Env::items(e.w.Cb_CAR1), (QStringList{U(" "), U("42")}));
    EXPECT_EQ(Env::items(e.w.Cb_ETC2), (QStringList{U(" "), U("7777")}));
}

TEST(MasterTables, GridsShowTheirFieldsWithLookupsAndHiddenPasswords)
{
    Env e;
    e.exec(U("insert into ENTDRVE (DRVERCD,DRVERNM) values (2,'佐藤')"));
    e.exec(U("insert into ENTGRUP (GROUPCD,GROUPNM) values (1.5,'東')"));
    e.exec(U("insert into ENTLIST (ETCCARD,CARNO,GROUPID,DRVERID) values ('A',1,1.5,2)"));
    e.exec(U("insert into CORPMAS (CPCODE,CPNAME) values ('C1','公団')"));
    e.exec(U("insert into ROADMAS (RDCODE,RDNAME,RDCORP) values ('R1','高速','C1')"));
    e.exec(U("insert into ICMAS (ICCODE,ICNAME,ICROAD) values ('I1','東京','R1')"));
    e.exec(U("insert into ORICMAS (OICODE,OINAME,OIROAD) values ('O1','特別','R1')"));
    e.exec(U("insert into EIDLIST (IDUID,IDUPW,IDNOT) values ('u','秘密pw','n')"));
    // The datasets were open before the rows were inserted, so each one is refreshed with its
    // captions kept.
    for (DbDataset* ds : e.m.Datasets())
        MasterTables::RefreshKeepLabels(ds);

    struct Case { DataGrid* grid; QStringList titles; QStringList row; };
    const Case cases[] = {
        {e.w.Dg_ENTLIST,
         {U("ETCｶｰﾄﾞ№"), U("車両№"), U("ﾄﾞﾗｲﾊﾞｰ№"), U("ﾄﾞﾗｲﾊﾞｰ名称"), U("ｸﾞﾙｰﾌﾟ№"), U("ｸﾞﾙｰﾌﾟ名称"), U("(NOTE)")},
         {U("A"), U("1"), U("2"), U("佐藤"), U("1.5"), U("東"), U("")}},
        {e.w.Dg_EIDLIST, {U("ﾕｰｻﾞｰID"), U("ﾊﾟｽﾜｰﾄﾞ"), U("(NOTE)")}, {U("u"), U("秘密pw"), U("n")}},
        {e.w.Dg_ENTDRVE, {U("ﾄﾞﾗｲﾊﾞｰ№"), U("名称")}, {U("2"), U("佐藤")}},
        {e.w.Dg_ENTGRUP, {U("ｸﾞﾙｰﾌﾟ№"), U("名称")}, {U("1.5"), U("東")}},
        {e.w.Dg_RDM_Corp, {U("会社ｺｰﾄﾞ"), U("会社名称")}, {U("C1"), U("公団")}},
        {e.w.Dg_RDM_Road, {U("道路ｺｰﾄﾞ"), U("道路名称"), U("会社ｺｰﾄﾞﾞ"), U("会社名称")},
         {U("R1"), U("高速"), U("C1"), U("公団")}},
        {e.w.Dg_RDM_IC, {U("料金所ｺｰﾄﾞ"), U("料金所名称"), U("道路ｺｰﾄﾞ"), U("道路名称")},
         {U("I1"), U("東京"), U("R1"), U("高速")}},
        {e.w.Dg_RDM_ORIC, {U("料金所名称"), U("道路ｺｰﾄﾞ"), U("道路名称")}, {U("特別"), U("R1"), U("高速")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grid->objectName().toStdString());
        const QAbstractItemModel* model = c.grid->model();
        ASSERT_NE(model, nullptr);
        QStringList titles, row;
        for (int col = 0; col < model->columnCount(); ++col) {
            titles << c.grid->columnTitle(col);
            row << model->data(model->index(0, col)).toString();
        }
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(row, c.row);
    }
    // The password column draws stars; its editor gets the real value.
    const int pw = e.m.Tbl_EIDLIST->fieldColumn(U("IDUPW"));
    // Only the password column has its own delegate. Its display text is stars, but the edit role
    // still returns the stored password.
    auto* delegate = dynamic_cast<QStyledItemDelegate*>(e.w.Dg_EIDLIST->itemDelegateForColumn(pw));
    ASSERT_NE(delegate, nullptr);
    EXPECT_EQ(delegate->displayText(e.m.Tbl_EIDLIST->data(e.m.Tbl_EIDLIST->index(0, pw)), QLocale()), U("******"));
    EXPECT_EQ(e.m.Tbl_EIDLIST->data(e.m.Tbl_EIDLIST->index(0, pw), Qt::EditRole).toString(), U("秘密pw"));
    EXPECT_EQ(e.w.Dg_ENTLIST->itemDelegateForColumn(1), nullptr);
}

TEST(MasterTables, LeavingTheSettingsPostsEveryPendingEdit)
{
    Env e;
    ASSERT_TRUE(e.m.Tbl_ENTDRVE->insertRecord());
    ASSERT_TRUE(e.m.Tbl_ENTDRVE->setFieldValue(U("DRVERCD"), 4));
    // An inserted row with nothing typed is dropped rather than posted when edits are applied.
    ASSERT_TRUE(e.m.Tbl_ENTGRUP->insertRecord()); // nothing typed: dropped
    EXPECT_TRUE(e.m.ApplyPendingEdits());
    EXPECT_EQ(e.count(U("select count(*) from ENTDRVE where DRVERCD=4")), 1);
    EXPECT_EQ(e.m.Tbl_ENTGRUP->recordCount(), 0);
    // After ApplyPendingEdits, no dataset is left in an editing state.
    for (DbDataset* ds : e.m.Datasets())
        EXPECT_FALSE(ds->isEditing()) << ds->objectName().toStdString();
}
