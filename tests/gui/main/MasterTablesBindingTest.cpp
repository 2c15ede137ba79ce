/*
 * Tests MasterTablesBinding attached to a main window built by BuildControls over the database
 * that MastersDb provides. The tests exercise grid row changes that post and merge duplicate rows,
 * the range combos and the codes read back from them, the index-order combos, the delete-all flow
 * with its questions and CSV backup, the import buttons, and the columns and delegates of each
 * grid. Each test builds an Env, which attaches the binding once. Any answers the fake notifier
 * must give are queued before the action. Results are read from the database, the datasets and the
 * ordered list of boxes the notifier showed.
 */
#include "gui/main/MasterTablesBinding.h"
#include "core/text/Sjis.h"
#include "gui/main/MainWindowUi.h"
#include "gui/widgets/DataGrid.h"

#include "support/MastersDb.h"
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cerrno>

namespace {

using Answer = platform::Notifier::Answer;
using Kind = platform::Notifier::Kind;

class Window : public QMainWindow, public MainWindowUi {
public:
    Window() { BuildControls(this); }
};

// The master tables attached to a main window's controls.
struct Env : MastersDb {
    // Declared before binding, so the window exists when the binding is built and is destroyed
    // after it. binding uses m from the MastersDb base, which is built before any member.
    Window w;
    // Receives the last import file for each import button. The import test shows index 0 for
    // ENTLIST, 1 for ENTGRUP and 2 for ENTDRVE.
    QString files[3];
    MasterTablesBinding binding{m};

    Env() { binding.Attach(w, files, &w); }

    // Texts of every box the fake notifier showed, in order, so both the count and the order of
    // boxes can be checked.
    QStringList shown() const { return fakes.notifier->texts(); }
    static QStringList items(const QComboBox* c)
    {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }
};

} // namespace

TEST(MasterTablesBinding, GridRowChangeCollapsesDuplicatesAndLandsOnTheChosenRow)
{
    Env e;
    e.exec(U("insert into ENTLIST (ETCCARD,CARNO,GROUPID,DRVERID) values ('A',1,0,0)"));
    e.exec(U("insert into ENTLIST (ETCCARD,CARNO,GROUPID,DRVERID) values ('B',2,0,0)"));
    e.exec(U("insert into ENTLIST (ETCCARD,CARNO,GROUPID,DRVERID) values ('C',3,0,0)"));
    e.binding.FillIndexChoices(true); // ETCCARD,CARNO order
    DbDataset* ds = e.m.Tbl_ENTLIST;
    DataGrid* g = e.w.Dg_ENTLIST;
    ASSERT_EQ(ds->recordCount(), 3);

    // Under the ETCCARD,CARNO order, row 1 is card B.
    g->setCurrentIndex(ds->index(1, 0)); // on B
    // The navigator's Insert button puts the dataset in Insert state, with the new row at
    // currentRow.
    e.w.Nv_ENTLIST->button(RecordNavigator::Insert)->click();
    ASSERT_EQ(ds->state(), DbDataset::State::Insert);
    const int fresh = ds->currentRow();
    // The new row repeats card A and car 1 but carries group 7.
    ASSERT_TRUE(ds->setData(ds->index(fresh, ds->fieldColumn(U("ETCCARD"))), U("A")));
    ASSERT_TRUE(ds->setData(ds->index(fresh, ds->fieldColumn(U("CARNO"))), U("1")));
    ASSERT_TRUE(ds->setData(ds->index(fresh, ds->fieldColumn(U("GROUPID"))), U("7")));

    // Leaving the new row for C posts it; the check collapses A/1 and
    // refreshes the dataset under the grid's feet.
    const int rowOfC = fresh + 2;
    // Confirms that C sits two rows below the inserted row before the test relies on rowOfC.
    ASSERT_EQ(ds->value(rowOfC, U("ETCCARD")).toString(), U("C"));
    // Moving the grid's current cell to another row is what posts the pending insert.
    g->setCurrentIndex(ds->index(rowOfC, 1));
    // Only one A/1 row is left, and it holds group 7, so the new values replaced the old row and
    // did not add a second.
    EXPECT_EQ(e.rows(U("select ETCCARD,CARNO,GROUPID from ENTLIST order by ETCCARD")),
              (QStringList{U("A|1|7"), U("B|2|0"), U("C|3|0")}));
    EXPECT_EQ(ds->recordCount(), 3);
    ASSERT_GE(ds->currentRow(), 0);
    // After the refresh the dataset and the grid are both on C, the row the user chose, and not on
    // the first row.
    EXPECT_EQ(ds->value(ds->currentRow(), U("ETCCARD")).toString(), U("C"));
    EXPECT_EQ(g->currentIndex().row(), ds->currentRow());
    EXPECT_EQ(ds->state(), DbDataset::State::Browse);
    // Exactly one box appears during the post and merge.
    EXPECT_EQ(e.shown().size(), 1);
}

