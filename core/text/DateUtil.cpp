/*
 * Converts between Qt dates, date-time values counted in days from kEpoch, and yyyymmdd integers,
 * and turns typed date and time text into fixed forms. Every conversion passes through QDate with
 * InYearRange as the common gate, so a value outside years 1..9999 reads as invalid, 0 or a
 * ConversionError depending on the caller. yyyymmdd integers are split by writing them through a
 * number picture rather than by division, and dates are written back with FormatDatePicture. Today
 * comes from Clock, so the defaults and windows of NormalizeDateInput follow that clock.
 */
#include "core/text/DateUtil.h"

#include "core/base/Clock.h"
#include "core/base/Errors.h"
#include "core/text/NumberPicture.h"
#include "core/text/Numbers.h"
#include "core/text/Sjis.h"
#include "core/text/Strings.h"

#include <cmath>
#include <limits>

namespace {

// Day 0 of every date-time value: 1 January 1900 is 2.0 and 29 December 1899 is -1.0.
const QDate kEpoch(1899, 12, 30);
constexpr qint64 kMsPerDay = 86400000;

// The single range gate shared by conversions, yyyymmdd reading, arithmetic and input normalising.
bool InYearRange(const QDate& d)
{
    return d.isValid() && d.year() >= 1 && d.year() <= 9999;
}

// An empty text is not all digits, so an empty picture part fails TryYmdToQDate and
// NormalizeDateInput.
bool AllDigits(const QString& s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

bool ReadInt(const QString& s, int* out)
{
    return ReadInt32(s, out);
}

// Unreadable text and a real zero both give 0, so callers treat them as one case.
int ReadInt0(const QString& s)
{
    int v = 0;
    return ReadInt(s, &v) ? v : 0;
}

QString TwoDigits(int v)
{
    return QString::number(v).rightJustified(2, u'0');
}

[[noreturn]] void ThrowDateRange()
{
    throw ConversionError(QStringLiteral("日付に変換できない値が渡されました"));
}

bool Fail(QString& s)
{
    s = QStringLiteral("E");
    return false;
}

} // namespace

// ---------------------------------------------------------------------------
// Conversions

DateTimeValue ToDateTime(const QDate& d)
{
    if (!d.isValid())
        return 0;
    return DateTimeValue(kEpoch.daysTo(d));
}

// A date before the epoch gives negative days, and the time is then subtracted so that the
// fraction's magnitude stays the time of day: 29 December 1899 06:00 is -1 - 0.25 = -1.25.
DateTimeValue ToDateTime(const QDateTime& t)
{
    if (!t.isValid())
        return 0;
    const double days = ToDateTime(t.date());
    const double frac = double(t.time().msecsSinceStartOfDay()) / double(kMsPerDay);
    return days >= 0 ? days + frac : days - frac;
}

QDateTime FromDateTime(DateTimeValue d)
{
    // Rejecting magnitudes above four million days before llround and addDays keeps both in range;
    // such values lie past year 9999 in either direction anyway.
    if (!std::isfinite(d) || std::fabs(d) > 4.0e6)
        return QDateTime();
    double whole = std::trunc(d);
    // Milliseconds of the fraction's magnitude, rounded to the nearest one.
    qint64 ms = std::llround(std::fabs(d - whole) * double(kMsPerDay));
    // Rounding can reach a whole day, which carries away from zero: 0.99999999999 gives 86400000
    // ms, so whole becomes 1 and ms 0; -1.99999999999 becomes day -2 at 00:00.
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        whole += d < 0 ? -1 : 1;
    }
    const QDate date = kEpoch.addDays(qint64(whole));
    if (!InYearRange(date))
        return QDateTime();
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms)));
}

// The time of day is dropped; an unreadable value gives the invalid QDate.
QDate DateOf(DateTimeValue d)
{
    const QDateTime t = FromDateTime(d);
    return t.isValid() ? t.date() : QDate();
}

DateTimeValue NowDateTime()
{
    return ToDateTime(Clock::Now());
}

// ---------------------------------------------------------------------------
// yyyymmdd integers

int DateToYmd(const QDate& d)
{
    // Example: 5 March 2024 gives 2024 * 10000 + 3 * 100 + 5 = 20240305.
    if (!InYearRange(d))
        return 0;
    return d.year() * 10000 + d.month() * 100 + d.day();
}

int DateToYmd(DateTimeValue d)
{
    return DateToYmd(DateOf(d));
}

bool TryYmdToQDate(qint64 ymd, QDate* date, QString* tried)
{
    // With eight '#' places the leftmost one takes any excess digits: 20240305 gives "2024/03/05",
    // 12345 gives "1/23/45" (month 23 then fails), and 0 gives the empty text, which splits into
    // one part.
    const QString text = FormatNumberPicture(QStringLiteral("####/##/##"), double(ymd));
    if (tried)
        *tried = text;
    const QStringList parts = text.split(u'/');
    if (parts.size() != 3)
        return false;
    // A negative value carries a "-" and fails here; parts longer than nine digits are rejected
    // before toInt.
    for (const QString& p : parts)
        if (!AllDigits(p) || p.size() > 9)
            return false;
    const QDate d(parts[0].toInt(), parts[1].toInt(), parts[2].toInt());
    if (!InYearRange(d))
        return false;
    if (date)
        *date = d;
    return true;
}

