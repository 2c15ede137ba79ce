// Dates: yyyymmdd integers, date-time values (days since 30 December 1899,
// the fraction being the time of day) and the typed-input normalisers.
// "Today" is the program clock's (Clock.h).
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

using TDateTime = double;

// Conversions between date-time values and Qt's types.
TDateTime ToDateTime(const QDateTime& t);
TDateTime ToDateTime(const QDate& d);
QDateTime FromDateTime(TDateTime d);
QDate DateOf(TDateTime d);
TDateTime NowDateTime();

// yyyymmdd integer of D (0 when it does not read).
int DateToYmd(TDateTime d);
int DateToYmd(const QDate& d);
// Date-time of a yyyymmdd integer; raises EConvertError
// "'%s' は日付ではありません" when it is not a valid date.
TDateTime YmdToDate(int ymd);
// "yyyy/mm/dd"; the empty text for 0, for values of 90000000 and more and on
// any error.
QString YmdToStr(int ymd);
// Last day of Ymd's month (a six-digit yyyymm is its first day), formatted
// with Fmt and read back as an integer; Ymd unchanged when a part is 0.
int YmdMonthEnd(int ymd, const QString& fmt = QStringLiteral("yyyymmdd"));
// Date moved by whole years, months (clamping the day) and days; raises
// EConvertError "日付に変換できない値が渡されました" outside years 1..9999.
TDateTime DateAddYmd(int years, int months, int days, TDateTime date);
// Whole calendar days between the two dates, never negative.
int DateDiffDays(TDateTime d1, TDateTime d2);
int DateYear(TDateTime d);
int DateDay(TDateTime d);
int TodayYear();
int TodayDay();
// Typed date input to "yyyy/mm/dd"; false with S = "E" when unreadable.
bool NormalizeDateInput(QString& s);
// Typed time input to " h:mm"/"hh:mm" (or empty); false with S = "E".
bool NormalizeTimeInput(QString& s);
// Writes a date with a date picture (Y, M, D runs; everything else copied).
QString FormatDatePicture(const QDate& d, const QString& picture);