TEST(MasterTablesBinding, GroupRangeListsPadCodesAndGiveThemBack)
{
    Env e;
    e.exec(U("insert into ENTGRUP (GROUPCD,GROUPNM) values (12,'B')"));
    e.exec(U("insert into ENTGRUP (GROUPCD,GROUPNM) values (3,'A')"));
    e.w.Bt_ReLoadGRP->click();
    // The first item is a blank entry that stands for no bound. Codes come in numeric order and
    // are padded so that " 3 A" lines up with "12 B".
    const QStringList expected{U(" "), U(" 3 A"), U("12 B")};
    EXPECT_EQ(Env::items(e.w.Cb_GRP1), expected);
    EXPECT_EQ(Env::items(e.w.Cb_GRP2), expected);
    // ComboTextToCode turns an item back into code and name separated by a comma.
    EXPECT_EQ(MasterTables::ComboTextToCode(e.w.Cb_GRP1->itemText(1)), U("3,A"));
    // The blank first item is current at start, so the group range reads as an empty code.
    EXPECT_EQ(e.w.Cb_GRP1->currentText(), U(""));
    EXPECT_EQ(MasterTablesBinding::RangeCode(e.w.Cb_GRP1), U(""));
    e.w.Cb_GRP2->setCurrentIndex(2);
    EXPECT_EQ(MasterTablesBinding::RangeCode(e.w.Cb_GRP2), U("12"));

    // A code with decimals is longer than the padding and stays whole.
    e.exec(U("insert into ENTGRUP (GROUPCD,GROUPNM) values (12.5,'C')"));
    // A group with no name still gets an item, " 7 ", and its code reads back as 7.
    e.exec(U("insert into ENTGRUP (GROUPCD) values (7)"));
    e.w.Bt_ReLoadGRP->click();
    EXPECT_EQ(Env::items(e.w.Cb_GRP1), (QStringList{U(" "), U(" 3 A"), U(" 7 "), U("12 B"), U("12.5 C")}));
    e.w.Cb_GRP1->setCurrentIndex(4);
    EXPECT_EQ(MasterTablesBinding::RangeCode(e.w.Cb_GRP1), U("12.5"));
    e.w.Cb_GRP1->setCurrentIndex(2);
    EXPECT_EQ(MasterTablesBinding::RangeCode(e.w.Cb_GRP1), U("7"));
    // Typed text is read as a code.
    e.w.Cb_GRP1->setEditText(U(" 4 "));
    EXPECT_EQ(MasterTablesBinding::RangeCode(e.w.Cb_GRP1), U("4"));
    // A typed name after the code is dropped, leaving only the code.
    e.w.Cb_GRP1->setEditText(U("12.5 C"));
    EXPECT_EQ(MasterTablesBinding::RangeCode(e.w.Cb_GRP1), U("12.5"));
}

