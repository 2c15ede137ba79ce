// A scripted statement site for the conversation and the fetch run: the
// service's pages in the browser port's HTML and the routes between them.
#pragma once

#include "support/FakeBrowser.h"
#include "support/TestUtil.h"

#include <QMap>
#include <memory>

namespace site {


// Builds an anchor whose onclick runs the script and then returns false, so clicking it never
// follows "#"; the text defaults to "x".
inline QString link(const QString& script, const QString& text = U("x"))
{
    return U("<A href=\"#\" onclick=\"") + script + U(";return false;\">") + text + U("</A>\n");
}
inline QString func(const QString& code, const QString& extra = QString())
{
    // The code fills both funccode and nextfunc, and extra is appended as it stands, so it must
    // bring its own "&amp;": func("1032000000", "&amp;taisyoYM=202403") gives
    // "...nextfunc=1032000000&amp;taisyoYM=202403".
    return link(U("submitPage('frm','/etc/R?funccode=%1&amp;nextfunc=%1%2')").arg(code, extra));
}
// The menu, criteria, search-form and result pages share this link; any script holding
// "1021000000" is routed to the logout page.
inline const QString kLogout = func(U("1021000000"));

// The row has twelve cells. The exit date and time fill both the entry and exit cells, and the
// three other amounts share one cell as zeros. The class is "1" and the closing remark cell is
// empty. With toll 1200 the amount cells read "1200円", "0円", "1200円".
inline QString row(const QString& exitDate, const QString& exitTime, const QString& card, const QString& car, int toll)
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

// Each month link comes before the table, and next, when it is not empty, is the pageNo that the
// 次頁 link posts.
inline QString resultPage(const QStringList& rows, const QString& next, const QStringList& monthLinks)
{
    QString h = U("<BODY>\n<FORM name=frm method=post action=/etc/R>\n");
    for (const QString& m : monthLinks)
        h += func(U("1032000000"), U("&amp;taisyoYM=") + m);
    // A search that found nothing shows the service's notice instead.
    if (rows.isEmpty())
        h += U("<DIV class=message>該当するご利用明細はありません。</DIV>\n");
    else
        h += U("<TABLE class=meisai>\n<TBODY>\n") + rows.join(QString()) + U("</TBODY>\n</TABLE>\n");
    if (!next.isEmpty())
        h += link(U("submitPage('frm','/etc/R?funccode=1032000000&amp;nextfunc=1032000000&amp;pageNo=%1')").arg(next), U("次頁"));
    return h + kLogout + U("</FORM>\n</BODY>");
}

// Each browser from make() gets a copy of pages, so edits made after make() do not reach it, while
// changes to routes, refusedUser and lastUser do.
struct Site {
    FakeBrowser* browser = nullptr;
    QMap<QString, FakeBrowser::Page> pages;
    QList<QPair<QString, QString>> routes; // substring → page
    QString refusedUser;                   // this user's login comes back to the login page
    QString lastUser;

    Site(bool shortLayout = false)
    {
        pages[U("blank")] = {U("<BODY></BODY>")};
        pages[U("top")] = {U("<BODY>\n<A class=Registeredbtn href=\"https://svc.test/etc/R?funccode=1013000000&amp;nextfunc=1013000000\">ログイン</A>\n</BODY>")};
        pages[U("login")] = {U("<BODY>\n<FORM name=frm>\n<INPUT id=risLoginId type=text name=risLoginId>\n"
                               "<INPUT id=risPassword type=password name=risPassword>\n")
                             + func(U("1013000000")) + U("</FORM>\n</BODY>")};
        pages[U("menu")] = {U("<BODY>\n") + func(U("1014000000")) + kLogout + U("</BODY>")};
        // With shortLayout the criteria page also offers the hyojiKbn radio, as the short layout
        // does.
        pages[U("criteria")] = {U("<BODY>\n<INPUT type=radio name=sokoKbn value=0>\n<INPUT type=radio name=sokoKbn value=1>\n")
                                + (shortLayout ? U("<INPUT type=radio name=hyojiKbn value=0>\n") : QString())
                                + link(U("submitSave('frm')")) + kLogout + U("</BODY>")};
        QString selects;
        // Each of the eight selects carries the same six options, so any year, month, day or count
        // the fetch picks is found in every select.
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
        routes = {{U("about:blank"), U("blank")}, {U("svc.test/top"), U("top")}, {U("https://svc.test/etc/R?funccode=1013000000"), U("login")},
                  {U("1013000000"), U("menu")}, {U("1014000000"), U("criteria")}, {U("submitSave"), U("form")},
                  {U("1021000000"), U("logout")}};
    }
    // The router and beforeScript capture this, so the Site must outlive the browser it returns.
    std::unique_ptr<BrowserPort> make()
    {
        auto b = std::make_unique<FakeBrowser>();
        b->pages = pages;
        b->router = [this](const QString& what) -> std::optional<QString> {
            // This check runs before the routes, so a login submit by refusedUser lands on the
            // login page again.
            if (what.startsWith(U("submitPage")) && what.contains(U("1013000000")) && !refusedUser.isEmpty() && lastUser == refusedUser)
                return U("login");
            for (const auto& [needle, page] : routes)
                if (what.contains(needle))
                    return page;
            return std::nullopt;
        };
        browser = b.get();
        auto* raw = b.get();
        // Before each script, the calls are scanned and the last text typed into risLoginId wins;
        // mid(16) drops the 16 characters of "text:risLoginId=".
        b->beforeScript = [this, raw](const QString&) {
            for (const QString& c : raw->calls)
                if (c.startsWith(U("text:risLoginId=")))
                    lastUser = c.mid(16);
        };
        return b;
    }
};

} // namespace site
