// The where text of a usage-record selection: typed gate texts and the fetch
// time reach the statement only as parameters.
#include "core/edit/UsageRecords.h"

#include "core/base/Errors.h"
#include "support/TestUtil.h"
#include <gtest/gtest.h>

TEST(UsageSelectionFilter, ConditionsAndParameters)
{
    UsageSelection period;
    period.from = QDate(2024, 5, 1);
    period.to = QDate(2024, 5, 31);
    // The period is written into the text itself as yyyymmdd numbers, not bound as parameters:
    // 2024/05/01 to 2024/05/31 becomes between 20240501 and 20240531.
    const QString dates = U("(H.UDATE between 20240501 and 20240531)");

    UsageSelection gates = period;
    gates.entryGate = U("O'Hare%");
    gates.exitGate = U("横浜");
    // Gate texts become like-parameters wrapped in % on both sides, so O'Hare% is bound as
    // %O'Hare%% and its quote never reaches the where text.
    gates.unknownRoadOnly = true;

    UsageSelection fetched;
    // Milliseconds are dropped from the bound time: 09:30:15.400 is bound as 09:30:15. With no
    // period set, no date condition appears.
    fetched.fetchTime = QDateTime(QDate(2024, 5, 10), QTime(9, 30, 15, 400));
    fetched.road = U("R1");

    const struct {
        const char* name;
        UsageSelection selection;
        QString where;
        QVariantMap params;
    } cases[] = {
        {"period", period, U("where ") + dates + U(" "), {}},
        {"gates and unknown roads", gates,
         U("where ") + dates + U(" and (H.ICIN like :ICIN) and (H.ICOUT like :ICOUT) and ((H.ROADCD is Null) or (H.ROADCD='')) "),
         {{U("ICIN"), U("%O'Hare%%")}, {U("ICOUT"), U("%横浜%")}}},
        {"one fetch, to the second", fetched, U("where (H.ROADCD='R1') and (H.GDATTIM=:GDATTIM) "),
         {{U("GDATTIM"), QDateTime(QDate(2024, 5, 10), QTime(9, 30, 15))}}},
        {"nothing", UsageSelection{}, QString(), {}},
    };
    // Every non-empty where text ends in a space; an empty selection yields a null text and no
    // parameters.
    for (const auto& c : cases) {
        const UsageFilter f = UsageSelectionFilter(c.selection);
        EXPECT_EQ(f.where, c.where) << c.name;
        EXPECT_EQ(f.params, c.params) << c.name;
    }

    // A car number that fails to convert throws rather than yielding a filter.
    UsageSelection bad = period;
    bad.car1 = U("1.2.3");
    EXPECT_THROW(UsageSelectionFilter(bad), ConversionError);
}
