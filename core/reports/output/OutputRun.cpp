/*
 * Runs one usage-history report from fixed criteria: it picks and patches the design, builds the
 * query and hands the runner three handlers for the record walk. Every detail row goes to the
 * runner's own row builder. In flag formats (detail, not the fetched list) its PRICE, PRICEB and
 * PRICEW values are also summed by allocation kind in FlagTotals. Subtotals and the grand total
 * then come either from the runner's usual total rows or from one row per kind. The ticket layout
 * gets no subtotal or total rows; its rows are only padded to a full sheet.
 */
#include "core/reports/output/OutputRun.h"

#include "core/reports/runner/RowValues.h"
#include "core/text/CsvUtil.h"
#include "core/text/Mask.h"
#include "core/text/Numbers.h"
#include "core/text/Strings.h"

namespace reports {

namespace {

const QString kPrice = QStringLiteral("PRICE");
const QString kPriceB = QStringLiteral("PRICEB");
const QString kPriceW = QStringLiteral("PRICEW");

// A text that does not read as a number counts 0.
double NumberOf(const QString& text)
{
    // KeepNumeric runs first, so the text is reduced before conversion and only a text that still
    // does not convert counts 0.
    return StrToFloatDefEx(KeepNumeric(text), 0);
}

int KeyLevels(const ReportRunner& r)
{
    // The key-field count capped at kMaxKeyLevels; emitSubtotals starts its search for a due level
    // here, at the deepest one.
    return std::min<int>(int(r.keyFields.size()), kMaxKeyLevels);
}

} // namespace

// The first flag reading exactly "1" decides, so texts "1", "1", "" give Flag1, and "", "", ""
// give Unallocated; "01" or " 1" count as not set.
FlagTotals::Kind FlagTotals::kindOf(const QString& flag1, const QString& flag2, const QString& flag3)
{
    const QLatin1String one("1");
    if (flag1 == one)
        return Flag1;
    if (flag2 == one)
        return Flag2;
    if (flag3 == one)
        return Flag3;
    return Unallocated;
}

void FlagTotals::add(Kind kind, const QString& field, double value)
{
    // Every one of the kFlagLevels levels gets the value, both under its own kind and under All.
    // Each level therefore holds the sums since that level was last cleared.
    for (auto& level : sums_)
        for (Sums* s : {&level[size_t(kind)], &level[All]}) {
            if (field == kPrice) {
                // The count grows only with the PRICE column, so a design without PRICE counts no
                // records, and addFlagTotalRows then writes no kind rows.
                s->count += 1;
                s->price += value;
            } else if (field == kPriceB) {
                s->priceB += value;
            } else if (field == kPriceW) {
                s->priceW += value;
            }
        }
}

void FlagTotals::clear(int level)
{
    // A level outside 0..kFlagLevels-1 is ignored rather than indexed.
    if (level >= 0 && level < kFlagLevels)
        sums_[size_t(level)] = {};
}

OutputRun::OutputRun(ReportRunner& runner, const OutputCriteria& criteria, const OutputRunSetup& setup)
    : runner_(runner), criteria_(criteria), setup_(setup)
{
}

qint64 OutputRun::run(const QSqlDatabase& db)
{
    // The design id comes first because prepareReport loads the design by that id from the patched
    // lines.
    designId_ = OutputDesignId(criteria_, setup_.productCode, setup_.designLines);
    runner_.prepareReport(designId_, setup_.dataFolder, PatchOutputDesign(setup_.designLines, designId_, criteria_),
                     setup_.spoolDump);
    runner_.showProgress();

    // The query is built after prepareReport, which clears the texts and sets the title from the
    // design; the query's title then replaces it.
    const OutputQuery q = BuildReportQuery(criteria_);
    runner_.title = q.title;
    runner_.comment1 = q.comment1;
    runner_.comment2 = q.comment2;
    runner_.footerNote = q.footerNote;
    runner_.keyFields = q.keyFields;
    runner_.sortKeys = q.sortKeys;
    runner_.whereText = q.whereText;
    // makeOrderBy also sorts the keys and sets each level's key column, subtotal and page-break
    // flags. It is called for summaries too, whose query text keeps its own order and skips
    // orderText.
    runner_.orderText = runner_.makeOrderBy();
    runner_.queryText = q.summary ? q.queryText : q.queryText + runner_.orderText;
    // Flag sums left from an earlier run of this object are cleared before the walk.
    flags_.clearAll();
    ticket_ = q.ticket;
    // The ticket hook runs before buildColumns so that the grid it sets up is the one the columns
    // are built on.
    if (ticket_ && setup_.ticketSetup)
        setup_.ticketSetup(runner_);
    runner_.buildColumns();

    return WalkReportQuery(runner_, db, runner_.queryText, q.params,
                           {[this] { emitSubtotals(); }, [this](const FieldLookup& f) { addDetailRow(f); },
                            [this] { emitTotal(); }});
}

void OutputRun::addDetailRow(const FieldLookup& field)
{
    // Passed to AddDetailRow together with the CPNAME field name.
    static const QHash<QString, QString> unknownCorp{{QStringLiteral("CPNAME"), QStringLiteral("（不明分）")}};
    AddDetailRow(runner_, field, unknownCorp);
    if (!criteria_.flagTotals())
        return;
    const FlagTotals::Kind kind = FlagTotals::kindOf(field(QStringLiteral("FLAG1")).text,
                                                     field(QStringLiteral("FLAG2")).text,
                                                     field(QStringLiteral("FLAG3")).text);
    // Only design columns whose plain field name is PRICE, PRICEB or PRICEW feed the sums; the
    // record's kind comes from FLAG1..FLAG3 even when those are not columns.
    for (const ColumnPlan& p : runner_.columnPlans())
        if (p.field == kPrice || p.field == kPriceB || p.field == kPriceW)
            flags_.add(kind, p.field, NumberOf(field(p.field).text));
}

void OutputRun::emitSubtotals()
{
    if (ticket_)
        return;
    if (!criteria_.flagTotals()) {
        EmitSubtotals(runner_);
        return;
    }
    // Flag formats total the deepest due key only.
    for (int level = KeyLevels(runner_); level >= 1; --level) {
        // Levels are searched from the deepest down; only the first due level gets kind rows, and
        // the runner's totals and count for that level are reset.
        if (!runner_.subtotalDue[size_t(level)])
            continue;
        addFlagTotalRows(level, true);
        runner_.clearLevelTotals(level);
        runner_.levelCount[size_t(level)] = 0;
        break;
    }
}

void OutputRun::emitTotal()
{
    if (ticket_) {
        const int cells = runner_.cells();
        // Blank "N" rows fill the last sheet: with 4 cells and 6 rows, 2 are added.
        while (cells > 0 && runner_.rows.size() % cells != 0)
            runner_.rows.append(CsvLine({QStringLiteral("N")}));
        return;
    }
    const bool flags = criteria_.flagTotals();
    // With flag totals, the grand total is written as kind rows here, and EmitGrandTotal is told
    // to print none.
    if (flags && criteria_.grandTotal)
        addFlagTotalRows(0, false);
    EmitGrandTotal(runner_, criteria_.grandTotal && !flags);
}

void OutputRun::addFlagTotalRows(int level, bool subtotal)
{
    const QStringList& names = runner_.design().fieldNames;
    const int n = int(runner_.columnPlans().size());
    // A field counts only when it is listed before the column-plan count; otherwise its index is
    // -1 and no column matches it.
    const auto at = [&names, n](const QString& f) {
        const qsizetype i = names.indexOf(f);
        return i >= 0 && i < n ? int(i) : -1;
    };
    const int price = at(kPrice), priceB = at(kPriceB), priceW = at(kPriceW), icIn = at(QStringLiteral("ICIN")),
              icOut = at(QStringLiteral("ICOUT"));
    // Without a PRICE column nothing is written, but the level's sums are still cleared below.
    if (price >= 0 && level < kFlagLevels) {
        const QString total = subtotal ? QStringLiteral("[小計]") : QStringLiteral("[合計]");
        const QString labels[FlagTotals::KindCount] = {
            QStringLiteral("　[") + criteria_.flagNames[0] + QLatin1Char(']'),
            QStringLiteral("　[") + criteria_.flagNames[1] + QLatin1Char(']'),
            QStringLiteral("　[") + criteria_.flagNames[2] + QLatin1Char(']'), QStringLiteral("　[未処理]"),
            QStringLiteral("　") + total};
        const QStringList& formats = runner_.design().formats;
        for (int k = 0; k < FlagTotals::KindCount; ++k) {
            const FlagTotals::Sums& s = flags_.at(level, FlagTotals::Kind(k));
            // A kind with no records at this level gets no row, so a block may have fewer than
            // five rows.
            if (s.count <= 0)
                continue;
            // The row kind is "S" for a subtotal and "T" for the grand total. The kind label goes
            // into the ICIN column and the record count into ICOUT, padded to 7 and followed by "
            // 件". The three sums use the design's own masks.
            QStringList values{subtotal ? QStringLiteral("S") : QStringLiteral("T")};
            for (int i = 0; i < n; ++i) {
                if (i == icIn)
                    values << labels[k];
                else if (i == icOut)
                    values << PadLeftUpper(FormatFloatByMask(QStringLiteral("&0600CZ"), s.count), 7)
                                  + QStringLiteral(" 件");
                else if (i == price)
                    values << FormatFloatByMask(formats.value(i), s.price);
                else if (i == priceB)
                    values << FormatFloatByMask(formats.value(i), s.priceB);
                else if (i == priceW)
                    values << FormatFloatByMask(formats.value(i), s.priceW);
                else
                    values << QString();
            }
            runner_.rows.append(CsvLine(values));
        }
    }
    flags_.clear(level);
    if (subtotal)
        blankAfterSubtotal();
}

void OutputRun::blankAfterSubtotal()
{
    // One "N" row is added after the subtotal block unless it ended on a page end: with 35 rows a
    // page, 70 rows gets none and 71 gets one.
    if (runner_.rowsPerPage > 0 && runner_.rows.size() % runner_.rowsPerPage != 0)
        runner_.rows.append(CsvLine({QStringLiteral("N")}));
}

} // namespace reports
