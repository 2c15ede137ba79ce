// The report designs the program carries: a "CONFIG" section and one
// section per report, as the lines of one design list. Their ids carry the
// product word "TOLVEX"; callers under another product code replace it.
#pragma once

#include <QString>
#include <QStringList>

namespace reports {

QStringList BuiltInDesignLines();
// One entry of a design's comma list, quoted when a comma, blank or quote
// would otherwise end it.
QString DesignListEntry(const QString& e);
// The ids of the built-in designs in list order.
QStringList BuiltInDesignIds();

// Writes the design list to FOLDER as "設計_REPDESIGN.INI_" + the version
// without its dots, once: an existing file is left alone. A folder that
// cannot be written is passed over. True when the file was written.
bool WriteDesignDump(const QString& folder, const QString& versionText, const QStringList& lines);

} // namespace reports
