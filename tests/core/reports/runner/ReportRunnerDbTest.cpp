// A report run over the real embedded database: cars with their usage
// records, sorted and subtotalled by car, with and without a page break per
// car, printed through Qt's PDF output.
#include "core/reports/design/BuiltInDesigns.h"
#include "core/reports/engine/PdfPrinter.h"
#include "core/reports/engine/ReportFonts.h"
#include "core/reports/runner/ReportRunner.h"
#include "core/reports/runner/RowValues.h"
#include "core/reports/runner/RunnerSql.h"
#include "core/text/CsvUtil.h"
#include "platform/Fakes.h"
#include "support/TestDb.h"

#include "support/PdfText.h"
#include "support/TestUtil.h"
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace reports;

namespace {

// Each test gets fake platform services, a fresh embedded database and one runner that the helper
// below drives step by step.
class RunnerDb : public ::testing::Test {
protected:
    platform::ScopedFakes fakes;
    TestDb t{TestDb::Current};
    ReportRunner r;
    // Only car 102's records get this GDATTIM; all other cars' records are stamped one day
    // earlier.
    const QDateTime fetched{QDate(2024, 2, 1), QTime(9, 30, 15)};

    void SetUp() override
    {
        // 45, 20 and 10 records at 1000 each give subtotals of 45,000, 20,000 and 10,000 and a
        // total of 75,000.
        const struct { int car, records; } cars[] = {{101, 45}, {102, 20}, {103, 10}};
        DbTransaction tr(t.db);
        DbStatement insert(t.db, U("insert into USEHIST (CARNO, ETCCARD, UDATE, UTIME, ICIN, ICOUT, PRICE, GDATTIM) "
                                   "values (:CARNO, :ETCCARD, :UDATE, :UTIME, :ICIN, :ICOUT, 1000, :GDATTIM)"));
        for (const auto& c : cars)
            for (int i = 0; i < c.records; ++i)
                insert.run({{U("CARNO"), c.car}, {U("ETCCARD"), U("1234-5678-0000-%1").arg(c.car)},
                            {U("UDATE"), 20240101 + i % 28}, {U("UTIME"), U("10:%1").arg(i % 60, 2, 10, QLatin1Char('0'))},
                            {U("ICIN"), U("東京")}, {U("ICOUT"), U("横浜町田")},
                            {U("GDATTIM"), c.car == 102 ? fetched : fetched.addDays(-1)}});
        tr.commit();
    }

    // The caller's part of a run: keys, conditions, order, the walk.
    qint64 run(bool pageBreak, const QStringList& conditions, const QVariantMap& params = {})
    {
        // The order of the steps matters: makeOrderBy needs sortKeys and keyFields, the query text
        // needs the where and order texts, and buildColumns must run before rows are added.
        r.prepareReport(U("TOLVEX-C"), QString(), BuiltInDesignLines(), false);
        r.comment1 = U("期間(2024/01/01 ～ 2024/01/31)");
        r.comment2 = U("(車両№)");
        r.keyFields = {U("CARNO")};
        // The car key is level 1 with a subtotal and the optional page break; the date key is for
        // ordering only and has no subtotal.
        r.sortKeys = {MakeSortKey(U("H.CARNO"), U("1"), 1, true, pageBreak),
                      MakeSortKey(U("H.UDATE"), U("2"), 3, false, false)};
        r.keyFields << U("UDATE");
        r.whereText = MakeWhere(conditions);
        r.orderText = r.makeOrderBy();
        r.queryText = U("select H.* from USEHIST H ") + r.whereText + r.orderText;
        r.buildColumns();
        // The three callbacks emit subtotals at key breaks, add one detail row per record, and
        // write the grand total at the end of the walk.
        return WalkReportQuery(r, t.db, r.queryText, params,
                               {[this] { EmitSubtotals(r); }, [this](const FieldLookup& f) { AddDetailRow(r, f); },
                                [this] { EmitGrandTotal(r, true); }});
    }

