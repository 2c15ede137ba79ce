// The ticket-style statement's cell: a template of nineteen items that the
// report's 3 x 3 detail grid prints in each cell, one usage record per cell.
// Its geometry and fonts come from the settings ("TICKET"); the values in
// effect are written back ("_TICKET") for the user to copy from.
#pragma once

#include "core/reports/engine/ReportBands.h"
#include "core/reports/engine/ReportItem.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace reports {

class ReportRunner;

// The user's lines printed at the foot of every filled cell.
struct TicketSender {
    QString address1, address2, name;
};

class TicketLayout {
public:
    static constexpr int kColumns = 3;
    static constexpr int kRows = 3;

    TicketLayout();
    ~TicketLayout();
    TicketLayout(const TicketLayout&) = delete;
    TicketLayout& operator=(const TicketLayout&) = delete;

    // Reads each item's Top, Left, Height, Width, Font.Size and Font.Name
    // from "TICKET" of the settings in FOLDER (the current values as
    // defaults) and writes the values in effect to "_TICKET". Throws TvError
    // when the settings cannot be written.
    void readSettings(const QString& folder);

    // Turns RUNNER, just prepared with the ticket design, into the ticket
    // run: portrait, no header or column titles, a 3 x 3 grid printing this
    // template through printCell. The runner's next prepareReport gives the
    // grid back its own cells and handler.
    void setUp(ReportRunner& runner, const TicketSender& sender);

    // Fills the template from the runner's row at its cursor and moves the
    // cursor on; past the last row the cell stays empty but keeps its border.
    void printCell(ReportRunner& runner);
    // Shows or hides the fixed labels and the user's lines.
    void enableLabels(bool enabled);

    CellTemplate& cell() { return *cell_; }
    // The item of that name (any case), or none.
    ReportItem* item(const QString& name) const;
    // Item names in the order their settings are read and written.
    const QStringList& itemNames() const { return names_; }

private:
    ReportFrame frame_;
    CellTemplate* cell_ = nullptr;
    QStringList names_;
    QHash<QString, ReportItem*> byName_; // upper-cased names
};

} // namespace reports
