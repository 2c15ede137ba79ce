// The statement-service conversation against a scripted browser, followed
// by the fetch window.
#include "gui/fetch/StatementFetchWindow.h"
#include "core/text/CsvUtil.h"
#include "platform/Fakes.h"

#include "FakeBrowser.h"
#include "support/TestUtil.h"
#include <QProgressBar>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

// Builds an anchor whose onclick runs SCRIPT and returns false; the routes match substrings of
// this script text.
QString link(const QString& script, const QString& text = U("x"))
{
    return U("<A href=\"#\" onclick=\"") + script + U(";return false;\">") + text + U("</A>\n");
}
// A submitPage link whose funccode and nextfunc are both CODE; EXTRA goes on the end of the query
// and is already escaped as &amp;, as in the page's HTML.
QString func(const QString& code, const QString& extra = QString())
{
    return link(U("submitPage('frm','/etc/R?funccode=%1&amp;nextfunc=%1%2')").arg(code, extra));
}
// The logout link found on every page from the menu onward; its code routes it to the logout page.
const QString kLogout = func(U("1021000000"));

// One row in the result table's layout: both date-and-time cells hold the exit date and time, the
// toll text fills the fifth and seventh cells, and the vehicle and the masked card come last,
// before an empty remarks cell.
QString row(const QString& exitDate, const QString& exitTime, const QString& card, const QString& car, int toll)
{
    QString r = U("<TR>\n");
    auto td = [&](const QString& v) { r += U("<TD class=meisaiValue>") + v + U("</TD>\n"); };
    td(exitDate + U("<BR>") + exitTime);
    td(U("入口"));
    td(exitDate + U("<BR>") + exitTime);
    td(U("出口"));
    td(QString::number(toll) + U("円"));
    td(U("0円"));
    td(QString::number(toll) + U("円"));
    td(U("0円<BR>0円<BR>0円"));
    td(U("1"));
    td(car);
    td(card);
    r += U("<TD class=meisaiValue_biko><BR></TD>\n</TR>\n");
    return r;
}

// A result page: one month link for each entry of MONTHLINKS, each carrying taisyoYM; then the
// rows in a meisai table; then a next-page link with pageNo=NEXT when NEXT is given; and finally
// the logout link.
QString resultPage(const QStringList& rows, const QString& next, const QStringList& monthLinks)
{
    QString h = U("<BODY>\n<FORM name=frm method=post action=/etc/R>\n");
    for (const QString& m : monthLinks)
        h += func(U("1032000000"), U("&amp;taisyoYM=") + m);
    h += U("<TABLE class=meisai>\n<TBODY>\n") + rows.join(QString()) + U("</TBODY>\n</TABLE>\n");
    if (!next.isEmpty())
        h += link(U("submitPage('frm','/etc/R?funccode=1032000000&amp;nextfunc=1032000000&amp;pageNo=%1')").arg(next), U("次頁"));
    return h + kLogout + U("</FORM>\n</BODY>");
}

// A scripted service made of named pages and an ordered list of substring routes. A browser made
// by make() looks up what it opens or runs in that list, and the first match wins.
struct Site {
    FakeBrowser* browser = nullptr;
    QMap<QString, FakeBrowser::Page> pages;
    QList<QPair<QString, QString>> routes; // substring → page
    QString refusedUser;                   // this user's login comes back to the login page
    // The user ID last typed into risLoginId, taken from the browser's recorded calls.
    QString lastUser;

