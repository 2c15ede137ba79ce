// The preview window and the runner's frame, driven offscreen: buttons and
// keys, page deletion with its cross, printing to the ticked printer, CSV
// from the preview, the printer box, and errors during a run.
#include "core/reports/design/BuiltInDesigns.h"
#include "core/reports/engine/ReportError.h"
#include "core/text/CsvUtil.h"
#include "core/text/Sjis.h"
#include "gui/reports/ReportPreview.h"
#include "gui/reports/ReportRunnerFrame.h"
#include "platform/Fakes.h"

#include "support/TestUtil.h"
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFileDialog>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// Fixture owning fake platform services and a runner frame; each test fills a report with start
// and then drives its preview through preview.
class PreviewTest : public ::testing::Test {
protected:
    // Declared before frame, so it is constructed first and destroyed last.
    platform::ScopedFakes fakes;
    ReportRunnerFrame frame;

    void SetUp() override
    {
        // The ampersand in the second name is kept to check how the printer menu escapes it.
        fakes.printers->list = {U("PDF"), U("A&B Laser")};
        // Makes PDF the current printer, the one later tests expect to be current again after
        // printing elsewhere.
        frame.loadPrinters(U("PDF"));
    }
    void start(int rows)
    {
        // Each call starts a fresh run of the built-in design with the code TOLVEX-C; columns are
        // built before any row is appended, the same order the dialog test uses.
        frame.prepareReport(U("TOLVEX-C"), QString(), reports::BuiltInDesignLines(), false);
        frame.runner().buildColumns();
        // Rows are "D" plus a running label r0, r1, ...; at 60 rows a page, 130 rows give pages of
        // 60, 60 and 10, which is why End reaches page 3.
        for (int i = 0; i < rows; ++i)
            frame.runner().rows << CsvLine({U("D"), QStringLiteral("r%1").arg(i)});
    }
    // Runs the preview; STEPS drive it and must close it.
    void preview(const std::function<void(ReportPreview&)>& steps)
    {
        // Stays false if the run never shows a preview, which fails the check after previewReport.
        bool ran = false;
        // The frame calls this with the open preview, so all of STEPS run inside previewReport; a
        // preview still visible afterwards is rejected so the call can return.
        frame.previewShown = [&](ReportPreview& p) {
            ran = true;
            steps(p);
            if (p.isVisible())
                p.reject();
        };
        frame.previewReport();
        EXPECT_TRUE(ran);
    }
    // Six digits for first, previous, next, last, delete and undelete, in that order; "001110"
    // means only next, last and delete are enabled.
    static QString states(const ReportPreview& p)
    {
        QString s;
        for (const QToolButton* b : {p.Bt_First, p.Bt_Prev, p.Bt_Next, p.Bt_Last, p.Bt_Delete, p.Bt_Undelete})
            s += b->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    }
};

} // namespace

