#include "core/edit/RoadCodes.h"

#include "core/database/Database.h"

#include <QSqlQuery>

QList<MasterTables::RangeEntry> RoadCodeEntries(const QSqlDatabase& db)
{
    QList<MasterTables::RangeEntry> entries;
    QSqlQuery q = DbExec(db, QStringLiteral("select RDCODE,RDNAME from ROADMAS order by RDCODE"));
    while (q.next()) {
        const QString code = q.value(0).toString();
        const QString text = code + QLatin1Char(' ') + q.value(1).toString();
        if (!text.trimmed().isEmpty())
            entries.append({text, code});
    }
    return entries;
}

QVariant RoadCompanyOf(const QSqlDatabase& db, const QString& code)
{
    const QVariant corp =
        DbScalar(db, QStringLiteral("select RDCORP from ROADMAS where RDCODE=:C"), {{QStringLiteral("C"), code}});
    return corp.isValid() ? corp : QVariant(QMetaType::fromType<QString>());
}
