/*
 * Tests the road-master tab added to a MainWindow over a UsageDb test database, with platform
 * fakes for folders and notices. The first test drives the export and delete buttons and checks
 * the files written, the emptied table and the two completion notices. CollectorWindow builds a
 * debug-mode window pointed at a FakeRoadSite with a short timeout. One site test reads roads and
 * interchanges from a serving site; the other uses a silent site and checks that the wait keeps
 * events flowing and leaves data and notices untouched.
 */
#include "gui/main/RoadMasterTab.h"

#include "support/FakeRoadSite.h"
#include "support/UsageDb.h"
#include "gui/main/MainWindow.h"
#include "platform/Fakes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Decodes the UTF-8 literals so the Japanese table values and notice texts compare equal to what
// the code under test produces.
QString U(const char* s) { return QString::fromUtf8(s); }

} // namespace

TEST(RoadMasterTab, ButtonsExportAndEmptyThenReportCompletion)
{
    UsageDb u;
    const QString data = u.dir.path() + U("/data");
    const QString exe = u.dir.path() + U("/exe");
    QDir().mkpath(data);
    QDir().mkpath(exe);
    platform::ScopedFakes fakes;
    QTemporaryDir home;
    fakes.folders->home = home.path();
    fakes.folders->documents = home.path() + U("/Documents");
    QDir().mkpath(fakes.folders->documents);
    // The window gets its own home folder, so its settings file and folders stay inside temporary
    // directories.
    MainWindow w({}, home.path() + U("/bin/tolvex"));
    w.SetDbConnection(u.db);
    w.State().DataFolder = data;
    w.State().ExeFolder = exe;
    new RoadMasterTab(w);
    // One company row gives the export something to write and the delete a change to show, from a
    // count of 1 down to 0.
    u.exec(U("insert into CORPMAS (CPCODE,CPNAME) values ('01','A')"));
    // Notices from setting up the window are discarded, so only the two from the buttons are
    // counted.
    fakes.notifier->shown.clear();

    w.Bt_MakeCSV_RD->click();
    // The export writes a .org file into the data folder and a .csv file into the exe folder.
    EXPECT_TRUE(QFile::exists(data + U("/CORPMAS.org")));
    EXPECT_TRUE(QFile::exists(exe + U("/CORPMAS.csv")));
    w.Bt_DeleteRD->click();
    EXPECT_EQ(u.count(U("select count(*) from CORPMAS")), 0);

    ASSERT_EQ(fakes.notifier->shown.size(), 2);
    EXPECT_EQ(fakes.notifier->shown[0].kind, platform::Notifier::Kind::Information);
    EXPECT_EQ(fakes.notifier->texts(),
              QStringList({U("【道路ﾃﾞｰﾀCSV(配布用[.org])の生成】処理を完了しました。"),
                           U("【配布用[.org]取込みﾃｽﾄように道路ﾃﾞｰﾀ削除】処理を完了しました。")}));
    // The window lets go of the connection while UsageDb still exists.
    w.SetDbConnection(QSqlDatabase());
}

namespace {

// The main window over UsageDb with the road-master tab, in debug mode.
struct CollectorWindow {
    // Members are destroyed in reverse order: the destructor body drops the connection first, then
    // w goes, and fakes and u go after it, so nothing the window uses is gone before the window.
    UsageDb u;
    platform::ScopedFakes fakes;
    QTemporaryDir home;
    std::unique_ptr<MainWindow> w;
    RoadMasterTab* tab = nullptr;

    explicit CollectorWindow(const QString& siteUrl)
    {
        fakes.folders->home = home.path();
        fakes.folders->documents = home.path() + U("/Documents");
        QDir().mkpath(fakes.folders->documents);
        w = std::make_unique<MainWindow>(QStringList(), home.path() + U("/bin/tolvex"));
        w->SetDbConnection(u.db);
        w->State().DataFolder = u.dir.path();
        w->State().DebugMode = true;
        w->State().RoadSiteUrl = siteUrl;
        tab = new RoadMasterTab(*w);
        // A 200 ms timeout lets the silent-site test finish well inside its 2000 ms bound.
        tab->SetRoadSiteTimeoutMs(200);
        fakes.notifier->shown.clear();
    }
    ~CollectorWindow() { w->SetDbConnection(QSqlDatabase()); }
};

} // namespace

TEST(RoadMasterTab, SiteButtonStoresRoadsAndReportsCompletion)
{
    FakeRoadSite site;
    // One road, 1010, with one interchange, 01001; the stored interchange carries the road's code
    // in ICROAD.
    site.roads = {{U("1010"), U("東名"), {{U("01001"), U("東京")}}}};
    ASSERT_TRUE(site.start());
    CollectorWindow c(site.listUrl());

    c.w->Bt_GetRdInfo->click();

    EXPECT_EQ(c.u.rows(U("select RDCODE,RDNAME from ROADMAS")), QStringList({U("1010|東名")}));
    EXPECT_EQ(c.u.rows(U("select ICCODE,ICNAME,ICROAD from ICMAS")), QStringList({U("01001|東京|1010")}));
    EXPECT_EQ(c.fakes.notifier->texts(), QStringList({U("【『web(HTML)』から、I.C.取得->取込み】処理を完了しました。")}));
    // With DebugMode set and DataFolder at u.dir, the fetched pages are kept as files in that
    // folder; three are expected.
    for (const char* name : {"dorapura_1.html", "dorapura_2.html", "dorapura_3.html"})
        EXPECT_TRUE(QFile::exists(c.u.dir.filePath(QLatin1String(name)))) << name;
    EXPECT_TRUE(c.w->Bt_GetRdInfo->isEnabled());
    EXPECT_TRUE(c.w->Bt_DeleteRD->isEnabled());
}

TEST(RoadMasterTab, SiteButtonGivesUpOnASilentSiteWithoutMessage)
{
    FakeRoadSite site;
    ASSERT_TRUE(site.startSilent());
    CollectorWindow c(site.silentUrl());
    // A row already present shows that a failed fetch leaves the table unchanged.
    c.u.exec(U("insert into ROADMAS (RDCODE,RDNAME,RDCORP) values ('1010','旧名','01')"));

    // While the request waits, the page's buttons are off and the window
    // still handles events.
    bool offWhileWaiting = false;
    // At 50 ms the timer fires inside the 200 ms wait, and only if events are processed during the
    // click; if the click blocked, the flag would stay false.
    QTimer::singleShot(50, [&] {
        offWhileWaiting = !c.w->Bt_GetRdInfo->isEnabled() && !c.w->Bt_DeleteRD->isEnabled()
                          && !c.w->Bt_MakeCSV_RD->isEnabled();
    });
    QElapsedTimer clock;
    clock.start();
    c.w->Bt_GetRdInfo->click();

    // Far above the 200 ms timeout; it fails only if the wait does not end at the timeout.
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_TRUE(offWhileWaiting);
    EXPECT_TRUE(c.w->Bt_GetRdInfo->isEnabled());
    EXPECT_TRUE(c.fakes.notifier->shown.isEmpty());
    EXPECT_EQ(c.u.rows(U("select RDCODE,RDNAME,RDCORP from ROADMAS")), QStringList({U("1010|旧名|01")}));
    // No page is saved when the site never answers.
    EXPECT_FALSE(QFile::exists(c.u.dir.filePath(U("dorapura_1.html"))));
}
