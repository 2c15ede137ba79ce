#include "core/fetch/RoadInference.h"

#include "support/UsageDb.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

namespace {

QString Codes(const char* road, const char* corp)
{
    return QStringLiteral("\"%1\",\"%2\",").arg(U(road), U(corp));
}

// Road masters with a few traps: an unregistered gate name that differs
// from the toll-gate master, a gate whose road is missing, a road whose
// company is missing, and gate names holding LIKE wildcards.
class RoadInferenceTest : public ::testing::Test {
protected:
    UsageDb d;

    void SetUp() override
    {
        for (auto [code, name] : {std::pair{"C1", "東日本"}, {"C2", "中日本"}})
            d.exec(U("insert into CORPMAS (CPCODE,CPNAME) values (:C,:N)"), {{U("C"), U(code)}, {U("N"), U(name)}});
        struct { const char *code, *name, *corp; } roads[] = {
            {"R1", "東名高速道路", "C1"}, {"R2", "中央自動車道", "C2"}, {"R3", "北海自動車道", "C1"},
            {"R4", "無社道路", "C9"}};
        for (const auto& r : roads)
            d.exec(U("insert into ROADMAS (RDCODE,RDNAME,RDCORP) values (:C,:N,:P)"),
                   {{U("C"), U(r.code)}, {U("N"), U(r.name)}, {U("P"), U(r.corp)}});
        struct { const char *code, *name, *road; } gates[] = {
            {"I001", "東京", "R1"}, {"I002", "横浜町田", "R1"}, {"I003", "八王子", "R2"},
            {"I004", "厚木", "R1"}, {"I005", "特別", "R1"}, {"I006", "孤立", "R8"},
            {"I007", "無社", "R4"}, {"I008", "500", "R1"}, {"I009", "AxB", "R1"},
            {"I010", "A_B", "R2"}, {"I011", "50%", "R2"}, {"I020", "名港", "R3"},
            {"I030", "東西南X", "R2"}, {"I031", "北Q", "R4"}};
        for (const auto& g : gates)
            d.exec(U("insert into ICMAS (ICCODE,ICNAME,ICROAD) values (:C,:N,:R)"),
                   {{U("C"), U(g.code)}, {U("N"), U(g.name)}, {U("R"), U(g.road)}});
        d.exec(U("insert into ORICMAS (OICODE,OINAME,OIROAD) values ('O001','特別','R2')"));
    }

