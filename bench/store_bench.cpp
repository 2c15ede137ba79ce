// Storing a month's fetch in the usage history, timed in turn with its
// floor: a plain prepared insert of the same rows in one transaction.
//
// 20,000 fetched rows (40 cards, 31 days), with road inference on and off,
// over a road master of 1,000 toll gates, 50 roads and 10 companies, with
// 10,000 rows already stored for 16 of the days. Then the storing that a
// signal just after the logout waits for: one login of 150 cards and 25,200
// rows. Every storing and every floor gets a database of its own, built
// first (not timed).
#include "core/fetch/UsageStore.h"
#include "core/database/Database.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <random>

namespace {

constexpr int kCards = 40;
constexpr int kDays = 31;
constexpr int kFetchRows = 20000;
constexpr int kStoredDays = 16;
constexpr int kStoredRows = 10000;
constexpr int kGates = 1000;
constexpr int kRoads = 50;
constexpr int kCorps = 10;
// A service manager commonly waits this long after a termination signal
// before it kills.
constexpr double kPatienceSeconds = 90;

struct Passage {
    int car = 0;
    QString card;
    int udate = 0;
    QString time;
    QString in, out;
    int price = 0;
};

QString cardOf(int c) { return QStringLiteral("1000000000000%1").arg(c, 3, 10, QLatin1Char('0')); }
QString gateName(int g) { return QStringLiteral("ゲート%1").arg(g, 4, 10, QLatin1Char('0')); }

// Rows of every card on the first `days` days, sorted as a fetch delivers them.
QList<Passage> passages(int total, int days, unsigned seed, int cards = kCards)
{
    std::mt19937 rnd(seed);
    std::uniform_int_distribution<int> gate(1, kGates), price(300, 5000);
    const int groups = cards * days;
    QList<Passage> out;
    out.reserve(total);
    int g = 0;
    for (int c = 1; c <= cards; ++c) {
        for (int d = 1; d <= days; ++d, ++g) {
            const int n = total / groups + (g < total % groups ? 1 : 0);
            for (int i = 0; i < n; ++i) {
                Passage p;
                p.car = c;
                p.card = cardOf(c);
                p.udate = 20240500 + d;
                const int minute = 6 * 60 + i * 37;
                p.time = QStringLiteral("%1:%2").arg(minute / 60, 2, 10, QLatin1Char(' ')).arg(minute % 60, 2, 10, QLatin1Char('0'));
                p.in = gateName(gate(rnd));
                p.out = gateName(gate(rnd));
                p.price = price(rnd);
                out.append(p);
            }
        }
    }
    return out;
}

FetchedUsageRow fetchedRow(const Passage& p)
{
    const QString date = QStringLiteral("%1/%2/%3").arg(p.udate / 10000).arg(p.udate / 100 % 100, 2, 10, QLatin1Char('0'))
                             .arg(p.udate % 100, 2, 10, QLatin1Char('0'));
    return {QStringLiteral("%1").arg(p.car, 4, 10, QLatin1Char('0')), p.card, date, p.time, p.in, p.out,
            QString::number(p.price), QStringLiteral("1"), QStringLiteral("普通車"), QString(), date,
            p.time, QString::number(p.price + 200), QStringLiteral("200"), QString(), QString()};
}

const QString kInsert = QStringLiteral(
    "insert into USEHIST (CARNO,ETCCARD,UDATE,UTIME,ICIN,ICOUT,PRICE,CARTYPE,TYPENAME,NOTE,GDATTIM,"
    "UMONTH,NDATE,NTIME,NMONTH,PRICEB,PRICEW,NOTEJ,DRIVER,FLAG1,FLAG2,FLAG3,FLAG4,FLAG5,ROADCD,CORPCD) "
    "values (:CARNO,:ETCCARD,:UDATE,:UTIME,:ICIN,:ICOUT,:PRICE,:CARTYPE,:TYPENAME,:NOTE,:GDATTIM,"
    ":UMONTH,:NDATE,:NTIME,:NMONTH,:PRICEB,:PRICEW,:NOTEJ,:DRIVER,:FLAG1,:FLAG2,:FLAG3,:FLAG4,:FLAG5,"
    ":ROADCD,:CORPCD)");

// The plain insert: every value ready, one prepared statement.
void insertPlain(const QSqlDatabase& db, const QList<Passage>& rows, const QDateTime& at, double driver,
                 const QString& flag)
{
    QSqlQuery q(db);
    if (!q.prepare(kInsert))
        throw DbError(QStringLiteral("prepare"));
    const QString empty = QStringLiteral("");
    for (const Passage& p : rows) {
        const QVariant values[] = {p.car, p.card, p.udate, p.time, p.in, p.out, p.price, QStringLiteral("1"),
                                   QStringLiteral("普通車"), empty, at, p.udate / 100, p.udate, p.time,
                                   p.udate / 100, p.price + 200, 200, empty, driver, flag, empty, empty,
                                   empty, empty, QStringLiteral("R001"), QStringLiteral("C01")};
        for (int i = 0; i < 26; ++i)
            q.bindValue(i, values[i]);
        if (!q.exec())
            throw DbError(QStringLiteral("insert"));
    }
}

// A fresh database with the masters, the card table and the stored rows.
struct BenchDb : BenchDatabase {
    BenchDb()
    {
        DbTransaction tx(db);
        for (int c = 1; c <= kCorps; ++c)
            DbExec(db, QStringLiteral("insert into CORPMAS (CPCODE,CPNAME) values (:C,:N)"),
                   {{QStringLiteral("C"), QStringLiteral("C%1").arg(c, 2, 10, QLatin1Char('0'))},
                    {QStringLiteral("N"), QStringLiteral("道路会社%1").arg(c)}});
        for (int r = 1; r <= kRoads; ++r)
            DbExec(db, QStringLiteral("insert into ROADMAS (RDCODE,RDNAME,RDCORP) values (:C,:N,:P)"),
                   {{QStringLiteral("C"), QStringLiteral("R%1").arg(r, 3, 10, QLatin1Char('0'))},
                    {QStringLiteral("N"), QStringLiteral("路線%1自動車道").arg(r)},
                    {QStringLiteral("P"), QStringLiteral("C%1").arg(r % kCorps + 1, 2, 10, QLatin1Char('0'))}});
        for (int g = 1; g <= kGates; ++g)
            DbExec(db, QStringLiteral("insert into ICMAS (ICCODE,ICNAME,ICROAD) values (:C,:N,:R)"),
                   {{QStringLiteral("C"), QStringLiteral("I%1").arg(g, 4, 10, QLatin1Char('0'))},
                    {QStringLiteral("N"), gateName(g)},
                    {QStringLiteral("R"), QStringLiteral("R%1").arg(g % kRoads + 1, 3, 10, QLatin1Char('0'))}});
        // All but four cards are known, so the new-pairs step adds a few.
        for (int c = 1; c <= kCards - 4; ++c)
            DbExec(db, QStringLiteral("insert into ENTLIST (CARNO,ETCCARD,DRVERID,GROUPID,NOTE) values (:C,:E,:D,0,'')"),
                   {{QStringLiteral("C"), c}, {QStringLiteral("E"), cardOf(c)}, {QStringLiteral("D"), double(c % 7)}});
        insertPlain(db, passages(kStoredRows, kStoredDays, 7), QDateTime(QDate(2024, 5, 20), QTime(8, 0)), 3,
                    QStringLiteral("1"));
        tx.commit();
    }
};

const QDateTime kFetchTime(QDate(2024, 6, 1), QTime(10, 0, 0, 250));

// The floor: the same passages inserted plainly in one transaction.
double PlainInsertSeconds(const QList<Passage>& rows)
{
    BenchDb d;
    const auto t0 = std::chrono::steady_clock::now();
    {
        DbTransaction tx(d.db);
        insertPlain(d.db, rows, WholeSeconds(kFetchTime), 0, QStringLiteral(""));
        tx.commit();
    }
    return SecondsSince(t0);
}

// One storing of the rows; its result in `result`.
double StoreSeconds(const FetchedUsageRows& rows, const UsageStoreOptions& options, UsageStoreResult* result)
{
    BenchDb d;
    UsageStore store(d.db);
    const auto t0 = std::chrono::steady_clock::now();
    *result = store.store(rows, kFetchTime, 20240501, options);
    return SecondsSince(t0);
}

// Argument: road inference on (1) or off (0).
void BM_StoreFetch(benchmark::State& state)
{
    const QList<Passage> passed = passages(kFetchRows, kDays, 11);
    FetchedUsageRows rows;
    for (const Passage& p : passed)
        rows << fetchedRow(p);
    UsageStoreOptions options;
    options.defaultFlag = 1;
    options.inferRoads = state.range(0) != 0;
    UsageStoreResult result;
    TimeAgainstFloor(state, [&] { return PlainInsertSeconds(passed); },
                     [&] { return StoreSeconds(rows, options, &result); });
    state.counters["stored"] = result.stored;
    state.counters["new_pairs"] = double(result.newPairs.size());
    state.counters["peak_rss_MB"] = PeakRssMb();
}

// A signal that comes just after the logout waits for the storing of what
// was read: one login with 150 cards and 25,200 rows, road inference on,
// beside the plain insert of the same rows.
void BM_StoreOneLoginBeforeTheEnd(benchmark::State& state)
{
    constexpr int kLoginCards = 150, kLoginRows = 25200;
    const QList<Passage> passed = passages(kLoginRows, kDays, 13, kLoginCards);
    FetchedUsageRows rows;
    for (const Passage& p : passed)
        rows << fetchedRow(p);
    UsageStoreOptions options;
    options.defaultFlag = 1;
    UsageStoreResult result;
    TimeAgainstFloor(state, [&] { return PlainInsertSeconds(passed); },
                     [&] { return StoreSeconds(rows, options, &result); });
    state.counters["stored"] = result.stored;
    state.counters["patience_s"] = kPatienceSeconds;
}

} // namespace

// Argument: road inference on (1) or off (0).
BENCHMARK(BM_StoreFetch)->Apply(AgainstFloor)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreOneLoginBeforeTheEnd)->Apply(AgainstFloor)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return RunBenchmarks(argc, argv,
                         {{"BM_StoreFetch/1", "storing 20,000 rows (roads inferred) against the plain insert", 1.5},
                          {"BM_StoreFetch/0", "storing 20,000 rows (no road inference) against the plain insert", 1.5},
                          // What binds it is the time a service manager waits.
                          {"BM_StoreOneLoginBeforeTheEnd",
                           "storing one login's 25,200 rows after a signal, against a service manager's patience", 0,
                           kPatienceSeconds}});
}
