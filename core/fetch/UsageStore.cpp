/*
 * Writes fetched usage rows into USEHIST inside one transaction, replacing the stored rows of each
 * vehicle, card and day it meets and carrying their old driver and flags over to the new rows by
 * exit time. store() reads the text column lengths once, opens the transaction, then builds a Run
 * that holds the prepared statements and the lookup maps for that one storing. After the rows it
 * registers, in ENTLIST, the vehicle and card pairs written with this fetch time that have no
 * entry yet. An optional RoadInference is told of every deleted day and inserted row, and any
 * DbError leaves store() with the usage failure text put in front.
 */
#include "core/fetch/UsageStore.h"

#include "core/database/Database.h"
#include "core/fetch/RoadInference.h"
#include "core/text/Sjis.h"
#include "core/text/Strings.h"

#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <optional>

namespace {

// The text columns whose values come from the page, cut to fit.
enum TextColumn { cEtcCard, cUtime, cIcIn, cIcOut, cCarType, cTypeName, cNote, cNtime, cNoteJ,
                  // The order must match TextColumn, as readColumnLengths() reads lengths in this
                  // order and fit() indexes them by the enum value.
                  cFlag, cRoad, cCorp, cTextColumnCount };
const char* const kTextColumnNames[cTextColumnCount] = {
    "ETCCARD", "UTIME", "ICIN", "ICOUT", "CARTYPE", "TYPENAME", "NOTE", "NTIME", "NOTEJ",
    "FLAG1", "ROADCD", "CORPCD"};

// store() binds these parameters by position (0 is CARNO through 25 CORPCD), so a change to this
// column order must move the bindValue indices with it.
const QString kInsertSql = QStringLiteral(
    "insert into USEHIST (CARNO,ETCCARD,UDATE,UTIME,ICIN,ICOUT,PRICE,CARTYPE,TYPENAME,NOTE,GDATTIM,"
    "UMONTH,NDATE,NTIME,NMONTH,PRICEB,PRICEW,NOTEJ,DRIVER,FLAG1,FLAG2,FLAG3,FLAG4,FLAG5,ROADCD,CORPCD) "
    "values (:CARNO,:ETCCARD,:UDATE,:UTIME,:ICIN,:ICOUT,:PRICE,:CARTYPE,:TYPENAME,:NOTE,:GDATTIM,"
    ":UMONTH,:NDATE,:NTIME,:NMONTH,:PRICEB,:PRICEW,:NOTEJ,:DRIVER,:FLAG1,:FLAG2,:FLAG3,:FLAG4,:FLAG5,"
    ":ROADCD,:CORPCD)");
// Bound by position as CARNO, UDATE, ETCCARD; saveAndDeleteDay reads UTIME at 0, DRIVER at 1 and
// FLAG1 to FLAG5 at 2 to 6.
const QString kSelectDaySql = QStringLiteral(
    "select UTIME,DRIVER,FLAG1,FLAG2,FLAG3,FLAG4,FLAG5 from USEHIST "
    "where (CARNO=:CARNO) and (UDATE=:UDATE) and (ETCCARD=:ETCCARD)");
const QString kDeleteDaySql = QStringLiteral(
    "delete from USEHIST where (CARNO=:CARNO) and (UDATE=:UDATE) and (ETCCARD=:ETCCARD)");
const QString kEntDriversSql = QStringLiteral(
    "select CARNO,ETCCARD,DRVERID from ENTLIST order by CARNO,ETCCARD");
// The left join gives a null E.NOTE both for pairs with no ENTLIST row and for rows whose NOTE is
// null, which is why each candidate is checked again with kPairExistsSql.
const QString kNewPairsSql = QStringLiteral(
    "select U.CARNO,U.ETCCARD,E.NOTE from USEHIST U left join ENTLIST E on (U.CARNO=E.CARNO) "
    "and (U.ETCCARD=E.ETCCARD) where (U.GDATTIM=:GDATTIM) and (E.NOTE is null) "
    "group by U.CARNO,U.ETCCARD,E.NOTE");
const QString kPairExistsSql = QStringLiteral(
    "select CARNO,ETCCARD from ENTLIST where (CARNO=:CARNO) and (ETCCARD=:ETCCARD)");
const QString kPairInsertSql = QStringLiteral(
    "insert into ENTLIST (CARNO,ETCCARD,DRVERID,GROUPID,NOTE) values (:CARNO,:ETCCARD,:DRVERID,:GROUPID,:NOTE)");

// An empty text that binds as '' and not as NULL.
QString nonNull(const QString& s)
{
    // A null QString would bind as SQL NULL; this turns it into a non-null empty text.
    return s.isNull() ? QString(QLatin1String("")) : s;
}

int intOrZero(const QString& s)
{
    bool ok = false;
    // Text that still does not convert after KeepNumeric gives 0, and a 0 vehicle or date makes
    // store() skip the row.
    const int v = KeepNumeric(s).toInt(&ok);
    return ok ? v : 0;
}

// " 9:05" for "09:05": the stored time has a blank for the hour's zero.
QString timeText(const QString& s)
{
    // Only a five-character text with a leading zero changes; "10:30" and " 9:05" come back as
    // they are.
    if (s.size() == 5 && s[0] == QLatin1Char('0'))
        return QLatin1Char(' ') + s.mid(1);
    return s;
}

// "12_0000111122223333": how drivers and carried-over rows are found.
QString carCardKey(int carNo, const QString& card)
{
    // The card is upper-cased, so "abc" and "ABC" share a key; the vehicle goes in as a number, so
    // "0012" gives "12_...".
    return QString::number(carNo) + QLatin1Char('_') + card.toUpper();
}

QString dayKey(int carNo, const QString& card, int udate)
{
    // Carry keys add a further "_" and the trimmed exit time after this.
    return carCardKey(carNo, card) + QLatin1Char('_') + QString::number(udate);
}

struct Carry {
    double driver = 0;
    QString flags; // five characters
};

} // namespace

