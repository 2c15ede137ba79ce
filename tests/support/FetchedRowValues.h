// One FetchedUsageRow with the values a statement row usually has, on the
// first of `Month` 2024; a case names only what differs.
#pragma once

#include "core/fetch/FetchedUsageRow.h"

#include <QString>

#include <vector>

inline QString FirstDayOf2024(int month)
{
    return QStringLiteral("2024/%1/01").arg(month, 2, 10, QLatin1Char('0'));
}

template <int Month> struct FetchedRowValues {
    QString car = "12", card = "1111", date = FirstDayOf2024(Month), time = "10:00";
    QString in = "東京", out = "横浜", price = "1000", carType = "1", typeName = "普通車";
    QString note = "", ndate = FirstDayOf2024(Month), ntime = " 9:30", priceB = "1200", priceW = "200";
    QString noteJ = "", remark = "";

    FetchedUsageRow row() const
    {
        return {car, card, date, time, in, out, price, carType, typeName, note, ndate, ntime,
                priceB, priceW, noteJ, remark};
    }
    static FetchedUsageRows rows(const std::vector<FetchedRowValues>& values)
    {
        FetchedUsageRows out;
        for (const FetchedRowValues& v : values)
            out << v.row();
        return out;
    }
};
