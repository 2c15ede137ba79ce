/*
 * Checks that ZenToHan turns full-width letters, digits, symbols, the long vowel mark, yen sign,
 * middle dot and dashes into half-width forms but leaves kanji and kana unchanged.
 */
#include "core/text/HalfWidth.h"

#include "support/TestUtil.h"
#include <gtest/gtest.h>

TEST(HalfWidth, ZenToHan)
{
    struct Case { const char* s; const char* out; } cases[] = {
        {"ＡＢＣ－１２", "ABC-12"},
        {"ラーメン", "ラ-メン"},
        {"ｚ！？＃＄％＆（）［］＜＞／＊＋＝；：，．～＾”｜＿", "z!?#$%&()[]<>/*+=;:,.~^\"|_"},
        {"￥", "\\"},
        {"・", "･"},
        {"‐―", "--"},
        {"漢字かなｶﾅ", "漢字かなｶﾅ"},
        {"\r１", "\r1"},   // the character after a CR is converted too
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZenToHan(U(c.s)), U(c.out)) << c.s;
}
