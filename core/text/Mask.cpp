/*
 * Formats integers and doubles through text masks for printing. KindOf classifies a mask once, and
 * each kind takes its own path: minute counts through MinutesText, yyyymmdd values through
 * TryYmdToQDate and FormatDatePicture, RZ/RB through plain fill, and number and amount masks
 * through a digit-string Dec laid into a number picture by FormatDec. Amount masks are first
 * turned into a picture by ParseAmount and AmountPicture, and FinishAmount then adds flag prefixes
 * and suffixes and applies the width rule through FitField.
 */
#include "core/text/Mask.h"

#include "core/base/Errors.h"
#include "core/text/DateUtil.h"
#include "core/text/NumberPicture.h"
#include "core/text/Numbers.h"
#include "core/text/Sjis.h"
#include "core/text/Strings.h"

#include <charconv>
#include <cmath>
#include <limits>

using namespace decimal;

namespace {
// ---------------------------------------------------------------------------
// Width rule.

QString Stars(int width) { return QString(width, u'*'); }

// Right-aligned in `width` bytes, upper-cased; a text that does not fit is
// replaced by "*" over the whole field instead of losing leading characters.
QString FitField(const QString& text, int width)
{
    if (width > 0 && SjisByteLen(text) > width)
        return Stars(width);
    return PadLeftUpper(text, width);
}

// Example: "123" in width 5 gives "00123"; in width 2 it gives "**".
QString FitZero(const QString& text, int width)
{
    if (width > 0 && SjisByteLen(text) > width)
        return Stars(width);
    return PadLeftZero(text, width);
}

// Only spaces are trimmed, not tabs or full-width blanks.
QString TrimTrailingBlanks(QString s)
{
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == u' ')
        --n;
    s.truncate(n);
    return s;
}

// Integer of a short text: blanks before it, optional sign, digits.
bool ReadInt(const QString& s, int* out)
{
    return ReadInt32(s, out, true);
}

// ---------------------------------------------------------------------------
// Mask kinds.

enum class Kind { Plain, Time, Date, RZ, RB, Amount, Number };

// The emptiness test uses the mask as given and the rest its upper-cased form. "TIME" is tested
// first because it contains "M"; the amount flags contain no Y, M or D, so an amount mask never
// reads as a date.
Kind KindOf(const QString& mask, const QString& up)
{
    if (mask.isEmpty())
        return Kind::Plain;
    if (up.contains(QLatin1String("TIME")))
        return Kind::Time;
    if (up.contains(u'Y') || up.contains(u'M') || up.contains(u'D'))
        return Kind::Date;
    if (up.contains(QLatin1String("RZ")))
        return Kind::RZ;
    if (up.contains(QLatin1String("RB")))
        return Kind::RB;
    if (up.startsWith(u'&') && SjisByteLen(up) >= 5)
        return Kind::Amount;
    return Kind::Number;
}

// Width of an RZ / RB mask: its digits, "." and "-" read as a number,
// truncated; 0 (no filling) when that is not a number above 0. Widths are
// capped at 1024 bytes so that a nonsense mask cannot exhaust memory.
int FillWidth(const QString& mask)
{
    bool ok = false;
    const double w = KeepNumeric(mask).toDouble(&ok);
    if (!ok || !(w > 0))
        return 0;
    return w >= 1024 ? 1024 : int(w);
}

// ii is the count of integer places (9 when unreadable), dd the count of decimals, and flags the
// upper-cased letters after the first five characters.
struct Amount {
    int ii = 9;
    int dd = 0;
    QString flags;
    bool has(QChar f) const { return flags.contains(f); }
};

Amount ParseAmount(const QString& mask)
{
    Amount a;
    // Example: "&0702 ZC" gives ii 7, dd 2 and flags "ZC".
    if (!ReadInt(mask.mid(1, 2), &a.ii))
        a.ii = 9;
    if (!ReadInt(mask.mid(3, 2), &a.dd))
        a.dd = 0;
    a.flags = UpperAscii(TrimBoth(mask.mid(5)).left(64));
    return a;
}