    // shortLayout adds a hyojiKbn radio to the criteria page.
    Site(bool shortLayout = false)
    {
        pages[U("blank")] = {U("<BODY></BODY>")};
        pages[U("top")] = {U("<BODY>\n<A class=Registeredbtn href=\"https://svc.test/etc/R?funccode=1013000000&amp;nextfunc=1013000000\">ログイン</A>\n</BODY>")};
        pages[U("login")] = {U("<BODY>\n<FORM name=frm>\n<INPUT id=risLoginId type=text name=risLoginId>\n"
                               "<INPUT id=risPassword type=password name=risPassword>\n")
                             + func(U("1013000000")) + U("</FORM>\n</BODY>")};
        pages[U("menu")] = {U("<BODY>\n") + func(U("1014000000")) + kLogout + U("</BODY>")};
        pages[U("criteria")] = {U("<BODY>\n<INPUT type=radio name=sokoKbn value=0>\n<INPUT type=radio name=sokoKbn value=1>\n")
                                + (shortLayout ? U("<INPUT type=radio name=hyojiKbn value=0>\n") : QString())
                                + link(U("submitSave('frm')")) + kLogout + U("</BODY>")};
        // Every select gets the same option list, so each of the eight holds the values a March
        // 2024 query for 100 rows needs.
        QString selects;
        for (const char* id : {"kuguriDay", "hyojiCnt", "fromYYYY", "fromMM", "fromDD", "toYYYY", "toMM", "toDD"}) {
            selects += U("<SELECT id=%1 name=%1>").arg(QLatin1String(id));
            for (const char* v : {"0", "100", "2024", "03", "01", "31"})
                selects += U("<OPTION value=%1>%1</OPTION>").arg(QLatin1String(v));
            selects += U("</SELECT>\n");
        }
        pages[U("form")] = {U("<BODY>\n<INPUT type=text name=sharyoNo value>\n<INPUT type=radio name=hyojiKbn value=0>\n"
                              "<LI><INPUT class=ckb type=checkbox name=hyojiCard value=01001234567890125678><SPAN class=normal2>1234********5678</SPAN></LI>\n")
                            + selects + link(U("allUnSelected('hyojiCard')")) + link(U("submitKensaku('frm')")) + kLogout
                            + U("</BODY>")};
        pages[U("logout")] = {U("<BODY>ﾛｸﾞｱｳﾄしました</BODY>")};
        // Order matters here. The top page's login link contains the full login URL, so the third
        // route sends it to the login page. The login form's submit carries only the code and
        // falls through to the fourth route, the menu. Tests prepend their own routes so that
        // those are tried first.
        routes = {{U("about:blank"), U("blank")}, {U("svc.test/top"), U("top")}, {U("https://svc.test/etc/R?funccode=1013000000"), U("login")},
                  {U("1013000000"), U("menu")}, {U("1014000000"), U("criteria")}, {U("submitSave"), U("form")},
                  {U("1021000000"), U("logout")}};
    }
    // Each call makes a new fake browser with its own copy of the pages. It leaves a pointer in
    // browser because the caller takes ownership of it.
    std::unique_ptr<BrowserPort> make()
    {
        auto b = std::make_unique<FakeBrowser>();
        b->pages = pages;
        b->router = [this](const QString& what) -> std::optional<QString> {
            // A login submit made while the refused user is the last one typed goes back to the
            // login page instead of the menu.
            if (what.startsWith(U("submitPage")) && what.contains(U("1013000000")) && !refusedUser.isEmpty() && lastUser == refusedUser)
                return U("login");
            for (const auto& [needle, page] : routes)
                if (what.contains(needle))
                    return page;
            return std::nullopt;
        };
        browser = b.get();
        auto* raw = b.get();
        // The hook rescans every recorded call each time it runs, so lastUser ends as the latest
        // risLoginId. Tests that replace the hook lose this tracking.
        b->beforeScript = [this, raw](const QString&) {
            for (const QString& c : raw->calls)
                if (c.startsWith(U("text:risLoginId=")))
                    lastUser = c.mid(16);
        };
        return b;
    }
};

// Members are built in declaration order, so the fakes exist before the conversation and the
// window and are destroyed after them.
class WebGet : public ::testing::Test {
protected:
    platform::ScopedFakes fakes;
    StatementConversation c;
    StatementFetchWindow w;
    ConversationRequest req;
    QStringList rows;
    QStringList opened; // across browsers

