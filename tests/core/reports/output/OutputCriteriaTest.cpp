// The output window's criteria without a database: the stored layout, the
// default period, the design id and its variants, the sort keys with a
// second subtotal key, the titles, conditions and SQL texts.
#include "core/base/Errors.h"
#include "core/reports/design/BuiltInDesigns.h"
#include "core/reports/design/DesignIni.h"
#include "core/reports/output/OutputCriteria.h"
#include "core/reports/runner/RunnerSql.h"
#include "core/settings/Ini.h"

#include "support/TestUtil.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace reports;

namespace {

// Builds criteria for a one-month period; a summary format goes into summaryFormat and any other
// into detailFormat, so a test can name a format without knowing which field holds it.
OutputCriteria Criteria(OutputLayout layout, OutputFormat format = OutputFormat::Car)
{
    OutputCriteria c;
    c.date1 = QDate(2024, 1, 1);
    c.date2 = QDate(2024, 1, 31);
    c.layout = layout;
    if (IsSummaryFormat(format))
        c.summaryFormat = format;
    else
        c.detailFormat = format;
    return c;
}

} // namespace

TEST(OutputSettings, LayoutRoundTripsThroughThePrintFormatKey)
{
    QTemporaryDir dir;
    const struct {
        OutputLayout layout;
        const char* stored;
        OutputLayout readBack;
    } cases[] = {
        {OutputLayout::Normal, "1", OutputLayout::Normal},
        {OutputLayout::Extended, "0", OutputLayout::Extended},
        {OutputLayout::Extended2, "2", OutputLayout::Extended2},
        {OutputLayout::Normal2, "3", OutputLayout::Normal2},
        // The ticket and the summary are not kept: the next opening starts normal.
        {OutputLayout::Ticket, "", OutputLayout::Normal},
        {OutputLayout::Summary, "", OutputLayout::Normal},
    };
    for (const auto& c : cases) {
        SaveOutputLayout(dir.path(), c.layout);
        // The read default "?" tells a missing key from an empty one: ticket and summary write an
        // empty value over the previous "3", and that empty value reads back as Normal.
        EXPECT_EQ(IniReadString(U("CONFIG"), U("PRT_FMT"), U("?"), dir.path()), U(c.stored));
        EXPECT_EQ(LoadOutputLayout(dir.path()), c.readBack) << c.stored;
    }
    IniWriteString(U("CONFIG"), U("PRT_FMT"), U("7"), dir.path());
    // A value outside the known codes reads back as no layout at all.
    EXPECT_EQ(LoadOutputLayout(dir.path()), std::nullopt); // the choice stays as it is
}

TEST(OutputSettings, DefaultPeriodTurnsOnTheSixteenth)
{
    const struct {
        QDate today, first, last;
    } cases[] = {
        {QDate(2024, 3, 15), QDate(2024, 2, 1), QDate(2024, 2, 29)},
        {QDate(2024, 3, 16), QDate(2024, 3, 1), QDate(2024, 3, 31)},
        {QDate(2024, 1, 10), QDate(2023, 12, 1), QDate(2023, 12, 31)},
        {QDate(2023, 4, 30), QDate(2023, 4, 1), QDate(2023, 4, 30)},
    };
    // Up to the 15th, the default is the whole previous month, reaching December of the year
    // before when run in January; from the 16th, it is the current month up to its real last day.
    for (const auto& c : cases)
        EXPECT_EQ(DefaultOutputPeriod(c.today), std::make_pair(c.first, c.last)) << c.today.toString().toStdString();
}

