// The totals table: the usage history summed (amount and passages) per
// combination of up to three keys, with a subtotal when an outer key
// changes and a grand total, through the runner's design "<product>-CAL".
// Windows hand in the keys and the criteria; everything else is here.
#pragma once

#include "core/reports/runner/ReportRunner.h"
#include "core/reports/totals/TotalsKeys.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace reports {

// One allocation-flag box of the filter: flag 1 to 3, or 0 for records
// with no flag set ("未処理").
struct AllocationFlagChoice {
    int flag = 0;
    QString caption;
};

// The allocation filter's condition (one flag set among the boxes, or none
// for "未処理"), or the empty text for no box.
QString AllocationFilterCondition(const QList<AllocationFlagChoice>& checked);
// The comment naming the boxes: "(" + captions joined by "/" + ")", or empty.
QString AllocationFilterComment(const QList<AllocationFlagChoice>& checked);

// What the table selects, as the windows' criteria give it.
struct TotalsCriteria {
    QDate from, to;                     // the period; either end may be open
    QStringList conditions;             // range conditions, each whole ("(...) ")
    QVariantMap params;                 // the values those conditions bind
    QList<AllocationFlagChoice> flags;  // the boxes checked under "選択"; empty: every record
};

// "日付:d" for one day, else "期間(d1 ～ d2)" in ascending order.
QString TotalsPeriodComment(const QDate& from, const QDate& to);

// The design list as this table uses it: the product code for "TOLVEX",
// the coloured detail rows when asked, and under another product the
// gothic face as the last line of "[CONFIG]".
QStringList TotalsDesignList(const QStringList& designList, const QString& productCode, bool colouredRows);
QString TotalsDesignId(const QString& productCode);
// The design's key headings (a chosen key's caption, a blank otherwise) and
// the value formats of the chosen keys, written as the last lines of the
// design's section so that they win over its own.
QStringList WithTotalsKeyColumns(const QStringList& designList, const QString& designId, const TotalsKeys& keys,
                                 const QList<TotalsKeyChoice>& choices);

// The statement, its parameters and the runner's keys for compacted KEYS.
struct TotalsQuery {
    QString sql, whereText;
    QVariantMap params;
    QStringList keyFields, sortKeys;
};
TotalsQuery BuildTotalsQuery(const TotalsKeys& keys, const QList<TotalsKeyChoice>& choices,
                             const TotalsCriteria& criteria);

// Where a run takes its design and writes its work files.
struct TotalsSetup {
    QStringList designList;  // the main window's design list
    QString productCode = QStringLiteral("TOLVEX");
    QString dataFolder;
    bool colouredRows = false;
    bool spoolDump = false;
};

// Prepares RUNNER and writes the table's rows ("D" per group, "S" with a
// blank "N" after the outermost subtotal of a break, "T" at the end) from
// DB. KEYS must be compacted. Returns the number of groups; with none the
// rows stay empty and the caller shows that there is no data. Throws
// DbError, ReportError or ConversionError.
qint64 RunTotalsTable(ReportRunner& runner, const QSqlDatabase& db, const TotalsSetup& setup, const TotalsKeys& keys,
                      const QList<TotalsKeyChoice>& choices, const TotalsCriteria& criteria);

} // namespace reports
