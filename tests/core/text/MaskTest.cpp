/*
 * Tests FormatByMask and FormatFloatByMask, whose layout depends on the mask. An empty mask gives
 * plain numbers, & starts an amount mask with digit counts and flag letters, Y/M/D pictures take
 * yyyymmdd integers, TIME takes minutes, RZ or RB take a width, and # or 0 make number pictures.
 * Values too wide for their field give a row of asterisks of the field's width.
 * FormatNumberPicture, FloatToGeneralText and MinutesToHMM are also tested directly.
 */
#include "core/base/Errors.h"
#include "core/text/Mask.h"
#include "core/text/Sjis.h"

#include "support/TestUtil.h"
#include <gtest/gtest.h>
#include <limits>

namespace {

// Text right-aligned with blanks to Width characters.
QString R(const char* s, int width)
{
    const QString t = U(s);
    return QString(width - t.size(), u' ') + t;
}

QString Stars(int n) { return QString(n, u'*'); }

} // namespace

TEST(Mask, FormatByMask)
{
    // After & come two digits of integer places and two of decimal places, and C adds a comma per
    // three integer digits. So &0900C is 9 + 2 = 11 wide, &0902C is 14 with a point and two
    // decimals, and &0600C is 6 + 1 = 7. A minus sign needs a place too, so -99999 fits in 7 but
    // -100000 does not. Without Z a zero value is all blanks, and P drops the sign.
    struct Case { const char* mask; qint32 value; QString out; } cases[] = {
        // Plain.
        {"", 42, U("42")},
        {"", -7, U("-7")},
        // Amount masks.
        {"&0900CZ", 1234567, R("1,234,567", 11)},
        {"&0900CZ", 0, R("0", 11)},
        {"&0900CZ", -1500, R("-1,500", 11)},
        {"&0900CZ", 1234567890, Stars(11)},   // never a shortened number
        {"&0900C", 0, R("", 11)},
        {"&0900C", 5, R("5", 11)},            // non-zero values get Z
        {"&0900CZ\\", 1500, R("\\1,500", 12)},
        {"&0900CZ@\\", 1500, R("@\\1,500", 13)},
        {"&0900CZ円", 1500, R("1,500円", 12)}, // 13 bytes: 円 is two
        {"&0900CZP", -1500, R("1,500", 11)},
        {"&0900CT", 0, U("")},
        {"&0900CZT", 5, R("5", 11)},      // T trims only trailing blanks
        {"&1000CZ", 0, R("0", 13)},
        {"&0600CZ", 999999, U("999,999")},
        {"&0600CZ", 1000000, Stars(7)},
        {"&0600CZ", -99999, U("-99,999")},
        {"&0600CZ", -100000, Stars(7)},       // the sign does not fit either
        {"&1000Z", 1234567, R("1234567", 10)},
        {"&xx00Z", 123, R("123", 9)},         // II not a number: 9
        {"&0902CZ", 1234, R("1,234.00", 14)},
        {"&0000Z", 0, U("0")},
        {"&0000", 0, U("")},
        {"&0000Z", 12, U("*")},
        {"&0900cz", 1234, R("1,234", 11)},    // flags in either case
        // Date pictures.
        {"YY/MM/DD", 20240315, U("24/03/15")},
        {"M/DD", 20240315, U("3/15")},
        {"YYYY年 M月 D日", 20240315, U("2024年 3月 15日")},
        {"yyyy/mm/dd", 20240315, U("2024/03/15")},
        {"YY/MM/DD", 0, U("")},
        {"M/DD", 0, U("")},
        {"YYYY年 M月 D日", 0, U("")},
        {"YY/MM/DD", 90000000, U("")},
        {"YY/MM/DD", 20240230, U("")},
        {"YY/MM/DD", -20240315, U("")},
        // Minutes.
        {"TIME", 0, U("")},
        {"time", 0, U("")},
        {"TIME", 125, U("2:05")},
        {"[TIME]", 0, U("0:00")},
        {"TIME", -125, U("-2:05")},
        // Zero- and blank-filled.
        {"RZ5", 42, U("00042")},
        {"RB5", 42, U("   42")},
        {"RZ5", 123456, Stars(5)},
        {"RB3", 1234, Stars(3)},
        {"RZ5", 12345, U("12345")},
        {"RZ", 42, U("42")},                  // no width
        // Number pictures.
        {"####/##", 202403, U("2024/03")},
        {"##,###", 1234, U(" 1,234")},
        {"##,###", 0, R("", 6)},
        {"##,###", 123456, Stars(6)},
        {"##0", -123, Stars(3)},
        {"#x#", 12, U("1X2")},                // literals copied, upper-cased
    };
    // Date pictures give empty text for 0 and invalid dates rather than raising. TIME shows
    // minutes as h:mm with zero empty, while [TIME] shows zero as 0:00. A number picture is as
    // wide as itself, so ##0 cannot hold -123 with its sign.
    for (const auto& c : cases)
        EXPECT_EQ(FormatByMask(U(c.mask), c.value), c.out) << c.mask << " " << c.value;
}

