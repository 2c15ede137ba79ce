// SQL condition texts and the where clause made of them: the one place where
// a value is written into a statement as text (quoted, or checked as a
// number). Everything else reaches SQL as a bound parameter.
#pragma once

#include <QString>
#include <QStringList>

// SQL string literal of S: single quotes doubled, in single quotes.
QString SqlQuote(const QString& s);

// A column that the windows' "from ～ to" ranges select on, named as the
// statements name it (H. the usage history, L. the card list; without an
// alias the card list or the login list of the fetch).
struct RangeColumn {
    const char* field;   // as the statements name it
    const char* table;   // where it is stored
    const char* column;
    const char* caption; // what the windows call the range
    int length;          // characters a text column holds; 0 for a number
};
const QList<RangeColumn>& RangeColumns();

// Numbers in a statement have at most this many digits.
inline constexpr int kSqlNumberDigits = 18;

// "<range>の指定が正しくありません。" and DETAIL on the next line, for a
// range column; DETAIL alone for any other field.
QString RangeErrorText(const QString& fieldName, const QString& detail);

// VALUE as it goes into a statement for FIELDNAME: kind "N" a plain number
// (optional "-", digits, at most one ".") of at most kSqlNumberDigits
// digits, any other kind quoted and, on a range column, no longer than the
// column holds. Anything else raises ConversionError with RangeErrorText:
// a number that is none gives FloatErrorText as the detail.
QString SqlValue(const QString& fieldName, const QString& kind, const QString& value);

// One SQL condition text "(...) " or the empty text. `kind` "C" (character,
// right-trimmed, quoted), "S" (string, quoted as is) or "N" (number). Every
// value, every item of an IN / NOT IN list too, goes in through SqlValue,
// so a value that is no number or too long never reaches the text. An "N"
// value with nothing numeric in it gives "".
QString SqlCondition(const QString& fieldName, const QString& kind,
                     const QString& fromValue, const QString& toValue,
                     const QString& op = QString());
QString SqlConditionEntry(const QString& fieldName, const QString& kind,
                          const QString& fromValue, const QString& toValue,
                          const QString& op = QString());

// The conditions joined into "where (...) and (...) ", or "" when none is
// left. Each condition is taken whole (trimmed at its ends, empty ones
// skipped): nothing inside a condition, a quoted value least of all, is
// ever read or changed.
QString SqlWhereClause(const QStringList& conditions);
QString SqlWhereClauseEntry(const QStringList& conditions);
