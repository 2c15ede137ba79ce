// A window open for a person when the session ends the program with a real
// signal sent to this process: idle, the program ends at once; with a fetch
// under way, the fetch ends first and the program after it; a report CSV
// being saved is written whole. Either way the status is 143 and the run log
// says why.
#include "core/database/Database.h"
#include "platform/Termination.h"

#include "gui/reports/OutputWindow.h"
#include "gui/reports/ReportRunnerFrame.h"

#include "support/RunLogs.h"
#include "support/StartedMainWindow.h"
#include <QDateEdit>
#include <QDir>
#include <QPushButton>
#include <QEventLoop>
#include <QFile>

#include <csignal>

namespace {

class WindowOnSignal : public StartedMainWindow {
protected:
    void SetUp() override
    {
        StartedMainWindow::SetUp();
        platform::QuitOnTerminationSignals();
    }
    void TearDown() override
    {
        platform::ClearTerminationRequestForTesting();
        // The ended event loop lets every later wait of this process return
        // at once; a loop of its own starts afresh.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
        StartedMainWindow::TearDown();
    }
    // Until the program ends or the deadline passes.
    void waitForEnd()
    {
        QDeadlineTimer deadline(10000);
        while (!w->EndRequested() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    QString runLog() const { return RunLogs(data); }
};

} // namespace

TEST_F(WindowOnSignal, AnIdleWindowEndsAtOnce)
{
    ::raise(SIGTERM);
    waitForEnd();
    EXPECT_TRUE(w->EndRequested());
    EXPECT_EQ(w->ExitStatus(), platform::kTerminatedStatus);
    EXPECT_TRUE(runLog().endsWith(U(",\"処理が中断されました。\"\r\n"))) << runLog().toStdString();
    // The database was left to the program: it still answers.
    EXPECT_EQ(DbScalar(w->DbConnection(), U("select count(*) from RDB$DATABASE")).toInt(), 1);
}

TEST_F(WindowOnSignal, AFetchUnderWayEndsFirst)
{
    bool endedDuringRun = true;
    bool waitsEnded = false;
    w->SetFetchRun([&](const FetchRequest&) {
        ::raise(SIGHUP);
        // A wait of the run, as the browser's calls make them: the signal
        // ends it long before its own limit.
        QEventLoop wait;
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &wait, &QEventLoop::quit);
        limit.start(30000);
        wait.exec();
        waitsEnded = limit.isActive();
        endedDuringRun = w->EndRequested();
        return platform::kTerminatedStatus; // what the run says when it was ended
    }, [] {});
    w->Bt_ExecClick();
    EXPECT_TRUE(waitsEnded) << "a box or wait of the run must not hold it";
    EXPECT_FALSE(endedDuringRun) << "the run ends itself before the program does";
    EXPECT_TRUE(w->EndRequested());
    EXPECT_EQ(w->ExitStatus(), platform::kTerminatedStatus);
    EXPECT_TRUE(runLog().endsWith(U(",\"処理が中断されました。\"\r\n"))) << runLog().toStdString();
}

TEST_F(WindowOnSignal, AReportCsvBeingSavedIsWrittenWhole)
{
    for (int day = 1; day <= 3; ++day)
        DbExec(w->DbConnection(),
               U("insert into USEHIST (CARNO,ETCCARD,UDATE,UTIME,ICIN,ICOUT,PRICE,PRICEB,UMONTH,FLAG1,FLAG2,FLAG3,"
                 "GDATTIM) values (7,'1111',:D,'10:00','東京','横浜',1000,1300,202405,'','','',:G)"),
               {{U("D"), 20240500 + day}, {U("G"), QDateTime(QDate(2024, 6, 1), QTime(9, 0))}});
    auto* output = w->findChild<OutputWindow*>(U("TFm_Output"));
    ASSERT_NE(output, nullptr);
    ASSERT_TRUE(output->Open());
    output->Dt_Date1->setDate(QDate(2024, 5, 1));
    output->Dt_Date2->setDate(QDate(2024, 5, 31));
    const QString folder = tmp.path() + U("/csv out");
    ASSERT_TRUE(QDir().mkpath(folder));

    // Without a signal, for the bytes of the whole file.
    output->Fr_UPR21->chooseCsvFile = [&](const QString&, const QString&) { return folder + U("/whole.csv"); };
    output->Bt_CSV->click();
    QFile whole(folder + U("/whole.csv"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray expected = whole.readAll();
    ASSERT_EQ(expected.count("\r\n"), 4);

    // The signal comes as the file is chosen.
    output->Fr_UPR21->chooseCsvFile = [&](const QString&, const QString&) {
        ::raise(SIGTERM);
        QCoreApplication::processEvents();
        return folder + U("/signalled.csv");
    };
    output->Bt_CSV->click();
    waitForEnd();
    QFile written(folder + U("/signalled.csv"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), expected);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no temporary file is left";
    EXPECT_EQ(w->ExitStatus(), platform::kTerminatedStatus);
    EXPECT_TRUE(runLog().endsWith(U(",\"処理が中断されました。\"\r\n"))) << runLog().toStdString();
}
