// The usage-history purge: the USEHIST rows whose exit date lies up to the
// end of a chosen month, counted, or written to a CSV backup and deleted in
// one transaction.
#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

// Last day of month M of year Y as yyyymmdd.
int PurgeBoundary(int year, int month);
// The age warning for purging up to month M of year Y, judged by Clock.
QString PurgeAgeWarning(int year, int month);
// "yyyymm以前ﾃﾞｰﾀ_yymmdd_hhnn処理分.CSV" for the month and the time given.
QString PurgeBackupFileName(int year, int month, const QDateTime& now);
// The backup's full path: in SAVEFOLDER when that folder exists, else in
// FALLBACKFOLDER.
QString PurgeBackupPath(const QString& saveFolder, const QString& fallbackFolder, int year, int month,
                        const QDateTime& now);
// Appends the lines to the file as Windows-31J CR LF text. On any failure
// the file is put back as it was and TvError is thrown.
void AppendBackupLines(const QString& path, const QStringList& lines);

// The rows up to the end of month M of year Y. Throws DbError.
int CountPurgeRows(const QSqlDatabase& db, int year, int month);

struct HistoryPurgeRequest {
    int year = 0;
    int month = 0;
    QString backupPath; // empty: no backup
};

struct HistoryPurgeResult {
    int backedUp = 0; // rows written to the backup; 0 when none was written
};

// Deletes the rows up to the end of the request's month, after appending
// them to the backup file when one is named (no rows, no file). The backup
// is read in the delete's transaction, so it holds exactly the rows that go.
// INTERRUPTED (by default: a termination signal arrived) is asked while the
// rows are read; a yes rolls back and throws InterruptedError, so nothing
// is written or deleted. Once the backup is written the purge goes through.
// Throws TvError for a backup that cannot be written (nothing is deleted)
// and DbError.
HistoryPurgeResult PurgeHistory(const QSqlDatabase& db, const HistoryPurgeRequest& request,
                                const std::function<bool()>& interrupted = {});
