/*
 * Tests the road-code edit window in two parts: the parsing of its column-definition lines with
 * the display text they produce, and the window working against a real database. The MaintTr2
 * fixture seeds road, gate, card and group masters, inserts USEHIST rows, and opens the window in
 * empty mode (the selection panel) or in "GETMAINT" mode (the last fetch). Each test then calls
 * button handlers, grid edits and the key filter directly and checks the listed rows, the stored
 * rows and the notifier's recorded messages. A fixed clock keeps default dates and CSV file names
 * predictable, and the notifier fake answers questions from a scripted list.
 */
#include "gui/edit/RoadCodeEditor.h"
#include "core/database/DbDataset.h"
#include "gui/main/MainWindow.h"
#include "core/base/Clock.h"
#include "core/settings/Ini.h"
#include "core/text/Sjis.h"
#include "gui/widgets/DataGrid.h"
#include "platform/Fakes.h"

#include "support/EditWindowFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using Answer = platform::Notifier::Answer;

// ---------------------------------------------------------------------------
// Column list

TEST(EditColumnLineParts, PartsOfEachLine)
{
    // Each line has the parts field, edit flag, title, width, type, mask and alignment. The quoted
    // mask keeps its inner comma. A non-numeric width falls back to 10. Parts missing from the end
    // come back empty, still with width 10.
    const struct { const char* line; const char *field, *title; bool editable; int width; const char *type, *mask, *align; } cases[] = {
        {"UDATE,0,日付,10,I,####/##/##,", "UDATE", "日付", false, 10, "I", "####/##/##", ""},
        {"UTIME,0,時刻,4,S,,R", "UTIME", "時刻", false, 4, "S", "", "R"},
        {"PRICE,0,通行料金,7,I,\"#,##0\",", "PRICE", "通行料金", false, 7, "I", "#,##0", ""},  // quoted comma
        {"ROADCD,1,道路ｺｰﾄﾞ,8,S,,", "ROADCD", "道路ｺｰﾄﾞ", true, 8, "S", "", ""},
        {"X,2,t,abc,F,,C", "X", "t", true, 10, "F", "", "C"},   // any flag but 0 edits; bad width is 10
        {"Y,0,t", "Y", "t", false, 10, "", "", ""},              // missing parts
    };
    for (const auto& c : cases) {
        // Each line is parsed on its own, and the source line is streamed into every failure so a
        // broken case can be identified.
        const EditColumn e = ParseEditColumn(U(c.line));
        EXPECT_EQ(e.field, U(c.field)) << c.line;
        EXPECT_EQ(e.title, U(c.title)) << c.line;
        EXPECT_EQ(e.editable, c.editable) << c.line;
        EXPECT_EQ(e.width, c.width) << c.line;
        EXPECT_EQ(e.type, U(c.type)) << c.line;
        EXPECT_EQ(e.mask, U(c.mask)) << c.line;
        EXPECT_EQ(e.align, U(c.align)) << c.line;
    }
    // The window's own column list parses to ten columns: index 7 is the looked-up road name, and
    // index 9 is the price, whose quoted mask arrives without its quotes.
    const QList<EditColumn> columns = ParseEditColumns(RoadCodeEditor::EditColumnLines());
    ASSERT_EQ(columns.size(), 10);
    EXPECT_EQ(columns[7].field, U("_RDNAME"));
    EXPECT_EQ(columns[9].mask, U("#,##0"));
}

// EditFieldText formats a value by column type and mask. For example, 20240315 under ####/##/##
// becomes 2024/03/15, #,##0 groups thousands past the column width of 7, a null int shows nothing,
// and mask 0.0 turns 2.25 into 2.3.
TEST(EditColumnLineParts, DisplayText)
{
    const struct { const char* line; QVariant value; const char* text; } cases[] = {
        {"UDATE,0,日付,10,I,####/##/##,", 20240315, "2024/03/15"},
        {"PRICE,0,通行料金,7,I,\"#,##0\",", 1234567, "1,234,567"},   // never cut to the column width
        {"PRICE,0,通行料金,7,I,\"#,##0\",", 0, "0"},
        {"PRICE,0,通行料金,7,I,\"#,##0\",", QVariant(QMetaType::fromType<int>()), ""},  // null
        {"F,0,t,5,F,0.0,", 2.25, "2.3"},
        {"S,0,t,5,S,○,", U("abc"), "○"},      // text mask stands for any value
        {"S,0,t,5,S,○,", U(""), ""},
        {"S,0,t,5,S,,", U("abc"), "abc"},
    };
    // For an S column, a text mask replaces any non-empty value and leaves an empty one empty;
    // with no mask, the text is shown as it is.
    for (const auto& c : cases)
        EXPECT_EQ(EditFieldText(ParseEditColumn(U(c.line)), c.value), U(c.text)) << c.line;
}

