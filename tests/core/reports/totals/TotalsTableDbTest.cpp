// The totals table over the real embedded database: groups and their
// subtotals for one to three keys, keys without a value, codes that share a
// name, the allocation filter, page breaks and the report CSV.
#include "core/reports/design/BuiltInDesigns.h"
#include "core/reports/runner/ReportCsv.h"
#include "core/reports/totals/TotalsTable.h"
#include "core/text/CsvUtil.h"
#include "core/text/Sjis.h"
#include "platform/Fakes.h"
#include "support/TestDb.h"

#include "support/TestUtil.h"
#include <gtest/gtest.h>

using namespace reports;

namespace {

// One usage record; a month of 0 leaves UMONTH empty.
struct Use {
    int car;
    int date;
    int price;
    QString corp = {};
    QString flag1 = {};
    QVariant driver = {};
    int month = -1; // -1: the date's month
};

class TotalsDb : public ::testing::Test {
protected:
    platform::ScopedFakes fakes;
    TestDb t{TestDb::Current};
    ReportRunner r;
    const QList<TotalsKeyChoice> choices = TotalsKeyChoices();

    void add(const QList<Use>& uses)
    {
        DbStatement insert(t.db, U("insert into USEHIST (CARNO, ETCCARD, UDATE, UMONTH, PRICE, CORPCD, FLAG1, FLAG2, "
                                   "FLAG3, DRIVER) values (:CARNO, '1111', :UDATE, :UMONTH, :PRICE, :CORPCD, :FLAG1, "
                                   "'', '', :DRIVER)"));
        for (const Use& u : uses) {
            const int month = u.month < 0 ? u.date / 100 : u.month;
            insert.run({{U("CARNO"), u.car}, {U("UDATE"), u.date},
                        {U("UMONTH"), month ? QVariant(month) : QVariant(QMetaType(QMetaType::Int))},
                        {U("PRICE"), u.price}, {U("CORPCD"), u.corp}, {U("FLAG1"), u.flag1},
                        {U("DRIVER"), u.driver.isValid() ? u.driver : QVariant(QMetaType(QMetaType::Double))}});
        }
        DbExec(t.db, U("update USEHIST set FLAG1='' where FLAG1 is null"));
    }

    qint64 run(const QStringList& keyCaptions, const TotalsCriteria& criteria = {}, bool pageBreak = false,
               const QStringList& designList = BuiltInDesignLines())
    {
        TotalsKeys keys;
        for (int k = 0; k < keyCaptions.size(); ++k)
            keys.choice[size_t(k)] = TotalsKeyIndex(choices, keyCaptions[k]);
        keys.pageBreak[0] = pageBreak;
        TotalsSetup setup;
        setup.designList = designList;
        return RunTotalsTable(r, t.db, setup, keys, choices, criteria);
    }

    // Each row as its kind and values joined by "|", blanks trimmed.
    QStringList shown() const
    {
        QStringList out;
        for (const QString& row : r.rows) {
            QStringList f = CommaTextSplit(row);
            f.removeLast();
            for (QString& v : f)
                v = v.trimmed();
            out << f.join(QLatin1Char('|'));
        }
        return out;
    }
};

} // namespace

TEST_F(TotalsDb, CarAndMonthWithSubtotalsAndCsv)
{
    add({{1, 20240110, 1000}, {1, 20240120, 2000}, {1, 20240205, 500}, {2, 20240115, 700}});
    EXPECT_EQ(run({U("車両番号"), U("月度")}), 3);
    EXPECT_EQ(shown(), QStringList({U("D|1|2024/01||3,000|2"), U("D|1|2024/02||500|1"), U("S||[小計]||3,500|3"),
                                    U("N"), U("D|2|2024/01||700|1"), U("S||[小計]||700|1"), U("N"),
                                    U("T|[合計]|||4,200|4")}));
    const QString csv = U("\"車両番号\",\"月度\",\" \",\"利用額\",\"利用回数\",\r\n"
                          "\"1\",\"2024/01\",\"\",\"3,000\",\"2\",\"\",\r\n"
                          "\"1\",\"2024/02\",\"\",\"500\",\"1\",\"\",\r\n"
                          "\"2\",\"2024/01\",\"\",\"700\",\"1\",\"\",\r\n");
    EXPECT_EQ(ReportCsvBytes(r.design(), r.rows), SjisEncode(csv));
    EXPECT_EQ(r.title, U("ETC利用履歴集計表"));
    r.finishReport();
}

TEST_F(TotalsDb, KeyCountsDecideTheSubtotals)
{
    add({{1, 20240105, 100}, {1, 20240106, 200}, {1, 20240201, 300}, {2, 20240105, 50}});
    struct Case {
        QStringList keys;
        QStringList rows;
    } cases[] = {
        // No key: by month, one row per month and the total only.
        {{}, {U("D|2024/01|||350|3"), U("D|2024/02|||300|1"), U("T|[合計]|||650|4")}},
        // A key chosen only in the third combo stands first.
        {{U("--指定なし--"), U("--指定なし--"), U("車両番号")},
         {U("D|1|||600|3"), U("D|2|||50|1"), U("T|[合計]|||650|4")}},
        // Three keys: the key-2 subtotal before the key-1 subtotal, one blank
        // row after the outer one; none for key 3.
        {{U("車両番号"), U("月度"), U("日付")},
         {U("D|1|2024/01|2024/01/05|100|1"), U("D|1|2024/01|2024/01/06|200|1"), U("S|||[小計]|300|2"), U("N"),
          U("D|1|2024/02|2024/02/01|300|1"), U("S|||[小計]|300|1"), U("S||[小計]||600|3"), U("N"),
          U("D|2|2024/01|2024/01/05|50|1"), U("S|||[小計]|50|1"), U("S||[小計]||50|1"), U("N"),
          U("T|[合計]|||650|4")}},
    };
    for (const Case& c : cases) {
        run(c.keys);
        EXPECT_EQ(shown(), c.rows) << c.keys.join(U(",")).toStdString();
        r.finishReport();
    }
}

