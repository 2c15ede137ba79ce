// A fresh copy of the blank database in a temporary folder, opened on the
// real embedded engine.
#pragma once

#include "app/Database.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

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