// ---------------------------------------------------------------------------
// The window on a real database

class MaintTr2 : public EditWindowFixture {
protected:
    // This is the GDATTIM given to a Rec whose gdattim is left invalid. It differs from the
    // fixture's fetchTime, so such rows do not belong to the last fetch.
    const QDateTime olderFetch{QDate(2024, 5, 1), QTime(1, 0)};
    // The defaults of empty mode come from this fixed clock (05-05 to 05-12, one week back), and
    // so does the 2405120800 stamp in the proposed CSV name.
    Clock::Fixed clock{QDateTime(QDate(2024, 5, 12), QTime(8, 0))};

    void SetUp() override
    {
        EditWindowFixture::SetUp();
        // There are two roads with companies C1 and C2. Both gates lie on R1. Cards 1111 and 2222
        // belong to cars 12 and 345 in groups 1 and 2. Only group 1 is named, and the driver
        // master stays empty.
        struct { const char *code, *name, *corp; } roads[] = {
            {"R1", "東名高速道路", "C1"}, {"R2", "中央自動車道", "C2"}};
        for (const auto& r : roads)
            udb.exec(U("insert into ROADMAS (RDCODE,RDNAME,RDCORP) values (:C,:N,:P)"),
                     {{U("C"), U(r.code)}, {U("N"), U(r.name)}, {U("P"), U(r.corp)}});
        // The same :N parameter fills both ICCODE and ICNAME, so each gate's code equals its name.
        for (const char* g : {"東京", "厚木"})
            udb.exec(U("insert into ICMAS (ICCODE,ICNAME,ICROAD) values (:N,:N,'R1')"), {{U("N"), U(g)}});
        udb.exec(U("insert into ENTLIST (ETCCARD,CARNO,GROUPID) values ('1111',12,1)"));
        udb.exec(U("insert into ENTLIST (ETCCARD,CARNO,GROUPID) values ('2222',345,2)"));
        udb.exec(U("insert into ENTGRUP (GROUPCD,GROUPNM) values (1,'本社')"));
    }

    // One USEHIST row. The road is a QVariant so that a case can store NULL through none() as well
    // as empty text; the two are checked apart.
    struct Rec {
        int carno;
        const char* card;
        int udate;
        const char* utime;
        const char *icin, *icout;
        QVariant road;
        int price;
        QDateTime gdattim;
    };
    void insert(const Rec& r)
    {
        // TYPENAME is always 普通 and CORPCD is never written. The expectations read CORPCD back as
        // <null> until an edit or rematch sets it.
        udb.exec(U("insert into USEHIST (CARNO,ETCCARD,UDATE,UTIME,ICIN,ICOUT,ROADCD,PRICE,TYPENAME,GDATTIM) "
                   "values (:C,:E,:D,:T,:I,:O,:R,:P,'普通',:G)"),
                 {{U("C"), r.carno}, {U("E"), U(r.card)}, {U("D"), r.udate}, {U("T"), U(r.utime)},
                  {U("I"), U(r.icin)}, {U("O"), U(r.icout)}, {U("R"), r.road}, {U("P"), r.price},
                  {U("G"), r.gdattim.isValid() ? r.gdattim : olderFetch}});
    }
    // Open runs before the dates are set because Open resets them to the clock's week; the May
    // range then lists every May row that no filter excludes.
    std::unique_ptr<RoadCodeEditor> openAndLoad()
    {
        auto w = std::make_unique<RoadCodeEditor>(*main);
        w->Open(QString());
        w->Dt_Date1->setDate(QDate(2024, 5, 1));
        w->Dt_Date2->setDate(QDate(2024, 5, 31));
        w->Bt_ReadSetClick();
        return w;
    }
    // Listed rows as CARNO|UTIME.
    static QStringList listed(const RoadCodeEditor& w)
    {
        // This reads the window's dataset, not the database, so it shows what was loaded and in
        // the order it was loaded.
        QStringList out;
        DbDataset* d = w.Records();
        for (int r = 0; r < d->recordCount(); ++r)
            out << d->value(r, U("CARNO")).toString() + U("|") + d->value(r, U("UTIME")).toString();
        return out;
    }
    // Ordered by CARNO, UDATE, ROADCD, so two rows of one car and day are told apart by their
    // road.
    QStringList stored() { return udb.rows(U("select CARNO,UTIME,ROADCD,CORPCD from USEHIST order by CARNO,UDATE,ROADCD")); }
    // This is a null string variant, so ROADCD is written as NULL rather than as an empty string.
    static QVariant none() { return QVariant(QMetaType::fromType<QString>()); }
};

} // namespace

