/*
 * Tests for UsageStore, which writes fetched usage rows into USEHIST on the fixture's database.
 * The cases cover a refetch replacing a car/card/day while keeping edited drivers and flags unless
 * options take them afresh, and new rows getting the card table's driver and a default flag. They
 * also cover conversion of text fields to columns, skipping of bad rows, new card pairs, road
 * inference, rollback on failure, cutting long values, and storing the fetch time. The store
 * helper builds a fresh UsageStore per call, stored() and entList() seed earlier data, and day()
 * reads a day back as comparable text. A default Row reaches car 12, card 1111, day 20240501, time
 * 10:00.
 */
#include "core/fetch/UsageStore.h"

#include "support/FetchedRowValues.h"
#include "support/UsageDb.h"
#include "support/TestUtil.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

using Row = FetchedRowValues<5>;

// Pointer to the static builder, so a test can write Rows({...}) with designated initializers and
// leave unset fields at the Row defaults.
constexpr auto Rows = &Row::rows;

// The 789 milliseconds let FetchTimeIsStoredToTheSecond show that the stored fetch time drops
// them.
const QDateTime kFetch(QDate(2024, 5, 10), QTime(9, 15, 30, 789));

class UsageStoreTest : public ::testing::Test {
protected:
    UsageDb d;

    // Without arguments, road inference is off and the fetch's first day is 20240501.
    UsageStoreResult store(const FetchedUsageRows& rows, UsageStoreOptions o = noRoads(), int startDate = 20240501)
    {
        UsageStore s(d.db);
        return s.store(rows, kFetch, startDate, o);
    }
    // Turning inference off keeps tests that seed no road masters from depending on them.
    static UsageStoreOptions noRoads()
    {
        UsageStoreOptions o;
        o.inferRoads = false;
        return o;
    }

    // A row stored by an earlier fetch, with a driver and flags edited since.
    void stored(int car, const char* card, int udate, const char* utime, double driver, const char* flags)
    {
        QVariantMap p{{"C", car}, {"E", U(card)}, {"U", udate}, {"T", U(utime)}, {"D", driver}};
        for (int f = 0; f < 5; ++f) {
            // A '.' in the five-character flags text becomes an empty flag; any other character is
            // stored as it is.
            const QChar c = U(flags).at(f);
            p.insert(QStringLiteral("F%1").arg(f + 1), c == QLatin1Char('.') ? QString("") : QString(c));
        }
        // GDATTIM is 2024-04-01, earlier than kFetch, so a test can tell rows from this fetch
        // apart by GDATTIM>'2024-05-01'.
        d.exec("insert into USEHIST (CARNO,ETCCARD,UDATE,UTIME,ICIN,ICOUT,PRICE,DRIVER,FLAG1,FLAG2,FLAG3,FLAG4,FLAG5,GDATTIM) "
               "values (:C,:E,:U,:T,'A','B',500,:D,:F1,:F2,:F3,:F4,:F5,'2024-04-01 08:00:00')", p);
    }
    // The default note is a typed null, so NOTE stays NULL unless a value is given, as
    // NewPairsJoinTheCardTable reads back as "<null>".
    void entList(int car, const char* card, double driver, const QVariant& note = QVariant(QMetaType::fromType<QString>()))
    {
        d.exec("insert into ENTLIST (CARNO,ETCCARD,DRVERID,GROUPID,NOTE) values (:C,:E,:D,0,:N)",
               {{"C", car}, {"E", U(card)}, {"D", driver}, {"N", note}});
    }
    // "UTIME|DRIVER|flags" of a day, flags as five characters with "." for
    // an empty one.
    QStringList day(int car, const char* card, int udate)
    {
        QStringList out;
        QSqlQuery q = DbExec(d.db,
            "select UTIME,DRIVER,FLAG1,FLAG2,FLAG3,FLAG4,FLAG5 from USEHIST "
            "where CARNO=:C and ETCCARD=:E and UDATE=:U order by UTIME",
            {{"C", car}, {"E", U(card)}, {"U", udate}});
        while (q.next()) {
            QString flags;
            // Columns 2 to 6 are FLAG1 to FLAG5.
            for (int f = 2; f <= 6; ++f)
                flags += q.value(f).toString().isEmpty() ? QStringLiteral(".") : q.value(f).toString();
            out << q.value(0).toString() + "|" + q.value(1).toString() + "|" + flags;
        }
        return out;
    }
};

