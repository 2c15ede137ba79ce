#include "core/reports/billing/VolumeDiscount.h"

qint64 VolumeDiscount(qint64 monthTotal)
{
    // Each band adds its rate on the part of the total inside it; the
    // discount of the bands below is a whole number at every band limit
    // (500 at 10,000 and 3,500 at 30,000), so only the top band truncates.
    if (monthTotal <= 5000)
        return 0;
    if (monthTotal <= 10000)
        return (monthTotal - 5000) / 10;
    if (monthTotal <= 30000)
        return 500 + (monthTotal - 10000) * 15 / 100;
    return 3500 + (monthTotal - 30000) / 5;
}

qint64 ContractDiscount(qint64 amountTotal, qint64 averagePerCard)
{
    if (amountTotal > 5000000 && averagePerCard > 30000)
        return amountTotal / 10;
    return 0;
}
