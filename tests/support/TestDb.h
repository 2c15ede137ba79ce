// A fresh copy of the blank database in a temporary folder, opened on the
// real embedded engine.
#pragma once

#include "core/database/Database.h"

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
    QTemporaryDir dir;
    QString path;
    QString connection;
    QSqlDatabase db;

    TestDb()
    {
        path = dir.path() + QStringLiteral("/TOLVEXDT.FDB");
        QFile::copy(QStringLiteral(TV_BLANK_DB), path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        connection = QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        db = OpenFirebird(connection, path, QStringLiteral("SYSDBA"), QStringLiteral("plumtoast"));
    }
    ~TestDb()
    {
        db = QSqlDatabase();
        CloseFirebird(connection);
    }
    TestDb(const TestDb&) = delete;
    TestDb& operator=(const TestDb&) = delete;
};
