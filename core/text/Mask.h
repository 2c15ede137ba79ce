// Value masks: how reports, grids and CSV files print numbers, amounts,
// yyyymmdd dates and minute counts.
//
// A mask is judged by its upper-cased form, in this order: empty (plain
// decimal text); containing "TIME" (minutes as h:mm); containing "Y", "M"
// or "D" (date picture of a yyyymmdd value); "RZ" / "RB" (zero / blank
// filled to the width given by the mask's digits); five or more bytes
// beginning with "&" (amount mask &IIDD + flags Z C \ @ 円 P T L N);
// anything else a number picture.
//
// Width rule: number and amount results are right-aligned in their field
// (Windows-31J bytes) and upper-cased. A result that does not fit its field
// is never cut (that would print another number): the whole field is filled
// with "*" instead. This also holds for RZ and RB.
#pragma once

#include <QString>

// Integer through a mask. ExtraWidth widens number and amount fields.
QString FormatByMask(const QString& mask, qint32 value, int extraWidth = 0);
// Float through a mask. Raises EConvertError ("'%s' は日付ではありません")
// for an invalid yyyymmdd value under a date picture.
QString FormatFloatByMask(const QString& mask, double value);
// "h:mm" of a minute count; empty for 0 unless ShowZero. A negative count
// is written with one "-" in front of the h:mm of its magnitude.
QString MinutesToHMM(int minutes, bool showZero);
// Value written with a number picture: "#" optional and "0" required digit
// places (a "0" makes every place to its right required too), the first "."
// the decimal point (later ones are ignored), "," among the integer places
// asks for thousands separators, every other character is copied at its
// place. Digits beyond the integer places go to the leftmost place; the value
// is rounded half away from zero (on its shortest decimal form) to the
// picture's decimals; trailing optional decimals that are zero are dropped,
// and the point with them when no decimal is left; "-" goes in front of a
// negative result that is not zero; a zero result with no required digit
// place gives the empty text. Not finite: "NAN", "INF", "-INF".
QString FormatNumberPicture(const QString& picture, double value);
// The general decimal text of a float: at most 15 significant digits,
// trailing zeros dropped, no exponent unless the integer part has more than
// 15 digits or the magnitude is below 0.00001 (then 1.5E20, 1E-7).
QString FloatToGeneralText(double value);
