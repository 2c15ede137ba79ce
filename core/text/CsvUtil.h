// The program's CSV value form, comma text and the line scrambling of the
// road-master distribution file.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// "S" in double quotes, inner double quotes turned into "~" (no comma).
QString CsvQuote(const QString& s);
QString CsvQuoteEntry(const QString& s);
// Values joined as CsvQuote(v) + "," each: one line of the program's CSV.
QString CsvLine(const QStringList& values);
// Field `n` (1-based) of `line` with every double quote removed; the empty
// text when `line` is empty, has fewer than `n` fields or `n` is below 1. Plain lines
// (a b,c) and quoted lines ("a b","c",) give the same fields.
QString CsvField(const QString& line, int n);
// Comma text split into its values:
// characters U+0001..U+0020 at the start are skipped; a value in double
// quotes runs to the next quote that is not doubled ("" stands for one) or,
// never closed, to the end; any other value runs up to a comma or a
// character U+0000..U+0020; blanks and control characters after a value are
// skipped, a comma with those after it; a comma that is the very last
// character adds one empty value; the text ends at its end or at a NUL.
// UNCLOSED, when given, tells whether a quoted value never closed.
QStringList CommaTextSplit(const QString& text, bool* unclosed = nullptr);
// The name and value parts of a "name=value" item, split at the first "=";
// an item without "=" is all name and has the empty value.
QString CommaTextName(const QString& item);
QString CommaTextValue(const QString& item);
// `s` cut into pieces of at most `width` bytes, each in CSV form with its
// comma; a piece whose next character would straddle byte `width` is cut
// before it and padded with one blank. Field 1 of the result is `s` cut to
// `width` bytes without splitting a character. `width` 1 takes a
// double-byte character whole (a 2-byte piece) so that the cut always ends;
// `width` below 1 counts as 1.
QString CsvSplitFixed(const QString& s, int width);
// `s` cut to at most `width` bytes without splitting a character (field 1
// of CsvSplitFixed), with "~" for double quotes as that form has.
QString CutToBytes(const QString& s, int width);

// Scrambles a plain line or unscrambles a scrambled one (bytes of the
// Windows-31J line, up to its first NUL; XOR with the key 0x07, which turns
// no byte of a line into NUL, CR or LF).
QByteArray ScrambleLine(const QByteArray& line);
