// One usage-history report run of the output window: the design, the
// query of the criteria, the record walk with its detail, subtotal, total
// and allocation-flag total rows. Printing, preview and CSV stay with the
// window.
#pragma once

#include "core/reports/output/OutputCriteria.h"
#include "core/reports/runner/ReportRunner.h"

#include <QSqlDatabase>

#include <array>
#include <functional>

namespace reports {

inline constexpr int kFlagLevels = 10;

// The record count and the PRICE, PRICEB and PRICEW sums per key level of
// each allocation kind: flag 1, flag 2, flag 3, none ("未処理"), every record.
class FlagTotals {
public:
    struct Sums {
        double count = 0, price = 0, priceB = 0, priceW = 0;
    };
    enum Kind { Flag1, Flag2, Flag3, Unallocated, All, KindCount };

    // A record of FLAG1..FLAG3 texts: only "1" marks a flag here.
    static Kind kindOf(const QString& flag1, const QString& flag2, const QString& flag3);
    // Adds VALUE of column FIELD (PRICE, PRICEB or PRICEW) at every level.
    void add(Kind kind, const QString& field, double value);
    const Sums& at(int level, Kind kind) const { return sums_[size_t(level)][size_t(kind)]; }
    void clear(int level);
    void clearAll() { sums_ = {}; }

private:
    std::array<std::array<Sums, KindCount>, kFlagLevels> sums_{};
};

struct OutputRunSetup {
    QString productCode = QStringLiteral("TOLVEX");
    QString dataFolder;
    QStringList designLines; // the run's design copy
    bool spoolDump = false;
    // Called for the ticket format before the columns are built.
    std::function<void(ReportRunner&)> ticketSetup;
};

class OutputRun {
public:
    OutputRun(ReportRunner& runner, const OutputCriteria& criteria, const OutputRunSetup& setup);

    // Prepares the runner, builds the query and walks its records into the
    // rows. Returns the number of records (0: no rows at all). Throws
    // DbError, ReportError or ConversionError.
    qint64 run(const QSqlDatabase& db);

    const QString& designId() const { return designId_; }
    const FlagTotals& flagTotals() const { return flags_; }

private:
    void addDetailRow(const FieldLookup& field);
    void emitSubtotals();
    void emitTotal();
    void addFlagTotalRows(int level, bool subtotal);
    void blankAfterSubtotal();

    ReportRunner& runner_;
    // Copies, so that a run made from temporaries keeps what it was given.
    const OutputCriteria criteria_;
    const OutputRunSetup setup_;
    QString designId_;
    bool ticket_ = false;
    FlagTotals flags_;
};

} // namespace reports
