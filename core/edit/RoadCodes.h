// The road master as the road-code edit window reads it: the road list of
// its road combo and the company that follows a road code.
#pragma once

#include "core/masters/MasterTables.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// "code name" of every ROADMAS row in code order, rows whose text is blank
// left out. Throws DbError.
QList<MasterTables::RangeEntry> RoadCodeEntries(const QSqlDatabase& db);

// The company (RDCORP) of the road with CODE; a null text when no road has
// that code. Throws DbError.
QVariant RoadCompanyOf(const QSqlDatabase& db, const QString& code);
