// The totals-table window as the main window opens it: its name and
// caption, keys compacted in the combos after a run, the warning for a
// selection without records, the CSV of a table, and the keys kept in the
// settings when the window closes.
#include "core/database/Database.h"
#include "core/reports/design/BuiltInDesigns.h"
#include "core/settings/Ini.h"
#include "core/text/CsvUtil.h"
#include "core/text/Sjis.h"
#include "gui/main/MainWindow.h"
#include "gui/reports/ReportRunnerFrame.h"
#include "gui/reports/TotalsTableWindow.h"

#include "support/StartedMainWindow.h"
#include "support/TestUtil.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Fixture opening the totals-table window from the main window; w, fakes, data and tmp come from
// StartedMainWindow.
class TotalsWindow : public StartedMainWindow {
protected:
    // Opens the window from the main window's second output button, hands
    // it to USE and closes it with its own button.
    bool whileOpen(const std::function<void(TotalsTableWindow&)>& use)
    {
        // OpenModal returns the object name of the window it opened; USE runs only if that window
        // is a TotalsTableWindow, and the result is true only for TFm_Output2.
        return OpenModal(w->Bt_Outpu2, "Bt_CLS", [&](QWidget* modal) {
                   if (auto* t = qobject_cast<TotalsTableWindow*>(modal))
                       use(*t);
               }) == U("TFm_Output2");
    }
};

} // namespace

TEST_F(TotalsWindow, KeysAreCompactedWarnedAboutAndKept)
{
    const bool seen = whileOpen([&](TotalsTableWindow& t) {
        EXPECT_EQ(t.objectName(), U("TFm_Output2"));
        EXPECT_EQ(t.windowTitle(), w->windowTitle() + U(" = ﾃﾞｰﾀ抽出(集計表)"));
        EXPECT_EQ(t.Cb_KEY1->currentText(), U("--指定なし--"));
        // Key 3 chosen while keys 1 and 2 stay at none; after the run the keys are compacted, so
        // the car-number choice moves to key 1 and key 3 returns to none.
        t.Cb_KEY3->setCurrentIndex(3);
        t.Ck_KEY1->setChecked(true);
        t.Bt_PRV->click();
        // An empty history gives only the no-data warning, and the preview button is enabled
        // again.
        EXPECT_EQ(fakes.notifier->texts(), QStringList({U("印刷対象データがありません。")}));
        EXPECT_EQ(t.Cb_KEY1->currentText(), U("車両番号"));
        EXPECT_EQ(t.Cb_KEY3->currentText(), U("--指定なし--"));
        EXPECT_TRUE(t.Bt_PRV->isEnabled());
    });
    ASSERT_TRUE(seen);
    // Closing the window wrote the compacted keys and the first key box under OUTPUT2.
    EXPECT_EQ(IniReadString(U("OUTPUT2"), U("KEY1"), QString(), data), U("車両番号"));
    EXPECT_EQ(IniReadString(U("OUTPUT2"), U("KEY3"), QString(), data), U("--指定なし--"));
    EXPECT_TRUE(IniReadBool(U("OUTPUT2"), U("CHK1"), false, data));
}

TEST_F(TotalsWindow, TableSavedAsCsv)
{
    // Car 1 has 1000 and 2000 in January and car 2 has 700; UMONTH is the date divided by 100,
    // e.g. 20240110 gives 202401.
    for (const auto& [car, date, price] : {std::tuple{1, 20240110, 1000}, {1, 20240120, 2000}, {2, 20240115, 700}})
        DbExec(w->DbConnection(),
               U("insert into USEHIST (CARNO, ETCCARD, UDATE, UMONTH, PRICE) values (:C, '1', :D, :M, :P)"),
               {{U("C"), car}, {U("D"), date}, {U("M"), date / 100}, {U("P"), price}});
    const QString path = tmp.filePath(U("totals.csv"));
    const bool seen = whileOpen([&](TotalsTableWindow& t) {
        // Returning a path skips the file dialog.
        t.Fr_UPR21->chooseCsvFile = [&](const QString&, const QString&) { return path; };
        t.Dt_Date1->setDate(QDate(2024, 1, 1));
        t.Dt_Date2->setDate(QDate(2024, 1, 31));
        t.Cb_KEY1->setCurrentIndex(3);
        t.Bt_CSV->click();
    });
    ASSERT_TRUE(seen);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Shift-JIS bytes: a header, then one row per car with its total and count, 1000 + 2000 shown
    // as "3,000" with 2 uses, and 700 with 1; each row ends with a comma and CRLF.
    EXPECT_EQ(f.readAll(), SjisEncode(U("\"車両番号\",\" \",\" \",\"利用額\",\"利用回数\",\r\n"
                                        "\"1\",\"\",\"\",\"3,000\",\"2\",\"\",\r\n"
                                        "\"2\",\"\",\"\",\"700\",\"1\",\"\",\r\n")));
    EXPECT_EQ(fakes.notifier->texts(), QStringList({U("ファイル名 %1 で保存されました。").arg(path)}));
}

