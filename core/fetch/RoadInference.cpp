/*
 * Finds the road and company codes for a pair of toll-gate names by trying a fixed series of
 * lookups and stopping at the first hit. Every master lookup runs through one of three prepared
 * statements, created on first use, and is remembered in a per-object hash, misses included, so a
 * repeated name costs no further query. Usage history before one date is read once into three
 * hashes (by gate pair, by exit, by entry) and kept until another date is asked for or a deletion
 * makes it stale. Final answers are cached per date and per entry/exit text. HistoryInserted and
 * HistoryDeleted must follow every USEHIST change so that answers for later dates are dropped.
 */
#include "core/fetch/RoadInference.h"

#include "core/database/Database.h"
#include "core/text/CsvUtil.h"
#include "core/text/Strings.h"

#include <QSqlQuery>
#include <QStringList>
#include <algorithm>

namespace {

const QString kIcSql = QStringLiteral(
    "select RDCODE,CPCODE from ICMAS left join ROADMAS on ICROAD=RDCODE "
    "left join CORPMAS on RDCORP=CPCODE where (ICNAME starting with :PREFIX) and (ICNAME like :ICNAME escape '\\') order by ICCODE");
const QString kOrIcSql = QStringLiteral(
    "select RDCODE,CPCODE from ORICMAS left join ROADMAS on OIROAD=RDCODE "
    "left join CORPMAS on RDCORP=CPCODE where (OINAME starting with :PREFIX) and (OINAME like :OINAME escape '\\') order by OICODE");
const QString kRoadSql = QStringLiteral(
    "select RDCODE,RDCORP from ROADMAS where (RDNAME starting with :PREFIX) and (RDNAME like :RDNAME escape '\\')");
// Every usage record with both codes before the date, latest first: the
// first record met for a pair of gates, an exit or an entry is what the
// per-gate queries "order by UDATE desc" would return first.
const QString kHistorySql = QStringLiteral(
    "select ICIN,ICOUT,ROADCD,CORPCD,UDATE from USEHIST where (UDATE<:UDATE) "
    "and (ROADCD<>:ROADCD) and (CORPCD<>:CORPCD) order by UDATE desc");

// The engine compares texts as if the shorter were padded with blanks, so
// "A" and "A " are one gate to its "=": keys drop trailing blanks alike.
QString eqKey(const QString& s)
{
    // Example: "ABC  " stops at n = 3 and gives "ABC"; an all-blank name gives an empty key.
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == QLatin1Char(' '))
        --n;
    return s.left(n);
}

QString pairKey(const QString& in, const QString& out)
{
    // The 0x1F separator keeps pairs apart that plain concatenation would merge, such as "AB" +
    // "C" and "A" + "BC".
    return eqKey(in) + QChar(0x1F) + eqKey(out);
}

RoadCodes codesOf(const QVariant& road, const QVariant& corp)
{
    // The codes travel through CsvQuote / CsvField in the text form; keep
    // the struct form identical to what a caller reads back from it.
    RoadCodes c;
    c.found = true;
    c.road = road.toString().replace(QLatin1Char('"'), QLatin1Char('~'));
    c.corp = corp.toString().replace(QLatin1Char('"'), QLatin1Char('~'));
    return c;
}

const QStringList& suffixes()
{
    // StripIcSuffix compares these 4-byte endings with the last 4 bytes of a name.
    static const QStringList list = {
        QStringLiteral("本線"), QStringLiteral("接続"), QStringLiteral("第一"), QStringLiteral("第二"),
        QStringLiteral("第三"), QStringLiteral("第四"), QStringLiteral("第五"), QStringLiteral("第六"),
        QStringLiteral("第七"), QStringLiteral("第八"), QStringLiteral("第九"), QStringLiteral("第十"),
    };
    return list;
}

} // namespace

QString RoadCodes::text() const
{
    // A found result with empty codes still yields its two separating commas, so callers can tell
    // it apart from not found.
    if (!found)
        return QString();
    return CsvQuote(road) + QLatin1Char(',') + CsvQuote(corp) + QLatin1Char(',');
}

QString StripIcSuffix(const QString& name)
{
    if (RemoveAllSpaces(name).isEmpty())
        return QString();
    const int len = StrByteLen(name);
    // A name of 4 bytes or less is at most the ending itself, so nothing would remain after
    // stripping it.
    if (len <= 4)
        return QString();
    const QString tail = StrRightN(name, 4);
    if (!suffixes().contains(tail))
        return QString();
    return StrLeftN(name, len - 4);
}