    void history(const char* in, const char* out, int udate, const char* road, const char* corp)
    {
        d.exec(U("insert into USEHIST (CARNO,ETCCARD,UDATE,ICIN,ICOUT,ROADCD,CORPCD) "
                 "values (1,'9999',:U,:I,:O,:R,:C)"),
               {{U("U"), udate}, {U("I"), U(in)}, {U("O"), U(out)}, {U("R"), U(road)}, {U("C"), U(corp)}});
    }
};

TEST(RoadStripIcSuffix, RemovesOnlyAKnownTrailingSuffix)
{
    struct { const char *name, *out; } cases[] = {
        {"厚木本線", "厚木"},
        {"東京接続", "東京"},
        {"大井第一", "大井"},
        {"大井第十", "大井"},
        {"A本線", "A"},          // 5 bytes: more than 4
        {"本線", ""},            // 4 bytes: too short
        {"第三", ""},
        {"厚木", ""},            // no suffix
        {"本線厚木", ""},        // suffix not at the end
        {"大井第十一", ""},
        {"  ", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StripIcSuffix(U(c.name)), U(c.out)) << c.name;
}

TEST_F(RoadInferenceTest, LookupIcRoadMatchesTheWholeNameOnly)
{
    RoadInference ri(d.db);
    struct { const char *table, *name; QString out; } cases[] = {
        {"ICMAS", "東京", Codes("R1", "C1")},
        {"ICMAS", "特別", Codes("R1", "C1")},
        {"ORICMAS", "特別", Codes("R2", "C2")},
        {"ORICMAS", "東京", ""},
        // Wildcards in a name match only themselves: "A_B" is not "AxB"
        // (which comes first by code), "50%" is not "500".
        {"ICMAS", "A_B", Codes("R2", "C2")},
        {"ICMAS", "50%", Codes("R2", "C2")},
        {"ICMAS", "A%", ""},
        {"ICMAS", "東", ""},     // no wildcard is added
        {"ICMAS", " 　", ""},    // blank
        // A gate whose road is missing, a road whose company is missing:
        // found, with empty codes.
        {"ICMAS", "孤立", Codes("", "")},
        {"ICMAS", "無社", Codes("R4", "")},
        {"ROADMAS", "東京", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ri.LookupIcRoad(U(c.table), U(c.name)), c.out) << c.table << " " << c.name;
}

TEST_F(RoadInferenceTest, FindsRoadsFromTheMastersInOrder)
{
    RoadInference ri(d.db);
    struct { const char *entry, *exit; QString out; } cases[] = {
        // Both gates on one road, without the history.
        {"東京", "横浜町田", Codes("R1", "C1")},
        // Two roads: the exit gate's.
        {"東京", "八王子", Codes("R2", "C2")},
        {"八王子", "東京", Codes("R1", "C1")},
        // The exit through its name without "本線".
        {"", "厚木本線", Codes("R1", "C1")},
        // The unregistered name beats the toll-gate master for the exit gate.
        {"東京", "特別", Codes("R2", "C2")},
        // An unregistered name for the entry wins over the exit's master road.
        {"特別", "東京", Codes("R2", "C2")},
        // Road names: "道" read as "自動車道", once.
        {"", "北海道", Codes("R3", "C1")},
        {"", "中央自動車道本線", Codes("R2", "C2")},
        // Shortened names: "名古" (4 bytes) is never cut to "名"; "名古屋"
        // (6 bytes) is, and finds "名港".
        {"", "名古", ""},
        {"", "名古屋", Codes("R3", "C1")},
        // 8 bytes: the whole name, then 6, 4 and 2 bytes; the longest first.
        {"", "東西南北", Codes("R2", "C2")},
        {"", "北南西東", Codes("R4", "")},
        // Words removed before the prefixes.
        {"", "東名東京", Codes("R1", "C1")},
        // A wildcard in a gate name stays a character in the prefix search.
        {"", "5%", ""},
        {"", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ri.FindRoadAndCompany(U(c.entry), U(c.exit), 20240501), c.out) << c.entry << " -> " << c.exit;
}

TEST_F(RoadInferenceTest, OneRoadForBothGatesBeatsTheHistory)
{
    history("東京", "横浜町田", 20240101, "RX", "CX");
    RoadInference ri(d.db);
    EXPECT_EQ(ri.FindRoadAndCompany(U("東京"), U("横浜町田"), 20240501), Codes("R1", "C1"));
    // On two roads the entry's record comes before the toll-gate master.
    EXPECT_EQ(ri.FindRoadAndCompany(U("東京"), U("八王子"), 20240501), Codes("RX", "CX"));
}

TEST_F(RoadInferenceTest, HistoryBeforeTheDateOnlyLatestFirst)
{
    history("甲", "乙", 20240601, "R9", "C9");
    history("甲", "乙", 20240301, "R8", "C8");
    history("甲", "乙", 20240401, "R7", "");   // one code missing: never taken
    history("丙", "乙", 20240501, "R6", "C6");
    RoadInference ri(d.db);
    struct { const char *entry, *exit; int date; QString out; } cases[] = {
        {"甲", "乙", 20240301, ""},                   // only records before the date
        {"甲", "乙", 20240302, Codes("R8", "C8")},
        {"甲", "乙", 20240601, Codes("R8", "C8")},
        {"甲", "乙", 20240602, Codes("R9", "C9")},     // the latest
        // Both gates before the exit alone, the exit before the entry.
        {"甲", "乙", 20240502, Codes("R8", "C8")},
        {"丁", "乙", 20240502, Codes("R6", "C6")},
        {"甲", "戊", 20240502, Codes("R8", "C8")},
        {"甲", "乙本線", 20240502, Codes("R8", "C8")}, // the exit without its suffix
        {"甲 ", "乙", 20240502, Codes("R8", "C8")},    // trailing blanks compare equal
        {"丁", "戊", 20240502, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ri.FindRoadAndCompany(U(c.entry), U(c.exit), c.date), c.out)
            << c.entry << " -> " << c.exit << " before " << c.date;
}

TEST_F(RoadInferenceTest, RecordsChangedDuringARunAreSeen)
{
    RoadInference ri(d.db);
    ASSERT_EQ(ri.FindRoadAndCompany(U("甲"), U("乙"), 20240601), QString());

    history("甲", "乙", 20240501, "R9", "C9");
    ri.HistoryInserted(U("甲"), U("乙"), 20240501, U("R9"), U("C9"));
    EXPECT_EQ(ri.FindRoadAndCompany(U("甲"), U("乙"), 20240601), Codes("R9", "C9"));

    // A later record does not count for the earlier date.
    history("甲", "乙", 20240701, "R5", "C5");
    ri.HistoryInserted(U("甲"), U("乙"), 20240701, U("R5"), U("C5"));
    EXPECT_EQ(ri.FindRoadAndCompany(U("甲"), U("乙"), 20240601), Codes("R9", "C9"));

    d.exec(U("delete from USEHIST where UDATE=20240501"));
    ri.HistoryDeleted(20240501);
    EXPECT_EQ(ri.FindRoadAndCompany(U("甲"), U("乙"), 20240601), QString());
}

TEST_F(RoadInferenceTest, EachLookupRunsOncePerRun)
{
    RoadInference ri(d.db);
    ri.FindRoadAndCompany(U("東京"), U("八王子"), 20240501);
    const int afterFirst = ri.QueryCount();
    ri.FindRoadAndCompany(U("東京"), U("八王子"), 20240501);
    ri.FindRoadAndCompany(U("八王子"), U("東京"), 20240501);
    ri.LookupIcRoad(U("ICMAS"), U("東京"));
    EXPECT_EQ(ri.QueryCount(), afterFirst);
}

} // namespace
