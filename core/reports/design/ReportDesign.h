// A report design: paper, orientation, rows per page, fonts, row colours and
// the columns with their headings, fields, formats, alignments, subtotal
// words, widths and cell lines; read from the design list's "CONFIG"
// section and the report's own section "REP_" + id.
#pragma once

#include "core/reports/engine/ReportPage.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

namespace reports {

struct ReportDesign {
    // Shared by all designs ("CONFIG").
    int repExpans = 115;       // percentage applied to every width
    QString fontName;          // face of every band and column item
    int fontSizeTitle = 8;     // points of the column headings
    int fontSizeDetail = 10;   // points of the values and the footer
    QColor evenColor = Qt::white, oddColor = Qt::white; // rows at even / odd positions
    QString lineOff;           // lines removed from rows when a row colour is not white

    // The report's own section.
    PaperKind paper = PaperKind::A4;
    platform::PaperOrientation orientation = platform::PaperOrientation::Landscape;
    int rowsPerPage = 35;
    QString id, title, table, appendWhere;
    bool headingBold = false, headingItalic = false;
    QColor headingFontColor = Qt::black, headingColor = Qt::white;

    // The column lists, each padded to the same length.
    QStringList titleNames, titleAligns, fieldNames, formats, dispAligns, calcWords, widths, lines,
        refFields;
    int columnCount = 0;
    QString frameLine; // "@F" + the frame's line codes, or empty

    TextAlign titleAlign(int column) const { return columnAlign(titleAligns.value(column)); }
    TextAlign valueAlign(int column) const { return columnAlign(dispAligns.value(column)); }
    static TextAlign columnAlign(const QString& code);
};

// Reads design DESIGNID from the lines of a design list. ROWSSOFAR is the
// rows per page before the design (35 at the start of a run). Throws
// ConversionError for a colour that is neither a name nor a number.
ReportDesign LoadReportDesign(const QStringList& designLines, const QString& designId, int rowsSoFar = 35);

// Where the columns go on a band: a column that no longer fits gets width
// and left 0, and the fit goes on with the next one.
struct ColumnFit {
    int fitted = 0;
    QList<int> widths, lefts;
};
ColumnFit FitColumns(const QStringList& widths, int columnCount, int repExpans, int bandWidth);

// The line styles of a line code such as "T2B": for each of T, B, L and R
// the first occurrence counts and the character after it gives the style.
struct CellLines {
    LineStyle top = LineStyle::None, bottom = LineStyle::None, left = LineStyle::None,
              right = LineStyle::None;
    bool operator==(const CellLines&) const = default;
};
CellLines ParseLineCode(const QString& code);
// The style of one side; FROM skips the code's first characters.
LineStyle LineCodeStyle(const QString& code, QChar letter, qsizetype from = 0);

} // namespace reports
