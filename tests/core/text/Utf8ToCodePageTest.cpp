/*
 * Checks UTF-8 decoding into the program's code page: empty input, characters the code page lacks
 * turning into ?, text ending at a NUL, and a leading byte-order mark being dropped.
 */
#include "core/text/Utf8ToCodePage.h"

#include "support/TestUtil.h"
#include <gtest/gtest.h>

TEST(Utf8ToCodePage, Utf8Conversion)
{
    EXPECT_EQ(Utf8ToAnsiStr(QByteArray()), U(""));
    EXPECT_EQ(Utf8ToAnsiStr(U("東京IC①").toUtf8()), U("東京IC①"));
    EXPECT_EQ(Utf8ToAnsiStr(U("é😀x").toUtf8()), U("??x"));
    EXPECT_EQ(Utf8ToAnsiStr(QByteArray("ab\0cd", 5)), U("ab"));
    EXPECT_EQ(Utf8BomToAnsi(QByteArray("\xEF\xBB\xBF") + U("道").toUtf8()), U("道"));
    // No byte-order mark: nothing is dropped.
    EXPECT_EQ(Utf8BomToAnsi(U("abc道").toUtf8()), U("abc道"));
}
