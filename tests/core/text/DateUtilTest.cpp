/*
 * Tests helpers that map QDate and QDateTime to a day count from 30 December 1899, with the time
 * of day as the fraction. The same helpers pack dates as yyyymmdd integers, add, compare and
 * format dates, and normalise typed date and time text. Clock::Fixed pins the current moment while
 * the object lives, so today-based results are fixed. Bad integers raise ConversionError, while
 * the text normalisers return false and leave E in the text.
 */
#include "core/base/Clock.h"
#include "core/text/DateUtil.h"
#include "core/text/Mask.h"
#include "core/base/Errors.h"

#include "support/TestUtil.h"
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// A local date and time, midnight by default, as its day-count value, so the DateDiffDays cases
// can be written as calendar dates.
DateTimeValue DT(int y, int m, int d, int h = 0, int mi = 0)
{
    return ToDateTime(QDateTime(QDate(y, m, d), QTime(h, mi)));
}

} // namespace

// Each case is checked both ways: the number from the moment, and the moment and date from the
// number. Example: 15 March 2024 is 45366 days after 30 December 1899, and 06:00 adds 6/24 = 0.25.
TEST(DateUtil, DateTimeValuesCountDaysFrom1899WithTheTimeAsFraction)
{
    // 29 December 1899 at 06:00 is day -1 plus 0.25, giving -(1 + 0.25) = -1.25 rather than -1 +
    // 0.25.
    struct Case { QDateTime t; double value; } cases[] = {
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0.0},
        {QDateTime(QDate(2024, 3, 15), QTime(0, 0)), 45366.0},
        {QDateTime(QDate(2024, 3, 15), QTime(6, 0)), 45366.25},
        {QDateTime(QDate(1899, 12, 30), QTime(18, 0)), 0.75},
        // Before the epoch the day is truncated toward zero and the
        // fraction's magnitude is still the time of day.
        {QDateTime(QDate(1899, 12, 29), QTime(6, 0)), -1.25},
        {QDateTime(QDate(1899, 12, 29), QTime(0, 0)), -1.0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(ToDateTime(c.t), c.value) << c.t.toString().toStdString();
        EXPECT_EQ(FromDateTime(c.value), c.t) << c.value;
        EXPECT_EQ(DateOf(c.value), c.t.date()) << c.value;
    }
    EXPECT_DOUBLE_EQ(ToDateTime(QDate(2024, 3, 15)), 45366.0);
    // A value a hair below midnight is the next day's midnight, not 23:59:59.
    EXPECT_EQ(FromDateTime(45366.0 - 1e-12), QDateTime(QDate(2024, 3, 15), QTime(0, 0)));
    EXPECT_FALSE(FromDateTime(std::numeric_limits<double>::quiet_NaN()).isValid());
    EXPECT_FALSE(DateOf(1e9).isValid());

    // While f lives the clock reads 18:00 on 10 January 2026, so NowDateTime is that day's value
    // plus 18/24 = 0.75.
    Clock::Fixed f(QDateTime(QDate(2026, 1, 10), QTime(18, 0)));
    EXPECT_DOUBLE_EQ(NowDateTime(), ToDateTime(QDate(2026, 1, 10)) + 0.75);
}