// Opening with an empty name shows only the selection panel. The dataset has no columns until the
// first read.
TEST_F(MaintTr2, EmptyModeShowsTheSelectionWithoutColumns)
{
    auto w = std::make_unique<RoadCodeEditor>(*main);
    w->Open(QString());
    EXPECT_FALSE(w->Pn_SelData->isHidden());
    EXPECT_TRUE(w->Pn_GetMaint->isHidden());
    EXPECT_EQ(w->Dt_Date1->date(), QDate(2024, 5, 5));
    EXPECT_EQ(w->Dt_Date2->date(), QDate(2024, 5, 12));
    EXPECT_EQ(w->Records()->columnCount(), 0);
    EXPECT_TRUE(w->Records()->isEmpty());
    // Range lists: the blank first, numbers padded to the widest code.
    const struct { QComboBox* combo; QStringList items; } lists[] = {
        {w->Cb_CAR1, {U(" "), U(" 12"), U("345")}},
        {w->Cb_ETC2, {U(" "), U("1111"), U("2222")}},
        {w->Cb_GRP1, {U(" "), U("1 本社")}},
        {w->Cb_DRV1, {U(" ")}},       // empty master
        {w->Cb_RDC1, {U(" "), U("R1 東名高速道路"), U("R2 中央自動車道")}},
    };
    // Group 2 has no ENTGRUP row, and the group list holds only the blank and group 1. The padding
    // shows in the car list: 12 becomes " 12" to match the width of 345.
    for (const auto& l : lists) {
        QStringList items;
        for (int i = 0; i < l.combo->count(); ++i)
            items << l.combo->itemText(i);
        EXPECT_EQ(items, l.items);
        // No list starts with a choice made, so a fresh read applies no range.
        EXPECT_TRUE(l.combo->currentText().isEmpty());
    }
    // With no record every key is swallowed and CSV does nothing.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    // A true return means the filter consumed the key, so the grid never sees it.
    EXPECT_TRUE(w->eventFilter(w->Dg_USEHIST, &down));
    int asked = 0;
    // The dialog is replaced so nothing appears on screen; a zero count shows CSV returns before
    // asking for a file name.
    w->saveFileDialog = [&](QWidget*, const QString&, const QString&) { ++asked; return QString(); };
    w->Bt_CSVClick();
    EXPECT_EQ(asked, 0);
}

// GETMAINT mode takes its period from the main window and lists only rows stamped with the latest
// GDATTIM, which the label shows in long form. Row two has an older fetch, row three falls before
// May 1, and the null-road row is still listed.
TEST_F(MaintTr2, GetMaintListsOnlyTheLastFetchWithinTheMainPeriod)
{
    insert({12, "1111", 20240509, "0800", "東京", "厚木", U("R1"), 100, fetchTime});
    insert({12, "1111", 20240509, "0900", "東京", "厚木", U("R1"), 100, olderFetch});   // another fetch
    insert({12, "1111", 20240420, "0900", "東京", "厚木", U("R1"), 100, fetchTime});    // outside the period
    insert({345, "2222", 20240510, "1000", "東京", "厚木", none(), 100, fetchTime});
    // The main window's dates are set before the window opens, because GETMAINT mode reads them
    // there.
    main->Dt_Date1->setDate(QDate(2024, 5, 1));
    main->Dt_Date2->setDate(QDate(2024, 5, 31));
    auto w = std::make_unique<RoadCodeEditor>(*main);
    w->Open(U("GETMAINT"));
    EXPECT_TRUE(w->Pn_SelData->isHidden());
    EXPECT_FALSE(w->Pn_GetMaint->isHidden());
    EXPECT_EQ(w->Lb_GDatTim->text(), U("2024年 5月 10日　9時 30分 15秒"));
    EXPECT_EQ(listed(*w), (QStringList{U("12|0800"), U("345|1000")}));
    EXPECT_EQ(w->Records()->columnCount(), 10);
}

