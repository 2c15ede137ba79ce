// The road-site collector: reads the road list page of an outside
// road-information site and each road's page, and stores the roads in
// ROADMAS and their toll gates in ICMAS.
//
// The pages are cut into lines at every tag boundary; a road link carries
// "?root=" and, after "roadcd", "=" code '">' name; a toll-gate link on a
// road's page carries "placecode" the same way. The collected lines become
// INI text: "[AREATYPE]" with code=name per road, and "[ROADTYPE<road>]"
// with code=name per toll gate of that road.
#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;

// Time a site request may take before it is dropped.
constexpr int kRoadSiteTimeoutMs = 30000;

// GET of URL that gives up after TIMEOUTMS: the reply is aborted and the
// result is empty. Waits in a local event loop, so the window keeps
// painting. Any failure (refused, HTTP error, time-out) gives empty bytes.
QByteArray RoadSiteGet(QNetworkAccessManager& network, const QUrl& url, int timeoutMs);

// A reply as lines: UTF-8 (byte-order mark dropped) to text the code page
// holds, line breaks and tabs as blanks, blank runs as one blank, and a line
// break between every two adjacent tags.
QString NormaliseSitePage(const QByteArray& reply);
QStringList SitePageLines(const QString& normalised);

// The address of a road's page from its link line on the road list page:
// the href value, after the host part of SITEURL (the part before "/dp").
QString RoadPageUrl(const QString& linkLine, const QString& siteUrl);

// Link lines of the road list page: road links ("<a href=", "?root=").
bool IsRoadListLink(const QString& line);
// Link lines of a road's page: toll-gate links ("<a href=", "placecode=").
bool IsTollGateLink(const QString& line);

// The INI text made from the link lines (see above).
QString RoadSiteIniText(const QStringList& links);

// One code=name entry of the INI text, under its section name.
struct RoadSiteEntry {
    QString section;
    QString code;
    QString name;
};
// The entries of the AREATYPE and ROADTYPE sections with a value, in the
// order of the text. Sections and keys match without regard to ASCII case;
// a section met again continues the first, and a key met again in a
// section keeps its first value.
QList<RoadSiteEntry> RoadSiteEntries(const QString& iniText);

// Stores one road (KIND contains "AREATYPE") or toll gate (KIND contains
// "ROADTYPE", followed by its road's code). The name is cut to 50 bytes
// without splitting a character. Other kinds do nothing. Throws DbError.
void UpsertRoadOrIc(const QSqlDatabase& db, const QString& kind, const QString& code, const QString& name);

struct RoadSiteOptions {
    QString siteUrl;
    int timeoutMs = kRoadSiteTimeoutMs;
    // Where the intermediate texts go (dorapura_1/2/3.html); empty: nowhere.
    QString debugFolder;
};

struct RoadSiteOutcome {
    bool gotList = false;  // false: the road list page gave nothing; nothing was stored
    int roads = 0;
    int tollGates = 0;
};

// Called before each page request and before storing: pages done, pages
// known, and what is being done.
using RoadSiteProgress = std::function<void(int done, int total, const QString& what)>;

// The whole collection. Failing requests are passed over (a failing road
// page loses only that road's toll gates). Throws DbError.
RoadSiteOutcome CollectRoadSite(const QSqlDatabase& db, const RoadSiteOptions& options,
                                const RoadSiteProgress& progress = {});
