#include "core/reports/runner/RunnerSql.h"

#include "core/base/Errors.h"
#include "core/text/Sjis.h"
#include "core/text/SqlCondition.h"
#include "core/text/TextUtil.h"

#include <QRegularExpression>

namespace reports {

namespace {

// Only the program's own operators; anything else would put text into the
// statement.
void CheckOperator(const QString& op)
{
    static const QStringList known{QString(), QStringLiteral("EQ"), QStringLiteral("NE"), QStringLiteral("GT"),
                                   QStringLiteral("GE"), QStringLiteral("LT"), QStringLiteral("LE")};
    if (!known.contains(op))
        throw ConversionError(QStringLiteral("'%1' は比較演算子ではありません").arg(op));
}

const QString& CheckedNumber(const QString& s)
{
    static const QRegularExpression number(QStringLiteral("^-?(\\d+\\.?\\d*|\\.\\d+)$"));
    if (!s.isEmpty() && !number.match(s).hasMatch())
        throw ConversionError(FloatErrorText(s));
    return s;
}

} // namespace

QString MakeRangeCondition(const QString& fieldName, const QString& kind, const QString& fromValue,
                           const QString& toValue, const QString& op)
{
    const bool numeric = kind == QLatin1String("N");
    QString f, t;
    if (kind == QLatin1String("C") || kind == QLatin1String("DT")) {
        f = TrimRightCtl(fromValue);
        t = TrimRightCtl(toValue);
    } else if (numeric) {
        f = CheckedNumber(KeepNumeric(TrimRightCtl(fromValue)));
        t = CheckedNumber(KeepNumeric(TrimRightCtl(toValue)));
    }
    if (f.isEmpty() && t.isEmpty())
        return QString();
    const auto literal = [numeric](const QString& v) { return numeric ? v : SqlQuote(v); };

    if (f == t || (!f.isEmpty() && t.isEmpty() && !op.isEmpty())) {
        CheckOperator(op);
        // The values are trimmed already: kind "S" quotes them as they are.
        return SqlCondition(fieldName, numeric ? QStringLiteral("N") : QStringLiteral("S"), f, f, op);
    }

    if (!f.isEmpty() && !t.isEmpty()) {
        const bool swap = numeric ? f.toDouble() > t.toDouble() : SjisEncode(f) > SjisEncode(t);
        if (swap)
            std::swap(f, t);
    }
    QString c = QStringLiteral("(");
    if (!f.isEmpty())
        c += fieldName + QLatin1String(">=") + literal(f);
    if (!f.isEmpty() && !t.isEmpty())
        c += QLatin1String(" and ");
    if (!t.isEmpty())
        c += fieldName + QLatin1String("<=") + literal(t);
    return c + QLatin1String(") ");
}

QString MakeWhere(const QStringList& conditions)
{
    // An empty pair of brackets is no condition.
    QStringList kept;
    for (const QString& c : conditions)
        if (c.trimmed() != QLatin1String("()"))
            kept << c;
    return SqlWhereClause(kept);
}

QString MakeSortKey(const QString& field, const QString& seq, int column, bool subtotal, bool pageBreak)
{
    int n = 99;
    if (!ReadInt32(seq.trimmed(), &n))
        n = 99;
    return QStringLiteral("%1,%2,%3,%4,%5,")
        .arg(n, 2, 10, QLatin1Char('0'))
        .arg(column, 2, 10, QLatin1Char('0'))
        .arg(subtotal ? QLatin1Char('1') : QLatin1Char('0'))
        .arg(pageBreak ? QLatin1Char('1') : QLatin1Char('0'))
        .arg(field);
}

} // namespace reports
