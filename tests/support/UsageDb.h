// A database with every table of the current layout for the storing and
// road-inference tests, copied afresh for each test.
#pragma once

#include "support/TestDb.h"

class UsageDb : public TestDb {
public:
    UsageDb() : TestDb(TestDb::Current) {}

    void exec(const QString& sql, const QVariantMap& p = {}) const { DbExec(db, sql, p); }
    QVariant scalar(const QString& sql, const QVariantMap& p = {}) const { return DbScalar(db, sql, p); }
    int count(const QString& sql, const QVariantMap& p = {}) const { return DbScalar(db, sql, p).toInt(); }

    // Rows of a select, each as its values joined by "|" (NULL as "<null>").
    QStringList rows(const QString& sql) const { return QueryRows(db, sql, QStringLiteral("<null>")); }
};
