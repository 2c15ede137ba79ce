/*
 * Checks that CalcColumnWidth turns a character count and a font size into the expected pixel
 * width, one case at a time.
 */
#include "gui/edit/EditColumnWidth.h"

#include <gtest/gtest.h>

TEST(EditColumnWidth, ColumnWidths)
{
    struct Case { int chars, size, px; } cases[] = {
        {3, 9, 29}, {4, 9, 37}, {5, 9, 37}, {10, 9, 71}, {15, 9, 100},
        {10, 12, 94}, {10, 14, 117}, {50, 8, 301}, {8, 16, 97},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CalcColumnWidth(c.chars, c.size), c.px) << c.chars << "," << c.size;
}