TEST(MasterTablesBinding, EveryRangeListRefillsFromItsTable)
{
    Env e;
    e.exec(U("insert into EIDLIST (IDUID,IDUPW,IDNOT) values ('u2','p','支店')"));
    e.exec(U("insert into EIDLIST (IDUID,IDUPW) values ('u1','p')"));
    e.exec(U("insert into ENTLIST (ETCCARD,CARNO,NOTE) values ('C2',120,'本社 倉庫')"));
    e.exec(U("insert into ENTLIST (ETCCARD,CARNO,NOTE) values ('C1',5,'')"));
    e.exec(U("insert into ENTLIST (ETCCARD,CARNO,NOTE) values ('C1',7,'本社 倉庫')"));
    e.exec(U("insert into ENTDRVE (DRVERCD,DRVERNM) values (-2,'返却')"));
    e.exec(U("insert into ENTDRVE (DRVERCD,DRVERNM) values (10,'佐藤')"));
    // Refills every range combo from its table in one call.
    e.binding.ReloadAllRangeLists();

    struct Case { QComboBox* combo; QStringList items; QStringList codes; };
    // Car numbers pad to the width of 120. Card C1 appears twice in ENTLIST but only once in the
    // list. A login with no note keeps a trailing blank. -2 sorts before 10.
    const Case cases[] = {
        {e.w.Cb_UIDOn, {U(" "), U("u1 "), U("u2 支店")}, {U(""), U("u1"), U("u2")}},
        {e.w.Cb_CAR1, {U(" "), U("  5"), U("  7"), U("120")}, {U(""), U("5"), U("7"), U("120")}},
        {e.w.Cb_CAR2, {U(" "), U("  5"), U("  7"), U("120")}, {U(""), U("5"), U("7"), U("120")}},
        {e.w.Cb_ETC1, {U(" "), U("C1"), U("C2")}, {U(""), U("C1"), U("C2")}},
        {e.w.Cb_DRV2, {U(" "), U("-2 返却"), U("10 佐藤")}, {U(""), U("-2"), U("10")}},
        // An empty note gives no entry; a note with a blank is one code.
        {e.w.Cb_NOT1, {U(" "), U("本社 倉庫")}, {U(""), U("本社 倉庫")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.combo->objectName().toStdString());
        EXPECT_EQ(Env::items(c.combo), c.items);
        // Every item, including the blank one, is selected in turn and its code is checked.
        for (int i = 0; i < c.combo->count(); ++i) {
            c.combo->setCurrentIndex(i);
            EXPECT_EQ(MasterTablesBinding::RangeCode(c.combo), c.codes[i]) << i;
        }
    }
}

TEST(MasterTablesBinding, IndexOrderChoiceIsPickedByPosition)
{
    Env e;
    // Eleven indexes on ENTLIST: the seven of the schema and four more.
    e.exec(U("create index ENTLISTINDEX8 on ENTLIST (NOTE, CARNO)"));
    e.exec(U("create index ENTLISTINDEX9 on ENTLIST (NOTE, ETCCARD)"));
    e.exec(U("create index ENTLISTINDEXA on ENTLIST (CARNO, NOTE)"));
    e.exec(U("create descending index ENTLISTINDEXB on ENTLIST (CARNO)"));
    e.exec(U("insert into ENTLIST (ETCCARD,CARNO,NOTE) values ('A',2,'z')"));
    e.exec(U("insert into ENTLIST (ETCCARD,CARNO,NOTE) values ('B',1,'y')"));
    e.exec(U("insert into ENTLIST (ETCCARD,CARNO,NOTE) values ('C',3,'x')"));
    e.binding.FillIndexChoices(true);

    QComboBox* cb = e.w.Cb_EntCAR;
    // One entry for each of the table's eleven indexes: the seven of the schema first, then
    // ENTLISTINDEX8 to ENTLISTINDEXB at positions 7 to 10.
    ASSERT_EQ(cb->count(), 11);
    // The text shows the position, '=', and the field captions joined by '／'. The item data keeps
    // the position and the raw field names, as item 10 shows.
    EXPECT_EQ(cb->itemText(0), U("0=ETCｶｰﾄﾞ／車番"));
    EXPECT_EQ(cb->itemText(4), U("4=ﾄﾞﾗｲﾊﾞｰ／ETCｶｰﾄﾞ／車番"));
    EXPECT_EQ(cb->itemText(10), U("10=車番"));
    EXPECT_EQ(cb->itemData(10).toString(), U("10=CARNO"));
    // FillIndexChoices(true) starts each table on entry 0.
    EXPECT_EQ(e.m.Tbl_ENTLIST->indexFieldNames(), U("ETCCARD,CARNO"));

    // Choosing entry 10 sorts the dataset by CARNO, so row 0 becomes card B with car 1.
    cb->setCurrentIndex(10);
    EXPECT_EQ(e.m.Tbl_ENTLIST->indexFieldNames(), U("CARNO"));
    EXPECT_EQ(e.m.Tbl_ENTLIST->value(0, U("ETCCARD")).toString(), U("B"));
    cb->setCurrentIndex(9);
    EXPECT_EQ(e.m.Tbl_ENTLIST->indexFieldNames(), U("CARNO,NOTE"));
    // Entry 7 is ENTLISTINDEX8 on NOTE, CARNO; C has NOTE 'x', the smallest, so it comes first.
    cb->setCurrentIndex(7);
    EXPECT_EQ(e.m.Tbl_ENTLIST->value(0, U("ETCCARD")).toString(), U("C"));

    // The login table has two indexes, and entry 0's fields are its starting order.
    QComboBox* logins = e.w.Cb_EIDLIST;
    EXPECT_EQ(Env::items(logins), (QStringList{U("0=追加日付／追加時刻／ﾕｰｻﾞｰID"), U("1=ﾕｰｻﾞｰID")}));
    EXPECT_EQ(e.m.Tbl_EIDLIST->indexFieldNames(), U("IDEDT,IDETM,IDUID"));

    // A table without indexes hides its combo; names reach the catalogue as
    // parameters, so a quote in one is just a name that has no index.
    e.binding.FillIndexChoice(logins, e.m.Tbl_EIDLIST, U("ENTINIF"));
    EXPECT_TRUE(logins->isHidden());
    EXPECT_EQ(logins->count(), 0);
    EXPECT_TRUE(MasterTables::IndexEntries(e.t.db, U("EN'TLIST")).isEmpty());
}

TEST(MasterTablesBinding, DeleteAllDriversWithBackup)
{
    Env e;
    QTemporaryDir out;
    e.w.Ed_SaveD->setText(out.path());
    e.exec(U("insert into ENTDRVE (DRVERCD,DRVERNM) values (2,'佐藤')"));
    e.exec(U("insert into ENTDRVE (DRVERCD,DRVERNM) values (1,'\"鈴木\"')"));
    e.m.Tbl_ENTDRVE->refresh();
    // The three Yes answers cover the two confirmations and the question about saving a CSV
    // backup.
    e.fakes.notifier->answers = {Answer::Yes, Answer::Yes, Answer::Yes};
    e.w.Bt_AllDelD->click();

    // The backup goes into the folder named in Ed_SaveD, under a name built from the table's
    // title.
    const QString file = out.path() + U("/ドライバー_240506070809.csv");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The backup is Shift JIS text with its own column captions. Every field is quoted and
    // followed by a comma, and rows come in driver-number order, though 2 was inserted first.
    EXPECT_EQ(f.readAll(), SjisLinesToFile({U("\"ﾄﾞﾗｲﾊﾞｰ№\",\"ﾄﾞﾗｲﾊﾞｰ名称\","), U("\"1\",\"\"鈴木\"\","),
                                            U("\"2\",\"佐藤\",")}));
    const QString what = U("現在登録されている【ﾄﾞﾗｲﾊﾞｰ】全ﾃﾞｰﾀを消去します。\r本当に宜しいですか？");
    const QStringList shown = e.shown();
    // Four boxes: the warning, a final check that repeats it, the save question, and an
    // information box with the row count and the path.
    ASSERT_EQ(shown.size(), 4);
    EXPECT_EQ(shown[0], what);
    EXPECT_EQ(shown[1], U("※最終確認です！\r\r") + what);
    EXPECT_EQ(shown[2], U("CSVﾌｧｲﾙに保存を行いますか？"));
    EXPECT_TRUE(shown[3].startsWith(U("2件のﾃﾞｰﾀが保存されました。\r\r"))) << shown[3].toStdString();
    EXPECT_EQ(e.fakes.notifier->shown[0].kind, Kind::Warning);
    EXPECT_EQ(e.fakes.notifier->shown[3].kind, Kind::Information);
    EXPECT_EQ(e.count(U("select count(*) from ENTDRVE")), 0);
    EXPECT_EQ(e.w.Dg_ENTDRVE->model()->rowCount(), 0);
    // The backup's captions do not replace the dataset's own field label.
    EXPECT_EQ(e.m.Tbl_ENTDRVE->fieldLabel(U("DRVERNM")), U("名称"));
}

TEST(MasterTablesBinding, DeleteAllBackupOfCardsNamesItsColumnsAndShortensLongPaths)
{
    Env e;
    QTemporaryDir out;
    // A 120-character folder name makes the path too long to show in full in the information box.
    const QString folder = out.path() + U("/") + QString(120, QLatin1Char('d'));
    QDir().mkpath(folder);
    e.w.Ed_SaveD->setText(folder);
    e.exec(U("insert into ENTLIST (ETCCARD,CARNO,GROUPID,DRVERID,NOTE) values ('B',2,1.5,0,'n')"));
    e.exec(U("insert into ENTLIST (ETCCARD,CARNO,GROUPID,DRVERID) values ('A',9,0,3)"));
    e.fakes.notifier->answers = {Answer::Yes, Answer::Yes, Answer::Yes};
    ASSERT_TRUE(e.binding.DeleteAll(U("ENTLIST")));
    QFile f(folder + U("/取得リスト_240506070809.csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Columns come in the order card, car, driver, group. NOTE is left out, and group 1.5 keeps
    // its decimals.
    EXPECT_EQ(f.readAll(), SjisLinesToFile({U("\"ETCｶｰﾄﾞ№\",\"車両番号\",\"ﾄﾞﾗｲﾊﾞｰ№\",\"ｸﾞﾙｰﾌﾟ識別№\","),
                                            U("\"A\",\"9\",\"3\",\"0\","), U("\"B\",\"2\",\"0\",\"1.5\",")}));
    const QString info = e.shown().last();
    // U+2026, the ellipsis character, marks where the path was shortened.
    EXPECT_TRUE(info.contains(QChar(0x2026))) << info.toStdString();
    const QString shownPath = info.mid(info.indexOf(U("\r\r")) + 2);
    // The shown path fits in 400 pixels of the window's font, and its end is kept, so the file
    // name stays visible.
    EXPECT_LE(QFontMetrics(e.w.font()).horizontalAdvance(shownPath), 400);
    EXPECT_TRUE(shownPath.endsWith(U("240506070809.csv")));
    EXPECT_EQ(e.count(U("select count(*) from ENTLIST")), 0);
}

TEST(MasterTablesBinding, DeleteAllStopsAtTheFirstNo)
{
    // boxes is how many boxes appear before the first No; deleted is what DeleteAll returns.
    struct Case { std::deque<Answer> answers; int boxes; bool deleted; };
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
        EXPECT_EQ(e.binding.DeleteAll(U("ENTGRUP")), c.deleted);
        EXPECT_EQ(e.shown().size(), c.boxes);
        EXPECT_TRUE(e.shown()[0].startsWith(U("現在登録されている【ｸﾞﾙｰﾌﾟﾘｽﾄ】全ﾃﾞｰﾀを消去します。")));
        EXPECT_EQ(e.count(U("select count(*) from ENTGRUP")), c.deleted ? 0 : 1);
        EXPECT_EQ(e.m.Tbl_ENTGRUP->recordCount(), c.deleted ? 0 : 1);
        // In every case no backup file is written, including the case where a No to the save
        // question still deletes the rows.
        EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files).isEmpty());
    }
}

