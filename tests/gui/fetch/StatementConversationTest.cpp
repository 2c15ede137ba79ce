// The statement-service conversation against a scripted browser, followed
// by the fetch window.
#include "gui/fetch/StatementFetchWindow.h"
#include "platform/Fakes.h"

#include "support/FakeStatementSite.h"
#include "support/TestUtil.h"
#include <QProgressBar>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

using namespace site;

// Each test runs a StatementConversation against a scripted Site, with the fetch window receiving
// progress. The window's abort is wired to the conversation's Abort, so its cancel reaches the
// run.
class WebGet : public ::testing::Test {
protected:
    platform::ScopedFakes fakes;
    StatementConversation c;
    StatementFetchWindow w;
    ConversationRequest req;
    FetchedUsageRows rows;
    QStringList opened; // across browsers

    void SetUp() override
    {
        // The no-op pause and zero pauses keep runs fast. The page timeout bounds cases where a
        // page never arrives.
        c.Pause = [](int) {};
        c.PageTimeout = 1200;
        c.ScriptStartTimeout = 0;
        w.AbortRequested = [this] { c.Abort(); };
        req.topUrl = U("https://svc.test/top");
        req.date1 = QDate(2024, 3, 1);
        req.date2 = QDate(2024, 3, 31);
        req.pageStepPause = 0;
    }
    // Every browser the conversation asks for is built by the site. Execute fills rows and records
    // one outcome per login it tries.
    void run(Site& site)
    {
        c.BrowserFactory = [&site] { return site.make(); };
        c.Execute(req, rows, w);
    }
};

} // namespace

// The first page names page 2 and another month, 202402. Both are followed, giving three rows.
TEST_F(WebGet, CollectsEveryPageAndMonthNewestFirstAndLogsOut)
{
    Site site;
    site.pages[U("p1")] = {resultPage({row(U("2024/03/02"), U("10:00"), U("1234********5678"), U("品川 100 あ 12-34"), 800)},
                                      U("2"), {U("202402")})};
    site.pages[U("p2")] = {resultPage({row(U("2024/03/01"), U("09:00"), U("1234********5678"), U("品川 100 あ 12-34"), 500)},
                                      QString(), {U("202402")})};
    site.pages[U("feb")] = {resultPage({row(U("2024/02/20"), U("08:00"), U("1234********5678"), U("品川 100 あ 12-34"), 300)},
                                       QString(), {})};
    // These routes are prepended ahead of the site's own routes and map request text to the pages
    // above.
    site.routes.prepend({U("submitKensaku"), U("p1")});
    site.routes.prepend({U("pageNo=2"), U("p2")});
    site.routes.prepend({U("taisyoYM=202402"), U("feb")});
    // A password with a space, a comma and a quote must still sign in.
    req.logins = {{U("user01"), U("pass word,\"1"), U("")}};
    run(site);

    ASSERT_EQ(c.Outcomes.size(), 1);
    EXPECT_TRUE(c.Outcomes[0].ok) << c.Outcomes[0].reason.toStdString();
    EXPECT_EQ(c.Outcomes[0].rows, 3);
    ASSERT_EQ(rows.size(), 3);
    // Sorted by vehicle, card, exit date and time.
    EXPECT_EQ(rows[0].exitDate, U("2024/02/20"));
    // All three rows share vehicle and card, so the sort falls to exit date: February first, March
    // 2 last.
    EXPECT_EQ(rows[2].exitDate, U("2024/03/02"));
    EXPECT_TRUE(c.TopPageReached);
    EXPECT_EQ(c.Browser, nullptr); // freed at the end of the run
    EXPECT_EQ(w.Gauge1->value(), 50);
    // The progress line is LoginLine of the user and the request dates.
    EXPECT_EQ(w.Lb_MSG1->text(), U("user01 : 24/03/01～24/03/31"));
}

