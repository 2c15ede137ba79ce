// The distribution form of the road masters CORPMAS, ROADMAS and ICMAS: per
// table a plain ".csv" and a scrambled ".org" file, Windows-31J lines ended
// by CR LF. Line 1 names the columns, every further line is one row; each
// name and value is in CsvQuote form followed by a comma. The scrambled file
// holds every line passed through ScrambleLine; its line ends are plain.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The three tables in the order they are written and read.
const QStringList& RoadMasterTables();

// Plain lines of a table: the header, then one line per row, values trimmed.
QStringList RoadMasterLines(const QStringList& header, const QList<QStringList>& rows);

// File bytes of plain lines: the ".csv" form and the scrambled ".org" form.
QByteArray RoadMasterPlainFile(const QStringList& lines);
QByteArray RoadMasterScrambledFile(const QStringList& lines);

// The plain lines of a scrambled file. A scrambled line is no valid
// Windows-31J text, so the file is cut into lines as bytes (at LF, a CR
// before it dropped) and each line is decoded only after unscrambling. Empty
// lines are dropped: the writer never makes one, and they carry no row.
QStringList RoadMasterReadScrambled(const QByteArray& file);
