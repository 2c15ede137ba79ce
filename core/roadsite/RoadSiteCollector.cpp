/*
 * Collects roads and toll gates from an outside site and stores them: CollectRoadSite fetches the
 * list page with RoadSiteGet, cuts it into tag lines with NormaliseSitePage and SitePageLines, and
 * keeps the road links. It then fetches each road's page and keeps its toll-gate links right after
 * that road's link. RoadSiteIniText turns that ordered list into INI text, RoadSiteEntries reads
 * the entries back, and UpsertRoadOrIc writes each one into ROADMAS or ICMAS. Because order
 * carries meaning, a toll gate ends up under the ROADTYPE header of the road link that came before
 * it.
 */
#include "core/roadsite/RoadSiteCollector.h"

#include "core/database/Database.h"
#include "core/files/AtomicFile.h"
#include "core/text/CsvUtil.h"
#include "core/text/HalfWidth.h"
#include "core/text/Sjis.h"
#include "core/text/Strings.h"
#include "core/text/Utf8ToCodePage.h"

#include <QDir>
#include <QEventLoop>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

namespace {

const QString kAreaType = QStringLiteral("AREATYPE");
const QString kRoadType = QStringLiteral("ROADTYPE");
constexpr int kNameBytes = 50;
constexpr int kLinePartBytes = 256;

// True only when every mark occurs in the line, ignoring case; the order and position of the marks
// do not matter.
bool hasAll(const QString& line, std::initializer_list<const char*> marks)
{
    for (const char* m : marks)
        if (!line.contains(QLatin1String(m), Qt::CaseInsensitive))
            return false;
    return true;
}

// A failed debug copy must not stop the collection; the copies only help
// to see what the site delivered.
void saveDebug(const QString& folder, const char* name, const QStringList& lines)
{
    // An empty folder means no copies are wanted, so nothing is written.
    if (folder.isEmpty())
        return;
    TryWriteFileAtomically(QDir(folder).filePath(QLatin1String(name)), SjisLinesToFile(lines));
}

QStringList pageLines(QNetworkAccessManager& network, const QString& url, int timeoutMs)
{
    // An empty or failed reply gives an empty list, not a list of one empty line, because
    // SitePageLines handles that case.
    return SitePageLines(NormaliseSitePage(RoadSiteGet(network, QUrl(url), timeoutMs)));
}

} // namespace

QByteArray RoadSiteGet(QNetworkAccessManager& network, const QUrl& url, int timeoutMs)
{
    // A relative or malformed address is refused before any request is made, giving the same empty
    // result as a failed request.
    if (!url.isValid() || url.isRelative())
        return {};
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // The transfer timeout only covers a stall in data; the deadline timer below also caps the
    // total wait at the same length.
    request.setTransferTimeout(timeoutMs);
    // The QPointer becomes null if the reply object is destroyed while the loop runs, so the
    // checks after the loop do not touch a deleted object.
    QPointer<QNetworkReply> reply = network.get(request);

    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(timeoutMs);
    // The reply may already be finished, for example on an immediate error, and its finished
    // signal would then never reach the loop; skipping exec avoids waiting out the whole deadline.
    if (!reply->isFinished())
        loop.exec();

    QByteArray body;
    if (reply) {
        // Still unfinished here means the deadline fired, so the request is aborted and the body
        // stays empty.
        if (!reply->isFinished())
            reply->abort();
        else if (reply->error() == QNetworkReply::NoError)
            body = reply->readAll();
        reply->deleteLater();
    }
    return body;
}

QString NormaliseSitePage(const QByteArray& reply)
{
    // Every original line break and tab becomes a blank first, so the "\r" inserted below can only
    // mark a tag boundary, and splitting on it later gives one tag or text run per line.
    QString s = Utf8BomToAnsi(reply);
    for (const char* br : {"\t", "\r\n", "\r", "\n"})
        s.replace(QLatin1String(br), QLatin1String(" "));
    s = ReplaceAll(s, QStringLiteral("  "), QStringLiteral(" "));
    // "> <" is handled too, because blanks collapsed to one can still separate two tags.
    s.replace(QLatin1String("><"), QLatin1String(">\r<"));
    s.replace(QLatin1String("> <"), QLatin1String(">\r<"));
    return s;
}

QStringList SitePageLines(const QString& normalised)
{
    // QString::split on an empty string yields one empty element; returning an empty list lets
    // CollectRoadSite treat an empty page as no list.
    if (normalised.isEmpty())
        return {};
    return normalised.split(QLatin1Char('\r'));
}