TEST_F(UsageStoreTest, RefetchReplacesTheDayAndKeepsEditsUnlessTakenAfresh)
{
    // All four combinations of driversAfresh and flagsAfresh; twin is the expected text of the
    // refetched 10:00 row.
    struct Case { bool drivers, flags; const char* twin; } cases[] = {
        {false, false, "10:00|3|.1..."},
        {true, false, "10:00|7|.1..."},   // driver from the card table
        {false, true, "10:00|3|1...."},   // default flags
        {true, true, "10:00|7|1...."},    // nothing remembered
    };
    // The card table gives driver 7 to car 12 with card 1111, which is where new or refreshed
    // drivers come from.
    entList(12, "1111", 7, "n");
    for (const Case& c : cases) {
        // Each case starts from an empty table so that rows from the previous case cannot leak
        // into its checks.
        d.exec("delete from USEHIST");
        stored(12, "1111", 20240501, "10:00", 3, ".1...");
        stored(12, "1111", 20240501, "11:00", 4, "..1..");   // not in the new fetch
        stored(12, "1111", 20240502, "10:00", 5, "..1..");   // another day
        stored(12, "2222", 20240501, "10:00", 6, "..1..");   // another card

        UsageStoreOptions o = noRoads();
        o.defaultFlag = 1;
        o.driversAfresh = c.drivers;
        o.flagsAfresh = c.flags;
        // The fetch holds the 10:00 twin and a new 12:00 row; the stored 11:00 row is absent from
        // it.
        const UsageStoreResult r = store(Rows({{}, {.time = "12:00"}}), o);

        EXPECT_EQ(r.stored, 2);
        // The twin by time carries over; a new time gets the card table's
        // driver and the default flags; the dropped time is gone.
        EXPECT_EQ(day(12, "1111", 20240501), QStringList({U(c.twin), "12:00|7|1...."}))
            << c.drivers << c.flags;
        // The other day and the other card keep their rows: replacement is limited to the fetched
        // car, card and day.
        EXPECT_EQ(day(12, "1111", 20240502), QStringList({"10:00|5|..1.."}));
        EXPECT_EQ(day(12, "2222", 20240501), QStringList({"10:00|6|..1.."}));
    }
}

TEST_F(UsageStoreTest, DefaultFlagOfNewRows)
{
    // Choice 0 sets no flag; choices 1 to 3 set FLAG1 to FLAG3. The driver is 0 because ENTLIST is
    // empty.
    const char* expected[] = {".....", "1....", ".1...", "..1.."};
    for (int choice = 0; choice <= 3; ++choice) {
        d.exec("delete from USEHIST");
        UsageStoreOptions o = noRoads();
        o.defaultFlag = choice;
        store(Rows({{}}), o);
        EXPECT_EQ(day(12, "1111", 20240501), QStringList({QString("10:00|0|") + expected[choice]})) << choice;
    }
}

TEST_F(UsageStoreTest, ColumnsFromTheRow)
{
    // Traced: "0012" becomes 12, "1,200" becomes 1200, "09:05" becomes " 9:05", and "2024/04/30"
    // gives NDATE 20240430 and NMONTH 202404, while UMONTH 202405 comes from the usage date.
    store(Rows({{.car = "0012", .time = "09:05", .price = "1,200", .ndate = "2024/04/30", .ntime = "08:07",
                  .priceB = "1500", .priceW = "300", .noteJ = "深夜割引", .remark = "備考"}}));
    EXPECT_EQ(d.rows("select CARNO,ETCCARD,UDATE,UTIME,ICIN,ICOUT,PRICE,CARTYPE,TYPENAME,NOTE,UMONTH,NDATE,"
                     "NTIME,NMONTH,PRICEB,PRICEW,NOTEJ,DRIVER,FLAG1,FLAG2,FLAG3,FLAG4,FLAG5,ROADCD,CORPCD "
                     "from USEHIST"),
              QStringList({U("12|1111|20240501| 9:05|東京|横浜|1200|1|普通車||202405|20240430| 8:07|202404|"
                             "1500|300|深夜割引|0|||||||")}));
}