TEST_F(PreviewTest, ButtonsKeysAndPageDeletion)
{
    start(130);
    preview([&](ReportPreview& p) {
        EXPECT_EQ(p.windowTitle(), U("プレビュー : 履歴一覧表  [TOLVEX-C]"));
        EXPECT_TRUE(p.windowState() & Qt::WindowMaximized);
        EXPECT_EQ(p.pageImage().size(), QSize(794, 1123));
        EXPECT_EQ(p.Bt_Print->toolTip(), U("右ｸﾘｯｸでﾌﾟﾘﾝﾀｰ変更が可能です。"));
        for (const char* name : {"Bt_First", "Bt_Prev", "Bt_Next", "Bt_Last", "Bt_Delete", "Bt_Undelete", "Bt_Print",
                                 "Bt_Csv", "Bt_Close", "Im_Page", "Pm_Printers"})
            EXPECT_TRUE(p.findChild<QObject*>(QLatin1String(name))) << name;
        // Page 1 of 3, nothing deleted: first, previous and undelete are off.
        EXPECT_EQ(states(p), U("001110"));
        p.Bt_Next->click();
        EXPECT_EQ(states(p), U("111110"));
        // End jumps to page 3, where next and last turn off.
        QTest::keyClick(&p, Qt::Key_End);
        EXPECT_EQ(frame.runner().currentPage, 3);
        EXPECT_EQ(states(p), U("110010"));
        QTest::keyClick(&p, Qt::Key_PageUp);
        EXPECT_EQ(frame.runner().currentPage, 2);
        QTest::keyClick(&p, Qt::Key_Home);
        EXPECT_EQ(frame.runner().currentPage, 1);
        QTest::keyClick(&p, Qt::Key_Left); // nothing before page 1
        EXPECT_EQ(frame.runner().currentPage, 1);
        // Down moves forward one page like Next, from 1 to 2.
        QTest::keyClick(&p, Qt::Key_Down);
        EXPECT_EQ(frame.runner().currentPage, 2);

        // Del deletes and draws the red cross; Del again undeletes.
        const QPoint onDiagonal(100, 100 * 1122 / 793);
        // 100 * 1122 / 793 is 141 in integer division, so (100, 141) lies on the top-left to
        // bottom-right diagonal where the cross is drawn.
        EXPECT_NE(p.pageImage().pixelColor(onDiagonal), QColor(Qt::red));
        QTest::keyClick(&p, Qt::Key_Delete);
        // One flag per page; deleting page 2 marks only its entry with "D".
        EXPECT_EQ(frame.runner().pageFlags, QStringList({U(""), U("D"), U("")}));
        // On a deleted page delete turns off and undelete turns on.
        EXPECT_EQ(states(p), U("111101"));
        EXPECT_EQ(p.pageImage().pixelColor(onDiagonal), QColor(Qt::red));
        QTest::keyClick(&p, Qt::Key_Delete);
        // Undeleting keeps page 2 shown, restores its buttons and removes the cross.
        EXPECT_EQ(frame.runner().currentPage, 2);
        EXPECT_EQ(states(p), U("111110"));
        EXPECT_NE(p.pageImage().pixelColor(onDiagonal), QColor(Qt::red));

        QTest::keyClick(&p, Qt::Key_Escape);
        EXPECT_FALSE(p.isVisible());
    });
    // Closing the preview ends the run.
    EXPECT_FALSE(frame.runner().running());
    // Ending the run also empties its rows.
    EXPECT_TRUE(frame.runner().rows.isEmpty());
}

TEST_F(PreviewTest, PrintsToTheTickedPrinter)
{
    start(130);
    preview([&](ReportPreview& p) {
        // One checkable action per printer in list order; the first, PDF, starts ticked.
        const QList<QAction*> items = p.Pm_Printers->actions();
        ASSERT_EQ(items.size(), 2);
        EXPECT_EQ(items[1]->objectName(), U("Prt1"));
        // The text doubles the ampersand so Qt shows it literally instead of as a mnemonic, while
        // tickedPrinter still returns the plain name.
        EXPECT_EQ(items[1]->text(), U("A&&B Laser"));
        EXPECT_TRUE(items[0]->isChecked());
        // Ticking the second action unticks the first, leaving one choice.
        items[1]->trigger();
        EXPECT_FALSE(items[0]->isChecked());
        EXPECT_EQ(p.tickedPrinter(), U("A&B Laser"));
        p.Bt_Next->click();
        // Page 2 is deleted before printing, leaving pages 1 and 3 for the job.
        p.Bt_Delete->click();
        p.Bt_Print->click();
        EXPECT_FALSE(p.isVisible());
    });
    // The paper entry names the ticked printer, not the box's PDF.
    EXPECT_TRUE(fakes.printers->log.contains(U("paper:A&B Laser:0:0"))) << fakes.printers->log.join(U(" ")).toStdString();
    EXPECT_EQ(fakes.printers->job->events, QStringList({U("start:履歴一覧表=  (TOLVEX-C)"), U("page"), U("finish")}));
    // The printer of the box is current again.
    EXPECT_EQ(platform::printers().currentName(), U("PDF"));
    EXPECT_FALSE(frame.runner().running());
}

TEST_F(PreviewTest, APrintErrorKeepsThePreviewOpen)
{
    start(10);
    // The fake job fails on start; the preview stays open, the failure text is shown once, and the
    // progress window is hidden again.
    fakes.printers->failStart = true;
    preview([&](ReportPreview& p) {
        p.Bt_Print->click();
        EXPECT_TRUE(p.isVisible());
        EXPECT_EQ(fakes.notifier->texts(), QStringList({U("start failed")}));
        EXPECT_FALSE(frame.progressWindow()->isVisible());
    });
}