    void SetUp() override
    {
        // Pauses do nothing and the step pauses are zero, so a page that never comes costs only
        // PageTimeout.
        c.Pause = [](int) {};
        c.PageTimeout = 1200;
        c.ScriptStartTimeout = 0;
        // Cancelling in the window aborts the conversation.
        w.AbortRequested = [this] { c.Abort(); };
        req.topUrl = U("https://svc.test/top");
        req.date1 = QDate(2024, 3, 1);
        req.date2 = QDate(2024, 3, 31);
        req.pageStepPause = 0;
    }
    void run(Site& site)
    {
        // The factory keeps SITE by reference, so the site must outlive Execute.
        c.BrowserFactory = [&site] { return site.make(); };
        c.Execute(req, rows, w);
    }
};

} // namespace

// p1 leads to p2 through pageNo=2, and both pages offer February. The feb page adds one row, so a
// total of 3 shows that the month was collected once.
TEST_F(WebGet, CollectsEveryPageAndMonthNewestFirstAndLogsOut)
{
    Site site;
    site.pages[U("p1")] = {resultPage({row(U("2024/03/02"), U("10:00"), U("1234********5678"), U("品川 100 あ 12-34"), 800)},
                                      U("2"), {U("202402")})};
    site.pages[U("p2")] = {resultPage({row(U("2024/03/01"), U("09:00"), U("1234********5678"), U("品川 100 あ 12-34"), 500)},
                                      QString(), {U("202402")})};
    site.pages[U("feb")] = {resultPage({row(U("2024/02/20"), U("08:00"), U("1234********5678"), U("品川 100 あ 12-34"), 300)},
                                       QString(), {})};
    site.routes.prepend({U("submitKensaku"), U("p1")});
    site.routes.prepend({U("pageNo=2"), U("p2")});
    site.routes.prepend({U("taisyoYM=202402"), U("feb")});
    // The password holds a space, a comma and a quote, and the login still succeeds.
    req.logins = {{U("user01"), U("pass word,\"1"), U("")}};
    run(site);

    ASSERT_EQ(c.Outcomes.size(), 1);
    EXPECT_TRUE(c.Outcomes[0].ok) << c.Outcomes[0].reason.toStdString();
    EXPECT_EQ(c.Outcomes[0].rows, 3);
    ASSERT_EQ(rows.size(), 3);
    // Sorted by vehicle, card, exit date and time.
    EXPECT_EQ(CsvField(rows[0], 3), U("2024/02/20"));
    EXPECT_EQ(CsvField(rows[2], 3), U("2024/03/02"));
    EXPECT_TRUE(c.TopPageReached);
    EXPECT_EQ(c.Browser, nullptr); // freed at the end of the run
    EXPECT_EQ(w.Gauge1->value(), 50);
    // This is LoginLine's two-digit-year range for the request's dates.
    EXPECT_EQ(w.Lb_MSG1->text(), U("user01 : 24/03/01～24/03/31"));
}

TEST_F(WebGet, TheSearchFormIsFilledAsThePageExpects)
{
    Site site;
    site.pages[U("p1")] = {resultPage({}, QString(), {})};
    site.routes.prepend({U("submitKensaku"), U("p1")});
    req.logins = {{U("user01"), U("secret"), U("")}};
    // The filter is the checkbox value without its leading 0100, and it checks that box.
    req.cardFilter = {U("1234567890125678")};
    // The padded vehicle number is typed trimmed, and giving a vehicle selects sokoKbn[1].
    req.vehicleNo = U(" 12 ");
    FakeBrowser* b = nullptr;
    QStringList calls;
    c.BrowserFactory = [&] {
        auto p = site.make();
        b = site.browser;
        // This replaces the site's hook: each script first copies the calls made so far, so after
        // the run calls holds every call made before the last script.
        b->beforeScript = [&](const QString&) { calls = b->calls; };
        return p;
    };
    c.Execute(req, rows, w);
    EXPECT_TRUE(calls.contains(U("text:risLoginId=user01")));
    EXPECT_TRUE(calls.contains(U("text:risPassword=secret")));
    EXPECT_TRUE(calls.contains(U("attr:sokoKbn[1].checked=True")));   // a vehicle given
    EXPECT_TRUE(calls.contains(U("attr:sharyoNo[].value=12")));
    EXPECT_TRUE(calls.contains(U("attr:hyojiCard[01001234567890125678].checked=True")));
    // The options follow the request: 100 rows, month 03 from 2024-03-01 and day 31 from
    // 2024-03-31.
    EXPECT_TRUE(calls.contains(U("option:hyojiCnt=100.selected=selected")));
    EXPECT_TRUE(calls.contains(U("option:fromMM=03.selected=selected")));
    EXPECT_TRUE(calls.contains(U("option:toDD=31.selected=selected")));
}

