/*
 * Tests CompleteFetchedRows in two ways. It checks that a masked card number becomes the single
 * registered card it matches, that rows outside a card filter are dropped, and that a missing
 * vehicle number is filled from the same day of the fetch, then from stored history, then from the
 * nearest day. It also tests WriteFetchCsv and its hyphen helpers down to the exact bytes. The
 * FetchCompletionTest fixture seeds the ENTLIST and USEHIST tables of a UsageDb, and each
 * table-driven loop reseeds them so that no case sees another case's data. Test rows are built
 * from the defaults of FetchedRowValues<3> and turned into FetchedUsageRows by Rows. FetchCsvTest
 * writes into a temporary directory and reads back the raw file.
 */
#include "core/fetch/FetchCompletion.h"

#include "support/FetchedRowValues.h"
#include "support/UsageDb.h"
#include "core/fetch/PageParser.h"
#include "core/text/CsvUtil.h"
#include "core/text/Sjis.h"
#include "support/TestUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>

namespace {

using Row = FetchedRowValues<3>;

// Rows is called like a function on a vector of Row and yields the FetchedUsageRows that the code
// under test takes.
constexpr auto Rows = &Row::rows;

// Walks the rows in order and reads one QString field through a pointer to member, so a test can
// compare a whole column with one QStringList.
QStringList Column(const FetchedUsageRows& rows, QString FetchedUsageRow::*field)
{
    QStringList out;
    for (const FetchedUsageRow& r : rows)
        out << r.*field;
    return out;
}

struct Registered {
    // Vehicle number that the card is registered under; zero is used where no vehicle should
    // narrow the search.
    int car;
    const char* card;
};

struct History {
    int car;
    const char* card;
    // Use date as a yyyymmdd integer, such as 20240303, matched against a row's exit date.
    int udate;
    // Time text as stored, which can carry a leading blank, as in " 8:00".
    const char* utime;
};

class FetchCompletionTest : public ::testing::Test {
protected:
    // Real database that the code under test reads; its db handle is passed to
    // CompleteFetchedRows.
    UsageDb d;

