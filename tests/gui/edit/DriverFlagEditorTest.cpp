/*
 * Tests the driver-flag edit window against a real USEHIST table: rows are inserted through the
 * fixture's database handle, the window is opened and loaded for a date range, and grid actions
 * (cell clicks, double clicks, the release menu, key presses, cell editors, CSV export) are driven
 * directly. Each test then checks the window's dataset, the stored rows, or both. The fixed clock
 * makes the default own-mode range and the proposed CSV file name predictable. The summary helper
 * reads the five summary rows through the window's own text formatter, so the checks compare what
 * the user would see. The fakes collect notifier messages, so a test can assert how many were
 * shown.
 */
#include "gui/edit/DriverFlagEditor.h"
#include "core/database/DbDataset.h"
#include "gui/main/MainWindow.h"
#include "core/base/Clock.h"
#include "core/settings/Ini.h"
#include "core/text/Sjis.h"
#include "gui/widgets/DataGrid.h"
#include "platform/Fakes.h"

#include "support/EditWindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class MaintTrn : public EditWindowFixture {
protected:
    // This moment gives the own-mode default range of 2024-05-05 to 2024-05-12 and the 2405120800
    // stamp in the proposed CSV name.
    Clock::Fixed clock{QDateTime(QDate(2024, 5, 12), QTime(8, 0))};

    // One USEHIST row as the tests vary it. An invalid gdattim is stored as 2024-05-01 01:00, and
    // a null driver QVariant leaves DRIVER null.
    struct Rec {
        int carno;
        QString card;
        int udate;
        QString utime;
        int price;
        QString f1, f2, f3;
        QDateTime gdattim;
        QVariant driver;
    };
    void insert(const Rec& r)
    {
        // Stored rows hold an empty text for an unset flag.
        auto flag = [](const QString& f) { return f.isNull() ? QStringLiteral("") : f; };
        udb.exec(U("insert into USEHIST (CARNO,ETCCARD,UDATE,UTIME,ICIN,ICOUT,PRICE,TYPENAME,FLAG1,FLAG2,FLAG3,"
                   "GDATTIM,DRIVER) values (:C,:E,:D,:T,'東京','大阪',:P,'普通',:F1,:F2,:F3,:G,:DR)"),
                 {{U("C"), r.carno}, {U("E"), r.card}, {U("D"), r.udate}, {U("T"), r.utime}, {U("P"), r.price},
                  {U("F1"), flag(r.f1)}, {U("F2"), flag(r.f2)}, {U("F3"), flag(r.f3)},
                  {U("G"), r.gdattim.isValid() ? QVariant(r.gdattim) : QVariant(QDateTime(QDate(2024, 5, 1), QTime(1, 0)))},
                  {U("DR"), r.driver}});
    }
    // Opens the window with its own selection covering May 2024 and loads.
    std::unique_ptr<DriverFlagEditor> openAndLoad()
    {
        auto w = std::make_unique<DriverFlagEditor>(*main);
        w->Open(QString());
        // The dates are set after Open because Open fills in its own default range; this way the
        // load covers all of May.
        w->Dt_Date1->setDate(QDate(2024, 5, 1));
        w->Dt_Date2->setDate(QDate(2024, 5, 31));
        w->LoadRows();
        return w;
    }
    // Summary rows as caption|count|amount, as shown.
    static QStringList summary(DriverFlagEditor& w)
    {
        QStringList out;
        for (int r = 0; r < w.Qr_SumHIST->recordCount(); ++r) {
            QStringList cols;
            // Each value goes through SummaryFieldGetText, so amounts read like 1,000 and an
            // amount with no rows behind it reads as empty text.
            for (const char* f : {"ATB", "CNT", "PRICE"})
                cols << w.SummaryFieldGetText(U(f), w.Qr_SumHIST->value(r, U(f)));
            out << cols.join(U("|"));
        }
        return out;
    }
};

} // namespace

