// A database of the current layout (made once by the build) with the eight
// master tables open on it, at a fixed time.
#pragma once

#include "core/base/Clock.h"
#include "core/database/SchemaUpgrader.h"
#include "core/masters/DiscountNames.h"
#include "core/masters/MasterTables.h"
#include "platform/Fakes.h"
#include "support/TestDb.h"
#include "support/TestUtil.h"

#include <QDir>
#include <QStringList>

#include <utility>

struct MastersDb {
    platform::ScopedFakes fakes;
    Clock::Fixed clock{QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9))};
    TestDb t{TestDb::Current};
    QString dataDir = t.dir.path() + U("/data");
    QString exeDir = t.dir.path() + U("/exe");
    DiscountNameList names{exeDir};
    MasterTables m;

    MastersDb()
    {
        QDir().mkpath(dataDir);
        QDir().mkpath(exeDir);
        TestDb::recordSchemaSteps(dataDir);
        m.Open(t.db);
    }
    ~MastersDb() { m.Close(); }
    MastersDb(const MastersDb&) = delete;
    MastersDb& operator=(const MastersDb&) = delete;

    void exec(const QString& sql, const QVariantMap& p = {}) const { DbExec(t.db, sql, p); }
    int count(const QString& sql, const QVariantMap& p = {}) const { return DbScalar(t.db, sql, p).toInt(); }
    // Every row of a query, columns joined by "|" (NULL as "-").
    QStringList rows(const QString& sql) const { return QueryRows(t.db, sql, U("-")); }
    // A new row posted through the dataset, as the grid would.
    static bool post(DbDataset* ds, const QList<std::pair<const char*, QVariant>>& values)
    {
        if (!ds->insertRecord())
            return false;
        for (const auto& [field, value] : values)
            if (!ds->setFieldValue(U(field), value))
                return false;
        return ds->post();
    }
};

// The warning after a posted code collapsed its duplicates.
inline QString DuplicateWarning(const char* what, const QString& code, const QString& name)
{
    return U("登録済みの【") + U(what) + U("】が見つかりました。\r　") + code + U("\r　") + name
        + U("\r\r重複登録は許可されません。");
}