    // Clears ENTLIST first, so only the cards of the current case are registered; DRVERID, GROUPID
    // and NOTE get fixed filler values.
    void registered(const std::vector<Registered>& cards)
    {
        d.exec("delete from ENTLIST");
        for (const Registered& r : cards)
            d.exec("insert into ENTLIST (CARNO,ETCCARD,DRVERID,GROUPID,NOTE) values (:C,:E,0,0,'')",
                   {{"C", r.car}, {"E", U(r.card)}});
    }
    // Replaces USEHIST with the given rows; every row gets the same GDATTIM text, because only
    // card, vehicle, date and time matter here.
    void history(const std::vector<History>& rows)
    {
        d.exec("delete from USEHIST");
        for (const History& h : rows)
            d.exec("insert into USEHIST (CARNO,ETCCARD,UDATE,UTIME,GDATTIM) "
                   "values (:C,:E,:U,:T,'2024-01-01 00:00:00')",
                   {{"C", h.car}, {"E", U(h.card)}, {"U", h.udate}, {"T", U(h.utime)}});
    }
};

// ---------------------------------------------------------------- masked cards

TEST_F(FetchCompletionTest, MaskedCardBecomesTheOneRegisteredCardItStandsFor)
{
    struct Case {
        const char* name;
        std::vector<Registered> cards;
        std::vector<Row> rows;
        QStringList filter;
        QStringList cardsAfter; // card of every remaining row
        // Expected cardSearches; the second case shows that the same mask on another vehicle
        // counts as a search of its own.
        int searches;
    } cases[] = {
        {"same vehicle and mask: one search, both rows resolved",
         {{12, "1234567890125678"}},
         {{.card = "1234********5678"}, {.card = "1234********5678", .time = "11:00"}},
         {},
         {"1234567890125678", "1234567890125678"},
         1},
        {"another vehicle with the same mask is its own search, among its own cards",
         {{12, "1234567890125678"}},
         {{.card = "1234********5678"}, {.car = "34", .card = "1234********5678"}},
         {},
         {"1234567890125678", "1234********5678"},
         2},
        {"two registered cards end in the visible digits: stays masked",
         {{12, "1111222233331234"}, {12, "9999888877771234"}},
         {{.card = "************1234"}},
         {},
         {"************1234"},
         1},
        {"no registered card matches: stays masked",
         {{12, "1111222233339999"}},
         {{.card = "************1234"}},
         {},
         {"************1234"},
         1},
        {"a mask in the middle: the visible head must match too",
         {{12, "1234567890125678"}, {12, "9999567890125678"}},
         {{.card = "1234********5678"}},
         {},
         {"1234567890125678"},
         1},
        {"one character per star: a shorter card with the same ends is no match",
         {{12, "123456785678"}},
         {{.card = "1234********5678"}},
         {},
         {"1234********5678"},
         1},
        {"a numeric vehicle number picks the card registered for it",
         {{12, "1111222233331234"}, {56, "9999888877771234"}},
         {{.car = "12", .card = "************1234"}},
         {},
         {"1111222233331234"},
         1},
        {"a vehicle number that is not a number does not narrow",
         {{12, "1111222233331234"}, {56, "9999888877771234"}},
         {{.car = "品川100あ12-34", .card = "************1234"}},
         {},
         {"************1234"},
         1},
        {"an underscore of the mask is no wildcard",
         {{12, "A_BC1234"}, {12, "AXBC1234"}},
         {{.card = "A_BC****"}},
         {},
         {"A_BC1234"},
         1},
        {"a percent sign of the mask is no wildcard",
         {{12, "AB%C1234"}, {12, "ABXYZC1234"}},
         {{.card = "AB%C****"}},
         {},
         {"AB%C1234"},
         1},
        {"filter \"dummy\" drops every masked row, never an unmasked one",
         {{12, "1234567890125678"}},
         {{.card = "1234********5678"}, {.card = "5555666677778888"}, {.card = "************9999"}},
         {"dummy"},
         {"5555666677778888"},
         2},
        {"filter holding the registered card keeps the resolved row",
         {{12, "1234567890125678"}, {12, "1111222233339999"}},
         {{.card = "1234********5678"}, {.card = "************9999"}},
         {"1234567890125678"},
         {"1234567890125678"},
         2},
        {"filter holding the masked text keeps an unresolved row",
         {},
         {{.card = "1234********5678"}, {.card = "************9999"}},
         {"1234********5678"},
         {"1234********5678"},
         2},
    };
    // ENTLIST is reseeded for each case, and a fresh copy of the case's rows is completed, so
    // earlier cases leave no trace.
    for (const Case& c : cases) {
        registered(c.cards);
        FetchedUsageRows rows = Rows(c.rows);
        const FetchCompletionResult r = CompleteFetchedRows(rows, c.filter, d.db);
        EXPECT_EQ(Column(rows, &FetchedUsageRow::cardNo), c.cardsAfter) << c.name;
        EXPECT_EQ(r.cardSearches, c.searches) << c.name;
        // The drop count follows from the sizes: the "dummy" case starts with 3 rows and keeps 1,
        // so 2 drops are expected.
        EXPECT_EQ(r.rowsDropped, int(c.rows.size() - c.cardsAfter.size())) << c.name;
    }
}

// Resolving a card must change only the card text. Rows that the filter removes must leave the
// survivors in their original order.
TEST_F(FetchCompletionTest, ResolvedRowKeepsEveryOtherValueAndDroppedRowsLeaveTheOrder)
{
    registered({{7, "1234567890125678"}});
    const Row masked{.car = "7", .card = "1234********5678", .time = "08:00", .noteJ = "深夜"};
    // The "****0000" rows match no registered card and are not in the filter, so both go; "3333"
    // is unmasked and stays.
    FetchedUsageRows rows = Rows({{.car = "1", .card = "****0000"}, masked,
                              {.car = "2", .card = "****0000"}, {.car = "3", .card = "3333"}});
    const FetchCompletionResult r = CompleteFetchedRows(rows, {"1234567890125678"}, d.db);

    Row expected = masked;
    expected.card = "1234567890125678";
    // The whole rows are compared, so the time and noteJ of the resolved row must come through
    // unchanged.
    EXPECT_EQ(rows, FetchedUsageRows({expected.row(), Row{.car = "3", .card = "3333"}.row()}));
    EXPECT_EQ(r.cardsResolved, 1);
    EXPECT_EQ(r.rowsDropped, 2);
}

// ------------------------------------------------------ missing vehicle numbers

TEST_F(FetchCompletionTest, MissingVehicleComesFromSameDayThenHistoryThenNearestDay)
{
    // The card's rows of this fetch: vehicle 12 on 1 March, 34 on 5 March.
    const std::vector<Row> fetched{{.car = "12", .date = "2024/03/01"},
                                   {.car = "34", .date = "2024/03/05"}};
    // Each case keeps the two fetched rows and appends a carless row for the same card on the
    // given date.
    struct Case {
        const char* name;
        std::vector<History> stored;
        const char* date; // exit date of the row without a vehicle
        const char* car;  // vehicle it gets; empty: none
    } cases[] = {
        {"nearest: between the two days takes the earlier", {}, "2024/03/03", "12"},
        {"nearest: before both takes the earliest later", {}, "2024/02/28", "12"},
        {"nearest: after both takes the latest earlier", {}, "2024/03/09", "34"},
        {"the same day of this fetch comes before the history",
         {{56, "1111", 20240305, "09:00"}}, "2024/03/05", "34"},
        {"history of the same day comes before the nearest day",
         {{56, "1111", 20240303, "09:00"}}, "2024/03/03", "56"},
        {"history: the latest row of the day",
         {{56, "1111", 20240303, "09:00"}, {57, "1111", 20240303, "18:00"}, {58, "1111", 20240303, " 8:00"}},
         "2024/03/03", "57"},
        {"history within 62 days, latest first",
         {{61, "1111", 20240101, "09:00"}, {62, "1111", 20240201, "09:00"}}, "2024/03/03", "62"},
        {"history just over 62 days back is found by the year search",
         {{63, "1111", 20231230, "09:00"}}, "2024/03/03", "63"},
        {"history a year back to the day",
         {{64, "1111", 20230303, "09:00"}}, "2024/03/03", "64"},
        {"history over a year back is not used",
         {{65, "1111", 20230302, "09:00"}}, "2024/03/03", "12"},
        {"history after the exit date is not used",
         {{66, "1111", 20240304, "09:00"}}, "2024/03/03", "12"},
        {"history of another card is not used",
         {{67, "2222", 20240303, "09:00"}}, "2024/03/03", "12"},
    };
    // Trace of the first case: 2024/03/03 is two days after vehicle 12's day and two days before
    // vehicle 34's day; the tie goes to the earlier day, so the row gets 12.
    for (const Case& c : cases) {
        // Replaces all stored history, so the cases with no history run against an empty USEHIST.
        history(c.stored);
        std::vector<Row> rows = fetched;
        // The appended row keeps the default card, the same card as the fetched rows and the
        // "1111" history rows; that is why "2222" history never matches.
        rows.push_back({.car = "", .date = c.date});
        FetchedUsageRows texts = Rows(rows);
        const FetchCompletionResult r = CompleteFetchedRows(texts, {}, d.db);
        EXPECT_EQ(texts[2].vehicleNo, U(c.car)) << c.name;
        EXPECT_EQ(r.vehiclesSupplied, 1) << c.name;
        // Filling the third row must leave the vehicles of the two source rows as they were.
        EXPECT_EQ(Column(texts, &FetchedUsageRow::vehicleNo).mid(0, 2), QStringList({"12", "34"})) << c.name;
    }
}

// From the exit date 2024/02/29, the one-year search goes back to 2023/02/28: history on that day
// gives 91, and history a day earlier gives nothing.
TEST_F(FetchCompletionTest, YearSearchFromLeapDayStartsOnTheTwentyEighth)
{
    struct Case { int udate; const char* car; } cases[] = {
        {20230228, "91"},
        {20230227, ""},
    };
    for (const Case& c : cases) {
        history({{91, "1111", c.udate, "09:00"}});
        FetchedUsageRows rows = Rows({{.car = "", .date = "2024/02/29"}});
        CompleteFetchedRows(rows, {}, d.db);
        EXPECT_EQ(rows[0].vehicleNo, U(c.car)) << c.udate;
    }
}

// The carless row gets 56 although 78 comes earlier in the list, so the text order is that of the
// values, not of the row positions. Vehicle 90 belongs to another card and is ignored.
TEST_F(FetchCompletionTest, SameDayTakesTheFirstVehicleInTextOrder)
{
    FetchedUsageRows rows = Rows({{.car = "78", .date = "2024/03/01"},
                              {.car = "", .date = "2024/03/01"},
                              {.car = "56", .date = "2024/03/01"},
                              {.car = "90", .card = "2222", .date = "2024/03/01"}});
    CompleteFetchedRows(rows, {}, d.db);
    EXPECT_EQ(Column(rows, &FetchedUsageRow::vehicleNo), QStringList({"78", "56", "56", "90"}));
}

// A row that gets a vehicle is rebuilt as a whole CSV line, and its note gets the vehicle mark.
TEST_F(FetchCompletionTest, SuppliedVehicleRowIsRebuiltWithTheMark)
{
    const Row carless{.car = "", .date = "2024/03/03", .noteJ = "深夜割引  "};
    FetchedUsageRows rows = Rows({{.car = "12"}, carless});
    CompleteFetchedRows(rows, {}, d.db);

    // All other values are the defaults of Row; the trailing blanks of the note are trimmed before
    // the mark is added.
    QStringList values{"12", "1111", "2024/03/03", "10:00", "東京", "横浜", "1000", "1", "普通車", "",
                       "2024/03/01", " 9:30", "1200", "200", U("深夜割引(+車番)"), ""};
    EXPECT_EQ(rows[1].text(), CsvLine(values));
}

// Nothing can be found for either row. The carless row's card has no other fetched row and no
// history, because both belong to 2222. The last row has a blank vehicle, its own card and an
// impossible date. All rows must come back unchanged, and the count must stay 0.
TEST_F(FetchCompletionTest, RowWithoutAnyVehicleToFindStaysAsItWas)
{
    history({{56, "2222", 20240303, "09:00"}});
    const FetchedUsageRows before = Rows({{.car = "12", .card = "2222"}, {.car = "", .date = "2024/03/03"},
                                           {.car = " ", .card = "3333", .date = "2024/13/45"}});
    FetchedUsageRows rows = before;
    const FetchCompletionResult r = CompleteFetchedRows(rows, {}, d.db);
    EXPECT_EQ(rows, before);
    EXPECT_EQ(r.vehiclesSupplied, 0);
}

// The card is registered under vehicle 0, so it resolves without narrowing. The resolved card then
// matches the first row, and the row takes vehicle 12 from it, so resolving the card must come
// before filling the vehicle.
TEST_F(FetchCompletionTest, MaskedCarlessRowGetsTheVehicleOfItsResolvedCard)
{
    registered({{0, "1234567890125678"}});
    FetchedUsageRows rows = Rows({{.car = "12", .card = "1234567890125678"},
                                   {.car = "", .card = "1234********5678"}});
    CompleteFetchedRows(rows, {}, d.db);
    EXPECT_EQ(rows[1].vehicleNo, "12");
    EXPECT_EQ(rows[1].cardNo, "1234567890125678");
}

// Lengths are measured in Shift-JIS bytes, where the mark "(+車番)" takes 7. With 25 letters the
// total is exactly 32. With 28 letters, adding "番" would make 34, so the mark stops after "車".
// With 40 letters, the note alone is cut to 32 and no mark fits.
TEST_F(FetchCompletionTest, NoteMarkIsCutToThirtyTwoBytes)
{
    const QString kanji15 = QString(15, QChar(0x6F22)); // 30 bytes of "漢"
    struct Case { QString note; QString expected; } cases[] = {
        {"", U("(+車番)")},
        {"abc   ", U("abc(+車番)")},
        {QString(25, 'a'), QString(25, 'a') + U("(+車番)")},   // exactly 32 bytes
        {QString(28, 'a'), QString(28, 'a') + U("(+車")},      // the last character does not fit
        {QString(29, 'a'), QString(29, 'a') + U("(+")},        // a cut character gives a blank, trimmed
        {kanji15, kanji15 + U("(+")},
        {QString(40, 'a'), QString(32, 'a')},
    };
    for (const Case& c : cases) {
        const QString got = NoteWithVehicleMark(c.note);
        EXPECT_EQ(got, c.expected) << c.note.toStdString();
        // Whatever the cut, no result may exceed 32 bytes.
        EXPECT_LE(SjisByteLen(got), 32);
    }
}

// Without ENTLIST the masked card cannot be searched, and the DbError must reach the caller rather
// than be swallowed.
TEST_F(FetchCompletionTest, DatabaseErrorsPassOut)
{
    d.exec("drop table ENTLIST");
    FetchedUsageRows rows = Rows({{.card = "****1234"}});
    EXPECT_THROW(CompleteFetchedRows(rows, {}, d.db), DbError);
}

// ----------------------------------------------------------------- fetch CSV

class FetchCsvTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Every test writes to the same file name inside its own temporary directory.
    QString path() const { return dir.path() + "/TOLVEX.CSV"; }
    QByteArray written() const
    {
        QFile f(path());
        // An unreadable file gives "<missing>" rather than empty bytes, so a file that was never
        // written cannot match an empty expectation.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
};

// The values are all distinct, so a column that lands in the wrong position shows up in the bytes.
const Row kCsvRow{.car = "1234", .card = "1234567890123456", .date = "2024/03/05", .time = "10:05",
                  .in = "東京", .out = "横浜町田", .price = "1000", .carType = "1", .typeName = "普通車",
                  .note = "", .ndate = "2024/03/05", .ntime = " 9:30", .priceB = "1200",
                  .priceW = "200", .noteJ = "深夜割引", .remark = "備考文"};
// The second row carries a quote inside a value, a negative price and empty optional fields.
const Row kCsvRow2{.car = "品川500あ1", .card = "12345", .date = "2024/03/06", .time = "23:59",
                   .in = "A\"B", .out = "C", .price = "-50", .carType = "", .typeName = "",
                   .note = "", .ndate = "", .ntime = "", .priceB = "0", .priceW = "0",
                   .noteJ = "", .remark = ""};

TEST_F(FetchCsvTest, NormalLayoutBytes)
{
    ASSERT_TRUE(WriteFetchCsv(path(), Rows({kCsvRow, kCsvRow2}), false, false, false));
    // A header line comes first, every value is quoted and followed by a comma, and lines end with
    // CR LF. The quote inside "A\"B" is written as "~".
    const QByteArray expected = SjisEncode(U(
        "\"車両№\",\"ETCｶｰﾄﾞ№\",\"日付\",\"時分\",\"利用IC(自)\",\"利用IC(至)\",\"金額\",\"車種ｺｰﾄﾞ\",\"車種名\",\"備考\",\r\n"
        "\"1234\",\"1234567890123456\",\"2024/03/05\",\"10:05\",\"東京\",\"横浜町田\",\"1000\",\"1\",\"普通車\",\"\",\r\n"
        "\"品川500あ1\",\"12345\",\"2024/03/06\",\"23:59\",\"A~B\",\"C\",\"-50\",\"\",\"\",\"\",\r\n"));
    EXPECT_EQ(written(), expected);
    // Windows-31J, not UTF-8: "車両№" is 8E D4 97 BC 87 82.
    EXPECT_TRUE(written().startsWith(QByteArray("\"\x8e\xd4\x97\xbc\x87\x82\",")));
}

TEST_F(FetchCsvTest, ExtendedLayoutBytes)
{
    // The entry toll gate stands between the entry time and the exit date;
    // the remark is never written.
    ASSERT_TRUE(WriteFetchCsv(path(), Rows({kCsvRow, kCsvRow2}), true, false, false));
    // The entry date and time come from ndate and ntime, and the prices run priceB, priceW, then
    // price. The second row's empty entry fields stay empty.
    const QByteArray expected = SjisEncode(U(
        "\"車両№\",\"ETCｶｰﾄﾞ№\",\"日付(自)\",\"時分(自)\",\"利用IC(自)\",\"日付(至)\",\"時分(至)\",\"利用IC(至)\","
        "\"割引前料金\",\"ETC割引額\",\"通行料金\",\"車種ｺｰﾄﾞ\",\"車種名\",\"備考\",\"備考(解説)\",\r\n"
        "\"1234\",\"1234567890123456\",\"2024/03/05\",\" 9:30\",\"東京\",\"2024/03/05\",\"10:05\",\"横浜町田\","
        "\"1200\",\"200\",\"1000\",\"1\",\"普通車\",\"\",\"深夜割引\",\r\n"
        "\"品川500あ1\",\"12345\",\"\",\"\",\"A~B\",\"2024/03/06\",\"23:59\",\"C\","
        "\"0\",\"0\",\"-50\",\"\",\"\",\"\",\"\",\r\n"));
    EXPECT_EQ(written(), expected);
}

TEST_F(FetchCsvTest, HyphenOptionsInBothLayouts)
{
    const FetchedUsageRows rows = Rows({kCsvRow, kCsvRow2});
    // The second row's vehicle and card are not of a form that gets hyphens, so they come out
    // unchanged under every option.
    struct Case { bool extended, car, card; const char* first; const char* second; } cases[] = {
        {false, true, false, "\"12-34\",\"1234567890123456\",", "\"品川500あ1\",\"12345\","},
        {false, false, true, "\"1234\",\"123456-7890-12345-6\",", "\"品川500あ1\",\"12345\","},
        {true, true, true, "\"12-34\",\"123456-7890-12345-6\",", "\"品川500あ1\",\"12345\","},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteFetchCsv(path(), rows, c.extended, c.car, c.card));
        const QStringList lines = SjisFileToLines(written());
        ASSERT_EQ(lines.size(), 3);
        EXPECT_TRUE(lines[1].startsWith(U(c.first))) << lines[1].toStdString();
        EXPECT_TRUE(lines[2].startsWith(U(c.second))) << lines[2].toStdString();
        // Each value is followed by a comma, so a line has 10 commas in the normal layout and 15
        // in the extended one.
        EXPECT_EQ(lines[1].count(','), c.extended ? 15 : 10);
    }
}