TEST(Mask, ExtraWidthWidensNumberAndAmountFields)
{
    // The third argument widens amount and number-picture fields. &0600CZ plus 2 is 9 characters
    // and holds 1,000,000, while plus 1 is 8 and overflows. RZ5 keeps its width of 5.
    EXPECT_EQ(FormatByMask(U("&0900CZ"), 5, 2), R("5", 13));
    EXPECT_EQ(FormatByMask(U("##,###"), 1234, 1), U("  1,234"));
    EXPECT_EQ(FormatByMask(U("&0600CZ"), 1000000, 2), U("1,000,000"));
    EXPECT_EQ(FormatByMask(U("&0600CZ"), 1000000, 1), Stars(8));
    EXPECT_EQ(FormatByMask(U("RZ5"), 42, 3), U("00042"));
}

TEST(Mask, AmountFieldsCountWindows31JBytes)
{
    // Bytes are counted in Windows-31J, where 円 takes two, so the 12-character result is 13 bytes.
    // The overflow row fills the same 13 bytes.
    const QString t = FormatByMask(U("&0900CZ円"), 1500);
    EXPECT_EQ(SjisByteLen(t), 13);
    EXPECT_EQ(SjisByteLen(FormatByMask(U("&0900CZ円"), 1234567890)), 13);
}

TEST(Mask, FormatFloatByMask)
{
    // With decimals the value is first rounded to three decimals and then cut, so 2.9996 becomes
    // 3.000 and shows 3.00, while 2.999 shows 2.99. L blanks the decimal part, point included,
    // when the cut fraction is zero. N blanks trailing zero decimals, and the point when none
    // remain.
    struct Case { const char* mask; double value; QString out; } cases[] = {
        // Amount masks with decimals cut, not rounded.
        {"&0902CZ", 1234.567, R("1,234.56", 14)},
        {"&0902CZ", 2.999, R("2.99", 14)},
        {"&0902CZ", 2.9996, R("3.00", 14)},   // rounded at three decimals first
        {"&0902CZ", -1.237, R("-1.23", 14)},
        {"&0902CZ", 0.1 + 0.2, R("0.30", 14)},
        {"&0902CZ", 1e20, Stars(14)},
        {"&0902C", 0, R("", 14)},
        {"&0902CZP", -1.237, R("1.23", 14)},
        {"&0902CZP", -0.001, R("0.00", 14)},
        {"&0902CZL", 1234, R("1,234   ", 14)},
        {"&0902CZL", 1234.5, R("1,234.50", 14)},
        {"&0902CZL", 1234.001, R("1,234   ", 14)}, // no fraction once cut
        {"&0902CZN", 12.5, R("12.5 ", 14)},
        {"&0902CZNT", 12.5, R("12.5", 13)},
        {"&0902CZN", 12, R("12   ", 14)},
        {"&0902CZN", 100.5, R("100.5 ", 14)},
        {"&0902CZ円", 5.5, R("5.50円", 15)},
        // Amount masks without decimals round half away from zero.
        {"&0900CZ", 1234.5, R("1,235", 11)},
        {"&0900CZ", -2.5, R("-3", 11)},
        {"&0900CZ", 0.4, R("0", 11)},
        {"&0900CZ", 1234567890.0, Stars(11)},
        // Number pictures round the decimal form.
        {"#,##0.00", 1234.565, U("1,234.57")},
        {"0.00", 2.675, U("2.68")},
        {"###", 1234.0, Stars(3)},
        // Plain, RZ and RB use the general decimal text.
        {"", 1234.5, U("1234.5")},
        {"", 0.1 + 0.2, U("0.3")},
        {"RZ8", 12.5, U("000012.5")},
        {"RB6", 12.5, U("  12.5")},
        {"RZ3", 12.5, Stars(3)},
        // Dates and minutes first round to an integer.
        {"YYYY/MM/DD", 20240315.4, U("2024/03/15")},
        {"YYYY/MM/DD", 0, U("")},
        {"YYYY/MM/DD", 0.4, U("")},
        {"TIME", 125.5, U("2:06")},
        {"TIME", 0.3, U("")},
    };
    // Without decimals, amounts round half away from zero, so -2.5 gives -3. Number pictures round
    // the decimal form, so 2.675, stored just below itself in binary, still gives 2.68. Date and
    // TIME values round to an integer first: 0.4 becomes 0 and shows empty, and 125.5 becomes 126
    // and shows 2:06.
    for (const auto& c : cases)
        EXPECT_EQ(FormatFloatByMask(U(c.mask), c.value), c.out) << c.mask << " " << c.value;
}