TEST_F(MaintTr2, SelectionFilters)
{
    // Row two stores an empty road and row three a NULL one; the "unknown roads" case lists both.
    insert({12, "1111", 20240502, "0800", "東京", "厚木", U("R1"), 100, {}});
    insert({12, "1111", 20240503, "0800", "八王子", "府中", U(""), 100, {}});
    insert({345, "2222", 20240504, "0800", "東京", "横浜", none(), 100, {}});
    insert({345, "2222", 20240505, "0800", "名古屋", "京都", U("R2"), 100, {}});
    // For each case, the filters are set and read in a fresh window.
    const struct {
        const char* name;
        const char* road;   // road combo text
        bool unknownOnly;
        const char *icin, *icout, *car1, *car2;
        QStringList rows;
        bool unknownAfter;
    } cases[] = {
        {"all", "", false, "", "", "", "", {U("12|0800"), U("12|0800"), U("345|0800"), U("345|0800")}, false},
        {"unknown roads", "", true, "", "", "", "", {U("12|0800"), U("345|0800")}, true},
        {"one road unchecks", "R2 中央自動車道", true, "", "", "", "", {U("345|0800")}, false},
        {"entry gate part", "", false, "王子", "", "", "", {U("12|0800")}, false},
        {"exit gate", "", false, "", "横浜", "", "", {U("345|0800")}, false},
        {"car range", "", false, "", "", "345", "345", {U("345|0800"), U("345|0800")}, false},
    };
    for (const auto& c : cases) {
        // A new window per case keeps one case's combo and box state from carrying into the next.
        auto w = std::make_unique<RoadCodeEditor>(*main);
        w->Open(QString());
        w->Dt_Date1->setDate(QDate(2024, 5, 1));
        w->Dt_Date2->setDate(QDate(2024, 5, 31));
        w->Ck_RDCX->setChecked(c.unknownOnly);
        w->Cb_RDC1->setEditText(U(c.road));
        w->Ed_ICIN->setText(U(c.icin));
        w->Ed_ICOT->setText(U(c.icout));
        w->Cb_CAR1->setEditText(U(c.car1));
        w->Cb_CAR2->setEditText(U(c.car2));
        w->Bt_ReadSetClick();
        EXPECT_EQ(listed(*w), c.rows) << c.name;
        EXPECT_EQ(w->Ck_RDCX->isChecked(), c.unknownAfter) << c.name;
        // The rematch button is shown exactly when the unknown box was checked before reading.
        EXPECT_EQ(w->Bt_RDCX->isHidden(), !c.unknownOnly) << c.name;
    }
}

TEST_F(MaintTr2, CheckingUnknownRoadsEmptiesTheRoadCombo)
{
    auto w = std::make_unique<RoadCodeEditor>(*main);
    w->Open(QString());
    w->Cb_RDC1->setCurrentIndex(1);
    w->Ck_RDCX->setChecked(true);
    // setChecked alone is followed by an explicit call to the click handler, which is what clears
    // the road combo.
    w->Ck_RDCXClick();
    EXPECT_TRUE(w->Cb_RDC1->currentText().isEmpty());
}

// "1.2.3" is not a car number: LoadRows returns false, nothing is loaded, and a single message is
// shown.
TEST_F(MaintTr2, BadRangeValueLoadsNothingAndSaysSo)
{
    insert({12, "1111", 20240502, "0800", "東京", "厚木", U("R1"), 100, {}});
    auto w = std::make_unique<RoadCodeEditor>(*main);
    w->Open(QString());
    w->Cb_CAR1->setEditText(U("1.2.3"));
    EXPECT_FALSE(w->LoadRows());
    EXPECT_TRUE(w->Records()->isEmpty());
    EXPECT_EQ(fakes.notifier->shown.size(), 1);
}

