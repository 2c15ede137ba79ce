// Road and road-company inference from the toll-gate names that the
// statement service prints: unregistered gate names (ORICMAS), the
// toll-gate master (ICMAS), names without a trailing suffix, earlier usage
// records, road names and finally shortened gate names, in that order.
//
// One RoadInference serves one run (a storing, a re-match): it prepares its
// statements on first use and remembers every master lookup, so the masters
// must not change while it lives. Statements prepared while a transaction of
// the connection is open belong to it: create the object after the
// transaction begins and drop it before the transaction ends.
#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <memory>

// The codes found for a pair of gates. `found` with empty codes is a gate
// whose road (or company) is missing from the masters: still a result.
struct RoadCodes {
    bool found = false;
    QString road;
    QString corp;

    // `CsvQuote`(road) + "," + `CsvQuote`(corp) + ",", or "" when not found.
    QString text() const;
    bool operator==(const RoadCodes& o) const
    {
        return found == o.found && road == o.road && corp == o.corp;
    }
};

// `name` without a trailing "本線", "接続", "第一" … "第十" (4 bytes); empty
// when `name` is blank, at most 4 bytes long or has none of those endings.
QString StripIcSuffix(const QString& name);

// Text for a LIKE pattern that matches only itself under "escape '\'".
QString EscapeLike(const QString& text);

class RoadInference {
public:
    explicit RoadInference(QSqlDatabase db);
    ~RoadInference();
    RoadInference(const RoadInference&) = delete;
    RoadInference& operator=(const RoadInference&) = delete;

    // Road code and company code for a record with these gates, as
    // `CsvQuote` values each followed by ","; empty when nothing is found.
    // Only usage records with UDATE before `date` (yyyymmdd) are consulted.
    // Throws DbError.
    QString FindRoadAndCompany(const QString& entryIC, const QString& exitIC, int date);
    RoadCodes FindRoad(const QString& entryIC, const QString& exitIC, int date);

    // Road and company of the first gate of `table` ("ICMAS" or "ORICMAS",
    // ordered by code) whose name equals `name` (no wildcard); the result
    // text as above. Empty for a blank name or another table.
    QString LookupIcRoad(const QString& table, const QString& name);

    // The caller changed USEHIST. An inserted record with both codes joins
    // the remembered history; a deleted day older than a remembered date
    // makes the history be read again.
    void HistoryInserted(const QString& icIn, const QString& icOut, int udate,
                         const QString& road, const QString& corp);
    void HistoryDeleted(int udate);

    // Statements run so far (the cost of a run, for tests and benchmarks).
    int QueryCount() const { return queries_; }

private:
    enum class Table { Ic, OrIc };
    struct Statements;
    struct History;

    RoadCodes Lookup(Table table, const QString& name);
    RoadCodes LookupIcLike(const QString& prefix);
    RoadCodes LookupRoadName(const QString& prefix);
    RoadCodes RunGateQuery(Table table, const QString& text, bool prefix);
    const History& HistoryBefore(int date);
    void DropResultsAfter(int udate);
    Statements& PreparedStatements();

    QSqlDatabase db_;
    std::unique_ptr<Statements> statements_;
    QHash<QString, RoadCodes> gateCache_;   // table + name, exact match
    QHash<QString, RoadCodes> icLikeCache_; // ICMAS name prefixes
    QHash<QString, RoadCodes> roadCache_;   // ROADMAS name prefixes
    std::unique_ptr<History> history_;      // usage records before one date
    QHash<int, QHash<QString, RoadCodes>> resultCache_; // date → entry + exit
    int queries_ = 0;
};
