// Output-window runs over the real embedded database: the report CSV of
// detail and summary formats, the subtotal, total and allocation-flag rows,
// the fetched-list mode and a run without records.
#include "core/reports/design/BuiltInDesigns.h"
#include "core/reports/engine/PdfPrinter.h"
#include "core/reports/engine/ReportFonts.h"
#include "core/reports/output/OutputRun.h"
#include "core/reports/runner/ReportCsv.h"
#include "core/text/CsvUtil.h"
#include "platform/Fakes.h"
#include "support/TestDb.h"

#include "support/PdfText.h"
#include "support/TestUtil.h"
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace reports;

namespace {

// Rows flagged as fetched get this GDATTIM and all other rows get a time 30 days earlier, so a
// fetch started at this instant picks out exactly the three flagged rows.
const QDateTime kFetched(QDate(2024, 3, 1), QTime(8, 0, 0));

// Each test gets fake platform services, a fresh embedded database at the current schema, one
// runner whose rows the tests inspect, and the run setup that every OutputRun is built from.
class OutputRunDb : public ::testing::Test {
protected:
    platform::ScopedFakes fakes;
    TestDb t{TestDb::Current};
    ReportRunner r;
    OutputRunSetup setup;

    // Seeds the car, group, driver, road company and road tables, then twelve usage records, all
    // inside one transaction that is committed at the end.
    void SetUp() override
    {
        // The built-in design text; the MIN/MAX test replaces it with an edited copy before
        // running.
        setup.designLines = BuiltInDesignLines();
        DbTransaction tr(t.db);
        for (const char* sql : {
                 "insert into ENTLIST (ETCCARD,CARNO,GROUPID) values ('1111-2222-3333-4444',101,1)",
                 "insert into ENTLIST (ETCCARD,CARNO,GROUPID) values ('5555-6666-7777-8888',102,2)",
                 "insert into ENTLIST (ETCCARD,CARNO,GROUPID) values ('1111-2222-3333-4444',203,2)",
                 "insert into ENTGRUP (GROUPCD,GROUPNM) values (1,'営業部')",
                 "insert into ENTGRUP (GROUPCD,GROUPNM) values (2,'配送部')",
                 "insert into ENTDRVE (DRVERCD,DRVERNM) values (1,'山田')",
                 "insert into ENTDRVE (DRVERCD,DRVERNM) values (2,'佐藤')",
                 "insert into CORPMAS (CPCODE,CPNAME) values ('P1','東日本高速')",
                 "insert into CORPMAS (CPCODE,CPNAME) values ('P2','中日本高速')",
                 "insert into ROADMAS (RDCODE,RDNAME,RDCORP) values ('R1','首都高','P1')",
                 "insert into ROADMAS (RDCODE,RDNAME,RDCORP) values ('R2','東名','P2')",
                 "insert into ROADMAS (RDCODE,RDNAME,RDCORP) values ('R3','名神','P2')",
             })
            DbExec(t.db, U(sql));
        // Prepared once and run per record; CARTYPE, TYPENAME, NOTE and NOTEJ are fixed in the
        // statement, and NDATE/NTIME reuse the usage date and time parameters.
        DbStatement insert(
            t.db, U("insert into USEHIST (CARNO,ETCCARD,UDATE,UTIME,ICIN,ICOUT,PRICE,PRICEB,PRICEW,CARTYPE,TYPENAME,"
                    "NOTE,NOTEJ,UMONTH,NDATE,NTIME,DRIVER,FLAG1,FLAG2,FLAG3,ROADCD,CORPCD,GDATTIM) values (:CAR,:CARD,"
                    ":D,:T,:IN,:OUT,:P,:PB,:PW,'1','普通車','','深夜割引',:M,:D,:T,:DRV,:F1,:F2,:F3,:RD,:CP,:G)"));
        // Car 101 has one record on card c2 besides its c1 records, so card-keyed summaries see
        // four car/card pairs where car-keyed ones see three cars.
        const QString c1 = U("1111-2222-3333-4444"), c2 = U("5555-6666-7777-8888");
        // The driver, road and company are QVariant so that a row can store NULL; the three flags
        // are texts because "x" is stored as well as "1".
        const struct {
            int car;
            QString card;
            int date;
            const char *time, *in, *out;
            int price, priceB;
            QVariant driver;
            const char *f1, *f2, *f3;
            QVariant road, corp;
            bool fetched;
        } rows[] = {
            {101, c1, 20240105, "08:10", "東京", "横浜", 1000, 1200, 1, "1", "", "", U("R1"), U("P1"), false},
            {101, c1, 20240105, "17:40", "横浜", "東京", 1000, 1200, 1, "", "1", "", U("R1"), U("P1"), true},
            {101, c1, 20240212, "09:00", "東京", "厚木", 1500, 1500, 2, "", "", "", U("R2"), U("P2"), false},
            {101, c1, 20240220, "10:30", "厚木", "東京", 1500, 1800, 2, "x", "", "", U("R2"), U("P2"), false},
            {101, c2, 20240125, "11:11", "横浜", "東京", 950, 950, 1, "", "", "", U("R1"), U("P1"), true},
            {102, c2, 20240110, "07:55", "大阪", "京都", 900, 900, 2, "", "", "1", U("R3"), U("P2"), false},
            {102, c2, 20240110, "19:05", "京都", "大阪", 900, 900, 2, "", "", "", QVariant(), QVariant(), false},
            {102, c2, 20240201, "12:00", "大阪", "神戸", 700, 800, 1, "1", "1", "", U("R3"), U("P2"), true},
            {102, c2, 20240229, "23:59", "神戸", "大阪", 700, 700, 2, "", "", "", U("R3"), U("P2"), false},
            {203, c1, 20240115, "06:20", "東京", "千葉", 1100, 1300, QVariant(), "", "", "", U("R1"), U("P1"), false},
            {203, c1, 20240115, "18:45", "千葉", "東京", 1100, 1300, QVariant(), "", "", "", U("R1"), U("P1"), false},
            {203, c1, 20240228, "13:15", "東京", "八王子", 800, 800, 1, "1", "", "", U("R1"), U("P1"), false},
        };
        // PRICEW is derived as PRICEB minus PRICE and UMONTH as the date divided by 100, for
        // example 20240105 becomes 202401.
        for (const auto& row : rows)
            insert.run({{U("CAR"), row.car}, {U("CARD"), row.card}, {U("D"), row.date}, {U("T"), U(row.time)},
                        {U("IN"), U(row.in)}, {U("OUT"), U(row.out)}, {U("P"), row.price}, {U("PB"), row.priceB},
                        {U("PW"), row.priceB - row.price}, {U("M"), row.date / 100}, {U("DRV"), row.driver},
                        {U("F1"), U(row.f1)}, {U("F2"), U(row.f2)}, {U("F3"), U(row.f3)}, {U("RD"), row.road},
                        {U("CP"), row.corp}, {U("G"), row.fetched ? kFetched : kFetched.addDays(-30)}});
        tr.commit();
    }