// The fields set before each script are snapshotted, so the checks see the form as it stood when
// the search was submitted.
TEST_F(WebGet, TheSearchFormIsFilledAsThePageExpects)
{
    Site site;
    site.pages[U("p1")] = {resultPage({}, QString(), {})};
    site.routes.prepend({U("submitKensaku"), U("p1")});
    req.logins = {{U("user01"), U("secret"), U("")}};
    req.cardFilter = {U("1234567890125678")};
    // The surrounding spaces are trimmed, giving sharyoNo 12, and a given vehicle checks the
    // second sokoKbn option.
    req.vehicleNo = U(" 12 ");
    FakeBrowser* b = nullptr;
    QStringList calls;
    c.BrowserFactory = [&] {
        auto p = site.make();
        b = site.browser;
        b->beforeScript = [&](const QString&) { calls = b->calls; };
        return p;
    };
    c.Execute(req, rows, w);
    EXPECT_TRUE(calls.contains(U("text:risLoginId=user01")));
    EXPECT_TRUE(calls.contains(U("text:risPassword=secret")));
    EXPECT_TRUE(calls.contains(U("attr:sokoKbn[1].checked=True")));   // a vehicle given
    EXPECT_TRUE(calls.contains(U("attr:sharyoNo[].value=12")));
    // The card checkbox is addressed by a value built from the filtered card number.
    EXPECT_TRUE(calls.contains(U("attr:hyojiCard[01001234567890125678].checked=True")));
    EXPECT_TRUE(calls.contains(U("option:hyojiCnt=100.selected=selected")));
    // The month and day selects come from req.date1 and req.date2.
    EXPECT_TRUE(calls.contains(U("option:fromMM=03.selected=selected")));
    EXPECT_TRUE(calls.contains(U("option:toDD=31.selected=selected")));
}

TEST_F(WebGet, ShortLayoutLeavesTheRowCountAlone)
{
    // Site(true) serves the short layout. Parse then records search mode C and no rows-per-page
    // option is chosen.
    Site site(true);
    site.pages[U("p1")] = {resultPage({}, QString(), {})};
    site.routes.prepend({U("submitKensaku"), U("p1")});
    req.logins = {{U("user01"), U("secret"), U("")}};
    QStringList calls;
    c.BrowserFactory = [&] {
        auto p = site.make();
        FakeBrowser* b = site.browser;
        b->beforeScript = [&calls, b](const QString&) { calls = b->calls; };
        return p;
    };
    c.Execute(req, rows, w);
    EXPECT_EQ(c.Parse.SearchMode, U("C"));
    // Here the loop's c is a recorded call string, shadowing the conversation member.
    for (const QString& c : calls)
        EXPECT_FALSE(c.startsWith(U("option:hyojiCnt"))) << c.toStdString();
}

// Logins are tried in order. The refused user gets the fixed message, the empty password also
// fails, and the third login collects its one row.
TEST_F(WebGet, FailedLoginsAreReportedAndTheNextLoginFollows)
{
    Site site;
    site.pages[U("p1")] = {resultPage({row(U("2024/03/02"), U("10:00"), U("1234********5678"), U("品川 1"), 800)}, QString(), {})};
    site.routes.prepend({U("submitKensaku"), U("p1")});
    site.refusedUser = U("bad");
    req.logins = {{U("bad"), U("wrong"), U("")}, {U("nopass"), U(""), U("")}, {U("good"), U("pw"), U("")}};
    run(site);
    ASSERT_EQ(c.Outcomes.size(), 3);
    EXPECT_FALSE(c.Outcomes[0].ok);
    EXPECT_EQ(c.Outcomes[0].reason, U("ﾛｸﾞｲﾝできませんでした。ﾕｰｻﾞｰIDとﾊﾟｽﾜｰﾄﾞをご確認下さい。"));
    EXPECT_FALSE(c.Outcomes[1].ok);
    EXPECT_TRUE(c.Outcomes[2].ok);
    EXPECT_EQ(rows.size(), 1);
}