TEST(MasterTablesBinding, DeleteAllOfAnEmptyTableWritesNothing)
{
    Env e;
    QTemporaryDir out;
    e.w.Ed_SaveD->setText(out.path());
    e.fakes.notifier->answers = {Answer::Yes, Answer::Yes, Answer::Yes};
    EXPECT_TRUE(e.binding.DeleteAll(U("ENTGRUP")));
    // With no rows there is nothing to back up, so no information box appears, yet DeleteAll still
    // reports success.
    EXPECT_EQ(e.shown().size(), 3); // no information box
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files).isEmpty());
}

TEST(MasterTablesBinding, BackupThatCannotBeWrittenKeepsTheRows)
{
    Env e;
    e.w.Ed_SaveD->setText(U("/no/such/folder"));
    // Documents and home are also missing, so no folder can take the backup.
    e.fakes.folders->documents = U("/no/such/documents");
    e.fakes.folders->home = U("/no/such/home");
    e.exec(U("insert into ENTDRVE (DRVERCD,DRVERNM) values (1,'A')"));
    e.fakes.notifier->answers = {Answer::Yes, Answer::Yes, Answer::Yes};
    // A backup that cannot be written stops the delete, returns false, and ends with an error box.
    EXPECT_FALSE(e.binding.DeleteAll(U("ENTDRVE")));
    EXPECT_EQ(e.fakes.notifier->shown.last().kind, Kind::Error);
    // Which file, in the program's words, and the system's reason.
    EXPECT_EQ(e.fakes.notifier->shown.last().text, U("ﾌｧｲﾙ /no/such/home/ドライバー_240506070809.csv に書き込めませんでした。\r")
                                                       + SystemErrorText(ENOENT));
    EXPECT_EQ(e.count(U("select count(*) from ENTDRVE")), 1);
}