// Only 3- and 4-character vehicle numbers are split before their last two characters ("品川12"
// becomes "品川-12"). Cards are cut after 6, 10 and 15 characters, so 6 characters or fewer stay
// whole.
TEST(FetchCsvHyphens, VehicleAndCardForms)
{
    struct Case { const char* in; const char* out; } cars[] = {
        {"", ""}, {"1", "1"}, {"12", "12"}, {"123", "1-23"}, {"1234", "12-34"},
        {"12345", "12345"}, {"あいう", "あ-いう"}, {"品川12", "品川-12"},
    };
    for (const Case& c : cars)
        EXPECT_EQ(HyphenateVehicle(U(c.in)), U(c.out)) << c.in;

    struct Case cards[] = {
        {"", ""}, {"123456", "123456"}, {"1234567", "123456-7"},
        {"1234567890", "123456-7890"}, {"12345678901", "123456-7890-1"},
        {"123456789012345", "123456-7890-12345"}, {"1234567890123456", "123456-7890-12345-6"},
        {"12345678901234567", "123456-7890-12345-67"},
    };
    for (const Case& c : cards)
        EXPECT_EQ(HyphenateCard(U(c.in)), U(c.out)) << c.in;
}

TEST_F(FetchCsvTest, NoRowsWritesNothing)
{
    // With no rows, the call returns false and does not even create the file.
    EXPECT_FALSE(WriteFetchCsv(path(), {}, false, true, true));
    EXPECT_FALSE(QFile::exists(path()));
}

