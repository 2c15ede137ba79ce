// How a design column turns a record into the text of its cell: the field
// expression, the value format with conditional replacement, and the
// subtotal word.
#pragma once

#include <QString>

#include <functional>

namespace reports {

// One field of the current record: its text and whether it is a text
// column (as opposed to a number or a date).
struct FieldValue {
    QString text;
    bool isText = true;
};
// Looks a field up by its upper-case name; throws when the record has none.
using FieldLookup = std::function<FieldValue(const QString& name)>;

struct ColumnValue {
    QString value;
    QString alternative; // used for an empty value when the column has no format
};

// A field name, or fields joined by "+", "-", "*", "/" (arithmetic, left to
// right), "!" (the next field is the alternative) or "?" (the next word is
// the alternative). An expression without a defined value (a text field in
// arithmetic, a division by zero, a text that is no number) gives the empty
// value.
ColumnValue EvaluateFieldExpression(const QString& expression, const FieldLookup& field);

// The cell text of a value under the column's format. A format beginning
// with "%" or "@" gives the empty text, so the column keeps its place.
QString FormatColumnValue(const QString& format, const ColumnValue& value);

// "?" + operator, comparison text and replacement as a comma list.
QString ConditionalReplace(const QString& rule, const QString& value);

enum class SubtotalWord { None, Sum, Count, Min, Max, Average };
SubtotalWord ParseSubtotalWord(const QString& word);
// Adds one row's cell text to an accumulator; ROWSBEFORE is the number of
// rows the accumulator holds so far (the first row sets MIN and MAX).
void AccumulateSubtotal(SubtotalWord word, double& accumulator, const QString& cellText, qint64 rowsBefore);
// The same with the number of the cell text (SubtotalNumber), for a row
// that adds one cell to the accumulators of several levels.
double SubtotalNumber(const QString& cellText);
void AccumulateSubtotal(SubtotalWord word, double& accumulator, double number, qint64 rowsBefore);

} // namespace reports