DateTimeValue YmdToDate(int ymd)
{
    QDate d;
    QString tried;
    if (!TryYmdToQDate(ymd, &d, &tried))
        throw ConversionError(DateErrorText(tried));
    return ToDateTime(d);
}

int YmdMonthEnd(int ymd, const QString& fmt)
{
    QString t = QString::number(ymd);
    // A six-digit yyyymm is read as its first day: 202402 becomes "20240201", whose month end is
    // 29 February 2024, written as 20240229 by the default picture.
    if (t.size() == 6)
        t += QStringLiteral("01");
    const int year = ReadInt0(t.mid(0, 4));
    const int month = ReadInt0(t.mid(4, 2));
    const int day = ReadInt0(t.mid(6, 2));
    if (year <= 0 || month <= 0 || day <= 0)
        return ymd;
    // Any month of 12 or more ends on 31 December; other months end the day before the next
    // month's first day.
    const QDate end = month >= 12 ? QDate(year, 12, 31) : QDate(year, month + 1, 1).addDays(-1);
    // A picture whose result is not a readable integer gives 0.
    return ReadInt0(FormatDatePicture(end, fmt));
}

// ---------------------------------------------------------------------------
// Arithmetic

DateTimeValue DateAddYmd(int years, int months, int days, DateTimeValue date)
{
    // The time of day of `date` is dropped; the result is a midnight value plus `days`.
    const QDate base = DateOf(date);
    if (!base.isValid())
        ThrowDateRange();
    const qint64 year = qint64(base.year()) + years;
    if (year < 1 || year > 9999)
        ThrowDateRange();
    // Years are applied before months, so 29 February 2024 plus one year becomes 28 February 2025
    // and only then moves by `months`.
    QDate d(int(year), base.month(), base.day());
    if (!d.isValid()) // 29 February outside a leap year
        d = QDate(int(year), 2, 28);
    d = d.addMonths(months); // the day is clamped to the target month
    if (!InYearRange(d))
        ThrowDateRange();
    // Days are added to the value itself, after the range check.
    return ToDateTime(d) + days;
}

int DateDiffDays(DateTimeValue d1, DateTimeValue d2)
{
    const QDate a = DateOf(d1);
    const QDate b = DateOf(d2);
    // Either value being unreadable gives 0, the same as equal dates.
    if (!a.isValid() || !b.isValid())
        return 0;
    return int(qAbs(a.daysTo(b)));
}

int DateYear(DateTimeValue d)
{
    const QDate x = DateOf(d);
    return x.isValid() ? x.year() : 0;
}

int DateDay(DateTimeValue d)
{
    const QDate x = DateOf(d);
    return x.isValid() ? x.day() : 0;
}

int TodayYear()
{
    return Clock::Today().year();
}

int TodayDay()
{
    return Clock::Today().day();
}

// ---------------------------------------------------------------------------
// Date pictures

QString FormatDatePicture(const QDate& d, const QString& picture)
{
    if (!d.isValid())
        return QString();
    QString out;
    qsizetype i = 0;
    while (i < picture.size()) {
        const QChar c = picture[i];
        // Only ASCII a-z are upper-cased, so a run may mix cases of one letter: "yYyy" counts as
        // four Y.
        const char16_t up = (c >= u'a' && c <= u'z') ? char16_t(c.unicode() - 32) : c.unicode();
        if (up != u'Y' && up != u'M' && up != u'D') {
            out += c;
            ++i;
            continue;
        }
        qsizetype run = 0;
        // The run is measured over the same letter in both cases, so "yyyy/m/d" for 5 March 2024
        // gives "2024/3/5" and "YYMMDD" gives "240305".
        while (i < picture.size()
               && (picture[i] == QChar(up) || picture[i] == QChar(char16_t(up + 32)))) {
            ++run;
            ++i;
        }
        switch (up) {
        case u'Y':
            if (run >= 3)
                out += QString::number(d.year()).rightJustified(4, u'0');
            else
                out += TwoDigits(d.year() % 100);
            break;
        case u'M':
            out += run >= 2 ? TwoDigits(d.month()) : QString::number(d.month());
            break;
        default:
            out += run >= 2 ? TwoDigits(d.day()) : QString::number(d.day());
            break;
        }
    }
    return out;
}

// ---------------------------------------------------------------------------
// Typed input

