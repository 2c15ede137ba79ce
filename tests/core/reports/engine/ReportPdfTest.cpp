// Reports drawn through Qt's PDF output: the page size in points, and the
// Japanese texts read back from the file.
#include "core/reports/engine/PdfPrinter.h"
#include "core/reports/engine/ReportFonts.h"
#include "platform/Fakes.h"
#include "support/GridReport.h"

#include "support/PdfText.h"
#include "support/TestUtil.h"
#include <QPageSize>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace reports;
using platform::PaperOrientation;

TEST(ReportPdf, PageSizesAndJapaneseText)
{
    // Reading the text back needs pdftotext; without it the test is skipped rather than failed.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed";
    InstallReportFontSubstitutes();
    QTemporaryDir dir;
    struct Case { PaperKind paper; PaperOrientation orientation; QPageSize::PageSizeId id; bool narrow; } cases[] = {
        {PaperKind::A4, PaperOrientation::Portrait, QPageSize::A4, false},
        {PaperKind::A4, PaperOrientation::Landscape, QPageSize::A4, false},
        {PaperKind::B5, PaperOrientation::Landscape, QPageSize::JisB5, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString path = dir.filePath(QStringLiteral("report%1.pdf").arg(n++));
        platform::ScopedFakes fakes;
        // Replaces the printer service with one that writes the PDF to path at 600 dpi, for this
        // case only, while the fakes are in scope.
        platform::services().printers = std::make_shared<PdfFilePrinter>(path, 600);
        GridReport report(c.paper, c.orientation, 60, c.narrow);
        report.print(2);

        const QString info = RunTool(QStringLiteral("pdfinfo"), {path});
        const auto m = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(info);
        ASSERT_TRUE(m.hasMatch()) << info.toStdString();
        // The expected size in points comes from Qt's page size table, with its sides swapped for
        // landscape; 0.5 point of slack absorbs rounding.
        QSizeF expected = QPageSize(c.id).size(QPageSize::Point);
        if (c.orientation == PaperOrientation::Landscape)
            expected.transpose();
        EXPECT_NEAR(m.captured(1).toDouble(), expected.width(), 0.5);
        EXPECT_NEAR(m.captured(2).toDouble(), expected.height(), 0.5);
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\b"))));

        // Both sides are NFKC-normalized, so half-width katakana, № and ¥ compare equal in
        // whichever form the extraction returns them.
        const QString text = Nfkc(RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")}));
        for (const QString& want : QStringList{QStringLiteral("履歴一覧表"), QStringLiteral("ページ 2"),
                                               QStringLiteral("車両№"), QStringLiteral("ETCｶｰﾄﾞ№"),
                                               QStringLiteral("横浜町田"), QStringLiteral("名古屋"),
                                               QStringLiteral("¥5,000"), GridReport::cellText(119, 1)})
            EXPECT_TRUE(text.contains(Nfkc(want))) << want.toStdString() << "\n" << text.left(400).toStdString();
    }
}
