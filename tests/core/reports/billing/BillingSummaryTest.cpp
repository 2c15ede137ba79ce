// The month's billing summary read from usage records on the embedded engine.
#include "core/reports/billing/BillingSummary.h"
#include "BillingPrint.h"

#include "core/database/Database.h"
#include "support/TestDb.h"
#include "support/TestUtil.h"
#include <gtest/gtest.h>

namespace {

// One usage record. The car number is fixed at 1 for every record the fixture inserts.
struct Usage {
    QString card;
    int udate;
    // An invalid QVariant is written as a typed NULL integer, so the column is still bound.
    QVariant price; // NULL when invalid
};

class BillingMonth : public ::testing::Test {
protected:
    // A fresh database of the current schema for each test.
    TestDb t{TestDb::Current};

    void insert(const QList<Usage>& records)
    {
        // The rows are added in one transaction, so they only become visible at commit.
        DbTransaction tx(t.db);
        DbStatement st(t.db, QStringLiteral("insert into USEHIST (CARNO,ETCCARD,UDATE,PRICE) values (1,:CARD,:UDATE,:PRICE)"));
        for (const Usage& u : records)
            st.run({{QStringLiteral("CARD"), u.card}, {QStringLiteral("UDATE"), u.udate},
                    {QStringLiteral("PRICE"), u.price.isValid() ? u.price : QVariant(QMetaType::fromType<int>())}});
        tx.commit();
    }

    // Flattens the footer rows for comparison: blank rows become "N", and the others become
    // label|amount|discount, with "-" for an absent value.
    static QStringList footer(const BillingSummary& s)
    {
        QStringList out;
        for (const BillingRow& r : s.footer()) {
            const auto v = [](std::optional<qint64> x) { return x ? QString::number(*x) : QStringLiteral("-"); };
            out << (r.kind == BillingRow::Kind::Blank ? QStringLiteral("N")
                                                      : r.label + U("|") + v(r.amount) + U("|") + v(r.discount));
        }
        return out;
    }
};

} // namespace

TEST_F(BillingMonth, OneCard)
{
    insert({{U("1111222233334444"), 20240105, 2500}, {U("1111222233334444"), 20240131, 3500}});
    const BillingSummary s = LoadBillingSummary(t.db, 2024, 1);
    // One card's two records add up to 6000. The footer then bills 6000 - 100 = 5900.
    EXPECT_EQ(s.cards, (QList<BillingCard>{{U("1111222233334444"), 6000, 100}}));
    EXPECT_EQ(footer(s), (QStringList{U("[総合計]|6000|100"), U("N"), U("　平均利用額 (1枚)|6000|-"), U("N"),
                                      U("　車両単位割引|100|-"), U("　契約単位割引|0|-"), U("[割引額計]|100|-"),
                                      U("N"), U("[請求額]|5900|-")}));
    const QList<BillingRow> rows = s.rows();
    // One card row plus nine footer rows gives ten rows.
    ASSERT_EQ(rows.size(), 10);
    EXPECT_EQ(rows.first().reportText(),
              U("\"D\",\"1111222233334444\",\"") + BillingAmountText(6000) + U("\",\"") + BillingAmountText(100) + U("\",\"\","));
    EXPECT_EQ(rows.last().reportText(), U("\"T\",\"[請求額]\",\"") + BillingAmountText(5900) + U("\",\"\",\"\","));
}

TEST_F(BillingMonth, ThreeCardsOnlyTheirMonth)
{
    // Records of the days around the month and a year apart stay out; a NULL
    // amount beside others adds nothing; leap February ends on the 29th.
    insert({
        {U("2000"), 20240201, 10000}, {U("2000"), 20240229, 20}, {U("2000"), 20240215, QVariant()},
        {U("2000"), 20240131, 90000}, {U("2000"), 20240301, 90000}, {U("2000"), 20230215, 90000},
        {U("3000"), 20240210, 5010},
        {U("1000"), 20240220, 25000},
        {U("9999"), 20240131, 40000}, {U("9999"), 20240301, 40000},
    });
    const BillingSummary s = LoadBillingSummary(t.db, 2024, 2);
    EXPECT_EQ(s.year, 2024);
    EXPECT_EQ(s.month, 2);
    // Cards are sorted by number. Card "9999" has records only in the months around February, so
    // it is left out. For "2000", 10000 + 20 = 10020, and the NULL record adds nothing.
    EXPECT_EQ(s.cards, (QList<BillingCard>{{U("1000"), 25000, 2750}, {U("2000"), 10020, 503}, {U("3000"), 5010, 1}}));
    const BillingTotals tot = s.totals();
    // The amounts add up to 25000 + 10020 + 5010 = 40030, and the discounts to 2750 + 503 + 1 =
    // 3254. The average 40030 / 3 is truncated to 13343.
    EXPECT_EQ(tot, (BillingTotals{3, 40030, 3254, 13343, 0}));
    // The bill is 40030 - 3254 = 36776. No contract discount applies at this total.
    EXPECT_EQ(footer(s), (QStringList{U("[総合計]|40030|3254"), U("N"), U("　平均利用額 (3枚)|13343|-"), U("N"),
                                      U("　車両単位割引|3254|-"), U("　契約単位割引|0|-"), U("[割引額計]|3254|-"),
                                      U("N"), U("[請求額]|36776|-")}));
}

