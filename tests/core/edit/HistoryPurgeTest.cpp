/*
 * Checks the history purge in two steps. First the plain rules, with no database: the age warning
 * for a chosen month against a fixed today, the boundary date, the backup file's name and folder,
 * and appending Shift-JIS lines ended by CRLF. Then PurgeHistory runs on a test database. It
 * deletes USEHIST rows up to the boundary and writes the backup before it deletes. The backup
 * holds every column but GDATTIM. A failed write, or an end of the program asked for before the
 * backup is written, leaves both the rows and any old backup as they were.
 */
#include "core/edit/HistoryPurge.h"

#include "core/base/Clock.h"
#include "core/base/Errors.h"
#include "core/database/Database.h"
#include "core/files/AtomicFile.h"
#include "core/text/Sjis.h"

#include "support/TestDb.h"
#include "support/TestUtil.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cerrno>

namespace {

// The name for 2023/6 processed at 2024-03-15 14:32; several tests share it.
const QString kBackupName = U("202306以前ﾃﾞｰﾀ_240315_1432処理分.CSV");

// Returns an empty array when the file can't be opened, so a missing file compares as empty.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ---------------------------------------------------------------------------
// Plain rules

struct WarningCase {
    QDate today;
    int year, month;
    const char* warning;
};

TEST(PurgeRules, AgeWarningByMonth)
{
    // Months are counted back from today's month. From 2024/3, 2023/12 is three back and still in
    // the 3-month band, while 2023/11 is four back and falls in the 6-month band. A later month
    // counts as within three.
    const WarningCase cases[] = {
        {{2024, 3, 15}, 2024, 3, "当月ﾃﾞｰﾀを指定しています。"},
        {{2024, 3, 15}, 2024, 4, "3ヶ月以内のﾃﾞｰﾀを指定しています。"},   // a later month
        {{2024, 3, 15}, 2024, 2, "3ヶ月以内のﾃﾞｰﾀを指定しています。"},
        {{2024, 3, 15}, 2023, 12, "3ヶ月以内のﾃﾞｰﾀを指定しています。"},  // exactly three back
        {{2024, 3, 15}, 2023, 11, "6ヶ月以内のﾃﾞｰﾀを指定しています。"},  // four back
        {{2024, 3, 15}, 2023, 9, "6ヶ月以内のﾃﾞｰﾀを指定しています。"},
        {{2024, 3, 15}, 2023, 8, "1年以内のﾃﾞｰﾀを指定しています。"},
        {{2024, 3, 15}, 2023, 3, "1年以内のﾃﾞｰﾀを指定しています。"},     // the default month
        {{2024, 3, 15}, 2023, 2, "1年以上前のﾃﾞｰﾀを指定しています。"},
        {{2024, 3, 15}, 2005, 1, "1年以上前のﾃﾞｰﾀを指定しています。"},
        // Month ends: moving back clamps the day but never changes the month.
        {{2024, 5, 31}, 2024, 2, "3ヶ月以内のﾃﾞｰﾀを指定しています。"},
        {{2024, 5, 31}, 2024, 1, "6ヶ月以内のﾃﾞｰﾀを指定しています。"},
        {{2024, 2, 29}, 2023, 2, "1年以内のﾃﾞｰﾀを指定しています。"},
        {{2024, 2, 29}, 2023, 1, "1年以上前のﾃﾞｰﾀを指定しています。"},
        {{2024, 1, 10}, 2023, 10, "3ヶ月以内のﾃﾞｰﾀを指定しています。"},  // across the year
        {{2024, 1, 10}, 2023, 9, "6ヶ月以内のﾃﾞｰﾀを指定しています。"},
    };
    for (const auto& c : cases) {
        // Pins today for the call below, so the bands are measured from c.today.
        Clock::Fixed clock(c.today);
        EXPECT_EQ(PurgeAgeWarning(c.year, c.month), U(c.warning))
            << c.today.toString(Qt::ISODate).toStdString() << " " << c.year << "/" << c.month;
    }
}

TEST(PurgeRules, BoundaryIsTheMonthEnd)
{
    // The boundary is the month's last day as yyyymmdd: 2024 is a leap year and ends February on
    // the 29th, while 2099 ends it on the 28th.
    const struct { int year, month, boundary; } cases[] = {
        {2024, 2, 20240229}, {2023, 2, 20230228}, {2100 - 1, 2, 20990228},
        {2024, 4, 20240430}, {2023, 12, 20231231}, {2005, 1, 20050131},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PurgeBoundary(c.year, c.month), c.boundary) << c.year << "/" << c.month;
}

TEST(PurgeRules, BackupFileName)
{
    // Seconds are dropped and the year is cut to two digits: 14:32:59 on 2024-03-15 gives
    // 240315_1432.
    EXPECT_EQ(PurgeBackupFileName(2023, 6, QDateTime(QDate(2024, 3, 15), QTime(14, 32, 59))), kBackupName);
    // Fields are zero-padded: 2010-01-02 03:04 gives 100102_0304.
    EXPECT_EQ(PurgeBackupFileName(2009, 11, QDateTime(QDate(2010, 1, 2), QTime(3, 4))),
              U("200911以前ﾃﾞｰﾀ_100102_0304処理分.CSV"));
}

TEST(PurgeRules, BackupGoesToTheSaveFolderWhenItExists)
{
    QTemporaryDir save, data;
    const QDateTime now(QDate(2024, 3, 15), QTime(14, 32, 40));
    // The save folder is used only when it is an existing folder. An empty path, a missing folder,
    // or a path that is a file all fall back to the data folder.
    const struct { QString saveFolder; QString folder; } cases[] = {
        {save.path(), save.path()},
        {QString(), data.path()},
        {save.path() + U("/missing"), data.path()},
        {save.path() + U("/") + kBackupName, data.path()}, // not a folder
    };
    // Makes the fourth case's path exist as a plain file, not a folder.
    QFile(save.path() + U("/") + kBackupName).open(QIODevice::WriteOnly);
    for (const auto& c : cases)
        EXPECT_EQ(PurgeBackupPath(c.saveFolder, data.path(), 2023, 6, now), c.folder + U("/") + kBackupName)
            << c.saveFolder.toStdString();
}

TEST(PurgeRules, AppendKeepsAnExistingFile)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/x.CSV";
    // The second call adds to the file rather than replacing it. A missing parent folder makes the
    // call throw TvError.
    AppendBackupLines(path, {U("\"一\",")});
    AppendBackupLines(path, {U("\"二\","), U("\"三\",")});
    EXPECT_EQ(ReadAll(path), SjisEncode(U("\"一\",\r\n\"二\",\r\n\"三\",\r\n")));
    EXPECT_THROW(AppendBackupLines(dir.path() + "/none/x.CSV", {"a"}), TvError);
}