QString AmountPicture(int ii, int dd, bool z, bool c)
{
    QString pic;
    if (ii <= 0) {
        if (z)
            pic = QStringLiteral("0");
    } else {
        for (int place = ii; place >= 1; --place) {
            // Example: ii 7, dd 2 with z and c builds "#,###,##0.00": a comma follows places 7 and
            // 4, and the units place is '0' so a value below one still shows "0".
            pic += (place == 1 && z) ? u'0' : u'#';
            if (c && place > 1 && (place - 1) % 3 == 0)
                pic += u',';
        }
    }
    if (dd > 0)
        pic += u'.' + QString(dd, z ? u'0' : u'#');
    return pic;
}

// Prefixes, suffix, P, width rule and T of an amount mask.
QString FinishAmount(const Amount& a, const QString& pic, QString text, bool negative,
                     int extraWidth)
{
    // The field is the picture's width plus one byte for "\", one for "@" and two for the
    // double-byte "円"; "@" is prepended after "\", so both give "@\123".
    int width = SjisByteLen(pic) + extraWidth;
    if (a.has(u'\\')) {
        text.prepend(u'\\');
        width += 1;
    }
    if (a.has(u'@')) {
        text.prepend(u'@');
        width += 1;
    }
    if (a.has(u'円')) {
        text += u'円';
        width += 2;
    }
    // P drops the sign but the width keeps its byte.
    if (a.has(u'P') && negative)
        text.remove(u'-');
    text = FitField(text, width);
    if (a.has(u'T'))
        text = TrimTrailingBlanks(text);
    return text;
}

Dec DecFromInt(qint32 v)
{
    Dec d;
    d.neg = v < 0;
    // Negation is done in 64 bits so that the smallest qint32 does not overflow; zero leaves
    // intDigits empty, as DecFromDouble does.
    const qint64 m = v < 0 ? -qint64(v) : qint64(v);
    d.intDigits = m == 0 ? QString() : QString::number(m);
    return d;
}

QString MinutesText(qint64 minutes, bool showZero)
{
    if (minutes == 0 && !showZero)
        return QString();
    // The magnitude is taken in unsigned arithmetic so that the smallest qint64 does not overflow.
    // Example: -75 gives "-1:15", 5 gives "0:05".
    const quint64 a = minutes < 0 ? quint64(0) - quint64(minutes) : quint64(minutes);
    const quint64 r = a % 60;
    return (minutes < 0 ? QStringLiteral("-") : QString()) + QString::number(a / 60) + u':'
        + (r < 10 ? QStringLiteral("0") : QString()) + QString::number(r);
}

QString TimeText(const QString& up, qint64 minutes)
{
    const QString t = MinutesText(minutes, true);
    // Only the exact mask "TIME" hides a zero; other time masks show "0:00".
    if (up == QLatin1String("TIME") && t == QLatin1String("0:00"))
        return QString();
    return t;
}

// Nearest integer, halves away from zero; false when out of 64-bit range.
bool RoundToInt64(double v, qint64* out)
{
    if (!std::isfinite(v))
        return false;
    const double r = std::round(v);
    // The bound lies below 2^63, so the cast that follows stays in range.
    if (r < -9.2e18 || r > 9.2e18)
        return false;
    *out = qint64(r);
    return true;
}

} // namespace

QString MinutesToHMM(int minutes, bool showZero)
{
    return MinutesText(minutes, showZero);
}

QString FormatByMask(const QString& mask, qint32 value, int extraWidth)
{
    const QString up = UpperAscii(mask);
    switch (KindOf(mask, up)) {
    case Kind::Plain:
        return QString::number(value);
    case Kind::Time:
        return TimeText(up, value);
    case Kind::Date: {
        // 0 and values of 90000000 or more print nothing.
        if (value == 0 || value >= 90000000)
            return QString();
        QDate date;
        if (!TryYmdToQDate(value, &date))
            return QString();
        return FormatDatePicture(date, mask);
    }
    case Kind::RZ:
        return FitZero(QString::number(value), FillWidth(mask));
    case Kind::RB:
        return FitField(QString::number(value), FillWidth(mask));
    case Kind::Amount: {
        const Amount a = ParseAmount(mask);
        // z holds for every non-zero value, so only a zero without the Z flag gets an all-'#'
        // picture, which FormatDec writes as the empty text before FinishAmount fits it to the
        // field.
        const QString pic = AmountPicture(a.ii, a.dd, a.has(u'Z') || value != 0, a.has(u'C'));
        return FinishAmount(a, pic, FormatDec(pic, DecFromInt(value)), value < 0, extraWidth);
    }
    case Kind::Number:
        break;
    }
    // The mask itself is the number picture and its byte length, widened by extraWidth, is the
    // field.
    return FitField(FormatDec(mask, DecFromInt(value)), SjisByteLen(mask) + extraWidth);
}

