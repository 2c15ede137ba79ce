/*
 * Checks that KeyToIndex maps each listed Qt key to its fixed index, with F1 and F24 giving their
 * own numbers and an unlisted key such as A giving -1.
 */
#include "gui/reports/PreviewKeys.h"

#include <Qt>
#include <gtest/gtest.h>

TEST(PreviewKeys, KeyIndexes)
{
    struct Case { int key, index; } cases[] = {
        {Qt::Key_F1, 1}, {Qt::Key_F24, 24}, {Qt::Key_Escape, 50}, {Qt::Key_PageUp, 51},
        {Qt::Key_PageDown, 52}, {Qt::Key_Home, 53}, {Qt::Key_End, 54}, {Qt::Key_Shift, 60},
        {Qt::Key_Control, 61}, {Qt::Key_Left, 71}, {Qt::Key_Up, 72}, {Qt::Key_Right, 73},
        {Qt::Key_Down, 74}, {Qt::Key_Insert, 91}, {Qt::Key_Delete, 92}, {Qt::Key_A, -1},
    };
    // Each failure is tagged with the raw key code of its row.
    for (const auto& c : cases)
        EXPECT_EQ(KeyToIndex(c.key), c.index) << c.key;
}
