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
#include "BenchSupport.h"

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

// Runs PAGEPASS over the page's bytes as often as the benchmark wants; the
// count it returns from its last pass, and the seconds a pass took on
// average. False (the benchmark marked failed) without the fixture.
template <class PagePass>
bool timePasses(benchmark::State& state, PagePass pagePass, qsizetype* count, double* secondsPerPass)
{
    const QByteArray bytes = hundredRowPage();
    if (bytes.isEmpty()) {
        state.SkipWithError("result page fixture missing");
        return false;
    }
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        *count = pagePass(bytes);
        benchmark::DoNotOptimize(*count);
    }
    *secondsPerPass = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count()
                      / double(state.iterations());
    state.counters["page_bytes"] = double(bytes.size());
    return true;
}

void BM_ReadAndSplitFloor(benchmark::State& state)
{
    qsizetype lines = 0;
    const auto split = [](const QByteArray& bytes) { return QString::fromUtf8(bytes).split(QLatin1Char('\n')).size(); };
    if (timePasses(state, split, &lines, &gFloorSecondsPerPage))
        state.counters["lines"] = double(lines);
}

void BM_ParseResultPage(benchmark::State& state)
{
    qsizetype rows = 0;
    double perPage = 0;
    const auto parse = [](const QByteArray& bytes) {
        PageParseState st;
        st.PageHtml = QString::fromUtf8(bytes);
        ParsePage(st);
        return st.PageRows.size();
    };
    if (!timePasses(state, parse, &rows, &perPage))
        return;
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
    return RunBenchmarks(argc, argv);
}