QString RoadPageUrl(const QString& linkLine, const QString& siteUrl)
{
    // The opening '<a href="' is removed wherever it occurs, ignoring case, and the href ends at
    // the first '">'. With a site address H/dp/list and href /dp/x, the result is H/dp/x. Without
    // "/dp" in the site address, the href is returned alone.
    QString href = linkLine;
    href.remove(QStringLiteral("<a href=\""), Qt::CaseInsensitive);
    const qsizetype end = href.indexOf(QLatin1String("\">"));
    if (end >= 0)
        href.truncate(end);
    const qsizetype dp = siteUrl.indexOf(QLatin1String("/dp"));
    return (dp < 0 ? QString() : siteUrl.left(dp)) + href;
}

bool IsRoadListLink(const QString& line)
{
    return hasAll(line, {"<a href=", "?root=", ">"});
}

bool IsTollGateLink(const QString& line)
{
    return hasAll(line, {"<a href=", "placecode=", ">"});
}

QString RoadSiteIniText(const QStringList& links)
{
    QStringList ini;
    QStringList sections;
    for (const QString& line : links) {
        // "roadcd" is searched first, so a line holding both marks counts as a road.
        qsizetype at = line.indexOf(QLatin1String("roadcd"), 0, Qt::CaseInsensitive);
        const bool road = at >= 0;
        if (!road)
            at = line.indexOf(QLatin1String("placecode"), 0, Qt::CaseInsensitive);
        if (at < 0)
            continue;
        // The part is taken from the mark, measured in Shift-JIS bytes, so the 256-byte cut never
        // splits a character.
        QString part = SjisMid(line, SjisByteOffset(line, at), kLinePartBytes);
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        // For the line 'a href="…roadcd=123">Name</a>' the part after "=" is '123">Name</a>'. The
        // steps below drop blanks and "</a>" and turn '">' into "=", giving "123=Name". Blanks
        // inside names are dropped too.
        if (eq >= 0)
            part = SjisLeft(part.mid(eq + 1), kLinePartBytes);
        part = ZenToHan(part);
        part.remove(QLatin1Char(' '));
        part.remove(QStringLiteral("</a>"), Qt::CaseInsensitive);
        part.replace(QLatin1String("\">"), QLatin1String("="));
        if (road) {
            // The AREATYPE header is written only once, before the first road, and only if there
            // is a road at all.
            if (ini.isEmpty())
                ini << QLatin1Char('[') + kAreaType + QLatin1Char(']');
            ini << part;
            // Each road also opens its own ROADTYPE section. Every toll-gate line that follows in
            // LINKS, until the next road, is collected under it. All these sections come after the
            // AREATYPE block.
            sections << QLatin1Char('[') + kRoadType + CommaTextName(part) + QLatin1Char(']');
        } else {
            sections << part;
        }
    }
    ini << sections;
    return ini.join(QLatin1String("\r\n"));
}

QList<RoadSiteEntry> RoadSiteEntries(const QString& iniText)
{
    struct Section {
        QString name;
        QStringList keys;
        QHash<QString, QString> values;  // by upper-cased key
    };
    QList<Section> sections;
    QHash<QString, qsizetype> sectionIndex;  // by upper-cased name
    Section* current = nullptr;
    // Any of the three line-end forms is accepted, so text written with "\r\n" and hand-edited
    // text both split correctly.
    for (const QString& raw : iniText.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.contains(QLatin1Char(']'))) {
            // The name runs to the last "]" on the line, so "[a]b]" gives the section "a]b".
            const QString name = line.mid(1, line.lastIndexOf(QLatin1Char(']')) - 1).trimmed();
            const QString id = UpperAscii(name);
            if (!sectionIndex.contains(id)) {
                sectionIndex.insert(id, sections.size());
                sections.append({name, {}, {}});
            }
            // The pointer is taken again after every append, because appending may move the list's
            // elements.
            current = &sections[sectionIndex.value(id)];
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Lines before any header, lines without "=", and ";" comments carrying a "=" are all
        // skipped.
        if (!current || eq < 0 || line.startsWith(QLatin1Char(';')))
            continue;
        const QString key = line.left(eq).trimmed();
        const QString id = UpperAscii(key);
        if (current->values.contains(id))
            continue;
        current->keys << key;
        current->values.insert(id, line.mid(eq + 1).trimmed());
    }

    QList<RoadSiteEntry> out;
    for (const Section& s : std::as_const(sections)) {
        // Only section names written with upper-case AREATYPE or ROADTYPE count here, although
        // headers were merged without regard to case.
        if (!s.name.contains(kAreaType) && !s.name.contains(kRoadType))
            continue;
        for (const QString& key : s.keys) {
            const QString value = s.values.value(UpperAscii(key));
            if (!value.isEmpty())
                out.append({s.name, key, value});
        }
    }
    return out;
}

