// Parsing a statement result page of 100 rows, beside the floor of reading
// the same bytes and splitting them into lines.
//
// The page is the result-page fixture of the acquisition tests with its
// rows repeated to 100.
#include "core/fetch/PageParser.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

constexpr int kRows = 100;

// The fixture's valid rows (its row of a date that does not exist is left
// out: the parser drops it) taken in turn until the page holds kRows rows.
QByteArray hundredRowPage()
{
    QFile f(QStringLiteral(TV_PAGE_FIXTURES "/result_p1.html"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray page = f.readAll();
    const qsizetype from = page.indexOf("<TR>\n<TD class=meisaiValue>");
    const qsizetype to = page.indexOf("</TBODY>");
    if (from < 0 || to < from)
        return {};
    QList<QByteArray> rows;
    for (const QByteArray& r : page.mid(from, to - from).split('<')) {
        if (r.startsWith("TR>"))
            rows.append("<" + r);
        else if (!rows.isEmpty())
            rows.last() += "<" + r;
    }
    rows.removeIf([](const QByteArray& r) { return r.contains("2024/02/30"); });
    if (rows.isEmpty())
        return {};
    QByteArray out = page.left(from);
    for (int n = 0; n < kRows; ++n)
        out += rows[n % rows.size()];
    return out + page.mid(to);
}

double gFloorSecondsPerPage = 0;

double secondsSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_ReadAndSplitFloor(benchmark::State& state)
{
    const QByteArray bytes = hundredRowPage();
    if (bytes.isEmpty()) {
        state.SkipWithError("result page fixture missing");
        return;
    }
    qsizetype lines = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const QStringList l = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
        lines = l.size();
        benchmark::DoNotOptimize(lines);
    }
    gFloorSecondsPerPage = secondsSince(t0) / double(state.iterations());
    state.counters["page_bytes"] = double(bytes.size());
    state.counters["lines"] = double(lines);
}

void BM_ParseResultPage(benchmark::State& state)
{
    const QByteArray bytes = hundredRowPage();
    if (bytes.isEmpty()) {
        state.SkipWithError("result page fixture missing");
        return;
    }
    qsizetype rows = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        PageParseState st;
        st.PageHtml = QString::fromUtf8(bytes);
        ParsePage(st);
        rows = st.PageRows.size();
        benchmark::DoNotOptimize(rows);
    }
    const double perPage = secondsSince(t0) / double(state.iterations());
    if (rows != kRows) {
        state.SkipWithError("the page did not give 100 rows");
        return;
    }
    state.counters["rows"] = double(rows);
    state.counters["rows_per_s"] = benchmark::Counter(double(rows) / perPage);
    if (gFloorSecondsPerPage > 0)
        state.counters["x_floor"] = perPage / gFloorSecondsPerPage;
}

} // namespace

BENCHMARK(BM_ReadAndSplitFloor)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ParseResultPage)->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
