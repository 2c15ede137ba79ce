// The rows every report window writes: a detail row per record with its
// values accumulated per key level, subtotal rows at key breaks and the
// total row at the end. Windows choose only keys and label texts.
#pragma once

#include "core/reports/runner/ReportRunner.h"

#include <QHash>
#include <QSqlQuery>

#include <vector>

namespace reports {

// Appends the "D" row of the record FIELD looks at and accumulates the
// calc-word columns into levels 0 to the key field count. EMPTYTEXTS gives
// the text of a single-field column whose value is empty (by field name,
// such as "CPNAME"). Each group's MIN and MAX start at its first value.
void AddDetailRow(ReportRunner& runner, const FieldLookup& field, const QHash<QString, QString>& emptyTexts = {});

// The mask a subtotal column prints its accumulator with.
QString TotalMask(const QString& format);

// Values of a total row of LEVEL: the accumulators of the calc-word
// columns, LABEL in the first column otherwise.
QStringList TotalValues(ReportRunner& runner, int level, const QString& label);

// The rows of the subtotals due before the current record (or at the end),
// deepest level first, each followed by a blank row unless it ends a page;
// every such level is cleared.
void EmitSubtotals(ReportRunner& runner, const QString& label = QStringLiteral("[小計]"));
// The total row when WANTED; level 0 is cleared either way.
void EmitGrandTotal(ReportRunner& runner, bool wanted, const QString& label = QStringLiteral("[合計]"));

// A forward-only query's current record as a field lookup: names are
// looked up once, values read as text (numbers in their shortest form).
class RecordFields {
public:
    explicit RecordFields(const QSqlQuery& query);
    FieldValue operator()(const QString& upperName) const;
    FieldLookup lookup() const { return [this](const QString& n) { return (*this)(n); }; }

private:
    struct Known {
        QString name;
        int index;
        bool isText;
    };
    FieldValue value(int index, bool isText) const;
    const QSqlQuery& query_;
    mutable std::vector<Known> known_;
};

// The caller's steps of a record walk.
struct ReportWalk {
    std::function<void()> subtotals;                  // before each record and at the end
    std::function<void(const FieldLookup&)> detail;   // one "D" row per record
    std::function<void()> total;                      // after the last record
    // The value the key breaks compare for key field NAME, when not the field itself.
    std::function<FieldValue(const FieldLookup& field, const QString& name)> keyValue = {};
};

// Runs SQL (forward only, PARAMS bound by name; date-times as time stamps)
// on DB and walks its records with the runner's key-break protocol. The
// closing subtotal and total steps run only when a record was walked.
// Returns the number of records. Throws DbError.
qint64 WalkReportQuery(ReportRunner& runner, const QSqlDatabase& db, const QString& sql, const QVariantMap& params,
                       const ReportWalk& walk);

} // namespace reports