    // Each row of the given kind becomes its label (field 1) and its trimmed amount (field 7).
    QStringList totalsOf(const QString& kind) const
    {
        QStringList out;
        for (const QString& row : r.rows) {
            const QStringList f = CommaTextSplit(row);
            if (f.value(0) == kind)
                out << f.value(1) + U(" ") + f.value(7).trimmed();
        }
        return out;
    }
};

} // namespace

TEST_F(RunnerDb, SubtotalsPerCarWithAndWithoutPageBreaks)
{
    // The bounds are given high to low; the condition still selects 101 to 103.
    const QString cars = MakeRangeCondition(U("H.CARNO"), U("N"), U("103"), U("101"));
    // With page breaks: car 101 has 45 rows plus its subtotal, padded to row 60; car 102 has 20
    // rows plus its subtotal, padded to 120; car 103 has 10 rows plus subtotal, separator and
    // total, giving 133 rows. Without page breaks: 75 detail rows, 3 subtotals, 3 separators and
    // the total give 82 rows, which fills 2 pages of 60.
    struct Case { bool pageBreak; int rows, pages; } cases[] = {{true, 133, 3}, {false, 82, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.pageBreak, {cars}), 75);
        EXPECT_EQ(r.rows.size(), c.rows) << c.pageBreak;
        EXPECT_EQ(r.pageCount(), c.pages) << c.pageBreak;
        EXPECT_EQ(totalsOf(U("S")), QStringList({U("[小計] 45,000"), U("[小計] 20,000"), U("[小計] 10,000")}));
        EXPECT_EQ(totalsOf(U("T")), QStringList({U("[合計] 75,000")}));
        if (c.pageBreak) {
            // Rows 60 and 120 are the first rows of pages 2 and 3.
            EXPECT_EQ(CommaTextSplit(r.rows[60]).value(1), U("102"));
            EXPECT_EQ(CommaTextSplit(r.rows[120]).value(1), U("103"));
        }
        r.finishReport();
    }
}

TEST_F(RunnerDb, TimeStampsAreBoundAndNoRecordsGiveNoRows)
{
    // The timestamp is passed as a bound QDateTime parameter, and only car 102's 20 records have
    // it.
    EXPECT_EQ(run(false, {U("(H.GDATTIM = :GDATTIM)")}, {{U("GDATTIM"), fetched}}), 20);
    EXPECT_EQ(totalsOf(U("T")), QStringList({U("[合計] 20,000")}));
    r.finishReport();

    // Nothing matched: no subtotal, no total of zeros, so the caller shows
    // that there is no data.
    EXPECT_EQ(run(true, {MakeRangeCondition(U("H.CARNO"), U("N"), U("999"), U(""), U("EQ"))}), 0);
    EXPECT_TRUE(r.rows.isEmpty());
    r.finishReport();
}

TEST_F(RunnerDb, PrintedToPdf)
{
    if (QStandardPaths::findExecutable(U("pdftotext")).isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed";
    InstallReportFontSubstitutes();
    QTemporaryDir dir;
    const QString path = dir.filePath(U("report.pdf"));
    platform::services().printers = std::make_shared<PdfFilePrinter>(path, 600);
    // With a break per car, the 133 rows fill three pages, and the grand total falls on page 3.
    run(true, {});
    r.printReport();
    const QString info = RunTool(U("pdfinfo"), {path});
    EXPECT_TRUE(info.contains(QRegularExpression(U("Pages:\\s+3\\b")))) << info.toStdString();
    const QString page3 = Nfkc(RunTool(U("pdftotext"), {U("-f"), U("3"), U("-l"), U("3"), U("-enc"), U("UTF-8"), path, U("-")}));
    EXPECT_TRUE(page3.contains(Nfkc(U("[合計]")))) << page3.toStdString();
    EXPECT_TRUE(page3.contains(U("75,000"))) << page3.toStdString();
    EXPECT_TRUE(page3.contains(Nfkc(U("履歴一覧表"))));
    r.finishReport();
}