TEST(MasterTablesBinding, ImportButtonsHandTheLastFileAndReloadWhenDone)
{
    Env e;
    QStringList calls;
    // The hook gets the table name and that button's last file by reference. Returning false means
    // nothing was imported and leaves the remembered file as it was; on success it stores the new
    // path and, for ENTLIST, adds a row.
    e.binding.importHook = [&](const QString& table, QString& file) {
        calls << table + U(":") + file;
        if (table == U("ENTGRUP"))
            return false;
        file = U("/in/") + table + U(".csv");
        if (table == U("ENTLIST"))
            DbExec(e.t.db, U("insert into ENTLIST (ETCCARD,CARNO,GROUPID,NOTE) values ('7777',42,0,'x')"));
        return true;
    };
    e.m.Tbl_ENTLIST->setFieldLabel(U("NOTE"), U("備考"));
    // The second click receives the file the first click stored.
    e.w.Bt_InportL->click();
    e.w.Bt_InportL->click();
    e.w.Bt_InportG->click();
    e.w.Bt_InportD->click();
    EXPECT_EQ(calls, (QStringList{U("ENTLIST:"), U("ENTLIST:/in/ENTLIST.csv"), U("ENTGRUP:"), U("ENTDRVE:")}));
    EXPECT_EQ(e.files[0], U("/in/ENTLIST.csv"));
    // ENTGRUP's hook returned false, so its slot stays empty.
    EXPECT_EQ(e.files[1], U(""));
    EXPECT_EQ(e.files[2], U("/in/ENTDRVE.csv"));
    // Refreshed with its captions, and the car and card lists reloaded.
    EXPECT_EQ(e.m.Tbl_ENTLIST->recordCount(), 2);
    EXPECT_EQ(e.w.Dg_ENTLIST->model()->headerData(e.m.Tbl_ENTLIST->fieldColumn(U("NOTE")), Qt::Horizontal).toString(),
              U("備考"));
    // The two imported rows share card 7777 and car 42, and each list shows them once.
    EXPECT_EQ(Env::items(e.w.Cb_CAR1), (QStringList{U(" "), U("42")}));
    EXPECT_EQ(Env::items(e.w.Cb_ETC2), (QStringList{U(" "), U("7777")}));
}