TEST(MaintTrnCaption, PaddedCutAndBlanksMadeFullWidth)
{
    // Each result fills eight half-width columns: the text is trimmed, cut at eight columns and
    // padded with full-width blanks, plus one half-width blank when the remaining width is odd.
    // For example, ABC takes 3 columns, two full-width blanks add 4, and one half-width blank
    // makes 8.
    const struct { const char* in; const char* out; } cases[] = {
        {"ABCDEFGH", "ABCDEFGH"},
        {"運送", "運送　　"},
        {"", "　　　　"},
        {"  AB  ", "AB　　　"},
        {"ABCDEFGHIJ", "ABCDEFGH"},
        {"ABC", "ABC　　 "},
        {"振分一二三", "振分一二"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MaintFlagCaption(U(c.in)), U(c.out)) << c.in;
}

// The table gives the rules: a double click on an unset flag column sets it to 1 and clears the
// other two, a double click on a set column clears it, a value other than 1 counts as unset,
// another column changes nothing, and the menu clears all three flags.
TEST_F(MaintTrn, DoubleClickAllocatesTogglesAndReleases)
{
    const struct {
        const char* name;
        const char* before[3];
        const char* clicked; // empty: the release menu item
        bool menu;
        const char* after[3];
    } cases[] = {
        {"allocate 1", {"", "", ""}, "FLAG1", false, {"1", "", ""}},
        {"move to 3", {"1", "", ""}, "FLAG3", false, {"", "", "1"}},
        {"second click releases", {"", "1", ""}, "FLAG2", false, {"", "", ""}},
        {"foreign value counts as unset", {"x", "", ""}, "FLAG1", false, {"1", "", ""}},
        {"other column does nothing", {"", "1", ""}, "PRICE", false, {"", "1", ""}},
        {"menu releases", {"", "", "1"}, "FLAG1", true, {"", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        udb.exec(U("delete from USEHIST"));
        insert({12, U("1111"), 20240505, U("0800"), 1000, U(c.before[0]), U(c.before[1]), U(c.before[2]), {}, {}});
        // An identical twin must not follow.
        insert({12, U("1111"), 20240505, U("0800"), 1000, U(""), U(""), U(""), {}, {}});
        auto w = openAndLoad();
        ASSERT_EQ(w->Qr_USEHIST->recordCount(), 2);
        // Either row may load first, so the row whose flags match before is made current; when
        // before is all empty both rows match and row 0 is taken, which is equivalent.
        w->Qr_USEHIST->setCurrentRow(w->Qr_USEHIST->value(0, U("FLAG1")).toString() == U(c.before[0])
                                         && w->Qr_USEHIST->value(0, U("FLAG2")).toString() == U(c.before[1])
                                         && w->Qr_USEHIST->value(0, U("FLAG3")).toString() == U(c.before[2])
                                     ? 0 : 1);
        const int row = w->Qr_USEHIST->currentRow();
        // The key is taken before the action because the rows may come back in another order
        // afterwards; it is used later to find the same row again.
        const QByteArray key = w->Qr_USEHIST->rowKey(row);
        w->Dg_USEHISTCellClick(U(c.clicked));
        if (c.menu)
            w->Mn_FRelease->trigger();
        else
            w->Dg_USEHISTDblClick(w->Dg_USEHIST);
        const QStringList expect{U(c.after[0]), U(c.after[1]), U(c.after[2])};
        const int shown = w->Qr_USEHIST->rowKey(0) == key ? 0 : 1;
        EXPECT_EQ((QStringList{w->Qr_USEHIST->value(shown, U("FLAG1")).toString(),
                               w->Qr_USEHIST->value(shown, U("FLAG2")).toString(),
                               w->Qr_USEHIST->value(shown, U("FLAG3")).toString()}),
                  expect);
        // The twin must still read || in storage, which shows that the update reached one row even
        // though the two rows share every key column.
        const QStringList stored = udb.rows(U("select FLAG1,FLAG2,FLAG3 from USEHIST order by FLAG1 desc,FLAG2 desc,FLAG3 desc"));
        EXPECT_TRUE(stored.contains(expect.join(U("|")))) << stored.join(U(" / ")).toStdString();
        EXPECT_TRUE(stored.contains(U("||"))) << "the twin stays unallocated";
        // The summary follows at once.
        const int allocated = (expect[0] == U("1")) + (expect[1] == U("1")) + (expect[2] == U("1"))
            + (expect[0] == U("x"));
        // The fourth summary row counts rows with no flag set. Each case leaves at most one row
        // allocated, and both rows cost 1,000, so allocate 1 expects 1 row for 1,000 and second
        // click releases expects 2 rows for 2,000.
        EXPECT_EQ(summary(*w).value(3), U("未処理|%1|%2").arg(2 - allocated).arg(allocated ? U("1,000") : U("2,000")));
    }
}

TEST_F(MaintTrn, RecordsWithoutKeyValuesCannotBeAllocated)
{
    // Each case empties one key value: car number 0, an empty card or an empty time. A double
    // click must then leave every flag empty and show no message.
    const struct { int carno; const char* card; const char* utime; } cases[] = {
        {0, "1111", "0800"},
        {12, "", "0800"},
        {12, "1111", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.carno);
        udb.exec(U("delete from USEHIST"));
        insert({c.carno, U(c.card), 20240505, U(c.utime), 500, {}, {}, {}, {}, {}});
        auto w = openAndLoad();
        ASSERT_EQ(w->Qr_USEHIST->recordCount(), 1);
        w->Dg_USEHISTCellClick(U("FLAG2"));
        w->Dg_USEHISTDblClick(w->Dg_USEHIST);
        EXPECT_EQ(udb.rows(U("select FLAG1,FLAG2,FLAG3 from USEHIST")), QStringList{U("||")});
        EXPECT_TRUE(fakes.notifier->shown.isEmpty());
    }
}

TEST_F(MaintTrn, SummaryHasFiveRowsInFlagOrder)
{
    // The summary captions come from the main window's flag edits through MaintFlagCaption; FLAG3
    // has no text, so its caption is all blanks.
    main->Ed_FLAG1->setText(U("運送"));
    main->Ed_FLAG2->setText(U("ABCDEFGHIJ"));
    insert({12, U("1111"), 20240505, U("0800"), 1000, U("1"), {}, {}, {}, {}});
    insert({12, U("1111"), 20240506, U("0900"), 2500, {}, {}, U("1"), {}, {}});
    insert({13, U("2222"), 20240507, U("1000"), 300, {}, {}, {}, {}, {}});
    insert({13, U("2222"), 20240607, U("1000"), 999, U("1"), {}, {}, {}, {}}); // outside the period
    auto w = openAndLoad();
    // The three May rows are 1,000 under FLAG1, 2,500 under FLAG3 and 300 with no flag, so the
    // total row is 3 rows for 3,800; FLAG2 has no rows, so its amount is empty.
    EXPECT_EQ(summary(*w), (QStringList{U("運送　　|1|1,000"), U("ABCDEFGH|0|"), U("　　　　|1|2,500"),
                                        U("未処理|1|300"), U("<合計>|3|3,800")}));
    EXPECT_EQ(w->Qr_USEHIST->fieldLabel(U("FLAG1")), U("運送　　"));

    // An empty selection still gives five rows.
    w->Dt_Date1->setDate(QDate(2023, 1, 1));
    w->Dt_Date2->setDate(QDate(2023, 1, 2));
    w->LoadRows();
    EXPECT_EQ(w->Qr_USEHIST->recordCount(), 0);
    EXPECT_EQ(summary(*w), (QStringList{U("運送　　|0|"), U("ABCDEFGH|0|"), U("　　　　|0|"),
                                        U("未処理|0|"), U("<合計>|0|")}));
}

TEST_F(MaintTrn, GridTextsFollowTheMasks)
{
    // In the grid any non-empty flag shows a star, so the x in FLAG1 is shown the same as a 1; the
    // CSV test expects a different result for x.
    insert({12, U("1111"), 20240505, U("0800"), 12345, U("x"), {}, U("1"), {}, {}});
    auto w = openAndLoad();
    const struct { const char* field; const char* text; } cases[] = {
        {"UDATE", "2024/05/05"}, {"PRICE", "12,345"}, {"FLAG1", "★"}, {"FLAG2", ""}, {"FLAG3", "★"},
        {"CARNO", "12"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(w->FieldGetText(U(c.field), w->Qr_USEHIST->value(0, U(c.field))), U(c.text)) << c.field;
}

// Two identical rows: the driver is set and posted on the current row only, so one stored DRIVER
// stays null. After the post the looked-up _DRVERNM shows the ENTDRVE name. PRICE is refused as a
// key column.
TEST_F(MaintTrn, DriverEditWritesOnlyThatRowAndNameFollows)
{
    udb.exec(U("insert into ENTDRVE (DRVERCD,DRVERNM) values (7,'山田')"));
    insert({12, U("1111"), 20240505, U("0800"), 1000, {}, {}, {}, {}, {}});
    insert({12, U("1111"), 20240505, U("0800"), 1000, {}, {}, {}, {}, {}});
    auto w = openAndLoad();
    ASSERT_EQ(w->Qr_USEHIST->recordCount(), 2);
    EXPECT_FALSE(w->Qr_USEHIST->setFieldValue(U("PRICE"), 1)) << "key columns are read-only";
    ASSERT_TRUE(w->Qr_USEHIST->setFieldValue(U("DRIVER"), 7));
    ASSERT_TRUE(w->Qr_USEHIST->post());
    EXPECT_EQ(w->Qr_USEHIST->value(0, U("_DRVERNM")).toString(), U("山田"));
    EXPECT_EQ(udb.rows(U("select DRIVER,PRICE from USEHIST order by DRIVER nulls first")),
              (QStringList{U("<null>|1000"), U("7|1000")}));
}

TEST_F(MaintTrn, DriverPickedByNameOrTypedAsCodeInTheGrid)
{
    udb.exec(U("insert into ENTDRVE (DRVERCD,DRVERNM) values (7,'山田')"));
    udb.exec(U("insert into ENTDRVE (DRVERCD,DRVERNM) values (12,'鈴木')"));
    // The _DRVERNM column opens a list holding a blank entry and every ENTDRVE name; picking a
    // name stores its code, and picking the blank stores null. The DRIVER column opens a plain
    // line edit; a code with no ENTDRVE entry is still stored and shows an empty name.
    const struct {
        const char* name;
        QVariant before;
        const char* column;
        const char* input;
        const char* stored;
        const char* shown;
    } cases[] = {
        {"name picked", {}, "_DRVERNM", "鈴木", "12", "鈴木"},
        {"name picked over another", 7, "_DRVERNM", "鈴木", "12", "鈴木"},
        {"blank picked clears", 7, "_DRVERNM", "", "<null>", ""},
        {"code typed", {}, "DRIVER", "7", "7", "山田"},
        {"code without name typed", 7, "DRIVER", "99", "99", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        udb.exec(U("delete from USEHIST"));
        // An identical twin keeps its driver.
        insert({12, U("1111"), 20240505, U("0800"), 1000, {}, {}, {}, {}, c.before});
        insert({12, U("1111"), 20240505, U("0800"), 1000, {}, {}, {}, {}, c.before});
        auto w = openAndLoad();
        DbDataset* d = w->Qr_USEHIST;
        ASSERT_EQ(d->recordCount(), 2);
        const QModelIndex cell = d->index(0, d->fieldColumn(U(c.column)));
        QStringList items;
        QComboBox* list = openCellList(w->Dg_USEHIST, cell, &items);
        if (QString::fromUtf8(c.column).startsWith(QLatin1Char('_'))) {
            ASSERT_TRUE(list);
            EXPECT_EQ(items, (QStringList{QString(), U("山田"), U("鈴木")}));
            const int i = list->findText(U(c.input));
            ASSERT_GE(i, 0);
            list->setCurrentIndex(i);
            emit list->activated(i);
            // The choice is the row's at once, before the row is left.
            EXPECT_TRUE(d->isEditing());
        } else {
            EXPECT_FALSE(list);
            auto* edit = w->Dg_USEHIST->viewport()->findChild<QLineEdit*>();
            ASSERT_TRUE(edit);
            edit->setText(U(c.input));
        }
        // Leaving the row posts it.
        w->Dg_USEHIST->setCurrentIndex(d->index(1, cell.column()));
        EXPECT_FALSE(d->isEditing());
        EXPECT_EQ(d->currentRow(), 1);
        QStringList want{U(c.stored), c.before.isValid() ? c.before.toString() : U("<null>")};
        want.sort();
        QStringList stored = udb.rows(U("select DRIVER from USEHIST"));
        stored.sort();
        EXPECT_EQ(stored, want);
        const QVariant first = d->value(0, U("DRIVER"));
        // The edited row is found by its stored value. In blank picked clears, for example, the
        // row now holding null is the edited one, and its name must be empty.
        const int changed = (first.isNull() ? U("<null>") : first.toString()) == U(c.stored) ? 0 : 1;
        EXPECT_EQ(d->data(d->index(changed, d->fieldColumn(U("_DRVERNM")))).toString(), U(c.shown));
    }
    EXPECT_TRUE(fakes.notifier->shown.isEmpty());
}

TEST_F(MaintTrn, GetMaintListsTheLastFetchOnly)
{
    // In GETMAINT mode, rows load only when they fall in the main window's range and their GDATTIM
    // equals the last fetch start to the second. The 1,000 and 200 rows qualify; the row one
    // second earlier and the April row do not, so the total is 2 rows for 1,200.
    main->Dt_Date1->setDate(QDate(2024, 5, 1));
    main->Dt_Date2->setDate(QDate(2024, 5, 31));
    insert({12, U("1111"), 20240505, U("0800"), 1000, U("1"), {}, {}, fetchTime, {}});
    insert({12, U("1111"), 20240506, U("0800"), 200, {}, {}, {}, fetchTime, {}});
    insert({12, U("1111"), 20240507, U("0800"), 4000, {}, {}, {}, fetchTime.addSecs(-1), {}});
    insert({12, U("1111"), 20240410, U("0800"), 8000, {}, {}, {}, fetchTime, {}}); // outside the period
    DriverFlagEditor w(*main);
    // The extra 400 ms means the match must ignore milliseconds, or no row would be found.
    main->State().FetchStartTime = fetchTime.addMSecs(400); // stored stamps carry whole seconds
    w.Open(U("GETMAINT"));
    EXPECT_TRUE(w.Pn_SelData->isHidden());
    EXPECT_FALSE(w.Pn_GetMaint->isHidden());
    EXPECT_EQ(w.Lb_GDatTim->text(), U("2024年 5月 10日　9時 30分 15秒"));
    ASSERT_EQ(w.Qr_USEHIST->recordCount(), 2);
    EXPECT_EQ(summary(w).value(4), U("<合計>|2|1,200"));

    // The summary re-run after an allocation keeps the fetch's rows.
    w.Qr_USEHIST->setCurrentRow(1);
    w.Dg_USEHISTCellClick(U("FLAG2"));
    w.Dg_USEHISTDblClick(w.Dg_USEHIST);
    EXPECT_EQ(summary(w).value(1).section(U("|"), 1), U("1|200"));
    EXPECT_EQ(summary(w).value(4), U("<合計>|2|1,200"));
}

TEST_F(MaintTrn, OwnModeShowsTheSelectionWithoutLoading)
{
    udb.exec(U("insert into ENTDRVE (DRVERCD,DRVERNM) values (7,'山田')"));
    udb.exec(U("insert into ENTDRVE (DRVERCD,DRVERNM) values (12,'鈴木')"));
    DriverFlagEditor w(*main);
    w.Open(QString());
    // Own mode shows the selection panel with a range of one week ending on the clock's date, and
    // it opens no data until LoadRows is called.
    EXPECT_FALSE(w.Pn_SelData->isHidden());
    EXPECT_EQ(w.Dt_Date1->date(), QDate(2024, 5, 5));
    EXPECT_EQ(w.Dt_Date2->date(), QDate(2024, 5, 12));
    EXPECT_FALSE(w.Qr_USEHIST->isOpen());
    QStringList items;
    for (int i = 0; i < w.Cb_DRV1->count(); ++i)
        items << w.Cb_DRV1->itemText(i);
    // The driver list starts with a blank entry, then each code right-aligned to two columns,
    // followed by the name.
    EXPECT_EQ(items, (QStringList{U(" "), U(" 7 山田"), U("12 鈴木")}));
    EXPECT_EQ(w.Cb_CAR1->count(), 1);

    // Driver range from the combo.
    insert({12, U("1111"), 20240505, U("0800"), 1000, {}, {}, {}, {}, 7});
    insert({13, U("1111"), 20240505, U("0800"), 1000, {}, {}, {}, {}, 12});
    w.Dt_Date1->setDate(QDate(2024, 5, 1));
    // Index 2 is code 12 in both combos, so only the row with driver 12, which is car 13, loads.
    w.Cb_DRV1->setCurrentIndex(2);
    w.Cb_DRV2->setCurrentIndex(2);
    w.LoadRows();
    ASSERT_EQ(w.Qr_USEHIST->recordCount(), 1);
    EXPECT_EQ(w.Qr_USEHIST->value(0, U("CARNO")).toInt(), 13);
}

TEST_F(MaintTrn, BadRangeValueIsReportedNotLoaded)
{
    DriverFlagEditor w(*main);
    w.Open(QString());
    // Car-range text that cannot be read makes LoadRows show exactly one message and leave the
    // dataset closed.
    w.Cb_CAR1->setEditText(U("1.2.3"));
    w.LoadRows();
    EXPECT_FALSE(w.Qr_USEHIST->isOpen());
    ASSERT_EQ(fakes.notifier->shown.size(), 1);
}

TEST_F(MaintTrn, KeyGuard)
{
    DriverFlagEditor w(*main);
    w.Open(QString());
    QKeyEvent any(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    // A true return means the key was swallowed; with nothing loaded, every key is.
    EXPECT_TRUE(w.Dg_USEHISTKeyDown(&any)) << "nothing loaded";

    insert({12, U("1111"), 20240505, U("0800"), 1000, {}, {}, {}, {}, {}});
    insert({13, U("1111"), 20240505, U("0800"), 1000, {}, {}, {}, {}, {}});
    w.Dt_Date1->setDate(QDate(2024, 5, 1));
    w.LoadRows();
    // The results: Ctrl+Delete is swallowed, Down passes on row 0 but is swallowed on the last
    // row, and Tab passes from DRIVER and FLAG3 but is swallowed from _DRVERNM.
    const struct { int row; const char* column; Qt::Key key; Qt::KeyboardModifiers mods; bool swallowed; } cases[] = {
        {0, "PRICE", Qt::Key_Delete, Qt::ControlModifier, true},
        {0, "PRICE", Qt::Key_Down, Qt::NoModifier, false},
        {1, "PRICE", Qt::Key_Down, Qt::NoModifier, true},
        {1, "DRIVER", Qt::Key_Tab, Qt::NoModifier, false},
        {1, "_DRVERNM", Qt::Key_Tab, Qt::NoModifier, true},
        {0, "FLAG3", Qt::Key_Tab, Qt::NoModifier, false},
        {1, "UDATE", Qt::Key_A, Qt::NoModifier, false},
    };
    for (const auto& c : cases) {
        w.Qr_USEHIST->setCurrentRow(c.row);
        w.Dg_USEHIST->setCurrentIndex(w.Qr_USEHIST->index(c.row, w.Qr_USEHIST->fieldColumn(U(c.column))));
        QKeyEvent e(QEvent::KeyPress, c.key, c.mods);
        EXPECT_EQ(w.Dg_USEHISTKeyDown(&e), c.swallowed) << c.row << " " << c.column << " " << int(c.key);
    }
}

TEST_F(MaintTrn, CsvStarsOnlyForOne)
{
    insert({12, U("1111"), 20240505, U("0800"), 12345, U("1"), U("x"), {}, {}, {}});
    auto w = openAndLoad();
    const QString folder = tmp.path() + U("/out/deep");
    main->Ed_SaveD2->setText(folder);
    QString proposed;
    // The dialog returns a name without an extension and the file is written as mine.csv, so .csv
    // is added; the proposed name joins the Ed_SaveD2 folder, a fixed prefix and the clock as
    // yyMMddhhmm.
    w->saveFileDialog = [&](QWidget*, const QString& p, const QString&) {
        proposed = p;
        return folder + U("/mine");
    };
    // An existing file of that name is replaced.
    QDir().mkpath(folder);
    { QFile f(folder + U("/mine.csv")); ASSERT_TRUE(f.open(QIODevice::WriteOnly)); f.write("old old old old old old old old old old old old old old old old\r\n"); }
    w->Bt_CSVClick();
    EXPECT_EQ(proposed, folder + U("/データ編集(ドラ振分)_2405120800.csv"));
    QFile f(folder + U("/mine.csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = SjisFileToLines(f.readAll());
    ASSERT_GE(lines.size(), 2);
    // Each line ends with a comma. With the flag edits left empty, the header flag captions are
    // four full-width blanks each.
    EXPECT_EQ(lines.value(0),
              U("\"日付\",\"時刻\",\"車両№\",\"ﾄﾞﾗｲﾊﾞｰ\",\"ﾄﾞﾗｲﾊﾞｰ名\",\"ETCｶｰﾄﾞ№\",\"IC(自)\",\"IC(至)\","
                "\"車種\",\"通行料金\",\"　　　　\",\"　　　　\",\"　　　　\","));
    // In the CSV only a 1 gives a star, so the x in FLAG2 is written empty; the price is written
    // without separators.
    EXPECT_EQ(lines.value(1),
              U("\"2024/05/05\",\"0800\",\"12\",\"\",\"\",\"1111\",\"東京\",\"大阪\",\"普通\",\"12345\","
                "\"★\",\"\",\"\","));
    // After the save the window remembers the folder, and one message names the full path of the
    // file.
    EXPECT_EQ(w->CsvFolder(), folder);
    ASSERT_EQ(fakes.notifier->shown.size(), 1);
    EXPECT_EQ(fakes.notifier->shown[0].text, U("ファイル名 %1 で保存されました。").arg(folder + U("/mine.csv")));
}

TEST_F(MaintTrn, ColoursFromTheIniFile)
{
    QDir().mkpath(main->State().DataFolder);
    IniWriteString(U("GRID_SEL"), U("COLOR_ODD"), U("clRed"), main->State().DataFolder);
    IniWriteString(U("GRID_SEL"), U("ODD_COLOR"), U("clBlue"), main->State().DataFolder);
    IniWriteString(U("GRID_SUM"), U("EVEN_COLOR"), U("nonsense"), main->State().DataFolder);
    DriverFlagEditor w(*main);
    // In GRID_SEL, ODD_COLOR wins over COLOR_ODD. The unset even colour falls back to DFFFFF for
    // the rows grid, and the summary colours fall back to white, also when the name cannot be
    // read. The grid's base colour takes the odd colour.
    EXPECT_EQ(w.OddColour(false), QColor(0, 0, 255)) << "ODD_COLOR wins";
    EXPECT_EQ(w.EvenColour(false), QColor(0xDF, 0xFF, 0xFF));
    EXPECT_EQ(w.OddColour(true), QColor(255, 255, 255));
    EXPECT_EQ(w.EvenColour(true), QColor(255, 255, 255)) << "a bad name falls back to clWindow";
    EXPECT_EQ(w.Dg_USEHIST->palette().color(QPalette::Base), QColor(0, 0, 255));
}

TEST_F(MaintTrn, AllocatingByDoubleClickKeepsTheColumnsAndTheCellInView)
{
    // Forty rows with long IC names make the header wider than the viewport; the column widths are
    // recorded before the action.
    for (int i = 0; i < 40; ++i)
        insert({100 + i, U("1234567890123456"), 20240501 + i % 28, U("0800"), 1000 + i, {}, {}, {}, {}, {}});
    // Names as long as real ones: the columns are wider than the grid.
    udb.exec(U("update USEHIST set ICIN='東京外環自動車道大泉ジャンクション',ICOUT='首都高速道路湾岸線大黒ジャンクション'"));
    auto w = openAndLoad();
    DataGrid* grid = w->Dg_USEHIST;
    w->show();
    QApplication::processEvents();
    DbDataset* d = w->Qr_USEHIST;
    ASSERT_EQ(d->recordCount(), 40);
    ASSERT_GT(grid->horizontalHeader()->length(), grid->viewport()->width());
    QList<int> widths;
    for (int c = 0; c < d->columnCount(); ++c)
        widths << grid->columnWidth(c);

    // A cell of the third flag, far right and some rows down, as the user
    // reaches it: scrolled into view, clicked, double-clicked.
    const QModelIndex cell = d->index(25, d->fieldColumn(U("FLAG3")));
    grid->scrollTo(cell);
    QApplication::processEvents();
    const QPoint at = grid->visualRect(cell).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    QApplication::processEvents();

    // Afterwards the flag is set in the dataset and in exactly one stored row. The column widths
    // must be unchanged, and the same cell must still be current and fully visible.
    EXPECT_EQ(d->value(25, U("FLAG3")).toString(), U("1"));
    EXPECT_EQ(udb.rows(U("select count(*) from USEHIST where FLAG3='1'")), QStringList{U("1")});
    QList<int> after;
    for (int c = 0; c < d->columnCount(); ++c)
        after << grid->columnWidth(c);
    EXPECT_EQ(after, widths);
    EXPECT_EQ(grid->currentIndex(), cell);
    EXPECT_TRUE(grid->viewport()->rect().contains(grid->visualRect(cell)))
        << "the cell just set is out of view";
}
