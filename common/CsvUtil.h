// The program's CSV value form, comma text, SQL condition texts and the
// line scrambling of the road-master distribution file.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// "S" in double quotes, inner double quotes turned into "~" (no comma).
QString CsvQuote(const QString& s);
QString CsvQuoteEntry(const QString& s);
// Values joined as CsvQuote(v) + "," each: one line of the program's CSV.
QString CsvLine(const QStringList& values);
// Field N (1-based) of Line with every double quote removed; the empty text
// when Line is empty or has fewer than N fields.
QString CsvField(const QString& line, int n);
// Comma text split into its values: commas, blanks and control characters
// separate values outside double quotes; a trailing comma adds an empty value.
QStringList CommaTextSplit(const QString& text);
// The name and value parts of a "name=value" item.
QString CommaTextName(const QString& item);
QString CommaTextValue(const QString& item);
// S cut into pieces of at most Width bytes, each in CSV form with its comma.
// Field 1 of the result is S cut to Width bytes without splitting a character.
QString CsvSplitFixed(const QString& s, int width);
// S cut to at most Width bytes without splitting a character (field 1 of
// CsvSplitFixed), with "~" for double quotes as that form has.
QString CutToBytes(const QString& s, int width);

// One SQL condition text "(...) " or the empty text. Kind "C" (character,
// right-trimmed, quoted), "S" (string, quoted as is) or "N" (number). Single
// quotes inside "C" and "S" values are doubled; an "N" value that is not a
// number raises EConvertError and never reaches the text.
QString SqlCondition(const QString& fieldName, const QString& kind,
                     const QString& fromValue, const QString& toValue,
                     const QString& op = QString());
QString SqlConditionEntry(const QString& fieldName, const QString& kind,
                          const QString& fromValue, const QString& toValue,
                          const QString& op = QString());
// Concatenated conditions turned into "where (...) and (...) ", or "".
QString SqlWhereClause(const QString& conditions);
QString SqlWhereClauseEntry(const QString& conditions);
// SQL string literal of S: single quotes doubled, in single quotes.
QString SqlQuote(const QString& s);

// Scrambles a plain line or unscrambles a scrambled one (bytes of the
// Windows-31J line, up to its first NUL).
QByteArray ScrambleLine(const QByteArray& line);