    // The period from 2024-01-01 to 2024-02-29 covers all twelve records. The format goes into
    // summaryFormat or detailFormat depending on IsSummaryFormat, and the other format field keeps
    // its default.
    static OutputCriteria criteria(OutputLayout layout, OutputFormat format)
    {
        OutputCriteria c;
        c.date1 = QDate(2024, 1, 1);
        c.date2 = QDate(2024, 2, 29);
        c.layout = layout;
        (IsSummaryFormat(format) ? c.summaryFormat : c.detailFormat) = format;
        return c;
    }

    // A new OutputRun is built for each call and writes into the shared runner; the return value
    // is the record count that run.run reports.
    qint64 run(const OutputCriteria& c)
    {
        OutputRun run(r, c, setup);
        return run.run(t.db);
    }

    // The rows of kinds other than "D", their values trimmed and joined by "|".
    QStringList totalRows() const
    {
        QStringList out;
        // Trailing empty fields are dropped after trimming, so a separator row compares as just
        // "N" and a subtotal ends at its amount column.
        for (const QString& row : r.rows) {
            QStringList f = CommaTextSplit(row);
            if (f.value(0) == U("D"))
                continue;
            for (QString& v : f)
                v = v.trimmed();
            while (!f.isEmpty() && f.last().isEmpty())
                f.removeLast();
            out << f.join(U("|"));
        }
        return out;
    }
};

// An unreadable fixture gives an empty array, so the comparison fails instead of the test
// crashing.
QByteArray Fixture(const QString& name)
{
    QFile f(QStringLiteral(TV_FIXTURES "/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST_F(OutputRunDb, ReportCsvOfDetailAndSummaryFormats)
{
    const struct {
        OutputLayout layout;
        OutputFormat format;
        const char* design;
        const char* file;
        int records;
    } cases[] = {
        {OutputLayout::Normal, OutputFormat::Car, "TOLVEX-C", "C.csv", 12},
        {OutputLayout::Extended2, OutputFormat::Car, "TOLVEX-CX2", "CX2.csv", 12},
        {OutputLayout::Summary, OutputFormat::CarSum, "TOLVEX-CS", "CS.csv", 3},
        {OutputLayout::Summary, OutputFormat::GroupCarEtcSum, "TOLVEX-GCES", "GCES.csv", 4},
    };
    // finishReport after each case clears the runner's rows, so each case's CSV holds only its own
    // rows. Detail formats count all 12 records, the car summary counts 3 cars, and the
    // group/car/card summary counts 4 pairs.
    for (const auto& c : cases) {
        OutputRun run(r, criteria(c.layout, c.format), setup);
        EXPECT_EQ(run.run(t.db), c.records) << c.file;
        EXPECT_EQ(run.designId(), U(c.design));
        const QByteArray csv = ReportCsvBytes(r.design(), r.rows);
        EXPECT_EQ(csv, Fixture(U(c.file))) << c.file;
        r.finishReport();
    }
}

TEST_F(OutputRunDb, SubtotalAndTotalRows)
{
    OutputCriteria c = criteria(OutputLayout::Normal, OutputFormat::Car);
    c.pageBreak = false;
    // Subtotals worked from the seed: car 101 is 1000+1000+1500+1500+950 = 5,950, car 102 is
    // 900×2+700×2 = 3,200, and car 203 is 1100×2+800 = 3,000, giving a total of 12,150. Each
    // subtotal is followed by an "N" row.
    run(c);
    EXPECT_EQ(totalRows(), (QStringList{U("S|[小計]||||||5,950"), U("N"), U("S|[小計]||||||3,200"), U("N"),
                                        U("S|[小計]||||||3,000"), U("N"), U("T|[合計]||||||12,150")}));
    r.finishReport();

    // No grand total asked: none, and the next run starts from zero.
    c.grandTotal = false;
    run(c);
    // Without the total row, the last row is the separator after car 203's subtotal.
    EXPECT_EQ(totalRows().last(), U("N"));
    r.finishReport();
}

TEST_F(OutputRunDb, MinAndMaxStartFromEachGroupsFirstValue)
{
    for (const char* word : {"MIN", "MAX"}) {
        // The car list's amount column with WORD in place of SUM.
        QStringList lines = BuiltInDesignLines();
        bool inside = false;
        // Only the D_Calc_Word line inside the TOLVEX-C section is edited; an entry is tracked
        // from each section header until the next one.
        for (QString& l : lines) {
            if (l.startsWith(U("[")))
                inside = l == U("[REP_TOLVEX-C]");
            else if (inside && l.startsWith(U("D_Calc_Word=")))
                l.replace(U("SUM"), U(word));
        }
        setup.designLines = lines;
        OutputCriteria c = criteria(OutputLayout::Normal, OutputFormat::Car);
        c.pageBreak = false;
        run(c);
        // For MIN the minima are 950, 700 and 800, and the total of 700 is the smallest of all.
        // For MAX they are 1,500, 900 and 1,100. A minimum that started from zero would give 0
        // everywhere.
        EXPECT_EQ(totalRows(), QString::fromLatin1(word) == U("MIN")
                                   ? (QStringList{U("S|[小計]||||||950"), U("N"), U("S|[小計]||||||700"), U("N"),
                                                  U("S|[小計]||||||800"), U("N"), U("T|[合計]||||||700")})
                                   : (QStringList{U("S|[小計]||||||1,500"), U("N"), U("S|[小計]||||||900"), U("N"),
                                                  U("S|[小計]||||||1,100"), U("N"), U("T|[合計]||||||1,500")}));
        r.finishReport();
    }
}

TEST_F(OutputRunDb, AllocationFlagRows)
{
    OutputCriteria c = criteria(OutputLayout::Normal, OutputFormat::CarFlag);
    c.pageBreak = false;
    // The third flag has an empty name, and its rows print as "[]".
    c.flagNames = {U("営業"), U("私用"), QString()};
    run(c);
    // A FLAG1 of "x" counts as unallocated; FLAG1 wins over FLAG2.
    EXPECT_EQ(totalRows(),
              (QStringList{U("S|||||[営業]|1 件|1,000"), U("S|||||[私用]|1 件|1,000"), U("S|||||[未処理]|3 件|3,950"),
                           U("S|||||[小計]|5 件|5,950"), U("N"),
                           U("S|||||[営業]|1 件|700"), U("S|||||[]|1 件|900"), U("S|||||[未処理]|2 件|1,600"),
                           U("S|||||[小計]|4 件|3,200"), U("N"),
                           U("S|||||[営業]|1 件|800"), U("S|||||[未処理]|2 件|2,200"), U("S|||||[小計]|3 件|3,000"),
                           U("N"),
                           U("T|||||[営業]|3 件|2,500"), U("T|||||[私用]|1 件|1,000"), U("T|||||[]|1 件|900"),
                           U("T|||||[未処理]|7 件|7,750"), U("T|||||[合計]|12 件|12,150")}));
    // Rows 0 to 4 are car 101's detail rows, so row 5 is its first flag row. The label carries a
    // leading full-width space and the count is right-aligned.
    const QStringList first = CommaTextSplit(r.rows[5]);
    EXPECT_EQ(first.value(5), U("　[営業]"));
    EXPECT_EQ(first.value(6), U("      1 件"));
    r.finishReport();

    // With a second key only the deepest due key gets flag rows, also when
    // the first key changes.
    c.secondKey = U("UDATE");
    run(c);
    const QStringList rows = totalRows();
    // Car 101 has four distinct dates in the period, car 102 has three and car 203 has two.
    EXPECT_EQ(rows.filter(U("[小計]")).size(), 9); // car and date pairs
    EXPECT_EQ(rows.filter(U("[合計]")).size(), 1);
    r.finishReport();
}

TEST_F(OutputRunDb, FetchedListPreviewsTheFetchedRows)
{
    OutputCriteria c = criteria(OutputLayout::Normal2, OutputFormat::DateEtc);
    c.layout = OutputLayout::Normal2;
    c.fetchedList = true;
    c.fetchStart = kFetched;
    // Car 999 has no records, so any result shows that the fetch time alone selects the rows.
    c.car = {U("999"), QString()}; // the window's own criteria do not apply
    OutputRun run(r, c, setup);
    EXPECT_EQ(run.run(t.db), 3);
    EXPECT_EQ(run.designId(), U("TOLVEX-C"));
    EXPECT_EQ(r.title, U("ETC利用履歴一覧表(取得ﾘｽﾄ)"));
    QStringList prices;
    for (const QString& row : r.rows)
        if (RowKind(row) == U("D"))
            prices << CommaTextSplit(row).value(7).trimmed();
    // The three fetched records are shown in date order (Jan 5, Jan 25, Feb 1), showing PRICEB
    // values 1,200, 950 and 800 rather than their PRICE.
    EXPECT_EQ(prices, (QStringList{U("1,200"), U("950"), U("800")})); // PRICEB in the PRICE column
    r.finishReport();
}

TEST_F(OutputRunDb, MonthSummaryAndARunWithoutRecords)
{
    run(criteria(OutputLayout::Summary, OutputFormat::MonthSum));
    QStringList months;
    for (const QString& row : r.rows)
        if (RowKind(row) == U("D")) {
            // Fields 1 to 3 of each detail row are the month, the amount and the count.
            QStringList f = CommaTextSplit(row).mid(1, 3);
            for (QString& v : f)
                v = v.trimmed();
            months << f.join(U("|"));
        }
    // January is 1000+1000+950+900+900+1100+1100 = 6,950 over 7 records; February is
    // 1500+1500+700+700+800 = 5,200 over 5 records.
    EXPECT_EQ(months, (QStringList{U("2024/01|6,950|7"), U("2024/02|5,200|5")}));
    r.finishReport();

    OutputCriteria none = criteria(OutputLayout::Normal, OutputFormat::Car);
    // A single day with no seeded records.
    none.date1 = none.date2 = QDate(2023, 5, 1);
    EXPECT_EQ(run(none), 0);
    EXPECT_TRUE(r.rows.isEmpty()); // no total row of zeros
    r.finishReport();
}

TEST_F(OutputRunDb, RangeListsPadCodesToTheWidest)
{
    // Card '9' and cars 7 and 1234 are added so that the car list holds codes of one, three and
    // four digits.
    for (const char* sql : {"insert into ENTLIST (ETCCARD,CARNO,GROUPID) values ('9',7,1)",
                            "insert into ENTLIST (ETCCARD,CARNO,GROUPID) values ('9',1234,1)"})
        DbExec(t.db, U(sql));
    const OutputRangeLists l = LoadOutputRangeLists(t.db);
    // The list starts with an empty entry, is in numeric order, and is right-aligned to the four
    // characters of "1234". The cards are the empty entry plus three distinct card numbers.
    EXPECT_EQ(l.cars, (QStringList{QString(), U("   7"), U(" 101"), U(" 102"), U(" 203"), U("1234")}));
    EXPECT_EQ(l.groups, (QStringList{QString(), U("1 営業部"), U("2 配送部")}));
    EXPECT_EQ(l.corps, (QStringList{QString(), U("P1 東日本高速"), U("P2 中日本高速")}));
    EXPECT_EQ(l.cards.size(), 4);
}

// The "-C" report of the fixture on paper: its subtotals and the grand total
// are on the sheets, read back from the PDF.
TEST_F(OutputRunDb, DetailReportPrintedToPdfHoldsItsTotals)
{
    if (QStandardPaths::findExecutable(U("pdftotext")).isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed";
    InstallReportFontSubstitutes();
    QTemporaryDir dir;
    const QString path = dir.filePath(U("c.pdf"));
    // Printing goes to a PDF file in the temporary folder instead of a printer.
    platform::services().printers = std::make_shared<PdfFilePrinter>(path, 600);
    OutputCriteria c = criteria(OutputLayout::Normal, OutputFormat::Car);
    c.pageBreak = false;
    run(c);
    r.printReport();
    r.finishReport();
    // Both the extracted text and the expected strings are NFKC-normalised, so full-width and
    // half-width forms of the same characters compare equal.
    const QString text = Nfkc(RunTool(U("pdftotext"), {U("-enc"), U("UTF-8"), path, U("-")}));
    for (const char* expected : {"[小計]", "5,950", "3,200", "3,000", "[合計]", "12,150"})
        EXPECT_TRUE(text.contains(Nfkc(U(expected)))) << expected << "\n" << text.toStdString();
}
