#include "core/reports/runner/RunnerSql.h"

#include "core/base/Errors.h"
#include "core/text/Numbers.h"
#include "core/text/Sjis.h"
#include "core/text/SqlCondition.h"
#include "core/text/Strings.h"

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
        f = KeepNumeric(TrimRightCtl(fromValue));
        t = KeepNumeric(TrimRightCtl(toValue));
    }
    if (f.isEmpty() && t.isEmpty())
        return QString();
    // Both bounds are checked before anything is built: a number that is
    // none or a text longer than its column names its range.
    const QString literalKind = numeric ? QStringLiteral("N") : QStringLiteral("C");
    const QString lf = f.isEmpty() ? QString() : SqlValue(fieldName, literalKind, f);
    const QString lt = t.isEmpty() ? QString() : SqlValue(fieldName, literalKind, t);

    if (f == t || (!f.isEmpty() && t.isEmpty() && !op.isEmpty())) {
        CheckOperator(op);
        // The values are trimmed already: kind "S" quotes them as they are.
        return SqlCondition(fieldName, numeric ? QStringLiteral("N") : QStringLiteral("S"), f, f, op);
    }

    const bool swap = !f.isEmpty() && !t.isEmpty()
        && (numeric ? f.toDouble() > t.toDouble() : SjisEncode(f) > SjisEncode(t));
    const QString low = swap ? lt : lf;
    const QString high = swap ? lf : lt;
    QString c = QStringLiteral("(");
    if (!low.isEmpty())
        c += fieldName + QLatin1String(">=") + low;
    if (!low.isEmpty() && !high.isEmpty())
        c += QLatin1String(" and ");
    if (!high.isEmpty())
        c += fieldName + QLatin1String("<=") + high;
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
