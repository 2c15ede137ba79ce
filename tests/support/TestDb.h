// A fresh copy of a test database in a temporary folder, opened on the real
// embedded engine: the blank database, or the one the build brought to the
// current layout (see tests/CMakeLists.txt).
#pragma once

#include "core/database/Database.h"
#include "core/database/SchemaUpgrader.h"
#include "core/masters/DiscountNames.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>

// Every row of a query, its columns joined by "|", NULL written as nullText.
inline QStringList QueryRows(const QSqlDatabase& db, const QString& sql, const QString& nullText)
{
    QStringList out;
    QSqlQuery q = DbExec(db, sql);
    while (q.next()) {
        QStringList cols;
        for (int i = 0; i < q.record().count(); ++i)
            cols << (q.value(i).isNull() ? nullText : q.value(i).toString());
        out << cols.join(QLatin1Char('|'));
    }
    return out;
}

class TestDb {
public:
    enum Layout { Blank, Current };

    QTemporaryDir dir;
    QString path;
    QString connection;
    QSqlDatabase db;

    explicit TestDb(Layout layout = Blank)
    {
        path = dir.path() + QStringLiteral("/TOLVEXDT.FDB");
        QFile::copy(layout == Blank ? QStringLiteral(TV_TEST_BLANK_DB) : QStringLiteral(TV_TEST_CURRENT_DB), path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        connection = QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        db = OpenFirebird(connection, path, QStringLiteral("SYSDBA"), QStringLiteral("plumtoast"));
    }
    ~TestDb()
    {
        db = QSqlDatabase();
        CloseFirebird(connection);
    }

    // Records every schema step as done in `dataFolder`, as running them would.
    static void recordSchemaSteps(const QString& dataFolder)
    {
        DiscountNameList names;
        const SchemaUpgrader upgrader(QSqlDatabase(), dataFolder, QString(), QStringLiteral("TOLVEX"), names);
        for (const QString& step : SchemaUpgrader::SchemaStepNames())
            upgrader.MarkSchemaStepDone(step);
    }
    TestDb(const TestDb&) = delete;
    TestDb& operator=(const TestDb&) = delete;
};
