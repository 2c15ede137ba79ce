// The preview after a fetch: a person's fetch from the main window, with the
// real browser engine on the fake statement service, previews the rows of
// that fetch alone; the same period fetched unattended shows none.
#include "core/database/Database.h"
#include "core/reports/runner/ReportRunner.h"
#include "core/settings/Ini.h"
#include "gui/fetch/FetchRunUi.h"
#include "program/ProgramAssembly.h"
#include "gui/main/MainWindow.h"
#include "gui/reports/OutputWindow.h"
#include "gui/reports/ReportPreview.h"
#include "gui/reports/ReportRunnerFrame.h"
#include "platform/Fakes.h"

#include "support/FakeStatementService.h"
#include "support/ProgramRun.h"
#include "support/StartFolders.h"
#include "support/TestUtil.h"
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

class FetchPreview : public ::testing::Test {
protected:
    platform::ScopedFakes fakes;
    QTemporaryDir tmp;
    FakeStatementService service;
    std::unique_ptr<MainWindow> w;
    QString data;

    void SetUp() override
    {
        service.addAccount(MarchAccount());
        ASSERT_TRUE(service.start());

        // The main window as the program brings it up, on a fresh data
        // folder whose settings name the service.
        SetProgramIniBaseName(U("tolvex"));
        const StartFolders folders(fakes, tmp.path());
        ASSERT_TRUE(folders.ready);
        data = folders.data;
        IniWriteString(U("CONFIG"), U("URL"), service.topUrl(), data);
        w = std::make_unique<MainWindow>(QStringList{}, folders.bin + U("/tolvex"));
        AssembleProgram(*w);
        w->show();
        w->FormActivate();
        ASSERT_FALSE(w->EndRequested()) << fakes.notifier->texts().join(U(" | ")).toStdString();
        ASSERT_EQ(w->Ed_URL->text(), service.topUrl());

        // No waiting beyond the pages themselves.
        auto* run = w->findChild<FetchRunUi*>();
        ASSERT_NE(run, nullptr);
        run->Run.Conversation.PollStep = 20;
        run->Run.Conversation.LogoutPause = 0;
        w->State().PageStepPause = 0;
    }
    void TearDown() override
    {
        w.reset();
        SetProgramIniBaseName(QString());
    }

    int usageRows() { return DbScalar(w->DbConnection(), U("select count(*) from USEHIST")).toInt(); }
};

} // namespace

TEST_F(FetchPreview, AnInteractiveFetchPreviewsItsOwnRowsAndAnUnattendedOneNone)
{
    // A login, and a row of the same card and period from an earlier fetch.
    DbExec(w->DbConnection(), U("insert into EIDLIST (IDEDT,IDETM,IDUID,IDUPW,IDNOT) values (20240101,'10:00:00',:U,:P,:N)"),
           {{U("U"), U("user01")}, {U("P"), U("pw 1")}, {U("N"), U("本社")}});
    DbExec(w->DbConnection(),
           U("insert into USEHIST (CARNO,ETCCARD,UDATE,UTIME,ICIN,ICOUT,PRICE,PRICEB,UMONTH,FLAG1,FLAG2,FLAG3,GDATTIM) "
             "values (1234,'1234567890125678',20240302,'12:00','大宮','与野',777,777,202403,'','','',:G)"),
           {{U("G"), QDateTime(QDate(2024, 3, 10), QTime(8, 0))}});

    w->Dt_Date1->setDate(QDate(2024, 3, 1));
    w->Dt_Date2->setDate(QDate(2024, 3, 31));
    w->Rb_P_v26->setChecked(true); // 拡張版②
    w->Rb_GetAMnt0->setChecked(true); // no edit window after the fetch

    auto* output = w->findChild<OutputWindow*>(U("TFm_Output"));
    ASSERT_NE(output, nullptr);
    int previews = 0;
    QString design;
    QStringList details;
    output->Fr_UPR21->previewShown = [&](ReportPreview& p) {
        ++previews;
        design = output->Fr_UPR21->runner().design().id;
        for (const QString& row : output->Fr_UPR21->runner().rows)
            if (reports::RowKind(row) == U("D"))
                details << row;
        p.reject();
    };
    w->Bt_Exec->click();

    EXPECT_EQ(fakes.notifier->texts(), QStringList{U("取得完了、 取得ﾃﾞｰﾀ件数 3件")});
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(design, U("TOLVEX-CX2"));
    EXPECT_EQ(details.size(), 3) << details.join(U("\n")).toStdString();
    // The earlier fetch's row is still stored, in the period, yet not listed.
    EXPECT_EQ(usageRows(), 4);
    for (const QString& row : std::as_const(details))
        EXPECT_FALSE(row.contains(U("大宮"))) << row.toStdString();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(w->Bt_Exec->isEnabled());

    // The same period unattended, by the program on its own with the
    // database free: it finishes without waiting on anyone.
    w.reset();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QDir().mkpath(tmp.path() + U("/run"));
    env.insert(U("HOME"), tmp.path());
    env.insert(U("XDG_RUNTIME_DIR"), tmp.path() + U("/run"));
    env.insert(U("XDG_CONFIG_HOME"), tmp.path() + U("/.config"));
    env.insert(U("QT_QPA_PLATFORM"), U("offscreen"));
    EXPECT_EQ(RunProgram(env, {U("/R"), U("/DR=20240301,20240331"), U("/DIR=") + data}), 0) << RunLogs(data).toStdString();
    EXPECT_TRUE(RunLogs(data).contains(U(",\"取得完了、 取得ﾃﾞｰﾀ件数 3件\"\r\n"))) << RunLogs(data).toStdString();
}