TEST_F(TotalsDb, UnknownValuesAndCodesSharingAName)
{
    DbExec(t.db, U("insert into CORPMAS (CPCODE, CPNAME) values ('A1', '東日本')"));
    DbExec(t.db, U("insert into CORPMAS (CPCODE, CPNAME) values ('A2', '東日本')"));
    add({{1, 20240105, 100, U("A1")}, {1, 20240106, 200, U("A2")}, {1, 20240107, 400, U("ZZ"), {}, {}, 0}});
    // A month mask over no month still shows the unknown mark; the two codes
    // of one name keep their own subtotals.
    run({U("道路会社"), U("月度")});
    EXPECT_EQ(shown(), QStringList({U("D|東日本|2024/01||100|1"), U("S||[小計]||100|1"), U("N"),
                                    U("D|東日本|2024/01||200|1"), U("S||[小計]||200|1"), U("N"),
                                    U("D|（不明分）|（不明分）||400|1"), U("S||[小計]||400|1"), U("N"),
                                    U("T|[合計]|||700|3")}));
    r.finishReport();
}

TEST_F(TotalsDb, DriverWithoutNameIsUnknown)
{
    DbExec(t.db, U("insert into ENTDRVE (DRVERCD, DRVERNM) values (7, '山田')"));
    add({{1, 20240105, 100, {}, {}, 7}, {1, 20240106, 200, {}, {}, 8}, {1, 20240107, 300}});
    run({U("ﾄﾞﾗｲﾊﾞｰ")});
    // Code 8 and no driver at all are two groups of the same mark.
    EXPECT_EQ(shown(), QStringList({U("D|（不明分）|||300|1"), U("D|山田|||100|1"), U("D|（不明分）|||200|1"),
                                    U("T|[合計]|||600|3")}));
    r.finishReport();
}

TEST_F(TotalsDb, PeriodAllocationFilterAndComments)
{
    add({{1, 20240105, 100, {}, U("1")}, {1, 20240105, 200}, {1, 20240106, 400, {}, U("1")}, {2, 20240105, 800, {}, U("")}});
    DbExec(t.db, U("update USEHIST set FLAG2='2' where PRICE=800"));
    TotalsCriteria c;
    c.from = c.to = QDate(2024, 1, 5);
    c.flags = {{1, U("本社")}, {0, U("未処理")}};
    EXPECT_EQ(run({U("車両番号")}, c), 1);
    EXPECT_EQ(shown(), QStringList({U("D|1|||300|2"), U("T|[合計]|||300|2")}));
    EXPECT_EQ(r.comment1, U("日付:2024/01/05"));
    EXPECT_EQ(r.comment2, U("(本社/未処理)"));
    r.finishReport();

    // Conditions of the shared criteria bind their own values; a reversed
    // period reads in ascending order.
    c = {};
    c.from = QDate(2024, 1, 31);
    c.to = QDate(2024, 1, 1);
    c.conditions = {U("(H.CARNO = :CAR) ")};
    c.params = {{U("CAR"), 2}};
    EXPECT_EQ(run({U("車両番号")}, c), 1);
    EXPECT_EQ(shown(), QStringList({U("D|2|||800|1"), U("T|[合計]|||800|1")}));
    EXPECT_EQ(r.comment1, U("期間(2024/01/01 ～ 2024/01/31)"));
    EXPECT_TRUE(r.comment2.isEmpty());
    r.finishReport();

    // Nothing in the period: no rows at all, not a total of zeros.
    c = {};
    c.from = c.to = QDate(2023, 1, 1);
    EXPECT_EQ(run({U("車両番号"), U("月度")}, c), 0);
    EXPECT_TRUE(r.rows.isEmpty());
    r.finishReport();
}

TEST_F(TotalsDb, PageBreakOnTheFirstKey)
{
    add({{1, 20240105, 100}, {2, 20240105, 200}, {3, 20240105, 300}});
    for (bool pageBreak : {false, true}) {
        run({U("車両番号"), U("月度")}, {}, pageBreak);
        EXPECT_EQ(r.pageCount(), pageBreak ? 3 : 1);
        r.finishReport();
    }
}

TEST_F(TotalsDb, NoBlankRowWhenTheSubtotalEndsAPage)
{
    add({{1, 20240105, 100}, {1, 20240205, 200}, {2, 20240105, 400}});
    QStringList design = BuiltInDesignLines();
    const qsizetype at = design.indexOf(U("MAX_LINE=60"), design.indexOf(U("[REP_TOLVEX-CAL]")));
    ASSERT_GE(at, 0);
    design[at] = U("MAX_LINE=3");
    run({U("車両番号"), U("月度")}, {}, false, design);
    ASSERT_EQ(r.rowsPerPage, 3);
    EXPECT_EQ(shown(), QStringList({U("D|1|2024/01||100|1"), U("D|1|2024/02||200|1"), U("S||[小計]||300|2"),
                                    U("D|2|2024/01||400|1"), U("S||[小計]||400|1"), U("N"),
                                    U("T|[合計]|||700|3")}));
    r.finishReport();
}
