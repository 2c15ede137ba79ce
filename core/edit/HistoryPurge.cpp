/*
 * Deletes usage history up to the end of a chosen month, optionally writing those rows to a CSV
 * backup first, and supplies the warning, backup name and row count the caller shows.
 * PurgeBoundary turns year and month into the UDATE limit that the count, select and delete all
 * use. PurgeHistory runs the backup select and the delete in one transaction and checks for
 * interruption between rows, so an interruption before the delete leaves every row in place.
 */
#include "core/edit/HistoryPurge.h"

#include "core/base/Clock.h"
#include "core/base/Errors.h"
#include "core/database/Database.h"
#include "core/files/AtomicFile.h"
#include "core/text/CsvUtil.h"
#include "core/text/DateUtil.h"
#include "core/text/Sjis.h"
#include "platform/Termination.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

const QString kCountSql = QStringLiteral("select count(*) from USEHIST where UDATE<=:UDATE");
const QString kSelectSql = QStringLiteral("select * from USEHIST where UDATE<=:UDATE");
const QString kDeleteSql = QStringLiteral("delete from USEHIST where UDATE<=:UDATE");

QDate firstOfMonth(const QDate& d)
{
    return QDate(d.year(), d.month(), 1);
}

// First day of the month that today moved back by the years and months lies in.
QDate monthsBack(int years, int months)
{
    // Moves today back, then snaps to the first of that month, so the comparisons go by whole
    // months.
    return firstOfMonth(DateOf(DateAddYmd(-years, -months, 0, ToDateTime(Clock::Today()))));
}

QVariantMap boundaryParams(int year, int month)
{
    return {{QStringLiteral("UDATE"), PurgeBoundary(year, month)}};
}

} // namespace

int PurgeBoundary(int year, int month)
{
    // Year and month become yyyymm01 (year*10000 + month*100 + 1), which is handed to YmdMonthEnd
    // with the yyyymmdd pattern; rows with UDATE up to the result are purged.
    return YmdMonthEnd(year * 10000 + month * 100 + 1, QStringLiteral("yyyymmdd"));
}

QString PurgeAgeWarning(int year, int month)
{
    const QDate c(year, month, 1);
    // Tested from nearest to oldest, so the first matching band wins; a month after the current
    // one also falls in the three-month band.
    if (c == firstOfMonth(Clock::Today()))
        return QStringLiteral("当月ﾃﾞｰﾀを指定しています。");
    if (c >= monthsBack(0, 3))
        return QStringLiteral("3ヶ月以内のﾃﾞｰﾀを指定しています。");
    if (c >= monthsBack(0, 6))
        return QStringLiteral("6ヶ月以内のﾃﾞｰﾀを指定しています。");
    if (c >= monthsBack(1, 0))
        return QStringLiteral("1年以内のﾃﾞｰﾀを指定しています。");
    return QStringLiteral("1年以上前のﾃﾞｰﾀを指定しています。");
}

QString PurgeBackupFileName(int year, int month, const QDateTime& now)
{
    // The year is padded to four digits and the month to two, then the run time is added as
    // _yyMMdd_HHmm, so each run gets its own name.
    return QStringLiteral("%1%2以前ﾃﾞｰﾀ").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0'))
        + now.toString(QStringLiteral("_yyMMdd_HHmm")) + QStringLiteral("処理分.CSV");
}

QString PurgeBackupPath(const QString& saveFolder, const QString& fallbackFolder, int year, int month,
                        const QDateTime& now)
{
    // The save folder is used only when it is set and is an existing directory; otherwise the
    // fallback.
    const QString folder = !saveFolder.isEmpty() && QFileInfo(saveFolder).isDir() ? saveFolder : fallbackFolder;
    return QDir(folder).filePath(PurgeBackupFileName(year, month, now));
}

void AppendBackupLines(const QString& path, const QStringList& lines)
{
    // The file is replaced whole: a full disk leaves it as it was, never
    // with half a line at its end.
    AppendFileAtomically(path, SjisLinesToFile(lines), QStringLiteral("ﾊﾞｯｸｱｯﾌﾟﾌｧｲﾙに書き込めません。\r") + path);
}

int CountPurgeRows(const QSqlDatabase& db, int year, int month)
{
    const QVariant n = DbScalar(db, kCountSql, boundaryParams(year, month));
    // An invalid result counts as 0 rows.
    return n.isValid() ? n.toInt() : 0;
}

HistoryPurgeResult PurgeHistory(const QSqlDatabase& db, const HistoryPurgeRequest& request,
                                const std::function<bool()>& interrupted)
{
    // Without a callback, the platform's termination request is polled.
    const std::function<bool()> ended = interrupted ? interrupted : platform::TerminationRequested;
    const QVariantMap params = boundaryParams(request.year, request.month);
    HistoryPurgeResult result;
    // Select, backup and delete share one transaction; a throw before commit leaves the history
    // unchanged.
    DbTransaction tx(db);
    if (!request.backupPath.isEmpty()) {
        QStringList lines;
        {
            QSqlQuery q = DbExec(db, kSelectSql, params);
            const QSqlRecord rec = q.record();
            QList<int> columns;
            // GDATTIM is left out of the backup; every other column keeps its select order.
            for (int i = 0; i < rec.count(); ++i)
                if (rec.fieldName(i).compare(QLatin1String("GDATTIM"), Qt::CaseInsensitive) != 0)
                    columns << i;
            while (q.next()) {
                if (ended())
                    throw InterruptedError();
                QString line;
                // Each value is quoted and followed by a comma, so every line ends in one.
                for (int i : columns)
                    line += CsvQuote(q.value(i).toString()) + QLatin1Char(',');
                lines << line;
            }
        }
        // The last moment to give up: after the backup the rows must go.
        if (ended())
            throw InterruptedError();
        // With no matching rows no file is written and backedUp stays 0.
        if (!lines.isEmpty()) {
            AppendBackupLines(request.backupPath, lines);
            result.backedUp = int(lines.size());
        }
    } else if (ended()) {
        throw InterruptedError();
    }
    DbExec(db, kDeleteSql, params);
    tx.commit();
    return result;
}
