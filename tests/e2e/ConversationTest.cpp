// The statement conversation drives the real browser engine through the
// fake statement service, followed by the fetch windoc.
#include "gui/fetch/StatementFetchWindow.h"
#include "platform/Fakes.h"

#include "support/FakeStatementService.h"
#include "support/TestUtil.h"
#include <gtest/gtest.h>

namespace {

using Svc = FakeStatementService;

// Builds one passage for the fake service with entry 1800 seconds before exit on the same date,
// fixed gates and vehicle class, and the same toll before and after discount.
Svc::Row makeRow(const QString& car, const QString& card, const QDate& exit, const QTime& t, int toll)
{
    Svc::Row r;
    r.vehicleNo = car;
    r.cardNumber = card;
    r.entryDate = exit;
    r.entryTime = t.addSecs(-1800);
    r.entryGate = U("東京");
    r.exitDate = exit;
    r.exitTime = t;
    r.exitGate = U("横浜青葉");
    r.tollBeforeDiscount = toll;
    r.tollPaid = toll;
    r.vehicleClass = U("1");
    return r;
}

// Each test gets a fresh fake service, conversation, window and request. run() starts the service,
// points the request at its top URL and executes the conversation, which fills rows and Outcomes.
class Conversation : public ::testing::Test {
protected:
    platform::ScopedFakes fakes;
    Svc service;
    StatementConversation c;
    StatementFetchWindow w;
    ConversationRequest req;
    FetchedUsageRows rows;
    const QString card1 = U("1234567890125678");
    const QString card2 = U("9876543210984321");

    void SetUp() override
    {
        Svc::Account a;
        a.userId = U("user01");
        a.password = U("p@ss word,\"1");
        a.cards = {{card1, QString()}, {card2, QString()}};
        // Three days per card: card1 on 27 to 29 Feb 2024 (a leap year) and card2 on 1 to 3 Mar.
        // That gives six rows inside the 20 Feb to 31 Mar period, plus one April row that must be
        // left out. Two rows per page forces paging.
        for (int d = 1; d <= 3; ++d) {
            a.rows << makeRow(U("品川 100 あ 12-34"), card1, QDate(2024, 2, 26 + d), QTime(8, d), 1000 + d);
            a.rows << makeRow(U("品川 100 あ 56-78"), card2, QDate(2024, 3, d), QTime(9, d), 2000 + d);
        }
        a.rows << makeRow(U("品川 100 あ 12-34"), card1, QDate(2024, 4, 1), QTime(7, 0), 999); // outside the period
        service.addAccount(a);
        service.setRowsPerPage(2);
        // A short poll step and no logout or page pause keep the run quick, while PageTimeout
        // still allows 20 seconds per page.
        c.PollStep = 20;
        c.LogoutPause = 0;
        c.PageTimeout = 20000;
        req.date1 = QDate(2024, 2, 20);
        req.date2 = QDate(2024, 3, 31);
        req.pageStepPause = 0;
        // Setting TV_DEBUG_DIR turns on debug mode with that folder as the data folder.
        if (qEnvironmentVariableIsSet("TV_DEBUG_DIR")) {
            req.debugMode = true;
            req.dataFolder = qEnvironmentVariable("TV_DEBUG_DIR");
        }
        // The password matches the account's, blank, comma and quote included.
        req.logins = {{U("user01"), U("p@ss word,\"1"), QString()}};
    }
    void run()
    {
        ASSERT_TRUE(service.start());
        req.topUrl = service.topUrl();
        c.Execute(req, rows, w);
    }
};

} // namespace