// ---------------------------------------------------------------------------
// The purge on a real database

class Purge : public ::testing::Test {
protected:
    TestDb d{TestDb::Current};
    QTemporaryDir dir;
    QString path = dir.path() + U("/") + kBackupName;

    void exec(const char* sql, const QVariantMap& p = {}) { DbExec(d.db, U(sql), p); }
    void row(int udate, const char* card = "1111")
    {
        // Every row has the same GDATTIM, so the backup test can show that this column is left
        // out.
        exec("insert into USEHIST (CARNO,ETCCARD,UDATE,UTIME,ICIN,ICOUT,PRICE,GDATTIM) "
             "values (12,:E,:U,'10:00','A','B',500,'2024-01-01 08:00:00')",
             {{"E", U(card)}, {"U", udate}});
    }
    QStringList remaining() const { return QueryRows(d.db, U("select UDATE from USEHIST order by UDATE"), U("-")); }
};

TEST_F(Purge, DeletesUpToTheMonthEnd)
{
    // Each case gives the rows left and the count. 2023/2 deletes only 20230228. 2024/2 deletes
    // through 20240229, which is 4 rows. 2024/3 deletes all 5. The count must equal the rows
    // actually deleted.
    const struct { int year, month; QStringList left; int count; } cases[] = {
        {2023, 2, {"20230301", "20240228", "20240229", "20240301"}, 1},
        {2024, 2, {"20240301"}, 4}, // leap February ends on the 29th
        {2024, 3, {}, 5},
    };
    for (const auto& c : cases) {
        // Refills the table on every pass, because the pass before it deleted rows.
        exec("delete from USEHIST");
        for (int u : {20230228, 20230301, 20240228, 20240229, 20240301})
            row(u);
        EXPECT_EQ(CountPurgeRows(d.db, c.year, c.month), c.count) << c.year << "/" << c.month;
        // An empty backup path means no backup is written, so backedUp is 0 and the folder stays
        // empty.
        const HistoryPurgeResult r = PurgeHistory(d.db, {c.year, c.month, QString()});
        EXPECT_EQ(r.backedUp, 0);
        EXPECT_EQ(remaining(), c.left) << c.year << "/" << c.month;
    }
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(Purge, BackupHoldsEveryColumnButTheFetchTime)
{
    // Pins the table's column order, since the expected backup line below follows it with GDATTIM
    // taken out.
    EXPECT_EQ(DbColumnNames(d.db, "USEHIST"),
              (QStringList{"CARNO", "ETCCARD", "UDATE", "UTIME", "ICIN", "ICOUT", "PRICE", "CARTYPE",
                           "TYPENAME", "NOTE", "GDATTIM", "UMONTH", "NOTEJ", "NDATE", "NTIME", "NMONTH",
                           "PRICEB", "PRICEW", "DRIVER", "FLAG1", "FLAG2", "FLAG3", "FLAG4", "FLAG5",
                           "ROADCD", "CORPCD"}));
    // The double quote in ICOUT comes out as '~'. The null NOTE comes out as an empty field and
    // DRIVER 3.5 as "3.5".
    exec("insert into USEHIST (CARNO,ETCCARD,UDATE,UTIME,ICIN,ICOUT,PRICE,CARTYPE,TYPENAME,NOTE,GDATTIM,"
         "UMONTH,NDATE,NTIME,NMONTH,PRICEB,PRICEW,NOTEJ,DRIVER,FLAG1,FLAG2,FLAG3,FLAG4,FLAG5,ROADCD,CORPCD) "
         "values (7,'1234-5678',20230610,'09:05',:IN,'横浜\"町',1350,'1',:TN,null,'2023-06-11 08:00:00',"
         "202306,20230610,' 8:40',202306,1500,150,'深夜割引',3.5,'1','','','','','R01','C02')",
         {{"IN", U("東京")}, {"TN", U("普通車")}});
    row(20230701); // after the boundary: stays, not backed up
    const HistoryPurgeResult r = PurgeHistory(d.db, {2023, 6, path});
    EXPECT_EQ(r.backedUp, 1);
    // Every field is quoted and followed by a comma, the last one too.
    const QString line = U("\"7\",\"1234-5678\",\"20230610\",\"09:05\",\"東京\",\"横浜~町\",\"1350\",\"1\","
                           "\"普通車\",\"\",\"202306\",\"深夜割引\",\"20230610\",\" 8:40\",\"202306\","
                           "\"1500\",\"150\",\"3.5\",\"1\",\"\",\"\",\"\",\"\",\"R01\",\"C02\",");
    EXPECT_EQ(ReadAll(path), SjisEncode(line) + "\r\n");
    EXPECT_EQ(remaining(), QStringList{"20230701"});

    // Nothing up to the month end: no file, no rows written.
    QFile::remove(path);
    // With no row up to the boundary, no file is created.
    EXPECT_EQ(PurgeHistory(d.db, {2023, 6, path}).backedUp, 0);
    EXPECT_FALSE(QFile::exists(path));
}

// A backup that cannot be written whole: nothing is deleted, and a backup
// of that name keeps its old lines.
TEST_F(Purge, BackupFailureDeletesNothing)
{
    row(20230501);
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("\"old\",\r\n");
    }
    // A write fault with ENOSPC makes writing the backup fail. It is reset right after the call,
    // so later writes run normally.
    InjectWriteFaultForTesting(InjectedWriteFault{0, ENOSPC});
    EXPECT_THROW(PurgeHistory(d.db, {2023, 6, path}), TvError);
    InjectWriteFaultForTesting(std::nullopt);
    EXPECT_EQ(remaining(), QStringList{"20230501"});
    // The old backup is neither appended to nor cut short by the failed write.
    EXPECT_EQ(ReadAll(path), QByteArray("\"old\",\r\n"));

    // A folder in the way of the file.
    const QString blocked = dir.path() + U("/blocked.CSV");
    // A folder with the backup's name stops the file from being opened.
    ASSERT_TRUE(QDir(dir.path()).mkdir(U("blocked.CSV")));
    EXPECT_THROW(PurgeHistory(d.db, {2023, 6, blocked}), TvError);
    EXPECT_EQ(remaining(), QStringList{"20230501"});
}

