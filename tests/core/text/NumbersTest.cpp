/*
 * Tests text-to-number conversion with a fallback default, float-to-integer truncation that throws
 * beyond the 32-bit range, and pi cut to a given count of decimals.
 */
#include "core/base/Errors.h"
#include "core/text/Numbers.h"

#include "support/TestUtil.h"
#include <gtest/gtest.h>

TEST(Numbers, FloatsAndIntegers)
{
    struct Case { const char* s; double def; double out; } cases[] = {
        {"  ", 7, 7}, {"abc", 7, 7}, {"1,234.5", 0, 1234.5}, {"12円", 0, 12},
        {" -3.5e2 ", 0, -350}, {"1.2.3", 9, 9}, {".5", 0, 0.5},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(StrToFloatDefEx(U(c.s), c.def), c.out) << c.s;

    // Truncates toward zero, so -3.9 gives -3.
    EXPECT_EQ(FloatToIntText(-3.9), -3);
    EXPECT_EQ(FloatToIntText(2147483647.0), 2147483647);
    EXPECT_THROW(FloatToIntText(3e9), ConversionError);
    try {
        FloatToIntText(1e10);
    } catch (const ConversionError& e) {
        EXPECT_TRUE(e.message().endsWith(U("' は整数ではありません")));
    }
    // The digits are cut, not rounded, so ten decimals end in 5.
    EXPECT_DOUBLE_EQ(PiValue(10), 3.1415926535);
    EXPECT_DOUBLE_EQ(PiValue(0), 3.0);
    EXPECT_DOUBLE_EQ(PiValue(99), 3.14159265358979323846);
}
