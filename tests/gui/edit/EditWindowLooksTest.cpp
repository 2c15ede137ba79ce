// How the two usage-record edit windows look with real Japanese fonts: every
// heading and value fits its column, in the grid's own font, also after the
// grid was filled again; the pictures are saved beside the test run.
#include "gui/edit/DriverFlagEditor.h"
#include "gui/edit/RoadCodeEditor.h"
#include "gui/main/MainWindowUi.h"
#include "gui/widgets/DataGrid.h"
#include "core/base/Clock.h"

#include "support/EditWindowFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QRegularExpression>
#include <QToolButton>
#include <QToolTip>
#include <QScrollBar>
#include <QTabWidget>
#include <QLineEdit>
#include <gtest/gtest.h>
#include <cmath>

namespace {

class EditWindowLooks : public EditWindowFixture {
protected:
    // Holds the clock the program reads at 2026-11-30 17:00 for the whole test, so anything taken
    // from the current time is the same on every run.
    Clock::Fixed clock{QDateTime(QDate(2026, 11, 30), QTime(17, 0))};

    // Fills the tables with long Japanese texts, so that column widths are checked against
    // realistic wide values.
    void SetUp() override
    {
        EditWindowFixture::SetUp();
        // The main window's three flag captions are set before any edit window is built from it.
        main->Ed_FLAG1->setText(U("立替"));
        main->Ed_FLAG2->setText(U("経費"));
        main->Ed_FLAG3->setText(U("請求"));
        // The third road name holds a full-width space and is the longest, so a road-name column
        // must fit the widest entry.
        const char* const roads[][3] = {{"1010", "東名高速道路", "C1"}, {"2020", "中央自動車道", "C2"},
                                        {"3030", "首都高速道路　都心環状線", "C3"}};
        for (const auto& r : roads)
            udb.exec(U("insert into ROADMAS (RDCODE,RDNAME,RDCORP) values (:C,:N,:P)"),
                     {{U("C"), U(r[0])}, {U("N"), U(r[1])}, {U("P"), U(r[2])}});
        // Driver code 1203 has four digits and the others three, so a code column must hold the
        // longer code.
        const char* const drivers[][2] = {{"101", "山田　太郎"}, {"102", "佐々木　由美子"}, {"1203", "渡辺　健一郎"}};
        for (const auto& d : drivers)
            udb.exec(U("insert into ENTDRVE (DRVERCD,DRVERNM) values (:C,:N)"), {{U("C"), U(d[0])}, {U("N"), U(d[1])}});
        const struct { int car; const char* card; const char* in; const char* out; const char* type; } trips[] = {
            {1234, "1234-5678-9012-3456", "東京", "御殿場", "普通車"},
            {8888, "9876-5432-1098-7654", "高井戸", "八王子第二", "中型車"},
            {56, "0000-1111-2222-3333", "首都高速　霞が関", "横浜青葉", "大型車"},
        };
        // The empty fourth entry leaves every fourth record without a road code.
        const char* const roadOf[] = {"1010", "2020", "3030", ""};
        // The records cycle through the three trips. For i = 5: trip 2 (car 56), UDATE 20261106,
        // UTIME "13:35" (8 + 5 % 12 = 13, 5 * 7 % 60 = 35), road 2020 (5 % 4 = 1), PRICE 6970 (120
        // + 5 * 1370), driver 1203 and FLAG1 "1" (5 % 5 = 0). Every i with i % 4 == 3 gets a null
        // driver. The last record has the largest price, 31630.
        for (int i = 0; i < 24; ++i) {
            const auto& t = trips[i % 3];
            // The driver is bound as a double parsed from the code text, or as a null QVariant.
            // FLAG2 and FLAG3 stay empty, and every record has the same GDATTIM.
            udb.exec(U("insert into USEHIST (CARNO,ETCCARD,UDATE,UTIME,ICIN,ICOUT,ROADCD,PRICE,TYPENAME,DRIVER,"
                       "FLAG1,FLAG2,FLAG3,GDATTIM) values (:C,:E,:D,:T,:I,:O,:R,:P,:Y,:DR,:F1,'','',:G)"),
                     {{U("C"), t.car}, {U("E"), U(t.card)}, {U("D"), 20261101 + i}, {U("T"), QStringLiteral("%1:%2").arg(8 + i % 12, 2, 10, QLatin1Char('0')).arg(i * 7 % 60, 2, 10, QLatin1Char('0'))},
                      {U("I"), U(t.in)}, {U("O"), U(t.out)}, {U("R"), U(roadOf[i % 4])}, {U("P"), 120 + i * 1370},
                      {U("Y"), U(t.type)}, {U("DR"), i % 4 == 3 ? QVariant() : QVariant(U(drivers[i % 3][0]).toDouble())},
                      {U("F1"), i % 5 == 0 ? U("1") : U("")},
                      {U("G"), QDateTime(QDate(2026, 11, 28), QTime(9, 0))}});
        }
    }

