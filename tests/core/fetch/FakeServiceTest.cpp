// The fake statement service: its pages carry what the fetch reads, its
// scripts work in a real browser, and it filters, pages and logs like the
// service the fetch is written against.
#include "support/FakeStatementService.h"

#include "core/fetch/WebEngineBrowser.h"
#include "support/TestUtil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

using Service = FakeStatementService;
using Fields = QList<QPair<QString, QString>>;

// Two cards and two vehicles; every row of card 1 carries kCar1 and every row of card 2 carries
// kCar2, so a card filter and a vehicle filter pick the same rows here.
const QString kCard1 = U("1234567812345678");
const QString kCard2 = U("8765432187654321");
const QString kCar1 = U("品川500あ1234");
const QString kCar2 = U("練馬100か5678");

// Builds one row whose exit gate letter identifies it in the results. Entry and exit share the
// date, the times and amounts are fixed (1230 less 300 gives 930), and the entry gate is a prefix
// plus the same letter.
Service::Row row(const QString& exitGate, const QString& card, const QString& car, const QDate& exit)
{
    Service::Row r;
    r.vehicleNo = car;
    r.cardNumber = card;
    r.entryDate = exit;
    r.entryTime = QTime(7, 5);
    r.entryGate = U("入口") + exitGate;
    r.exitDate = exit;
    r.exitTime = QTime(8, 40);
    r.exitGate = exitGate;
    r.tollBeforeDiscount = 1230;
    r.etcDiscount = 300;
    r.tollPaid = 930;
    r.vehicleClass = U("1");
    return r;
}

// Rows around the period 2024/01/10 to 2024/02/29, one exit gate each.
Service::Account account()
{
    Service::Account a;
    a.userId = U("user01");
    a.password = U("pw01");
    a.cards = {{kCard1, QString()}, {kCard2, QString()}};
    // Card 1 holds A, B, D, F and G, and card 2 holds C and E. Only C to F fall inside the period:
    // B is one day before it, and A and G lie in the months before and after.
    a.rows = {
        row(U("A"), kCard1, kCar1, QDate(2023, 12, 28)),
        row(U("B"), kCard1, kCar1, QDate(2024, 1, 9)),
        row(U("C"), kCard2, kCar2, QDate(2024, 1, 10)),
        row(U("D"), kCard1, kCar1, QDate(2024, 2, 1)),
        row(U("E"), kCard2, kCar2, QDate(2024, 2, 10)),
        row(U("F"), kCard1, kCar1, QDate(2024, 2, 29)),
        row(U("G"), kCard1, kCar1, QDate(2024, 3, 1)),
    };
    return a;
}

// What a request ended with: the network error and the body read as UTF-8, kept even when the
// error is set.
struct Page {
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString html;
};

// Undoes the four entities of HTML attribute text, &amp; last, so that an escaped entity such as
// &amp;lt; turns into &lt; and not into <.
QString unescape(QString s)
{
    s.replace(U("&lt;"), U("<")).replace(U("&gt;"), U(">")).replace(U("&quot;"), U("\""));
    return s.replace(U("&amp;"), U("&"));
}

// A plain HTTP client with a cookie jar, like a browser without scripts.
class Client {
public:
    // The trailing slash makes relative addresses resolve below the base address instead of
    // replacing its last segment.
    explicit Client(const Service& service) : base_(service.baseUrl() + U("/")) {}

    Page get(const QString& url) { return finish(nam_.get(QNetworkRequest(base_.resolved(QUrl(url))))); }
    Page post(const QString& url, const Fields& fields) { return finish(send(url, fields)); }
    // A post whose answer is not waited for; redirects are followed.
    QNetworkReply* send(const QString& url, const Fields& fields)
    {
        // Names and values are percent-encoded first, so non-ASCII text such as the vehicle
        // numbers goes into the form body as UTF-8 escapes.
        QUrlQuery q;
        for (const auto& f : fields)
            q.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(f.first)),
                           QString::fromLatin1(QUrl::toPercentEncoding(f.second)));
        QNetworkRequest request(base_.resolved(QUrl(url)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
        // With this policy a redirect answer is followed unless it leads from https to http.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        return nam_.post(request, q.toString(QUrl::FullyEncoded).toLatin1());
    }

private:
    // Waits up to 10 seconds only while the reply is still running; a timeout fails the test, but
    // the page is still built from whatever the reply holds. The reply belongs to the manager and
    // is released later from the event loop.
    Page finish(QNetworkReply* reply)
    {
        QSignalSpy done(reply, &QNetworkReply::finished);
        if (!reply->isFinished()) {
            EXPECT_TRUE(done.wait(10000)) << "no answer";
        }
        Page p{reply->error(), QString::fromUtf8(reply->readAll())};
        reply->deleteLater();
        return p;
    }

    QUrl base_;
    QNetworkAccessManager nam_;
};

// The address in the page script of the link that holds `marker`.
QString scriptUrl(const QString& html, const QString& function, const QString& marker)
{
    // Matches each link script of the form name('argument'); and returns the unescaped argument of
    // the first one that calls function and contains marker. An empty marker therefore takes the
    // first link of that function. An empty result is how tests check that a link is absent.
    static const QRegularExpression re(U(R"RE(onclick="(\w+)\('([^']*)'\);")RE"));
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        const QString url = unescape(m.captured(2));
        if (m.captured(1) == function && url.contains(marker))
            return url;
    }
    return {};
}

QString nextPageUrl(const QString& html)
{
    // Only the goPage link whose text is the next-page label counts; the last page of a month has
    // none and yields an empty string.
    static const QRegularExpression re(U(R"RE(onclick="goPage\('([^']*)'\);">次頁</a>)RE"));
    const auto m = re.match(html);
    return m.hasMatch() ? unescape(m.captured(1)) : QString();
}

// Month links as "yyyymm" -> address.
QMap<QString, QString> monthUrls(const QString& html)
{
    // Links that also carry pageNo= are left out, leaving one address per month. The map is
    // ordered by yyyymm ascending, so collectAll walks it backwards to go newest first.
    static const QRegularExpression re(U(R"RE(onclick="goPage\('([^']*taisyoYM=(\d{6})[^']*)'\);")RE"));
    QMap<QString, QString> out;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (!m.captured(1).contains(U("pageNo=")))
            out.insert(m.captured(2), unescape(m.captured(1)));
    }
    return out;
}