TEST_F(BillingMonth, ContractDiscountOverFourPages)
{
    QList<Usage> records;
    for (int i = 0; i < 150; ++i) {
        const QString card = QStringLiteral("%1").arg(i, 16, 10, QLatin1Char('0'));
        records << Usage{card, 20241201, 15000} << Usage{card, 20241231, 25000};
    }
    insert(records);
    const BillingSummary s = LoadBillingSummary(t.db, 2024, 12);
    ASSERT_EQ(s.cards.size(), 150);
    EXPECT_EQ(s.cards.front(), (BillingCard{U("0000000000000000"), 40000, 5500}));
    EXPECT_EQ(s.cards.back(), (BillingCard{U("0000000000000149"), 40000, 5500}));
    const BillingTotals tot = s.totals();
    // The discount total is 825000 + 600000 = 1425000, so the bill is 6000000 - 1425000 = 4575000.
    EXPECT_EQ(tot, (BillingTotals{150, 6000000, 825000, 40000, 600000}));
    EXPECT_EQ(tot.discountTotal(), 1425000);
    EXPECT_EQ(tot.billed(), 4575000);
    // 150 card rows plus 9 footer rows gives 159 rows, laid out over 4 pages.
    EXPECT_EQ(s.rows().size(), 159);
    EXPECT_EQ(BillingLayoutFor(int(s.cards.size())), (BillingPageLayout{159, 4}));
}

TEST_F(BillingMonth, NothingToBill)
{
    insert({{U("1000"), 20240430, 8000}, {U("1000"), 20240601, 8000}});
    const BillingSummary s = LoadBillingSummary(t.db, 2024, 5);
    // With no records in the month, the summary, the footer and the rows are all empty, and the
    // totals are zero.
    EXPECT_TRUE(s.isEmpty());
    EXPECT_EQ(s.totals(), BillingTotals{});
    EXPECT_TRUE(s.footer().isEmpty());
    EXPECT_TRUE(s.rows().isEmpty());
}

TEST_F(BillingMonth, CardWithOnlyNullAmounts)
{
    insert({{U("1000-2000-3000-4000"), 20240301, QVariant()}, {U("1000-2000-3000-4000"), 20240302, QVariant()},
            {U("5000"), 20240303, 6000}});
    const BillingSummary s = LoadBillingSummary(t.db, 2024, 3);
    // The card still counts, at 0 yen, and keeps its number as stored.
    EXPECT_EQ(s.cards, (QList<BillingCard>{{U("1000-2000-3000-4000"), 0, 0}, {U("5000"), 6000, 100}}));
    // The card with only NULL amounts still counts toward the average: 6000 / 2 = 3000.
    EXPECT_EQ(s.totals(), (BillingTotals{2, 6000, 100, 3000, 0}));
    EXPECT_EQ(s.rows().first().reportText(),
              U("\"D\",\"1000-2000-3000-4000\",\"") + BillingAmountText(0) + U("\",\"") + BillingAmountText(0) + U("\",\"\","));
}

TEST_F(BillingMonth, MonthBroughtIntoRange)
{
    insert({{U("1000"), 20051201, 7000}, {U("1000"), 20050101, 9000}});
    // Month 13 is read as December of the following year. The record from January of that year is
    // left out.
    const BillingSummary s = LoadBillingSummary(t.db, 2004, 13);
    EXPECT_EQ(s.year, 2005);
    EXPECT_EQ(s.month, 12);
    EXPECT_EQ(s.cards, (QList<BillingCard>{{U("1000"), 7000, 200}}));
}
