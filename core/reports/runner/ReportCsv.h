// A report's row buffer as a CSV file: the heading line and the detail rows,
// Windows-31J with CR LF.
#pragma once

#include "core/reports/design/ReportDesign.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace reports {

// The lines of the file: the headings of the columns that have a written
// width (when there are any), then every row whose kind begins with "D",
// its fields trimmed; a data line ends with one more empty value than the
// heading line, from the row's own trailing comma.
QStringList ReportCsvLines(const ReportDesign& design, const QStringList& rows);
QByteArray ReportCsvBytes(const ReportDesign& design, const QStringList& rows);

// The folder the save dialog opens in: CSVFOLDER, or "csv" under the data
// folder (the program's folder when there is none). A drive root "D:\" is
// shortened to "D:". A folder that cannot be made falls back to DOCUMENTS.
QString CsvStartFolder(const QString& csvFolder, const QString& dataFolder, const QString& programFolder,
                       const QString& documents);
// "<folder>/<title>_yymmddhhnn.csv".
QString ProposedCsvName(const QString& folder, const QString& title, const QDateTime& now);
// NAME, with ".csv" when it has no extension.
QString CsvNameWithExtension(const QString& name);

} // namespace reports