TEST(DateUtil, YmdIntegersAndDates)
{
    // DateToYmd keeps only the day: 45366.99 is still 15 March 2024 and -1.25 is 29 December 1899,
    // while NaN gives 0.
    struct Case { double value; int ymd; } toYmd[] = {
        {45366.99, 20240315},
        {-1.25, 18991229},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : toYmd)
        EXPECT_EQ(DateToYmd(c.value), c.ymd) << c.value;
    EXPECT_EQ(DateToYmd(QDate(2024, 3, 15)), 20240315);
    EXPECT_EQ(DateToYmd(QDate()), 0);

    EXPECT_DOUBLE_EQ(YmdToDate(20240315), 45366.0);
    EXPECT_EQ(DateOf(YmdToDate(20240229)), QDate(2024, 2, 29));
    // The integer need not have eight digits: 10101 is year 1, month 01, day 01.
    EXPECT_EQ(DateOf(YmdToDate(10101)), QDate(1, 1, 1));

    // The message quotes the integer split as yyyy/mm/dd and keeps a minus sign; for 0 it quotes
    // nothing.
    struct Bad { int ymd; const char* message; } bad[] = {
        {0, "'' は日付ではありません"},
        {20240230, "'2024/02/30' は日付ではありません"},
        {20241301, "'2024/13/01' は日付ではありません"},
        {-20240315, "'-2024/03/15' は日付ではありません"},
        {99999999, "'9999/99/99' は日付ではありません"},
    };
    for (const auto& c : bad) {
        try {
            YmdToDate(c.ymd);
            ADD_FAILURE() << c.ymd << " read as a date";
        } catch (const ConversionError& e) {
            EXPECT_EQ(e.message(), U(c.message));
        }
    }

    // YmdToStr does not raise here: 0 and the invalid integers give empty text.
    struct Str { int ymd; const char* text; } str[] = {
        {20240315, "2024/03/15"},
        {0, ""},
        {90000000, ""},
        {20240230, ""},
        {-20240315, ""},
    };
    for (const auto& c : str)
        EXPECT_EQ(YmdToStr(c.ymd), U(c.text)) << c.ymd;
}

TEST(DateUtil, YmdMonthEnd)
{
    // The format sets the shape of the result. With yyyymm the month end comes back as six digits,
    // and a format with separators gives 0.
    struct Case { int ymd; const char* fmt; int out; } cases[] = {
        {20240215, "yyyymmdd", 20240229},
        {202402, "yyyymmdd", 20240229},   // six digits: first day of the month
        {20230215, "yyyymmdd", 20230228},
        {20241201, "yyyymmdd", 20241231},
        {20241315, "yyyymmdd", 20241231}, // month 13 or more: 31 December
        {0, "yyyymmdd", 0},
        {20240100, "yyyymmdd", 20240100}, // a part 0: unchanged
        {2024, "yyyymmdd", 2024},
        {20240215, "yyyymm", 202402},
        {20240215, "yyyy/mm/dd", 0},      // formatted text is not an integer
    };
    for (const auto& c : cases)
        EXPECT_EQ(YmdMonthEnd(c.ymd, U(c.fmt)), c.out) << c.ymd << " " << c.fmt;
    EXPECT_EQ(YmdMonthEnd(202402), 20240229);
}

TEST(DateUtil, DateAddYmdClampsDaysAndDropsTheTime)
{
    struct Case { QDate from; int y, m, d; QDate to; } cases[] = {
        {QDate(2024, 2, 29), -1, 0, 0, QDate(2023, 2, 28)},
        {QDate(2023, 3, 31), 0, -1, 0, QDate(2023, 2, 28)},
        {QDate(2024, 3, 31), 0, -1, 0, QDate(2024, 2, 29)},
        {QDate(2023, 5, 31), 0, -1, 0, QDate(2023, 4, 30)},
        {QDate(2024, 3, 31), 0, 0, -31, QDate(2024, 2, 29)},
        {QDate(2026, 1, 10), 0, -14, 0, QDate(2024, 11, 10)},
        {QDate(2026, 1, 10), -1, -6, 0, QDate(2024, 7, 10)},
        {QDate(2026, 1, 31), 0, -3, 0, QDate(2025, 10, 31)},
    };
    for (const auto& c : cases) {
        // Adding 0.75 puts each start at 18:00, and comparing with midnight values shows the time
        // is dropped. Days past the target month's end are clamped, so 31 March minus one month is
        // 28 February in 2023 and 29 February in 2024.
        const DateTimeValue r = DateAddYmd(c.y, c.m, c.d, ToDateTime(c.from) + 0.75);
        EXPECT_DOUBLE_EQ(r, ToDateTime(c.to)) << c.from.toString().toStdString();
    }

    // Results before year 1 or after year 9999 raise ConversionError with one fixed message.
    struct Bad { QDate from; int y, m; } bad[] = {
        {QDate(1, 6, 1), -1, 0},
        {QDate(9999, 1, 1), 1, 0},
        {QDate(1, 1, 15), 0, -1}, // the month step leaves year 1 too
    };
    for (const auto& c : bad) {
        try {
            DateAddYmd(c.y, c.m, 0, ToDateTime(c.from));
            ADD_FAILURE() << c.from.toString().toStdString();
        } catch (const ConversionError& e) {
            EXPECT_EQ(e.message(), U("日付に変換できない値が渡されました"));
        }
    }
}

