/*
 * Turns a character count and a font size into a pixel width, using fixed scale factors.
 */
#include "gui/edit/EditColumnWidth.h"

int CalcColumnWidth(int chars, int fontSize)
{
    const int base = chars < 5 ? (chars + 1) * 10 : chars * 10;
    int factor;
    if (chars > 40)
        factor = 86;
    else if (chars >= 15)
        factor = 88;
    else if (chars >= 8)
        factor = 94;
    else
        factor = 98;
    // For example, 20 characters at 10 points: base 200, factor 88 gives 176, then 176 × 88/100
    // gives 154.
    int width = base * factor / 100;
    switch (fontSize) {
    case 8: width = width * 70 / 100; break;
    case 9: width = width * 76 / 100; break;
    case 10: width = width * 88 / 100; break;
    case 14: width = width * 125 / 100; break;
    case 16: width = width * 130 / 100; break;
    case 18: width = width * 140 / 100; break;
    default: break;
    }
    return width;
}