    // Builds a W on the main window and opens it with an empty mode. It then sets the whole of
    // November as the date range, reads the records, resizes the window and shows it.
    template <class W>
    std::unique_ptr<W> openFilled(QSize size = QSize(1200, 800))
    {
        auto w = std::make_unique<W>(*main);
        w->Open(QString());
        w->Dt_Date1->setDate(QDate(2026, 11, 1));
        w->Dt_Date2->setDate(QDate(2026, 11, 30));
        w->Bt_ReadSetClick();
        // An invalid size such as QSize() skips the resize, leaving the size the window chooses
        // for itself.
        if (size.isValid())
            w->resize(size);
        w->show();
        // Lets pending layout and paint events run, so the widths read below are those of the
        // shown window.
        QCoreApplication::processEvents();
        return w;
    }

    // Every shown heading and cell text of GRID fits its column in the
    // font it is drawn in, with the margins the style puts around it.
    static void expectNothingElided(DataGrid* grid, const char* when)
    {
        SCOPED_TRACE(std::string(grid->objectName().toStdString()) + " " + when);
        const QAbstractItemModel* m = grid->model();
        ASSERT_TRUE(m);
        ASSERT_GT(m->rowCount(), 0);
        QStyle* style = grid->style();
        // Each side gets the style's focus-frame margin plus one, and one pixel more is added when
        // grid lines are drawn. For example, a margin of 2 gives 2 * (2 + 1) + 1 = 7.
        const int cellMargin = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1)
            + (grid->showGrid() ? 1 : 0);
        const QHeaderView* header = grid->horizontalHeader();
        // The header margin counts once on each side of the heading text.
        const int headMargin = 2 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        // Text is laid out in fractions of a pixel; a column must hold the
        // whole of the last one.
        const QFontMetricsF cellFm(grid->font());
        const QFontMetricsF headFm(header->font());
        // Rounds the fractional advance up, so 70.2 pixels of text needs a column of at least 71.
        auto advance = [](const QFontMetricsF& fm, const QString& text) { return int(std::ceil(fm.horizontalAdvance(text))); };
        for (int c = 0; c < m->columnCount(); ++c) {
            // Hidden columns show no text, so their width is not checked.
            if (grid->isColumnHidden(c))
                continue;
            const int width = grid->columnWidth(c);
            const QString title = m->headerData(c, Qt::Horizontal).toString();
            EXPECT_GE(width, advance(headFm, title) + headMargin) << "heading " << title.toStdString();
            for (int r = 0; r < m->rowCount(); ++r) {
                const QString text = m->index(r, c).data().toString();
                EXPECT_GE(width, advance(cellFm, text) + cellMargin)
                    << title.toStdString() << " row " << r << " '" << text.toStdString() << "'";
            }
        }
    }

    // Grabs W into a PNG in a screenshots folder under the current directory and creates the
    // folder when needed. The test fails only if the save fails.
    static void savePicture(QWidget* w, const char* name)
    {
        const QString folder = QDir::currentPath() + U("/screenshots");
        QDir().mkpath(folder);
        EXPECT_TRUE(w->grab().save(folder + QLatin1Char('/') + U(name)));
    }
};

TEST_F(EditWindowLooks, DriverWindowShowsEveryHeadingAndValueWhole)
{
    auto w = openFilled<DriverFlagEditor>();
    expectNothingElided(w->Dg_USEHIST, "opened");
    expectNothingElided(w->Dg_SumHIST, "opened");
    savePicture(w.get(), "edit-driver.png");

    // Reading again refills the grid, and the columns must still fit the new contents.
    w->Bt_ReadSetClick();
    expectNothingElided(w->Dg_USEHIST, "read again");

    // An allocation re-reads the records and the summary.
    w->Qr_USEHIST->setCurrentRow(1);
    // Picks the FLAG2 column on row 1 and double-clicks the grid, which sets that flag to "1", as
    // the assertion below confirms.
    w->Dg_USEHISTCellClick(U("FLAG2"));
    w->Dg_USEHISTDblClick(w->Dg_USEHIST);
    ASSERT_EQ(w->Qr_USEHIST->value(1, U("FLAG2")).toString(), U("1"));
    expectNothingElided(w->Dg_USEHIST, "allocated");
    expectNothingElided(w->Dg_SumHIST, "allocated");

    // Replaces the save dialog so the CSV is written into the test's temporary folder without any
    // dialog showing.
    w->saveFileDialog = [this](QWidget*, const QString&, const QString&) { return tmp.path() + U("/out.csv"); };
    w->Bt_CSVClick();
    ASSERT_TRUE(QFile::exists(tmp.path() + U("/out.csv")));
    expectNothingElided(w->Dg_USEHIST, "saved");
}