TEST_F(Conversation, CollectsEveryPageOfEveryMonthAndLogsOut)
{
    service.setMaskCardNumbers(true);
    run();
    ASSERT_TRUE(c.TopPageReached);
    ASSERT_EQ(c.Outcomes.size(), 1);
    EXPECT_TRUE(c.Outcomes[0].ok) << c.Outcomes[0].reason.toStdString();
    // There are six rows, three per card, with the April row excluded.
    ASSERT_EQ(rows.size(), 6);
    // The card map turns the masked labels back into the numbers.
    QSet<QString> cards;
    for (const FetchedUsageRow& r : rows)
        cards << r.cardNo;
    EXPECT_EQ(cards, (QSet<QString>{card1, card2}));
    // The vehicle number loses its blanks, the hour is space-padded, and the paid toll 1001 is
    // 1000 plus day 1.
    EXPECT_EQ(rows[0].vehicleNo, U("品川100あ12-34"));
    EXPECT_EQ(rows[0].exitDate, U("2024/02/27"));
    EXPECT_EQ(rows[0].exitTime, U(" 8:01"));
    EXPECT_EQ(rows[0].tollPaid, U("1001"));
    // The password with a blank, a comma and a quote reached the service.
    bool loggedOut = false, ticked = false;
    for (const auto& r : service.requests()) {
        if (r.value(U("nextfunc")) == U(Svc::kFuncLogout) && r.user == U("user01"))
            loggedOut = true;
        // A request with both cards selected, a fromMM of 02 and a toDD of 31 shows that the
        // period reached the service.
        if (r.values(U("hyojiCard")).size() == 2 && r.value(U("fromMM")) == U("02") && r.value(U("toDD")) == U("31"))
            ticked = true;
    }
    EXPECT_TRUE(loggedOut);
    EXPECT_TRUE(ticked);
}

TEST_F(Conversation, ARefusedLoginAndAnErrorMonthAreReported)
{
    Svc::Account other;
    other.userId = U("user02");
    other.password = U("right");
    other.cards = {{U("1111222233334444"), QString()}};
    other.rows << makeRow(U("練馬 1"), U("1111222233334444"), QDate(2024, 3, 5), QTime(10, 0), 500);
    service.addAccount(other);
    // user02's wrong password is refused, and user01 fails because the service answers February
    // with an error. Both outcomes are failures, and no rows are passed on.
    service.setErrorMonths({U("202402")});
    req.logins = {{U("user02"), U("wrong"), QString()}, {U("user01"), U("p@ss word,\"1"), QString()}};
    run();
    ASSERT_EQ(c.Outcomes.size(), 2);
    EXPECT_FALSE(c.Outcomes[0].ok);
    EXPECT_FALSE(c.Outcomes[1].ok);
    EXPECT_TRUE(c.Outcomes[1].reason.contains(U("2024年 2月"))) << c.Outcomes[1].reason.toStdString();
    EXPECT_TRUE(rows.isEmpty()); // none of a failed login's rows is passed on
}

TEST_F(Conversation, TheShortLayoutIsRead)
{
    service.setShortLayout(true);
    run();
    ASSERT_EQ(c.Outcomes.size(), 1);
    EXPECT_TRUE(c.Outcomes[0].ok) << c.Outcomes[0].reason.toStdString();
    // The short layout is reported as search mode C.
    EXPECT_EQ(c.Parse.SearchMode, U("C"));
    EXPECT_EQ(rows.size(), 6);
}

// The engine closes what a cut page left open, so the parser sees a whole
// document: the login must fail all the same, wherever the page was cut.
TEST_F(Conversation, ADamagedResultPageFailsItsLogin)
{
    const struct Case {
        Svc::Damage damage;
        int pageNo;
        double share;
    } cases[] = {
        {Svc::Damage::Cut, 1, 0.0},  {Svc::Damage::Cut, 1, 0.5}, {Svc::Damage::Cut, 1, 0.8},
        {Svc::Damage::Cut, 2, 0.3},  {Svc::Damage::Cut, 2, 1.0}, {Svc::Damage::Garbled, 2, 0},
    };
    // rows is cleared for each case so that each case's emptiness is judged on its own, and
    // setDamagedResults sets the damage before each run.
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.damage) << " page " << k.pageNo << " at " << k.share);
        service.setDamagedResults(k.damage, U("user01"), k.pageNo, k.share);
        rows.clear();
        run();
        ASSERT_EQ(c.Outcomes.size(), 1);
        EXPECT_FALSE(c.Outcomes[0].ok);
        EXPECT_EQ(c.Outcomes[0].reason, U("明細ﾍﾟｰｼﾞを正しく読めませんでした。"));
        EXPECT_TRUE(rows.isEmpty());
    }
}

TEST_F(Conversation, ATopPageThatNeverAnswersEndsTheRun)
{
    service.setTopPageHangs(true);
    // The timeout is cut to 1.5 s so the hang ends the run quickly; nothing is fetched and no
    // login outcome is recorded.
    c.PageTimeout = 1500;
    run();
    EXPECT_FALSE(c.TopPageReached);
    EXPECT_TRUE(rows.isEmpty());
    EXPECT_TRUE(c.Outcomes.isEmpty());
}
