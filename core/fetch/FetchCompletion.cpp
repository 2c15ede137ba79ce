// Completion of the fetched rows and the fetch CSV file.
#include "core/fetch/FetchCompletion.h"

#include "core/base/Errors.h"
#include "core/database/Database.h"
#include "core/fetch/RoadInference.h"
#include "core/files/AtomicFile.h"
#include "core/text/CsvUtil.h"
#include "core/text/DateUtil.h"
#include "core/text/Sjis.h"
#include "core/text/Strings.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <optional>

namespace {

constexpr int kNoteExplanationBytes = 32;

// One vehicle with one masked card, and the card it stands for.
struct MaskedPair {
    QString car;
    QString masked;
    QString resolved; // the masked text itself until one registered card matches
};

QString pairKey(const QString& car, const QString& card)
{
    // "\x1f" occurs in neither text, so no two pairs share a key.
    return car + QChar(0x1f) + card;
}

// The registered cards that the masked card can stand for; the vehicle
// narrows the search when it is a plain number, as ENTLIST keeps it.
void resolveMaskedPairs(QList<MaskedPair>& pairs, const QSqlDatabase& db,
                        FetchCompletionResult& result)
{
    if (pairs.isEmpty())
        return;
    const QString select = QStringLiteral("select first 2 ETCCARD from ENTLIST where ");
    const QString like = QStringLiteral("(ETCCARD like :CARD escape '\\')");
    std::optional<DbStatement> byCard;
    std::optional<DbStatement> byCarAndCard;
    for (qsizetype i = pairs.size() - 1; i >= 0; --i) {
        MaskedPair& p = pairs[i];
        bool ok = false;
        const int number = p.car.toInt(&ok);
        QVariantMap params{{QStringLiteral("CARD"), MaskedCardPattern(p.masked)}};
        DbStatement* st;
        if (ok && number != 0) {
            if (!byCarAndCard)
                byCarAndCard.emplace(db, select + QStringLiteral("(CARNO=:CARNO) and ") + like);
            params.insert(QStringLiteral("CARNO"), number);
            st = &*byCarAndCard;
        } else {
            if (!byCard)
                byCard.emplace(db, select + like);
            st = &*byCard;
        }
        ++result.cardSearches;
        QSqlQuery& q = st->run(params);
        QStringList found;
        while (q.next())
            found << q.value(0).toString();
        st->close();
        // Two or more candidates: no telling which one was used.
        if (found.size() == 1)
            p.resolved = found.first();
    }
}

// Every occurrence of the masked card in the row's values (a note may
// quote it too) becomes the registered card.
void replaceCard(FetchedUsageRow& row, const QString& masked, const QString& resolved)
{
    for (QString FetchedUsageRow::*value : kFetchedUsageValues)
        row.*value = ReplaceAll(row.*value, masked, resolved);
}

// Masked cards replaced by the registered card; masked rows outside the
// card filter removed.
void completeMaskedCards(FetchedUsageRows& rows, const QStringList& cardFilter, const QSqlDatabase& db,
                         FetchCompletionResult& result)
{
    QList<MaskedPair> pairs;
    QHash<QString, qsizetype> pairIndex;
    QList<qsizetype> maskedRows;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const FetchedUsageRow& row = rows[i];
        if (!row.cardNo.contains(QLatin1Char('*')))
            continue;
        maskedRows << i;
        const QString key = pairKey(row.vehicleNo, row.cardNo);
        if (!pairIndex.contains(key)) {
            pairIndex.insert(key, pairs.size());
            pairs.append({row.vehicleNo, row.cardNo, row.cardNo});
        }
    }
    if (maskedRows.isEmpty())
        return;

    resolveMaskedPairs(pairs, db, result);

    QList<qsizetype> dropped;
    for (qsizetype k = maskedRows.size() - 1; k >= 0; --k) {
        const qsizetype i = maskedRows[k];
        FetchedUsageRow& row = rows[i];
        const MaskedPair& p = pairs[pairIndex.value(pairKey(row.vehicleNo, row.cardNo))];
        if (p.resolved != p.masked) {
            replaceCard(row, p.masked, p.resolved);
            ++result.cardsResolved;
        }
        if (!cardFilter.isEmpty() && !cardFilter.contains(p.masked) && !cardFilter.contains(p.resolved))
            dropped << i;
    }
    // Positions were collected from the last to the first, so removing in
    // that order keeps the remaining ones valid.
    for (qsizetype i : dropped) {
        rows.removeAt(i);
        ++result.rowsDropped;
    }
}