TEST(OutputDesign, IdsAndTheirVariants)
{
    const QStringList lines = BuiltInDesignLines();
    const struct {
        OutputLayout layout;
        OutputFormat format;
        bool fetched;
        const char* id;
    } cases[] = {
        {OutputLayout::Normal, OutputFormat::Car, false, "TOLVEX-C"},
        {OutputLayout::Normal2, OutputFormat::Car, false, "TOLVEX-C"},
        {OutputLayout::Extended, OutputFormat::Car, false, "TOLVEX-CX"},
        {OutputLayout::Extended2, OutputFormat::Car, false, "TOLVEX-CX2"},
        {OutputLayout::Extended, OutputFormat::DateDriver, false, "TOLVEX-DRX"},
        {OutputLayout::Extended2, OutputFormat::DateDriver, false, "TOLVEX-DRX2"},
        // No extended-2 design of the allocation car format: its own stays.
        {OutputLayout::Extended2, OutputFormat::CarFlag, false, "TOLVEX-CF"},
        {OutputLayout::Extended, OutputFormat::CarFlag, false, "TOLVEX-CFX"},
        {OutputLayout::Extended2, OutputFormat::DateCar, false, "TOLVEX-DCX2"},
        {OutputLayout::Summary, OutputFormat::GroupCarEtcSum, false, "TOLVEX-GCES"},
        {OutputLayout::Summary, OutputFormat::MonthSum, false, "TOLVEX-MS"},
        {OutputLayout::Ticket, OutputFormat::DateCar, false, "TOLVEX-TC1"},
        {OutputLayout::Extended2, OutputFormat::DateEtc, true, "TOLVEX-CX2"},
        {OutputLayout::Normal2, OutputFormat::DateEtc, true, "TOLVEX-C"},
    };
    // Extended adds X and Extended2 adds X2 to the format's design when such a section exists, or
    // the format's own design stays; Normal and Normal2 share the plain design, and a fetched list
    // uses the car designs whatever its format.
    for (const auto& c : cases) {
        OutputCriteria crit = Criteria(c.layout, c.format);
        crit.fetchedList = c.fetched;
        EXPECT_EQ(OutputDesignId(crit, U("TOLVEX"), lines), U(c.id)) << c.id;
    }
    // A section whose ID is another design's is no variant.
    QStringList odd = lines;
    // This section is named as the X2 variant of RF but its ID says RF, so it is not taken as a
    // variant and RF is returned.
    odd << U("[REP_TOLVEX-RFX2]") << U("ID=TOLVEX-RF");
    EXPECT_EQ(OutputDesignId(Criteria(OutputLayout::Extended2, OutputFormat::DriverFlag), U("TOLVEX"), odd),
              U("TOLVEX-RF"));
}

TEST(OutputDesign, NormalTwoPrintsPriceBAndFlagFormatsTheFlagNames)
{
    const QStringList lines = BuiltInDesignLines();
    OutputCriteria c = Criteria(OutputLayout::Normal2);
    // Normal2 patches the C design so that its seventh field reads PRICEB instead of PRICE.
    DesignIni patched(PatchOutputDesign(lines, U("TOLVEX-C"), c));
    EXPECT_EQ(patched.readList(U("REP_TOLVEX-C"), U("D_Field_Name")).mid(0, 7),
              (QStringList{"CARNO", "ETCCARD", "UDATE", "UTIME", "ICIN", "ICOUT", "PRICEB"}));
    // Other designs and other layouts keep PRICE.
    EXPECT_EQ(patched.readList(U("REP_TOLVEX-E"), U("D_Field_Name")).value(6), U("PRICE"));
    c.layout = OutputLayout::Normal;
    // Under Normal the patch leaves the field list as it was.
    EXPECT_EQ(DesignIni(PatchOutputDesign(lines, U("TOLVEX-C"), c)).readList(U("REP_TOLVEX-C"), U("D_Field_Name")),
              DesignIni(lines).readList(U("REP_TOLVEX-C"), U("D_Field_Name")));

    c = Criteria(OutputLayout::Normal, OutputFormat::CarFlag);
    // Flag names are copied as they are, the comma and the empty name included, into the titles at
    // positions 7 to 9.
    c.flagNames = {U("営業"), U("私用, 他"), QString()};
    EXPECT_EQ(DesignIni(PatchOutputDesign(lines, U("TOLVEX-CF"), c)).readList(U("REP_TOLVEX-CF"), U("D_TiTle_Name"))
                  .mid(7, 3),
              (QStringList{U("営業"), U("私用, 他"), QString()}));
}

