// What the benchmarks share: a fresh database of the current layout, the
// peak memory of the process, and the main that runs them.
#pragma once

#include "core/database/Database.h"
#include "core/database/SchemaUpgrader.h"
#include "core/masters/DiscountNames.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QUuid>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

// A copy of the blank database brought to the current layout, on its own
// connection; each benchmark fills it in its own constructor.
struct BenchDatabase {
    QTemporaryDir dir;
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

// Runs the benchmarks registered in this program (after the caller made its
// application object).
inline int RunBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
