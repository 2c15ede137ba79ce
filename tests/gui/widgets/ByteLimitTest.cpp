/*
 * Checks that an edit given a Windows-31J byte limit keeps inserted text only up to the whole
 * characters that fit. It covers both programmatic inserts at any cursor position and real key
 * presses. Kanji and full-width characters count two bytes, while ASCII and half-width katakana
 * count one. A character that would cross the limit is dropped, not split, and existing text after
 * the cursor is kept.
 */
#include "gui/widgets/ByteLimit.h"

#include "support/TestUtil.h"
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

// Typing and pasting into edits limited in Windows-31J bytes.
TEST(ByteLimit, TypedAndPastedTextIsCutAtWholeCharacters)
{
    // One insertion: the edit starts with before, the cursor is placed, then typed is inserted.
    // With AB and the cursor at 1, two of eight bytes are used and six remain, so only three of
    // the four kanji go in, between A and B.
    struct Case {
        const char* name;
        int limit;
        const char* before;   // text already there
        int cursor;           // where the cursor stands (-1: at the end)
        const char* typed;    // inserted at the cursor
        const char* expected;
    };
    const Case cases[] = {
        {"eight bytes hold four kanji", 8, "", -1, "振分区分名称", "振分区分"},
        {"half-width katakana count one", 8, "", -1, "ﾄﾞﾗｲﾊﾞｰｱｲｳ", "ﾄﾞﾗｲﾊﾞｰｱ"},
        {"mixed, no half character", 8, "", -1, "AB東京CD", "AB東京CD"},
        {"a kanji that would need nine", 8, "ABCDEFG", -1, "東", "ABCDEFG"},
        {"thirty bytes of an address", 30, "", -1,
         "東京都千代田区丸の内一丁目一番一号ビル", "東京都千代田区丸の内一丁目一番"},
        {"thirty ASCII bytes", 30, "", -1, "123456789012345678901234567890XYZ",
         "123456789012345678901234567890"},
        {"inserted in the middle keeps the end", 8, "AB", 1, "東京都府", "A東京都B"},
        {"no room left refuses the typing", 8, "東京都府", 2, "A", "東京都府"},
        {"vehicle number of four bytes", 4, "", -1, "12345", "1234"},
        {"full-width digits take two bytes", 4, "", -1, "１２３", "１２"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QLineEdit e;
        LimitSjisBytes(&e, c.limit);
        e.setText(U(c.before));
        e.setCursorPosition(c.cursor < 0 ? int(e.text().size()) : c.cursor);
        e.insert(U(c.typed));
        EXPECT_EQ(e.text(), U(c.expected));
    }
}

TEST(ByteLimit, KeyboardTypingStopsAtTheLimit)
{
    QLineEdit e;
    LimitSjisBytes(&e, 8);
    e.show();
    // keyClicks sends ten separate key events, so the limit applies per keystroke and the last two
    // are refused.
    QTest::keyClicks(&e, U("ABCDEFGHIJ"));
    EXPECT_EQ(e.text(), U("ABCDEFGH"));
}
