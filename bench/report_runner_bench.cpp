// A 100,000-row usage-history report (the car list design) made by the
// report runner and rendered to PDF, each beside a floor measured in the
// same run: building the row buffer against just walking the same query,
// and rendering against drawing the same texts straight with QPainter.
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

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

constexpr int kRows = 100000;
constexpr int kCars = 40;
constexpr int kDpi = 600;

double Since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

struct BenchDb : BenchDatabase {
    BenchDb()
    {
        DbTransaction tx(db);
        DbStatement insert(db, QStringLiteral("insert into USEHIST (CARNO, ETCCARD, UDATE, UTIME, ICIN, ICOUT, PRICE, "
                                              "CARTYPE, TYPENAME, NOTE) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        for (int i = 0; i < kRows; ++i)
            insert.runValues({1000 + i % kCars, QStringLiteral("1234-5678-9012-%1").arg(i % kCars, 4, 10, QLatin1Char('0')),
                              20240101 + i % 28, QStringLiteral("%1:%2").arg(i % 24, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0')),
                              i % 2 ? QStringLiteral("東京") : QStringLiteral("横浜町田"),
                              i % 3 ? QStringLiteral("名古屋") : QStringLiteral("大阪"), 100 * (i % 50 + 1),
                              QString::number(i % 5 + 1), QStringLiteral("普通車"), QString()});
        tx.commit();
    }
};

BenchDb* gDb = nullptr;
reports::ReportRunner* gRunner = nullptr;
// The walk and the build keep their best of three runs, so that a cold
// cache or a busy machine weighs on neither.
double gWalkSeconds = 1e9, gBuildSeconds = 1e9, gDrawSeconds = 0, gRenderSeconds = 0;

QString Query()
{
    return QStringLiteral("select H.* from USEHIST H ") + reports::MakeWhere({})
        + QStringLiteral("Order By H.CARNO,H.UDATE,H.UTIME");
}

// Floor (a): the same query walked, every field of the design read as text.
void BM_WalkQueryFloor(benchmark::State& state)
{
    const QStringList fields{QStringLiteral("CARNO"), QStringLiteral("ETCCARD"), QStringLiteral("UDATE"),
                             QStringLiteral("UTIME"), QStringLiteral("ICIN"), QStringLiteral("ICOUT"),
                             QStringLiteral("PRICE"), QStringLiteral("CARTYPE"), QStringLiteral("TYPENAME"),
                             QStringLiteral("NOTE")};
    qint64 chars = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        QSqlQuery q = DbExec(gDb->db, Query());
        QList<int> at;
        for (const QString& f : fields)
            at << q.record().indexOf(f);
        while (q.next())
            for (int i : at)
                chars += q.value(i).toString().size();
        gWalkSeconds = std::min(gWalkSeconds, Since(t0));
    }
    benchmark::DoNotOptimize(chars);
    state.counters["rows_per_s"] = benchmark::Counter(kRows / gWalkSeconds);
}

void BM_BuildRowBuffer(benchmark::State& state)
{
    using namespace reports;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        ReportRunner& r = *gRunner;
        r.prepareReport(QStringLiteral("TOLVEX-C"), QString(), BuiltInDesignLines(), false);
        r.keyFields = {QStringLiteral("CARNO")};
        r.sortKeys = {MakeSortKey(QStringLiteral("H.CARNO"), QStringLiteral("1"), 1, true, false)};
        r.makeOrderBy();
        r.buildColumns();
        WalkReportQuery(r, gDb->db, Query(), {},
                        {[&r] { EmitSubtotals(r); }, [&r](const FieldLookup& f) { AddDetailRow(r, f); },
                         [&r] { EmitGrandTotal(r, true); }});
        gBuildSeconds = std::min(gBuildSeconds, Since(t0));
    }
    state.counters["rows"] = double(gRunner->rows.size());
    state.counters["pages"] = double(gRunner->pageCount());
    if (gWalkSeconds < 1e9)
        state.counters["x_floor"] = gBuildSeconds / gWalkSeconds;
}

// Floor (b): every page's texts drawn straight at their cells.
void BM_DrawTextsFloor(benchmark::State& state)
{
    using namespace reports;
    ReportRunner& r = *gRunner;
    QTemporaryDir dir;
    const QList<ReportItem*> cells = [&r] {
        QList<ReportItem*> out;
        for (int n = 1; ReportNode* item = r.page().findChild(QStringLiteral("Lt_F%1").arg(n)); ++n)
            out << static_cast<ReportItem*>(item);
        return out;
    }();
    const GridBand& grid = r.detailGrid();
    const int cellsPerPage = r.cells();
    const int rowHeight = grid.height() / grid.rowCount();
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        QPdfWriter writer(dir.filePath(QStringLiteral("floor.pdf")));
        writer.setResolution(kDpi);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        QPainter p(&writer);
        const double s = kDpi / 96.0;
        const QFont font = cells.value(0) ? cells[0]->font() : QFont();
        for (int first = 0; first < r.rows.size(); first += cellsPerPage) {
            if (first)
                writer.newPage();
            p.setFont(font);
            for (int row = 0; row < cellsPerPage && first + row < r.rows.size(); ++row) {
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
        gDrawSeconds = Since(t0);
    }
    state.counters["pages_per_s"] = benchmark::Counter(r.pageCount() / gDrawSeconds);
}

void BM_RenderReport(benchmark::State& state)
{
    QTemporaryDir dir;
    for (auto _ : state) {
        const auto saved = platform::services().printers;
        platform::services().printers =
            std::make_shared<reports::PdfFilePrinter>(dir.filePath(QStringLiteral("runner.pdf")), kDpi);
        const auto t0 = std::chrono::steady_clock::now();
        gRunner->printReport();
        gRenderSeconds = Since(t0);
        platform::services().printers = saved;
    }
    state.counters["pages_per_s"] = benchmark::Counter(gRunner->pageCount() / gRenderSeconds);
    if (gDrawSeconds > 0)
        state.counters["x_floor"] = gRenderSeconds / gDrawSeconds;
}

} // namespace

BENCHMARK(BM_WalkQueryFloor)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BuildRowBuffer)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DrawTextsFloor)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderReport)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    reports::InstallReportFontSubstitutes();
    BenchDb db;
    reports::ReportRunner runner;
    gDb = &db;
    gRunner = &runner;
    RunBenchmarks(argc, argv);
    std::printf("build %.2fs / walk %.2fs = %.2fx; render %.2fs / draw %.2fs = %.2fx (target 1.5x each)\n",
                gBuildSeconds, gWalkSeconds, gBuildSeconds / gWalkSeconds, gRenderSeconds,
                gDrawSeconds, gDrawSeconds > 0 ? gRenderSeconds / gDrawSeconds : 0.0);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory %.1f MiB\n", usage.ru_maxrss / 1024.0);
    return 0;
}
