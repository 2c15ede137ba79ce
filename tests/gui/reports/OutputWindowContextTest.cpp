// The output window on a context of plain values, without a main window:
// what it shows and prints of the main window's values comes through the
// context, at the moment it opens or runs.
#include "core/database/Database.h"
#include "core/reports/engine/ReportBands.h"
#include "core/reports/engine/ReportItem.h"
#include "core/reports/runner/ReportRunner.h"
#include "core/settings/Ini.h"
#include "gui/reports/OutputWindow.h"
#include "gui/reports/ReportPreview.h"
#include "gui/reports/ReportRunnerFrame.h"
#include "platform/Fakes.h"
#include "support/FakeProgramContext.h"
#include "support/TestDb.h"
#include "support/TestUtil.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class OutputWindowOnAContext : public ::testing::Test {
protected:
    platform::ScopedFakes fakes;
    TestDb t{TestDb::Current};
    QTemporaryDir data;
    FakeProgramContext main;
    const QDateTime fetchTime{QDate(2024, 5, 10), QTime(9, 30, 15)};

    void SetUp() override
    {
        SetProgramIniBaseName(U("tolvex"));
        fakes.printers->list = {U("PDF")};
        main.db = t.db;
        main.state.DataFolder = data.path();
        main.state.FetchStartTime = fetchTime;
        // Two records of the last fetch, one of an earlier one.
        const struct {
            int car, date;
            bool fetched;
        } rows[] = {{7, 20240501, true}, {7, 20240502, false}, {1234, 20240503, true}};
        for (const auto& r : rows)
            DbExec(t.db,
                   U("insert into USEHIST (CARNO,ETCCARD,UDATE,UTIME,ICIN,ICOUT,PRICE,PRICEB,UMONTH,FLAG1,FLAG2,"
                     "FLAG3,GDATTIM) values (:C,'1111',:D,'10:00','東京','横浜',1000,1300,202405,'','','',:G)"),
                   {{U("C"), r.car}, {U("D"), r.date}, {U("G"), r.fetched ? fetchTime : fetchTime.addDays(-3)}});
    }
    void TearDown() override { SetProgramIniBaseName(QString()); }
};

} // namespace

TEST_F(OutputWindowOnAContext, ShowsAndPrintsTheValuesTheContextGives)
{
    main.caption = U("TOL-VEX!(v9.99)");
    main.flags = {U(" 営業 "), QString(), U("総務")};
    main.note = U("車名");
    main.sender = {U("東京都港区1-2-3"), U("港ビル4階"), U("東京運送株式会社")};
    OutputWindow w(main);
    ASSERT_TRUE(w.Open());
    EXPECT_EQ(w.windowTitle(), U("TOL-VEX!(v9.99) = ﾃﾞｰﾀ抽出"));
    EXPECT_EQ(w.Ck_FLAG1->text(), U("営業"));
    EXPECT_TRUE(w.Ck_FLAG2->isHidden());
    EXPECT_EQ(w.Ck_FLAG3->text(), U("総務"));
    EXPECT_EQ(w.Lb_NOT->text(), U("車名"));
    EXPECT_EQ(w.Criteria().flagNames, main.flags);

    // The preview after a fetch: the rows of the context's fetch time, in
    // its layout, over the period it shows; the window's own layout stays.
    main.fetchedListLayout = reports::OutputLayout::Extended2;
    main.shown.from = QDate(2024, 5, 1);
    main.shown.to = QDate(2024, 5, 31);
    w.Rb_P_v27->click();
    QString design, period;
    int details = 0;
    w.Fr_UPR21->previewShown = [&](ReportPreview& p) {
        design = w.Fr_UPR21->runner().design().id;
        period = w.Fr_UPR21->runner().comment1;
        for (const QString& row : w.Fr_UPR21->runner().rows)
            details += reports::RowKind(row) == U("D");
        p.reject();
    };
    w.RunReport(U("PRV-GETLIST"));
    EXPECT_EQ(design, U("TOLVEX-CX2"));
    EXPECT_EQ(details, 2);
    EXPECT_EQ(period, U("期間(2024/05/01 ～ 2024/05/31)"));
    EXPECT_TRUE(w.Rb_P_v27->isChecked());

    // The ticket's bottom lines are the context's sender lines at the run.
    main.sender.name = U("横浜運送株式会社");
    w.Dt_Date1->setDate(QDate(2024, 5, 1));
    w.Dt_Date2->setDate(QDate(2024, 5, 31));
    w.Rb_FmtTicket1->click();
    QStringList lines;
    w.Fr_UPR21->previewShown = [&](ReportPreview& p) {
        if (reports::ReportNode* cell = w.Fr_UPR21->runner().detailGrid().printPanel())
            for (const char* name : {"Lt_S_MyAdd1", "Lt_S_MyAdd2", "Lt_S_MyName"})
                if (auto* item = dynamic_cast<reports::ReportItem*>(cell->findChild(U(name))))
                    lines << item->text;
        p.reject();
    };
    w.Bt_PRV->click();
    EXPECT_EQ(lines, (QStringList{U("東京都港区1-2-3"), U("港ビル4階"), U("横浜運送株式会社")}));

    // A stored printer that says there is none ends the program through it.
    IniWriteString(U("CONFIG"), U("PRINTER"), U("@@NONE@@"), data.path());
    EXPECT_FALSE(w.Open());
    EXPECT_EQ(main.ended, QList<int>{1});
}
