// The allocation flags FLAG1..FLAG3 of usage records, as the driver and
// allocation edit window sets and sums them.
#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

// Allocates the record with row key KEY to FLAG ("FLAG1", "FLAG2" or
// "FLAG3"), clearing the other two; any other FLAG (the empty text) releases
// it from all three. Only that row changes, whatever rows share its values.
// Throws DbError.
void AllocateUsageRecord(const QSqlDatabase& db, const QByteArray& key, const QString& flag);

// The allocation summary under the record where text WHERE (not empty): one
// row per flag (ATB 1, 2, 3), the unallocated (50) and all (90), each with
// the count (CNT) and the sum of PRICE, in that order.
QString AllocationSummarySql(const QString& where);
