// The billing window over the real embedded database: a month's cards
// printed on the platform's printer and to PDF, saved as CSV, the page
// break of the footer, a month without records, the stored printer that
// says there is none, and the window's own settings.
#include "core/base/Clock.h"
#include "core/reports/billing/BillingSummary.h"
#include "core/reports/design/BuiltInDesigns.h"
#include "core/reports/engine/PdfPrinter.h"
#include "core/reports/engine/ReportFonts.h"
#include "core/settings/Ini.h"
#include "core/text/CsvUtil.h"
#include "core/text/Sjis.h"
#include "gui/reports/BillingWindow.h"
#include "gui/reports/ReportPreview.h"
#include "gui/reports/ReportRunnerFrame.h"
#include "platform/Fakes.h"
#include "support/FakeProgramContext.h"
#include "support/ModalWindow.h"
#include "support/TestDb.h"

#include "support/PdfText.h"
#include "support/TestUtil.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Section of the settings file that the billing window's keys live in.
const QString kConfig = U("CONFIG");

// Each test gets a test database, a temporary data folder and a fake program context. The context
// records every end-of-program request in ended, and a billing window is built on it.
class BillingRun : public ::testing::Test {
protected:
    platform::ScopedFakes fakes;
    TestDb t{TestDb::Current};
    QTemporaryDir data;
    FakeProgramContext main;
    // Reference into the context's list of requested exit statuses. An ended run appears as one
    // entry, for example {1}.
    QList<int>& ended = main.ended;
    std::unique_ptr<BillingWindow> w;

    void SetUp() override
    {
        SetProgramIniBaseName(U("tolvex"));
        fakes.printers->list = {U("PDF"), U("Laser")};
        main.db = t.db;
        main.state.DataFolder = data.path();
        w = makeWindow();
    }
    void TearDown() override
    {
        // The window is destroyed while the ini base name is still set, and only then is the name
        // cleared.
        w.reset();
        SetProgramIniBaseName(QString());
    }

    // A window built later reads whatever is stored by then. The tests use this to see defaults
    // and saved settings.
    std::unique_ptr<BillingWindow> makeWindow() { return std::make_unique<BillingWindow>(main); }

    // Usage records of one card: each amount a record of its own.
    void addUsage(const QString& card, int udate, std::initializer_list<int> prices)
    {
        // The statement is prepared once and run once per price, so each amount becomes its own
        // record for card number 101. The month's total is their sum, for example 10000 + 20 =
        // 10,020 for the first card.
        DbStatement insert(t.db, U("insert into USEHIST (CARNO, ETCCARD, UDATE, UTIME, PRICE) "
                                   "values (101, :ETCCARD, :UDATE, '10:00', :PRICE)"));
        for (int p : prices)
            insert.run({{U("ETCCARD"), card}, {U("UDATE"), udate}, {U("PRICE"), p}});
    }
    // Three cards in March 2024, the amounts spread over records, and
    // records of the months around it that must not count.
    void threeCards()
    {
        // All inserts commit together.
        DbTransaction tr(t.db);
        addUsage(U("1111222233334444"), 20240301, {10000, 20});
        addUsage(U("2222333344445555"), 20240315, {25000});
        addUsage(U("3333444455556666"), 20240331, {5000, 10});
        // These records fall on 29 February and 1 April, just outside March. Their 90,000 must
        // appear nowhere in a March report.
        addUsage(U("1111222233334444"), 20240229, {90000});
        addUsage(U("2222333344445555"), 20240401, {90000});
        tr.commit();
    }
    void showMonth(int year, int month)
    {
        w->Ed_Year->setValue(year);
        w->Ed_Month->setValue(month);
    }
    // stored returns "<unset>" when the key is missing. A stored value can therefore be told apart
    // from an absent one.
    QString stored(const char* key) const { return IniReadString(kConfig, U(key), U("<unset>"), data.path()); }
    void store(const char* key, const QString& value) { IniWriteString(kConfig, U(key), value, data.path()); }

