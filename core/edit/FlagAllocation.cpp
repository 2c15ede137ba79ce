/*
 * Sets the three allocation flags of one usage row and builds the SQL that counts and sums rows
 * per flag. An allocation writes all three flags at once, one "1" and two empty texts, so the
 * summary can find unallocated rows by three empty flags.
 */
#include "core/edit/FlagAllocation.h"

#include "core/database/Database.h"
#include "core/edit/UsageRecords.h"

#include <QStringList>
#include <QVariantMap>

namespace {

// Only FLAG1 to FLAG3 are allocation targets; FLAG4 and FLAG5 are not touched here.
const QString kFlags[] = {QStringLiteral("FLAG1"), QStringLiteral("FLAG2"), QStringLiteral("FLAG3")};

} // namespace

void AllocateUsageRecord(const QSqlDatabase& db, const QByteArray& key, const QString& flag)
{
    QVariantMap p;
    // An empty text, not null: unallocated rows compare equal to ''.
    for (const QString& f : kFlags)
        p.insert(f, f == flag ? QStringLiteral("1") : QStringLiteral(""));
    // The row is addressed by its engine row key through DbKeyLiteral, not by its column values.
    DbExec(db,
           QStringLiteral("update USEHIST set FLAG1=:FLAG1,FLAG2=:FLAG2,FLAG3=:FLAG3 where RDB$DB_KEY = ")
               + DbKeyLiteral(key),
           p);
}

QString AllocationSummarySql(const QString& where)
{
    const QString joins = UsageRecordJoins();
    const QString empty = QStringLiteral("''");
    const QString head = QStringLiteral("select %1 as ATB,count(*) as CNT,sum(PRICE) as PRICE ");
    // Each part repeats the joins and the caller's where and adds one flag test; the 90 part adds
    // none and so counts every row.
    const QStringList parts{
        head.arg(1) + joins + where + QStringLiteral(" and (H.FLAG1<>") + empty + QStringLiteral(") "),
        head.arg(2) + joins + where + QStringLiteral(" and (H.FLAG2<>") + empty + QStringLiteral(") "),
        head.arg(3) + joins + where + QStringLiteral(" and (H.FLAG3<>") + empty + QStringLiteral(") "),
        head.arg(50) + joins + where + QStringLiteral("and (H.FLAG1=") + empty + QStringLiteral(") and (H.FLAG2=")
            + empty + QStringLiteral(") and (H.FLAG3=") + empty + QStringLiteral(") "),
        head.arg(90) + joins + where,
    };
    // The union's order is the engine's choice; the rows go 1, 2, 3, 50, 90.
    return parts.join(QStringLiteral("union ")) + QStringLiteral("order by 1");
}
