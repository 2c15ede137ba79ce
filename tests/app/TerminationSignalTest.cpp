// A window open for a person when the session ends the program with a real
// signal sent to this process: idle, the program ends at once; with a fetch
// under way, the fetch ends first and the program after it. Either way the
// status is 143 and the run log says why.
#include "core/database/Database.h"
#include "core/text/Sjis.h"
#include "platform/Termination.h"

#include "support/StartedMainWindow.h"
#include <QDir>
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
    QString runLog() const
    {
        QString all;
        for (const QString& f : QDir(data).entryList({QStringLiteral("Exec*.log")})) {
            QFile file(data + QLatin1Char('/') + f);
            if (file.open(QIODevice::ReadOnly))
                all += SjisDecode(file.readAll());
        }
        return all;
    }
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
    EXPECT_EQ(DbScalar(w->DbConnection, U("select count(*) from RDB$DATABASE")).toInt(), 1);
}

TEST_F(WindowOnSignal, AFetchUnderWayEndsFirst)
{
    bool endedDuringRun = true;
    bool waitsEnded = false;
    w->ExecHook = [&](const FetchRequest*) {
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
    };
    w->Bt_ExecClick();
    EXPECT_TRUE(waitsEnded) << "a box or wait of the run must not hold it";
    EXPECT_FALSE(endedDuringRun) << "the run ends itself before the program does";
    EXPECT_TRUE(w->EndRequested());
    EXPECT_EQ(w->ExitStatus(), platform::kTerminatedStatus);
    EXPECT_TRUE(runLog().endsWith(U(",\"処理が中断されました。\"\r\n"))) << runLog().toStdString();
}