// The statement records of a page: the values of every cell, a line-break
// tag splitting a cell, up to the closing remark cell.
QList<QStringList> records(const QString& html)
{
    // The lazy .*? keeps each match to one cell. A cell holding 2024/02/01<br>08:40 gives two
    // values, so a record has more values than cells. Each meisaiValue_biko cell closes a record;
    // cells left after the last one fail the test.
    static const QRegularExpression re(U(R"RE(<td class="(meisaiValue(?:_biko)?)">(.*?)</td>)RE"));
    QList<QStringList> out;
    QStringList current;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        for (const QString& v : m.captured(2).split(U("<br>")))
            current << unescape(v);
        if (m.captured(1) == U("meisaiValue_biko")) {
            out << current;
            current.clear();
        }
    }
    EXPECT_TRUE(current.isEmpty()) << "cells after the last record";
    return out;
}

// Every link script must be one call that ends at its first ");" (where the
// fetch cuts it off) of a function the page itself defines.
void expectRunnableScripts(const QString& html)
{
    static const QRegularExpression onclick(U(R"RE(onclick="([^"]*)")RE"));
    static const QRegularExpression call(U(R"RE(^(\w+)\('[^']*'\);$)RE"));
    int n = 0;
    for (auto it = onclick.globalMatch(html); it.hasNext(); ++n) {
        const QString script = unescape(it.next().captured(1));
        // The first ); must be the script's last two characters, so an argument containing );
        // fails here, because the fetch would cut the script at that point.
        EXPECT_EQ(script.indexOf(U(");")), script.size() - 2) << script.toStdString();
        const auto m = call.match(script);
        // ASSERT only leaves this helper; the calling test carries on after a mismatch.
        ASSERT_TRUE(m.hasMatch()) << script.toStdString();
        // The page must define the called function, for example function goPage( for a goPage
        // link.
        EXPECT_TRUE(html.contains(U("function ") + m.captured(1) + U("("))) << script.toStdString();
    }
    // A page with no link script at all also fails.
    EXPECT_GT(n, 0);
}

bool isErrorPage(const QString& html)
{
    return html.contains(U("class=\"error\""));
}

// Select ids with their option values.
QStringList optionValues(const QString& html, const QString& id)
{
    // The id is put into the pattern unescaped. With no such select the capture is empty, and so
    // is the returned list.
    const QRegularExpression select(U("<select id=\"%1\" name=\"%1\">(.*?)</select>").arg(id));
    static const QRegularExpression option(U(R"RE(<option value="([^"]*)")RE"));
    QStringList out;
    const auto m = select.match(html);
    for (auto it = option.globalMatch(m.captured(1)); it.hasNext();)
        out << it.next().captured(1);
    return out;
}

QStringList cardBoxValues(const QString& html)
{
    // Box values in page order; searchFields picks cards by their index in this list.
    static const QRegularExpression re(U(R"RE(<input type="checkbox" class="ckb" name="hyojiCard" value="([^"]+)")RE"));
    QStringList out;
    for (auto it = re.globalMatch(html); it.hasNext();)
        out << it.next().captured(1);
    return out;
}

struct Period {
    QDate from, to;
};

// Builds the search post in the form's field order. Each card index is looked up among the form's
// boxes, and an index past the end posts an empty value. An empty perPage leaves hyojiCnt out, for
// forms without that select. Dates are split into zero-padded parts: 2024/01/10 gives 2024, 01 and
// 10, and an invalid date gives empty parts.
Fields searchFields(const QString& form, const Period& p, const QString& sokoKbn, const QString& car,
                    const QList<int>& cards, const QString& perPage = U("100"))
{
    Fields f{{U("sharyoNo"), car}, {U("sokoKbn"), sokoKbn}, {U("hyojiKbn"), U("0")}};
    const QStringList boxes = cardBoxValues(form);
    for (int i : cards)
        f.append({U("hyojiCard"), boxes.value(i)});
    f.append({U("kuguriDay"), U("0")});
    if (!perPage.isEmpty())
        f.append({U("hyojiCnt"), perPage});
    f.append({U("fromYYYY"), p.from.toString(U("yyyy"))});
    f.append({U("fromMM"), p.from.toString(U("MM"))});
    f.append({U("fromDD"), p.from.toString(U("dd"))});
    f.append({U("toYYYY"), p.to.toString(U("yyyy"))});
    f.append({U("toMM"), p.to.toString(U("MM"))});
    f.append({U("toDD"), p.to.toString(U("dd"))});
    return f;
}

// Login through to the search form, as the fetch walks it.
QString openSearchForm(Client& c, const Service& s, const QString& sokoKbn = U("0"))
{
    // Logs in with the fixture's account directly at the login address, skipping the top page,
    // then opens the criteria and posts the vehicle choice to reach the form.
    const Page menu = c.post(s.loginUrl(), {{U("risLoginId"), U("user01")}, {U("risPassword"), U("pw01")}});
    const Page criteria = c.post(scriptUrl(menu.html, U("submitPage"), U("nextfunc=1014000000")), {});
    return c.post(scriptUrl(criteria.html, U("submitSave"), U("")), {{U("sokoKbn"), sokoKbn}}).html;
}

// The exit gates of every row the fetch would collect: the landing pages,
// then each month link of the last one, newest first, with their next pages.
QStringList collectAll(Client& c, const QString& landing, int gateValue = 5)
{
    // The inner lambda pages reads a page's records, follows next-page links for at most 50 pages
    // and returns the last page; collectAll takes the month links from that page. With two rows a
    // page and the default period, this gives D and E on the landing page, F on the next page,
    // then C from January. The month links on month pages themselves are not followed.
    QStringList gates;
    auto pages = [&](QString html) {
        for (int guard = 0; guard < 50; ++guard) {
            for (const QStringList& r : records(html))
                gates << r.value(gateValue);
            const QString next = nextPageUrl(html);
            if (next.isEmpty())
                return html;
            html = c.get(next).html;
        }
        ADD_FAILURE() << "endless next pages";
        return html;
    };
    const QString last = pages(landing);
    const auto months = monthUrls(last);
    for (auto it = months.keyValueEnd(); it != months.keyValueBegin();) {
        --it;
        pages(c.get(it->second).html);
    }
    return gates;
}

// Each test gets its own started service holding the one account above.
class FakeService : public ::testing::Test {
protected:
    void SetUp() override
    {
        service.addAccount(account());
        ASSERT_TRUE(service.start());
    }
    Service service;
};

} // namespace

TEST_F(FakeService, ListensOnTheLoopbackOnly)
{
    EXPECT_TRUE(service.isListening());
    EXPECT_NE(service.port(), 0);
    EXPECT_TRUE(service.topUrl().startsWith(U("http://127.0.0.1:")));
    // A second service must start alongside the first and get a port of its own.
    Service other;
    ASSERT_TRUE(other.start());
    EXPECT_NE(other.port(), service.port());
}

TEST_F(FakeService, WalksAWholeConversation)
{
    // Two rows a page split February's D, E and F over two pages.
    service.setRowsPerPage(2);
    Client c(service);

    // Top page: the login address behind the registered-user button.
    const Page top = c.get(service.topUrl());
    ASSERT_EQ(top.error, QNetworkReply::NoError);
    static const QRegularExpression button(U(R"RE(<a class="Registeredbtn" href="([^"]+)">)RE"));
    const QString loginUrl = unescape(button.match(top.html).captured(1));
    EXPECT_EQ(loginUrl, service.baseUrl() + U("/etc/R?funccode=1013000000&nextfunc=1013000000"));

    // Login page: the two inputs and the login script; no logout yet.
    const Page login = c.get(loginUrl);
    EXPECT_TRUE(login.html.contains(U("<input type=\"text\" id=\"risLoginId\" name=\"risLoginId\"")));
    EXPECT_TRUE(login.html.contains(U("<input type=\"password\" id=\"risPassword\" name=\"risPassword\"")));
    const QString loginScript = scriptUrl(login.html, U("submitLogin"), U("nextfunc=1013000000"));
    ASSERT_FALSE(loginScript.isEmpty());
    EXPECT_FALSE(login.html.contains(U("nextfunc=1021000000")));
    EXPECT_FALSE(isErrorPage(login.html));
    expectRunnableScripts(login.html);

    // After login: the criteria and logout scripts.
    const Page menu = c.post(loginScript, {{U("risLoginId"), U("user01")}, {U("risPassword"), U("pw01")}});
    EXPECT_EQ(service.sessionCount(), 1);
    const QString criteriaUrl = scriptUrl(menu.html, U("submitPage"), U("nextfunc=1014000000"));
    ASSERT_FALSE(criteriaUrl.isEmpty());
    EXPECT_FALSE(scriptUrl(menu.html, U("submitPage"), U("nextfunc=1021000000")).isEmpty());
    expectRunnableScripts(menu.html);

    // Criteria: the vehicle choice and the save script; no display choice.
    const Page criteria = c.post(criteriaUrl, {});
    EXPECT_TRUE(criteria.html.contains(U("<input type=\"radio\" name=\"sokoKbn\" value=\"0\"")));
    EXPECT_TRUE(criteria.html.contains(U("<input type=\"radio\" name=\"sokoKbn\" value=\"1\"")));
    EXPECT_FALSE(criteria.html.contains(U("hyojiKbn")));
    const QString saveUrl = scriptUrl(criteria.html, U("submitSave"), U(""));
    ASSERT_FALSE(saveUrl.isEmpty());
    expectRunnableScripts(criteria.html);

    // Search form: every input and select the fetch fills in.
    const Page form = c.post(saveUrl, {{U("sokoKbn"), U("0")}});
    EXPECT_TRUE(form.html.contains(U("<input type=\"text\" name=\"sharyoNo\"")));
    for (const char* radio : {"sokoKbn\" value=\"0", "hyojiKbn\" value=\"0"})
        EXPECT_TRUE(form.html.contains(U("<input type=\"radio\" name=\"") + QString::fromUtf8(radio))) << radio;
    EXPECT_EQ(cardBoxValues(form.html).size(), 2);
    const struct {
        const char* id;
        const char* wanted;
    } selects[] = {{"kuguriDay", "0"}, {"hyojiCnt", "100"}, {"fromYYYY", "2024"}, {"fromMM", "01"},
                   {"fromDD", "10"},   {"toYYYY", "2024"},  {"toMM", "02"},     {"toDD", "29"}};
    for (const auto& s : selects)
        EXPECT_TRUE(optionValues(form.html, U(s.id)).contains(U(s.wanted))) << s.id;
    // Without setCardLinks the form offers no untick-all link.
    EXPECT_TRUE(scriptUrl(form.html, U("allUnSelected"), U("hyojiCard")).isEmpty());
    const QString searchUrl = scriptUrl(form.html, U("submitKensaku"), U(""));
    ASSERT_FALSE(searchUrl.isEmpty());
    expectRunnableScripts(form.html);

    // Search: lands on the period's last month, two rows a page.
    const Period period{QDate(2024, 1, 10), QDate(2024, 2, 29)};
    const Page feb1 = c.post(searchUrl, searchFields(form.html, period, U("0"), QString(), {0, 1}));
    ASSERT_FALSE(isErrorPage(feb1.html)) << feb1.html.toStdString();
    expectRunnableScripts(feb1.html);
    auto gates = [](const QString& html) {
        QStringList g;
        for (const auto& r : records(html))
            g << r.value(5);
        return g;
    };
    // Value 5 is the exit gate. The month link list holds only January, because the shown month
    // gets no link.
    EXPECT_EQ(gates(feb1.html), (QStringList{U("D"), U("E")}));
    const QString next = nextPageUrl(feb1.html);
    EXPECT_TRUE(next.contains(U("pageNo=2")));
    EXPECT_EQ(monthUrls(feb1.html).keys(), (QStringList{U("202401")}));

    // Next page: the last row of the month; a previous-page link but no next.
    const Page feb2 = c.get(next);
    EXPECT_EQ(gates(feb2.html), (QStringList{U("F")}));
    EXPECT_TRUE(nextPageUrl(feb2.html).isEmpty());
    EXPECT_TRUE(feb2.html.contains(U("前頁")));
    EXPECT_EQ(monthUrls(feb2.html).keys(), (QStringList{U("202401")}));

    // The other month: only the rows inside the period.
    const Page jan = c.get(monthUrls(feb2.html).value(U("202401")));
    // B, which exited on 2024/01/09, is dropped by the period's first day.
    EXPECT_EQ(gates(jan.html), (QStringList{U("C")}));
    EXPECT_EQ(monthUrls(jan.html).keys(), (QStringList{U("202402")}));

    // Logout ends the session.
    const Page out = c.post(scriptUrl(jan.html, U("submitPage"), U("nextfunc=1021000000")), {});
    EXPECT_FALSE(isErrorPage(out.html));
    EXPECT_EQ(service.sessionCount(), 0);
    // Once logged out, the earlier criteria address is refused with an error page.
    EXPECT_TRUE(isErrorPage(c.post(criteriaUrl, {}).html));

    // The log tells what was posted and by whom.
    const auto searches = service.requestsFor(U("1016000000"));
    // Three logged requests: the search post, the second-page get and the January get.
    ASSERT_EQ(searches.size(), 3);
    EXPECT_EQ(searches[0].method, U("POST"));
    EXPECT_EQ(searches[0].user, U("user01"));
    EXPECT_EQ(searches[0].values(U("hyojiCard")), cardBoxValues(form.html));
    EXPECT_EQ(searches[0].value(U("fromDD")), U("10"));
    EXPECT_EQ(searches[1].method, U("GET"));
    EXPECT_EQ(searches[1].value(U("pageNo")), U("2"));
    const auto logouts = service.requestsFor(U("1021000000"));
    ASSERT_EQ(logouts.size(), 1);
    EXPECT_EQ(logouts[0].user, U("user01"));
    // The last request, the criteria post after logout, has no user attached.
    EXPECT_TRUE(service.requests().constLast().user.isEmpty());
}

TEST_F(FakeService, RefusesAWrongPassword)
{
    Client c(service);
    const Page page = c.post(service.loginUrl(), {{U("risLoginId"), U("user01")}, {U("risPassword"), U("wrong")}});
    EXPECT_TRUE(isErrorPage(page.html));
    // The refused login page offers the login form again.
    EXPECT_TRUE(page.html.contains(U("id=\"risLoginId\"")));
    EXPECT_FALSE(scriptUrl(page.html, U("submitLogin"), U("nextfunc=1013000000")).isEmpty());
    EXPECT_FALSE(page.html.contains(U("1014000000")));
    EXPECT_FALSE(page.html.contains(U("1033000000")));
    EXPECT_EQ(service.sessionCount(), 0);
    // Without a session the inner pages refuse too.
    EXPECT_TRUE(isErrorPage(c.post(U("/etc/R?funccode=1013000000&nextfunc=1014000000"), {}).html));
}

TEST_F(FakeService, FiltersByPeriodVehicleAndCards)
{
    const Period period{QDate(2024, 1, 10), QDate(2024, 2, 29)};
    const struct Case {
        const char* name;
        Period period;
        const char* sokoKbn;
        QString car;
        QList<int> cards;
        QStringList gates;  // newest month first, as collected
    } cases[] = {
        {"whole period", period, "0", QString(), {0, 1}, {U("D"), U("E"), U("F"), U("C")}},
        {"one day", {QDate(2024, 2, 29), QDate(2024, 2, 29)}, "0", QString(), {0, 1}, {U("F")}},
        {"period over a year end", {QDate(2023, 12, 1), QDate(2024, 1, 9)}, "0", QString(), {0, 1}, {U("B"), U("A")}},
        {"one card", period, "0", QString(), {1}, {U("E"), U("C")}},
        {"one vehicle", period, "1", kCar1, {0, 1}, {U("D"), U("F")}},
        {"vehicle with blanks", period, "1", U("品川 500 あ 1234"), {0, 1}, {U("D"), U("F")}},
        {"vehicle ignored for all vehicles", period, "0", kCar1, {0, 1}, {U("D"), U("E"), U("F"), U("C")}},
        {"unknown vehicle", period, "1", U("足立1あ1"), {0, 1}, {}},
    };
    // Expected gates are the landing month's pages in page order, then the older months. Over the
    // year end the landing month is January (B), and December follows (A). Card index 1 is kCard2,
    // giving E and C. Blanks in the posted vehicle number are ignored, and with sokoKbn 0 the
    // vehicle number is ignored.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A fresh client per case means a fresh cookie jar, and so a new login.
        Client c(service);
        const QString form = openSearchForm(c, service, U(k.sokoKbn));
        const Page landing = c.post(scriptUrl(form, U("submitKensaku"), U("")),
                                    searchFields(form, k.period, U(k.sokoKbn), k.car, k.cards));
        ASSERT_FALSE(isErrorPage(landing.html)) << landing.html.toStdString();
        EXPECT_EQ(collectAll(c, landing.html), k.gates);
    }
}

TEST_F(FakeService, RefusesSearchesItCannotRun)
{
    const Period period{QDate(2024, 1, 10), QDate(2024, 2, 29)};
    const struct Case {
        const char* name;
        Period period;
        const char* sokoKbn;
        QList<int> cards;
    } cases[] = {
        {"no card ticked", period, "0", {}},
        {"vehicle choice without a number", period, "1", {0}},
        {"period backwards", {period.to, period.from}, "0", {0}},
        {"no such day", {QDate(2024, 2, 1), QDate()}, "0", {0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Client c(service);
        const QString form = openSearchForm(c, service, U(k.sokoKbn));
        Fields f = searchFields(form, k.period, U(k.sokoKbn), QString(), k.cards);
        // An invalid to-date leaves the to-fields empty; they are replaced by 2024, 02 and 31 to
        // post a day that February lacks.
        if (!k.period.to.isValid()) {
            for (auto& field : f)
                if (field.first.startsWith(U("to")))
                    field.second = field.first == U("toDD") ? U("31") : field.first == U("toMM") ? U("02") : U("2024");
        }
        const Page page = c.post(scriptUrl(form, U("submitKensaku"), U("")), f);
        EXPECT_TRUE(isErrorPage(page.html));
        EXPECT_TRUE(records(page.html).isEmpty());
        // The session lives on: logout is still offered.
        EXPECT_FALSE(scriptUrl(page.html, U("submitPage"), U("nextfunc=1021000000")).isEmpty());
    }
}

TEST_F(FakeService, PageSizeIsTheSmallerOfThePostedAndTheConfiguredOne)
{
    const Period period{QDate(2024, 2, 1), QDate(2024, 2, 29)};
    const struct {
        int configured;
        const char* posted;
        int firstPageRows;
    } cases[] = {{100, "100", 3}, {100, "", 3}, {2, "100", 2}, {100, "20", 3}, {1, "", 1}};
    // February holds D, E and F. The first page shows the smaller of the posted count and the
    // configured one, and an empty post uses the configured one. So 100 and 20 both show all 3,
    // while configured 2 shows 2 with a next link. Every case still collects all 3.
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.posted) + "/" + std::to_string(k.configured));
        service.setRowsPerPage(k.configured);
        Client c(service);
        const QString form = openSearchForm(c, service);
        const Page p = c.post(scriptUrl(form, U("submitKensaku"), U("")),
                              searchFields(form, period, U("0"), QString(), {0, 1}, U(k.posted)));
        EXPECT_EQ(records(p.html).size(), k.firstPageRows);
        // A next link exists exactly when the first page does not hold all three rows.
        EXPECT_EQ(nextPageUrl(p.html).isEmpty(), k.firstPageRows == 3);
        EXPECT_EQ(collectAll(c, p.html).size(), 3);
    }
}

TEST_F(FakeService, MonthLinksRunNewestToOldestWithoutTheShownMonth)
{
    Client c(service);
    const QString form = openSearchForm(c, service);
    const Page p = c.post(scriptUrl(form, U("submitKensaku"), U("")),
                          searchFields(form, {QDate(2023, 11, 15), QDate(2024, 2, 3)}, U("0"), QString(), {0, 1}));
    // The landing page is February 2024, the last month of 2023/11/15 to 2024/02/03.
    EXPECT_TRUE(p.html.contains(U("2024年02月 ご利用分")));
    static const QRegularExpression ym(U("taisyoYM=(\\d{6})"));
    QStringList order;
    for (auto it = ym.globalMatch(p.html); it.hasNext();)
        order << it.next().captured(1);
    // Links come in page order, newest first, and include November 2023, which holds no row.
    // February, the shown month, has no link.
    EXPECT_EQ(order, (QStringList{U("202401"), U("202312"), U("202311")}));
}

TEST_F(FakeService, AnErrorMonthIsAnErrorPage)
{
    // January answers with an error page. Only February stays whole, so collecting yields only D,
    // E and F.
    service.setErrorMonths({U("202401")});
    Client c(service);
    const QString form = openSearchForm(c, service);
    const Page feb = c.post(scriptUrl(form, U("submitKensaku"), U("")),
                            searchFields(form, {QDate(2024, 1, 10), QDate(2024, 2, 29)}, U("0"), QString(), {0, 1}));
    EXPECT_FALSE(isErrorPage(feb.html));
    const Page jan = c.get(monthUrls(feb.html).value(U("202401")));
    EXPECT_TRUE(isErrorPage(jan.html));
    EXPECT_TRUE(records(jan.html).isEmpty());
    EXPECT_EQ(collectAll(c, feb.html), (QStringList{U("D"), U("E"), U("F")}));
}

// Where each value of a record sits, counted from 0 (raw field - 1).
TEST_F(FakeService, RecordsFollowTheLayout)
{
    const struct Case {
        bool shortLayout;
        int values;
        int vehicleClass, vehicle, card, remark, note;
    } cases[] = {
        {false, 17, 12, 13, 14, 15, 16},
        {true, 13, 9, 10, 11, -1, 12},
    };
    Service::Account a = account();
    Service::Row r = a.rows[3];
    r.entryGate = U("東京 IC");
    r.tollBeforeDiscount = 12345;
    r.etcDiscount = -300;
    r.tollPaid = 12045;
    r.otherAmounts = {11, 22, 33};
    r.vehicleClass = U("2");
    // The remark holds < and >, so it must come back unescaped from the page.
    r.remark = U("備考<1>");
    r.note = U("深夜割引");
    // An invalid entry date and time leave the first two values empty.
    r.entryDate = QDate();
    r.entryTime = QTime();
    a.rows = {r};
    // setAccounts replaces the fixture's account, so only this row can be found.
    service.setAccounts({a});

    for (const Case& k : cases) {
        SCOPED_TRACE(k.shortLayout ? "short" : "full");
        service.setShortLayout(k.shortLayout);
        Client c(service);
        const Page menu = c.post(service.loginUrl(), {{U("risLoginId"), U("user01")}, {U("risPassword"), U("pw01")}});
        const Page criteria = c.post(scriptUrl(menu.html, U("submitPage"), U("nextfunc=1014000000")), {});
        // The display choice appears on the criteria page only in the short layout, and the
        // per-page select on the form only in the full one; hence the empty perPage below.
        EXPECT_EQ(criteria.html.contains(U("<input type=\"radio\" name=\"hyojiKbn\" value=\"0\"")), k.shortLayout);
        const QString form = c.post(scriptUrl(criteria.html, U("submitSave"), U("")), {{U("sokoKbn"), U("0")}}).html;
        EXPECT_EQ(optionValues(form, U("hyojiCnt")).isEmpty(), k.shortLayout);
        const Page p = c.post(scriptUrl(form, U("submitKensaku"), U("")),
                              searchFields(form, {QDate(2024, 2, 1), QDate(2024, 2, 29)}, U("0"), QString(), {0},
                                           k.shortLayout ? QString() : U("100")));
        const auto recs = records(p.html);
        ASSERT_EQ(recs.size(), 1);
        const QStringList v = recs[0];
        ASSERT_EQ(v.size(), k.values) << v.join(U("|")).toStdString();
        // Amounts come formatted with thousands separators: 12345 shows as 12,345, and -300 as
        // -300.
        EXPECT_EQ(v.mid(0, 9), (QStringList{QString(), QString(), U("東京 IC"), U("2024/02/01"), U("08:40"), U("D"),
                                            U("12,345"), U("-300"), U("12,045")}));
        // The full layout puts the other amounts at 9 to 11. The short one lacks them and the
        // remark, so its vehicle class, vehicle and card sit three places lower and its note four.
        if (!k.shortLayout) {
            EXPECT_EQ(v.mid(9, 3), (QStringList{U("11"), U("22"), U("33")}));
        }
        EXPECT_EQ(v[k.vehicleClass], U("2"));
        EXPECT_EQ(v[k.vehicle], kCar1);
        EXPECT_EQ(v[k.card], kCard1);
        if (k.remark >= 0) {
            EXPECT_EQ(v[k.remark], U("備考<1>"));
        }
        EXPECT_EQ(v[k.note], U("深夜割引"));
    }
}

// The label beside each box is what the rows show; the right-hand part of
// the box's value, as long as the label, is the card number.
TEST_F(FakeService, CardBoxesCarryLabelAndNumber)
{
    const struct Case {
        const char* name;
        bool masked;
        QString label;
        QString shown;
    } cases[] = {
        {"full", false, QString(), kCard1},
        {"masked", true, QString(), U("1234********5678")},
        {"own label", true, U("5678"), U("5678")},
    };
    // Masking shows the first and last four digits with stars between them; an own label replaces
    // what is shown.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Service::Account a = account();
        a.cards[0].label = k.label;
        service.setAccounts({a});
        service.setMaskCardNumbers(k.masked);
        Client c(service);
        const QString form = openSearchForm(c, service);
        static const QRegularExpression box(
            U(R"RE(<input type="checkbox" class="ckb" name="hyojiCard" value="([^"]+)"( checked)?><span class="normal2">([^<]*)</span>)RE"));
        const auto m = box.match(form);
        ASSERT_TRUE(m.hasMatch());
        const QString label = m.captured(3);
        EXPECT_EQ(label, k.shown);
        EXPECT_GT(m.captured(1).size(), 10);
        EXPECT_EQ(m.captured(1).right(label.size()), kCard1.right(label.size()));
        // The box value ends with the full card number whether or not the label is masked.
        EXPECT_EQ(m.captured(1).right(kCard1.size()), kCard1);

        const Page p = c.post(scriptUrl(form, U("submitKensaku"), U("")),
                              searchFields(form, {QDate(2024, 2, 1), QDate(2024, 2, 1)}, U("0"), QString(), {0}));
        const auto recs = records(p.html);
        ASSERT_EQ(recs.size(), 1);
        // Value 14 is the card in the full layout; the rows show the same text as the label.
        EXPECT_EQ(recs[0].value(14), label);
    }
}

TEST_F(FakeService, SearchFormRemembersTheCriteriaAndTheTickedCards)
{
    // Card links add the tick-all and untick-all links checked below.
    service.setCardLinks(true);
    Client c(service);
    QString form = openSearchForm(c, service, U("1"));
    EXPECT_TRUE(form.contains(U("<input type=\"radio\" name=\"sokoKbn\" value=\"1\" checked>")));
    // Before any search the second box is not ticked.
    EXPECT_FALSE(form.contains(U("name=\"hyojiCard\" value=\"") + cardBoxValues(form).value(1) + U("\" checked")));
    EXPECT_FALSE(scriptUrl(form, U("allUnSelected"), U("hyojiCard")).isEmpty());
    EXPECT_FALSE(scriptUrl(form, U("allSelected"), U("hyojiCard")).isEmpty());
    expectRunnableScripts(form);

    c.post(scriptUrl(form, U("submitKensaku"), U("")),
           searchFields(form, {QDate(2024, 2, 1), QDate(2024, 2, 29)}, U("1"), kCar2, {1}));
    // The second visit posts sokoKbn 0, which the form now shows checked. The ticks follow the
    // last search, which ticked box 1 only.
    form = openSearchForm(c, service, U("0"));
    EXPECT_TRUE(form.contains(U("<input type=\"radio\" name=\"sokoKbn\" value=\"0\" checked>")));
    const QStringList boxes = cardBoxValues(form);
    EXPECT_FALSE(form.contains(U("value=\"") + boxes.value(0) + U("\" checked")));
    EXPECT_TRUE(form.contains(U("value=\"") + boxes.value(1) + U("\" checked")));
}

TEST_F(FakeService, AHangingTopPageHoldsTheRequestAndStillShutsDown)
{
    service.setTopPageHangs(true);
    QNetworkAccessManager nam;
    QSignalSpy received(&service, &Service::requestReceived);
    QNetworkReply* reply = nam.get(QNetworkRequest(QUrl(service.topUrl())));
    QSignalSpy finished(reply, &QNetworkReply::finished);

    ASSERT_TRUE(received.wait(10000));
    EXPECT_EQ(service.requests().constLast().path, U("/etc/top"));
    EXPECT_EQ(service.heldRequests(), 1);
    // The request is logged and held: no answer comes within 300 ms.
    EXPECT_FALSE(finished.wait(300));

    // The rest of the service keeps answering meanwhile.
    Client c(service);
    EXPECT_TRUE(c.get(service.loginUrl()).html.contains(U("risLoginId")));

    // Stopping must not wait for the held request. It takes under a second and ends the reply with
    // an error.
    QElapsedTimer t;
    t.start();
    service.stop();
    EXPECT_LT(t.elapsed(), 1000);
    EXPECT_FALSE(service.isListening());
    // The finished signal may already have fired during stop, so its count is checked before
    // waiting.
    ASSERT_TRUE(finished.count() > 0 || finished.wait(10000));
    EXPECT_NE(reply->error(), QNetworkReply::NoError);
    delete reply;
}

// Damaged result pages still arrive as whole HTTP answers; only the pages
// asked for are damaged.
TEST_F(FakeService, DamagedResultPagesArriveWholeAtTheHttpLevel)
{
    // A second account shows that the damage stays limited to the user it was set for.
    Service::Account other = account();
    other.userId = U("user02");
    service.addAccount(other);
    service.setRowsPerPage(2);
    const Period period{QDate(2024, 2, 1), QDate(2024, 2, 29)};
    // Logs user in on client c and posts the February search, returning its first page.
    auto firstPage = [&](Client& c, const QString& user) {
        const Page menu = c.post(service.loginUrl(), {{U("risLoginId"), user}, {U("risPassword"), U("pw01")}});
        const Page criteria = c.post(scriptUrl(menu.html, U("submitPage"), U("nextfunc=1014000000")), {});
        const QString form = c.post(scriptUrl(criteria.html, U("submitSave"), U("")), {{U("sokoKbn"), U("0")}}).html;
        return c.post(scriptUrl(form, U("submitKensaku"), U("")), searchFields(form, period, U("0"), QString(), {0, 1}));
    };
    Client whole(service);
    const Page intact = firstPage(whole, U("user01"));
    ASSERT_TRUE(intact.html.contains(U("</table>")));

    // Cut damage is set for user01 only; the answer still arrives without a network error.
    service.setDamagedResults(Service::Damage::Cut, U("user01"), 1);
    {
        Client c(service);
        const Page cut = firstPage(c, U("user01"));
        EXPECT_EQ(cut.error, QNetworkReply::NoError);
        // A cut page is a prefix of the whole one that ends inside the table: longer than the text
        // before <table, and shorter than the text before </table>.
        EXPECT_TRUE(intact.html.startsWith(cut.html));
        const qsizetype table = intact.html.indexOf(U("<table")), end = intact.html.indexOf(U("</table>"));
        EXPECT_GT(cut.html.size(), table);
        EXPECT_LT(cut.html.size(), end);
        // The next page of the same month and the other user's pages are whole.
        EXPECT_TRUE(c.get(nextPageUrl(intact.html)).html.contains(U("</table>")));
        Client c2(service);
        // Two meisaiValue_biko cells mean both rows of user02's first page arrived.
        EXPECT_EQ(firstPage(c2, U("user02")).html.count(U("meisaiValue_biko")), 2);
    }

    // Garbled damage is set without a user. The page keeps its head but loses every cell.
    service.setDamagedResults(Service::Damage::Garbled);
    {
        Client c(service);
        const Page garbled = firstPage(c, U("user01"));
        EXPECT_EQ(garbled.error, QNetworkReply::NoError);
        EXPECT_FALSE(garbled.html.contains(U("<td")));
        EXPECT_FALSE(garbled.html.contains(U("該当する")));
        EXPECT_TRUE(garbled.html.contains(U("function submitPage"))); // the head came through
    }

    service.setDamagedResults(Service::Damage::Held, U("user02"));
    {
        Client c(service);
        // user01 is not held: its search answers with two records, and nothing is held.
        EXPECT_EQ(firstPage(c, U("user01")).html.count(U("meisaiValue_biko")), 2);
        EXPECT_EQ(service.heldRequests(), 0);
        const Page menu = c.post(service.loginUrl(), {{U("risLoginId"), U("user02")}, {U("risPassword"), U("pw01")}});
        const Page criteria = c.post(scriptUrl(menu.html, U("submitPage"), U("nextfunc=1014000000")), {});
        const QString form = c.post(scriptUrl(criteria.html, U("submitSave"), U("")), {{U("sokoKbn"), U("0")}}).html;
        // send does not wait, because the held answer never comes. The event loop runs until the
        // service reports the request held or 10 seconds pass.
        QNetworkReply* reply =
            c.send(scriptUrl(form, U("submitKensaku"), U("")), searchFields(form, period, U("0"), QString(), {0, 1}));
        QDeadlineTimer deadline(10000);
        while (service.heldRequests() == 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(service.heldRequests(), 1);
        EXPECT_FALSE(reply->isFinished());
        // The service is stopped before the reply is deleted.
        service.stop();
        delete reply;
    }
}

namespace {

// Runs the event loop in 20 ms slices until done holds or ms pass. It then returns done once more,
// so a condition met at the deadline still counts.
bool waitFor(const std::function<bool()>& done, int ms = 30000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// A link script as the fetch takes it from the browser's body HTML: from the
// attribute's opening quote to the first ");", single quotes made double.
QString bodyScript(const QString& body, const QString& marker)
{
    static const QRegularExpression re(U(R"RE(onclick="([^"]*)")RE"));
    for (auto it = re.globalMatch(body); it.hasNext();) {
        QString s = unescape(it.next().captured(1));
        if (!s.contains(marker))
            continue;
        s = s.left(s.indexOf(U(");"))) + U(");");
        return s.replace(QLatin1Char('\''), QLatin1Char('"'));
    }
    return {};
}

} // namespace

// The page scripts in a real browser: they post the forms with the fields
// the browser set and carry the session cookie.
TEST_F(FakeService, ScriptsWorkInTheRealBrowser)
{
    // One row a page puts every matched row on its own page, and card links give the untick-all
    // script used below.
    service.setRowsPerPage(1);
    service.setCardLinks(true);
    WebEngineBrowser b;
    int completes = 0;
    b.setDocumentCompleteHandler([&] { ++completes; });
    // open runs an action that loads a page, then waits until a further document completes and the
    // browser is no longer busy; false means 30 seconds passed.
    auto open = [&](const std::function<void()>& action) {
        const int before = completes;
        action();
        return waitFor([&] { return completes > before && !b.busy(); });
    };

    ASSERT_TRUE(open([&] { b.navigate(service.topUrl()); }));
    // The pattern matches the browser's own serialisation: upper-case tag names and unquoted
    // attribute values.
    static const QRegularExpression button(U(R"RE(<A class=Registeredbtn href="([^"]+)">)RE"));
    const QString loginUrl = unescape(button.match(b.bodyOuterHtml()).captured(1));
    ASSERT_EQ(loginUrl, service.loginUrl());

    ASSERT_TRUE(open([&] { b.navigate(loginUrl); }));
    b.setInnerTextById(U("risLoginId"), U("user01"));
    b.setInnerTextById(U("risPassword"), U("pw01"));
    ASSERT_TRUE(open([&] { b.runScript(bodyScript(b.bodyOuterHtml(), U("nextfunc=1013000000"))); }));
    EXPECT_EQ(service.requests().constLast().value(U("risLoginId")), U("user01"));
    EXPECT_EQ(service.sessionCount(), 1);

    ASSERT_TRUE(open([&] { b.runScript(bodyScript(b.bodyOuterHtml(), U("nextfunc=1014000000"))); }));
    const auto inputs = b.elementsByTag(U("input"));
    // Ticks the radio for sokoKbn 1 by its position among all input elements.
    for (int i = 0; i < inputs.size(); ++i)
        if (inputs[i].name == U("sokoKbn") && inputs[i].value == U("1"))
            b.setAttributeByTag(U("input"), i, U("checked"), U("True"));
    ASSERT_TRUE(open([&] { b.runScript(bodyScript(b.bodyOuterHtml(), U("submitSave"))); }));
    EXPECT_EQ(service.requests().constLast().value(U("sokoKbn")), U("1"));

    // Search form: untick all on the page, then tick, type and select.
    b.runScript(bodyScript(b.bodyOuterHtml(), U("allUnSelected")));
    const auto fields = b.elementsByTag(U("input"));
    for (int i = 0; i < fields.size(); ++i) {
        if (fields[i].name == U("sharyoNo"))
            b.setAttributeByTag(U("input"), i, U("value"), kCar1);
        if (fields[i].name == U("hyojiCard"))
            b.setAttributeByTag(U("input"), i, U("checked"), U("True"));
    }
    const QList<QPair<QString, QString>> selects = {{U("kuguriDay"), U("0")}, {U("hyojiCnt"), U("100")},
                                                    {U("fromYYYY"), U("2024")}, {U("fromMM"), U("01")},
                                                    {U("fromDD"), U("10")},    {U("toYYYY"), U("2024")},
                                                    {U("toMM"), U("02")},      {U("toDD"), U("29")}};
    // Each option is picked by the position of its value in the select's option list.
    for (const auto& s : selects)
        b.setOptionAttribute(s.first, int(b.selectOptionValues(s.first).indexOf(s.second)), U("selected"), U("selected"));
    ASSERT_TRUE(open([&] { b.runScript(bodyScript(b.bodyOuterHtml(), U("submitKensaku"))); }));
    const Service::Request search = service.requests().constLast();
    EXPECT_EQ(search.method, U("POST"));
    EXPECT_EQ(search.user, U("user01"));
    // Both boxes ticked above arrive as two hyojiCard values.
    EXPECT_EQ(search.values(U("hyojiCard")).size(), 2);
    EXPECT_EQ(search.value(U("sharyoNo")), kCar1);
    EXPECT_EQ(search.value(U("sokoKbn")), U("1"));
    for (const auto& s : selects)
        EXPECT_EQ(search.value(s.first), s.second) << s.first.toStdString();

    // Result pages in the browser's serialisation: cells and the links.
    QString body = b.bodyOuterHtml();
    // With vehicle kCar1 in the period, only D and F match, one a page: D on 2024/02/01 first,
    // then F on 2024/02/29 after the next-page script.
    EXPECT_EQ(body.count(U("<TD class=meisaiValue_biko>")), 1);
    EXPECT_TRUE(body.contains(U("<TD class=meisaiValue>2024/02/01<BR>08:40</TD>"))) << body.toStdString();
    // The page-two link is a get that still carries the session cookie, as the logged user shows.
    ASSERT_TRUE(open([&] { b.runScript(bodyScript(body, U("pageNo=2"))); }));
    EXPECT_EQ(service.requests().constLast().method, U("GET"));
    EXPECT_EQ(service.requests().constLast().user, U("user01"));
    body = b.bodyOuterHtml();
    EXPECT_EQ(body.count(U("<TD class=meisaiValue_biko>")), 1);
    EXPECT_TRUE(body.contains(U("<TD class=meisaiValue>2024/02/29<BR>08:40</TD>")));
    // The January month link sends taisyoYM=202401.
    ASSERT_TRUE(open([&] { b.runScript(bodyScript(body, U("taisyoYM=202401"))); }));
    EXPECT_EQ(service.requests().constLast().value(U("taisyoYM")), U("202401"));

    ASSERT_TRUE(open([&] { b.runScript(bodyScript(b.bodyOuterHtml(), U("nextfunc=1021000000"))); }));
    EXPECT_EQ(service.requests().constLast().user, U("user01"));
    EXPECT_EQ(service.sessionCount(), 0);
}