// A vehicle met in this fetch: its card and exit date.
struct DayCar {
    QString card;
    QString date;
    QString car;
    QString text() const { return card + QLatin1Char('_') + date + QLatin1Char('=') + car; }
};

bool sameText(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// The same card's vehicle on the same exit date in this fetch; `dayCars` is
// sorted, so the first entry of that day.
QString vehicleOnSameDay(const QList<DayCar>& dayCars, const QString& card, const QString& date)
{
    for (const DayCar& d : dayCars)
        if (sameText(d.card, card) && sameText(d.date, date))
            return d.car;
    return QString();
}

// The same card's vehicle in this fetch on the nearest other day: the
// latest earlier date, else the earliest later one.
QString vehicleOnNearestDay(const QList<DayCar>& dayCars, const QString& card, const QString& date)
{
    QString candidate;
    for (const DayCar& d : dayCars) {
        if (!sameText(d.card, card)) {
            if (!candidate.isEmpty())
                break;
            continue;
        }
        if (d.date < date) {
            candidate = d.car;
        } else if (d.date > date) {
            if (candidate.isEmpty())
                candidate = d.car;
            break;
        }
    }
    return candidate;
}

// yyyymmdd of the date moved back; 0 when it leaves the calendar.
int movedBack(int ymd, int years, int days)
{
    try {
        return DateToYmd(DateAddYmd(-years, 0, -days, YmdToDate(ymd)));
    } catch (const ConversionError&) {
        return 0;
    }
}

// The card's latest vehicle in the usage history between the two dates.
class HistorySearch {
public:
    HistorySearch(const QSqlDatabase& db, FetchCompletionResult& result) : db_(db), result_(result) {}

    QString latestVehicle(const QString& card, int fromYmd, int toYmd)
    {
        if (!st_)
            st_.emplace(db_, QStringLiteral(
                "select first 1 CARNO from USEHIST where (UDATE between :D1 and :D2) "
                "and (ETCCARD=:CARD) order by UDATE desc,UTIME desc"));
        ++result_.historySearches;
        QSqlQuery& q = st_->run({{QStringLiteral("D1"), fromYmd},
                                 {QStringLiteral("D2"), toYmd},
                                 {QStringLiteral("CARD"), card}});
        QString car;
        // A stored row without a vehicle number supplies none.
        if (q.next() && !q.value(0).isNull())
            car = QString::number(q.value(0).toLongLong());
        st_->close();
        return car;
    }

private:
    QSqlDatabase db_;
    FetchCompletionResult& result_;
    std::optional<DbStatement> st_;
};

void completeVehicles(FetchedUsageRows& rows, const QSqlDatabase& db, FetchCompletionResult& result)
{
    QList<DayCar> dayCars;
    QList<qsizetype> carless;
    {
        QSet<QString> seen;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QString car = TrimBoth(rows[i].vehicleNo);
            if (car.isEmpty()) {
                carless << i;
                continue;
            }
            DayCar d{TrimBoth(rows[i].cardNo), TrimBoth(rows[i].exitDate), car};
            if (!seen.contains(d.text())) {
                seen.insert(d.text());
                dayCars << d;
            }
        }
    }
    if (carless.isEmpty())
        return;
    std::stable_sort(dayCars.begin(), dayCars.end(), [](const DayCar& a, const DayCar& b) {
        return QString::compare(a.text(), b.text(), Qt::CaseInsensitive) < 0;
    });

    HistorySearch history(db, result);
    for (qsizetype k = carless.size() - 1; k >= 0; --k) {
        const qsizetype i = carless[k];
        FetchedUsageRow& row = rows[i];
        const QString card = TrimBoth(row.cardNo);
        const QString date = TrimBoth(row.exitDate);

        QString car = vehicleOnSameDay(dayCars, card, date);
        if (car.isEmpty()) {
            // The history is searched only for an exit date that reads as a
            // date: the same day, the 62 days before it, the year before it.
            bool ok = false;
            const int ymd = KeepNumeric(date).toInt(&ok);
            QDate checked;
            if (ok && TryYmdToQDate(ymd, &checked)) {
                car = history.latestVehicle(card, ymd, ymd);
                if (car.isEmpty())
                    if (const int d1 = movedBack(ymd, 0, 62))
                        car = history.latestVehicle(card, d1, ymd);
                if (car.isEmpty())
                    if (const int d1 = movedBack(ymd, 1, 0))
                        car = history.latestVehicle(card, d1, ymd);
            }
        }
        if (car.isEmpty())
            car = vehicleOnNearestDay(dayCars, card, date);
        if (car.isEmpty())
            continue;
        row.vehicleNo = car;
        row.noteExplanation = NoteWithVehicleMark(row.noteExplanation);
        ++result.vehiclesSupplied;
    }
}

} // namespace

