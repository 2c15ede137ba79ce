// What the edit windows read and write outside their record grids: a
// record's allocation, the allocation summary and the company that follows a
// road.
#include "core/edit/FlagAllocation.h"
#include "core/edit/RoadCodes.h"
#include "core/edit/UsageRecords.h"

#include "core/database/Database.h"

#include "support/TestDb.h"
#include "support/TestUtil.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

class EditStatements : public ::testing::Test {
protected:
    // Every helper below works on this connection, d.db.
    TestDb d{TestDb::Current};

    void exec(const char* sql, const QVariantMap& p = {}) { DbExec(d.db, U(sql), p); }
    QStringList rows(const char* sql) const { return QueryRows(d.db, U(sql), U("-")); }
    // The rows differ only in card, price and flags, all for car 12 on one date. flags needs three
    // characters: a '1' stores "1" in FLAG1..FLAG3 and anything else stores an empty string.
    void row(const char* card, int price, const char* flags)
    {
        exec("insert into USEHIST (CARNO,ETCCARD,UDATE,UTIME,ICIN,ICOUT,PRICE,FLAG1,FLAG2,FLAG3) "
             "values (12,:E,20240301,'10:00','A','B',:P,:F1,:F2,:F3)",
             {{"E", U(card)}, {"P", price}, {"F1", QString(flags[0] == '1' ? "1" : "")},
              {"F2", QString(flags[1] == '1' ? "1" : "")}, {"F3", QString(flags[2] == '1' ? "1" : "")}});
    }
    // The row keys of the USEHIST rows of CARD, in price order.
    QList<QByteArray> keys(const char* card) const
    {
        QList<QByteArray> out;
        // PRICE comes first only for the ordering, so the key columns start at index 1, the index
        // passed to DbKeyFromRecord.
        QSqlQuery q = DbExec(d.db, U("select PRICE, ") + DbKeyColumns() + U(" from USEHIST where ETCCARD=:E order by PRICE"),
                             {{U("E"), U(card)}});
        while (q.next())
            out << DbKeyFromRecord(q, 1);
        return out;
    }
};

TEST_F(EditStatements, AllocationSetsOneFlagOfOneRow)
{
    // Two rows alike in every key column but the price.
    row("A", 100, "001");
    // Only the price tells this row from the first, so it must keep FLAG3 through every case; that
    // shows the key picks out exactly one row.
    row("A", 200, "001");
    const QByteArray first = keys("A")[0];
    // stored is PRICE|FLAG1|FLAG2|FLAG3 of the first row. An empty flag shows as nothing between
    // the bars.
    const struct { const char* flag; const char* stored; } cases[] = {
        {"FLAG1", "100|1||"},
        {"FLAG2", "100||1|"},
        {"FLAG3", "100|||1"},
        {"", "100|||"},       // released
        {"NOTE", "100|||"},   // not a flag: released too
    };
    // The cases run in turn on the same row. So each allocation must clear the flag set before it:
    // after FLAG1, the FLAG2 case expects FLAG1 empty.
    for (const auto& c : cases) {
        AllocateUsageRecord(d.db, first, U(c.flag));
        EXPECT_EQ(rows("select PRICE,FLAG1,FLAG2,FLAG3 from USEHIST order by PRICE"),
                  (QStringList{U(c.stored), U("200|||1")}))
            << c.flag;
    }
}

// Each expected row is flag|count|sum over card A. FLAG1 has 2 rows, 100+200=300. FLAG2 has none
// and a null sum, shown as "-". FLAG3 is 400. The unflagged row is 50|1|800. The total is 4 rows,
// 100+200+400+800=1500.
TEST_F(EditStatements, SummaryGivesFiveRowsInOrder)
{
    row("A", 100, "100");
    row("A", 200, "100");
    row("A", 400, "001");
    row("A", 800, "000");
    row("B", 1600, "010"); // outside the selection
    UsageSelection cardA;
    // A card range from A to A selects card A alone, so B's 1600 stays out of every sum.
    cardA.card1 = cardA.card2 = U("A");
    const UsageFilter f = UsageSelectionFilter(cardA);
    QSqlQuery q = DbExec(d.db, AllocationSummarySql(f.where), f.params);
    QStringList got;
    while (q.next())
        got << q.value(0).toString() + U("|") + q.value(1).toString() + U("|")
                + (q.value(2).isNull() ? U("-") : QString::number(q.value(2).toLongLong()));
    EXPECT_EQ(got, (QStringList{U("1|2|300"), U("2|0|-"), U("3|1|400"), U("50|1|800"), U("90|4|1500")}));
}

TEST_F(EditStatements, CompanyOfARoad)
{
    // Empties the table so that only the two roads below exist.
    exec("delete from ROADMAS");
    exec("insert into ROADMAS (RDCODE,RDNAME,RDCORP) values ('R2','東名','P2')");
    exec("insert into ROADMAS (RDCODE,RDNAME,RDCORP) values ('R1','首都高',null)");
    EXPECT_EQ(RoadCompanyOf(d.db, U("R2")).toString(), U("P2"));
    // R1 has a null company and R9 has no row. The code with a quote and comment marker is looked
    // up as a literal code, so it matches nothing rather than R2.
    for (const char* code : {"R1", "R9", "R2' --"}) {
        const QVariant corp = RoadCompanyOf(d.db, U(code));
        EXPECT_TRUE(corp.isNull()) << code;
    }
}

} // namespace