void UpsertRoadOrIc(const QSqlDatabase& db, const QString& kind, const QString& code, const QString& name)
{
    // The 50-byte limit is counted in Shift-JIS bytes; shorter names are stored unchanged.
    const QString stored = SjisByteLen(name) > kNameBytes ? CutToBytes(name, kNameBytes) : name;
    if (kind.contains(kAreaType)) {
        const QVariantMap key{{QStringLiteral("RDCODE"), code}};
        // The select only tests whether the code exists, so that the name is updated in place
        // rather than a duplicate row being inserted.
        const bool known = DbExec(db, QStringLiteral("select RDCODE from ROADMAS where RDCODE=:RDCODE"), key).next();
        if (known)
            DbExec(db, QStringLiteral("update ROADMAS set RDNAME=:RDNAME where (RDCODE=:RDCODE)"),
                   {{QStringLiteral("RDCODE"), code}, {QStringLiteral("RDNAME"), stored}});
        else
            DbExec(db, QStringLiteral("insert into ROADMAS (RDCODE,RDNAME,RDCORP) values (:RDCODE,:RDNAME,:RDCORP)"),
                   {{QStringLiteral("RDCODE"), code}, {QStringLiteral("RDNAME"), stored},
                    {QStringLiteral("RDCORP"), QString(QLatin1String(""))}});
        return;
    }
    if (kind.contains(kRoadType)) {
        // The road code is what remains of KIND once "ROADTYPE" is removed: "ROADTYPE12" gives
        // "12".
        const QString road = QString(kind).remove(kRoadType);
        const QVariantMap params{{QStringLiteral("ICCODE"), code}, {QStringLiteral("ICNAME"), stored},
                                 {QStringLiteral("ICROAD"), road}};
        const bool known = DbExec(db, QStringLiteral("select ICCODE from ICMAS where ICCODE=:ICCODE"),
                                  {{QStringLiteral("ICCODE"), code}}).next();
        DbExec(db, known ? QStringLiteral("update ICMAS set ICNAME=:ICNAME,ICROAD=:ICROAD where (ICCODE=:ICCODE)")
                         : QStringLiteral("insert into ICMAS (ICCODE,ICNAME,ICROAD) values (:ICCODE,:ICNAME,:ICROAD)"),
               params);
    }
}

RoadSiteOutcome CollectRoadSite(const QSqlDatabase& db, const RoadSiteOptions& options,
                                const RoadSiteProgress& progress)
{
    auto report = [&](int done, int total, const QString& what) {
        if (progress)
            progress(done, total, what);
    };
    RoadSiteOutcome outcome;
    QNetworkAccessManager listClient;
    report(0, 1, options.siteUrl);
    const QStringList listLines = pageLines(listClient, options.siteUrl, options.timeoutMs);
    if (listLines.isEmpty())
        return outcome;
    outcome.gotList = true;
    saveDebug(options.debugFolder, "dorapura_1.html", listLines);

    QStringList roadLinks;
    for (const QString& line : listLines)
        if (IsRoadListLink(line))
            roadLinks << line;

    // Road pages on a client of their own, as the list page had.
    QNetworkAccessManager roadClient;
    QStringList links;
    // The list page counts as one step, so there are total steps: the list page plus each road
    // page. The final report(total, total) marks the storing stage.
    const int total = int(roadLinks.size()) + 1;
    for (int i = 0; i < roadLinks.size(); ++i) {
        // Each road's link line goes in before its toll gates. RoadSiteIniText relies on that
        // order to put the toll gates under the road's section.
        links << roadLinks[i];
        const QString url = RoadPageUrl(roadLinks[i], options.siteUrl);
        report(i + 1, total, url);
        // A failed road page gives no lines, so that road keeps its AREATYPE entry and loses only
        // its toll gates.
        for (const QString& line : pageLines(roadClient, url, options.timeoutMs))
            if (IsTollGateLink(line))
                links << line;
    }
    saveDebug(options.debugFolder, "dorapura_2.html", links);

    const QString ini = RoadSiteIniText(links);
    saveDebug(options.debugFolder, "dorapura_3.html", ini.split(QLatin1String("\r\n")));

    report(total, total, QString());
    for (const RoadSiteEntry& e : RoadSiteEntries(ini)) {
        UpsertRoadOrIc(db, e.section, e.code, e.name);
        // Entries from AREATYPE count as roads; every other entry, which comes from a ROADTYPE
        // section, counts as a toll gate.
        ++(e.section.contains(kAreaType) ? outcome.roads : outcome.tollGates);
    }
    return outcome;
}
