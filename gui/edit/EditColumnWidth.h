// The width of an edit window's grid column.
#pragma once

// Pixel width of a grid column for Chars characters at FontSize points.
int CalcColumnWidth(int chars, int fontSize);
