// The totals table without a database: key compaction, the keys kept in
// the settings, the design's key columns, the statement's keys and texts.
#include "core/reports/design/BuiltInDesigns.h"
#include "core/reports/design/ReportDesign.h"
#include "core/reports/totals/TotalsTable.h"
#include "core/settings/Ini.h"

#include "support/TestUtil.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace reports;

namespace {

// Sets only the three key choices and leaves the page breaks at their defaults.
TotalsKeys Keys(int k1, int k2, int k3)
{
    TotalsKeys k;
    k.choice = {k1, k2, k3};
    return k;
}

} // namespace

// Chosen keys move to the front in their original order and the freed slots become "none"; when no
// key is chosen, the first slot becomes the month and the other two stay as they were.
TEST(TotalsKeys, CompactionMovesChosenKeysToTheFront)
{
    const int none = kNoKeyChoice, typed = kUnmatchedChoice;
    struct Case {
        std::array<int, 3> in, out;
    } cases[] = {
        {{none, none, none}, {kMonthChoice, none, none}},
        {{typed, typed, typed}, {kMonthChoice, typed, typed}},
        {{none, 3, none}, {3, none, none}},
        {{none, none, 3}, {3, none, none}},
        {{typed, 4, 5}, {4, 5, none}},
        {{3, none, 5}, {3, 5, none}},
        {{3, typed, 5}, {3, 5, none}},
        {{3, 4, 5}, {3, 4, 5}},
    };
    // The failure message prints the input triple, so a failing case can be identified.
    for (const Case& c : cases)
        EXPECT_EQ(CompactTotalsKeys(Keys(c.in[0], c.in[1], c.in[2])).choice, c.out)
            << c.in[0] << "," << c.in[1] << "," << c.in[2];
}

// Before anything is written, the first key reads back as the "not chosen" caption with no page
// break.
TEST(TotalsKeys, SettingsComeBackAndAStaleCaptionLeavesTheKeyUnchosen)
{
    QTemporaryDir dir;
    SetProgramIniBaseName(U("tolvex"));
    TotalsKeySettings read = ReadTotalsKeySettings(dir.path());
    EXPECT_EQ(read.texts[0], U("--指定なし--"));
    EXPECT_FALSE(read.pageBreaks[0]);

    // Keys are stored under OUTPUT2 as captions (KEY1 to KEY3) and the page-break flags as "1" or
    // "0" (CHK1 to CHK3).
    WriteTotalsKeySettings({{U("車両番号"), U("備考欄"), U("月度")}, {true, false, true}}, dir.path());
    read = ReadTotalsKeySettings(dir.path());
    EXPECT_EQ(IniReadString(U("OUTPUT2"), U("KEY2"), QString(), dir.path()), U("備考欄"));
    EXPECT_EQ(IniReadString(U("OUTPUT2"), U("CHK1"), QString(), dir.path()), U("1"));
    // The note field's caption changed since it was kept.
    const TotalsKeys keys = TotalsKeysFromSettings(read, TotalsKeyChoices(U("メモ")));
    // The car caption maps to choice 3 and the month to the month choice; the stored note caption
    // no longer matches the current one, so key 2 becomes unmatched, while the page breaks come
    // back as stored.
    EXPECT_EQ(keys.choice, (std::array<int, 3>{3, kUnmatchedChoice, kMonthChoice}));
    EXPECT_EQ(keys.pageBreak, (std::array<bool, 3>{true, false, true}));
    EXPECT_EQ(TotalsKeysFromSettings(read, TotalsKeyChoices(U("備考欄"))).choice[1], kNoteKeyChoice);
    SetProgramIniBaseName(QString());
}

