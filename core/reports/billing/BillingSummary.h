// The billing summary of one calendar month: every ETC card's toll total and
// volume discount, read from the usage history, and the footer rows under
// them (totals, the average per card, the contract discount, the discount
// total and the billed amount). Money is whole yen in 64-bit integers; the
// texts of the printed amounts are made from these values, never the other
// way round. The billing window lays the rows out through the report runner.
#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

// The summary's report: 50 rows a page, portrait.
inline constexpr int kBillingRowsPerPage = 50;
// The range of the window's year box; the month is 1 to 12.
inline constexpr int kBillingFirstYear = 2005;
inline constexpr int kBillingLastYear = 2099;

// One card of the month: its number as stored (the window's hyphen option
// changes nothing here), the sum of its amounts (0 when they are all NULL)
// and its volume discount.
struct BillingCard {
    QString card;
    qint64 amount = 0;
    qint64 discount = 0;

    bool operator==(const BillingCard&) const = default;
};

// The values of the footer. With no cards every value is 0.
struct BillingTotals {
    int cards = 0;               // n
    qint64 amount = 0;           // A, the sum of the card amounts
    qint64 cardDiscount = 0;     // D, the sum of the card discounts
    qint64 average = 0;          // A / n, truncated
    qint64 contractDiscount = 0; // C

    qint64 discountTotal() const { return cardDiscount + contractDiscount; }
    qint64 billed() const { return amount - cardDiscount - contractDiscount; } // B = A - D - C

    bool operator==(const BillingTotals&) const = default;
};

// One row of the report. A card row has the card number as label and both
// amounts; a footer total row has a label and the amounts its columns show
// (a column without a value is printed empty); a blank row has neither.
struct BillingRow {
    enum class Kind { Card, Total, Blank };

    Kind kind = Kind::Blank;
    QString label;
    std::optional<qint64> amount;   // the amount column ("利用額")
    std::optional<qint64> discount; // the discount column ("割引額")

    // The runner's row kind: "D", "T" or "N".
    QString kindText() const;
    // The row in the runner's buffer form: every value through CsvQuote and
    // followed by a comma; amounts as the "&1000CZ" mask prints them, and an
    // empty fourth value. A blank row is the kind alone.
    QString reportText() const;

    bool operator==(const BillingRow&) const = default;
};

struct BillingSummary {
    int year = 0;
    int month = 0;
    QList<BillingCard> cards; // in card-number order

    // A month without usage records: the window warns that there is nothing
    // to print and lays out no footer.
    bool isEmpty() const { return cards.isEmpty(); }
    BillingTotals totals() const;
    // The six total rows with their blank rows; empty for an empty month.
    QList<BillingRow> footer() const;
    // Card rows, then the footer.
    QList<BillingRow> rows() const;
};

BillingTotals ComputeBillingTotals(const QList<BillingCard>& cards);

// The footer under a given number of card rows: "[総合計]", the average,
// the card and contract discounts, "[割引額計]" and "[請求額]", with a
// blank row after the first, the second and the fifth of them unless the
// rows so far end a page exactly. Empty when there are no cards.
QList<BillingRow> BillingFooterRows(const BillingTotals& totals);

// Rows and pages of the whole report for a number of cards (nothing for
// none). 150 cards make 159 rows on 4 pages.
struct BillingPageLayout {
    int rows = 0;
    int pages = 0;

    bool operator==(const BillingPageLayout&) const = default;
};
BillingPageLayout BillingLayoutFor(int cardCount);

// An amount as the report prints it: the "&1000CZ" mask (thousands
// separators, 0 printed, right-aligned in its field).
QString BillingAmountText(qint64 yen);

// The report's title, and its comment naming the month ("2024年 1月度").
QString BillingTitle();
QString BillingPeriodText(int year, int month);

// The month's cards from the usage history: every record whose UDATE lies
// in that month, summed per ETCCARD and ordered by it. `year` and
// `month` outside the window's ranges are brought into them. Throws DbError.
BillingSummary LoadBillingSummary(const QSqlDatabase& db, int year, int month);