// Setting the road code (column 6) or picking a road name (column 7) stores the road and writes
// the road's company into CORPCD. An unregistered code leaves CORPCD null and the name blank.
TEST_F(MaintTr2, EditingTheRoadWritesItsCompany)
{
    const struct {
        const char* name;
        int column;        // 6 road code, 7 road name
        const char* input;
        const char* row;   // stored afterwards
        const char* shownName;
    } cases[] = {
        {"known code", 6, "R2", "12|0800|R2|C2", "中央自動車道"},
        {"unknown code", 6, "R9", "12|0800|R9|<null>", ""},
        {"picked name", 7, "中央自動車道", "12|0800|R2|C2", "中央自動車道"},
    };
    for (const auto& c : cases) {
        // The table is cleared for each case, so the two rows below are the only ones listed.
        udb.exec(U("delete from USEHIST"));
        insert({12, "1111", 20240502, "0800", "東京", "厚木", U("R1"), 100, {}});
        insert({12, "1111", 20240502, "0800", "東京", "厚木", U("R1"), 100, {}});   // a twin stays as it was
        auto w = openAndLoad();
        DbDataset* d = w->Records();
        ASSERT_EQ(d->recordCount(), 2) << c.name;
        EXPECT_TRUE(d->flags(d->index(0, c.column)) & Qt::ItemIsEditable) << c.name;
        EXPECT_TRUE(d->setData(d->index(0, c.column), U(c.input), Qt::EditRole)) << c.name;
        ASSERT_TRUE(d->post()) << c.name;
        // The twin keeps CORPCD null, which shows the post changed only row 0 although both rows
        // share every listed value. Sorting matches stored(), where R1 orders before R2 and R9.
        QStringList want{U(c.row), U("12|0800|R1|<null>")};
        want.sort();
        EXPECT_EQ(stored(), want) << c.name;
        // The name column re-reads the master after the code changes.
        EXPECT_EQ(d->data(d->index(0, 7), Qt::DisplayRole).toString(), U(c.shownName)) << c.name;
    }
    // None of the three edits raised a message.
    EXPECT_TRUE(fakes.notifier->shown.isEmpty());
}

// Choosing a name from the in-grid list commits the road and its company when the row is left.
TEST_F(MaintTr2, RoadPickedByNameInTheGridWritesItsCompany)
{
    insert({12, "1111", 20240502, "0800", "東京", "厚木", U("R1"), 100, {}});
    insert({12, "1111", 20240503, "0800", "東京", "厚木", U("R1"), 100, {}});
    auto w = openAndLoad();
    DbDataset* d = w->Records();
    ASSERT_EQ(d->recordCount(), 2);
    const QModelIndex cell = d->index(0, 7);
    QStringList items;
    // openCellList opens the editor of the cell and collects its items: a blank, then the road
    // names in master order. The current item is the row's road.
    QComboBox* list = openCellList(w->Dg_USEHIST, cell, &items);
    ASSERT_TRUE(list);
    EXPECT_EQ(items, (QStringList{QString(), U("東名高速道路"), U("中央自動車道")}));
    EXPECT_EQ(list->currentText(), U("東名高速道路"));
    list->setCurrentIndex(2);
    // Activating index 2 picks 中央自動車道; setting the index alone would not commit the choice.
    emit list->activated(2);
    // Leaving the row posts it.
    w->Dg_USEHIST->setCurrentIndex(d->index(1, 7));
    // Moving to row 1 posts row 0, so the dataset is no longer editing.
    EXPECT_FALSE(d->isEditing());
    // Row 0 (05-02) now carries R2 and orders before the 05-03 row, because UDATE is ordered ahead
    // of ROADCD.
    EXPECT_EQ(stored(), (QStringList{U("12|0800|R2|C2"), U("12|0800|R1|<null>")}));
    EXPECT_EQ(d->data(d->index(0, 7)).toString(), U("中央自動車道"));
}

