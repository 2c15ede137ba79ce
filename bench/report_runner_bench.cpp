// A 100,000-row usage-history report (the car list design) made by the
// report runner and rendered to PDF, each timed in turn with its floor:
// building the row buffer against just walking the same query (its fields
// read as text), and rendering against drawing the same texts straight with
// QPainter.
#include "core/database/Database.h"
#include "core/database/SchemaUpgrader.h"
#include "core/masters/DiscountNames.h"
#include "core/reports/design/BuiltInDesigns.h"
#include "core/reports/engine/PdfPrinter.h"
#include "core/reports/engine/ReportFonts.h"
#include "core/reports/runner/ReportRunner.h"
#include "core/reports/runner/RowValues.h"
#include "core/reports/runner/RunnerSql.h"
#include "core/text/CsvUtil.h"
#include "platform/Platform.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUuid>
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace {

// Usage rows inserted before any benchmark runs.
constexpr int kRows = 100000;
// Rows cycle over 40 cars, so each car gets 2,500 rows.
constexpr int kCars = 40;
// Layout units scale by 600 / 96 = 6.25 device pixels.
constexpr int kDpi = 600;

// Extends the upgraded blank database with kRows usage rows, inserted through one prepared
// statement.
struct BenchDb : BenchDatabase {
    BenchDb()
    {
        // All rows go in one transaction, committed once after the loop.
        DbTransaction tx(db);
        DbStatement insert(db, QStringLiteral("insert into USEHIST (CARNO, ETCCARD, UDATE, UTIME, ICIN, ICOUT, PRICE, "
                                              "CARTYPE, TYPENAME, NOTE) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        // Row i gets car 1000 + i%40, card suffix i%40 padded to four digits, time (i%24):(i%60)
        // and price 100*(i%50+1). For i=45 that is car 1005, suffix 0005, time 21:45 and price
        // 4,600.
        for (int i = 0; i < kRows; ++i)
            insert.runValues({1000 + i % kCars, QStringLiteral("1234-5678-9012-%1").arg(i % kCars, 4, 10, QLatin1Char('0')),
                              20240101 + i % 28, QStringLiteral("%1:%2").arg(i % 24, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0')),
                              i % 2 ? QStringLiteral("東京") : QStringLiteral("横浜町田"),
                              i % 3 ? QStringLiteral("名古屋") : QStringLiteral("大阪"), 100 * (i % 50 + 1),
                              QString::number(i % 5 + 1), QStringLiteral("普通車"), QString()});
        tx.commit();
    }
};

// Set in main before anything runs; every benchmark and floor reads through these.
BenchDb* gDb = nullptr;
reports::ReportRunner* gRunner = nullptr;

QString Query()
{
    // One query text serves both floor and subject, so they walk the same rows in the same order.
    return QStringLiteral("select H.* from USEHIST H ") + reports::MakeWhere({})
        + QStringLiteral("Order By H.CARNO,H.UDATE,H.UTIME");
}

// The floor: the same query walked, every field of the design read as text.
double WalkQuery()
{
    static const QStringList fields{QStringLiteral("CARNO"), QStringLiteral("ETCCARD"), QStringLiteral("UDATE"),
                                    QStringLiteral("UTIME"), QStringLiteral("ICIN"), QStringLiteral("ICOUT"),
                                    QStringLiteral("PRICE"), QStringLiteral("CARTYPE"), QStringLiteral("TYPENAME"),
                                    QStringLiteral("NOTE")};
    const auto t0 = std::chrono::steady_clock::now();
    qint64 chars = 0;
    QSqlQuery q = DbExec(gDb->db, Query());
    QList<int> at;
    // Field positions are found once, before the loop, so each row is read by index.
    for (const QString& f : fields)
        at << q.record().indexOf(f);
    while (q.next())
        for (int i : at)
            chars += q.value(i).toString().size();
    // Keeps the summed length live, so the reads cannot be optimised away.
    benchmark::DoNotOptimize(chars);
    return SecondsSince(t0);
}

// The row buffer of the car list, made by the report runner.
double BuildRowBuffer()
{
    using namespace reports;
    // Preparation, column building and the query walk are all inside the timed span.
    const auto t0 = std::chrono::steady_clock::now();
    ReportRunner& r = *gRunner;
    r.prepareReport(QStringLiteral("TOLVEX-C"), QString(), BuiltInDesignLines(), false);
    r.keyFields = {QStringLiteral("CARNO")};
    r.sortKeys = {MakeSortKey(QStringLiteral("H.CARNO"), QStringLiteral("1"), 1, true, false)};
    r.makeOrderBy();
    r.buildColumns();
    // The three callbacks emit subtotals, add each detail row and emit the grand total; keyFields
    // and sortKeys above set them per car number.
    WalkReportQuery(r, gDb->db, Query(), {},
                    {[&r] { EmitSubtotals(r); }, [&r](const FieldLookup& f) { AddDetailRow(r, f); },
                     [&r] { EmitGrandTotal(r, true); }});
    return SecondsSince(t0);
}

void BM_BuildRowBuffer(benchmark::State& state)
{
    TimeAgainstFloor(state, WalkQuery, BuildRowBuffer);
    // The counter reports the buffer left by the last build.
    state.counters["rows"] = double(gRunner->rows.size());
}

// The floor: every page's texts drawn straight at their cells.
double DrawTexts()
{
    using namespace reports;
    ReportRunner& r = *gRunner;
    QTemporaryDir dir;
    // Cells Lt_F1, Lt_F2 and so on are collected up to the first missing number, so a gap ends the
    // list.
    const QList<ReportItem*> cells = [&r] {
        QList<ReportItem*> out;
        for (int n = 1; ReportNode* item = r.page().findChild(QStringLiteral("Lt_F%1").arg(n)); ++n)
            out << static_cast<ReportItem*>(item);
        return out;
    }();
    const GridBand& grid = r.detailGrid();
    const int cellsPerPage = r.cells();
    // Integer division gives every row the same height, for example 600 units over 60 rows is 10.
    const int rowHeight = grid.height() / grid.rowCount();
    const auto t0 = std::chrono::steady_clock::now();
    QPdfWriter writer(dir.filePath(QStringLiteral("floor.pdf")));
    writer.setResolution(kDpi);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    QPainter p(&writer);
    const double s = kDpi / 96.0;
    const QFont font = cells.value(0) ? cells[0]->font() : QFont();
    // Each page takes cellsPerPage buffered rows and the last takes what remains: 100 rows at 40
    // per page start pages at 0, 40 and 80.
    for (int first = 0; first < r.rows.size(); first += cellsPerPage) {
        if (first)
            writer.newPage();
        p.setFont(font);
        for (int row = 0; row < cellsPerPage && first + row < r.rows.size(); ++row) {
            // Each buffered row is comma text. Field 0 is skipped and field c+1 goes to cell c;
            // value() gives an empty string past the end.
            const QStringList f = CommaTextSplit(r.rows[first + row]);
            const int top = grid.top() + row * rowHeight;
            for (int c = 0; c < cells.size(); ++c) {
                const QRect box(int((grid.left() + cells[c]->left()) * s), int(top * s), int(cells[c]->width() * s),
                                int(rowHeight * s));
                p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, f.value(c + 1));
                p.drawLine(box.bottomLeft(), box.bottomRight());
            }
        }
    }
    p.end();
    return SecondsSince(t0);
}

// The row buffer printed by the runner into a PDF.
double RenderReport()
{
    QTemporaryDir dir;
    const auto saved = platform::services().printers;
    platform::services().printers =
        std::make_shared<reports::PdfFilePrinter>(dir.filePath(QStringLiteral("runner.pdf")), kDpi);
    const auto t0 = std::chrono::steady_clock::now();
    // printReport draws the buffer from the latest BuildRowBuffer, which main runs before any
    // rendering.
    gRunner->printReport();
    const double seconds = SecondsSince(t0);
    platform::services().printers = saved;
    return seconds;
}

void BM_RenderReport(benchmark::State& state)
{
    TimeAgainstFloor(state, DrawTexts, RenderReport);
    state.counters["pages"] = double(gRunner->pageCount());
}

} // namespace

// One iteration per repetition for each benchmark, since each iteration covers all 100,000 rows
// twice.
BENCHMARK(BM_BuildRowBuffer)->Apply(AgainstFloor)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderReport)->Apply(AgainstFloor)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    reports::InstallReportFontSubstitutes();
    // The database and runner live on main's stack for the whole run, and the globals below point
    // at them.
    BenchDb db;
    reports::ReportRunner runner;
    gDb = &db;
    gRunner = &runner;
    // The rendering draws the row buffer: made once before anything runs.
    BuildRowBuffer();
    // Both figures may take at most 1.5 times their floors.
    const int status = RunBenchmarks(argc, argv,
                                     {{"BM_BuildRowBuffer", "report rows (100,000) against walking their query", 1.5},
                                      {"BM_RenderReport", "report rendering against drawing its texts straight", 1.5}});
    // The peak covers the whole process, including the 100,000-row insert and every benchmark.
    std::printf("peak memory %.1f MiB\n", PeakRssMb());
    return status;
}