TEST_F(EditWindowLooks, DriverGridHintKeepsItsSecondLine)
{
    auto w = openFilled<DriverFlagEditor>();
    // The split accepts any run of CR and LF, so the hint passes whether its break is \r, \n or
    // \r\n.
    const QString tip = w->Dg_USEHIST->toolTip();
    EXPECT_EQ(tip.split(QRegularExpression(U("[\r\n]+"))),
              (QStringList{U("振分け項目上 ﾀﾞﾌﾞﾙｸﾘｯｸ にて、振分け/解除が行えます。"), U("※右ｸﾘｯｸからの解除も可能です。")}));
    // Laid out as a hint is: two lines.
    const QFontMetrics fm(QToolTip::font());
    // A 2000-pixel box is wide enough that neither line wraps, so a height of two lines shows the
    // line break itself is kept.
    EXPECT_GE(fm.boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignLeft, tip).height(), 2 * fm.height());
}

TEST_F(EditWindowLooks, RoadWindowShowsEveryHeadingAndValueWhole)
{
    auto w = openFilled<RoadCodeEditor>();
    expectNothingElided(w->Dg_USEHIST, "opened");
    savePicture(w.get(), "edit-road.png");

    w->Bt_ReadSetClick();
    expectNothingElided(w->Dg_USEHIST, "read again");

    w->saveFileDialog = [this](QWidget*, const QString&, const QString&) { return tmp.path() + U("/out.csv"); };
    w->Bt_CSVClick();
    expectNothingElided(w->Dg_USEHIST, "saved");
}

TEST_F(EditWindowLooks, RangeListsOfARangeAreEquallyWide)
{
    // Long entries (road names) in the road list must not widen the "from"
    // column; in every size the window may have.
    for (const QSize size : {QSize(), QSize(1200, 800), QSize(1600, 900)}) {
        // Each size is traced by its width; QSize() has width -1 and keeps the window's own size.
        SCOPED_TRACE(size.width());
        auto w = openFilled<RoadCodeEditor>(size);
        const std::pair<QComboBox*, QComboBox*> pairs[] = {{w->Cb_CAR1, w->Cb_CAR2}, {w->Cb_ETC1, w->Cb_ETC2}};
        for (const auto& [from, to] : pairs)
            EXPECT_EQ(from->width(), to->width()) << from->objectName().toStdString();
        // The road list lines up with the "from" lists.
        EXPECT_EQ(w->Cb_RDC1->width(), w->Cb_CAR1->width());
        // An upper bound on width shows the lists were not stretched to fit the long road names.
        EXPECT_LT(w->Cb_CAR1->width(), 400);
    }
    auto d = openFilled<DriverFlagEditor>(QSize());
    // Switches to the second page of the range tabs and lets layout run before the driver, group
    // and NOT lists are compared.
    d->Pg_InpRange->setCurrentIndex(1);
    QCoreApplication::processEvents();
    for (const auto& [from, to] : {std::pair{d->Cb_DRV1, d->Cb_DRV2}, {d->Cb_GRP1, d->Cb_GRP2}, {d->Cb_NOT1, d->Cb_NOT2}})
        EXPECT_EQ(from->width(), to->width()) << from->objectName().toStdString();
}

TEST_F(EditWindowLooks, SummaryShowsAllItsColumnsWithoutScrolling)
{
    auto w = openFilled<DriverFlagEditor>();
    DataGrid* g = w->Dg_SumHIST;
    // The summary grid has exactly three columns.
    ASSERT_EQ(g->model()->columnCount(), 3);
    // The header's whole length fits in the viewport, so no column lies past the visible area; the
    // hidden scroll bar confirms it.
    EXPECT_GE(g->viewport()->width(), g->horizontalHeader()->length());
    EXPECT_FALSE(g->horizontalScrollBar()->isVisible());
}

} // namespace