    // Runs the preview and hands the row buffer to SEEN while it is shown.
    void preview(const std::function<void(const reports::ReportRunner&)>& seen)
    {
        // The hook runs while the preview is open and gets the runner's rows at that moment. It
        // then rejects the preview so the run returns, and the closing check confirms the hook ran
        // at all.
        bool shown = false;
        w->Fr_UPR21->previewShown = [&](ReportPreview& p) {
            shown = true;
            seen(w->Fr_UPR21->runner());
            p.reject();
        };
        w->RunBilling(U("PRV"));
        EXPECT_TRUE(shown);
    }
};

} // namespace

TEST_F(BillingRun, MonthPrintedOnThePlatformPrinter)
{
    threeCards();
    store("PRINTER", U("Laser"));
    // The stored printer reaches the frame only through loadSettings, which must come before the
    // run.
    ASSERT_TRUE(w->Fr_UPR21->loadSettings(data.path()));
    showMonth(2024, 3);
    w->RunBilling(U("PRN"));

    const QStringList events = fakes.printers->job->events;
    // Only two events, start and finish, mean exactly one job was printed.
    ASSERT_EQ(events.size(), 2) << events.join(U(" | ")).toStdString();
    EXPECT_TRUE(events[0].startsWith(U("start:大口･多頻度割引集計表"))) << events[0].toStdString();
    EXPECT_EQ(events[1], U("finish"));
    // The paper log line is built from the printer name and the integer values of the A4 and
    // portrait enums.
    EXPECT_TRUE(fakes.printers->log.contains(
        U("paper:Laser:%1:%2").arg(int(platform::PaperSize::A4)).arg(int(platform::PaperOrientation::Portrait))))
        << fakes.printers->log.join(U(" | ")).toStdString();
    EXPECT_TRUE(fakes.notifier->shown.isEmpty()) << fakes.notifier->texts().join(U(" | ")).toStdString();
    EXPECT_EQ(stored("PRINTER"), U("Laser"));
    EXPECT_TRUE(w->Bt_PRN->isEnabled());
}