TEST(MasterTablesBinding, GridsShowTheirFieldsWithLookupsAndHiddenPasswords)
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
    // Refreshes every dataset so the grids show the rows inserted through SQL, keeping the field
    // labels.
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
            titles << c.grid->ColumnTitle(col);
            row << model->data(model->index(0, col)).toString();
        }
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(row, c.row);
    }
    // The password column draws stars; its editor gets the real value.
    const int pw = e.m.Tbl_EIDLIST->fieldColumn(U("IDUPW"));
    auto* delegate = dynamic_cast<QStyledItemDelegate*>(e.w.Dg_EIDLIST->itemDelegateForColumn(pw));
    ASSERT_NE(delegate, nullptr);
    // The password column's delegate shows stars instead of the value, while the model's EditRole
    // data still gives the real password to an editor.
    EXPECT_EQ(delegate->displayText(e.m.Tbl_EIDLIST->data(e.m.Tbl_EIDLIST->index(0, pw)), QLocale()), U("******"));
    EXPECT_EQ(e.m.Tbl_EIDLIST->data(e.m.Tbl_EIDLIST->index(0, pw), Qt::EditRole).toString(), U("秘密pw"));
    // Other columns have no column delegate of their own.
    EXPECT_EQ(e.w.Dg_ENTLIST->itemDelegateForColumn(1), nullptr);
}

