// A whole unattended fetch: the program as a separate process, the fake
// statement service, the real browser engine, printer and database.
#include "core/database/Database.h"
#include "core/text/Sjis.h"

#include "support/FakeStatementService.h"
#include "support/ProgramRun.h"
#include "support/TestUtil.h"
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace {

using Svc = FakeStatementService;

class FetchRun : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    Svc service;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QString fresh, csv;

    void SetUp() override
    {
        service.addAccount(MarchAccount());
        ASSERT_TRUE(service.start());

        fresh = tmp.path() + U("/fresh data");
        csv = fresh + U("/csv");
        QDir().mkpath(csv);
        QDir().mkpath(tmp.path() + U("/run"));
        QDir().mkpath(tmp.path() + U("/home"));
        QFile ini(fresh + U("/tolvex.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(SjisEncode(U("[CONFIG]\r\nANSWER=1\r\nURL=%1\r\nSAVE=%2\r\n").arg(service.topUrl(), csv)));
        ini.close();
        env.insert(U("HOME"), tmp.path() + U("/home"));
        env.insert(U("XDG_RUNTIME_DIR"), tmp.path() + U("/run"));
        env.insert(U("XDG_CONFIG_HOME"), tmp.path() + U("/home/.config"));
        env.insert(U("QT_QPA_PLATFORM"), U("offscreen"));
    }

    // The program runs in its own process while this one serves the pages.
    int run(const QStringList& extra = {})
    {
        QProcess p;
        return start(p, extra) ? finish(p) : -1;
    }
    bool start(QProcess& p, const QStringList& extra = {})
    {
        return StartProgram(p, env, QStringList{U("/R"), U("/DR=20240301,20240331"), U("/DIR=") + fresh} + extra);
    }
    // The exit status; -1 when it did not end in time, -2 after a crash.
    int finish(QProcess& p) { return FinishProgram(p); }
    QString runLog() const { return RunLogs(fresh); }
    template <class F> void withDb(F f)
    {
        QSqlDatabase db = OpenFirebird(U("e2e"), fresh + U("/TOLVEXDT.FDB"), U("SYSDBA"), U("plumtoast"));
        f(db);
        db = QSqlDatabase();
        CloseFirebird(U("e2e"));
    }
};

} // namespace

TEST_F(FetchRun, UnattendedFetchWritesTheCsvStoresTheRowsAndKeepsEdits)
{
    // A first start makes the database; with no login there is nothing to fetch.
    EXPECT_EQ(run(), 1) << runLog().toStdString();
    EXPECT_TRUE(runLog().contains(U("\"【登録型ｻｰﾋﾞｽ ID】の指定がありません。\""))) << runLog().toStdString();
    EXPECT_FALSE(runLog().contains(U("取得完了")));
    ASSERT_TRUE(QFileInfo::exists(fresh + U("/TOLVEXDT.FDB")));
    withDb([](QSqlDatabase& db) {
        DbExec(db, U("insert into EIDLIST (IDEDT,IDETM,IDUID,IDUPW,IDNOT) values (20240101,'10:00:00',:U,:P,:N)"),
               {{U("U"), U("user01")}, {U("P"), U("pw 1")}, {U("N"), U("本社")}});
    });

    EXPECT_EQ(run(), 0) << runLog().toStdString();
    EXPECT_TRUE(runLog().contains(U(",\"取得完了、 取得ﾃﾞｰﾀ件数 3件\"\r\n"))) << runLog().toStdString();
    EXPECT_TRUE(runLog().endsWith(U(",\"----- end -----\"\r\n")));

    QFile f(csv + U("/TOLVEX.CSV"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray expected = SjisEncode(U(
        "\"車両№\",\"ETCｶｰﾄﾞ№\",\"日付\",\"時分\",\"利用IC(自)\",\"利用IC(至)\",\"金額\",\"車種ｺｰﾄﾞ\",\"車種名\",\"備考\",\r\n"
        "\"12-34\",\"123456-7890-12567-8\",\"2024/03/01\",\" 9:05\",\"東京\",\"横浜青葉\",\"1320\",\"1\",\"普通車\",\"\",\r\n"
        "\"12-34\",\"123456-7890-12567-8\",\"2024/03/01\",\"18:30\",\"横浜青葉\",\"東京\",\"1320\",\"1\",\"普通車\",\"\",\r\n"
        "\"56\",\"987654-3210-98432-1\",\"2024/03/03\",\"10:00\",\"浦和本線\",\"川口\",\"620\",\"1\",\"普通車\",\"\",\r\n"));
    EXPECT_EQ(f.readAll(), expected);

    QVariant fetchTime;
    withDb([&](QSqlDatabase& db) {
        QSqlQuery q = DbExec(db, U("select CARNO,ETCCARD,UDATE,UTIME,ICIN,ICOUT,PRICE,GDATTIM,UMONTH from USEHIST order by CARNO,UTIME"));
        QStringList got;
        while (q.next()) {
            got << U("%1|%2|%3|%4|%5|%6|%7|%8").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                                    q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                                                    q.value(6).toString(), q.value(8).toString());
            if (fetchTime.isValid()) {
                EXPECT_EQ(q.value(7), fetchTime); // one time stamp for the whole fetch
            }
            fetchTime = q.value(7);
        }
        EXPECT_EQ(got, (QStringList{U("56|9876543210984321|20240303|10:00|浦和本線|川口|620|202403"),
                                    U("1234|1234567890125678|20240301| 9:05|東京|横浜青葉|1320|202403"),
                                    U("1234|1234567890125678|20240301|18:30|横浜青葉|東京|1320|202403")}));
        // New card and vehicle pairs joined the card table.
        EXPECT_EQ(DbScalar(db, U("select count(*) from ENTLIST")).toInt(), 2);
        // The user edits a driver and a flag.
        DbExec(db, U("update USEHIST set DRIVER=7, FLAG2='1' where CARNO=1234 and UTIME=' 9:05'"));
    });

    // Fetching the same period again keeps what the user edited.
    EXPECT_EQ(run(), 0) << runLog().toStdString();
    withDb([](QSqlDatabase& db) {
        EXPECT_EQ(DbScalar(db, U("select count(*) from USEHIST")).toInt(), 3);
        QSqlQuery q = DbExec(db, U("select DRIVER, FLAG2 from USEHIST where CARNO=1234 and UTIME=' 9:05'"));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toDouble(), 7.0);
        EXPECT_EQ(q.value(1).toString(), U("1"));
    });
    bool loggedOut = false;
    for (const auto& r : service.requests())
        loggedOut = loggedOut || r.value(U("nextfunc")) == U(Svc::kFuncLogout);
    EXPECT_TRUE(loggedOut);

    // A full CSV folder: the run fails with a run-log line and the CSV of
    // the last run stays as it was.
    if (::geteuid() != 0)
        return; // only root can mount the small file system
    const QString full = tmp.path() + U("/full");
    QDir().mkpath(full);
    if (QProcess::execute(U("mount"), {U("-t"), U("tmpfs"), U("-o"), U("size=64k"), U("tmpfs"), full}) != 0)
        return;
    struct Unmount {
        QString at;
        ~Unmount() { QProcess::execute(U("umount"), {at}); }
    } unmount{full};
    ASSERT_TRUE(QFile::copy(csv + U("/TOLVEX.CSV"), full + U("/TOLVEX.CSV")));
    {
        QFile filler(full + U("/filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    const int status = run({U("/S=") + full});
    EXPECT_NE(status, 0) << runLog().toStdString();
    EXPECT_GT(status, 0);
    EXPECT_TRUE(runLog().contains(U("ｴﾗｰが発生しました。"))) << runLog().toStdString();
    // The log says which file and why, in the program's words first.
    EXPECT_TRUE(runLog().contains(U("CSVﾌｧｲﾙを作成できませんでした。"))) << runLog().toStdString();
    EXPECT_TRUE(runLog().contains(full + U("/TOLVEX.CSV"))) << runLog().toStdString();
    EXPECT_TRUE(runLog().contains(SystemErrorText(ENOSPC))) << runLog().toStdString();
    QFile kept(full + U("/TOLVEX.CSV"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), expected);
}

// A result page cut off on the way fails its login: what the first fetch
// stored for that login stays as it was, and the other login is stored.
TEST_F(FetchRun, ACutResultPageKeepsTheStoredRowsOfItsLogin)
{
    Svc::Account b;
    b.userId = U("user02");
    b.password = U("pw2");
    b.cards = {{U("5555666677778888"), QString()}};
    for (int i = 0; i < 4; ++i)
        b.rows << TollPassage(U("78"), U("5555666677778888"), QDate(2024, 3, 5), QTime(8 + i, 0), U("三郷"), U("加平"), 410 + i);
    service.addAccount(b);

    EXPECT_EQ(run(), 1) << runLog().toStdString(); // makes the database
    withDb([](QSqlDatabase& db) {
        DbExec(db, U("insert into EIDLIST (IDEDT,IDETM,IDUID,IDUPW,IDNOT) values (20240101,'10:00:00','user01','pw 1','')"));
        DbExec(db, U("insert into EIDLIST (IDEDT,IDETM,IDUID,IDUPW,IDNOT) values (20240101,'10:00:01','user02','pw2','')"));
    });
    EXPECT_EQ(run(), 0) << runLog().toStdString();

    const auto rowsOf = [this](const char* card) {
        QStringList out;
        withDb([&](QSqlDatabase& db) {
            QSqlQuery q = DbExec(db, U("select CARNO,UDATE,UTIME,ICIN,ICOUT,PRICE,GDATTIM from USEHIST where ETCCARD=:C order by UTIME"),
                                 {{U("C"), U(card)}});
            while (q.next()) {
                QStringList v;
                for (int i = 0; i < 7; ++i)
                    v << q.value(i).toString();
                out << v.join(U("|"));
            }
        });
        return out;
    };
    const QStringList storedB = rowsOf("5555666677778888");
    const QStringList storedA = rowsOf("1234567890125678");
    ASSERT_EQ(storedB.size(), 4);
    ASSERT_EQ(storedA.size(), 2);

    service.setDamagedResults(Svc::Damage::Cut, U("user02"), 1, 0.5);
    const qsizetype logged = runLog().size();
    EXPECT_EQ(run(), 2) << runLog().toStdString();
    const QString log = runLog().mid(logged);
    EXPECT_TRUE(log.contains(U("・user02 : 明細ﾍﾟｰｼﾞを正しく読めませんでした。"))) << log.toStdString();
    EXPECT_FALSE(log.contains(U("・user01"))) << log.toStdString();
    EXPECT_EQ(rowsOf("5555666677778888"), storedB);
    // The good login was fetched and stored again, with this run's time.
    const QStringList againA = rowsOf("1234567890125678");
    ASSERT_EQ(againA.size(), 2);
    EXPECT_NE(againA, storedA);
}

// The session ends the program while the service holds a page: the run log
// says the run was interrupted, the run ends with an error status, and the
// half-read login stores nothing.
TEST_F(FetchRun, ATerminatedFetchSaysSoAndStoresNoHalfLogin)
{
    EXPECT_EQ(run(), 1) << runLog().toStdString(); // makes the database
    withDb([](QSqlDatabase& db) {
        DbExec(db, U("insert into EIDLIST (IDEDT,IDETM,IDUID,IDUPW,IDNOT) values (20240101,'10:00:00','user01','pw 1','')"));
    });
    // Three rows over two pages; the second never comes.
    service.setRowsPerPage(2);
    service.setDamagedResults(Svc::Damage::Held, U("user01"), 2);

    QProcess p;
    ASSERT_TRUE(start(p));
    QDeadlineTimer deadline(90000);
    while (service.heldRequests() == 0 && p.state() != QProcess::NotRunning && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(service.heldRequests(), 1) << runLog().toStdString();
    EXPECT_EQ(service.requestsFor(U(Svc::kFuncResult)).size(), 2); // the first page came
    ::kill(pid_t(p.processId()), SIGTERM);
    EXPECT_EQ(finish(p), 143) << runLog().toStdString();

    const QString log = runLog();
    EXPECT_TRUE(log.contains(U("・user01 : 処理が中断されました。"))) << log.toStdString();
    EXPECT_TRUE(log.contains(U("\"処理が中断されました。 取得ﾃﾞｰﾀ件数 0件"))) << log.toStdString();
    EXPECT_FALSE(log.contains(U("次ﾍﾟｰｼﾞ"))) << log.toStdString();
    EXPECT_FALSE(log.contains(U("取得完了"))) << log.toStdString();
    EXPECT_TRUE(log.endsWith(U(",\"----- end -----\"\r\n"))) << log.toStdString();
    withDb([](QSqlDatabase& db) { EXPECT_EQ(DbScalar(db, U("select count(*) from USEHIST")).toInt(), 0); });
    EXPECT_FALSE(QFileInfo::exists(csv + U("/TOLVEX.CSV")));
}

// The session ends the program just after the service saw the logout, while
// the rows read in full are completed and stored: they are stored whole, the
// run says it was interrupted (never an engine error) and ends with 143, a
// second signal does not cut the storing, and the next run starts as usual.
TEST_F(FetchRun, ASignalAfterTheLogoutStoresWhatWasReadAndEnds143)
{
    constexpr int kRows = 1200;
    EXPECT_EQ(run(), 1) << runLog().toStdString(); // makes the database
    withDb([](QSqlDatabase& db) {
        DbExec(db, U("insert into EIDLIST (IDEDT,IDETM,IDUID,IDUPW,IDNOT) values (20240101,'10:00:00','user01','pw 1','')"));
    });
    service.setAccounts({ManyCardsAccount(150, kRows)});

    enum class Moment { Logout, CsvWritten };
    struct Case { const char* what; Moment at; std::vector<int> sent; } cases[] = {
        {"SIGTERM at the logout", Moment::Logout, {SIGTERM}},
        {"SIGHUP once the fetch CSV is written", Moment::CsvWritten, {SIGHUP}},
        {"SIGINT and then SIGTERM while storing", Moment::CsvWritten, {SIGINT, SIGTERM}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(csv + U("/TOLVEX.CSV"));
        withDb([](QSqlDatabase& db) { DbExec(db, U("delete from USEHIST")); });
        const qsizetype logged = runLog().size();
        service.clearRequests();

        QProcess p;
        ASSERT_TRUE(start(p));
        const auto send = [&p, &c] {
            for (int sig : c.sent)
                if (p.processId() > 0)
                    ::kill(pid_t(p.processId()), sig);
        };
        bool loggedOut = false;
        const auto watch = QObject::connect(&service, &Svc::requestReceived, [&] {
            if (loggedOut || service.requests().last().value(U("nextfunc")) != U(Svc::kFuncLogout))
                return;
            loggedOut = true;
            if (c.at == Moment::Logout)
                send();
        });
        QDeadlineTimer deadline(120000);
        while (!loggedOut && p.state() != QProcess::NotRunning && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QObject::disconnect(watch);
        ASSERT_TRUE(loggedOut) << runLog().mid(logged).toStdString();
        if (c.at == Moment::CsvWritten) {
            while (!QFileInfo::exists(csv + U("/TOLVEX.CSV")) && p.state() != QProcess::NotRunning
                   && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            ASSERT_EQ(p.state(), QProcess::Running);
            send();
        }
        const int status = finish(p);
        const QString log = runLog().mid(logged);
        EXPECT_EQ(status, 143) << log.toStdString();
        EXPECT_TRUE(log.contains(U(",\"処理が中断されました。 取得ﾃﾞｰﾀ件数 %1件\"\r\n").arg(kRows))) << log.toStdString();
        EXPECT_FALSE(log.contains(U("ｴﾗｰ"))) << log.toStdString();
        EXPECT_FALSE(log.contains(U("取得完了"))) << log.toStdString();
        EXPECT_TRUE(log.endsWith(U(",\"----- end -----\"\r\n"))) << log.toStdString();
        withDb([&](QSqlDatabase& db) {
            EXPECT_EQ(DbScalar(db, U("select count(*) from USEHIST")).toInt(), kRows);
            EXPECT_EQ(DbScalar(db, U("select count(distinct GDATTIM) from USEHIST")).toInt(), 1);
        });
    }

    // The marker went with the ended runs: a plain run starts and stores.
    withDb([](QSqlDatabase& db) { DbExec(db, U("delete from USEHIST")); });
    EXPECT_EQ(run(), 0) << runLog().toStdString();
    EXPECT_TRUE(runLog().contains(U(",\"取得完了、 取得ﾃﾞｰﾀ件数 %1件\"\r\n").arg(kRows)));
    withDb([&](QSqlDatabase& db) { EXPECT_EQ(DbScalar(db, U("select count(*) from USEHIST")).toInt(), kRows); });
}