TEST_F(TotalsWindow, FlagBoxesFollowTheMainWindowsCaptionsAndRangesReachTheTable)
{
    // Only A1 has a company master row; B2 is used by a record but has none.
    DbExec(w->DbConnection(), U("insert into CORPMAS (CPCODE, CPNAME) values ('A1', '東日本')"));
    for (const auto& [corp, flag, price] : {std::tuple{"A1", "1", 100}, {"A1", "", 200}, {"B2", "1", 400}})
        DbExec(w->DbConnection(),
               U("insert into USEHIST (CARNO, ETCCARD, UDATE, UMONTH, PRICE, CORPCD, FLAG1, FLAG2, FLAG3) "
                 "values (1, '1', 20240110, 202401, :P, :C, :F, '', '')"),
               {{U("C"), U(corp)}, {U("F"), U(flag)}, {U("P"), price}});
    // Only the first flag has a caption, whose spaces the check box trims; empty captions hide
    // their boxes.
    w->Ed_FLAG1->setText(U(" 本社 "));
    w->Ed_FLAG2->clear();
    w->Ed_FLAG3->clear();
    ASSERT_TRUE(whileOpen([&](TotalsTableWindow& t) {
        EXPECT_EQ(t.Ck_FLAG1->text(), U("本社"));
        EXPECT_FALSE(t.Ck_FLAG1->isHidden());
        EXPECT_TRUE(t.Ck_FLAG2->isHidden());
        // Ck_FLAGm is shown here and hidden in the second opening, where every caption is empty.
        EXPECT_FALSE(t.Ck_FLAGm->isHidden());
        EXPECT_TRUE(t.Rb_FuriSel->isEnabled());
        // Flag boxes stay disabled, and a ticked box adds no flag, until the selection radio is
        // chosen.
        EXPECT_FALSE(t.Ck_FLAG1->isEnabled());
        t.Ck_FLAG1->setChecked(true);
        EXPECT_TRUE(t.Criteria().flags.isEmpty()); // "全て" takes every record
        t.Rb_FuriSel->click();
        EXPECT_TRUE(t.Ck_FLAG1->isEnabled());
        const reports::TotalsCriteria c = t.Criteria();
        ASSERT_EQ(c.flags.size(), 1);
        EXPECT_EQ(c.flags[0].flag, 1);
        EXPECT_EQ(reports::AllocationFilterComment(c.flags), U("(本社)"));

        // The road company range as the list shows it, code and name.
        EXPECT_EQ(t.Cb_COP1->itemText(1), U("A1 東日本"));
        t.Cb_COP1->setCurrentIndex(1);
        t.Cb_COP2->setCurrentIndex(1);
        t.Dt_Date1->setDate(QDate(2024, 1, 1));
        t.Dt_Date2->setDate(QDate(2024, 1, 31));
        // Key 1 at index 11 groups by road company, which puts the company name in field 1 of a
        // row.
        t.Cb_KEY1->setCurrentIndex(11);
        t.Cb_KEY2->setCurrentIndex(0);
        t.Cb_KEY3->setCurrentIndex(0);
        reports::ReportRunner& r = t.Fr_UPR21->runner();
        r.rows.clear();
        const reports::TotalsKeys keys = reports::CompactTotalsKeys(t.Keys());
        reports::TotalsSetup setup;
        setup.designList = reports::BuiltInDesignLines();
        // Of the three records, the date, A1-to-A1 company range and flag 1 criteria leave only
        // A1's flagged 100, so one row results.
        EXPECT_EQ(reports::RunTotalsTable(r, w->DbConnection(), setup, keys, reports::TotalsKeyChoices(), t.Criteria()), 1);
        const QStringList first = CommaTextSplit(r.rows.value(0));
        EXPECT_EQ(first.value(1), U("東日本"));
        EXPECT_EQ(first.value(4).trimmed(), U("100"));
        // Ends the run started directly on the window's runner.
        r.finishReport();

        // A key label puts its key back to none.
        t.Cb_KEY2->setCurrentIndex(3);
        // Clicking a key's label resets that key to kNoKeyChoice.
        QTest::mouseClick(t.Lb_KEY2_TXT, Qt::LeftButton);
        EXPECT_EQ(t.Cb_KEY2->currentIndex(), reports::kNoKeyChoice);
    }));

    // With every caption empty, the flag boxes hide, the selection radio is disabled, all records
    // are chosen and no flag criterion is built.
    w->Ed_FLAG1->clear();
    ASSERT_TRUE(whileOpen([&](TotalsTableWindow& t) {
        EXPECT_TRUE(t.Ck_FLAG1->isHidden());
        EXPECT_TRUE(t.Ck_FLAGm->isHidden());
        EXPECT_FALSE(t.Rb_FuriSel->isEnabled());
        EXPECT_TRUE(t.Rb_FuriAll->isChecked());
        EXPECT_TRUE(t.Criteria().flags.isEmpty());
    }));
}

TEST_F(TotalsWindow, NoPrinterEndsTheProgram)
{
    // With PRINTER set to "@@NONE@@", the second output button shows the no-printer message,
    // requests the end and sets exit status 1.
    IniWriteString(U("CONFIG"), U("PRINTER"), U("@@NONE@@"), data);
    w->Bt_Outpu2->click();
    EXPECT_EQ(fakes.notifier->texts(), QStringList({U("ﾌﾟﾘﾝﾀｰが存在しません。ﾌﾟﾛｸﾞﾗﾑを終了します。")}));
    EXPECT_TRUE(w->EndRequested());
    EXPECT_EQ(w->ExitStatus(), 1);
}