TEST(OutputDesign, SecondKeyChoicesAreTheColumnsWithoutCalcWord)
{
    const auto choices = SecondKeyChoices(BuiltInDesignLines(), U("TOLVEX-C"));
    QStringList texts;
    // Each choice pairs a title with its field, listed in the design's column order.
    for (const auto& [title, field] : choices)
        texts << title + U("=") + field;
    EXPECT_EQ(texts, (QStringList{U("車両№=CARNO"), U("ETCｶｰﾄﾞ№=ETCCARD"), U("日付=UDATE"), U("時刻=UTIME"),
                                  U("利用IC(自)=ICIN"), U("利用IC(至)=ICOUT"), U("車種=CARTYPE"),
                                  U("車種名称=TYPENAME"), U("備考=NOTE")}));
}

TEST(OutputQueryText, SortKeysWithAndWithoutASecondKey)
{
    const QStringList car{"CARNO", "UDATE", "UTIME"};
    const QStringList group{"GROUPCD", "GROUPNM", "CARNO", "ETCCARD"};
    // Each sort key reads as two two-digit numbers, two 0/1 marks and the field name; with
    // pageBreak, the first key's second mark is 1.
    const struct {
        QStringList keys;
        const char* second;
        bool pageBreak;
        QStringList sortKeys, keyFields;
    } cases[] = {
        {car, "", true, {"01,01,1,1,CARNO,", "02,02,0,0,UDATE,", "03,03,0,0,UTIME,"}, car},
        {car, "", false, {"01,01,1,0,CARNO,", "02,02,0,0,UDATE,", "03,03,0,0,UTIME,"}, car},
        {car, "UDATE", true, {"01,01,1,1,CARNO,", "02,02,1,0,UDATE,", "04,03,0,0,UTIME,"}, car},
        {car, "ETCCARD", true,
         {"01,01,1,1,CARNO,", "02,02,1,0,ETCCARD,", "03,03,0,0,UDATE,", "04,04,0,0,UTIME,"},
         {"CARNO", "ETCCARD", "UDATE", "UTIME"}},
        {car, "CARNO", true, {"01,01,1,1,CARNO,", "02,02,0,0,UDATE,", "03,03,0,0,UTIME,"}, car},
        // Fields before the second key keep their sequence: no two keys share one.
        {group, "CARNO", false,
         {"01,01,1,0,GROUPCD,", "02,02,0,0,GROUPNM,", "03,03,1,0,CARNO,", "05,04,0,0,ETCCARD,"}, group},
        {{}, "UDATE", true, {}, {}},
    };
    // A second key gets its first mark set to 1: one already in the list is marked where it
    // stands, and the next key's first number skips one, 04 after 02; a new one goes in after the
    // first key; one equal to the first key changes nothing.
    for (const auto& c : cases) {
        const OutputSortKeys k = MakeOutputSortKeys(c.keys, U(c.second), c.pageBreak);
        EXPECT_EQ(k.sortKeys, c.sortKeys) << c.second;
        EXPECT_EQ(k.keyFields, c.keyFields) << c.second;
    }
}

