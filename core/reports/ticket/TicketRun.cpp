/*
 * Turns usage records into the rows of a ticket run. TicketFields exposes one record to the runner
 * by column name. BuildTickets prepares the runner with the ticket design, sets sort keys on car,
 * date and time, and hands the detail grid to the TicketLayout; it then passes each record through
 * the runner's key-break steps and pads the rows to whole pages of cells. PrintTickets wraps that
 * with printing and ends the run on both success and failure.
 */
#include "core/reports/ticket/TicketRun.h"

#include "core/reports/engine/ReportError.h"
#include "core/reports/runner/ReportRunner.h"
#include "core/reports/runner/RowValues.h"
#include "core/reports/runner/RunnerSql.h"
#include "core/text/CsvUtil.h"

namespace reports {

FieldLookup TicketFields(const TicketRecord& r)
{
    // The record is captured by value, so the lookup stays usable after the caller's record is
    // gone.
    return [r](const QString& name) -> FieldValue {
        static const QString names[] = {QStringLiteral("CARNO"),   QStringLiteral("ETCCARD"),
                                        QStringLiteral("ICIN"),    QStringLiteral("ICOUT"),
                                        QStringLiteral("UDATE"),   QStringLiteral("UTIME"),
                                        QStringLiteral("CARTYPE"), QStringLiteral("PRICE"),
                                        QStringLiteral("RDNAME"),  QStringLiteral("CPNAME")};
        const FieldValue values[] = {{r.carNo},
                                     {r.etcCard},
                                     {r.entry},
                                     {r.exit},
                                     {QString::number(r.date), false},
                                     {r.time},
                                     {r.carType},
                                     {QString::number(r.price), false},
                                     {r.roadName},
                                     {r.company}};
        for (size_t i = 0; i < std::size(names); ++i)
            if (names[i] == name)
                return values[i];
        // A design field outside these ten names throws here and aborts the run.
        throw ReportError(QStringLiteral("利用明細に項目 %1 がありません。").arg(name));
    };
}

QString UnknownCompanyText()
{
    return QStringLiteral("（不明分）");
}

void PadTicketPages(ReportRunner& runner)
{
    // Example: 3 x 3 gives 9 cells, so 20 rows get 7 blank "N" rows appended to make 27.
    const int cells = runner.cells();
    // Zero cells returns early rather than dividing by zero.
    if (cells <= 0)
        return;
    const QString blank = CsvLine({QStringLiteral("N")});
    while (runner.rows.size() % cells != 0)
        runner.rows.append(blank);
}

int BuildTickets(ReportRunner& runner, TicketLayout& layout, const QList<TicketRecord>& records,
                 const TicketRun& run)
{
    // This must come before setUp: per the layout's contract, prepareReport gives the grid back
    // its own cells and handler.
    runner.prepareReport(run.designId, run.folder, run.designLines, false);
    runner.title = QStringLiteral("ETC利用履歴一覧表");
    runner.comment1 = run.period;
    runner.comment2 = QStringLiteral("(御利用書)");
    runner.keyFields = {QStringLiteral("CARNO"), QStringLiteral("UDATE"), QStringLiteral("UTIME")};
    runner.sortKeys.clear();
    // Example: p=1 gives "01,01,1,0,CARNO," (with 1 as the fourth flag when pageBreakPerCar is
    // set), and p=2 gives "02,02,0,0,UDATE,". Only the car key subtotals.
    for (int p = 1; p <= runner.keyFields.size(); ++p)
        runner.sortKeys << MakeSortKey(runner.keyFields[p - 1], QString::number(p), p, p == 1,
                                       p == 1 && run.pageBreakPerCar);
    // Built from the sort keys just set, so it has to follow them.
    runner.orderText = runner.makeOrderBy();
    layout.setUp(runner, run.sender);
    runner.buildColumns();

    // An empty company column prints as the unknown-company text.
    const QHash<QString, QString> emptyTexts{{QStringLiteral("CPNAME"), UnknownCompanyText()}};
    if (!records.isEmpty()) {
        // The previous keys start as the first record's, so the first record raises no break
        // against empty keys.
        runner.loadKeyValues(ReportRunner::KeyMode::Previous, TicketFields(records.first()));
        for (const TicketRecord& r : records) {
            const FieldLookup fields = TicketFields(r);
            runner.loadKeyValues(ReportRunner::KeyMode::Current, fields);
            // Per record: compare current keys with previous ones, pad to the page end, add the
            // row, count it, then make the current keys the previous ones.
            runner.detectKeyBreak();
            runner.padToPageEnd();
            AddDetailRow(runner, fields, emptyTexts);
            runner.countRecord();
            runner.loadKeyValues(ReportRunner::KeyMode::Move, fields);
        }
        runner.finalBreaks();
        // Padding comes after finalBreaks, so any rows those add are counted before the pages are
        // filled out.
        PadTicketPages(runner);
    }
    return runner.pageCount();
}

int PrintTickets(ReportRunner& runner, TicketLayout& layout, const QList<TicketRecord>& records,
                 const TicketRun& run)
{
    int pages = 0;
    // finishReport runs exactly once on either path, and the error is rethrown.
    try {
        pages = BuildTickets(runner, layout, records, run);
        runner.printReport();
    } catch (...) {
        runner.finishReport();
        throw;
    }
    runner.finishReport();
    return pages;
}

} // namespace reports