TEST_F(BillingRun, PdfOfTheMonthHoldsCardsAndBilledAmount)
{
    // pdfinfo and pdftotext come from poppler-utils. Without pdftotext the test skips rather than
    // fails.
    if (QStandardPaths::findExecutable(U("pdftotext")).isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed";
    reports::InstallReportFontSubstitutes();
    threeCards();
    QTemporaryDir dir;
    const QString path = dir.filePath(U("billing.pdf"));
    // Printing goes to a PDF file at path instead of the fake printers.
    platform::services().printers = std::make_shared<reports::PdfFilePrinter>(path, 600);
    ASSERT_TRUE(w->Fr_UPR21->loadSettings(data.path()));
    showMonth(2024, 3);
    w->RunBilling(U("PRN"));

    const QString info = RunTool(U("pdfinfo"), {path});
    EXPECT_TRUE(info.contains(QRegularExpression(U("Pages:\\s+1\\b")))) << info.toStdString();
    const QRegularExpressionMatch size = QRegularExpression(U("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(info);
    ASSERT_TRUE(size.hasMatch()) << info.toStdString();
    // Page width less than page height means portrait.
    EXPECT_LT(size.captured(1).toDouble(), size.captured(2).toDouble()) << "portrait";
    // The extracted text and each expected string both pass through Nfkc, so they are compared in
    // the same form.
    const QString text = Nfkc(RunTool(U("pdftotext"), {U("-enc"), U("UTF-8"), path, U("-")}));
    // The total 40,030 is 10,020 + 25,000 + 5,010. The discount 3,254 is 503 + 2,750 + 1, and the
    // billed amount 36,776 is 40,030 − 3,254.
    for (const char* expected : {"1111222233334444", "2222333344445555", "3333444455556666", "10,020", "25,000",
                                 "5,010", "40,030", "3,254", "36,776", "2024年 3月度", "[請求額]"})
        EXPECT_TRUE(text.contains(Nfkc(U(expected)))) << expected << "\n" << text.toStdString();
    // Only the month's records count.
    EXPECT_FALSE(text.contains(U("90,000"))) << text.toStdString();
}

TEST_F(BillingRun, CsvOfTheMonthByteForByte)
{
    threeCards();
    ASSERT_TRUE(w->Fr_UPR21->loadSettings(data.path()));
    QTemporaryDir out;
    const QString path = out.filePath(U("billing.csv"));
    // The hook stands in for the file dialog. It checks that the proposed name carries the report
    // title, then returns the chosen path.
    w->Fr_UPR21->chooseCsvFile = [&](const QString&, const QString& proposed) {
        EXPECT_TRUE(proposed.contains(U("大口･多頻度割引集計表_"))) << proposed.toStdString();
        return path;
    };
    showMonth(2024, 3);
    w->RunBilling(U("CSV"));

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The expected file has a header of three quoted fields and one row per card. Each row is
    // followed by two empty fields and a trailing comma, with CRLF line ends, all in Shift JIS.
    const QByteArray expected = SjisEncode(U("\"ETCｶｰﾄﾞ№\",\"利用額\",\"割引額\",\r\n"
                                             "\"1111222233334444\",\"10,020\",\"503\",\"\",\"\",\r\n"
                                             "\"2222333344445555\",\"25,000\",\"2,750\",\"\",\"\",\r\n"
                                             "\"3333444455556666\",\"5,010\",\"1\",\"\",\"\",\r\n"));
    EXPECT_EQ(f.readAll(), expected);
    EXPECT_EQ(fakes.notifier->texts(), QStringList({U("ファイル名 %1 で保存されました。").arg(path)}));
    // The folder of the saved file is what gets stored, not the file's full path.
    EXPECT_EQ(stored("CSV-SAVE"), out.path());
}

TEST_F(BillingRun, FortyNineCardsPutTheGrandTotalOnTheLastRowOfPageOne)
{
    {
        DbTransaction tr(t.db);
        for (int i = 0; i < 49; ++i)
            addUsage(U("9000%1").arg(i, 12, 10, QLatin1Char('0')), 20240310, {6000});
        tr.commit();
    }
    ASSERT_TRUE(w->Fr_UPR21->loadSettings(data.path()));
    showMonth(2024, 3);
    preview([](const reports::ReportRunner& r) {
        const auto fields = [&](int i) { return CommaTextSplit(r.rows.value(i)); };
        // With 50 rows a page, rows 0 to 48 are the 49 details and row 49 is the grand total. That
        // total is 49 × 6000 = 294,000. It fills the last row of page one, so page two opens with
        // the average.
        EXPECT_EQ(r.rowsPerPage, 50);
        EXPECT_EQ(r.rows.size(), BillingLayoutFor(49).rows);
        EXPECT_EQ(fields(48).value(0), U("D"));
        EXPECT_EQ(fields(49).mid(0, 4), QStringList({U("T"), U("[総合計]"), BillingAmountText(294000),
                                                     BillingAmountText(4900)}));
        // Page two starts with the average, not with a blank row.
        EXPECT_EQ(fields(50).mid(0, 2), QStringList({U("T"), U("　平均利用額 (49枚)")}));
        EXPECT_EQ(fields(51).value(0), U("N"));
        EXPECT_EQ(r.pageCount(), 2);
    });
}

TEST_F(BillingRun, MonthWithoutRecordsWarnsAndStillWritesTheSettings)
{
    threeCards();
    // Each mode runs on May 2024, which has no records in threeCards.
    for (const char* mode : {"PRN", "PRV", "CSV"}) {
        SCOPED_TRACE(mode);
        fakes.notifier->shown.clear();
        store("PRINTER", U("Laser"));
        store("CSV-SAVE", U("/srv/billing/csv"));
        ASSERT_TRUE(w->Fr_UPR21->loadSettings(data.path()));
        // Something else wrote the keys meanwhile: the run writes its own.
        store("PRINTER", U("PDF"));
        store("CSV-SAVE", QString());
        bool previewed = false;
        w->Fr_UPR21->previewShown = [&](ReportPreview& p) {
            previewed = true;
            p.reject();
        };
        // An empty month must not reach the file choice. Asking for a file fails the test.
        w->Fr_UPR21->chooseCsvFile = [](const QString&, const QString&) {
            ADD_FAILURE() << "asked for a file";
            return QString();
        };
        showMonth(2024, 5);
        w->RunBilling(U(mode));

        EXPECT_EQ(fakes.notifier->texts(), QStringList({U("印刷対象データがありません。")}));
        EXPECT_EQ(fakes.notifier->shown.value(0).kind, platform::Notifier::Kind::Warning);
        EXPECT_TRUE(fakes.printers->job->events.isEmpty());
        EXPECT_FALSE(previewed);
        EXPECT_EQ(stored("PRINTER"), U("Laser"));
        EXPECT_EQ(stored("CSV-SAVE"), U("/srv/billing/csv"));
        // The runner must not be left in its running state after the warning.
        EXPECT_FALSE(w->Fr_UPR21->runner().running());
    }
}

TEST_F(BillingRun, StoredNoPrinterEndsTheProgramWithoutTheWindow)
{
    store("PRINTER", ReportRunnerFrame::kNoPrinter);
    // Were the window shown after all, it is closed again, not waited on.
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget() == w.get()) {
            ADD_FAILURE() << "the window was shown";
            w->reject();
        }
    });
    guard.start(10);
    EXPECT_EQ(w->Execute(), QDialog::Rejected);
    // The no-printer path asks the context to end with status 1 and shows one error, and the
    // window never becomes visible.
    EXPECT_EQ(ended, QList<int>({1}));
    EXPECT_EQ(fakes.notifier->texts(), QStringList({U("ﾌﾟﾘﾝﾀｰが存在しません。ﾌﾟﾛｸﾞﾗﾑを終了します。")}));
    EXPECT_EQ(fakes.notifier->shown.value(0).kind, platform::Notifier::Kind::Error);
    EXPECT_FALSE(w->isVisible());
}