TEST(OutputQueryText, TitlesAndComments)
{
    OutputCriteria c = Criteria(OutputLayout::Normal);
    OutputQuery q = BuildReportQuery(c);
    EXPECT_EQ(q.title, U("ETC利用履歴一覧表"));
    EXPECT_EQ(q.comment1, U("期間(2024/01/01 ～ 2024/01/31)"));
    EXPECT_EQ(q.comment2, U("(車両№)"));
    EXPECT_EQ(q.footerNote, U("※車種/備考の詳細は 【 https://www.etc-meisai.jp/soukou_meisai_exp.html 】 をご覧願います。"));

    // Dates the wrong way round print and select as if in order.
    std::swap(c.date1, c.date2);
    const OutputQuery swapped = BuildReportQuery(c);
    EXPECT_EQ(swapped.comment1, q.comment1);
    EXPECT_EQ(swapped.whereText, q.whereText);

    // A one-day period prints as a single date.
    c.date1 = c.date2 = QDate(2024, 2, 29);
    EXPECT_EQ(BuildReportQuery(c).comment1, U("日付:2024/02/29"));

    // A summary gets the summary title and no footer note.
    c = Criteria(OutputLayout::Summary, OutputFormat::GroupCarEtcSum);
    q = BuildReportQuery(c);
    EXPECT_EQ(q.title, U("ETC利用履歴集計表"));
    EXPECT_EQ(q.comment2, U("(車両№-ETCｶｰﾄﾞ№/ｸﾞﾙｰﾌﾟ集計)"));
    EXPECT_EQ(q.footerNote, QString());

    c = Criteria(OutputLayout::Ticket, OutputFormat::DateEtc);
    q = BuildReportQuery(c);
    EXPECT_EQ(q.comment2, U("(御利用書)"));
    // A ticket keeps car, date and time as its key fields.
    EXPECT_TRUE(q.ticket);
    EXPECT_EQ(q.keyFields, (QStringList{"CARNO", "UDATE", "UTIME"}));

    c = Criteria(OutputLayout::Extended2, OutputFormat::DateEtc);
    // For a fetched list, the where clause selects only by the fetch time parameter; the car range
    // and the second key play no part, as the where text and the sort keys show.
    c.fetchedList = true;
    c.fetchStart = QDateTime(QDate(2024, 2, 1), QTime(9, 0));
    c.car = {U("5"), U("9")};
    c.secondKey = U("ETCCARD");
    q = BuildReportQuery(c);
    EXPECT_EQ(q.title, U("ETC利用履歴一覧表(取得ﾘｽﾄ)"));
    EXPECT_EQ(q.comment2, U("(車両№)"));
    EXPECT_EQ(q.whereText, U("where (GDATTIM=:GDATTIM) "));
    EXPECT_EQ(q.params.value(U("GDATTIM")).toDateTime(), c.fetchStart);
    EXPECT_EQ(q.sortKeys, (QStringList{"01,01,1,0,CARNO,", "02,02,0,0,UDATE,", "03,03,0,0,UTIME,"}));
    EXPECT_FALSE(q.ticket);
}

TEST(OutputQueryText, ConditionsAndFlagTerms)
{
    OutputCriteria c = Criteria(OutputLayout::Normal);
    // Ranges are trimmed and put in order, so "  12 " to "3" becomes 3 to 12; group, corp and
    // driver use only their leading number or word; equal ends give one equality, a single end
    // gives one bound, and quotes are doubled.
    c.car = {U("  12 "), U("3")};
    c.etc = {U("1234-5678-0000-0001 "), QString()};
    c.group = {U("2 配送部"), U("2 配送部")};
    c.note = {U("O'Neil"), QString()};
    c.corp = {QString(), U("P2 中日本")};
    c.driver = {U("1.5 山田"), QString()};
    const OutputQuery q = BuildReportQuery(c);
    // Terms follow the order date, group, note, corp, car, card, driver, not the order the fields
    // are set above.
    EXPECT_EQ(q.whereText,
              U("where (H.UDATE>=20240101 and H.UDATE<=20240131) and (L.GROUPID=2) and (L.NOTE>='O''Neil') "
                "and (H.CORPCD<='P2') and (H.CARNO>=3 and H.CARNO<=12) and (H.ETCCARD>='1234-5678-0000-0001') "
                "and (H.DRIVER>=1.5) "));

    // Flags: only shown boxes count; the comment names the chosen ones.
    c = Criteria(OutputLayout::Normal);
    c.flagNames = {U(" 営業 "), QString(), U("私用")};
    // Four boxes: one for each of the three flags and a fourth for records with all three flags
    // empty.
    c.flagChecked = {true, true, false, true};
    // Without selectFlags, the boxes add nothing.
    EXPECT_EQ(BuildReportQuery(c).whereText, U("where (H.UDATE>=20240101 and H.UDATE<=20240131) "));
    c.selectFlags = true;
    OutputQuery f = BuildReportQuery(c);
    // FLAG1 is named and checked; FLAG2 is checked but unnamed and FLAG3 is named but unchecked,
    // so neither adds a term; the fourth box adds the all-empty term, captioned 未処理.
    EXPECT_EQ(f.whereText, U("where (H.UDATE>=20240101 and H.UDATE<=20240131) and "
                             "((FLAG1<>'') or ((FLAG1='') and (FLAG2='') and (FLAG3=''))) "));
    EXPECT_EQ(f.comment2, U("(車両№、 営業/未処理)"));
    c.flagChecked = {};
    f = BuildReportQuery(c);
    // With no box checked, there is no term and no flag caption.
    EXPECT_EQ(f.whereText, U("where (H.UDATE>=20240101 and H.UDATE<=20240131) "));
    EXPECT_EQ(f.comment2, U("(車両№)"));
    // No flag name at all: nothing to choose, not even 未処理.
    c.flagNames = {};
    c.flagChecked = {true, true, true, true};
    EXPECT_EQ(BuildReportQuery(c).whereText, U("where (H.UDATE>=20240101 and H.UDATE<=20240131) "));
}

