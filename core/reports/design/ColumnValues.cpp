/*
 * Turns a record into column cell text and subtotal sums. EvaluateFieldExpression splits an
 * expression into operator-tagged field names and looks each one up through the caller's lookup.
 * It either returns text with an alternative or folds numbers left to right. FormatColumnValue
 * applies the column format and hands "?" formats to ConditionalReplace, which compares Shift-JIS
 * bytes. The subtotal functions share PlainInteger as a fast path before the general number
 * reading.
 */
#include "core/reports/design/ColumnValues.h"

#include "core/text/CsvUtil.h"
#include "core/text/Mask.h"
#include "core/text/Sjis.h"
#include "core/text/Strings.h"

#include <QList>

#include <cmath>
#include <optional>

namespace reports {
namespace {

bool IsOperator(QChar c)
{
    return c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('*') || c == QLatin1Char('/')
        || c == QLatin1Char('!') || c == QLatin1Char('?');
}

struct Operand {
    QChar op; // the operator before it; null for the first
    QString name;
};

// Names are upper-cased. Of consecutive operators only the last counts, a trailing one is dropped,
// and a leading one becomes the first operand's operator: "a+b!c" gives (none,A), (+,B), (!,C).
QList<Operand> SplitExpression(const QString& expression)
{
    QList<Operand> out;
    QChar pending;
    QString current;
    auto flush = [&] {
        if (!current.isEmpty())
            out << Operand{pending, current.toUpper()};
        current.clear();
    };
    for (QChar c : expression) {
        if (IsOperator(c)) {
            if (!current.isEmpty()) {
                flush();
            }
            pending = c;
        } else {
            current += c;
        }
    }
    flush();
    return out;
}

// A plain whole number of at most 15 digits (with an optional sign), which
// a double holds exactly: read without the general parser, that a report
// of 100,000 rows would call several times a row.
std::optional<double> PlainInteger(const QString& text)
{
    const qsizetype n = text.size();
    // An empty text or a lone sign fails here, so the text[0] read at the end always has a
    // character.
    qsizetype i = n > 0 && (text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+')) ? 1 : 0;
    if (i == n || n - i > 15)
        return std::nullopt;
    qint64 v = 0;
    for (qsizetype k = i; k < n; ++k) {
        const char16_t c = text[k].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        v = v * 10 + (c - u'0');
    }
    return text[0] == QLatin1Char('-') ? -double(v) : double(v);
}

// A field's text as a number; empty counts 0, other non-numbers have none.
std::optional<double> AsNumber(const QString& text)
{
    if (const std::optional<double> v = PlainInteger(text))
        return v;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0.0;
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

double NumberOrZero(const QString& text)
{
    return AsNumber(text).value_or(0.0);
}

int CompareBytes(const QString& a, const QString& b)
{
    // Bytes compare as unsigned and a prefix sorts first, so "AB" comes before "ABC" and "99"
    // comes after "100".
    const QByteArray x = SjisEncode(a), y = SjisEncode(b);
    const int n = int(std::min(x.size(), y.size()));
    for (int i = 0; i < n; ++i)
        if (x[i] != y[i])
            return uchar(x[i]) < uchar(y[i]) ? -1 : 1;
    return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
}

} // namespace

ColumnValue EvaluateFieldExpression(const QString& expression, const FieldLookup& field)
{
    const QList<Operand> ops = SplitExpression(expression);
    if (ops.isEmpty())
        return {};
    const FieldValue first = field(ops[0].name);
    // A single field returns its text unchanged, whether it is a number or not.
    if (ops.size() == 1)
        return {first.text, {}};
    const QChar firstOp = ops[1].op;
    // Only the first field's kind chooses the mode. For text only the second operator counts, and
    // after "?" the alternative is the word as the split upper-cased it.
    if (first.isText) {
        if (firstOp == QLatin1Char('!'))
            return {first.text, field(ops[1].name).text};
        if (firstOp == QLatin1Char('?'))
            return {first.text, ops[1].name};
        return {}; // text in arithmetic has no value
    }
    // When the first field is no number, acc stays empty, so the loop never runs and the value is
    // empty.
    std::optional<double> acc = AsNumber(first.text);
    for (qsizetype i = 1; i < ops.size() && acc; ++i) {
        const QChar op = ops[i].op;
        // Operands after "!" and "?" are skipped, so a numeric result never has an alternative.
        if (op == QLatin1Char('!') || op == QLatin1Char('?'))
            continue;
        const std::optional<double> v = AsNumber(field(ops[i].name).text);
        if (!v)
            return {};
        if (op == QLatin1Char('+'))
            *acc += *v;
        else if (op == QLatin1Char('-'))
            *acc -= *v;
        else if (op == QLatin1Char('*'))
            *acc *= *v;
        else if (op == QLatin1Char('/')) {
            if (*v == 0.0)
                return {};
            *acc /= *v;
        }
    }
    // An overflow to infinity also gives the empty value; "A+B" with 3 and 4.5 gives the general
    // text of 7.5.
    if (!acc || !std::isfinite(*acc))
        return {};
    return {FloatToGeneralText(*acc), {}};
}

QString ConditionalReplace(const QString& rule, const QString& value)
{
    const QStringList parts = CommaTextSplit(rule);
    const QString op = parts.value(0).toUpper();
    const QString cmp = parts.value(1);
    const QString repl = parts.value(2);
    // The operator is read in any case; the comparison and replacement texts are used as written,
    // so "GT,100,HIGH" replaces "200".
    const int c = CompareBytes(value, cmp);
    bool hit;
    // An unknown operator returns the value in parentheses, or leaves an empty value empty.
    if (op == QLatin1String("EQ") || op == QLatin1String("="))
        hit = c == 0;
    else if (op == QLatin1String("NE") || op == QLatin1String("<>"))
        hit = c != 0;
    else if (op == QLatin1String("GT") || op == QLatin1String(">"))
        hit = c > 0;
    else if (op == QLatin1String("GE") || op == QLatin1String(">="))
        hit = c >= 0;
    else if (op == QLatin1String("LT") || op == QLatin1String("<"))
        hit = c < 0;
    else if (op == QLatin1String("LE") || op == QLatin1String("<="))
        hit = c <= 0;
    else
        return value.isEmpty() ? value : QLatin1Char('(') + value + QLatin1Char(')');
    return hit ? repl : value;
}

QString FormatColumnValue(const QString& format, const ColumnValue& value)
{
    // Without a format, the alternative stands in only for an empty value.
    if (format.isEmpty())
        return value.value.isEmpty() ? value.alternative : value.value;
    switch (format[0].unicode()) {
    case '&':
        return FormatFloatByMask(format, NumberOrZero(value.value));
    case '?':
        // "?" formats see only the value, never the alternative.
        return ConditionalReplace(format.mid(1), value.value);
    case '%':
    case '@':
        return QString();
    default: {
        // The mask takes a whole number: the value is truncated toward zero and clamped to 32
        // bits, so -7.9 gives -7 and 3e9 gives 2147483647.
        const double v = NumberOrZero(value.value);
        const double t = std::trunc(v);
        const qint32 n = t > 2147483647.0 ? 2147483647 : t < -2147483648.0 ? qint32(-2147483647 - 1) : qint32(t);
        return FormatByMask(format, n);
    }
    }
}

SubtotalWord ParseSubtotalWord(const QString& word)
{
    // A word is matched after trimming, in any case; any other word is None.
    const QString w = word.trimmed().toUpper();
    if (w == QLatin1String("SUM")) return SubtotalWord::Sum;
    if (w == QLatin1String("CNT")) return SubtotalWord::Count;
    if (w == QLatin1String("MIN")) return SubtotalWord::Min;
    if (w == QLatin1String("MAX")) return SubtotalWord::Max;
    if (w == QLatin1String("AVE")) return SubtotalWord::Average;
    return SubtotalWord::None;
}

double SubtotalNumber(const QString& cellText)
{
    // KeepNumeric changes the value of no plain number.
    if (const std::optional<double> v = PlainInteger(cellText))
        return *v;
    return NumberOrZero(KeepNumeric(cellText));
}

void AccumulateSubtotal(SubtotalWord word, double& accumulator, const QString& cellText, qint64 rowsBefore)
{
    AccumulateSubtotal(word, accumulator, SubtotalNumber(cellText), rowsBefore);
}

void AccumulateSubtotal(SubtotalWord word, double& accumulator, double v, qint64 rowsBefore)
{
    // Count adds 1 whatever the number, and Average and None leave the accumulator as it is. MIN
    // over 5, 3 and 8 with rowsBefore 0, 1 and 2 holds 5, then 3, then 3.
    switch (word) {
    case SubtotalWord::Sum: accumulator += v; break;
    case SubtotalWord::Count: accumulator += 1; break;
    case SubtotalWord::Min: accumulator = rowsBefore == 0 ? v : std::min(accumulator, v); break;
    case SubtotalWord::Max: accumulator = rowsBefore == 0 ? v : std::max(accumulator, v); break;
    case SubtotalWord::Average:
    case SubtotalWord::None: break;
    }
}

} // namespace reports
