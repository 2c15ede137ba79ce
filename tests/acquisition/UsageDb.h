// A database with every table of the current layout for the storing and
// road-inference tests: the blank database brought up to date by the schema
// steps once per test program, then copied afresh for each test.
#pragma once

#include "core/database/Database.h"
#include "core/masters/DiscountNames.h"
#include "core/database/SchemaUpgrader.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>
#include <memory>

// Each instance opens its own copy of a template database that the schema upgrader brought up to
// date once per test program, so tests can write freely without touching one another. Copying is
// deleted because each instance owns its folder and connection.
class UsageDb {
public:
    // Holds the copied database file; the folder and file go away when the instance is destroyed.
    QTemporaryDir dir;
    // A fresh UUID per instance keeps connection names distinct, so two instances can be open at
    // once.
    QString connection;
    QSqlDatabase db;

    UsageDb()
    {
        const QString path = dir.path() + QStringLiteral("/TOLVEXDT.FDB");
        // The owner gets read and write rights so the engine can open the copy for writing,
        // whatever rights came with the template.
        QFile::copy(templatePath(), path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        connection = QStringLiteral("usage-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        db = OpenFirebird(connection, path, QStringLiteral("SYSDBA"), QStringLiteral("plumtoast"));
    }
    ~UsageDb()
    {
        // The handle is released before CloseFirebird, so this object holds no copy of the
        // connection while it is closed.
        db = QSqlDatabase();
        CloseFirebird(connection);
    }
    UsageDb(const UsageDb&) = delete;
    UsageDb& operator=(const UsageDb&) = delete;

    void exec(const QString& sql, const QVariantMap& p = {}) const { DbExec(db, sql, p); }
    QVariant scalar(const QString& sql, const QVariantMap& p = {}) const { return DbScalar(db, sql, p); }
    // A NULL or non-numeric result reads as 0.
    int count(const QString& sql, const QVariantMap& p = {}) const { return DbScalar(db, sql, p).toInt(); }

    // Rows of a select, each as its values joined by "|" (NULL as "<null>").
    QStringList rows(const QString& sql, const QVariantMap& p = {}) const
    {
        QStringList out;
        QSqlQuery q = DbExec(db, sql, p);
        while (q.next()) {
            QStringList cols;
            // For example, the row (1, NULL, 'x') becomes "1|<null>|x", so NULL stays distinct
            // from an empty string.
            for (int i = 0; i < q.record().count(); ++i)
                cols << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            out << cols.join(QLatin1Char('|'));
        }
        return out;
    }

private:
    // The template is built on the first call only. keep is static so its folder, and the file in
    // it, last until the program ends. path is set only after the upgrade returns, so an upgrade
    // that throws leaves it empty and the next call builds again.
    static QString templatePath()
    {
        static std::unique_ptr<QTemporaryDir> keep;
        static QString path;
        if (path.isEmpty()) {
            keep = std::make_unique<QTemporaryDir>();
            const QString file = keep->path() + QStringLiteral("/TEMPLATE.FDB");
            QFile::copy(QStringLiteral(TV_BLANK_DB), file);
            QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
            const QString dataDir = keep->path() + QStringLiteral("/data");
            const QString exeDir = keep->path() + QStringLiteral("/exe");
            // The upgrader is given these new, empty data and program folders.
            QDir().mkpath(dataDir);
            QDir().mkpath(exeDir);
            const QString conn = QStringLiteral("usage-template");
            {
                QSqlDatabase tdb = OpenFirebird(conn, file, QStringLiteral("SYSDBA"), QStringLiteral("plumtoast"));
                DiscountNameList names(exeDir);
                SchemaUpgrader dm(tdb, dataDir, exeDir, QStringLiteral("TOLVEX"), names);
                dm.UpgradeDatabase();
            }
            CloseFirebird(conn);
            path = file;
        }
        return path;
    }
};
