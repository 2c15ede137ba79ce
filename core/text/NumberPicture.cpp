/*
 * Formats numbers by working on their decimal digits as text. DecFromDouble turns a double into
 * its shortest round-tripping decimal digits, RoundDec and TruncDec change the decimals on those
 * digits, ParsePicture reads the place counts of a picture such as "#,##0.00", and FormatDec lays
 * a Dec into that picture. FormatNumberPicture combines the first and last steps;
 * FloatToGeneralText separately writes a double with at most fifteen significant digits.
 */
#include "core/text/NumberPicture.h"

#include <charconv>
#include <cmath>

namespace decimal {

// ---------------------------------------------------------------------------
// Decimal values as digit strings, so that rounding works on the decimal
// form the user sees and not on the binary approximation.


bool IsZero(const Dec& d)
{
    // A Dec with a non-finite text is never zero; empty intDigits means an integer part of 0.
    if (!d.nonFinite.isEmpty() || !d.intDigits.isEmpty())
        return false;
    for (QChar c : d.frac)
        if (c != u'0')
            return false;
    return true;
}

bool HasFraction(const Dec& d)
{
    for (QChar c : d.frac)
        if (c != u'0')
            return true;
    return false;
}

QString StripLeadingZeros(const QString& s)
{
    qsizetype i = 0;
    while (i < s.size() && s[i] == u'0')
        ++i;
    return s.mid(i);
}

// The shortest decimal form that reads back as the same double.
Dec DecFromDouble(double v)
{
    Dec d;
    if (std::isnan(v)) {
        d.nonFinite = QStringLiteral("NAN");
        return d;
    }
    if (std::isinf(v)) {
        d.nonFinite = v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
        return d;
    }
    char buf[512];
    // Shortest round-trip digits in fixed notation: 0.1 gives "0.1", read as empty intDigits and
    // frac "1".
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    QString s = QString::fromLatin1(buf, res.ptr - buf);
    if (s.startsWith(u'-')) {
        d.neg = true;
        s.remove(0, 1);
    }
    const qsizetype dot = s.indexOf(u'.');
    d.intDigits = StripLeadingZeros(dot < 0 ? s : s.left(dot));
    d.frac = dot < 0 ? QString() : s.mid(dot + 1);
    return d;
}

// Magnitude + 1 unit in the last place of int + frac (frac of length dp).
void IncrementLast(Dec& d, qsizetype dp)
{
    // Example: int "9", frac "99", dp 2 joins to "999", carries to "000", gains a leading "1", and
    // splits back to int "10", frac "00".
    QString all = d.intDigits + d.frac;
    qsizetype i = all.size() - 1;
    while (i >= 0) {
        if (all[i] == u'9') {
            all[i] = u'0';
            --i;
        } else {
            all[i] = QChar(all[i].unicode() + 1);
            break;
        }
    }
    if (i < 0)
        all.prepend(u'1');
    d.intDigits = StripLeadingZeros(all.left(all.size() - dp));
    d.frac = all.right(dp);
}

// Rounded half away from zero to dp decimals (exactly dp fraction digits).
Dec RoundDec(Dec d, int dp)
{
    if (!d.nonFinite.isEmpty())
        return d;
    if (dp < 0)
        dp = 0;
    if (d.frac.size() <= dp) {
        d.frac += QString(dp - d.frac.size(), u'0');
        return d;
    }
    // Only the first dropped digit decides, on the decimal digits: 2.345 gives 2.35, and 2.675
    // gives 2.68 because its digits are "2.675", whatever its binary value.
    const bool up = d.frac[dp] >= u'5';
    d.frac.truncate(dp);
    if (up)
        IncrementLast(d, dp);
    return d;
}

// Cut (toward zero) to dp decimals.
Dec TruncDec(Dec d, int dp)
{
    if (!d.nonFinite.isEmpty())
        return d;
    // A shorter fraction is padded, so the result always has exactly dp decimals.
    if (d.frac.size() > dp)
        d.frac.truncate(dp);
    else
        d.frac += QString(dp - d.frac.size(), u'0');
    return d;
}

// ---------------------------------------------------------------------------
// Number pictures.


bool IsPlace(QChar c) { return c == u'#' || c == u'0'; }

Picture ParsePicture(const QString& pic)
{
    Picture p;
    const qsizetype dot = pic.indexOf(u'.');
    const qsizetype intEnd = dot < 0 ? pic.size() : dot;
    int firstZero = -1;
    for (qsizetype i = 0; i < intEnd; ++i) {
        const QChar c = pic[i];
        if (IsPlace(c)) {
            // requiredInt counts the places from the first '0' to the units: "#,##0.0#" has four
            // places and requires one.
            if (c == u'0' && firstZero < 0)
                firstZero = p.intPlaces;
            ++p.intPlaces;
        } else if (c == u',') {
            p.thousands = true;
        }
    }
    if (firstZero >= 0)
        p.requiredInt = p.intPlaces - firstZero;
    if (dot >= 0) {
        for (qsizetype i = dot + 1; i < pic.size(); ++i) {
            if (IsPlace(pic[i])) {
                ++p.decPlaces;
                // requiredDec is the position of the last '0' after the point, so "0.#0" requires
                // two decimals.
                if (pic[i] == u'0')
                    p.requiredDec = p.decPlaces;
            }
        }
    }
    return p;
}

QString FormatDec(const QString& pic, const Dec& value)
{
    if (!value.nonFinite.isEmpty())
        return value.nonFinite;
    const Picture p = ParsePicture(pic);
    const Dec d = RoundDec(value, p.decPlaces);
    const bool zero = IsZero(d);
    // Zero against a picture of only '#' prints nothing at all.
    if (zero && p.requiredInt == 0 && p.requiredDec == 0)
        return QString();

    // Integer digits: at least the required ones.
    QString digits = d.intDigits;
    if (digits.size() < p.requiredInt)
        digits.prepend(QString(p.requiredInt - digits.size(), u'0'));
    const int n = int(digits.size());

    QString out;
    auto putDigit = [&](int place) { // place counted from the units, 1-based
        out += digits[n - place];
        // Commas come from the place count, not from the picture's own commas, which the loop
        // below skips: "#,##0" with 1234567 gives "1,234,567".
        if (p.thousands && place > 1 && (place - 1) % 3 == 0)
            out += u',';
    };
    auto putFrom = [&](int fromPlace, int toPlace) {
        for (int q = fromPlace; q >= toPlace; --q)
            putDigit(q);
    };

    // Decimals shown: the required ones and up to the last non-zero one.
    int shownDec = p.requiredDec;
    // Shown decimals are the required ones, extended to the last non-zero digit: "0.0#" gives
    // "1.5" for 1.5 and "1.25" for 1.25.
    for (int j = int(d.frac.size()); j > shownDec; --j)
        if (d.frac[j - 1] != u'0') {
            shownDec = j;
            break;
        }

    const qsizetype dot = pic.indexOf(u'.');
    const qsizetype intEnd = dot < 0 ? pic.size() : dot;
    int place = p.intPlaces;
    for (qsizetype i = 0; i < intEnd; ++i) {
        const QChar c = pic[i];
        if (IsPlace(c)) {
            // The leftmost place writes every excess digit too: 12345 in "##0" gives "12345".
            if (place == p.intPlaces)
                putFrom(n, place);       // excess digits go to the leftmost place
            else if (place <= n)
                putDigit(place);
            --place;
        } else if (c != u',') {
            out += c;
        }
    }
    // A picture without places writes all digits after its literal characters.
    if (p.intPlaces == 0)
        putFrom(n, 1);
    if (dot >= 0) {
        if (shownDec > 0)
            out += u'.';
        int j = 0;
        for (qsizetype i = dot + 1; i < pic.size(); ++i) {
            const QChar c = pic[i];
            if (IsPlace(c)) {
                ++j;
                if (j <= shownDec)
                    out += d.frac[j - 1];
            } else if (c != u',' && c != u'.') {
                out += c;
            }
        }
    }
    // The sign is judged after rounding, so -0.004 in "0.00" prints "0.00" without "-".
    if (d.neg && !zero)
        out.prepend(u'-');
    return out;
}

} // namespace decimal

