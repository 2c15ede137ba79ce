/*
 * Runs CollectRoadSite against a FakeRoadSite served on a local address and a UsageDb. The
 * collector reads the road list page and then one page per road. It stores roads in ROADMAS and
 * toll gates in ICMAS, reports progress through a callback, and writes three dump files into the
 * debug folder. The first test checks a full run. The second checks that a site that never answers
 * stops near the given time-out and leaves the database and the debug folder untouched. The third
 * checks the URL, link and page-splitting helpers on their own.
 */
#include "core/roadsite/RoadSiteCollector.h"

#include "support/FakeRoadSite.h"
#include "support/UsageDb.h"
#include "core/text/Sjis.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Turns UTF-8 source literals into QString so the Japanese names in these tests compare as text.
QString U(const char* s) { return QString::fromUtf8(s); }

// 1 + 29 * 2 + 1 = 60 bytes; at 50 bytes the 25th kanji would straddle.
const QString kLongName = U("A") + QString(29, QChar(0x9053)) + U("B");

// Builds four roads. Gate 01002 appears under both 1010 and 1040, so the later road wins. The gate
// names use full-width letters and spaces, which the collector is expected to normalise. 04002's
// name sits inside a tag of its own.
void fillSite(FakeRoadSite& site)
{
    site.roads = {
        {U("1010"), U("東名高速道路"), {{U("01001"), U("東京"),}, {U("01002"), U("ＡＢＣ　料金所")}}},
        {U("1020"), kLongName, {{U("02001"), U("横浜")}}},
        {U("1030"), U("止まる道路"), {{U("03001"), U("届かない")}}},
        {U("1040"), U("新道路"), {{U("01002"), U("ＡＢＣ")}, {U("04001"), U("中 央")}, {U("04002"), U("<b>太字</b>")}}},
    };
    // Road 1030's own page is never answered, so the collector has to give up on it and go on. Its
    // gate 03001 never reaches ICMAS, but the road itself, known from the list, is still stored.
    site.silentRoads = {U("1030")};
    // Links added to the list page that are not road links. The help link carries root= and so
    // survives the link filter into dorapura_2. The top link has no root= and is dropped, as the 4
    // + 1 + 6 count below shows.
    site.extraListLinks = {U("<p><a href=\"/dp/help?root=s\">ヘルプ</a></p>\n"), U("<a href=\"/dp/top\">トップ</a>\n")};
}

RoadSiteOptions options(const QString& url, int timeoutMs, const QString& debugFolder)
{
    RoadSiteOptions o;
    o.siteUrl = url;
    o.timeoutMs = timeoutMs;
    o.debugFolder = debugFolder;
    return o;
}

// Gives an empty array for a missing file, so a comparison with the expected contents fails
// instead of throwing.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The database is seeded with road 1010, which has company '01', and with gate 09999, which the
// site does not list. This shows that rows are updated in place and never wiped. For the long
// name, "A" is 1 byte and 24 double-byte characters take 48 more, so bytes 1 to 49 are used. The
// 25th character would need bytes 50 and 51, so a blank fills byte 50 instead.
TEST(RoadSiteCollector, StoresRoadsAndTollGatesOfTheSite)
{
    UsageDb u;
    u.exec(U("insert into ROADMAS (RDCODE,RDNAME,RDCORP) values ('1010','旧名','01')"));
    u.exec(U("insert into ICMAS (ICCODE,ICNAME,ICROAD) values ('09999','残る','1010')"));
    FakeRoadSite site;
    fillSite(site);
    ASSERT_TRUE(site.start());
    QTemporaryDir debug;

    QStringList seen;
    // The 300 ms time-out is what lets the silent road's page be abandoned while the test still
    // finishes quickly.
    const RoadSiteOutcome r = CollectRoadSite(u.db, options(site.listUrl(), 300, debug.path()), [&](int done, int total, const QString&) {
        seen << QStringLiteral("%1/%2").arg(done).arg(total);
    });

    EXPECT_TRUE(r.gotList);
    EXPECT_EQ(r.roads, 4);
    EXPECT_EQ(r.tollGates, 5);
    // Progress starts at 0 of 1 for the list page. Once the list is read, the total becomes 6 and
    // each later step counts up to 6/6.
    EXPECT_EQ(seen, QStringList({U("0/1"), U("1/6"), U("2/6"), U("3/6"), U("4/6"), U("5/6"), U("6/6")}));
    // A known road keeps its company; a long name is cut at a character
    // boundary with a blank for the half of a kanji.
    EXPECT_EQ(u.rows(U("select RDCODE,RDNAME,RDCORP from ROADMAS order by RDCODE")),
              QStringList({U("1010|東名高速道路|01"), U("1020|A") + QString(24, QChar(0x9053)) + U(" |"),
                           U("1030|止まる道路|"), U("1040|新道路|")}));
    // The gate met again under road 1040 moved there; the silent road's gate
    // never came; a name in a tag of its own is lost at the tag break.
    EXPECT_EQ(u.rows(U("select ICCODE,ICNAME,ICROAD from ICMAS order by ICCODE")),
              QStringList({U("01001|東京|1010"), U("01002|ABC|1040"), U("02001|横浜|1020"),
                           U("04001|中央|1040"), U("09999|残る|1010")}));

    // The parsed result is written as Windows-31J lines. An AREATYPE section lists the roads, then
    // each road has its own ROADTYPE section. Here the long name is not cut, the full-width
    // letters are already half-width while the ideographic space is kept, the silent road's
    // section is empty and 04002 has an empty name.
    EXPECT_EQ(fileBytes(debug.filePath(U("dorapura_3.html"))),
              SjisLinesToFile({U("[AREATYPE]"), U("1010=東名高速道路"), U("1020=") + kLongName,
                               U("1030=止まる道路"), U("1040=新道路"), U("[ROADTYPE1010]"), U("01001=東京"),
                               U("01002=ABC　料金所"), U("[ROADTYPE1020]"), U("02001=横浜"), U("[ROADTYPE1030]"),
                               U("[ROADTYPE1040]"), U("01002=ABC"), U("04001=中央"), U("04002=")}));
    // dorapura_2 holds only the link lines that passed the road-list and toll-gate filters.
    const QStringList links = SjisFileToLines(fileBytes(debug.filePath(U("dorapura_2.html"))));
    EXPECT_EQ(links.size(), 4 + 1 + 6);  // road links, the help link, gate links
    EXPECT_TRUE(links.contains(U("<a href=\"/dp/help?root=s\">ヘルプ</a>")));
    // dorapura_1 holds the list page split into lines, with each road link on a line of its own.
    EXPECT_TRUE(SjisFileToLines(fileBytes(debug.filePath(U("dorapura_1.html"))))
                    .contains(U("<a href=\"/dp/road?root=s&roadcd=1010\">東名高速道路</a>")));
}