TEST(DateUtil, DateDiffDaysCountsCalendarDays)
{
    // DateDiffDays counts calendar days, not elapsed time, and each case is also checked with the
    // arguments swapped. From 23:00 to 01:00 the next day is 1. From noon on 28 February 2024 to
    // 11:00 on 1 March is 2, because 29 February lies between.
    struct Case { DateTimeValue a, b; int days; } cases[] = {
        {DT(2024, 3, 1), DT(2024, 3, 15), 14},
        {DT(2024, 3, 1, 23), DT(2024, 3, 2, 1), 1},  // two hours, but a day apart
        {DT(2024, 3, 1, 8), DT(2024, 3, 1, 20), 0},  // same day
        {DT(2024, 2, 28, 12), DT(2024, 3, 1, 11), 2},
        {-1.25, 0.5, 1},                             // 29 and 30 December 1899
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DateDiffDays(c.a, c.b), c.days) << c.a << " " << c.b;
        EXPECT_EQ(DateDiffDays(c.b, c.a), c.days) << c.b << " " << c.a;
    }
}

TEST(DateUtil, PartsAndToday)
{
    EXPECT_EQ(DateYear(DT(2024, 3, 15, 23, 59)), 2024);
    EXPECT_EQ(DateDay(DT(2024, 3, 15, 23, 59)), 15);
    Clock::Fixed f(QDate(2026, 1, 10));
    EXPECT_EQ(TodayYear(), 2026);
    EXPECT_EQ(TodayDay(), 10);
}

