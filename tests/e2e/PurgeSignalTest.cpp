// The session ends the program in the middle of a purge of many rows. The
// purge has no switch (a person starts it from the main window), so the
// program runs as a process of its own, on the real embedded engine, with a
// scripted user at its windows (support/ScriptedPurgeUser.cpp); the signal
// comes from here. Whenever it comes, the database and the backup files are
// as before the purge or as after it, never in between, and the program
// ends with status 143, its run log saying so.
#include "core/database/Database.h"
#include "core/edit/HistoryPurge.h"
#include "core/settings/Ini.h"
#include "core/text/CsvUtil.h"
#include "core/text/Sjis.h"

#include "support/ProgramRun.h"
#include "support/TestDb.h"
#include "support/TestUtil.h"
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <QMap>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {

constexpr int kPurged = 100000; // May 2023, up to the month chosen
constexpr int kKept = 25;       // July 2023, after it
const QByteArray kOldLines = "\"old\",\r\n";

// When the signal is sent.
enum class Moment {
    Never,
    Reading,       // the final question answered: the rows are being read
    BackupWritten, // the backup is in place: the rows are being deleted
    Told,          // the result is on screen (and stays there)
};

struct Scenario {
    const char* what;
    Moment moment;
    QList<int> sent; // one after the other
};

class PurgeUnderSignal : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QString data, csv, pristine;

    void SetUp() override
    {
        data = tmp.path() + U("/data");
        csv = tmp.path() + U("/csv");
        pristine = tmp.path() + U("/pristine.FDB");
        for (const QString& d : {data, csv, tmp.path() + U("/run"), tmp.path() + U("/home")})
            QDir().mkpath(d);
        QFile::setPermissions(tmp.path() + U("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile ini(data + U("/tolvex.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(SjisEncode(U("[CONFIG]\r\nANSWER=1\r\nSAVE=%1\r\n").arg(csv)));
        ini.close();
        env.insert(U("HOME"), tmp.path() + U("/home"));
        env.insert(U("XDG_RUNTIME_DIR"), tmp.path() + U("/run"));
        env.insert(U("XDG_CONFIG_HOME"), tmp.path() + U("/home/.config"));
        env.insert(U("QT_QPA_PLATFORM"), U("offscreen"));
        env.insert(U("TOLVEX_PURGE_MONTH"), U("202305"));

        // The tests' database of the current layout (forced writes off, so
        // that the rows go in quickly), its schema steps recorded as done.
        ASSERT_TRUE(QFile::copy(U(TV_TEST_CURRENT_DB), data + U("/TOLVEXDT.FDB")));
        QFile::setPermissions(data + U("/TOLVEXDT.FDB"), QFile::ReadOwner | QFile::WriteOwner);
        SetProgramIniBaseName(U("tolvex"));
        TestDb::recordSchemaSteps(data);
        SetProgramIniBaseName(QString());
        withDb([](QSqlDatabase& db) {
            // Straight to the engine: the block's own variables carry colons.
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(U("execute block as declare i integer = 0; begin "
                                 "while (i < %1) do begin "
                                 "insert into USEHIST (CARNO,ETCCARD,UDATE,UTIME,ICIN,ICOUT,PRICE,TYPENAME,GDATTIM) "
                                 "values (mod(:i, 500) + 1, '1234567890123456', 20230501 + mod(:i, 31), '10:00', "
                                 "'東京', '横浜青葉', :i, '普通車', '2023-06-01 08:00:00'); "
                                 "i = i + 1; end end").arg(kPurged)))
                << q.lastError().text().toStdString();
            for (int i = 0; i < kKept; ++i)
                DbExec(db, U("insert into USEHIST (CARNO,ETCCARD,UDATE,UTIME,PRICE) values (1,'X',20230701,'10:00',:P)"),
                       {{U("P"), i}});
        });
        ASSERT_TRUE(QFile::copy(data + U("/TOLVEXDT.FDB"), pristine));
    }

    template <class F> void withDb(F f)
    {
        QSqlDatabase db = OpenFirebird(U("e2e-purge"), data + U("/TOLVEXDT.FDB"), U("SYSDBA"), U("plumtoast"));
        f(db);
        db = QSqlDatabase();
        CloseFirebird(U("e2e-purge"));
    }
    QString marker() const { return tmp.path() + U("/run/tolvex/TOL-VEX%21.instance"); }

    // The backups a purge of May 2023 could write in the next minutes, each
    // with old lines of an earlier purge in the same minute.
    QMap<QString, QByteArray> oldBackups() const
    {
        QMap<QString, QByteArray> files;
        const QDateTime now = QDateTime::currentDateTime();
        for (int m = 0; m < 4; ++m) {
            const QString path = csv + U("/") + PurgeBackupFileName(2023, 5, now.addSecs(60 * m));
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(kOldLines);
            files.insert(path, kOldLines);
        }
        return files;
    }

    // Runs the program with its scripted user, sending SIGNALS at MOMENT.
    // Returns the exit status (-1 no end in time, -2 crashed); SAID gets
    // the user's report lines.
    int runPurge(Moment moment, const QList<int>& sigs, const QMap<QString, QByteArray>& before, QStringList& said)
    {
        QFileSystemWatcher watcher({csv});
        bool sent = false;
        QProcess p;
        const auto send = [&] {
            if (sent)
                return;
            sent = true;
            for (int sig : sigs)
                ::kill(pid_t(p.processId()), sig);
        };
        QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, [&] {
            if (moment != Moment::BackupWritten)
                return;
            for (auto it = before.begin(); it != before.end(); ++it)
                if (QFileInfo(it.key()).size() != it.value().size())
                    send();
        });
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::SeparateChannels);
        p.setReadChannel(QProcess::StandardOutput);
        QObject::connect(&p, &QProcess::readyReadStandardError, [&] {
            std::fputs(p.readAllStandardError().constData(), stderr);
        });
        QObject::connect(&p, &QProcess::readyReadStandardOutput, [&] {
            while (p.canReadLine()) {
                const QString line = QString::fromUtf8(p.readLine()).trimmed();
                said << line;
                const bool finalYes = line == U("YES") && said.size() >= 2
                    && said[said.size() - 2].contains(U("【最終確認】"));
                const bool result = line.startsWith(U("BOX ")) && !line.contains(U("削除してもよろしいですか？"));
                if ((moment == Moment::Reading && finalYes) || (moment == Moment::Told && result))
                    send();
                // Without a signal the user reads the result and closes.
                if (moment == Moment::Never && result)
                    p.write("CLOSE\n");
            }
        });
        p.start(U(TOLVEX_PURGE_USER_EXE), {U("/DIR=") + data});
        if (!p.waitForStarted(10000))
            return -1;
        const int status = FinishProgram(p);
        said << QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return status;
    }
};