bool NormalizeDateInput(QString& s)
{
    // Blank, letters or no digit at all: nothing to read.
    if (TrimBoth(s).isEmpty())
        return Fail(s);
    // Only ASCII letters are rejected here.
    for (QChar c : s)
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))
            return Fail(s);
    QString p = KeepNumeric(s);
    if (p.isEmpty())
        return Fail(s);

    // Slash forms: y/m/d and m/d, each part padded.
    if (s.contains(u'/')) {
        QString d = TrimBoth(s);
        d.remove(u' ');
        // Length in Windows-31J bytes, so "2024/3/5" is 8 and "2024/03/5" is 9 while full-width
        // digits count two bytes each; other slash forms keep p from KeepNumeric.
        const int bytes = SjisByteLen(d);
        const qsizetype slashes = d.count(u'/');
        if ((bytes == 8 || bytes == 9) && slashes == 2) {
            const QStringList parts = d.split(u'/');
            // Each part is padded to its field: "2024/3/5" becomes "20240305", and an m/d such as
            // "3/5" becomes "0305", padded below to "00000305".
            p = PadLeftZero(parts[0], 4) + PadLeftZero(parts[1], 2) + PadLeftZero(parts[2], 2);
        } else if ((bytes == 3 || bytes == 4) && slashes == 1) {
            const QStringList parts = d.split(u'/');
            p = PadLeftZero(parts[0], 2) + PadLeftZero(parts[1], 2);
        }
    }

    // Eight digits: yyyymmdd, missing leading parts as zeros.
    p = PadLeftZero(p, 8);
    // Only the first eight bytes of p are read as year, month and day.
    QString year = SjisMid(p, 0, 4);
    QString month = SjisMid(p, 4, 2);
    QString day = SjisMid(p, 6, 2);

    // Today's day and month for "00".
    const QDate today = Clock::Today();
    const QString todayText = FormatDatePicture(today, QStringLiteral("yyyymmdd"));
    // Either "00" takes today's part: input "0" pads to "00000000", takes today's day and month,
    // and the missing-year step below then gives today's year, so "0" means today.
    if (day == QLatin1String("00"))
        day = todayText.mid(6, 2);
    if (month == QLatin1String("00"))
        month = todayText.mid(4, 2);

    // Century window.
    if (year.startsWith(QLatin1String("00"))) {
        const QString yy = SjisRight(year, 2);
        if (yy != QLatin1String("00"))
            year = (yy < QLatin1String("40") ? QStringLiteral("20") : QStringLiteral("19")) + yy;
    }

    // Missing year: the month window from three months back to eight on.
    if (year == QLatin1String("0000")) {
        int m = 0;
        if (month == todayText.mid(4, 2)) {
            year = todayText.left(4);
        } else if (ReadInt(month, &m)) {
            for (int k = -3; k <= 8; ++k) {
                int cm = today.month() + k;
                int cy = today.year();
                if (cm <= 0) {
                    cm += 12;
                    --cy;
                } else if (cm >= 13) {
                    cm -= 12;
                    ++cy;
                }
                if (cm == m) {
                    year = QString::number(cy).rightJustified(4, u'0');
                    break;
                }
            }
        }
    }

    // Month and day ranges.
    const int mi = ReadInt0(month);
    const int di = ReadInt0(day);
    // February is allowed 29 here; the QDate below rejects 29 February in a year that is not a
    // leap year.
    if (mi < 1 || mi > 12 || di < 1)
        return Fail(s);
    const int maxDay = mi == 2 ? 29 : (mi == 4 || mi == 6 || mi == 9 || mi == 11) ? 30 : 31;
    if (di > maxDay)
        return Fail(s);

    // A real calendar date.
    if (!AllDigits(year) || !AllDigits(month) || !AllDigits(day))
        return Fail(s);
    // A year still "0000" makes QDate year 0, which is invalid and fails.
    const QDate date(year.toInt(), mi, di);
    if (!InYearRange(date))
        return Fail(s);
    // The text is built from the padded parts, so it is always ten characters "yyyy/mm/dd".
    s = year + u'/' + month + u'/' + day;

    // Within a hundred years of this year.
    const int y = ReadInt0(s.left(4));
    if (y < today.year() - 100 || y > today.year() + 100)
        return Fail(s);
    return true;
}

bool NormalizeTimeInput(QString& s)
{
    // Empty input is accepted and left empty.
    if (s.isEmpty())
        return true;
    QString p = KeepNumeric(s);
    if (p.isEmpty())
        return Fail(s);
    // Four digits read as hhmm: "930" becomes "0930" and ends as " 9:30"; digits past the fourth
    // are ignored.
    p = PadLeftZero(p, 4);
    QString h = p.left(2);
    const QString m = p.mid(2, 2);
    if (!AllDigits(h) || h.size() != 2 || !AllDigits(m) || m.size() != 2)
        return Fail(s);
    // Hour 24 passes the range check, so "2400" gives "24:00".
    if (h.toInt() > 24 || m.toInt() > 59)
        return Fail(s);
    // A leading zero of the hour is written as a blank, keeping the field five characters wide.
    if (h[0] == u'0')
        h[0] = u' ';
    s = h + u':' + m;
    return true;
}
