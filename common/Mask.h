// Value masks: how reports, grids and CSV files print numbers, amounts,
// yyyymmdd dates and minute counts.
#pragma once

#include <QString>

// Integer through a mask. ExtraWidth widens number and amount fields.
QString FormatByMask(const QString& mask, qint32 value, int extraWidth = 0);
// Float through a mask.
QString FormatFloatByMask(const QString& mask, double value);
// "h:mm" of a minute count; empty for 0 unless ShowZero.
QString MinutesToHMM(int minutes, bool showZero);
// Value written with a number picture ("#", "0", ".", "," and literals).
QString FormatNumberPicture(const QString& picture, double value);