TEST(MasterTablesBinding, ChecksWarnAndFailuresAndRefusedWritesShowAsErrors)
{
    Env e;
    ASSERT_TRUE(e.post(e.m.Tbl_ENTGRUP, {{"GROUPCD", 5}, {"GROUPNM", U("first")}}));
    // A second post with the same group code still succeeds but shows one warning naming the
    // caption, the code and the new name.
    ASSERT_TRUE(e.post(e.m.Tbl_ENTGRUP, {{"GROUPCD", 5}, {"GROUPNM", U("second")}}));
    EXPECT_EQ(e.shown(), QStringList{DuplicateWarning("ｸﾞﾙｰﾌﾟ№", U("5"), U("second"))});

    // Inserts of a code no row has are refused: the collapse of a second 5
    // fails in the check, and a new code fails in the dataset's own write.
    e.exec(U("create exception E_NO_NEW_CODE 'no new code'"));
    e.exec(U("create trigger ENTGRUP_NO_NEW for ENTGRUP before insert as begin "
             "if (not exists(select 1 from ENTGRUP where GROUPCD = new.GROUPCD)) then exception E_NO_NEW_CODE; end"));
    // The merge of a second 5 is refused by the trigger. The failure shows as an error box, yet
    // post still reports success.
    ASSERT_TRUE(e.post(e.m.Tbl_ENTGRUP, {{"GROUPCD", 5}, {"GROUPNM", U("third")}}));
    // Code 6 is new, so the dataset's own insert fails and post returns false.
    EXPECT_FALSE(e.post(e.m.Tbl_ENTGRUP, {{"GROUPCD", 6}, {"GROUPNM", U("new")}}));
    const auto& shown = e.fakes.notifier->shown;
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0].kind, Kind::Warning);
    for (int i : {1, 2}) {
        EXPECT_EQ(shown[i].kind, Kind::Error) << i;
        EXPECT_TRUE(shown[i].text.contains(U("no new code"))) << shown[i].text.toStdString();
    }
    // Drops the row left pending by the refused insert.
    e.m.Tbl_ENTGRUP->cancel();
}