// The February page holds only an error block. The whole login fails, and its March row is
// discarded too, since rows stays empty.
TEST_F(WebGet, AMonthThatFailsDropsTheWholeLogin)
{
    Site site;
    site.pages[U("p1")] = {resultPage({row(U("2024/03/02"), U("10:00"), U("1234********5678"), U("品川 1"), 800)},
                                      QString(), {U("202402")})};
    site.pages[U("feb")] = {U("<BODY>\n<DIV class=error>混雑</DIV>\n") + kLogout + U("</BODY>")};
    site.routes.prepend({U("submitKensaku"), U("p1")});
    site.routes.prepend({U("taisyoYM=202402"), U("feb")});
    req.logins = {{U("user01"), U("pw"), U("")}};
    run(site);
    ASSERT_EQ(c.Outcomes.size(), 1);
    EXPECT_FALSE(c.Outcomes[0].ok);
    EXPECT_EQ(c.Outcomes[0].reason, U("2024年 2月の明細を取得できませんでした。"));
    EXPECT_TRUE(rows.isEmpty());
}

// No route answers page 2, so it never loads, and the first page's row is dropped along with the
// login.
TEST_F(WebGet, ANextPageThatNeverLoadsDropsTheLogin)
{
    Site site;
    site.pages[U("p1")] = {resultPage({row(U("2024/03/02"), U("10:00"), U("1234********5678"), U("品川 1"), 800)},
                                      U("2"), {})};
    site.routes.prepend({U("submitKensaku"), U("p1")});
    req.logins = {{U("user01"), U("pw"), U("")}};
    run(site);  // "pageNo=2" opens nothing
    ASSERT_EQ(c.Outcomes.size(), 1);
    EXPECT_FALSE(c.Outcomes[0].ok);
    EXPECT_TRUE(rows.isEmpty());
}

// A page that arrived cut off or garbled fails its login like a page that
// never loaded; the other login of the run is still fetched.
TEST_F(WebGet, ADamagedResultPageDropsItsLogin)
{
    const QString car = U("品川 1"), card = U("1234********5678");
    const QString first = resultPage({row(U("2024/03/02"), U("10:00"), card, car, 800), row(U("2024/03/03"), U("10:00"), card, car, 900)},
                                     U("2"), {U("202402")});
    const QString second = resultPage({row(U("2024/03/01"), U("09:00"), card, car, 500)}, QString(), {U("202402")});
    const QString feb = resultPage({row(U("2024/02/20"), U("08:00"), card, car, 300)}, QString(), {});
    // cut keeps the page up to the end of its first </TR> (5 characters long), so the row table is
    // left unclosed.
    auto cut = [](const QString& page) { return page.left(page.indexOf(U("</TR>")) + 5); };
    QString garbled = first;
    // XOR with 0x55 changes every character, so no markup survives.
    for (QChar& ch : garbled)
        ch = QChar(ch.unicode() ^ 0x55);
    const struct Case {
        const char* name;
        QString p1, p2, feb;
    } cases[] = {
        {"first page cut", cut(first), second, feb},
        {"next page cut", first, cut(second), feb},
        {"month page cut", first, second, cut(feb)},
        {"first page garbled", garbled, second, feb},
        {"next page without rows or notice", first, U("<BODY>\n<FORM name=frm>\n") + kLogout + U("</FORM>\n</BODY>"), feb},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Site site;
        site.pages[U("user01p1")] = {k.p1};
        site.pages[U("user01p2")] = {k.p2};
        site.pages[U("user01feb")] = {k.feb};
        // user02 gets the whole pages.
        site.pages[U("user02p1")] = {first};
        site.pages[U("user02p2")] = {second};
        site.pages[U("user02feb")] = {feb};
        // Each request step is sent to a page named by the signed-in user plus the step. Anything
        // else falls through to the original router.
        const auto make = [&site]() {
            auto b = site.make();
            auto* fake = static_cast<FakeBrowser*>(b.get());
            auto route = fake->router;
            fake->router = [&site, route](const QString& what) -> std::optional<QString> {
                const std::pair<const char*, const char*> steps[] = {
                    {"submitKensaku", "p1"}, {"pageNo=2", "p2"}, {"taisyoYM=202402", "feb"}};
                for (const auto& [step, page] : steps)
                    if (what.contains(U(step)))
                        return site.lastUser + U(page);
                return route(what);
            };
            return b;
        };
        rows.clear();
        req.logins = {{U("user01"), U("pw"), U("")}, {U("user02"), U("pw"), U("")}};
        c.BrowserFactory = make;
        c.Execute(req, rows, w);
        ASSERT_EQ(c.Outcomes.size(), 2);
        EXPECT_FALSE(c.Outcomes[0].ok);
        EXPECT_EQ(c.Outcomes[0].reason, U("明細ﾍﾟｰｼﾞを正しく読めませんでした。"));
        EXPECT_TRUE(c.Outcomes[1].ok) << c.Outcomes[1].reason.toStdString();
        EXPECT_EQ(c.Outcomes[1].rows, 4);
        // user02 contributes 2+1+1 rows from its two pages and February. None of user01's rows
        // survive.
        EXPECT_EQ(rows.size(), 4); // user02's only
    }
}

