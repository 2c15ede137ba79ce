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

#include "core/text/NumberPicture.h"

#include <QString>

// Integer through a mask. `extraWidth` widens number and amount fields.
QString FormatByMask(const QString& mask, qint32 value, int extraWidth = 0);
// Float through a mask. Raises ConversionError ("'%s' は日付ではありません")
// for an invalid yyyymmdd value under a date picture.
QString FormatFloatByMask(const QString& mask, double value);
// "h:mm" of a minute count; empty for 0 unless `showZero`. A negative count
// is written with one "-" in front of the h:mm of its magnitude.
QString MinutesToHMM(int minutes, bool showZero);

// A yyyymmdd number as "YYYY/MM/DD" through the date mask.
QString YmdToStr(int ymd);
