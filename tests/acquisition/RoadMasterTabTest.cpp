/*
 * Drives the road-master tab through the main window's buttons against a test database. Exporting
 * writes CORPMAS.org to the data folder and CORPMAS.csv to the program folder, deleting empties
 * CORPMAS, and each click ends in one information notice.
 */
#include "gui/main/RoadMasterTab.h"

#include "UsageDb.h"
#include "gui/main/MainWindow.h"
#include "platform/Fakes.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

} // namespace

TEST(RoadMasterTab, ButtonsExportAndEmptyThenReportCompletion)
{
    UsageDb u;
    const QString data = u.dir.path() + U("/data");
    const QString exe = u.dir.path() + U("/exe");
    QDir().mkpath(data);
    QDir().mkpath(exe);
    // The fake services put the home and documents folders in a temporary folder, so the run never
    // touches the real user folders.
    platform::ScopedFakes fakes;
    QTemporaryDir home;
    fakes.folders->home = home.path();
    fakes.folders->documents = home.path() + U("/Documents");
    QDir().mkpath(fakes.folders->documents);
    MainWindow w({}, home.path() + U("/bin/tolvex"));
    w.DbConnection = u.db;
    w.RS().DataFolder = data;
    w.RS().ExeFolder = exe;
    new RoadMasterTab(w);
    u.exec(U("insert into CORPMAS (CPCODE,CPNAME) values ('01','A')"));
    // Notices raised during set-up are dropped, so exactly the two that the clicks raise are
    // counted.
    fakes.notifier->shown.clear();

    w.Bt_MakeCSV_RD->click();
    EXPECT_TRUE(QFile::exists(data + U("/CORPMAS.org")));
    EXPECT_TRUE(QFile::exists(exe + U("/CORPMAS.csv")));
    w.Bt_DeleteRD->click();
    EXPECT_EQ(u.count(U("select count(*) from CORPMAS")), 0);

    ASSERT_EQ(fakes.notifier->shown.size(), 2);
    EXPECT_EQ(fakes.notifier->shown[0].kind, platform::Notifier::Kind::Information);
    EXPECT_EQ(fakes.notifier->texts(),
              QStringList({U("【道路ﾃﾞｰﾀCSV(配布用[.org])の生成】処理を完了しました。"),
                           U("【配布用[.org]取込みﾃｽﾄように道路ﾃﾞｰﾀ削除】処理を完了しました。")}));
    w.DbConnection = QSqlDatabase();
}
