// The road masters (CORPMAS, ROADMAS, ICMAS) as distribution files, plain
// and scrambled; emptying them; and the filters of the road and toll-gate
// lists by company and by road.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class DbDataset;

// Writes the ".csv" and scrambled ".org" files of CORPMAS, ROADMAS and
// ICMAS into DATAFOLDER and a copy of each beside the executable. The old
// data-folder files of each table are deleted first; a table without rows
// gets no files. Returns the paths written, in order. Throws DbError or
// TvError; what was written before stays.
QStringList ExportRoadMasters(const QSqlDatabase& db, const QString& dataFolder, const QString& exeFolder);

// Empties CORPMAS, ROADMAS and ICMAS. Throws DbError.
void DeleteRoadMasters(const QSqlDatabase& db);

// The filter condition of a road or toll-gate filter combo text: "code=name"
// gives "COLUMN=:CODE" with CODE set, "(不明分)" the rows without a code,
// anything else no condition (empty).
QString RoadFilterCondition(const QString& comboText, const QString& column, QString* code);

// Restricts DATASET over TABLE to the rows matching CONDITION (all rows
// when empty).
// An open dataset is reopened on its first row; a closed one stays closed.
// False when a pending edit could not be written.
bool ApplyRoadFilter(DbDataset* dataset, const QString& table, const QString& condition,
                     const QString& code);