// A longer old file must be replaced, not overwritten in place; any 'x' left over would show a
// tail of the old 4000 bytes.
TEST_F(FetchCsvTest, ExistingFileIsReplacedWhole)
{
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4000, 'x'));
    }
    ASSERT_TRUE(WriteFetchCsv(path(), Rows({kCsvRow}), false, false, false));
    EXPECT_EQ(SjisFileToLines(written()).size(), 2);
    EXPECT_FALSE(written().contains('x'));
}

TEST_F(FetchCsvTest, RowsWithFewValuesGiveEmptyValues)
{
    FetchedUsageRow short1, short2;
    short1.vehicleNo = "9";
    short1.cardNo = "8";
    short2.vehicleNo = "plain";
    short2.cardNo = "text";
    // Only the vehicle and card are set, so the 15-column extended layout gives 13 empty values.
    // The hyphen options leave "9", "8", "plain" and "text" unchanged, and the default row gives
    // empty values throughout.
    ASSERT_TRUE(WriteFetchCsv(path(), {short1, {}, short2}, true, true, true));
    const QStringList lines = SjisFileToLines(written());
    ASSERT_EQ(lines.size(), 4);
    const QString empty13 = QString("\"\",").repeated(13);
    EXPECT_EQ(lines[1], "\"9\",\"8\"," + empty13);
    EXPECT_EQ(lines[2], "\"\",\"\"," + empty13);
    EXPECT_EQ(lines[3], "\"plain\",\"text\"," + empty13);
}

TEST_F(FetchCsvTest, UnwritablePathThrowsAndLeavesNoFile)
{
    const QString missingFolder = dir.path() + "/no/such/folder/TOLVEX.CSV";
    const QString aFolder = dir.path() + "/TOLVEX.CSV";
    ASSERT_TRUE(QDir().mkpath(aFolder));
    // A missing folder fails with ENOENT, and a directory in place of the file fails with EISDIR.
    // The message joins the fixed text, the path and the system's reason with CR.
    for (const auto& [p, reason] : {std::pair{missingFolder, ENOENT}, {aFolder, EISDIR}}) {
        try {
            WriteFetchCsv(p, Rows({kCsvRow}), false, false, false);
            ADD_FAILURE() << "no error for " << p.toStdString();
        } catch (const TvError& e) {
            // The program's words, the file and the system's reason.
            EXPECT_EQ(e.message(), U("CSVﾌｧｲﾙを作成できませんでした。\r") + p + U("\r") + SystemErrorText(reason));
        }
    }
    EXPECT_FALSE(QFile::exists(missingFolder));
    EXPECT_TRUE(QFileInfo(aFolder).isDir());
    // The directory that stands in the way must survive, and no file of any name may be left
    // behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

} // namespace
