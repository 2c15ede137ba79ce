// An office that shares its history on a Firebird server: one desk's
// unattended run stores a fetch into the server database, and a second desk
// opens the same database as a viewer and reads the same rows.
#include "gui/main/MainWindow.h"
#include "core/database/Database.h"
#include "core/settings/Ini.h"
#include "core/text/Sjis.h"
#include "platform/Fakes.h"

#include "support/FakeStatementService.h"
#include "support/FirebirdServer.h"
#include "support/ProgramRun.h"
#include "support/StartFolders.h"
#include "support/TestUtil.h"
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Svc = FakeStatementService;

QStringList usageRows(const QSqlDatabase& db)
{
    QSqlQuery q = DbExec(db, U("select CARNO,ETCCARD,UDATE,UTIME,ICIN,ICOUT,PRICE from USEHIST order by UTIME"));
    QStringList rows;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < 7; ++i)
            cells << q.value(i).toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

class ServerDatabase : public ::testing::Test {
protected:
    FirebirdServer server;
    QTemporaryDir tmp;
    QString shared, dbs;

    void SetUp() override
    {
        SetProgramIniBaseName(U("tolvex"));
        const QString why = FirebirdServer::missing();
        if (!why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        QString error;
        ASSERT_TRUE(server.start(&error)) << error.toStdString();
        // The office makes its database from the blank one shipped with the
        // program, in a folder whose name is not plain ASCII.
        const QString folder = server.dataFolder() + U("/共有 データ");
        ASSERT_TRUE(QDir().mkpath(folder));
        shared = folder + U("/TOLVEXDT.FDB");
        ASSERT_TRUE(QFile::copy(QStringLiteral(TV_TEST_BLANK_DB), shared));
        QFile::setPermissions(shared, QFile::ReadOwner | QFile::WriteOwner);
        dbs = server.connectionString(shared);
    }

    // A second desk's own data folder with "DBS" set, in this process.
    struct Viewer {
        platform::ScopedFakes fakes;
        StartFolders folders;
        Viewer(const QString& root, const QString& dbs) : folders(fakes, root)
        {
            IniWriteString(U("CONFIG"), U("DBS"), dbs, folders.data);
        }
        ~Viewer() { CloseFirebird(U("main")); }
        QString errors() const { return fakes.notifier->texts().join(U(" | ")); }
    };

    void TearDown() override { SetProgramIniBaseName(QString()); }

    template <class F> void withServerDb(F f)
    {
        QSqlDatabase db = OpenFirebird(U("office"), dbs, U("SYSDBA"), U("plumtoast"));
        f(db);
        db = QSqlDatabase();
        CloseFirebird(U("office"));
    }
};

// The desk that fetches: the program as its own process in an unattended run.
class FetchingDesk {
public:
    explicit FetchingDesk(const QString& root) : data_(root + U("/desk one"))
    {
        QDir().mkpath(data_ + U("/csv"));
        QDir().mkpath(root + U("/run"));
        QDir().mkpath(root + U("/home"));
        env_.insert(U("HOME"), root + U("/home"));
        env_.insert(U("XDG_RUNTIME_DIR"), root + U("/run"));
        env_.insert(U("XDG_CONFIG_HOME"), root + U("/home/.config"));
        env_.insert(U("QT_QPA_PLATFORM"), U("offscreen"));
    }
    bool configure(const QString& serviceUrl, const QString& dbs) const
    {
        QFile ini(data_ + U("/tolvex.ini"));
        return ini.open(QIODevice::WriteOnly)
            && ini.write(SjisEncode(U("[CONFIG]\r\nANSWER=1\r\nURL=%1\r\nSAVE=%2/csv\r\nDBS=%3\r\n")
                                        .arg(serviceUrl, data_, dbs)))
            > 0;
    }
    int run() const
    {
        QProcess p;
        return start(p) ? FinishProgram(p) : -1;
    }
    bool start(QProcess& p) const { return StartProgram(p, env_, {U("/R"), U("/DR=20240301,20240331"), U("/DIR=") + data_}); }
    QString runLog() const { return RunLogs(data_); }
    QString data() const { return data_; }

private:
    QString data_;
    QProcessEnvironment env_ = QProcessEnvironment::systemEnvironment();
};

} // namespace