// For each setup, the design's first three columns follow the chosen keys, and the last two
// columns stay the amount and the count.
TEST(TotalsKeys, DesignHeadingsAndFormatsFollowTheKeys)
{
    const QList<TotalsKeyChoice> choices = TotalsKeyChoices();
    struct Case {
        QString product;
        TotalsKeys keys;
        QStringList titles, formats;
    } cases[] = {
        {U("TOLVEX"), Keys(1, 12, 0), {U("月度"), U("道路名"), U(" "), U("利用額"), U("利用回数")},
         {U("####/##"), U(""), U(""), U("&0900CZ"), U("&0900CZ")}},
        {U("ACME"), Keys(2, 3, 5), {U("日付"), U("車両番号"), U("ﾄﾞﾗｲﾊﾞｰ"), U("利用額"), U("利用回数")},
         {U("####/##/##"), U(""), U(""), U("&0900CZ"), U("&0900CZ")}},
    };
    for (const Case& c : cases) {
        const QString id = TotalsDesignId(c.product);
        // Picks the totals design for this setup and then rewrites its key columns' titles and
        // formats from the key choices.
        const QStringList lines =
            WithTotalsKeyColumns(TotalsDesignList(BuiltInDesignLines(), c.product, true), id, c.keys, choices);
        const ReportDesign d = LoadReportDesign(lines, id);
        EXPECT_EQ(d.id, id);
        EXPECT_EQ(d.titleNames.mid(0, 5), c.titles) << c.product.toStdString();
        EXPECT_EQ(d.formats.mid(0, 5), c.formats) << c.product.toStdString();
        EXPECT_EQ(d.fieldNames.mid(0, 5), QStringList({U("FLD1"), U("FLD2"), U("FLD3"), U("PRICE"), U("KAISUU")}));
        EXPECT_EQ(d.lineOff, U("TB"));
        EXPECT_EQ(d.fontName, c.product == U("TOLVEX") ? U("ＭＳ Ｐ明朝") : U("ＭＳ Ｐゴシック"));
    }
}

// Choices 6, 1 and 0 fill FLD1 from a group code and name, FLD2 from the month, and leave FLD3 as
// empty strings, yet all three still appear in the group and order clauses.
TEST(TotalsKeys, StatementGroupsAndOrdersByTheKeyColumns)
{
    const QList<TotalsKeyChoice> choices = TotalsKeyChoices();
    TotalsKeys keys = Keys(6, 1, 0);
    keys.pageBreak = {true, true, true};
    const TotalsQuery q = BuildTotalsQuery(keys, choices, {});
    EXPECT_TRUE(q.sql.startsWith(U("select L.GROUPID as FLD1C,G.GROUPNM as FLD1,'' as FLD2C,H.UMONTH as FLD2,"
                                   "'' as FLD3C,'' as FLD3,sum(PRICE) as PRICE,count(*) as KAISUU from USEHIST H ")))
        << q.sql.toStdString();
    EXPECT_TRUE(q.sql.endsWith(U("group by FLD1C,FLD1,FLD2C,FLD2,FLD3C,FLD3 order by FLD1C,FLD1,FLD2C,FLD2,FLD3C,FLD3")))
        << q.sql.toStdString();
    EXPECT_TRUE(q.whereText.isEmpty());
    // Only the chosen keys become key fields, so FLD3 is left out.
    EXPECT_EQ(q.keyFields, QStringList({U("FLD1"), U("FLD2")}));
    // Key 1 subtotals (key 2 is chosen), the innermost key never; page
    // breaks only for chosen keys.
    EXPECT_EQ(q.sortKeys, QStringList({U("01,01,1,1,FLD1,"), U("02,02,0,1,FLD2,")}));
}

// The period is given backwards, so the query must swap it into ascending order.
TEST(TotalsKeys, PeriodAndFlagFilterTexts)
{
    TotalsCriteria c;
    c.from = QDate(2024, 3, 31);
    c.to = QDate(2024, 3, 1);
    c.conditions = {U("(H.CARNO = :CAR) ")};
    c.flags = {{2, U("B")}, {0, U("未処理")}};
    // Flag 2 adds a "FLAG2 not empty" test, while flag 0 adds a test that all three flags are
    // empty; the two are joined by or inside the extra condition.
    const TotalsQuery q = BuildTotalsQuery(Keys(3, 0, 0), TotalsKeyChoices(), c);
    EXPECT_EQ(q.whereText, U("where (H.UDATE>=:TOTALS_FROM and H.UDATE<=:TOTALS_TO) and (H.CARNO = :CAR) and "
                             "((FLAG2<>'') or ((FLAG1='') and (FLAG2='') and (FLAG3=''))) "));
    // The swapped period binds as yyyymmdd integers: 1 March as the start and 31 March as the end.
    EXPECT_EQ(q.params.value(U("TOTALS_FROM")).toInt(), 20240301);
    EXPECT_EQ(q.params.value(U("TOTALS_TO")).toInt(), 20240331);
    // The filter's names are joined with "/" inside parentheses, and with no flags the comment is
    // empty.
    EXPECT_EQ(AllocationFilterComment(c.flags), U("(B/未処理)"));
    EXPECT_TRUE(AllocationFilterComment({}).isEmpty());
    // A single-day period prints as one date, and a range prints as a period with the earlier date
    // first.
    EXPECT_EQ(TotalsPeriodComment(QDate(2024, 3, 1), QDate(2024, 3, 1)), U("日付:2024/03/01"));
    EXPECT_EQ(TotalsPeriodComment(c.from, c.to), U("期間(2024/03/01 ～ 2024/03/31)"));
}
