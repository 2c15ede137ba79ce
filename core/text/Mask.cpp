#include "core/text/Mask.h"

#include "core/text/DateUtil.h"
#include "core/base/Errors.h"
#include "core/text/Sjis.h"
#include "core/text/TextUtil.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

// ---------------------------------------------------------------------------
// Decimal values as digit strings, so that rounding works on the decimal
// form the user sees and not on the binary approximation.

struct Dec {
    QString nonFinite;  // "NAN", "INF", "-INF" for values that are not finite
    bool neg = false;
    QString intDigits; // no leading zeros; empty for an integer part of 0
    QString frac;      // fraction digits
};

bool IsZero(const Dec& d)
{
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
    if (d.frac.size() > dp)
        d.frac.truncate(dp);
    else
        d.frac += QString(dp - d.frac.size(), u'0');
    return d;
}

// ---------------------------------------------------------------------------
// Number pictures.

struct Picture {
    int intPlaces = 0;    // "#" and "0" before the decimal point
    int requiredInt = 0;  // places from the first "0" to the units place
    int decPlaces = 0;    // "#" and "0" after the decimal point
    int requiredDec = 0;  // decimals up to the last "0"
    bool thousands = false;
};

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
        if (p.thousands && place > 1 && (place - 1) % 3 == 0)
            out += u',';
    };
    auto putFrom = [&](int fromPlace, int toPlace) {
        for (int q = fromPlace; q >= toPlace; --q)
            putDigit(q);
    };

    // Decimals shown: the required ones and up to the last non-zero one.
    int shownDec = p.requiredDec;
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
            if (place == p.intPlaces)
                putFrom(n, place);       // excess digits go to the leftmost place
            else if (place <= n)
                putDigit(place);
            --place;
        } else if (c != u',') {
            out += c;
        }
    }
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
    if (d.neg && !zero)
        out.prepend(u'-');
    return out;
}

// ---------------------------------------------------------------------------
// Width rule.

QString Stars(int width) { return QString(width, u'*'); }

// Right-aligned in Width bytes, upper-cased; a text that does not fit is
// replaced by "*" over the whole field instead of losing leading characters.
QString FitField(const QString& text, int width)
{
    if (width > 0 && SjisByteLen(text) > width)
        return Stars(width);
    return PadLeftUpper(text, width);
}

QString FitZero(const QString& text, int width)
{
    if (width > 0 && SjisByteLen(text) > width)
        return Stars(width);
    return PadLeftZero(text, width);
}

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

struct Amount {
    int ii = 9;
    int dd = 0;
    QString flags;
    bool has(QStringView f) const { return flags.contains(f); }
    bool has(QChar f) const { return flags.contains(f); }
};

Amount ParseAmount(const QString& mask)
{
    Amount a;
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
    const qint64 m = v < 0 ? -qint64(v) : qint64(v);
    d.intDigits = m == 0 ? QString() : QString::number(m);
    return d;
}

QString MinutesText(qint64 minutes, bool showZero)
{
    if (minutes == 0 && !showZero)
        return QString();
    const quint64 a = minutes < 0 ? quint64(0) - quint64(minutes) : quint64(minutes);
    const quint64 r = a % 60;
    return (minutes < 0 ? QStringLiteral("-") : QString()) + QString::number(a / 60) + u':'
        + (r < 10 ? QStringLiteral("0") : QString()) + QString::number(r);
}

QString TimeText(const QString& up, qint64 minutes)
{
    const QString t = MinutesText(minutes, true);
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
    if (r < -9.2e18 || r > 9.2e18)
        return false;
    *out = qint64(r);
    return true;
}

} // namespace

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
        out = QStringLiteral("0.") + QString(-exp - 1, u'0') + digits;
    }
    return neg ? u'-' + out : out;
}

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
        const QString pic = AmountPicture(a.ii, a.dd, a.has(u'Z') || value != 0, a.has(u'C'));
        return FinishAmount(a, pic, FormatDec(pic, DecFromInt(value)), value < 0, extraWidth);
    }
    case Kind::Number:
        break;
    }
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
        if (!RoundToInt64(value, &minutes))
            return QString();
        return TimeText(up, minutes);
    }
    case Kind::Date: {
        qint64 ymd = 0;
        if (!RoundToInt64(value, &ymd))
            throw EConvertError(DateErrorText(FloatToGeneralText(value)));
        if (ymd == 0)
            return QString();
        QDate date;
        QString tried;
        if (!TryYmdToQDate(ymd, &date, &tried))
            throw EConvertError(DateErrorText(tried));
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
        if (a.dd <= 0)
            return FinishAmount(a, pic, FormatDec(pic, dec), value < 0, 0);
        // Decimals are cut, not rounded: rounded at DD + 1 decimals, then the
        // extra digit dropped (moved toward zero).
        const Dec moved = TruncDec(RoundDec(dec, a.dd + 1), a.dd);
        QString text = FormatDec(pic, moved);
        if (a.has(u'L') && moved.nonFinite.isEmpty() && !HasFraction(moved)) {
            const qsizetype n = qMin<qsizetype>(a.dd + 1, text.size());
            text.replace(text.size() - n, n, QString(n, u' '));
        }
        if (a.has(u'N')) {
            for (qsizetype i = text.size() - 1; i >= 0 && (text[i] == u'0' || text[i] == u' '); --i)
                text[i] = u' ';
            text = ReplaceAll(text, QStringLiteral(". "), QStringLiteral("  "));
        }
        const bool negative = moved.nonFinite.isEmpty() ? (moved.neg && !IsZero(moved))
                                                      : moved.nonFinite.startsWith(u'-');
        return FinishAmount(a, pic, text, negative, 0);
    }
    case Kind::Number:
        break;
    }
    return FitField(FormatNumberPicture(mask, value), SjisByteLen(mask));
}