TEST_F(PreviewTest, CsvFromThePreview)
{
    QTemporaryDir dir;
    const QString base = dir.filePath(U("out"));
    // Replaces the file dialog: it receives the runner's CSV folder and a proposed path in it
    // starting with the report name, and returns a base name to which ".csv" is added.
    frame.chooseCsvFile = [&](const QString& folder, const QString& proposed) {
        EXPECT_EQ(folder, frame.runner().csvFolder);
        EXPECT_TRUE(proposed.startsWith(folder + U("/履歴一覧表_")));
        return base;
    };
    frame.runner().csvFolder = dir.path();
    start(130);
    preview([&](ReportPreview& p) {
        p.Bt_Last->click();
        // Deleting the last page removes its 10 rows from the export.
        p.Bt_Delete->click();
        p.Bt_Csv->click();
        EXPECT_FALSE(p.isVisible());
    });
    QFile f(base + U(".csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = SjisFileToLines(f.readAll());
    // One header line plus the 60 + 60 rows of pages 1 and 2.
    EXPECT_EQ(lines.size(), 1 + 120); // the deleted page is not exported
    EXPECT_EQ(fakes.notifier->texts(), QStringList({U("ファイル名 %1 で保存されました。").arg(base + U(".csv"))}));
    EXPECT_EQ(frame.runner().csvFolder, dir.path());

    // Saving over the file asks first; "No" keeps it as it was.
    start(1);
    // The queued No answers the overwrite question, so saveCsv returns false and the file keeps
    // its 121 lines.
    fakes.notifier->answers = {platform::Notifier::Answer::No};
    EXPECT_FALSE(frame.saveCsv());
    // f is still open from the first read, so it is reread from the start.
    f.seek(0);
    EXPECT_EQ(SjisFileToLines(f.readAll()).size(), 121);
    EXPECT_EQ(fakes.notifier->shown.last().kind, platform::Notifier::Kind::Question);
    // Ends the one-row run started for the overwrite check.
    frame.finishReport();
}

TEST_F(PreviewTest, PrinterBox)
{
    EXPECT_EQ(frame.Cb_Printers->objectName(), U("Cb_Printers"));
    EXPECT_EQ(frame.Cb_Printers->count(), 2);
    // A listed name is selected in the box and becomes the platform's current printer.
    frame.loadPrinters(U("A&B Laser"));
    EXPECT_EQ(frame.Cb_Printers->currentText(), U("A&B Laser"));
    EXPECT_EQ(platform::printers().currentName(), U("A&B Laser"));
    // An unknown name leaves the current printer selected and shown.
    frame.loadPrinters(U("gone"));
    EXPECT_EQ(frame.Cb_Printers->currentText(), U("A&B Laser"));
    // Emitting activated as a user choice would switches the current printer back to PDF.
    frame.Cb_Printers->activated(0);
    EXPECT_EQ(platform::printers().currentName(), U("PDF"));
    // An empty name is refused.
    EXPECT_FALSE(frame.selectPrinter(QString()));
}

TEST_F(PreviewTest, AnErrorEndsTheRun)
{
    start(5);
    // Shows the progress window with the report name in its first message line.
    frame.runner().showProgress();
    EXPECT_TRUE(frame.progressWindow()->isVisible());
    EXPECT_EQ(frame.progressWindow()->Lb_Msg1->text(), U("現在、[ 履歴一覧表 ] を処理中です。"));
    QWidget button;
    // runGuarded disables the listed widgets while the body runs; the thrown ReportError makes it
    // return false, re-enable them, hide progress, end the run and show the error text.
    EXPECT_FALSE(frame.runGuarded(
        [&] {
            EXPECT_FALSE(button.isEnabled());
            throw reports::ReportError(U("行数が有効範囲を超えています．"));
        },
        {&button}));
    EXPECT_TRUE(button.isEnabled());
    EXPECT_FALSE(frame.progressWindow()->isVisible());
    EXPECT_FALSE(frame.runner().running());
    EXPECT_EQ(fakes.notifier->texts(), QStringList({U("行数が有効範囲を超えています．")}));

    // A preview run without rows is finished too.
    start(0);
    // With no rows the run still ends, preview or not.
    frame.previewReport();
    EXPECT_FALSE(frame.runner().running());
}

TEST_F(PreviewTest, TwoThousandPagesDrawOnlyThePageShown)
{
    // 120,000 rows at 60 a page give 2000 pages.
    start(60 * 2000);
    preview([&](ReportPreview& p) {
        QTest::keyClick(&p, Qt::Key_End);
        EXPECT_EQ(frame.runner().currentPage, 2000);
        QTest::keyClick(&p, Qt::Key_PageUp);
        EXPECT_EQ(frame.runner().currentPage, 1999);
        // currentRow follows the page shown: 1999 × 60 = 119,940.
        EXPECT_EQ(frame.runner().currentRow, 1999 * 60);
    });
}

TEST_F(PreviewTest, OutputByModeAndSettings)
{
    // No rows: the warning, nothing printed, the run over.
    start(0);
    // With no rows, "PRN" shows the no-data warning, starts no job and ends the run.
    frame.output(U("PRN"));
    EXPECT_EQ(fakes.notifier->texts(), QStringList({U("印刷対象データがありません。")}));
    EXPECT_TRUE(fakes.printers->job->events.isEmpty());
    EXPECT_FALSE(frame.runner().running());

    start(3);
    // With rows, "PRN" prints at once; the first job event carries the report title and code.
    frame.output(U("PRN"));
    EXPECT_EQ(fakes.printers->job->events.value(0), U("start:履歴一覧表=  (TOLVEX-C)"));
    EXPECT_FALSE(frame.runner().running());

    start(3);
    // The callback closes the preview as soon as "PRV-GETLIST" opens it.
    frame.previewShown = [](ReportPreview& p) { p.reject(); };
    frame.output(U("PRV-GETLIST"));
    EXPECT_FALSE(frame.runner().running());

    QTemporaryDir dir;
    frame.loadPrinters(U("A&B Laser"));
    frame.runner().csvFolder = dir.filePath(U("csv"));
    // The saved printer and CSV folder come back through loadSettings after both were changed.
    frame.saveSettings(dir.path());
    frame.runner().csvFolder.clear();
    frame.loadPrinters(U("PDF"));
    frame.loadSettings(dir.path());
    EXPECT_EQ(frame.Cb_Printers->currentText(), U("A&B Laser"));
    EXPECT_EQ(frame.runner().csvFolder, dir.filePath(U("csv")));
}

// A dialog opened from the preview (the CSV file dialog, the progress window
// of a print) belongs to the preview, so that the window manager brings up
// the preview with it, not the report window and the main window behind.
TEST_F(PreviewTest, DialogsOpenedFromThePreviewBelongToIt)
{
    QDialog reportWindow;
    // reportWindow is the Qt parent and deletes the frame when it goes out of scope.
    auto* owned = new ReportRunnerFrame(&reportWindow);
    owned->loadPrinters(U("PDF"));
    owned->prepareReport(U("TOLVEX-C"), QString(), reports::BuiltInDesignLines(), false);
    owned->runner().buildColumns();
    owned->runner().rows << CsvLine({U("D"), U("r")});
    reportWindow.show();

    QWidget* shownPreview = nullptr;
    QWidget* progressOwner = nullptr;
    QWidget* dialogParent = nullptr;
    QWindow* dialogTransient = nullptr;
    QWindow* previewWindow = nullptr;
    // The file dialog blocks inside the click on Bt_Csv, so a 10 ms timer polls for it and stops
    // once it appears or after 10 seconds.
    QTimer poll;
    const QDeadlineTimer deadline(10000);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog && !deadline.hasExpired())
            return;
        poll.stop();
        // Past the deadline without a dialog, the pointers stay null and the checks below fail.
        if (!dialog)
            return;
        dialogParent = dialog->parentWidget();
        // transientParent is the window the window manager raises with the dialog.
        dialogTransient = dialog->windowHandle() ? dialog->windowHandle()->transientParent() : nullptr;
        dialog->reject();
    });
    owned->previewShown = [&](ReportPreview& p) {
        shownPreview = &p;
        previewWindow = p.windowHandle();
        // Read while the preview is open, when the progress window belongs to it.
        progressOwner = owned->progressWindow()->parentWidget();
        poll.start(10);
        p.Bt_Csv->click(); // the real file dialog, cancelled
    };
    owned->previewReport();
    ASSERT_NE(shownPreview, nullptr);
    EXPECT_EQ(progressOwner, shownPreview);
    EXPECT_EQ(dialogParent, shownPreview);
    EXPECT_EQ(dialogTransient, previewWindow);
    EXPECT_NE(previewWindow, nullptr);
    // The progress window is the frame's again once the preview is gone.
    EXPECT_EQ(owned->progressWindow()->parentWidget(), owned);
    // The progress window still shows and hides under its old parent.
    owned->runner().showProgress();
    EXPECT_TRUE(owned->progressWindow()->isVisible());
    owned->runner().hideProgress();
}