// The program is ended while the rows are read for the backup: the purge
// gives up, nothing is written or deleted. Once the backup is written the
// purge goes through, however late the end comes.
TEST_F(Purge, EndOfTheProgramBeforeTheBackupChangesNothing)
{
    for (int u : {20230501, 20230502, 20230503, 20230701})
        row(u);
    const QStringList all{"20230501", "20230502", "20230503", "20230701"};
    // Asked once per row read and once before the backup is written.
    for (int after = 0; after <= 3; ++after) {
        SCOPED_TRACE(after);
        int asked = 0;
        // The callback returns true on ask number after+1. Three rows are read and there is one
        // ask before the write, so after 0..3 covers each ask that comes before the backup. asked
        // == after+1 shows the purge stops at the first true answer.
        EXPECT_THROW(PurgeHistory(d.db, {2023, 6, path}, [&] { return asked++ >= after; }), InterruptedError);
        EXPECT_EQ(asked, after + 1);
        EXPECT_EQ(remaining(), all);
        EXPECT_FALSE(QFile::exists(path));
    }
    // Without a backup it is asked once, before the delete.
    int asked = 0;
    // With no backup there is one ask before the delete, and true stops it there.
    EXPECT_THROW(PurgeHistory(d.db, {2023, 6, QString()}, [&] { return ++asked > 0; }), InterruptedError);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(remaining(), all);

    int late = 0;
    // Returns false for the first four asks, which cover every row read and the ask before the
    // write. From the fifth ask on it would return true.
    const HistoryPurgeResult r = PurgeHistory(d.db, {2023, 6, path}, [&] { return ++late > 4; });
    EXPECT_EQ(r.backedUp, 3);
    // The file holds exactly one line for each row deleted.
    EXPECT_EQ(SjisFileToLines(ReadAll(path)).size(), 3);
    EXPECT_EQ(remaining(), QStringList{"20230701"});
}

} // namespace