TEST(DateUtil, FormatDatePicture)
{
    // Runs of Y, M and D in either case are replaced and other characters are copied. One or two Y
    // give two year digits and three or more give four; one M or D gives no padding, two or more
    // give two digits. So YMMD for 5 March 2024 is 24, 03, 5.
    struct Case { QDate d; const char* pic; const char* out; } cases[] = {
        {QDate(2024, 3, 5), "YYYY/MM/DD", "2024/03/05"},
        {QDate(2024, 3, 5), "yyyy/mm/dd", "2024/03/05"},
        {QDate(2024, 3, 5), "Y-M-D", "24-3-5"},
        {QDate(2024, 3, 5), "yY", "24"},       // one run, either case
        {QDate(2024, 3, 5), "YYY", "2024"},
        {QDate(2024, 3, 5), "YMMD", "24035"},
        {QDate(24, 11, 25), "YYYY.MM.DD", "0024.11.25"},
        {QDate(2024, 3, 15), "YYYY年 M月 D日", "2024年 3月 15日"},
        {QDate(2024, 3, 15), "MMM", "03"},     // longer runs: two digits
        {QDate(2024, 3, 15), "", ""},
        {QDate(), "YYYY", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDatePicture(c.d, U(c.pic)), U(c.out)) << c.pic;
}

TEST(DateUtil, NormalizeDateInput)
{
    Clock::Fixed f(QDate(2026, 1, 10));
    // The byte length after blanks are stripped decides how the input is read, so 2024/3/5 passes
    // and 24/3/15 fails. Six digits are yymmdd. Shorter forms take the missing year and month from
    // today, and a month without a year goes into the window from three months back to eight
    // months on. A part of 00 takes today's value. Years more than 100 from the current one fail.
    struct Case { const char* in; const char* out; } cases[] = {
        // Everyday forms.
        {"2024/3/5", "2024/03/05"},
        {"20240315", "2024/03/15"},
        {"240315", "2024/03/15"},
        {"990315", "1999/03/15"},
        {"24/03/15", "2024/03/15"},
        {"3/5", "2026/03/05"},
        {"12/25", "2025/12/25"},   // within the three months before January
        {"15", "2026/01/15"},
        {"2024/10/05", "2024/10/05"}, // ten bytes: only its digits are used
        {"24/3/15", "E"},          // seven bytes: 24315 is year 0002, month 43
        {"2024-03-15", "E"},
        {"2024/2/30", "E"},
        {"1.15", "E"},
        // Edge cases.
        {"Mon", "E"},
        {"3/5 Fri", "E"},
        {"   ", "E"},
        {"", "E"},
        {"//", "E"},
        {"2024/02/29", "2024/02/29"},
        {"2023/02/29", "E"},
        {"1899/01/01", "E"},       // more than 100 years back
        {"1926/01/01", "1926/01/01"},
        {"1925/12/31", "E"},
        {"2126/12/31", "2126/12/31"},
        {"2127/01/01", "E"},
        // Century window: below "40" is 20xx.
        {"390315", "2039/03/15"},
        {"400315", "1940/03/15"},
        // Month window: three months back to eight months on.
        {"10/1", "2025/10/01"},    // k = -3
        {"9/30", "2026/09/30"},    // k = 8; September 2025 (k = -4) is outside
        {"1/31", "2026/01/31"},    // the current month
        {"000315", "2026/03/15"},
        {"13/01", "E"},            // no candidate: year stays 0000
        // Day and month 00 are today's.
        {"0", "2026/01/10"},
        {"202403", "E"},          // 00202403: year 2020, month 24
        {"20240300", "2024/03/10"},
        {" 2024 / 3 / 5 ", "2024/03/05"}, // blanks removed before measuring
        {"2024/+3/5", "E"},        // parts must be digits
        {"2024/3", "E"},           // six bytes: digits 20243 -> day 43
    };
    for (const auto& c : cases) {
        QString s = U(c.in);
        const bool ok = NormalizeDateInput(s);
        EXPECT_EQ(s, U(c.out)) << "input: " << c.in;
        EXPECT_EQ(ok, s != U("E")) << "input: " << c.in;
    }
}

TEST(DateUtil, NormalizeDateInputWindowFollowsTheClock)
{
    // With the clock at 20 November 2025 the window runs from August 2025 to July 2026, so 2/1
    // lands in 2026 while 8/1 stays in 2025.
    Clock::Fixed f(QDate(2025, 11, 20));
    struct Case { const char* in; const char* out; } cases[] = {
        {"2/1", "2026/02/01"},  // November + 3
        {"8/1", "2025/08/01"},  // November - 3
        {"7/1", "2026/07/01"},  // November + 8
        {"11/5", "2025/11/05"},
        {"0", "2025/11/20"},
    };
    for (const auto& c : cases) {
        QString s = U(c.in);
        NormalizeDateInput(s);
        EXPECT_EQ(s, U(c.out)) << "input: " << c.in;
    }
}

TEST(DateUtil, NormalizeTimeInput)
{
    // Accepted times become h:mm with the hour right-aligned in two characters. Bare digits are
    // read as hmm or hhmm, so 5 is 0:05 and 930 is 9:30. Empty text stays empty and passes.
    // Minutes over 59 fail below hour 24, and hours over 24 fail.
    struct Case { const char* in; const char* out; } cases[] = {
        {"", ""},
        {"1234", "12:34"},
        {"12:34", "12:34"},
        {"930", " 9:30"},
        {"09:30", " 9:30"},
        {"5", " 0:05"},
        {"2500", "E"},
        {"9.30", "E"},
        {"2400", "24:00"},
        {"24:59", "24:59"},     // hour 24 takes any minute
        {"0000", " 0:00"},
        {"123456", "E"},        // 3456
        {"1260", "E"},
        {"abc", "E"},
        {" ", "E"},
    };
    for (const auto& c : cases) {
        QString s = U(c.in);
        const bool ok = NormalizeTimeInput(s);
        EXPECT_EQ(s, U(c.out)) << "input: " << c.in;
        EXPECT_EQ(ok, s != U("E")) << "input: " << c.in;
    }
}
