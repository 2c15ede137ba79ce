// A ticket-style statement run: usage records become one cell each, nine
// cells to an A4 page, through the ticket design ("-TC1") and the ticket
// template.
#pragma once

#include "core/reports/ticket/TicketLayout.h"
#include "core/reports/design/ColumnValues.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace reports {

class ReportRunner;

// One usage record as a ticket shows it.
struct TicketRecord {
    QString carNo;       // CARNO
    QString etcCard;     // ETCCARD (sorted on, not shown)
    QString entry, exit; // ICIN, ICOUT
    int date = 0;        // UDATE, yyyymmdd
    QString time;        // UTIME (sorted on, not shown)
    QString carType;     // CARTYPE
    qint64 price = 0;    // PRICE, yen
    QString roadName;    // RDNAME
    QString company;     // CPNAME; empty prints as the unknown company
};

// The record's fields by their column names, as the design reads them.
FieldLookup TicketFields(const TicketRecord& record);

// The text an empty company prints as.
QString UnknownCompanyText();

// Appends blank rows until the rows fill whole pages of cells. A page holds
// the grid's rows times its columns, not the rows per page alone.
void PadTicketPages(ReportRunner& runner);

struct TicketRun {
    QStringList designLines;                           // the design list
    QString designId = QStringLiteral("TOLVEX-TC1");
    QString folder;                                    // the data folder
    bool pageBreakPerCar = false;                      // each car starts a page
    QString period;                                    // the job title's period line
    TicketSender sender;
};

// Prepares RUNNER with the ticket design, sets LAYOUT up on it and writes
// one row per record, in the order given (car, date, time), padded to whole
// pages. Returns the number of pages. Throws ReportError.
int BuildTickets(ReportRunner& runner, TicketLayout& layout, const QList<TicketRecord>& records,
                 const TicketRun& run);

// BuildTickets, then prints on the current printer and ends the run (also
// on failure). No records print nothing. Returns the number of pages.
// Throws ReportError or platform::PrintError.
int PrintTickets(ReportRunner& runner, TicketLayout& layout, const QList<TicketRecord>& records,
                 const TicketRun& run);

} // namespace reports