// The lower bound of 150 ms shows that the call waited for its own 200 ms time-out. The upper
// bound shows it did not fall back to a longer wait.
TEST(RoadSiteCollector, SiteThatNeverAnswersEndsWithinItsTimeOutAndChangesNothing)
{
    UsageDb u;
    u.exec(U("insert into ROADMAS (RDCODE,RDNAME,RDCORP) values ('1010','旧名','01')"));
    FakeRoadSite site;
    ASSERT_TRUE(site.startSilent());
    QTemporaryDir debug;

    QElapsedTimer clock;
    clock.start();
    // The progress callback is left out, so the collector must run without one.
    const RoadSiteOutcome r = CollectRoadSite(u.db, options(site.silentUrl(), 200, debug.path()));

    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_GE(clock.elapsed(), 150);
    EXPECT_FALSE(r.gotList);
    EXPECT_EQ(u.rows(U("select RDCODE,RDNAME,RDCORP from ROADMAS")), QStringList({U("1010|旧名|01")}));
    EXPECT_EQ(u.count(U("select count(*) from ICMAS")), 0);
    // A failed list read writes no dump files at all.
    EXPECT_TRUE(QDir(debug.path()).isEmpty());
}

// The first two calls show that an href is made absolute with the site's scheme and host for the
// first site address, while the second site address leaves the href as it is. The link tests match
// root= and placecode= regardless of case and reject similar names. The page helpers drop the
// leading bytes, CR and tabs, break lines between adjacent tags and collapse runs of blanks, so "x
// y" becomes "x y".
TEST(RoadSiteCollector, RoadPageAddressAndLinkLines)
{
    const QString site = U("https://roads.example/dp/list?root=s&mode=1");
    const QString road = U("<a href=\"/dp/road?root=s&roadcd=1010\">東名</a>");
    EXPECT_EQ(RoadPageUrl(road, site), U("https://roads.example/dp/road?root=s&roadcd=1010"));
    EXPECT_EQ(RoadPageUrl(road, U("https://roads.example/list")), U("/dp/road?root=s&roadcd=1010"));
    EXPECT_TRUE(IsRoadListLink(U("<A HREF=\"/x?ROOT=s\">y</A>")));
    EXPECT_FALSE(IsRoadListLink(U("<a href=\"/x?mode=s\">y</a>")));
    EXPECT_TRUE(IsTollGateLink(U("<a href=\"/ic?placecode=1\">y</a>")));
    EXPECT_FALSE(IsTollGateLink(U("<a href=\"/ic?place=1\">y</a>")));
    EXPECT_EQ(SitePageLines(NormaliseSitePage("\xEF\xBB\xBF<ul>\r\n\t<li>  <a>x  y</a> </li></ul>")),
              QStringList({U("<ul>"), U("<li>"), U("<a>x y</a>"), U("</li>"), U("</ul>")}));
}