// An empty result page for February counts as complete, and the login keeps its March row.
TEST_F(WebGet, AMonthWithoutUsageIsWhole)
{
    Site site;
    site.pages[U("p1")] = {resultPage({row(U("2024/03/02"), U("10:00"), U("1234********5678"), U("品川 1"), 800)},
                                      QString(), {U("202402")})};
    site.pages[U("feb")] = {resultPage({}, QString(), {})};
    site.routes.prepend({U("submitKensaku"), U("p1")});
    site.routes.prepend({U("taisyoYM=202402"), U("feb")});
    req.logins = {{U("user01"), U("pw"), U("")}};
    run(site);
    ASSERT_EQ(c.Outcomes.size(), 1);
    EXPECT_TRUE(c.Outcomes[0].ok) << c.Outcomes[0].reason.toStdString();
    EXPECT_EQ(rows.size(), 1);
}

TEST_F(WebGet, EndlessNextPagesStopAtTheLimit)
{
    Site site;
    site.pages[U("p1")] = {resultPage({row(U("2024/03/02"), U("10:00"), U("1234********5678"), U("品川 1"), 800)},
                                      U("2"), {})};
    site.routes.prepend({U("submitKensaku"), U("p1")});
    // Page 2 serves p1 again, which names page 2 again. Only MaxPagesPerCollection ends the chain,
    // and the login fails with no rows.
    site.routes.prepend({U("pageNo=2"), U("p1")}); // every page has another
    req.logins = {{U("user01"), U("pw"), U("")}};
    c.MaxPagesPerCollection = 5;
    run(site);
    ASSERT_EQ(c.Outcomes.size(), 1);
    EXPECT_FALSE(c.Outcomes[0].ok);
    EXPECT_EQ(c.Outcomes[0].reason, U("明細のﾍﾟｰｼﾞ数が上限(5)を超えました。"));
    EXPECT_TRUE(rows.isEmpty());
}

TEST_F(WebGet, ATopPageThatNeverAnswersEndsTheRun)
{
    Site site;
    // Without a route to the top page, the run ends before any login, so no outcome is recorded.
    site.routes.removeIf([](const auto& r) { return r.second == U("top"); });
    req.logins = {{U("user01"), U("pw"), U("")}};
    run(site);
    EXPECT_FALSE(c.TopPageReached);
    EXPECT_TRUE(c.Outcomes.isEmpty());
    EXPECT_TRUE(rows.isEmpty());
}

