// Numbers through pictures of "#", "0", "," and "." (the picture language
// the masks build on), and the decimal digit strings they round on, so that
// rounding works on the decimal form the user sees and not on the binary
// approximation.
#pragma once

#include <QString>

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

namespace decimal {

struct Dec {
    QString nonFinite;  // "NAN", "INF", "-INF" for values that are not finite
    bool neg = false;
    QString intDigits; // no leading zeros; empty for an integer part of 0
    QString frac;      // fraction digits
};

struct Picture {
    int intPlaces = 0;    // "#" and "0" before the decimal point
    int requiredInt = 0;  // places from the first "0" to the units place
    int decPlaces = 0;    // "#" and "0" after the decimal point
    int requiredDec = 0;  // decimals up to the last "0"
    bool thousands = false;
};

bool IsZero(const Dec& d);
bool HasFraction(const Dec& d);
QString StripLeadingZeros(const QString& s);
// The shortest decimal form that reads back as the same double.
Dec DecFromDouble(double v);
// Magnitude + 1 unit in the last place of int + frac (frac of length dp).
void IncrementLast(Dec& d, qsizetype dp);
// Rounded half away from zero to dp decimals (exactly dp fraction digits).
Dec RoundDec(Dec d, int dp);
// Cut (toward zero) to dp decimals.
Dec TruncDec(Dec d, int dp);
bool IsPlace(QChar c);
Picture ParsePicture(const QString& pic);
QString FormatDec(const QString& pic, const Dec& value);

} // namespace decimal
