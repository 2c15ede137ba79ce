/*
 * Turns a usage selection into a where text with bound parameters, and builds the record statement
 * over USEHIST and its joined card and group tables. Range bounds go through SqlCondition, while
 * the fetch time, gate parts and unknown-road flag add their own conditions. UsageRecordSql puts
 * the where text from UsageSelectionFilter after the joins, so the filter's params must be bound
 * to that same statement.
 */
#include "core/edit/UsageRecords.h"

#include "core/database/Database.h"
#include "core/text/SqlCondition.h"
#include "core/text/DateUtil.h"
#include "core/text/Mask.h"

namespace {

// A day as the yyyymmdd number of UDATE; no day, no bound.
QString Ymd(const QDate& d)
{
    // year*10000+month*100+day gives each part its own digits, so the number sorts in day order;
    // an invalid date gives an empty bound.
    return d.isValid() ? QString::number(d.year() * 10000 + d.month() * 100 + d.day()) : QString();
}

} // namespace

UsageFilter UsageSelectionFilter(const UsageSelection& s)
{
    UsageFilter out;
    QStringList cond{
        SqlCondition(QStringLiteral("H.UDATE"), QStringLiteral("N"), Ymd(s.from), Ymd(s.to)),
        SqlCondition(QStringLiteral("L.GROUPID"), QStringLiteral("N"), s.group1, s.group2),
        SqlCondition(QStringLiteral("L.NOTE"), QStringLiteral("C"), s.note1, s.note2),
        SqlCondition(QStringLiteral("H.ROADCD"), QStringLiteral("C"), s.road, s.road),
        SqlCondition(QStringLiteral("H.CARNO"), QStringLiteral("N"), s.car1, s.car2),
        SqlCondition(QStringLiteral("H.ETCCARD"), QStringLiteral("C"), s.card1, s.card2),
        SqlCondition(QStringLiteral("H.DRIVER"), QStringLiteral("N"), s.driver1, s.driver2)};
    if (s.fetchTime.isValid()) {
        // Every record a fetch stores carries its start time to the second.
        QDateTime t = s.fetchTime;
        // Dropping the milliseconds makes the value match the second-precision time the fetch
        // stored.
        t.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
        cond << QStringLiteral("(H.GDATTIM=:GDATTIM)");
        out.params.insert(QStringLiteral("GDATTIM"), t);
    }
    if (!s.entryGate.isEmpty()) {
        cond << QStringLiteral("(H.ICIN like :ICIN)");
        // The typed text is wrapped in %, so any gate name containing it anywhere matches.
        out.params.insert(QStringLiteral("ICIN"), QLatin1Char('%') + s.entryGate + QLatin1Char('%'));
    }
    if (!s.exitGate.isEmpty()) {
        cond << QStringLiteral("(H.ICOUT like :ICOUT)");
        out.params.insert(QStringLiteral("ICOUT"), QLatin1Char('%') + s.exitGate + QLatin1Char('%'));
    }
    // A null and an empty road code both count as unknown.
    if (s.unknownRoadOnly)
        cond << QStringLiteral("((H.ROADCD is Null) or (H.ROADCD=''))");
    out.where = SqlWhereClause(cond);
    return out;
}

QString UsageRecordJoins()
{
    return QStringLiteral("from USEHIST H "
                          "left join ENTLIST L on H.CARNO=L.CARNO and H.ETCCARD=L.ETCCARD "
                          "left join ENTGRUP G on L.GROUPID=G.GROUPCD ");
}

QString UsageRecordSql(const QList<EditColumn>& columns, const QStringList& extra, const QString& where)
{
    QStringList list{EditSelectList(columns, QStringLiteral("H"))};
    list << extra << DbKeyColumns(QStringLiteral("H"));
    // A non-empty where text ends with a space, so the order clause can follow it directly; the
    // joins text also ends with a space.
    return QStringLiteral("select ") + list.join(QLatin1Char(',')) + QLatin1Char(' ') + UsageRecordJoins() + where
        + QStringLiteral("order by H.CARNO,H.ETCCARD,H.UDATE,H.UTIME");
}

QString UsageCsvText(const QString& field, const QVariant& value)
{
    // UDATE is stored as a yyyymmdd number and is shown through YmdToStr; any other null value
    // becomes an empty text.
    if (field == QLatin1String("UDATE"))
        return YmdToStr(value.toInt());
    return value.isNull() ? QString() : value.toString().trimmed();
}
