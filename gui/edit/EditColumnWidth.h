// The width of an edit window's grid column.
#pragma once

// Pixel width of a grid column for `chars` characters at `fontSize` points.
int CalcColumnWidth(int chars, int fontSize);
