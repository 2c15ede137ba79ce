/*
 * Turns query records into the runner's row buffer. WalkReportQuery steps through a forward-only
 * query and calls the runner's key-break methods around the caller's subtotal, detail and total
 * steps. AddDetailRow formats each column plan's value into a "D" row, caching texts in the plan,
 * and adds calc-word columns to the accumulators of every key level. EmitSubtotals and
 * EmitGrandTotal turn those accumulators into "S" and "T" rows and clear them. RecordFields reads
 * the current record by upper-case name and remembers each name's column index.
 */
#include "core/reports/runner/RowValues.h"

#include "core/database/Database.h"
#include "core/reports/engine/ReportError.h"
#include "core/text/CsvUtil.h"
#include "core/text/Mask.h"
#include "core/text/NumberPicture.h"

#include <QSqlField>
#include <QSqlRecord>

namespace reports {

namespace {

// Design columns up to the first empty field entry.
int ValueColumns(const ReportDesign& d)
{
    // Counting stops at the first empty field name, even when columnCount is larger.
    int n = 0;
    while (n < d.columnCount && !d.fieldNames.value(n).isEmpty())
        ++n;
    return n;
}

int KeyLevels(const ReportRunner& r)
{
    // Capped at kMaxKeyLevels, so a level index up to this count stays inside the runner's
    // per-level arrays of kMaxKeyLevels + 1 entries.
    return std::min<int>(int(r.keyFields.size()), kMaxKeyLevels);
}

// Formatted texts a column keeps by value.
constexpr qsizetype kKnownTexts = 4096;

// CsvLine of the values, written in one pass: a report of 100,000 rows
// makes it once per row.
QString RowText(const QStringList& values)
{
    // Each value takes its length plus two quotes and a comma, so the buffer is sized exactly:
    // {"D","12"} gives 4 + 5 = 9 characters, "D","12", with the trailing comma kept.
    qsizetype size = 0;
    for (const QString& v : values)
        size += v.size() + 3;
    QString out(size, Qt::Uninitialized);
    QChar* p = out.data();
    for (const QString& v : values) {
        *p++ = QLatin1Char('"');
        for (const QChar c : v)
            *p++ = c == QLatin1Char('"') ? QLatin1Char('~') : c;
        *p++ = QLatin1Char('"');
        *p++ = QLatin1Char(',');
    }
    return out;
}

ColumnValue ValueOf(const ColumnPlan& c, const FieldLookup& field, const QHash<QString, QString>& emptyTexts)
{
    // When the value is empty, emptyTexts is searched by the plan's expression, trimmed and
    // upper-cased, not by the field member.
    ColumnValue v = c.field.isEmpty() ? EvaluateFieldExpression(c.expression, field)
                                      : ColumnValue{field(c.field).text, {}};
    if (v.value.isEmpty() && !emptyTexts.isEmpty()) {
        const auto it = emptyTexts.constFind(c.expression.trimmed().toUpper());
        if (it != emptyTexts.cend())
            v.value = *it;
    }
    return v;
}

} // namespace

void AddDetailRow(ReportRunner& runner, const FieldLookup& field, const QHash<QString, QString>& emptyTexts)
{
    const std::vector<ColumnPlan>& plans = runner.columnPlans();
    const int levels = KeyLevels(runner);
    QStringList values{QStringLiteral("D")};
    values.reserve(qsizetype(plans.size()) + 1);
    for (size_t i = 0; i < plans.size(); ++i) {
        const ColumnPlan& c = plans[i];
        const ColumnValue v = ValueOf(c, field, emptyTexts);
        // A value with an alternative is formatted every time, and lastSet is cleared so the next
        // row cannot reuse this text for the bare value.
        if (!v.alternative.isEmpty()) {
            c.lastText = FormatColumnValue(c.format, v);
            c.lastSet = false;
        } else if (!c.lastSet || c.lastValue != v.value) {
            const auto known = c.texts.constFind(v.value);
            if (known != c.texts.cend()) {
                c.lastText = *known;
            } else {
                c.lastText = FormatColumnValue(c.format, v);
                // The cache stops growing at kKnownTexts entries; later new values are still
                // formatted, only not stored.
                if (c.texts.size() < kKnownTexts)
                    c.texts.insert(v.value, c.lastText);
            }
            c.lastValue = v.value;
            c.lastSet = true;
        }
        values << c.lastText;
        if (c.word == SubtotalWord::None)
            continue;
        const double number = SubtotalNumber(v.value);
        // Accumulator column i + 1 matches row field i + 1, since field 0 holds the kind.
        for (int l = 0; l <= levels; ++l)
            AccumulateSubtotal(c.word, runner.accumulator(l, int(i) + 1), number, runner.levelCount[l]);
    }
    runner.rows.append(RowText(values));
}

QString TotalMask(const QString& format)
{
    // The mask starts at the first '&' when there is one and is cut to 12 characters: "9,999&##"
    // gives "&##", then "&##Z".
    const qsizetype amp = format.indexOf(QLatin1Char('&'));
    QString mask = (amp >= 0 ? format.mid(amp) : format).left(12).trimmed();
    if (mask.startsWith(QLatin1Char('&')))
        mask += QLatin1Char('Z');
    if (mask == QLatin1String("TIME"))
        mask = QStringLiteral("TIMEZ");
    return mask;
}

QStringList TotalValues(ReportRunner& runner, int level, const QString& label)
{
    const ReportDesign& d = runner.design();
    const int n = ValueColumns(d);
    QStringList out;
    for (int i = 0; i < n; ++i) {
        // Columns without a calc word print nothing, except the first, which carries the label.
        if (!d.calcWords.value(i).trimmed().isEmpty())
            out << FormatFloatByMask(TotalMask(d.formats.value(i)), runner.accumulator(level, i + 1));
        else
            out << (i == 0 ? label : QString());
    }
    return out;
}

void EmitSubtotals(ReportRunner& runner, const QString& label)
{
    // Deepest level first, so an inner group's subtotal comes before the outer ones.
    for (int level = KeyLevels(runner); level >= 1; --level) {
        if (!runner.subtotalDue[level])
            continue;
        runner.rows.append(RowText(QStringList{QStringLiteral("S")} + TotalValues(runner, level, label)));
        // The blank row is left out when the "S" row filled the last line of a page: with 35 rows
        // per page and 70 rows in the buffer, none is added.
        if (runner.rowsPerPage > 0 && runner.rows.size() % runner.rowsPerPage != 0)
            runner.rows.append(RowText({QStringLiteral("N")}));
        runner.clearLevelTotals(level);
        runner.levelCount[level] = 0;
    }
}

void EmitGrandTotal(ReportRunner& runner, bool wanted, const QString& label)
{
    if (wanted)
        runner.rows.append(RowText(QStringList{QStringLiteral("T")} + TotalValues(runner, 0, label)));
    // Level 0 is cleared even when no total row is wanted.
    runner.clearLevelTotals(0);
    runner.levelCount[0] = 0;
}

RecordFields::RecordFields(const QSqlQuery& query) : query_(query) {}

FieldValue RecordFields::operator()(const QString& upperName) const
{
    // A report reads the same dozen fields on every record: a short list
    // finds them sooner than hashing each name.
    for (const Known& k : known_)
        if (k.name == upperName)
            return value(k.index, k.isText);
    // Only a name's first use searches the record; the index and whether its declared type is text
    // are then kept in known_.
    const QSqlRecord rec = query_.record();
    const int i = rec.indexOf(upperName);
    if (i < 0)
        throw DbError(QStringLiteral("フィールド '%1' が見つかりません").arg(upperName));
    const int type = rec.field(i).metaType().id();
    known_.push_back({upperName, i, type == QMetaType::QString || type == QMetaType::QByteArray});
    return value(i, known_.back().isText);
}

FieldValue RecordFields::value(int index, bool isText) const
{
    const QVariant v = query_.value(index);
    // A null value gives empty text but keeps the field's declared text flag.
    if (v.isNull())
        return {QString(), isText};
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return {FloatToGeneralText(v.toDouble()), false};
    case QMetaType::QDateTime:
        // Dates use a fixed zero-padded pattern, so their texts compare in date order.
        return {v.toDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss")), false};
    case QMetaType::QDate:
        return {v.toDate().toString(QStringLiteral("yyyy/MM/dd")), false};
    default:
        return {v.toString(), isText};
    }
}

qint64 WalkReportQuery(ReportRunner& runner, const QSqlDatabase& db, const QString& sql, const QVariantMap& params,
                       const ReportWalk& walk)
{
    QSqlQuery q = DbExec(db, sql, params);
    const RecordFields fields(q);
    const FieldLookup field = fields.lookup();
    // The lambda holds walk and field by reference and is used only inside this call.
    const FieldLookup keyField = walk.keyValue
        ? FieldLookup([&](const QString& name) { return walk.keyValue(field, name); })
        : field;
    qint64 count = 0;
    while (q.next()) {
        if (count == 0)
            runner.loadKeyValues(ReportRunner::KeyMode::Previous, keyField);
        runner.loadKeyValues(ReportRunner::KeyMode::Current, keyField);
        runner.detectKeyBreak();
        if (walk.subtotals)
            walk.subtotals();
        runner.padToPageEnd();
        if (walk.detail)
            walk.detail(field);
        runner.countRecord();
        runner.loadKeyValues(ReportRunner::KeyMode::Move, keyField);
        ++count;
    }
    // next() also returns false on failure, so the error is checked only after the loop.
    if (q.lastError().isValid())
        throw DbError(DbFailureText(db, q.lastError()));
    q.finish();
    // With no record there is nothing to total: the caller then reports
    // that there is no data instead of printing a page of zeros.
    if (count > 0) {
        runner.finalBreaks();
        if (walk.subtotals)
            walk.subtotals();
        if (walk.total)
            walk.total();
    }
    return count;
}

} // namespace reports
