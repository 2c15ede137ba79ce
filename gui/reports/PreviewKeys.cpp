/*
 * Translates Qt key codes into the fixed key indexes that the report preview's key handler
 * switches on.
 */
#include "gui/reports/PreviewKeys.h"

#include <Qt>

int KeyToIndex(int key)
{
    // F1 to F24 become 1 to 24, so F3 gives 3.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return key - Qt::Key_F1 + 1;
    switch (key) {
    case Qt::Key_Escape: return 50;
    case Qt::Key_PageUp: return 51;
    case Qt::Key_PageDown: return 52;
    case Qt::Key_Home: return 53;
    case Qt::Key_End: return 54;
    case Qt::Key_Shift: return 60;
    case Qt::Key_Control: return 61;
    case Qt::Key_Left: return 71;
    case Qt::Key_Up: return 72;
    case Qt::Key_Right: return 73;
    case Qt::Key_Down: return 74;
    case Qt::Key_Insert: return 91;
    case Qt::Key_Delete: return 92;
    default: return -1;
    }
}
