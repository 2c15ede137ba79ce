/*
 * Builds the rows of one month's billing summary. LoadBillingSummary sums USEHIST prices per ETC
 * card over the clamped month and gives each card its volume discount. ComputeBillingTotals adds
 * the cards up, and BillingFooterRows turns those totals into total and blank rows.
 * BillingSummary::rows puts one card row per card above that footer, and BillingLayoutFor counts
 * rows and pages by running the same footer builder on the card count alone.
 */
#include "core/reports/billing/BillingSummary.h"

#include "core/database/Database.h"
#include "core/reports/billing/VolumeDiscount.h"
#include "core/text/CsvUtil.h"
#include "core/text/Mask.h"

#include <QDate>

#include <algorithm>

namespace {

// Total rows leave the discount column empty unless one is passed; the average and the billed
// amount pass only an amount.
BillingRow TotalRow(const QString& label, std::optional<qint64> amount,
                    std::optional<qint64> discount = std::nullopt)
{
    return BillingRow{BillingRow::Kind::Total, label, amount, discount};
}

} // namespace

QString BillingRow::kindText() const
{
    // Blank, and any value outside the three named cases, gives "N".
    switch (kind) {
    case Kind::Card:
        return QStringLiteral("D");
    case Kind::Total:
        return QStringLiteral("T");
    case Kind::Blank:
        break;
    }
    return QStringLiteral("N");
}

QString BillingRow::reportText() const
{
    if (kind == Kind::Blank)
        return CsvLine({kindText()});
    // An absent amount prints as the empty text, so a total row without a discount still writes
    // that column, only empty.
    const auto text = [](std::optional<qint64> v) { return v ? BillingAmountText(*v) : QString(); };
    return CsvLine({kindText(), label, text(amount), text(discount), QString()});
}

BillingTotals ComputeBillingTotals(const QList<BillingCard>& cards)
{
    BillingTotals t;
    t.cards = int(cards.size());
    for (const BillingCard& c : cards) {
        t.amount += c.amount;
        t.cardDiscount += c.discount;
    }
    // The guard keeps zero cards from dividing by zero; the average truncates, so 3 cards
    // totalling 100,001 yen average 33,333.
    if (t.cards > 0) {
        t.average = t.amount / t.cards;
        t.contractDiscount = ContractDiscount(t.amount, t.average);
    }
    return t;
}

QList<BillingRow> BillingFooterRows(const BillingTotals& t)
{
    QList<BillingRow> rows;
    if (t.cards <= 0)
        return rows;
    // The blank rows only separate groups on one page: where the rows so far
    // fill a page, the next page starts with the next total instead.
    const auto blank = [&] {
        // rows.size() counts the footer rows so far, so with 49 cards the blank after "[総合計]" is
        // dropped (49 + 1 = 50 ends a page), while 48 cards keep it.
        if ((t.cards + rows.size()) % kBillingRowsPerPage != 0)
            rows << BillingRow{};
    };
    rows << TotalRow(QStringLiteral("[総合計]"), t.amount, t.cardDiscount);
    blank();
    // trimmed removes the mask's alignment padding so the count sits directly inside the
    // parentheses.
    const QString count = FormatFloatByMask(QStringLiteral("&1000CZ"), double(t.cards)).trimmed();
    rows << TotalRow(QStringLiteral("　平均利用額 (") + count + QStringLiteral("枚)"), t.average);
    blank();
    rows << TotalRow(QStringLiteral("　車両単位割引"), t.cardDiscount);
    rows << TotalRow(QStringLiteral("　契約単位割引"), t.contractDiscount);
    rows << TotalRow(QStringLiteral("[割引額計]"), t.discountTotal());
    blank();
    rows << TotalRow(QStringLiteral("[請求額]"), t.billed());
    return rows;
}

BillingPageLayout BillingLayoutFor(int cardCount)
{
    if (cardCount <= 0)
        return {};
    BillingTotals t;
    t.cards = cardCount;
    // Only the card count decides which blanks appear, so the zero amounts leave the row count
    // right: 150 cards add 9 footer rows (all three blanks kept), giving 159 rows and (159 + 49) /
    // 50 = 4 pages.
    const int rows = cardCount + int(BillingFooterRows(t).size());
    return {rows, (rows + kBillingRowsPerPage - 1) / kBillingRowsPerPage};
}

BillingTotals BillingSummary::totals() const
{
    return ComputeBillingTotals(cards);
}

QList<BillingRow> BillingSummary::footer() const
{
    return BillingFooterRows(totals());
}

QList<BillingRow> BillingSummary::rows() const
{
    QList<BillingRow> out;
    // The footer has at most nine rows, so twelve extra slots cover it.
    out.reserve(cards.size() + 12);
    for (const BillingCard& c : cards)
        out << BillingRow{BillingRow::Kind::Card, c.card, c.amount, c.discount};
    out << footer();
    return out;
}

QString BillingAmountText(qint64 yen)
{
    // A double holds every yen amount below 2^53 exactly.
    return FormatFloatByMask(QStringLiteral("&1000CZ"), double(yen));
}

QString BillingTitle()
{
    return QStringLiteral("大口･多頻度割引集計表");
}

QString BillingPeriodText(int year, int month)
{
    return QStringLiteral("%1年 %2月度").arg(year, 4, 10, QLatin1Char('0')).arg(month);
}

BillingSummary LoadBillingSummary(const QSqlDatabase& db, int year, int month)
{
    BillingSummary s;
    // Clamping keeps the QDate valid: month 13 becomes 12, year 2200 becomes 2099.
    s.year = std::clamp(year, kBillingFirstYear, kBillingLastYear);
    s.month = std::clamp(month, 1, 12);
    const QDate first(s.year, s.month, 1);
    const QDate last(s.year, s.month, first.daysInMonth());
    // UDATE is compared as a yyyymmdd number, e.g. 29 February 2024 becomes 20240229.
    const auto ymd = [](const QDate& d) { return d.year() * 10000 + d.month() * 100 + d.day(); };

    QSqlQuery q = DbExec(db,
                         QStringLiteral("select ETCCARD,sum(PRICE) as PRICE from USEHIST "
                                        "where (UDATE>=:UFROM and UDATE<=:UTO) "
                                        "group by ETCCARD order by ETCCARD"),
                         {{QStringLiteral("UFROM"), ymd(first)}, {QStringLiteral("UTO"), ymd(last)}});
    while (q.next()) {
        BillingCard c;
        c.card = q.value(0).toString();
        // sum gives NULL when every PRICE of the card is NULL; that counts as 0 yen, which earns
        // no volume discount.
        c.amount = q.value(1).isNull() ? 0 : q.value(1).toLongLong();
        c.discount = VolumeDiscount(c.amount);
        s.cards << c;
    }
    return s;
}