// Drops the milliseconds, so the value bound as GDATTIM on insert equals the one later compared in
// kNewPairsSql; an invalid time is passed through.
QDateTime WholeSeconds(const QDateTime& t)
{
    if (!t.isValid())
        return t;
    QDateTime w = t;
    w.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
    return w;
}

QString DefaultFlagsText(int defaultFlag)
{
    // A defaultFlag of 2 gives " 1   "; any value outside 1 to 3 leaves five blanks.
    QString flags(5, QLatin1Char(' '));
    if (defaultFlag >= 1 && defaultFlag <= 3)
        flags[defaultFlag - 1] = QLatin1Char('1');
    return flags;
}

QString UsageStoreFailedText()
{
    return QStringLiteral("利用ﾃﾞｰﾀの登録に失敗しました。");
}

// The prepared statements and lists of one storing. Made after its
// transaction begins, so that every statement runs inside it.
struct UsageStore::Run {
    QSqlQuery insert, selectDay, deleteDay;
    QHash<QString, double> entDrivers;   // CARNO_ETCCARD -> DRVERID
    QHash<QString, Carry> carry;         // CARNO_ETCCARD_UDATE_UTIME -> driver, flags
    QSet<QString> doneDays;              // CARNO_ETCCARD_UDATE

    QSqlDatabase db;

    // Preparing in the constructor means a bad statement throws DbError, with its SQL after a
    // "\r", before any row is touched.
    explicit Run(const QSqlDatabase& d) : insert(d), selectDay(d), deleteDay(d), db(d)
    {
        prepare(insert, kInsertSql);
        prepare(selectDay, kSelectDaySql);
        prepare(deleteDay, kDeleteDaySql);
    }
    void prepare(QSqlQuery& q, const QString& sql) const
    {
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            throw DbError(DbFailureText(db, q.lastError()) + QStringLiteral("\r") + sql);
    }
    void exec(QSqlQuery& q) const
    {
        if (!q.exec())
            throw DbError(DbFailureText(db, q.lastError()) + QStringLiteral("\r") + q.lastQuery());
    }
};

UsageStore::UsageStore(QSqlDatabase db)
    : db_(std::move(db))
{
}

void UsageStore::readColumnLengths()
{
    // The lengths are read once and kept for the life of this store.
    if (!lengths_.isEmpty())
        return;
    QList<int> l;
    for (int i = 0; i < cTextColumnCount; ++i)
        l.append(DbColumnLength(db_, QStringLiteral("USEHIST"), QString::fromLatin1(kTextColumnNames[i])));
    lengths_ = l;
}

