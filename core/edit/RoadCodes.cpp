/*
 * Looks up the company of a road code in ROADMAS, turning an invalid scalar into a null text.
 */
#include "core/edit/RoadCodes.h"

#include "core/database/Database.h"

QVariant RoadCompanyOf(const QSqlDatabase& db, const QString& code)
{
    const QVariant corp =
        DbScalar(db, QStringLiteral("select RDCORP from ROADMAS where RDCODE=:C"), {{QStringLiteral("C"), code}});
    return corp.isValid() ? corp : QVariant(QMetaType::fromType<QString>());
}
