// Dates: yyyymmdd integers, date-time values (days since 30 December 1899,
// the fraction being the time of day) and the typed-input normalisers.
// "Today" is the program clock's (Clock.h).
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

using DateTimeValue = double;

// Conversions between date-time values and Qt's types. The integer part
// (truncated toward zero) is the day and the magnitude of the fraction the
// time of day: -1.25 is 29 December 1899, 06:00. Values that
// are not finite or lie outside the years 1..9999 give an invalid QDate /
// QDateTime; invalid Qt values give 0.
DateTimeValue ToDateTime(const QDateTime& t);
DateTimeValue ToDateTime(const QDate& d);
QDateTime FromDateTime(DateTimeValue d);
QDate DateOf(DateTimeValue d);
DateTimeValue NowDateTime();

// yyyymmdd integer of D (0 when it does not read).
int DateToYmd(DateTimeValue d);
int DateToYmd(const QDate& d);
// Date-time of a yyyymmdd integer; raises ConversionError
// "'%s' は日付ではありません" when it is not a valid date.
DateTimeValue YmdToDate(int ymd);
// The date of a yyyymmdd value without raising: the value is written with
// the number picture "####/##/##" (*tried, the text named by the error) and
// read as year/month/day (each part digits, the year as written, 1..9999).
bool TryYmdToQDate(qint64 ymd, QDate* date, QString* tried = nullptr);
// Last day of `ymd`'s month (a six-digit yyyymm is its first day), formatted
// with `fmt` and read back as an integer; `ymd` unchanged when a part is 0.
int YmdMonthEnd(int ymd, const QString& fmt = QStringLiteral("yyyymmdd"));
// Date moved by whole years, months (clamping the day) and days; raises
// ConversionError "日付に変換できない値が渡されました" outside years 1..9999.
DateTimeValue DateAddYmd(int years, int months, int days, DateTimeValue date);
// Whole calendar days between the date parts of the two values, never
// negative (23:00 on one day to 01:00 on the next is 1).
int DateDiffDays(DateTimeValue d1, DateTimeValue d2);
int DateYear(DateTimeValue d);
int DateDay(DateTimeValue d);
int TodayYear();
int TodayDay();
// Typed date input to "yyyy/mm/dd"; false with S = "E" when unreadable.
bool NormalizeDateInput(QString& s);
// Typed time input to " h:mm"/"hh:mm" (or empty); false with S = "E".
bool NormalizeTimeInput(QString& s);
// Writes a date with a date picture: runs of Y/y (one or two letters: the
// year's last two digits; three or more: four digits), M/m (one: month
// without leading zero; two or more: two digits), D/d (the same for the
// day); every other character, double-byte ones included, is copied. The
// empty text for an invalid date.
QString FormatDatePicture(const QDate& d, const QString& picture);
