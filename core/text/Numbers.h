// Numbers read from text and made from it.
#pragma once

#include <QString>

// `s` read as a float, tolerating thousands separators and units; `def`
// when nothing reads.
double StrToFloatDefEx(const QString& s, double def);
// True when `s` (blanks around allowed) reads as a float: optional sign,
// digits, "." decimal point, optional exponent. The value goes to *out.
bool TryReadFloat(const QString& s, double* out);
// `s` read as a 32-bit integer: an optional sign and digits, nothing else
// (leading blanks allowed when `skipBlanks`); false when it is not one.
bool ReadInt32(const QString& s, int* out, bool skipBlanks = false);
// `x` truncated toward zero; raises ConversionError outside 32 bits.
int FloatToIntText(double x);
// Pi with `n` decimals.
double PiValue(int n);
