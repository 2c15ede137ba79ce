/*
 * Checks that CheckColorName keeps colour names, $-prefixed hex and plain decimal text unchanged
 * but returns the given default for other or empty text, and that ParseColorName reads clRed.
 */
#include "core/text/ColourNames.h"

#include "support/TestUtil.h"
#include <gtest/gtest.h>

TEST(ColourNames, ColourNames)
{
    EXPECT_EQ(CheckColorName(U("clBlack"), U("clWindow")), U("clBlack"));
    EXPECT_EQ(CheckColorName(U("$00DBDBDB"), U("clWindow")), U("$00DBDBDB"));
    EXPECT_EQ(CheckColorName(U("12345"), U("clWindow")), U("12345"));
    EXPECT_EQ(CheckColorName(U("purple-ish"), U("clWindow")), U("clWindow"));
    EXPECT_EQ(CheckColorName(U(""), U("clWindow")), U("clWindow"));
    unsigned v = 0;
    ASSERT_TRUE(ParseColorName(U("clRed"), &v));
    EXPECT_EQ(v, 0x0000FFu);
}