// Column 6 is the road code and 7 its looked-up name. Ctrl+Delete and Down on the last row are
// consumed, so no row is deleted or appended. Tab on the last row is consumed only in columns
// after the road, and on row 0 it passes.
TEST_F(MaintTr2, KeyGuard)
{
    insert({12, "1111", 20240502, "0800", "東京", "厚木", U("R1"), 100, {}});
    insert({12, "1111", 20240503, "0800", "東京", "厚木", U("R1"), 100, {}});
    auto w = openAndLoad();
    DbDataset* d = w->Records();
    const struct { const char* name; int row, column; int key; Qt::KeyboardModifiers mods; bool swallowed; } cases[] = {
        {"ctrl+delete", 0, 6, Qt::Key_Delete, Qt::ControlModifier, true},
        {"delete alone", 0, 6, Qt::Key_Delete, Qt::NoModifier, false},
        {"down inside", 0, 6, Qt::Key_Down, Qt::NoModifier, false},
        {"down at end", 1, 6, Qt::Key_Down, Qt::NoModifier, true},
        {"tab at end after road", 1, 8, Qt::Key_Tab, Qt::NoModifier, true},
        {"tab at end on lookup", 1, 7, Qt::Key_Tab, Qt::NoModifier, true},
        {"tab at end on road", 1, 6, Qt::Key_Tab, Qt::NoModifier, false},
        {"tab at end before road", 1, 2, Qt::Key_Tab, Qt::NoModifier, false},
        {"tab inside after road", 0, 8, Qt::Key_Tab, Qt::NoModifier, false},
    };
    for (const auto& c : cases) {
        // The dataset row and the grid index are both set so that the filter sees a consistent
        // position.
        ASSERT_TRUE(d->setCurrentRow(c.row));
        w->Dg_USEHIST->setCurrentIndex(d->index(c.row, c.column));
        QKeyEvent e(QEvent::KeyPress, c.key, c.mods);
        EXPECT_EQ(w->eventFilter(w->Dg_USEHIST, &e), c.swallowed) << c.name;
    }
    // The unchanged count of 2 shows that no key deleted or added a row.
    EXPECT_EQ(udb.count(U("select count(*) from USEHIST")), 2);
}

// The rematch derives the road from the gates: row 1's gates are both on R1, so it gets R1 and C1.
// Row 2's gates are not in ICMAS, so R2 stays. Car 0 and a blank card are skipped even though
// their gates match.
TEST_F(MaintTr2, RematchSkipsUnregisteredRowsAndKeepsUnfoundCodes)
{
    insert({12, "1111", 20240502, "0800", "東京", "厚木", none(), 100, {}});     // found
    insert({12, "1111", 20240503, "0800", "謎の入口", "謎の出口", U("R2"), 100, {}}); // not found: kept
    insert({0, "1111", 20240504, "0800", "東京", "厚木", none(), 100, {}});      // car 0: untouched
    insert({345, " ", 20240505, "0800", "東京", "厚木", U("R2"), 100, {}});      // blank card: untouched
    auto w = openAndLoad();
    ASSERT_EQ(w->Records()->recordCount(), 4);

    // Answering No leaves every road as it was; the question counts all four listed rows.
    fakes.notifier->answers = {Answer::No};
    w->Bt_RDCXClick();
    EXPECT_EQ(udb.count(U("select count(*) from USEHIST where ROADCD='R1'")), 0);
    EXPECT_TRUE(fakes.notifier->shown.last().text.contains(U("(4件)")));

    fakes.notifier->answers = {Answer::Yes};
    w->Bt_RDCXClick();
    EXPECT_EQ(stored(), (QStringList{U("0|0800|<null>|<null>"), U("12|0800|R1|C1"), U("12|0800|R2|<null>"),
                                     U("345|0800|R2|<null>")}));
    // After the rematch the current row returns to the first record.
    EXPECT_EQ(w->Records()->currentRow(), 0);
    // The Yes branch adds no closing message.
    EXPECT_EQ(fakes.notifier->shown.size(), 2);   // the two questions, nothing after
}