TEST_F(ServerDatabase, OneDeskFetchesIntoItAndAnotherViewsTheSameRows)
{
    Svc service;
    Svc::Account a;
    a.userId = U("user01");
    a.password = U("pw 1");
    a.cards = {{U("1234567890125678"), QString()}};
    a.rows << TollPassage(U("1234"), U("1234567890125678"), QDate(2024, 3, 1), QTime(9, 5), U("東京"), U("横浜青葉"), 1320)
           << TollPassage(U("1234"), U("1234567890125678"), QDate(2024, 3, 1), QTime(18, 30), U("横浜青葉"), U("東京"), 1320);
    service.addAccount(a);
    ASSERT_TRUE(service.start());

    FetchingDesk desk(tmp.path());
    ASSERT_TRUE(desk.configure(service.topUrl(), dbs));
    // The first run brings the server database to the current layout; with
    // no login there is nothing to fetch yet.
    EXPECT_EQ(desk.run(), 1) << desk.runLog().toStdString();
    EXPECT_TRUE(desk.runLog().contains(U("\"【登録型ｻｰﾋﾞｽ ID】の指定がありません。\""))) << desk.runLog().toStdString();
    EXPECT_FALSE(QFileInfo::exists(desk.data() + U("/TOLVEXDT.FDB"))) << "no local database beside a server one";
    withServerDb([](QSqlDatabase& db) {
        DbExec(db, U("insert into EIDLIST (IDEDT,IDETM,IDUID,IDUPW,IDNOT) values (20240101,'10:00:00',:U,:P,:N)"),
               {{U("U"), U("user01")}, {U("P"), U("pw 1")}, {U("N"), U("本社")}});
    });

    // The second desk: its own data folder, the same "DBS", and the start-up
    // of the main window in this process. It stays open while the first
    // desk's scheduled fetch runs, as in an office.
    Viewer viewer(tmp.path() + U("/desk two"), dbs);
    ASSERT_TRUE(viewer.folders.ready);
    {
        MainWindow w({}, viewer.folders.bin + U("/tolvex"));
        EXPECT_EQ(w.State().ServerDatabase, dbs);
        w.show();
        w.FormActivate();
        ASSERT_FALSE(w.EndRequested()) << viewer.errors().toStdString();
        ASSERT_TRUE(w.DbConnection().isOpen());
        EXPECT_EQ(w.Lb_DBServer->text(), U("Database = ") + dbs);
        EXPECT_FALSE(w.Bt_Exec->isEnabled());
        EXPECT_FALSE(w.IsTabShown(w.Tb_Entry));
        EXPECT_TRUE(usageRows(w.DbConnection()).isEmpty());

        EXPECT_EQ(desk.run(), 0) << desk.runLog().toStdString();
        EXPECT_TRUE(desk.runLog().contains(U(",\"取得完了、 取得ﾃﾞｰﾀ件数 2件\"\r\n"))) << desk.runLog().toStdString();
        const QStringList fetched{U("1234|1234567890125678|20240301| 9:05|東京|横浜青葉|1320"),
                                  U("1234|1234567890125678|20240301|18:30|横浜青葉|東京|1320")};
        EXPECT_EQ(usageRows(w.DbConnection()), fetched);
        w.SetDbConnection(QSqlDatabase());
    }
    EXPECT_FALSE(QFileInfo::exists(viewer.folders.data + U("/TOLVEXDT.FDB")));
}

// A viewer that cannot reach its database says so and ends; it never falls
// back to a database of its own.
TEST_F(ServerDatabase, AnUnreachableServerDatabaseEndsTheViewer)
{
    struct Case { const char* what; QString dbs; const char* says; } cases[] = {
        {"no such file on the server", server.connectionString(server.dataFolder() + U("/MISSING.FDB")), "MISSING.FDB"},
        {"no server at the port", U("127.0.0.1/1:") + shared, "\"127.0.0.1\""},
    };
    for (const auto& c : cases) {
        QTemporaryDir root;
        Viewer viewer(root.path(), c.dbs);
        ASSERT_TRUE(viewer.folders.ready);
        MainWindow w({}, viewer.folders.bin + U("/tolvex"));
        w.show();
        w.FormActivate();
        EXPECT_TRUE(w.EndRequested()) << c.what;
        EXPECT_EQ(w.ExitStatus(), 1) << c.what;
        const QStringList texts = viewer.fakes.notifier->texts();
        ASSERT_EQ(texts.size(), 1) << c.what << ": " << viewer.errors().toStdString();
        EXPECT_TRUE(texts[0].startsWith(U("ｴﾗｰが発生しました。ﾌﾟﾛｸﾞﾗﾑは中断されます。\r\rﾃﾞｰﾀﾍﾞｰｽに接続出来ません。\r")))
            << c.what << ": " << texts[0].toStdString();
        EXPECT_TRUE(texts[0].contains(U(c.says))) << c.what << ": the engine's own words follow";
        EXPECT_FALSE(QFileInfo::exists(viewer.folders.data + U("/TOLVEXDT.FDB"))) << c.what;
    }
}