TEST(OutputQueryText, ARangeThatIsNoNumberBuildsNothing)
{
    const struct {
        // The member pointer picks which range of the criteria a row fills.
        OutputRange OutputCriteria::*range;
        const char* from;
        const char* caption;
    } cases[] = {
        {&OutputCriteria::car, "1-2", "車両番号"},
        {&OutputCriteria::driver, "3.4.5 名前", "ﾄﾞﾗｲﾊﾞｰ"},
        {&OutputCriteria::group, "1-2-3", "ｸﾞﾙｰﾌﾟ"},
    };
    for (const auto& c : cases) {
        OutputCriteria crit = Criteria(OutputLayout::Normal);
        (crit.*c.range).from = U(c.from);
        // Text with digits that is not one number raises ConversionError, whose message starts
        // with the field's caption.
        try {
            BuildReportQuery(crit);
            ADD_FAILURE() << c.from;
        } catch (const ConversionError& e) {
            EXPECT_TRUE(e.message().startsWith(U(c.caption))) << e.message().toStdString();
        }
    }
    // Text without a digit is no condition at all.
    OutputCriteria crit = Criteria(OutputLayout::Normal);
    crit.car.from = U("abc");
    EXPECT_EQ(BuildReportQuery(crit).whereText, U("where (H.UDATE>=20240101 and H.UDATE<=20240131) "));
}

TEST(OutputQueryText, SummariesGroupAndOrderByTheirColumns)
{
    const struct {
        OutputFormat format;
        const char* select;
        const char* groupBy;
    } cases[] = {
        {OutputFormat::CarSum, "H.CARNO", "H.CARNO"},
        {OutputFormat::MonthSum, "H.UMONTH", "UMONTH"},
        {OutputFormat::GroupCarEtcSum, "G.GROUPCD,G.GROUPNM,H.CARNO,H.ETCCARD", "G.GROUPCD,G.GROUPNM,H.CARNO,H.ETCCARD"},
    };
    for (const auto& c : cases) {
        const OutputQuery q = BuildReportQuery(Criteria(OutputLayout::Summary, c.format));
        EXPECT_TRUE(q.summary);
        // A summary selects its columns, the price sum as PRICE and the row count as KAISUU, then
        // groups and orders by one list; MonthSum selects H.UMONTH but groups and orders by the
        // bare UMONTH.
        EXPECT_TRUE(q.queryText.startsWith(U("select ") + U(c.select) + U(",sum(PRICE) as PRICE,count(*) as KAISUU from USEHIST H ")));
        EXPECT_TRUE(q.queryText.endsWith(U("where (H.UDATE>=20240101 and H.UDATE<=20240131) group by ") + U(c.groupBy)
                                         + U(" order by ") + U(c.groupBy)))
            << q.queryText.toStdString();
    }
}