TEST_F(UsageStoreTest, TollBeforeDiscountFallsBackToTheToll)
{
    // PRICEB is priceB when nonzero, else the toll when priceW is zero: 1200/0/0 stores 1200,
    // 1200/0/300 stores 0, and a negative toll stores 0.
    struct { const char *price, *priceB, *priceW; int stored; } cases[] = {
        {"1200", "0", "0", 1200},
        {"1200", "0", "300", 0},
        {"1200", "1500", "0", 1500},
        {"0", "0", "0", 0},
        {"-100", "0", "0", 0},
    };
    for (const auto& c : cases) {
        d.exec("delete from USEHIST");
        store(Rows({{.price = c.price, .priceB = c.priceB, .priceW = c.priceW}}));
        EXPECT_EQ(d.count("select PRICEB from USEHIST"), c.stored) << c.price << " " << c.priceB << " " << c.priceW;
    }
}

TEST_F(UsageStoreTest, RowsWithoutVehicleCardOrDateAreSkipped)
{
    // The car must be a positive whole number, the card non-empty and the date readable.
    const Row bad[] = {
        {.car = ""}, {.car = "ABC"}, {.car = "0"}, {.car = "-5"}, {.car = "12-3"},
        {.card = ""}, {.date = ""}, {.date = "日付なし"},
    };
    for (const Row& b : bad) {
        d.exec("delete from USEHIST");
        stored(12, "1111", 20240501, "08:00", 3, ".....");
        // The callback fires once, matching the single good row stored.
        int calls = 0;
        UsageStore s(d.db);
        const UsageStoreResult r = s.store(FetchedUsageRows{b.row(), Row{.time = "11:00"}.row()}, kFetch, 20240501,
                                           noRoads(), [&](int, const QString&, int) { ++calls; });
        EXPECT_EQ(r.stored, 1) << b.row().text().toStdString();
        EXPECT_EQ(calls, 1);
        // Only the 11:00 row carries this fetch's time.
        EXPECT_EQ(d.count("select count(*) from USEHIST where GDATTIM>'2024-05-01'"), 1);
    }
}

TEST_F(UsageStoreTest, VehicleTextFindsTheDriverByItsNumber)
{
    entList(12, "1111", 7);
    entList(120, "1111", 9);
    // Leading zeros are dropped before the lookup, so "0120" finds car 120 and not 12; car 13 has
    // no card row and gets driver 0.
    struct { const char* car; int carNo; double driver; } cases[] = {
        {"12", 12, 7}, {"0012", 12, 7}, {"012", 12, 7}, {"0120", 120, 9}, {"13", 13, 0},
    };
    for (const auto& c : cases) {
        d.exec("delete from USEHIST");
        store(Rows({{.car = c.car}}));
        EXPECT_EQ(d.scalar("select DRIVER from USEHIST where CARNO=:C", {{"C", c.carNo}}).toDouble(), c.driver) << c.car;
    }
}

TEST_F(UsageStoreTest, ADayMetAgainLaterKeepsItsOwnEdits)
{
    // Each day has its own drivers and flags to tell apart.
    stored(12, "1111", 20240501, "10:00", 3, ".....");
    stored(12, "1111", 20240501, "11:00", 5, "..1..");
    stored(12, "1111", 20240502, "10:00", 6, ".....");
    stored(12, "1111", 20240502, "11:00", 8, "....1");
    // Completion can leave a day split around another one.
    const UsageStoreResult r = store(Rows({{.date = "2024/05/01", .time = "10:00"},
                                            {.date = "2024/05/02", .time = "10:00"},
                                            {.date = "2024/05/02", .time = "11:00"},
                                            {.date = "2024/05/01", .time = "11:00"}}));
    EXPECT_EQ(r.stored, 4);
    EXPECT_EQ(day(12, "1111", 20240501), QStringList({"10:00|3|.....", "11:00|5|..1.."}));
    EXPECT_EQ(day(12, "1111", 20240502), QStringList({"10:00|6|.....", "11:00|8|....1"}));
}

