// Tickets through Qt's PDF output: the page count and the cell texts read
// back from the file.
#include "core/reports/design/BuiltInDesigns.h"
#include "core/reports/engine/PdfPrinter.h"
#include "core/reports/engine/ReportFonts.h"
#include "core/reports/runner/ReportRunner.h"
#include "core/reports/ticket/TicketRun.h"
#include "platform/Fakes.h"

#include "support/PdfText.h"
#include "support/TestUtil.h"
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace reports;

// The ten records need two pages because each page holds nine ticket cells, so the tenth record
// spills alone onto the second page.
TEST(ReportTicketPdf, TenRecordsOnTwoPages)
{
    // Both the page-text checks and pdfinfo come from poppler-utils, so without pdftotext the test
    // skips instead of failing.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed";
    InstallReportFontSubstitutes();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tickets.pdf"));
    platform::ScopedFakes fakes;
    // Swaps the faked printer service for one that writes a PDF into the temporary folder, so
    // PrintTickets produces a real file to read back.
    platform::services().printers = std::make_shared<PdfFilePrinter>(path, 600);

    QList<TicketRecord> records;
    for (int i = 0; i < 10; ++i) {
        TicketRecord r;
        r.carNo = QStringLiteral("1001");
        r.entry = U("東京");
        r.exit = U("横浜町田");
        // Dates run from 20240105 to 20240114, so the ninth record (i = 8) is 13 January and the
        // last on page one, and the tenth is 14 January.
        r.date = 20240105 + i;
        r.time = QStringLiteral("10:00");
        r.carType = QStringLiteral("1");
        r.price = 1000 + i;
        r.roadName = U("東名高速道路");
        // Only the tenth record has an empty company, which the cell prints as the unknown mark,
        // and it is the record alone on page two.
        r.company = i == 9 ? QString() : U("中日本高速道路");
        records << r;
    }
    TicketRun run;
    run.designLines = BuiltInDesignLines();
    run.sender = {U("東京都千代田区1-1"), QString(), U("山田運送")};
    ReportRunner runner;
    TicketLayout layout;
    // PrintTickets returns the number of pages it printed.
    EXPECT_EQ(PrintTickets(runner, layout, records, run), 2);

    const QString info = RunTool(QStringLiteral("pdfinfo"), {path});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\b")))) << info.toStdString();
    // Both the extracted text and every expected string go through Nfkc, so width and
    // compatibility variants of the same characters compare equal.
    const QString text = Nfkc(RunTool(QStringLiteral("pdftotext"),
                                      {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")}));
    // pdftotext ends each page with a form feed, so splitting on it gives one entry per page.
    const QStringList pages = text.split(QLatin1Char('\f'));
    ASSERT_GE(pages.size(), 2) << text.toStdString();
    // The first record's price of 1000 shows with a yen sign and thousands separator, and the
    // sender's name is expected in the cells.
    for (const char* want : {"御利用書", "2024年 1月 5日", "2024年 1月 13日", "¥1,000", "中日本高速道路", "山田運送"})
        EXPECT_TRUE(pages[0].contains(Nfkc(U(want)))) << want << "\n" << pages[0].toStdString();
    // The last page: the tenth record only, its company unknown.
    EXPECT_EQ(pages[1].count(Nfkc(U("御利用書"))), 1) << pages[1].toStdString();
    for (const char* want : {"2024年 1月 14日", "（不明分）", "¥1,009"})
        EXPECT_TRUE(pages[1].contains(Nfkc(U(want)))) << want << "\n" << pages[1].toStdString();
}
