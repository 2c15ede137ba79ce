// The road master as the road-code edit window reads it: the company that
// follows a road code.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// The company (RDCORP) of the road with CODE; a null text when no road has
// that code. Throws DbError.
QVariant RoadCompanyOf(const QSqlDatabase& db, const QString& code);