// The server's process ends in the middle of a run, once while the pages are
// read and once while the rows are stored: the run ends by itself with a
// message and status 1, and nothing of it is stored. With the server back,
// the next run stores the rows.
TEST_F(ServerDatabase, AServerThatEndsMidRunStoresNothingHalfAndTheNextRunStores)
{
    constexpr int kRows = 600;
    Svc service;
    service.addAccount(ManyCardsAccount(60, kRows));
    service.setRowsPerPage(50);
    ASSERT_TRUE(service.start());
    FetchingDesk desk(tmp.path());
    ASSERT_TRUE(desk.configure(service.topUrl(), dbs));
    EXPECT_EQ(desk.run(), 1) << desk.runLog().toStdString(); // brings the layout
    withServerDb([](QSqlDatabase& db) {
        DbExec(db, U("insert into EIDLIST (IDEDT,IDETM,IDUID,IDUPW,IDNOT) values (20240101,'10:00:00','user01','pw 1','')"));
    });
    const QString csv = desk.data() + U("/csv/TOLVEX.CSV");

    enum class Moment { PagesRead, RowsStored };
    for (Moment at : {Moment::PagesRead, Moment::RowsStored}) {
        SCOPED_TRACE(at == Moment::PagesRead ? "while the pages are read" : "while the rows are stored");
        QFile::remove(csv);
        service.clearRequests();
        const qsizetype logged = desk.runLog().size();
        // The storing is seen from the server: a transaction of another
        // connection that has inserted rows and not ended.
        QSqlDatabase watch = OpenFirebird(U("watch"), dbs, U("SYSDBA"), U("plumtoast"));
        const auto storing = [&watch] {
            QSqlQuery q(watch);
            return q.exec(U("select max(R.MON$RECORD_INSERTS) from MON$TRANSACTIONS T "
                            "join MON$RECORD_STATS R on R.MON$STAT_ID=T.MON$STAT_ID "
                            "where T.MON$ATTACHMENT_ID<>current_connection"))
                && q.next() && q.value(0).toInt() > 0;
        };
        bool ended = false;
        const auto end = [&] {
            ended = true;
            watch = QSqlDatabase();
            CloseFirebird(U("watch"));
            server.kill();
        };
        QProcess p;
        ASSERT_TRUE(desk.start(p));
        const auto onPage = QObject::connect(&service, &Svc::requestReceived, [&] {
            if (!ended && at == Moment::PagesRead && service.requests().last().value(U("nextfunc")) == U(Svc::kFuncResult))
                end();
        });
        QDeadlineTimer deadline(120000);
        while (!ended && p.state() != QProcess::NotRunning && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (at == Moment::RowsStored && storing())
                end();
        }
        QObject::disconnect(onPage);
        if (!ended)
            end();
        ASSERT_TRUE(ended) << desk.runLog().mid(logged).toStdString();
        // The run notices by itself and ends, well before any time-out of a
        // page or a service manager.
        QDeadlineTimer bound(60000);
        while (p.state() != QProcess::NotRunning && !bound.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(p.state(), QProcess::NotRunning);
        const int status = FinishProgram(p);
        const QString log = desk.runLog().mid(logged);
        EXPECT_EQ(status, 1) << log.toStdString();
        EXPECT_TRUE(log.contains(U("ﾃﾞｰﾀﾍﾞｰｽとの接続が切れました。"))) << log.toStdString();
        EXPECT_FALSE(log.contains(U("取得完了"))) << log.toStdString();

        QString error;
        ASSERT_TRUE(server.restart(&error)) << error.toStdString();
        withServerDb([](QSqlDatabase& db) { EXPECT_EQ(DbScalar(db, U("select count(*) from USEHIST")).toInt(), 0); });
    }

    EXPECT_EQ(desk.run(), 0) << desk.runLog().toStdString();
    withServerDb([&](QSqlDatabase& db) { EXPECT_EQ(DbScalar(db, U("select count(*) from USEHIST")).toInt(), kRows); });
}

// A viewer desk whose server ends while it is open: what the person asks for
// next says plainly that the database cannot be reached, and the window
// still closes.
TEST_F(ServerDatabase, AViewerWhoseServerEndsSaysSo)
{
    FetchingDesk desk(tmp.path());
    ASSERT_TRUE(desk.configure(U("http://127.0.0.1:1/"), dbs));
    EXPECT_EQ(desk.run(), 1) << desk.runLog().toStdString(); // brings the layout
    withServerDb([](QSqlDatabase& db) {
        DbExec(db, U("insert into EIDLIST (IDEDT,IDETM,IDUID,IDUPW,IDNOT) values (20240101,'10:00:00','user01','pw','本社')"));
    });

    Viewer viewer(tmp.path() + U("/desk two"), dbs);
    ASSERT_TRUE(viewer.folders.ready);
    {
        MainWindow w({}, viewer.folders.bin + U("/tolvex"));
        w.show();
        w.FormActivate();
        ASSERT_FALSE(w.EndRequested()) << viewer.errors().toStdString();
        ASSERT_TRUE(w.Bt_ReLoadUID->isEnabled());
        EXPECT_TRUE(viewer.errors().isEmpty()) << viewer.errors().toStdString();

        server.kill();
        w.Bt_ReLoadUID->click();
        const QStringList texts = viewer.fakes.notifier->texts();
        ASSERT_EQ(texts.size(), 1) << viewer.errors().toStdString();
        EXPECT_TRUE(texts[0].startsWith(U("ﾃﾞｰﾀﾍﾞｰｽとの接続が切れました。ﾃﾞｰﾀﾍﾞｰｽ･ｻｰﾊﾞｰの状態を確認して下さい。\r")))
            << texts[0].toStdString();
        w.SetDbConnection(QSqlDatabase());
    }
}