QString EscapeLike(const QString& text)
{
    QString out;
    out.reserve(text.size() + 4);
    // Example: "A_B%" becomes "A\_B\%", which under escape '\' matches only that exact text.
    for (QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

struct RoadInference::Statements {
    DbStatement ic, orIc, road;
    explicit Statements(const QSqlDatabase& db) : ic(db, kIcSql), orIc(db, kOrIcSql), road(db, kRoadSql) {}
};

struct RoadInference::History {
    struct Hit {
        int udate = 0;
        RoadCodes codes;
    };
    int date = 0;
    QHash<QString, Hit> byPair, byOut, byIn;

    // Latest first; on equal dates the record met first stays.
    static void offer(QHash<QString, Hit>& map, const QString& key, const Hit& hit)
    {
        // Rows arrive latest first, so the first hit for a key stays. The strict ">" lets
        // HistoryInserted put a newer record over an older one, while an equal date keeps the
        // entry already held.
        auto it = map.find(key);
        if (it == map.end())
            map.insert(key, hit);
        else if (hit.udate > it->udate)
            *it = hit;
    }
    void add(const QVariant& in, const QVariant& out, const Hit& hit)
    {
        // A NULL gate equals nothing.
        if (!in.isNull() && !out.isNull())
            offer(byPair, pairKey(in.toString(), out.toString()), hit);
        // A record with one NULL gate still counts for its other side.
        if (!out.isNull())
            offer(byOut, eqKey(out.toString()), hit);
        if (!in.isNull())
            offer(byIn, eqKey(in.toString()), hit);
    }
    RoadCodes find(const QHash<QString, Hit>& map, const QString& key) const
    {
        const auto it = map.constFind(key);
        return it == map.cend() ? RoadCodes() : it->codes;
    }
};

RoadInference::RoadInference(QSqlDatabase db)
    : db_(std::move(db))
{
}

RoadInference::~RoadInference() = default;

RoadInference::Statements& RoadInference::PreparedStatements()
{
    // Nothing is prepared until the first query, so a run that is answered entirely from the
    // caches prepares nothing.
    if (!statements_)
        statements_ = std::make_unique<Statements>(db_);
    return *statements_;
}

RoadCodes RoadInference::RunGateQuery(Table table, const QString& text, bool prefix)
{
    DbStatement& st = table == Table::Ic ? PreparedStatements().ic : PreparedStatements().orIc;
    // The name (or prefix) escaped, so that "%" or "_" in a gate name
    // matches only itself; "starting with" lets the engine use the name
    // index and never changes what the pattern matches.
    ++queries_;
    // Values bind in order: the raw text for "starting with", then the escaped pattern, with "%"
    // appended only for a prefix search.
    QSqlQuery& q = st.runValues({text, EscapeLike(text) + (prefix ? QStringLiteral("%") : QString())});
    RoadCodes c;
    if (q.next())
        c = codesOf(q.value(0), q.value(1));
    // Only the first row, lowest gate code, is read; closing lets the statement run again for the
    // next name.
    st.close();
    return c;
}

RoadCodes RoadInference::Lookup(Table table, const QString& name)
{
    // A blank name is answered without a query and without a cache entry.
    if (RemoveAllSpaces(name).isEmpty())
        return RoadCodes();
    // The table letter keeps an ICMAS and an ORICMAS lookup of the same name apart. A not-found
    // result is cached as well, so each miss costs one query.
    const QString key = (table == Table::Ic ? QStringLiteral("I") : QStringLiteral("O")) + name;
    const auto it = gateCache_.constFind(key);
    if (it != gateCache_.cend())
        return *it;
    const RoadCodes c = RunGateQuery(table, name, false);
    gateCache_.insert(key, c);
    return c;
}

RoadCodes RoadInference::LookupIcLike(const QString& prefix)
{
    const auto it = icLikeCache_.constFind(prefix);
    if (it != icLikeCache_.cend())
        return *it;
    const RoadCodes c = RunGateQuery(Table::Ic, prefix, true);
    icLikeCache_.insert(prefix, c);
    return c;
}

RoadCodes RoadInference::LookupRoadName(const QString& prefix)
{
    const auto it = roadCache_.constFind(prefix);
    if (it != roadCache_.cend())
        return *it;
    ++queries_;
    QSqlQuery& q = PreparedStatements().road.runValues({prefix, EscapeLike(prefix) + QLatin1Char('%')});
    RoadCodes c;
    if (q.next())
        c = codesOf(q.value(0), q.value(1));
    PreparedStatements().road.close();
    roadCache_.insert(prefix, c);
    return c;
}

const RoadInference::History& RoadInference::HistoryBefore(int date)
{
    // Only one date's history is kept, so asking for another date reads all qualifying USEHIST
    // records again.
    if (history_ && history_->date == date)
        return *history_;
    auto h = std::make_unique<History>();
    h->date = date;
    DbStatement st(db_, kHistorySql);
    ++queries_;
    QSqlQuery& q = st.run({{QStringLiteral("UDATE"), date},
                           {QStringLiteral("ROADCD"), QStringLiteral("")},
                           {QStringLiteral("CORPCD"), QStringLiteral("")}});
    // Each record goes into every hash it qualifies for, and offer keeps the latest record per
    // key.
    while (q.next()) {
        History::Hit hit;
        hit.udate = q.value(4).toInt();
        hit.codes = codesOf(q.value(2), q.value(3));
        h->add(q.value(0), q.value(1), hit);
    }
    history_ = std::move(h);
    return *history_;
}

void RoadInference::HistoryInserted(const QString& icIn, const QString& icOut, int udate,
                                    const QString& road, const QString& corp)
{
    // Only records with both codes count, compared as the engine does.
    if (eqKey(road).isEmpty() || eqKey(corp).isEmpty())
        return;
    // A record on or after the remembered date lies outside that history, so the history stays
    // valid without it.
    if (history_ && udate < history_->date) {
        History::Hit hit;
        hit.udate = udate;
        hit.codes = codesOf(road, corp);
        history_->add(icIn, icOut, hit);
    }
    DropResultsAfter(udate);
}

void RoadInference::HistoryDeleted(int udate)
{
    // Each hash keeps only the winning record per key, so a removed record cannot be taken out in
    // place. The whole history is read again on next use.
    if (history_ && udate < history_->date)
        history_.reset();
    DropResultsAfter(udate);
}

void RoadInference::DropResultsAfter(int udate)
{
    // Results for a later date may have used the changed records.
    resultCache_.removeIf([udate](const QHash<int, QHash<QString, RoadCodes>>::iterator& it) {
        // Example: a change on day D drops results cached for dates after D. Results for D itself
        // are kept, because they consult only records before D.
        return udate < it.key();
    });
}

QString RoadInference::LookupIcRoad(const QString& table, const QString& name)
{
    if (table.compare(QLatin1String("ICMAS"), Qt::CaseInsensitive) == 0)
        return Lookup(Table::Ic, name).text();
    if (table.compare(QLatin1String("ORICMAS"), Qt::CaseInsensitive) == 0)
        return Lookup(Table::OrIc, name).text();
    return QString();
}

QString RoadInference::FindRoadAndCompany(const QString& entryIC, const QString& exitIC, int date)
{
    return FindRoad(entryIC, exitIC, date).text();
}

RoadCodes RoadInference::FindRoad(const QString& entryIC, const QString& exitIC, int date)
{
    // operator[] creates the date's hash on first use. The reference stays valid because nothing
    // below adds dates to resultCache_.
    QHash<QString, RoadCodes>& results = resultCache_[date];
    // The names are keyed as given, not trimmed, so "A" and "A " are cached separately even though
    // they resolve alike.
    const QString cacheKey = entryIC + QChar(0x1F) + exitIC;
    {
        const auto it = results.constFind(cacheKey);
        if (it != results.cend())
            return *it;
    }
    // Every return below goes through done, so a not-found answer is cached too.
    auto done = [&](const RoadCodes& c) {
        results.insert(cacheKey, c);
        return c;
    };

    // The candidate names and the road of each gate, by its name or without
    // a trailing suffix.
    QStringList candidates = {exitIC, entryIC};
    // ORICMAS is tried before ICMAS. A short name, when an ending can be stripped, is appended to
    // candidates and tried the same way.
    auto gateRoad = [&](const QString& name, QString* shortName) {
        RoadCodes r = Lookup(Table::OrIc, name);
        if (!r.found)
            r = Lookup(Table::Ic, name);
        if (!r.found) {
            *shortName = StripIcSuffix(name);
            if (!shortName->isEmpty()) {
                candidates << *shortName;
                r = Lookup(Table::OrIc, *shortName);
                if (!r.found)
                    r = Lookup(Table::Ic, *shortName);
            }
        }
        return r;
    };
    QString exitShort, entryShort;
    // The exit goes first, so candidates end up as exit, entry, short exit, short entry.
    const RoadCodes exitRoad = gateRoad(exitIC, &exitShort);
    const RoadCodes entryRoad = gateRoad(entryIC, &entryShort);

    // Both gates on one road.
    if (exitRoad.found && entryRoad.found && exitRoad.text() == entryRoad.text())
        return done(exitRoad);

    // An unregistered gate name among the candidates.
    for (const QString& c : std::as_const(candidates)) {
        // These ORICMAS lookups are all answered from gateCache_, since gateRoad already asked for
        // each candidate; any ORICMAS hit therefore wins over ICMAS ones.
        if (TrimBoth(c).isEmpty())
            continue;
        const RoadCodes r = Lookup(Table::OrIc, c);
        if (r.found)
            return done(r);
    }

    // The latest earlier record with these gates, then with the exit,
    // then with the entry.
    const History& h = HistoryBefore(date);
    const QString pairs[4][2] = {
        {entryIC, exitIC}, {entryShort, exitIC}, {entryIC, exitShort}, {entryShort, exitShort}};
    for (const auto& p : pairs) {
        // A short name is empty when no ending could be stripped, and such pairs are skipped.
        if (p[0].isEmpty() || p[1].isEmpty())
            continue;
        const RoadCodes r = h.find(h.byPair, pairKey(p[0], p[1]));
        if (r.found)
            return done(r);
    }
    // The exit is tried before the entry, and the full name before the short one.
    if (!exitIC.isEmpty()) {
        RoadCodes r = h.find(h.byOut, eqKey(exitIC));
        if (!r.found && !exitShort.isEmpty())
            r = h.find(h.byOut, eqKey(exitShort));
        if (r.found)
            return done(r);
    }
    if (!entryIC.isEmpty()) {
        RoadCodes r = h.find(h.byIn, eqKey(entryIC));
        if (!r.found && !entryShort.isEmpty())
            r = h.find(h.byIn, eqKey(entryShort));
        if (r.found)
            return done(r);
    }

    // The toll-gate master, exit first.
    for (const QString& c : std::as_const(candidates)) {
        // These ICMAS lookups also come from gateCache_. When the gates resolved to different
        // roads, the first candidate in order decides.
        if (RemoveAllSpaces(c).isEmpty())
            continue;
        const RoadCodes r = Lookup(Table::Ic, c);
        if (r.found)
            return done(r);
    }

    // Road names. "道" becomes "自動車道" in one pass: the new text holds
    // the old, so repeating would never end.
    const QString kHonsen = QStringLiteral("本線");
    const QString kSetsuzoku = QStringLiteral("接続");
    const QString kJidoshado = QStringLiteral("自動車道");
    for (const QString& gate : {exitIC, entryIC}) {
        // Both endings are removed everywhere before the road-name search; a name left empty has
        // nothing to match.
        QString name = ReplaceAll(ReplaceAll(gate, kHonsen, QString()), kSetsuzoku, QString());
        if (name.isEmpty())
            continue;
        if (!name.contains(kJidoshado))
            name.replace(QStringLiteral("道"), kJidoshado);
        const RoadCodes r = LookupRoadName(name);
        if (r.found)
            return done(r);
    }

    // Shortened gate names as prefixes of ICMAS names.
    QStringList reduced;
    for (const QString& gate : {exitIC, entryIC}) {
        QString r = gate;
        // The words are removed everywhere in this order, so "（本線）出" goes as a whole before "本線"
        // is removed on its own.
        for (const char* word : {"（本線）出", "本線", "接続", "合併", "名神", "東名"})
            r = ReplaceAll(r, QString::fromUtf8(word), QString());
        reduced << r;
    }
    QStringList prefixes;
    for (const QString& r : std::as_const(reduced))
        if (!r.isEmpty())
            prefixes << r;
    for (const QString& r : std::as_const(reduced)) {
        // Example: 8 bytes give n = 3 and prefixes of 6, 4 and 2 bytes. A name of 5 bytes or fewer
        // adds no shorter prefix.
        const int len = StrByteLen(r);
        if (len <= 2)
            continue;
        const int n = len / 2 - 1;
        if (n <= 1)
            continue;
        for (int k = 1; k <= n; ++k)
            prefixes << CutToBytes(r, len - 2 * k);
    }
    // The whole reduced names come first, then each name's prefixes from longest to shortest, exit
    // before entry.
    for (const QString& p : std::as_const(prefixes)) {
        if (TrimBoth(p).isEmpty())
            continue;
        const RoadCodes r = LookupIcLike(p);
        if (r.found)
            return done(r);
    }
    // The miss is cached, so the same pair on the same date never runs all the steps again.
    return done(RoadCodes());
}
