// Access to the local Firebird database through QtSql's QIBASE driver.
// Every text from a user, a file or a page reaches SQL as a bound parameter.
#pragma once

#include "core/base/Errors.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

// A failed database call; the message carries the engine's text.
class DbError : public TvError {
public:
    using TvError::TvError;
};

// Opens a connection under its own connection name. The database string is
// a file path (embedded engine) or a server connection string. Throws DbError.
QSqlDatabase OpenFirebird(const QString& connectionName, const QString& database,
                          const QString& user, const QString& password);
void CloseFirebird(const QString& connectionName);

// The engine's own text of a failure, else Qt's.
QString DbErrorText(const QSqlError& e);
// The same for a failure on DB, said plainly first when the connection
// itself is gone (a database server that ended or cannot be reached).
QString DbFailureText(const QSqlDatabase& db, const QSqlError& e);
// True when DB was open but no statement reaches the database any more.
bool DbConnectionLost(const QSqlDatabase& db);

// A statement prepared once and run many times, with its parameters by name
// (":NAME" → params["NAME"] or params[":NAME"]) or in order. A failure
// throws DbError with the engine's text and the statement. Each run ends
// the previous result and leaves the query before its first row.
class DbStatement {
public:
    DbStatement(const QSqlDatabase& db, const QString& sql);
    QSqlQuery& run(const QVariantMap& params = {});
    QSqlQuery& runValues(const QVariantList& values);
    // Ends the current result; the statement stays prepared.
    void close() { query_.finish(); }

private:
    QSqlQuery& exec();
    QSqlQuery query_;
    QSqlDatabase db_;
    QString sql_;
};

// Runs one statement with named parameters (":NAME" → params["NAME"] or
// params[":NAME"]). Throws DbError. The query is returned positioned before
// its first row.
QSqlQuery DbExec(const QSqlDatabase& db, const QString& sql, const QVariantMap& params = {});
// The first column of the first row, or an invalid value.
QVariant DbScalar(const QSqlDatabase& db, const QString& sql, const QVariantMap& params = {});
// A stored value as text: empty for NULL, floating-point numbers without
// needless digits (12, 12.5).
QString DbValueText(const QVariant& v);

// A transaction that rolls back unless committed.
class DbTransaction {
public:
    explicit DbTransaction(QSqlDatabase db);
    ~DbTransaction();
    void commit();
    DbTransaction(const DbTransaction&) = delete;
    DbTransaction& operator=(const DbTransaction&) = delete;
private:
    QSqlDatabase db_;
    bool open_ = false;
};

// Row keys. The driver cannot bind RDB$DB_KEY, so its eight bytes are
// selected as numbers and the row is addressed by a literal made from them.
QString DbKeyColumns(const QString& alias = QString()); // "ascii_val(...) as DBK1, ..."
QByteArray DbKeyFromRecord(const QSqlQuery& q, int firstColumn);
QString DbKeyLiteral(const QByteArray& key); // x'8000000001000000'

// Table and column names from the engine's own tables.
QStringList DbUserTableNames(const QSqlDatabase& db);
QStringList DbColumnNames(const QSqlDatabase& db, const QString& table);
// Character length of a text column, 0 when it is none.
int DbColumnLength(const QSqlDatabase& db, const QString& table, const QString& column);