using namespace decimal;

QString FormatNumberPicture(const QString& picture, double value)
{
    return FormatDec(picture, DecFromDouble(value));
}

QString FloatToGeneralText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value == 0)
        return QStringLiteral("0");
    char buf[64];
    // Fifteen significant digits in scientific form, so 0.1 + 0.2 becomes "3.00000000000000e-01"
    // and ends as "0.3" once trailing zeros are dropped.
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    const QString s = QString::fromLatin1(buf, res.ptr - buf);
    const qsizetype e = s.indexOf(u'e');
    QString mant = s.left(e);
    const int exp = s.mid(e + 1).toInt();
    const bool neg = mant.startsWith(u'-');
    if (neg)
        mant.remove(0, 1);
    QString digits = mant.remove(u'.');
    while (digits.size() > 1 && digits.endsWith(u'0'))
        digits.chop(1);
    QString out;
    // Exponent notation for sixteen or more integer digits and for magnitudes below 0.00001: 1e20
    // gives "1E20" and 0.0000015 gives "1.5E-6".
    if (exp + 1 > 15 || std::fabs(value) < 0.00001) {
        out = digits.left(1);
        if (digits.size() > 1)
            out += u'.' + digits.mid(1);
        out += u'E' + QString::number(exp);
    } else if (exp >= 0) {
        const int intLen = exp + 1;
        if (digits.size() <= intLen) {
            out = digits + QString(intLen - digits.size(), u'0');
        } else {
            out = digits.left(intLen) + u'.' + digits.mid(intLen);
        }
    } else {
        // Small values are written with leading zeros: 0.00012 has exponent -4, giving "0." plus
        // three zeros plus "12".
        out = QStringLiteral("0.") + QString(-exp - 1, u'0') + digits;
    }
    return neg ? u'-' + out : out;
}