TEST_F(BillingRun, DefaultMonthAndTheHiddenCardOption)
{
    {
        // With the clock fixed at 20 January 2025, a new window defaults to December 2024. The
        // fixed clock lasts only for this block.
        const Clock::Fixed january(QDate(2025, 1, 20));
        const std::unique_ptr<BillingWindow> fresh = makeWindow();
        EXPECT_EQ(fresh->Ed_Year->value(), 2024);
        EXPECT_EQ(fresh->Ed_Month->value(), 12);
    }
    // Out-of-range values are brought into range by the boxes.
    showMonth(2100, 13);
    EXPECT_EQ(w->Ed_Year->value(), kBillingLastYear);
    EXPECT_EQ(w->Ed_Month->value(), 12);

    EXPECT_TRUE(w->Ck_ETCFmt->isChecked());
    EXPECT_TRUE(w->Ck_ETCFmt->isHidden());
    store("PRINTER", U("Laser"));
    // RunModal is given Execute, the name Bt_CLS and a callback that runs while the window is
    // open. The callback checks the stored printer in the combo box and unchecks the card option.
    // The returned object name identifies the window that was opened.
    const QString opened = RunModal([&] { w->Execute(); }, "Bt_CLS", [&](QWidget*) {
        EXPECT_EQ(w->Fr_UPR21->Cb_Printers->currentText(), U("Laser"));
        w->Ck_ETCFmt->setChecked(false);
    });
    EXPECT_EQ(opened, U("TFm_Waribiki"));
    EXPECT_FALSE(w->isVisible());
    // The default passed in is true, so reading false proves the window wrote the option. A new
    // window then starts with it unchecked.
    EXPECT_FALSE(IniReadBool(kConfig, U("WARIBIKI-ETC"), true, data.path()));
    EXPECT_FALSE(makeWindow()->Ck_ETCFmt->isChecked());
    EXPECT_TRUE(ended.isEmpty());
}