TEST(Mask, FloatDatePictureRaisesForAnInvalidDate)
{
    // Unlike FormatByMask, the float path raises ConversionError for an invalid non-zero date,
    // using the same message as YmdToDate.
    struct Case { double value; const char* message; } cases[] = {
        {20240230, "'2024/02/30' は日付ではありません"},
        {99999999, "'9999/99/99' は日付ではありません"},
        {-20240315, "'-2024/03/15' は日付ではありません"},
    };
    for (const auto& c : cases) {
        try {
            FormatFloatByMask(U("YY/MM/DD"), c.value);
            ADD_FAILURE() << c.value;
        } catch (const ConversionError& e) {
            EXPECT_EQ(e.message(), U(c.message));
        }
    }
}

TEST(Mask, FormatNumberPicture)
{
    // # is an optional digit place, and 0 is a required one that also makes the places to its
    // right required. Digits beyond the picture go into the leftmost place. Zero with no required
    // place is empty, a rounded zero has no sign, and rounding carries, so 9999.995 gives
    // 10,000.00.
    struct Case { const char* pic; double value; const char* out; } cases[] = {
        {"####/##", 202403, "2024/03"},
        {"####/##/##", 20240315, "2024/03/15"},
        {"#年##月", 202403, "2024年03月"},
        {"####/##", 0, ""},          // zero without a required place
        {"#,###", 0, ""},
        {"#,##0", 0, "0"},
        {"#,##0", 1234567, "1,234,567"},
        {"#,##0", -1234567, "-1,234,567"},
        {"##", 12345, "12345"},      // excess digits to the leftmost place
        {"#,##0", 123456789, "123,456,789"},
        {"00000", 42, "00042"},
        {"#0#", 5, "05"},            // a "0" makes the places to its right required
        {"0.00", 2.675, "2.68"},     // half away from zero on the decimal form
        {"0.00", -2.675, "-2.68"},
        {"0", 0.5, "1"},
        {"0", -0.5, "-1"},
        {"0", -0.4, "0"},            // no sign on a rounded zero
        {"0.##", 1.5, "1.5"},
        {"0.##", 1, "1"},            // no point without decimals
        {"0.0#", 1, "1.0"},
        {"#.##", 0.25, ".25"},
        {".00", 12.5, "12.50"},
        {"0.0.0", 1.25, "1.25"},     // only the first "." is the point
        {"#,##0.00", 1e15, "1,000,000,000,000,000.00"},
        {"0", 123456789012345678.0, "123456789012345680"},
        {"#,##0.00", 9999.995, "10,000.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatNumberPicture(U(c.pic), c.value), U(c.out)) << c.pic << " " << c.value;
    EXPECT_EQ(FormatNumberPicture(U("0"), std::numeric_limits<double>::quiet_NaN()), U("NAN"));
    EXPECT_EQ(FormatNumberPicture(U("0"), -std::numeric_limits<double>::infinity()), U("-INF"));
}

TEST(Mask, FloatToGeneralText)
{
    // Up to 15 significant digits are kept, so 1/3 shows 15 threes and 1234567890123456 becomes
    // 1.23456789012346E15. Very large or small values switch to an E exponent without a plus sign
    // or leading zeros, and -0.0 shows as 0.
    struct Case { double value; const char* out; } cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {1234.5, "1234.5"},
        {-0.5, "-0.5"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3.0, "0.333333333333333"},
        {123456789012345.0, "123456789012345"},
        {1234567890123456.0, "1.23456789012346E15"},
        {1e20, "1E20"},
        {0.00001, "0.00001"},
        {1.5e-7, "1.5E-7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToGeneralText(c.value), U(c.out)) << c.value;
}

TEST(Mask, MinutesToHMM)
{
    // Hours do not wrap at 24, so 6000 is 100:00. The most negative int is 2147483648 minutes,
    // which is 35791394 hours (2147483640 minutes) plus 8 minutes, shown with its sign.
    struct Case { int minutes; bool showZero; const char* out; } cases[] = {
        {0, false, ""},
        {0, true, "0:00"},
        {605, false, "10:05"},
        {59, false, "0:59"},
        {6000, false, "100:00"},
        {-125, false, "-2:05"},
        {std::numeric_limits<int>::min(), false, "-35791394:08"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MinutesToHMM(c.minutes, c.showZero), U(c.out)) << c.minutes;
}
