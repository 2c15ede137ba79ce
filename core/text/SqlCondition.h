// SQL condition texts and the where clause made of them: the one place where
// a value is written into a statement as text (quoted, or checked as a
// number). Everything else reaches SQL as a bound parameter.
#pragma once

#include <QString>
#include <QStringList>

// SQL string literal of S: single quotes doubled, in single quotes.
QString SqlQuote(const QString& s);

// One SQL condition text "(...) " or the empty text. Kind "C" (character,
// right-trimmed, quoted), "S" (string, quoted as is) or "N" (number). Single
// quotes inside "C" and "S" values are doubled; an "N" value that is not a
// number (optional "-", digits, at most one ".") raises ConversionError with
// FloatErrorText and never reaches the text; so does every item of an
// "N" IN / NOT IN list. An "N" value with nothing numeric in it gives "".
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
