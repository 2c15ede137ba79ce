/*
 * Builds and runs the usage totals table. RunTotalsTable compacts the keys and patches the design,
 * using WithTotalsKeyColumns to add key captions and formats. BuildTotalsQuery produces SQL that
 * groups by up to three FLDnC/FLDn pairs, with the price summed and the rows counted. The runner
 * then walks the result, calling back here for subtotal rows, detail rows that mark missing keys,
 * the grand total, and key values that join code and name. The order matters: keys first, then the
 * design, the query, buildColumns, and finally the key columns that depend on those plans.
 */
#include "core/reports/totals/TotalsTable.h"

#include "core/reports/design/BuiltInDesigns.h"
#include "core/reports/design/DesignPatches.h"
#include "core/reports/design/DesignIni.h"
#include "core/reports/runner/RowValues.h"
#include "core/reports/runner/RunnerSql.h"
#include "core/text/CsvUtil.h"
#include "core/text/SqlCondition.h"

namespace reports {

namespace {

const QString kUnknownText = QStringLiteral("（不明分）");

// Key 0 gives "FLD1"; the query also returns the key's code as "FLD1C".
QString KeyField(int key)
{
    return QStringLiteral("FLD%1").arg(key + 1);
}

// Gives null when the key is unchosen or its index lies past the list.
const TotalsKeyChoice* ChosenItem(const TotalsKeys& keys, const QList<TotalsKeyChoice>& choices, int key)
{
    const int c = keys.choice[size_t(key)];
    return keys.chosen(key) && c < choices.size() ? &choices[c] : nullptr;
}

// Builds one design line, "KEY=a,b,c", with each entry passed through DesignListEntry.
QString DesignListLine(const QString& key, const QStringList& entries)
{
    QStringList out;
    for (const QString& e : entries)
        out << DesignListEntry(e);
    return key + QLatin1Char('=') + out.join(QLatin1Char(','));
}

// The line of the period condition, its bounds bound as yyyymmdd numbers.
QString PeriodCondition(const QDate& from, const QDate& to, QVariantMap& params)
{
    // The dates are swapped when reversed. An invalid date drops its own bound, and with neither
    // date valid there is no condition. The bounds are bound as parameters, not written into the
    // text.
    QDate lo = from, hi = to;
    if (lo.isValid() && hi.isValid() && hi < lo)
        std::swap(lo, hi);
    QStringList parts;
    if (lo.isValid()) {
        parts << QStringLiteral("H.UDATE>=:TOTALS_FROM");
        params.insert(QStringLiteral("TOTALS_FROM"), lo.toString(QStringLiteral("yyyyMMdd")).toInt());
    }
    if (hi.isValid()) {
        parts << QStringLiteral("H.UDATE<=:TOTALS_TO");
        params.insert(QStringLiteral("TOTALS_TO"), hi.toString(QStringLiteral("yyyyMMdd")).toInt());
    }
    return parts.isEmpty() ? QString() : QLatin1Char('(') + parts.join(QLatin1String(" and ")) + QLatin1String(") ");
}

// The row of a total of LEVEL: the sums, and LABEL in the column at the
// level's position, so each level's label stands under its own key.
QString TotalRow(ReportRunner& r, const QString& kind, int level, const QString& label)
{
    // The label replaces the sum at the level's column only where the design has no calculation
    // word for that column, so a summed column keeps its value.
    QStringList values = TotalValues(r, level, QString());
    if (level < values.size() && r.design().calcWords.value(level).trimmed().isEmpty())
        values[level] = label;
    return CsvLine(QStringList{kind} + values);
}

// Subtotals due, deepest first; one blank row after the outermost of a
// break, unless the page has just ended.
void EmitTotalsSubtotals(ReportRunner& r)
{
    // Levels run from the deepest sort key up to 1; subtotalDue and levelCount are indexed by
    // level, not from 0.
    for (int level = int(r.sortKeys.size()); level >= 1; --level) {
        if (!r.subtotalDue[size_t(level)])
            continue;
        r.rows.append(TotalRow(r, QStringLiteral("S"), level, QStringLiteral("[小計]")));
        // Example: with 40 rows per page, a break whose outermost subtotal lands on row 40 adds no
        // blank row, because the page has just ended.
        const bool outermost = level == 1 || !r.subtotalDue[size_t(level - 1)];
        if (outermost && r.rowsPerPage > 0 && r.rows.size() % r.rowsPerPage != 0)
            r.rows.append(CsvLine({QStringLiteral("N")}));
        // The level's totals and count are reset only after its row has been written.
        r.clearLevelTotals(level);
        r.levelCount[size_t(level)] = 0;
    }
}

// The design columns that show a chosen key's value.
QList<int> KeyColumns(const ReportRunner& r, const TotalsKeys& keys)
{
    // Column indexes of the plans whose field is FLDn for a chosen key; unchosen keys add none.
    QList<int> out;
    const std::vector<ColumnPlan>& plans = r.columnPlans();
    for (int i = 0; i < int(plans.size()); ++i)
        for (int k = 0; k < kTotalsKeyCount; ++k)
            if (keys.chosen(k) && plans[size_t(i)].field == KeyField(k))
                out << i;
    return out;
}

// The detail row, with "（不明分）" for a key without a value. It goes in
// after formatting, so a month or date mask does not swallow it.
void AddTotalsDetailRow(ReportRunner& r, const FieldLookup& field, const QList<int>& keyColumns)
{
    // The emptiness test uses the raw field value, not the formatted text already in the row.
    AddDetailRow(r, field);
    QList<int> unknown;
    for (int c : keyColumns)
        if (field(r.columnPlans()[size_t(c)].field).text.trimmed().isEmpty())
            unknown << c;
    if (unknown.isEmpty())
        return;
    QStringList values = CommaTextSplit(r.rows.last());
    values.removeLast(); // the empty value after the row's closing comma
    for (int c : unknown)
        values[c + 1] = kUnknownText;
    r.rows.last() = CsvLine(values);
}

} // namespace

// Flags 1 to 3 require that FLAGn is not empty; any other flag means all three flags are empty.
// The parts are joined with "or", and an empty list gives no condition.
QString AllocationFilterCondition(const QList<AllocationFlagChoice>& checked)
{
    QStringList parts;
    for (const AllocationFlagChoice& f : checked) {
        if (f.flag >= 1 && f.flag <= 3)
            parts << QStringLiteral("(FLAG%1<>'')").arg(f.flag);
        else
            parts << QStringLiteral("((FLAG1='') and (FLAG2='') and (FLAG3=''))");
    }
    return parts.isEmpty() ? QString() : QLatin1Char('(') + parts.join(QLatin1String(" or ")) + QLatin1String(") ");
}

// Example: the captions A and B give "(A/B)"; an empty list gives the empty text.
QString AllocationFilterComment(const QList<AllocationFlagChoice>& checked)
{
    QStringList captions;
    for (const AllocationFlagChoice& f : checked)
        captions << f.caption;
    return captions.isEmpty() ? QString() : QLatin1Char('(') + captions.join(QLatin1Char('/')) + QLatin1Char(')');
}

// Fixed-width yyyy/MM/dd texts compare in date order, so the earlier date is always shown first.
QString TotalsPeriodComment(const QDate& from, const QDate& to)
{
    const QString d1 = from.toString(QStringLiteral("yyyy/MM/dd"));
    const QString d2 = to.toString(QStringLiteral("yyyy/MM/dd"));
    if (d1 == d2)
        return QStringLiteral("日付:%1").arg(d1);
    return d1 < d2 ? QStringLiteral("期間(%1 ～ %2)").arg(d1, d2) : QStringLiteral("期間(%1 ～ %2)").arg(d2, d1);
}

QStringList TotalsDesignList(const QStringList& designList, const QString& productCode, bool colouredRows)
{
    return PatchedDesignCopy(designList, productCode, colouredRows);
}

// Example: the product code "XY" gives the design "XY-CAL".
QString TotalsDesignId(const QString& productCode)
{
    return productCode + QStringLiteral("-CAL");
}

// The section is found case-insensitively, and without it the list comes back unchanged. Both new
// lines go at the section's end, titles first, so they override any earlier keys of the same
// names.
QStringList WithTotalsKeyColumns(const QStringList& designList, const QString& designId, const TotalsKeys& keys,
                                 const QList<TotalsKeyChoice>& choices)
{
    const QString section = QStringLiteral("REP_") + designId;
    const QString header = QLatin1Char('[') + section + QLatin1Char(']');
    qsizetype at = -1;
    for (qsizetype i = 0; i < designList.size() && at < 0; ++i)
        if (designList[i].trimmed().compare(header, Qt::CaseInsensitive) == 0)
            at = i;
    if (at < 0)
        return designList;
    // The section's last line: a later key of the same name wins.
    qsizetype end = at + 1;
    while (end < designList.size() && !designList[end].trimmed().startsWith(QLatin1Char('[')))
        ++end;

    const DesignIni ini(designList);
    QStringList titles = ini.readList(section, QStringLiteral("D_TiTle_Name"));
    const QStringList fields = ini.readList(section, QStringLiteral("D_Field_Name"));
    QStringList formats = ini.readList(section, QStringLiteral("D_Format"));
    // Only the leading run of titles that start with "KEY" is processed; each becomes " " unless
    // it is KEYn for a chosen key n, which takes that choice's caption.
    for (int i = 0; i < titles.size() && titles[i].startsWith(QLatin1String("KEY")); ++i) {
        const QString title = titles[i];
        titles[i] = QStringLiteral(" ");
        for (int k = 0; k < kTotalsKeyCount; ++k)
            if (const TotalsKeyChoice* c = ChosenItem(keys, choices, k); c && title == QStringLiteral("KEY%1").arg(k + 1))
                titles[i] = c->caption;
    }
    // Formats are padded with empty entries up to position i before the key's mask is set.
    for (int i = 0; i < fields.size() && fields[i].startsWith(QLatin1String("FLD")); ++i)
        for (int k = 0; k < kTotalsKeyCount; ++k)
            if (const TotalsKeyChoice* c = ChosenItem(keys, choices, k); c && fields[i] == KeyField(k)) {
                while (formats.size() <= i)
                    formats << QString();
                formats[i] = c->format;
            }

    QStringList out = designList;
    out.insert(end, DesignListLine(QStringLiteral("D_Format"), formats));
    out.insert(end, DesignListLine(QStringLiteral("D_TiTle_Name"), titles));
    return out;
}

TotalsQuery BuildTotalsQuery(const TotalsKeys& keys, const QList<TotalsKeyChoice>& choices,
                             const TotalsCriteria& criteria)
{
    TotalsQuery q;
    q.params = criteria.params;

    QString select;
    QStringList groups;
    for (int k = 0; k < kTotalsKeyCount; ++k) {
        const TotalsKeyChoice* c = ChosenItem(keys, choices, k);
        // Example: "H.DRIVER,R.DRVERNM" gives "H.DRIVER as FLD1C,R.DRVERNM as FLD1,"; "H.CARNO"
        // gives "'' as FLD1C,H.CARNO as FLD1,"; an unchosen key gives "'' as FLD1C,'' as FLD1,".
        const QStringList cols = c ? c->columns.trimmed().split(QLatin1Char(','), Qt::SkipEmptyParts) : QStringList();
        const QString code = cols.size() >= 2 ? cols[0].trimmed() : QStringLiteral("''");
        const QString value = cols.isEmpty() ? QStringLiteral("''") : cols.last().trimmed();
        const QString f = KeyField(k);
        select += code + QStringLiteral(" as ") + f + QStringLiteral("C,") + value + QStringLiteral(" as ") + f +
            QLatin1Char(',');
        groups << f + QLatin1Char('C') << f;
    }

    // The period comes first, then the caller's conditions, then the allocation filter.
    QStringList conditions{PeriodCondition(criteria.from, criteria.to, q.params)};
    conditions += criteria.conditions;
    conditions << AllocationFilterCondition(criteria.flags);

    q.whereText = SqlWhereClause(conditions);
    // Key breaks follow the rows as they come: the order is that of the
    // group columns, code before name.
    q.sql = QStringLiteral("select ") + select + QStringLiteral("sum(PRICE) as PRICE,count(*) as KAISUU ") +
        QStringLiteral("from USEHIST H ") +
        QStringLiteral("left join ENTLIST L on H.CARNO=L.CARNO and H.ETCCARD=L.ETCCARD ") +
        QStringLiteral("left join ENTGRUP G on L.GROUPID=G.GROUPCD ") +
        QStringLiteral("left join ENTDRVE R on H.DRIVER=R.DRVERCD ") +
        QStringLiteral("left join ROADMAS RD on H.ROADCD=RD.RDCODE ") +
        QStringLiteral("left join CORPMAS CP on H.CORPCD=CP.CPCODE ") + q.whereText +
        QStringLiteral("group by ") + groups.join(QLatin1Char(',')) + QStringLiteral(" order by ") +
        groups.join(QLatin1Char(','));

    // At least one key field is kept. A key subtotals only when the next key is chosen; for
    // example keys {1,3,0} give FLD1 with a subtotal and FLD2 without one.
    const int n = std::max(keys.chosenCount(), 1);
    for (int k = 0; k < n; ++k) {
        q.keyFields << KeyField(k);
        const bool subtotal = k + 1 < kTotalsKeyCount && keys.chosen(k + 1);
        const bool pageBreak = keys.chosen(k) && keys.pageBreak[size_t(k)];
        q.sortKeys << MakeSortKey(KeyField(k), QString::number(k + 1), k + 1, subtotal, pageBreak);
    }
    return q;
}

qint64 RunTotalsTable(ReportRunner& runner, const QSqlDatabase& db, const TotalsSetup& setup, const TotalsKeys& keys,
                      const QList<TotalsKeyChoice>& choices, const TotalsCriteria& criteria)
{
    // After compaction the first key is always chosen, month by default.
    const TotalsKeys k = CompactTotalsKeys(keys);
    const QString id = TotalsDesignId(setup.productCode);
    runner.prepareReport(id, setup.dataFolder,
                         WithTotalsKeyColumns(TotalsDesignList(setup.designList, setup.productCode, setup.colouredRows),
                                              id, k, choices),
                         setup.spoolDump);
    runner.title = QStringLiteral("ETC利用履歴集計表");
    runner.comment1 = TotalsPeriodComment(criteria.from, criteria.to);
    runner.comment2 = AllocationFilterComment(criteria.flags);
    runner.footerNote.clear();

    const TotalsQuery q = BuildTotalsQuery(k, choices, criteria);
    runner.keyFields = q.keyFields;
    runner.sortKeys = q.sortKeys;
    runner.whereText = q.whereText;
    // makeOrderBy reads the sort keys, so it has to follow them.
    runner.orderText = runner.makeOrderBy();
    runner.queryText = q.sql;
    runner.buildColumns();

    // Taken after buildColumns, which produces the column plans it scans.
    const QList<int> keyColumns = KeyColumns(runner, k);
    ReportWalk walk;
    walk.subtotals = [&runner] { EmitTotalsSubtotals(runner); };
    walk.detail = [&](const FieldLookup& field) { AddTotalsDetailRow(runner, field, keyColumns); };
    walk.total = [&runner] { EmitGrandTotal(runner, true); };
    // A key compares its code with its name: two codes of one name are two groups.
    walk.keyValue = [](const FieldLookup& field, const QString& name) {
        FieldValue v = field(name);
        // The 0x1F separator keeps "A"+"BC" apart from "AB"+"C".
        v.text = field(name + QLatin1Char('C')).text + QChar(0x1F) + v.text;
        return v;
    };
    return WalkReportQuery(runner, db, q.sql, q.params, walk);
}

} // namespace reports