TEST_F(MaintTr2, CsvSave)
{
    insert({12, "1111", 20240502, "0805", "東京", "厚木", U("R1"), 12345, {}});
    // CORPCD is set so the stored row has a company before the export.
    udb.exec(U("update USEHIST set CORPCD='C1'"));
    const QString folder = tmp.path() + U("/out");
    // This folder does not exist yet, and the save creates it.
    main->State().UnattendedCsvFolder = folder;
    // The file is Shift-JIS. Each field is quoted and followed by a comma, and each line ends in
    // CRLF. The header comes from the column titles.
    const QString title = U("\"日付\",\"時刻\",\"車両№\",\"ETCｶｰﾄﾞ№\",\"IC(自)\",\"IC(至)\",\"道路ｺｰﾄﾞ\",\"道路名称\",\"車種\",\"通行料金\",\r\n");
    // The date goes through its mask, but the price 12345 is written without the #,##0 grouping
    // used on screen. The road name is the looked-up one.
    const QString line = U("\"2024/05/02\",\"0805\",\"12\",\"1111\",\"東京\",\"厚木\",\"R1\",\"東名高速道路\",\"普通\",\"12345\",\r\n");
    const struct { const char* name; const char* chosen; const char* written; bool existing; } cases[] = {
        {"with extension", "a.csv", "a.csv", false},
        {"without extension", "b", "b.csv", false},
        {"replaces an old file", "c.csv", "c.csv", true},
    };
    // Each case gets its own freshly loaded window.
    for (const auto& c : cases) {
        auto w = openAndLoad();
        const QString target = folder + U("/") + U(c.written);
        if (c.existing) {
            QFile old(target);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            // The old file is 5000 bytes, longer than the CSV, so a replacement that failed to
            // truncate would leave a tail the byte comparison catches.
            old.write(QByteArray(5000, 'x'));
        }
        QString proposed, filter;
        w->saveFileDialog = [&](QWidget*, const QString& p, const QString& f) {
            proposed = p;
            filter = f;
            return folder + U("/") + U(c.chosen);
        };
        w->Bt_CSVClick();
        // The proposed name is the unattended folder, the window's title and the clock stamp
        // yyMMddhhmm.
        EXPECT_EQ(proposed, folder + U("/データ編集(道路)_2405120800.csv")) << c.name;
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.name;
        EXPECT_EQ(f.readAll(), SjisEncode(title + line)) << c.name;
        ASSERT_FALSE(fakes.notifier->shown.isEmpty());
        // The message names the file with native separators.
        EXPECT_EQ(fakes.notifier->shown.last().text,
                  U("ファイル名 %1 で保存されました。").arg(QDir::toNativeSeparators(target))) << c.name;
    }
    EXPECT_TRUE(QDir(folder).exists());   // made when missing
}

TEST_F(MaintTr2, CsvCancelledWritesNothing)
{
    insert({12, "1111", 20240502, "0805", "東京", "厚木", U("R1"), 100, {}});
    auto w = openAndLoad();
    w->saveFileDialog = [](QWidget*, const QString&, const QString&) { return QString(); };
    w->Bt_CSVClick();
    EXPECT_TRUE(w->LastCsvPath().isEmpty());
    EXPECT_TRUE(fakes.notifier->shown.isEmpty());
}

// Colours come from the GRID_SEL section of the program ini. The defaults are white for odd rows
// and (255,E1,E1) for even ones. ODD_COLOR and EVEN_COLOR are read, while COLOR_ODD is ignored
// even when it holds a valid name.
TEST_F(MaintTr2, RowColoursFromTheIni)
{
    const struct { const char* ini; QColor odd, even; } cases[] = {
        {"", QColor(255, 255, 255), QColor(255, 0xE1, 0xE1)},
        {"[GRID_SEL]\r\nCOLOR_ODD=clSilver\r\nODD_COLOR=$00FF0000\r\n", QColor(0, 0, 255), QColor(255, 0xE1, 0xE1)},
        {"[GRID_SEL]\r\nCOLOR_ODD=nonsense\r\nEVEN_COLOR=clRed\r\n", QColor(255, 255, 255), QColor(255, 0, 0)},
    };
    for (const auto& c : cases) {
        QDir().mkpath(main->State().DataFolder);
        QFile f(ProgramIniPath(main->State().DataFolder));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The ini is written Shift-JIS encoded, like the file the program reads.
        f.write(SjisEncode(U(c.ini)));
        f.close();
        // A fresh window per ini, never opened, already reports the colours, so they are read when
        // the window is constructed.
        RoadCodeEditor w(*main);
        EXPECT_EQ(w.OddColour(), c.odd) << c.ini;
        EXPECT_EQ(w.EvenColour(), c.even) << c.ini;
    }
    insert({12, "1111", 20240502, "0800", "東京", "厚木", U("R1"), 100, {}});
    insert({12, "1111", 20240503, "0800", "東京", "厚木", U("R1"), 100, {}});
    auto w = openAndLoad();
    DbDataset* d = w->Records();
    // Row 0 takes the odd colour and row 1 the even one, so rows are counted from one.
    EXPECT_EQ(d->data(d->index(0, 0), Qt::BackgroundRole).value<QColor>(), w->OddColour());
    EXPECT_EQ(d->data(d->index(1, 0), Qt::BackgroundRole).value<QColor>(), w->EvenColour());
}