// The extra hyojiKbn radio on the criteria page yields search mode C, and then no hyojiCnt option
// is chosen.
TEST_F(WebGet, ShortLayoutLeavesTheRowCountAlone)
{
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
    for (const QString& c : calls)
        EXPECT_FALSE(c.startsWith(U("option:hyojiCnt"))) << c.toStdString();
}

// bad is sent back to the login page, nopass has no password, and good gets p1's single row. Each
// of the three logins gets an outcome.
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

// p1 succeeds but February shows an error block. The login fails with the month's text, and p1's
// row is dropped as well, leaving no rows.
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

// No route matches pageNo=2, so the next page never loads. The login fails and the first page's
// row is discarded.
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

// pageNo=2 leads back to p1, which always offers a next page. With a limit of 5 the collection
// stops, and the reason names the limit.
TEST_F(WebGet, EndlessNextPagesStopAtTheLimit)
{
    Site site;
    site.pages[U("p1")] = {resultPage({row(U("2024/03/02"), U("10:00"), U("1234********5678"), U("品川 1"), 800)},
                                      U("2"), {})};
    site.routes.prepend({U("submitKensaku"), U("p1")});
    site.routes.prepend({U("pageNo=2"), U("p1")}); // every page has another
    req.logins = {{U("user01"), U("pw"), U("")}};
    c.MaxPagesPerCollection = 5;
    run(site);
    ASSERT_EQ(c.Outcomes.size(), 1);
    EXPECT_FALSE(c.Outcomes[0].ok);
    EXPECT_EQ(c.Outcomes[0].reason, U("明細のﾍﾟｰｼﾞ数が上限(5)を超えました。"));
    EXPECT_TRUE(rows.isEmpty());
}

// Without the top route the start page never opens. TopPageReached stays false and no login is
// tried, so Outcomes stays empty.
TEST_F(WebGet, ATopPageThatNeverAnswersEndsTheRun)
{
    Site site;
    site.routes.removeIf([](const auto& r) { return r.second == U("top"); });
    req.logins = {{U("user01"), U("pw"), U("")}};
    run(site);
    EXPECT_FALSE(c.TopPageReached);
    EXPECT_TRUE(c.Outcomes.isEmpty());
    EXPECT_TRUE(rows.isEmpty());
}

// The first login's row survives the cancel, and a single warning notice is shown.
TEST_F(WebGet, CancelKeepsTheRowsSoFarAndWarns)
{
    Site site;
    site.pages[U("p1")] = {resultPage({row(U("2024/03/02"), U("10:00"), U("1234********5678"), U("品川 1"), 800)}, QString(), {})};
    site.routes.prepend({U("submitKensaku"), U("p1")});
    req.logins = {{U("first"), U("pw"), U("")}, {U("second"), U("pw"), U("")}};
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

// A one-day period prints one date; a longer one prints both dates as yy/MM/dd, joined by ～.
TEST(WebGetText, LoginLine)
{
    EXPECT_EQ(StatementConversation::LoginLine(U("u"), QDate(2024, 3, 5), QDate(2024, 3, 5)), U("u : 24/03/05"));
    EXPECT_EQ(StatementConversation::LoginLine(U("u"), QDate(2024, 3, 5), QDate(2024, 4, 1)), U("u : 24/03/05～24/04/01"));
}
