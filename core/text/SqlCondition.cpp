// SQL condition texts and where clauses.
#include "core/text/SqlCondition.h"

#include "core/base/Errors.h"
#include "core/text/CsvUtil.h"
#include "core/text/Sjis.h"
#include "core/text/Strings.h"

#include <algorithm>

namespace {

// A plain SQL number: optional "-", digits with at most one "." and at least
// one digit. Nothing else may go bare into a statement.
bool IsPlainNumber(const QString& s)
{
    qsizetype i = 0;
    if (i < s.size() && s[i] == QLatin1Char('-'))
        ++i;
    bool digit = false;
    bool point = false;
    for (; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digit = true;
        else if (c == QLatin1Char('.') && !point)
            point = true;
        else
            return false;
    }
    // A digit is required: "", "-" and "." fail, while "-.5" and "5." pass.
    return digit;
}

const RangeColumn* RangeColumnOf(const QString& fieldName)
{
    // Matched exactly on the whole name, alias included, so "CARNO" and "H.CARNO" are separate
    // entries.
    for (const RangeColumn& c : RangeColumns())
        if (fieldName == QLatin1String(c.field))
            return &c;
    return nullptr;
}

qsizetype Digits(const QString& s)
{
    // Counts ASCII digits anywhere in the text, so SqlValue can reject a long value by its length
    // before checking its form.
    return std::count_if(s.begin(), s.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// The operator of a single comparison.
QString ComparisonOperator(const QString& op)
{
    // Empty means equality; any other op is passed on upper-cased, e.g. "like" becomes "LIKE".
    if (op.isEmpty() || op == QLatin1String("EQ"))
        return QStringLiteral("=");
    if (op == QLatin1String("NE"))
        return QStringLiteral("<>");
    if (op == QLatin1String("GT"))
        return QStringLiteral(">");
    if (op == QLatin1String("GE"))
        return QStringLiteral(">=");
    if (op == QLatin1String("LT"))
        return QStringLiteral("<");
    if (op == QLatin1String("LE"))
        return QStringLiteral("<=");
    return UpperAscii(op);
}

} // namespace

QString SqlQuote(const QString& s)
{
    // Example: it's becomes 'it''s'.
    return QLatin1Char('\'') + QString(s).replace(QLatin1Char('\''), QLatin1String("''"))
        + QLatin1Char('\'');
}

// Built once on the first call; RangeColumnOf returns pointers into it, which stay valid for the
// rest of the run.
const QList<RangeColumn>& RangeColumns()
{
    // The lengths are those of the schema; a test holds them to it.
    static const QList<RangeColumn> columns{
        {"H.UDATE", "USEHIST", "UDATE", "期間", 0},
        {"H.CARNO", "USEHIST", "CARNO", "車両番号", 0},
        {"H.ETCCARD", "USEHIST", "ETCCARD", "ETC番号", 32},
        {"H.DRIVER", "USEHIST", "DRIVER", "ﾄﾞﾗｲﾊﾞｰ", 0},
        {"H.CORPCD", "USEHIST", "CORPCD", "道路会社", 10},
        {"H.ROADCD", "USEHIST", "ROADCD", "道路名", 10},
        {"L.GROUPID", "ENTLIST", "GROUPID", "ｸﾞﾙｰﾌﾟ", 0},
        {"L.NOTE", "ENTLIST", "NOTE", "汎用項目", 32},
        {"CARNO", "ENTLIST", "CARNO", "車両番号", 0},
        {"ETCCARD", "ENTLIST", "ETCCARD", "ETC番号", 32},
        {"GROUPID", "ENTLIST", "GROUPID", "ｸﾞﾙｰﾌﾟ", 0},
        {"DRVERID", "ENTLIST", "DRVERID", "ﾄﾞﾗｲﾊﾞｰ", 0},
        {"NOTE", "ENTLIST", "NOTE", "汎用項目", 32},
        {"IDUID", "EIDLIST", "IDUID", "登録型ｻｰﾋﾞｽ ID", 32},
    };
    return columns;
}

QString RangeErrorText(const QString& fieldName, const QString& detail)
{
    const RangeColumn* c = RangeColumnOf(fieldName);
    // An unknown field gives the detail alone, without the heading line.
    return c ? QStringLiteral("%1の指定が正しくありません。\n").arg(QString::fromUtf8(c->caption)) + detail : detail;
}

QString SqlValue(const QString& fieldName, const QString& kind, const QString& value)
{
    if (kind == QLatin1String("N")) {
        // Counted first: a long text is not repeated in the message.
        if (Digits(value) > kSqlNumberDigits)
            throw ConversionError(
                RangeErrorText(fieldName, QStringLiteral("%1桁以内の数値で指定して下さい。").arg(kSqlNumberDigits)));
        if (!IsPlainNumber(value))
            throw ConversionError(RangeErrorText(fieldName, FloatErrorText(value)));
        return value;
    }
    const RangeColumn* c = RangeColumnOf(fieldName);
    // Counted in code points via toUcs4, so a surrogate pair is one character; numeric columns
    // (length 0) and fields not in the list skip the check.
    if (c && c->length > 0 && value.toUcs4().size() > c->length)
        throw ConversionError(RangeErrorText(fieldName, QStringLiteral("%1文字以内で指定して下さい。").arg(c->length)));
    return SqlQuote(value);
}

QString SqlCondition(const QString& fieldName, const QString& kind, const QString& fromValue,
                     const QString& toValue, const QString& op)
{
    // No field name, no condition.
    if (fieldName.isEmpty())
        return QString();
    const bool numeric = kind == QLatin1String("N");
    QString f;
    QString t;
    // Only "C" and "N" values are trimmed; any other kind, such as "S", keeps its blanks, which
    // then go into the quoted literal.
    if (kind == QLatin1String("C")) {
        f = TrimRightCtl(fromValue);
        t = TrimRightCtl(toValue);
    } else if (numeric) {
        f = KeepNumeric(TrimRightCtl(fromValue));
        t = KeepNumeric(TrimRightCtl(toValue));
    } else {
        f = fromValue;
        t = toValue;
    }
    if (f.isEmpty() && t.isEmpty())
        return QString();

    // Value text as it goes into the statement: quoted, or a checked number.
    const auto literal = [&](const QString& v) { return SqlValue(fieldName, kind, v); };

    // List form.
    const QString opUpper = UpperAscii(op);
    if (opUpper == QLatin1String("IN") || opUpper == QLatin1String("NOT IN")) {
        // Numbers split the raw fromValue rather than f; toValue plays no part here. Each item is
        // trimmed and goes through SqlValue alone, so one bad item raises ConversionError for the
        // whole list.
        const QStringList items = CommaTextSplit(numeric ? fromValue : f);
        if (items.isEmpty())
            return QString();
        QStringList parts;
        for (const QString& item : items)
            parts.append(literal(TrimBoth(item)));
        // op is written as the caller gave it: op "not in" with items a and b gives "(F not in
        // ('a','b')) ".
        return QLatin1Char('(') + fieldName + QLatin1Char(' ') + op + QLatin1String(" (")
            + parts.join(QLatin1Char(',')) + QLatin1String(")) ");
    }

    // Single comparison.
    if (f == t || (!f.isEmpty() && t.isEmpty() && !op.isEmpty()))
        return QLatin1Char('(') + fieldName + ComparisonOperator(op) + literal(f)
            + QLatin1String(") ");

    // Range, the lower bound first.
    if (!f.isEmpty() && !t.isEmpty()) {
        // Both literals are built first, so a bad bound raises ConversionError before any
        // ordering.
        const QString lf = literal(f);
        const QString lt = literal(t);
        // Numbers order by value, other kinds by their Windows-31J bytes; e.g. "N" from 10 to 2
        // gives "between 2 and 10".
        const bool swap = numeric ? f.toDouble() > t.toDouble() : SjisEncode(f) > SjisEncode(t);
        return QLatin1Char('(') + fieldName + QLatin1String(" between ") + (swap ? lt : lf)
            + QLatin1String(" and ") + (swap ? lf : lt) + QLatin1String(") ");
    }

    // One bound.
    if (!f.isEmpty())
        return QLatin1Char('(') + fieldName + QLatin1String(">=") + literal(f)
            + QLatin1String(") ");
    // Reached only with f empty and t set; a lone lower bound gives ">=" above only when op is
    // empty, as with an op it became a single comparison.
    return QLatin1Char('(') + fieldName + QLatin1String("<=") + literal(t) + QLatin1String(") ");
}

QString SqlConditionEntry(const QString& fieldName, const QString& kind, const QString& fromValue,
                          const QString& toValue, const QString& op)
{
    // Passes every argument through unchanged.
    return SqlCondition(fieldName, kind, fromValue, toValue, op);
}

QString SqlWhereClause(const QStringList& conditions)
{
    // Joined between whole conditions: a value such as "a) (b" stays as the
    // user typed it.
    QStringList parts;
    for (const QString& c : conditions) {
        // Example: "(A=1) ", " " and "(B=2) " give "where (A=1) and (B=2) ".
        const QString t = TrimBoth(c);
        if (!t.isEmpty())
            parts.append(t);
    }
    if (parts.isEmpty())
        return QString();
    return QLatin1String("where ") + parts.join(QLatin1String(" and ")) + QLatin1Char(' ');
}

QString SqlWhereClauseEntry(const QStringList& conditions)
{
    return SqlWhereClause(conditions);
}