QString SuppliedVehicleMark()
{
    return QStringLiteral("(+車番)");
}

QString MaskedCardPattern(const QString& maskedCard)
{
    return QLatin1Char('%') + EscapeLike(maskedCard).replace(QLatin1Char('*'), QLatin1Char('_'));
}

QString NoteWithVehicleMark(const QString& note)
{
    return TrimRightZen(CutToBytes(TrimRightZen(note) + SuppliedVehicleMark(), kNoteExplanationBytes));
}

FetchCompletionResult CompleteFetchedRows(FetchedUsageRows& rows, const QStringList& cardFilter,
                                          QSqlDatabase db)
{
    FetchCompletionResult result;
    completeMaskedCards(rows, cardFilter, db, result);
    completeVehicles(rows, db, result);
    return result;
}

QString HyphenateVehicle(const QString& car)
{
    if (car.size() == 3)
        return car.left(1) + QLatin1Char('-') + car.mid(1);
    if (car.size() == 4)
        return car.left(2) + QLatin1Char('-') + car.mid(2);
    return car;
}

QString HyphenateCard(const QString& card)
{
    QString out;
    for (qsizetype i = 0; i < card.size(); ++i) {
        // Before the 7th, 11th and 16th character (counted from 1).
        if (i == 6 || i == 10 || i == 15)
            out += QLatin1Char('-');
        out += card[i];
    }
    return out;
}

QStringList FetchCsvLines(const FetchedUsageRows& rows, bool extendedLayout, bool hyphenCar,
                          bool hyphenCard)
{
    QStringList lines;
    if (extendedLayout)
        lines << CsvLine({QStringLiteral("車両№"), QStringLiteral("ETCｶｰﾄﾞ№"), QStringLiteral("日付(自)"),
                          QStringLiteral("時分(自)"), QStringLiteral("利用IC(自)"), QStringLiteral("日付(至)"),
                          QStringLiteral("時分(至)"), QStringLiteral("利用IC(至)"), QStringLiteral("割引前料金"),
                          QStringLiteral("ETC割引額"), QStringLiteral("通行料金"), QStringLiteral("車種ｺｰﾄﾞ"),
                          QStringLiteral("車種名"), QStringLiteral("備考"), QStringLiteral("備考(解説)")});
    else
        lines << CsvLine({QStringLiteral("車両№"), QStringLiteral("ETCｶｰﾄﾞ№"), QStringLiteral("日付"),
                          QStringLiteral("時分"), QStringLiteral("利用IC(自)"), QStringLiteral("利用IC(至)"),
                          QStringLiteral("金額"), QStringLiteral("車種ｺｰﾄﾞ"), QStringLiteral("車種名"),
                          QStringLiteral("備考")});

    for (const FetchedUsageRow& row : rows) {
        const QString car = hyphenCar ? HyphenateVehicle(row.vehicleNo) : row.vehicleNo;
        const QString card = hyphenCard ? HyphenateCard(row.cardNo) : row.cardNo;
        // The extended layout reads as a journey: entry, exit, amounts,
        // class. Neither layout holds the remark.
        if (extendedLayout)
            lines << CsvLine({car, card, row.entryDate, row.entryTime, row.entryGate, row.exitDate, row.exitTime,
                              row.exitGate, row.tollBeforeDiscount, row.etcDiscount, row.tollPaid, row.classCode,
                              row.className, row.note, row.noteExplanation});
        else
            lines << CsvLine({car, card, row.exitDate, row.exitTime, row.entryGate, row.exitGate, row.tollPaid,
                              row.classCode, row.className, row.note});
    }
    return lines;
}

QString FetchCsvFailedText(const QString& path)
{
    return QStringLiteral("CSVﾌｧｲﾙを作成できませんでした。\r") + path;
}

bool WriteFetchCsv(const QString& path, const FetchedUsageRows& rows, bool extendedLayout,
                   bool hyphenCar, bool hyphenCard)
{
    if (rows.isEmpty())
        return false;
    const QByteArray bytes =
        SjisLinesToFile(FetchCsvLines(rows, extendedLayout, hyphenCar, hyphenCard), true);
    WriteFileAtomically(path, bytes, FetchCsvFailedText(path));
    return true;
}
