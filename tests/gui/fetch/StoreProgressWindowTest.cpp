// The window that shows the storing of a fetch row by row.
#include "gui/fetch/StoreProgressWindow.h"

#include "support/TestUtil.h"
#include "support/UsageDb.h"

#include <QLabel>
#include <QProgressBar>
#include <gtest/gtest.h>

namespace {

// A statement row of vehicle CAR on DATE; the rest as a statement row usually has it.
FetchedUsageRow Row(const QString& car, const QString& date)
{
    return {car, "1111", date, "10:00", U("東京"), U("横浜"), "1000", "1", U("普通車"), "", date, " 9:30",
            "1200", "200", "", ""};
}

} // namespace

TEST(StoreProgressWindow, ShowsTheProgress)
{
    UsageDb d;
    UsageStoreOptions noRoads;
    noRoads.inferRoads = false;
    const QDateTime fetch(QDate(2024, 5, 10), QTime(9, 15, 30));
    StoreProgressWindow w;
    const FetchedUsageRows rows = {Row("0012", "2024/05/01"), Row("", "2024/05/01"), Row("0012", "2024/05/02")};
    w.Reset(int(rows.size()));
    const UsageStoreResult r = UsageStore(d.db).store(rows, fetch, 20240501, noRoads, w.Progress());
    EXPECT_EQ(r.stored, 2);
    EXPECT_EQ(w.ProgressBar1->value(), 2);
    EXPECT_EQ(w.Lb_MSG1->text(), "0012 : 2024/05/02");
    EXPECT_EQ(w.Lb_MSG2->text(), "2/ 3");
    EXPECT_EQ(r.newPairs.size(), 1);

    // Stored again: no new pair; a new storing starts the window afresh.
    w.Reset(int(rows.size()));
    EXPECT_EQ(w.ProgressBar1->value(), 0);
    EXPECT_TRUE(w.Lb_MSG1->text().isEmpty());
    EXPECT_TRUE(UsageStore(d.db).store(rows, fetch.addSecs(60), 20240501, noRoads, w.Progress()).newPairs.isEmpty());
    EXPECT_EQ(d.count("select count(*) from USEHIST"), 2);
}