TEST_F(UsageStoreTest, NewPairsJoinTheCardTable)
{
    entList(12, "1111", 7, "n");
    entList(13, "3333", 2);   // present with no note
    // Pair 12/2222 appears on two days but is reported and inserted once; the pairs already
    // present are not reported again.
    const UsageStoreResult r = store(Rows({{}, {.card = "2222"}, {.car = "13", .card = "3333"},
                                            {.card = "2222", .date = "2024/05/02"}}));
    EXPECT_EQ(r.newPairs, QList<UsagePair>({{12, "2222"}}));
    // The new pair gets driver 0, group 0 and an empty note, unlike the NULL note of the seeded
    // 13/3333.
    EXPECT_EQ(d.rows("select CARNO,ETCCARD,DRVERID,GROUPID,NOTE from ENTLIST order by CARNO,ETCCARD"),
              QStringList({"12|1111|7|0|n", "12|2222|0|0|", "13|3333|2|0|<null>"}));
}

TEST_F(UsageStoreTest, RoadsInferredFromTheFirstDayOfTheFetch)
{
    d.exec("insert into CORPMAS (CPCODE,CPNAME) values ('C1','東日本')");
    d.exec("insert into ROADMAS (RDCODE,RDNAME,RDCORP) values ('R1','東名高速道路','C1')");
    d.exec(U("insert into ICMAS (ICCODE,ICNAME,ICROAD) values ('I1','東京','R1')"));
    d.exec(U("insert into ICMAS (ICCODE,ICNAME,ICROAD) values ('I2','横浜','R1')"));
    // The history record of 20240505 is usable only when the fetch's first day is after it.
    d.exec(U("insert into USEHIST (CARNO,ETCCARD,UDATE,ICIN,ICOUT,ROADCD,CORPCD) values (1,'9',20240505,'甲','乙','RH','CH')"));
    struct { bool infer; const char *in, *out; int startDate; const char *road, *corp; } cases[] = {
        {false, "東京", "横浜", 20240501, "", ""},
        {true, "東京", "横浜", 20240501, "R1", "C1"},
        // The earlier record lies after the first day: not used, although
        // it comes before the row's own date.
        {true, "甲", "乙", 20240501, "", ""},
        {true, "甲", "乙", 20240506, "RH", "CH"},
    };
    for (const auto& c : cases) {
        // Only the fetched day is cleared, so the history record of 20240505 survives every case.
        d.exec("delete from USEHIST where UDATE=20240510");
        UsageStoreOptions o;
        o.inferRoads = c.infer;
        store(Rows({{.date = "2024/05/10", .in = U(c.in), .out = U(c.out)}}), o, c.startDate);
        // Empty codes are empty texts, not NULL.
        EXPECT_EQ(d.rows("select ROADCD,CORPCD from USEHIST where UDATE=20240510"),
                  QStringList({U(c.road) + "|" + U(c.corp)}))
            << c.infer << " " << c.in << " " << c.startDate;
    }
}