// New lines of a backup: each a whole row of May 2023 with every column
// but the fetch time.
bool WholeRows(const QByteArray& added, int* rows)
{
    const QStringList lines = SjisFileToLines(added);
    *rows = int(lines.size());
    if (!added.isEmpty() && !added.endsWith("\r\n"))
        return false;
    for (const QString& line : lines) {
        const QStringList v = CommaTextSplit(line);
        if (v.size() != 26 || !v.last().isEmpty() || v[2] < U("20230501") || v[2] > U("20230531"))
            return false;
    }
    return true;
}

TEST_F(PurgeUnderSignal, DatabaseAndBackupAreAsBeforeOrAsAfter)
{
    const QString interrupted = U("BOX 処理が中断されました。");
    const QString done = U("BOX 対象 2023年 5月以前のﾃﾞｰﾀ削除が完了しました。 /  / %1件が ").arg(kPurged);
    const Scenario scenarios[] = {
        {"no signal", Moment::Never, {}},
        {"SIGTERM while the rows are read", Moment::Reading, {SIGTERM}},
        {"SIGINT twice while the rows are deleted", Moment::BackupWritten, {SIGINT, SIGINT}},
        {"SIGHUP with the result on screen", Moment::Told, {SIGHUP}},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.what);
        QFile::remove(data + U("/TOLVEXDT.FDB"));
        ASSERT_TRUE(QFile::copy(pristine, data + U("/TOLVEXDT.FDB")));
        for (const QString& f : QDir(csv).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(csv + U("/") + f);
        const QMap<QString, QByteArray> before = oldBackups();

        const QString endedLine = U("\"処理が中断されました。\"");
        const qsizetype endedBefore = RunLogs(data).count(endedLine);
        QStringList said;
        const int status = runPurge(s.moment, s.sent, before, said);
        const std::string told = said.join(U("\n")).toStdString();
        EXPECT_EQ(status, s.moment == Moment::Never ? 0 : 143) << told;
        EXPECT_FALSE(QFile::exists(marker())) << "the ended program releases its marker";
        // The run log says once that the program was ended by the signal.
        EXPECT_EQ(RunLogs(data).count(endedLine) - endedBefore, s.moment == Moment::Never ? 0 : 1)
            << RunLogs(data).toStdString();

        int purgedLeft = -1, keptLeft = -1;
        withDb([&](QSqlDatabase& db) {
            purgedLeft = DbScalar(db, U("select count(*) from USEHIST where UDATE<=20230531")).toInt();
            keptLeft = DbScalar(db, U("select count(*) from USEHIST where UDATE>20230531")).toInt();
        });
        EXPECT_EQ(keptLeft, kKept);
        const bool after = purgedLeft == 0;
        EXPECT_TRUE(after || purgedLeft == kPurged) << purgedLeft << " rows of May left\n" << told;

        // Every backup is as it was, or holds the old lines and then every
        // purged row, whole; only an ended purge has written one.
        int backedUp = 0;
        for (auto it = before.begin(); it != before.end(); ++it) {
            QFile f(it.key());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            ASSERT_TRUE(bytes.startsWith(it.value())) << it.key().toStdString();
            int rows = 0;
            EXPECT_TRUE(WholeRows(bytes.mid(it.value().size()), &rows)) << it.key().toStdString();
            EXPECT_TRUE(rows == 0 || rows == kPurged) << rows;
            backedUp += rows;
        }
        EXPECT_EQ(backedUp, after ? kPurged : 0) << told;
        EXPECT_EQ(QDir(csv).entryList(QDir::Files | QDir::Hidden).size(), before.size()) << "no file left half-made";

        // The user is told which: the purge was given up, or it is done.
        QStringList results;
        for (const QString& line : said)
            if (line.startsWith(U("BOX ")) && !line.contains(U("削除してもよろしいですか？")))
                results << line;
        ASSERT_EQ(results.size(), 1) << told;
        EXPECT_EQ(results[0].startsWith(done), after) << told;
        EXPECT_EQ(results[0] == interrupted, !after) << told;
        // The rows were still being read, or the backup was already written.
        EXPECT_EQ(after, s.moment != Moment::Reading) << told;
    }
}

} // namespace
