// The heading and value items of a design's columns: heading n on the
// column-heading band ("Lt_H" + n), value n in the detail grid's cell
// ("Lt_F" + n); n = 0 is the full-width row, 1 to the column count the
// columns in design order.
#pragma once

#include "core/reports/design/ReportDesign.h"

#include <QList>

namespace reports {

struct ColumnItems {
    QList<ReportItem*> headings; // index n
    QList<ReportItem*> values;   // index n
};

// Point size of an item: SIZE when it lies between 6 and 20, else 10.
int ColumnFontSize(int size);

// Sets the band fonts and makes the items of every column. HEADERSHOWN is
// false when the page's header band has height 0 or is disabled: the
// headings are then made disabled.
ColumnItems BuildColumnItems(const ReportDesign& design, const ColumnFit& fit, int bandWidth,
                             ReportBand& headingBand, GridBand& detail, bool headerShown);

// Deletes every heading and value item there is, whatever the column count
// of the run that made them.
void FreeColumnItems(ReportBand& headingBand, GridBand& detail);

} // namespace reports
