// The large-volume, high-frequency discount on toll usage, in whole yen.
// Both discounts are computed exactly in integers: a binary rate such as
// 0.15 lies just below its decimal value and would bill one yen short on
// every total whose discount is a whole number of yen.
#pragma once

#include <QtGlobal>

// Discount of one card on its month total: 10 % of the part above 5,000 up
// to 10,000, 15 % of the part above 10,000 up to 30,000 and 20 % of the part
// above 30,000, truncated to whole yen. Nothing for 5,000 or less.
qint64 VolumeDiscount(qint64 monthTotal);

// Contract discount on the month's amount total: 10 % of it, truncated,
// when the total is above 5,000,000 and the average per card above 30,000;
// otherwise nothing.
qint64 ContractDiscount(qint64 amountTotal, qint64 averagePerCard);