UsageStoreResult UsageStore::store(const FetchedUsageRows& rows, const QDateTime& fetchStartTime, int startDate,
                                   const UsageStoreOptions& options, const Progress& progress)
{
    UsageStoreResult result;
    result.fetchTime = WholeSeconds(fetchStartTime);
    try {
        readColumnLengths();
        // A value longer than its column is cut to that many Windows-31J
        // bytes (which always fit as many characters) instead of failing
        // the whole fetch.
        const QList<int>& len = lengths_;
        // A text of at most n/2 characters cannot pass n bytes, since each character takes at most
        // two bytes, so the byte count is skipped; n of 0 or less means no cut.
        auto fit = [&](int column, const QString& s) {
            const int n = len[column];
            if (n <= 0 || s.size() <= n / 2 || SjisByteLen(s) <= n)
                return nonNull(s);
            return nonNull(SjisLeft(s, n));
        };

        // The Run is built inside this scope so its statements run in this transaction.
        DbTransaction tx(db_);
        {
            Run run(db_);
            std::optional<RoadInference> roads;
            if (options.inferRoads)
                roads.emplace(db_);

            {
                QSqlQuery q = DbExec(db_, kEntDriversSql);
                while (q.next()) {
                    const QString key = q.value(0).toString() + QLatin1Char('_') + q.value(1).toString().toUpper();
                    // The first of duplicate rows counts.
                    if (!run.entDrivers.contains(key))
                        run.entDrivers.insert(key, q.value(2).toDouble());
                }
            }
            const QString defaultFlags = DefaultFlagsText(options.defaultFlag);
            // When both drivers and flags are taken afresh, the old rows are never read back, as
            // nothing of them would be used.
            const bool remember = !(options.driversAfresh && options.flagsAfresh);

            // The old rows of the day are read before the delete, as their driver and flags are
            // gone once it runs.
            auto saveAndDeleteDay = [&](int car, const QString& card, int date) {
                // Every replaced day's rows stay remembered for the whole
                // storing: a day that recurs later in the list still finds
                // its own rows, as the keys name vehicle, card, day and time.
                if (remember) {
                    run.selectDay.bindValue(0, car);
                    run.selectDay.bindValue(1, date);
                    run.selectDay.bindValue(2, card);
                    run.exec(run.selectDay);
                    const QString prefix = dayKey(car, card, date) + QLatin1Char('_');
                    while (run.selectDay.next()) {
                        // The time is trimmed so " 9:05" stored matches " 9:05" fitted from
                        // "09:05"; when a time appears twice, the first row read is kept.
                        const QString key = prefix + TrimBoth(run.selectDay.value(0).toString());
                        if (run.carry.contains(key))
                            continue;
                        Carry c;
                        c.driver = run.selectDay.value(1).toDouble();
                        for (int f = 0; f < 5; ++f)
                            c.flags += PadLeftUpper(run.selectDay.value(2 + f).toString(), 1);
                        run.carry.insert(key, c);
                    }
                    run.selectDay.finish();
                }
                run.deleteDay.bindValue(0, car);
                run.deleteDay.bindValue(1, date);
                run.deleteDay.bindValue(2, card);
                run.exec(run.deleteDay);
                if (roads)
                    roads->HistoryDeleted(date);
            };

            bool first = true;
            QString prevCar, prevCard, prevDate;
            double entryDriver = 0;
            const QString empty = QStringLiteral("");

            for (const FetchedUsageRow& row : rows) {
                const int carNo = intOrZero(row.vehicleNo);
                const QString card = fit(cEtcCard, row.cardNo);
                const QString dateDigits = KeepNumeric(row.exitDate);
                const int udate = intOrZero(row.exitDate);

                // A new group starts on a change of the raw vehicle, card or date digits; doneDays
                // keeps a day that recurs later from being deleted again, which would remove the
                // rows this run has already inserted for it.
                if (first || row.vehicleNo != prevCar || row.cardNo != prevCard || dateDigits != prevDate) {
                    first = false;
                    // A row without a vehicle, card or date deletes nothing, yet it still resets
                    // the group and its driver.
                    if (carNo > 0 && !card.isEmpty() && udate > 0) {
                        const QString key = dayKey(carNo, card, udate);
                        if (!run.doneDays.contains(key)) {
                            saveAndDeleteDay(carNo, card, udate);
                            run.doneDays.insert(key);
                        }
                    }
                    prevCar = row.vehicleNo;
                    prevCard = row.cardNo;
                    prevDate = dateDigits;
                    // By the vehicle's number, so that "0012" finds CARNO 12.
                    entryDriver = run.entDrivers.value(carCardKey(carNo, card), 0.0);
                }
                // Such rows are not counted or stored.
                if (carNo <= 0 || card.isEmpty() || udate <= 0)
                    continue;

                // stored counts only rows that go on to the insert, and progress sees that running
                // count.
                ++result.stored;
                if (progress)
                    progress(result.stored, row.vehicleNo, udate);

                const QString utime = fit(cUtime, timeText(row.exitTime));
                double driver = entryDriver;
                QString flags = defaultFlags;
                // Without a carried row for this exact time, the row keeps the ENTLIST driver and
                // the default flags.
                if (!run.carry.isEmpty()) {
                    const auto it = run.carry.constFind(dayKey(carNo, card, udate) + QLatin1Char('_') + TrimBoth(utime));
                    if (it != run.carry.cend()) {
                        if (!options.driversAfresh)
                            driver = it->driver;
                        if (!options.flagsAfresh)
                            flags = it->flags;
                    }
                }

                const QString icIn = fit(cIcIn, row.entryGate);
                const QString icOut = fit(cIcOut, row.exitGate);
                QString road = empty, corp = empty;
                if (roads) {
                    // The first day of the fetch period for every row.
                    const RoadCodes rc = roads->FindRoad(row.entryGate, row.exitGate, startDate);
                    road = fit(cRoad, rc.road);
                    corp = fit(cCorp, rc.corp);
                }

                // With a price of 1200 and both the before-discount toll and the discount at 0,
                // PRICEB becomes 1200.
                const int price = intOrZero(row.tollPaid);
                int priceB = intOrZero(row.tollBeforeDiscount);
                const int priceW = intOrZero(row.etcDiscount);
                if (price > 0 && priceB == 0 && priceW == 0)
                    priceB = price;
                const int ndate = intOrZero(row.entryDate);

                QSqlQuery& q = run.insert;
                q.bindValue(0, carNo);
                q.bindValue(1, card);
                q.bindValue(2, udate);
                q.bindValue(3, utime);
                q.bindValue(4, icIn);
                q.bindValue(5, icOut);
                q.bindValue(6, price);
                q.bindValue(7, fit(cCarType, row.classCode));
                q.bindValue(8, fit(cTypeName, row.className));
                q.bindValue(9, fit(cNote, row.note));
                q.bindValue(10, result.fetchTime);
                // Integer division drops the last two digits of udate for UMONTH, as it does for
                // ndate below for NMONTH.
                q.bindValue(11, udate / 100);
                q.bindValue(12, ndate);
                q.bindValue(13, fit(cNtime, timeText(row.entryTime)));
                q.bindValue(14, ndate / 100);
                q.bindValue(15, priceB);
                q.bindValue(16, priceW);
                q.bindValue(17, fit(cNoteJ, row.noteExplanation));
                q.bindValue(18, driver);
                for (int f = 0; f < 5; ++f)
                    q.bindValue(19 + f, fit(cFlag, TrimBoth(flags.mid(f, 1))));
                q.bindValue(24, road);
                q.bindValue(25, corp);
                run.exec(q);
                if (roads)
                    roads->HistoryInserted(icIn, icOut, udate, road, corp);
            }

            // New vehicle and card pairs, in the same transaction.
            QList<UsagePair> candidates;
            {
                // Only pairs written with this storing's fetch time are looked at.
                QSqlQuery q = DbExec(db_, kNewPairsSql, {{QStringLiteral("GDATTIM"), result.fetchTime}});
                while (q.next())
                    candidates.append({q.value(0).toInt(), q.value(1).toString()});
            }
            if (!candidates.isEmpty()) {
                QSqlQuery exists(db_), add(db_);
                run.prepare(exists, kPairExistsSql);
                run.prepare(add, kPairInsertSql);
                // Each new pair is added with driver 0, group 0 and an empty note, and is reported
                // in newPairs.
                for (const UsagePair& p : std::as_const(candidates)) {
                    exists.bindValue(0, p.carNo);
                    exists.bindValue(1, p.card);
                    run.exec(exists);
                    const bool found = exists.next();
                    exists.finish();
                    if (found)
                        continue;
                    add.bindValue(0, p.carNo);
                    add.bindValue(1, p.card);
                    add.bindValue(2, 0.0);
                    add.bindValue(3, 0.0);
                    add.bindValue(4, empty);
                    run.exec(add);
                    result.newPairs.append(p);
                }
            }
        }
        // The commit is reached only when every statement above succeeded; a throw skips it.
        tx.commit();
    } catch (const DbError& e) {
        // The failure text and the database message are joined by "\r", as in Run.
        throw DbError(UsageStoreFailedText() + QStringLiteral("\r") + e.message());
    }
    return result;
}
