// The condition, sort-key and order texts a report run builds its query
// from. User text reaches the statement only through SqlQuote or as a
// checked number.
#pragma once

#include <QString>
#include <QStringList>

namespace reports {

// One condition "(...) " or the empty text. `kind` "C" and "DT" are quoted,
// "N" keeps its digits, "." and "-" and must then be a plain number; both
// bounds go through SqlValue, so a number that is none or a text longer
// than its column raises ConversionError naming the range. Two "N" bounds
// are ordered as numbers. Any other kind gives the empty text.
QString MakeRangeCondition(const QString& fieldName, const QString& kind, const QString& fromValue,
                           const QString& toValue, const QString& op = QString());

// "where (...) and (...) " from whole conditions, or the empty text.
QString MakeWhere(const QStringList& conditions);

// A sort-key entry "ss,cc,s,p,field,": sequence (99 when not a number) and
// column with two digits, the subtotal and page-break flags.
QString MakeSortKey(const QString& field, const QString& seq, int column, bool subtotal, bool pageBreak);

} // namespace reports