TEST_F(WebGet, CancelKeepsTheRowsSoFarAndWarns)
{
    Site site;
    site.pages[U("p1")] = {resultPage({row(U("2024/03/02"), U("10:00"), U("1234********5678"), U("品川 1"), 800)}, QString(), {})};
    site.routes.prepend({U("submitKensaku"), U("p1")});
    req.logins = {{U("first"), U("pw"), U("")}, {U("second"), U("pw"), U("")}};
    // The before-script hook scans the calls so far and presses cancel once the second user's id
    // has been typed. The first login's row is kept, and one warning is shown.
    c.BrowserFactory = [&] {
        auto p = site.make();
        FakeBrowser* b = site.browser;
        // The user presses cancel while the second login signs in.
        b->beforeScript = [this, b](const QString&) {
            for (const QString& c : b->calls)
                if (c == U("text:risLoginId=second"))
                    w.Bt_CancelClick();
        };
        return p;
    };
    c.Execute(req, rows, w);
    EXPECT_TRUE(c.Cancelled());
    EXPECT_EQ(rows.size(), 1);
    EXPECT_EQ(fakes.notifier->texts(), QStringList{U("取得を中断します。\r\r※直前までに取得したデータは処理されます。")});
}

// The session ends the program while the second login waits for a page:
// the first login's rows stay, the second's reason says it was interrupted
// and the third is not tried.
TEST_F(WebGet, AnEndedProgramInterruptsTheLoginUnderWay)
{
    Site site;
    site.pages[U("whole")] = {resultPage({row(U("2024/03/02"), U("10:00"), U("1234********5678"), U("品川 1"), 800)}, QString(), {})};
    site.pages[U("p1")] = {resultPage({row(U("2024/03/03"), U("10:00"), U("1234********5678"), U("品川 1"), 900)}, U("2"), {})};
    bool ending = false;
    // TerminationRequested is polled by the conversation; it turns true once the page-2 script
    // runs.
    c.TerminationRequested = [&ending] { return ending; };
    c.BrowserFactory = [&] {
        auto b = site.make();
        auto* fake = static_cast<FakeBrowser*>(b.get());
        auto route = fake->router;
        // The first user gets a complete page. The second gets p1, whose page 2 is never answered,
        // so that login is still waiting when termination arrives.
        fake->router = [&site, route](const QString& what) -> std::optional<QString> {
            if (what.contains(U("submitKensaku")))
                return site.lastUser == U("first") ? U("whole") : U("p1");
            if (what.contains(U("pageNo=2")))
                return std::nullopt; // held by the service
            return route(what);
        };
        fake->alsoBeforeScript([&ending](const QString& code) {
            if (code.contains(U("pageNo=2")))
                ending = true;
        });
        return b;
    };
    req.logins = {{U("first"), U("pw"), U("")}, {U("second"), U("pw"), U("")}, {U("third"), U("pw"), U("")}};
    c.Execute(req, rows, w);
    // The third login is never tried, and an ended program shows no message, unlike a cancel.
    ASSERT_EQ(c.Outcomes.size(), 2);
    EXPECT_TRUE(c.Outcomes[0].ok);
    EXPECT_FALSE(c.Outcomes[1].ok);
    EXPECT_EQ(c.Outcomes[1].reason, U("処理が中断されました。"));
    EXPECT_EQ(rows.size(), 1);
    EXPECT_TRUE(c.Interrupted());
    EXPECT_FALSE(c.Cancelled());
    EXPECT_TRUE(fakes.notifier->texts().isEmpty());
}

TEST(WebGetText, LoginLine)
{
    // Equal dates give one yy/MM/dd; different dates are joined by ～.
    EXPECT_EQ(StatementConversation::LoginLine(U("u"), QDate(2024, 3, 5), QDate(2024, 3, 5)), U("u : 24/03/05"));
    EXPECT_EQ(StatementConversation::LoginLine(U("u"), QDate(2024, 3, 5), QDate(2024, 4, 1)), U("u : 24/03/05～24/04/01"));
}
