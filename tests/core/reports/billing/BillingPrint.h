// Readable failure output for the billing summary's values.
#pragma once

#include "core/reports/billing/BillingSummary.h"

#include <ostream>

// gtest finds these overloads by argument-dependent lookup and prints the value in short form when
// a comparison fails.
inline void PrintTo(const BillingCard& c, std::ostream* os)
{
    *os << '{' << c.card.toStdString() << ' ' << c.amount << ' ' << c.discount << '}';
}
// n is the card count, A the amount, D the card discount and C the contract discount.
inline void PrintTo(const BillingTotals& t, std::ostream* os)
{
    *os << "{n=" << t.cards << " A=" << t.amount << " D=" << t.cardDiscount << " avg=" << t.average
        << " C=" << t.contractDiscount << '}';
}
// Prints the row count and page count of a layout.
inline void PrintTo(const BillingPageLayout& l, std::ostream* os)
{
    *os << '{' << l.rows << " rows, " << l.pages << " pages}";
}
