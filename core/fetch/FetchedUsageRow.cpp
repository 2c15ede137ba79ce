/*
 * Builds each row's CSV text by walking the kFetchedUsageValues member table; FetchedUsageTexts
 * does this for every row, in order.
 */
#include "core/fetch/FetchedUsageRow.h"

#include "core/text/CsvUtil.h"

#include <QStringList>

QString FetchedUsageRow::text() const
{
    QString out;
    for (QString FetchedUsageRow::*value : kFetchedUsageValues) {
        out += CsvQuote(this->*value);
        // The last value gets a comma too, so sixteen values give sixteen commas.
        out += QLatin1Char(',');
    }
    return out;
}

QStringList FetchedUsageTexts(const FetchedUsageRows& rows)
{
    QStringList out;
    out.reserve(rows.size());
    for (const FetchedUsageRow& r : rows)
        out << r.text();
    return out;
}