TEST_F(UsageStoreTest, AFailureStoresNothingAndLosesNothing)
{
    // Each check constraint makes the matching row fail during store, first in USEHIST and then in
    // ENTLIST.
    struct { const char* constraint; Row failing; } cases[] = {
        // An insert of the usage history fails after others of the day.
        {"alter table USEHIST add constraint TEST_PRICE check (PRICE<>666)", {.time = "12:00", .price = "666"}},
        // Adding the new pair fails after every row was inserted.
        {"alter table ENTLIST add constraint TEST_CARD check (ETCCARD<>'6666')", {.card = "6666"}},
    };
    for (const auto& c : cases) {
        UsageDb fresh; // each constraint on a database of its own
        // The seeded 10:00 row has driver 3 and FLAG2 set; a rolled-back store must leave it
        // exactly so.
        fresh.exec("insert into ENTLIST (CARNO,ETCCARD,DRVERID,GROUPID,NOTE) values (12,'1111',7,0,'n')");
        fresh.exec(U("insert into USEHIST (CARNO,ETCCARD,UDATE,UTIME,DRIVER,FLAG1,FLAG2,FLAG3,FLAG4,FLAG5,PRICE) "
                     "values (12,'1111',20240501,'10:00',3,'','1','','','',500)"));
        fresh.exec(c.constraint);
        const QStringList before = fresh.rows("select * from USEHIST");
        const QStringList entBefore = fresh.rows("select * from ENTLIST");

        try {
            UsageStore(fresh.db).store(FetchedUsageRows{Row{}.row(), Row{.time = "11:00"}.row(), c.failing.row()},
                                       kFetch, 20240501, noRoads());
            ADD_FAILURE() << "no error: " << c.constraint;
        } catch (const DbError& e) {
            // The message starts with a fixed prefix ending in a carriage return.
            EXPECT_TRUE(e.message().startsWith(U("利用ﾃﾞｰﾀの登録に失敗しました。\r"))) << e.what();
            EXPECT_TRUE(e.message().contains("TEST_")) << e.what(); // the engine's text follows
        }
        // Whole tables are compared before and after, so neither a partial insert nor the deletion
        // of the day's earlier row may remain.
        EXPECT_EQ(fresh.rows("select * from USEHIST"), before) << c.constraint;
        EXPECT_EQ(fresh.rows("select * from ENTLIST"), entBefore) << c.constraint;
    }
}

TEST_F(UsageStoreTest, LongValuesAreCutToTheirColumns)
{
    const QString longIn = QString(70, QLatin1Char('A'));
    // Cut to 30 characters: columns are limited in bytes, with ICIN and ICOUT at 60 bytes, ETCCARD
    // at 32 and NOTEJ at 32 bytes, so 20 characters of NOTEJ keep 16.
    const QString longOut = QString(40, QChar(0x6F22));   // 80 bytes
    const QString longCard = QString(40, QLatin1Char('9'));
    const FetchedUsageRows rows = Rows({{.card = longCard, .time = "10:00:59", .in = longIn, .out = longOut,
                                     .noteJ = QString(20, QChar(0x5272))}});
    store(rows);
    EXPECT_EQ(d.rows("select ETCCARD,UTIME,ICIN,ICOUT,NOTEJ from USEHIST"),
              QStringList({QString(32, QLatin1Char('9')) + "|10:00|" + QString(60, QLatin1Char('A')) + "|"
                           + QString(30, QChar(0x6F22)) + "|" + QString(16, QChar(0x5272))}));
    // Fetched again, the cut card still finds its day.
    store(rows);
    // One row, not two, because the second store replaces the day found through the cut card.
    EXPECT_EQ(d.count("select count(*) from USEHIST"), 1);
}

TEST_F(UsageStoreTest, FetchTimeIsStoredToTheSecond)
{
    const UsageStoreResult r = store(Rows({{}, {.time = "11:00"}}));
    // 09:15:30.789 is stored as 09:15:30.
    EXPECT_EQ(r.fetchTime, QDateTime(QDate(2024, 5, 10), QTime(9, 15, 30)));
    EXPECT_EQ(d.scalar("select max(GDATTIM) from USEHIST").toDateTime(), r.fetchTime);
    // Found by the time as a value and as text to the second, and the new
    // pair was found by it too.
    EXPECT_EQ(d.count("select count(*) from USEHIST where GDATTIM=:G", {{"G", r.fetchTime}}), 2);
    EXPECT_EQ(d.count("select count(*) from USEHIST where GDATTIM='2024-05-10 09:15:30'"), 2);
    // ENTLIST starts empty in this fixture, so the default pair 12/1111 is new.
    EXPECT_EQ(r.newPairs, QList<UsagePair>({{12, "1111"}}));
}

} // namespace