QString FormatFloatByMask(const QString& mask, double value)
{
    const QString up = UpperAscii(mask);
    switch (KindOf(mask, up)) {
    case Kind::Plain:
        return FloatToGeneralText(value);
    case Kind::Time: {
        qint64 minutes = 0;
        // A minute count that is not finite or exceeds 64 bits prints nothing.
        if (!RoundToInt64(value, &minutes))
            return QString();
        return TimeText(up, minutes);
    }
    case Kind::Date: {
        qint64 ymd = 0;
        // Unlike the integer path, there is no 90000000 cut-off: a non-integer is rounded and then
        // must read as a real date or raise.
        if (!RoundToInt64(value, &ymd))
            throw ConversionError(DateErrorText(FloatToGeneralText(value)));
        if (ymd == 0)
            return QString();
        QDate date;
        QString tried;
        if (!TryYmdToQDate(ymd, &date, &tried))
            throw ConversionError(DateErrorText(tried));
        return FormatDatePicture(date, mask);
    }
    case Kind::RZ:
        return FitZero(FloatToGeneralText(value), FillWidth(mask));
    case Kind::RB:
        return FitField(FloatToGeneralText(value), FillWidth(mask));
    case Kind::Amount: {
        const Amount a = ParseAmount(mask);
        const bool z = a.has(u'Z') || value != 0;
        const QString pic = AmountPicture(a.ii, a.dd, z, a.has(u'C'));
        const Dec dec = DecFromDouble(value);
        // With no decimals, FormatDec rounds half away from zero to the integer.
        if (a.dd <= 0)
            return FinishAmount(a, pic, FormatDec(pic, dec), value < 0, 0);
        // Decimals are cut, not rounded: rounded at DD + 1 decimals, then the
        // extra digit dropped (moved toward zero).
        const Dec moved = TruncDec(RoundDec(dec, a.dd + 1), a.dd);
        QString text = FormatDec(pic, moved);
        // L blanks the point and decimals of a value with no fraction left after the cut:
        // "1,234.00" becomes "1,234" followed by three blanks.
        if (a.has(u'L') && moved.nonFinite.isEmpty() && !HasFraction(moved)) {
            const qsizetype n = qMin<qsizetype>(a.dd + 1, text.size());
            text.replace(text.size() - n, n, QString(n, u' '));
        }
        if (a.has(u'N')) {
            // N blanks trailing zeros from the right and stops at the first other character:
            // "12.50" becomes "12.5 " and "12.00" becomes "12.", which the replace below turns
            // into "12" followed by three blanks.
            for (qsizetype i = text.size() - 1; i >= 0 && (text[i] == u'0' || text[i] == u' '); --i)
                text[i] = u' ';
            text = ReplaceAll(text, QStringLiteral(". "), QStringLiteral("  "));
        }
        // The sign is judged after the cut, so -0.001 with two decimals counts as zero and not as
        // negative.
        const bool negative = moved.nonFinite.isEmpty() ? (moved.neg && !IsZero(moved))
                                                      : moved.nonFinite.startsWith(u'-');
        return FinishAmount(a, pic, text, negative, 0);
    }
    case Kind::Number:
        break;
    }
    // The float number path has no extraWidth.
    return FitField(FormatNumberPicture(mask, value), SjisByteLen(mask));
}

QString YmdToStr(int ymd)
{
    // 0, values of 90000000 or more and invalid dates give the empty text.
    return FormatByMask(QStringLiteral("YYYY/MM/DD"), ymd);
}
