// The discounts in whole yen, and where the footer's rows fall on the pages.
#include "core/reports/billing/BillingSummary.h"
#include "BillingPrint.h"
#include "core/reports/billing/VolumeDiscount.h"

#include "support/TestUtil.h"
#include <gtest/gtest.h>

TEST(VolumeDiscount, BandsAndLimits)
{
    // Read off the cases, the discount is 10 % of the part above 5,000, 15 % of the part above
    // 10,000 and 20 % of the part above 30,000, with fractions dropped. So 9,999 gives (9,999 −
    // 5,000) × 0.1 = 499.9, hence 499, and 30,005 gives 3,500 + 5 × 0.2 = 3,501. Totals at or
    // below 5,000, negatives included, give 0.
    const struct {
        qint64 total;
        qint64 discount;
    } cases[] = {
        {-3000, 0}, {0, 0}, {5000, 0}, {5001, 0}, {5009, 0}, {5010, 1}, {6000, 100}, {9999, 499},
        {10000, 500}, {10001, 500}, {10006, 500}, {10007, 501}, {10010, 501},
        // The 15 % band on the multiples of 20 is exactly 15 %, not a yen less.
        {10020, 503}, {12000, 800}, {12010, 801}, {20000, 2000}, {25000, 2750}, {29980, 3497},
        {29990, 3498}, {30000, 3500},
        {30001, 3500}, {30004, 3500}, {30005, 3501}, {40000, 5500},
        {5000000000LL, 999997500},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VolumeDiscount(c.total), c.discount) << c.total;

    // In the 15 % band the discount is 500 + 15 % of (a − 10,000), which equals 3a/20 − 1,000. For
    // a multiple of 20 that division is exact (20,000 gives 3,000 − 1,000 = 2,000), so a single
    // lost yen fails here.
    for (qint64 a = 10020; a <= 30000; a += 20)
        ASSERT_EQ(VolumeDiscount(a), 3 * a / 20 - 1000) << a;
}

TEST(VolumeDiscount, ContractDiscountNeedsBothLimits)
{
    // The contract discount is 10 % of the amount with the fraction dropped. It applies only when
    // the amount exceeds 5,000,000 and the average exceeds 30,000, so 6,000,009 at 30,001 gives
    // 600,000.
    const struct {
        qint64 amount;
        qint64 average;
        qint64 discount;
    } cases[] = {
        {5000000, 50000, 0},     // the total must exceed 5,000,000
        {5000001, 50000, 500000},
        {6000000, 40000, 600000}, // 150 cards
        {6000000, 24000, 0},     // the same total over 250 cards
        {6000000, 30000, 0},     // the average must exceed 30,000
        {6000009, 30001, 600000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ContractDiscount(c.amount, c.average), c.discount) << c.amount << " / " << c.average;
}

TEST(BillingTotals, AverageAndBilledAmount)
{
    const BillingTotals none = ComputeBillingTotals({});
    EXPECT_EQ(none, BillingTotals{});
    EXPECT_TRUE(BillingFooterRows(none).isEmpty());

    const BillingTotals t = ComputeBillingTotals(
        {{U("a"), 10020, 503}, {U("b"), 25000, 2750}, {U("c"), 5010, 1}});
    // From the three cards: 40,030 summed, 503 + 2,750 + 1 = 3,254 in summed discounts, and 40,030
    // / 3 = 13,343 with the fraction dropped. There is no contract discount, since the total is
    // far below 5,000,000.
    EXPECT_EQ(t, (BillingTotals{3, 40030, 3254, 13343, 0}));
    EXPECT_EQ(t.discountTotal(), 3254);
    // The billed amount is the summed total less every discount: 40,030 − 3,254.
    EXPECT_EQ(t.billed(), 36776);
}

namespace {

// The footer's rows as their kinds, "T" rows by label.
QStringList FooterShape(int cards)
{
    BillingTotals t;
    t.cards = cards;
    QStringList out;
    for (const BillingRow& r : BillingFooterRows(t))
        out << (r.kind == BillingRow::Kind::Blank ? QStringLiteral("N") : r.label.trimmed());
    return out;
}

} // namespace

TEST(BillingLayout, BlankRowsDropWherePagesEnd)
{
    const QStringList full = {U("[総合計]"), U("N"), U("平均利用額 (%1枚)"), U("N"), U("車両単位割引"),
                              U("契約単位割引"), U("[割引額計]"), U("N"), U("[請求額]")};
    // Fills the card count into the average's label first. It then removes the listed indices from
    // the back, so each earlier index still points at the row it names.
    const auto without = [&](std::initializer_list<int> dropped, const QString& count) {
        QStringList l = full;
        l[2] = l[2].arg(count);
        for (auto it = std::rbegin(dropped); it != std::rend(dropped); ++it)
            l.removeAt(*it);
        return l;
    };
    // Card rows come first, so footer index i lands on row cards + i + 1, and a page holds 50
    // rows. A blank that would open the next page is dropped: 43 cards put "[割引額計]" (index 6) on
    // row 50, leaving 43 + 9 − 1 = 51 rows. 150 cards give 159 rows over 4 pages.
    const struct {
        int cards;
        QStringList footer;
        BillingPageLayout layout;
    } cases[] = {
        {1, without({}, U("1")), {10, 1}},
        {41, without({}, U("41")), {50, 1}},
        // "[割引額計]" on row 50.
        {43, without({7}, U("43")), {51, 2}},
        // The average on row 50.
        {47, without({3}, U("47")), {55, 2}},
        // "[総合計]" on row 50.
        {49, without({1}, U("49")), {57, 2}},
        {50, without({}, U("50")), {59, 2}},
        {150, without({}, U("150")), {159, 4}},
        {1000, without({}, U("1,000")), {1009, 21}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FooterShape(c.cards), c.footer) << c.cards;
        EXPECT_EQ(BillingLayoutFor(c.cards), c.layout) << c.cards;
    }
    EXPECT_EQ(BillingLayoutFor(0), BillingPageLayout{});
}

// Amount texts are padded, hence the trims. A card row reads "D", its label, its amount, its
// discount, an empty field and a trailing comma. A total row leaves its missing discount empty,
// and a default row is a bare "N".
TEST(BillingRow, ReportText)
{
    const QString six = BillingAmountText(6000);
    EXPECT_EQ(six.trimmed(), U("6,000"));
    EXPECT_EQ(BillingAmountText(0).trimmed(), U("0"));
    EXPECT_EQ(BillingAmountText(4575000000LL).trimmed(), U("4,575,000,000"));
    EXPECT_EQ((BillingRow{BillingRow::Kind::Card, U("1234567890123456"), 6000, 100}).reportText(),
              U("\"D\",\"1234567890123456\",\"") + six + U("\",\"") + BillingAmountText(100) + U("\",\"\","));
    EXPECT_EQ((BillingRow{BillingRow::Kind::Total, U("　平均利用額 (1枚)"), 6000, std::nullopt}).reportText(),
              U("\"T\",\"　平均利用額 (1枚)\",\"") + six + U("\",\"\",\"\","));
    EXPECT_EQ(BillingRow{}.reportText(), U("\"N\","));
    EXPECT_EQ(BillingTitle(), U("大口･多頻度割引集計表"));
    // The month is padded to two places with a blank.
    EXPECT_EQ(BillingPeriodText(2024, 1), U("2024年 1月度"));
}
