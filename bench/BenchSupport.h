// What the benchmarks share: a fresh database of the current layout, the
// peak memory of the process, a figure timed against its floor, and the
// main that runs them.
//
// A figure and its floor are timed in turn within each repetition, so that
// both meet the same machine: a busy moment or a cold start weighs on the
// two alike. Every figure is the median of kRepetitions repetitions on both
// sides; the main prints each median beside its floor's and the ratio of
// the two, with a line starting "REGRESSION" when the ratio exceeds its
// limit (the status is then 1).
#pragma once

#include "core/database/Database.h"
#include "core/database/SchemaUpgrader.h"
#include "core/masters/DiscountNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QUuid>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include <sys/resource.h>

// Repetitions of every figure and of its floor.
constexpr int kRepetitions = 7;

// The settings of a benchmark that times a figure against its floor (see
// TimeAgainstFloor): BENCHMARK(f)->Apply(AgainstFloor). Its own time is the
// figure's; only its medians and the like are reported.
inline void AgainstFloor(benchmark::internal::Benchmark* b)
{
    b->Repetitions(kRepetitions)->ReportAggregatesOnly(true)->UseManualTime();
}

// One iteration of a benchmark registered by AgainstFloor: `floor` and
// `subject` each do their work once and return the seconds it took (their
// setting up left out), in turn, the floor first in every other iteration.
// The subject's seconds are the iteration's time, the floor's go to the
// counter "floor_s".
template <class Floor, class Subject>
void TimeAgainstFloor(benchmark::State& state, Floor floor, Subject subject)
{
    double floorSeconds = 0;
    bool floorFirst = true;
    for (auto _ : state) {
        double f, s;
        if (floorFirst) {
            f = floor();
            s = subject();
        } else {
            s = subject();
            f = floor();
        }
        floorFirst = !floorFirst;
        floorSeconds += f;
        state.SetIterationTime(s);
    }
    state.counters["floor_s"] = benchmark::Counter(floorSeconds, benchmark::Counter::kAvgIterations);
}

// Seconds since t0.
inline double SecondsSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Where the benchmark databases live: in memory when the system offers it,
// so that the disk's flushes, shared with whatever else runs, do not swamp
// the work being measured (a figure and its floor commit alike).
inline QString BenchFolderTemplate()
{
    const QString shm = QStringLiteral("/dev/shm");
    return QFileInfo(shm).isDir() && QFileInfo(shm).isWritable() ? shm + QStringLiteral("/tolvex-bench-XXXXXX")
                                                                  : QString();
}

// A copy of the blank database brought to the current layout, on its own
// connection; each benchmark fills it in its own constructor.
struct BenchDatabase {
    QTemporaryDir dir = BenchFolderTemplate().isEmpty() ? QTemporaryDir() : QTemporaryDir(BenchFolderTemplate());
    QString connection = QStringLiteral("bench-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QSqlDatabase db;

    BenchDatabase()
    {
        const QString path = dir.path() + QStringLiteral("/TOLVEXDT.FDB");
        QFile::copy(QStringLiteral(TV_BLANK_DB), path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        QDir().mkpath(dir.path() + QStringLiteral("/data"));
        db = OpenFirebird(connection, path, QStringLiteral("SYSDBA"), QStringLiteral("plumtoast"));
        DiscountNameList names(dir.path());
        SchemaUpgrader(db, dir.path() + QStringLiteral("/data"), dir.path(), QStringLiteral("TOLVEX"), names)
            .UpgradeDatabase();
    }
    ~BenchDatabase()
    {
        db = QSqlDatabase();
        CloseFirebird(connection);
    }
    BenchDatabase(const BenchDatabase&) = delete;
    BenchDatabase& operator=(const BenchDatabase&) = delete;
};

// The largest resident size the process reached, in MiB.
inline double PeakRssMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

// A figure held against its floor: the benchmark (function name, then "/"
// and its argument if it has one), how the line names it, the largest ratio
// allowed and, for a figure that a limit of time binds instead, the largest
// time allowed in seconds (0: none).
struct FloorComparison {
    const char* benchmark;
    const char* what;
    double limit;
    double maxSeconds = 0;
};

// The console output, keeping the medians of every benchmark's time and
// floor (in seconds).
class MedianReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, std::pair<double, double>> medians;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Aggregate || r.aggregate_name != "median" || r.error_occurred)
                continue;
            std::string name = r.run_name.function_name;
            if (!r.run_name.args.empty())
                name += "/" + r.run_name.args;
            const auto floor = r.counters.find("floor_s");
            medians[name] = {r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit),
                             floor == r.counters.end() ? 0.0 : double(floor->second)};
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

inline std::string BenchSeconds(double s)
{
    char text[32];
    if (s >= 1)
        std::snprintf(text, sizeof text, "%.3f s", s);
    else if (s >= 1e-3)
        std::snprintf(text, sizeof text, "%.2f ms", s * 1e3);
    else
        std::snprintf(text, sizeof text, "%.1f us", s * 1e6);
    return text;
}

// Runs the benchmarks registered in this program (after the caller made its
// application object), then prints every comparison. The status is 1 when a
// ratio exceeds its limit.
inline int RunBenchmarks(int argc, char** argv, std::initializer_list<FloorComparison> comparisons = {})
{
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    int status = 0;
    std::printf("\nMedians of %d repetitions, each figure timed in turn with its floor:\n", kRepetitions);
    for (const FloorComparison& c : comparisons) {
        const auto m = reporter.medians.find(c.benchmark);
        if (m == reporter.medians.end() || m->second.second <= 0) {
            std::printf("%s: not measured in this run\n", c.what);
            continue;
        }
        const auto [figure, floor] = m->second;
        const double ratio = figure / floor;
        if (c.maxSeconds > 0) {
            std::printf("%s: %s beside its floor %s: %.2fx (limit %s)\n", c.what, BenchSeconds(figure).c_str(),
                        BenchSeconds(floor).c_str(), ratio, BenchSeconds(c.maxSeconds).c_str());
            if (figure > c.maxSeconds) {
                std::printf("REGRESSION: %s takes %s, above its limit of %s\n", c.what, BenchSeconds(figure).c_str(),
                            BenchSeconds(c.maxSeconds).c_str());
                status = 1;
            }
            continue;
        }
        std::printf("%s: %s beside its floor %s: %.2fx (limit %.1fx)\n", c.what, BenchSeconds(figure).c_str(),
                    BenchSeconds(floor).c_str(), ratio, c.limit);
        if (ratio > c.limit) {
            std::printf("REGRESSION: %s takes %.2fx its floor, above its limit of %.1fx\n", c.what, ratio, c.limit);
            status = 1;
        }
    }
    std::fflush(stdout);
    return status;
}
