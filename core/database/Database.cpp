/*
 * Wraps QtSql's QIBASE driver with helpers for opening and closing named connections, prepared
 * statements that throw DbError, scoped transactions, row-key helpers and catalogue queries. Every
 * failure message goes through DbErrorText, and through DbFailureText where a connection is at
 * hand; DbFailureText probes the connection with a trivial select before it blames the connection.
 * DbExec and DbScalar each build a one-shot DbStatement. DbTransaction rolls back in its
 * destructor unless commit ran first. The key helpers work as a trio: DbKeyColumns selects the
 * eight key bytes as numbers, DbKeyFromRecord packs them back into bytes, and DbKeyLiteral writes
 * them into a where clause.
 */
#include "core/database/Database.h"

#include <QSqlError>
#include <QSqlRecord>
#include <QStringList>

QString DbErrorText(const QSqlError& e)
{
    QString t = e.databaseText().trimmed();
    if (t.isEmpty())
        t = e.text().trimmed();
    return t;
}

bool DbConnectionLost(const QSqlDatabase& db)
{
    // A connection that is not open is reported as not lost, so only an open one is probed.
    if (!db.isOpen())
        return false;
    QSqlQuery probe(db);
    // RDB$DATABASE holds exactly one row in Firebird, so this select fails only when the statement
    // cannot reach the engine.
    return !probe.exec(QStringLiteral("select 1 from RDB$DATABASE"));
}

QString DbFailureText(const QSqlDatabase& db, const QSqlError& e)
{
    const QString t = DbErrorText(e);
    if (!DbConnectionLost(db))
        return t;
    return QStringLiteral("ﾃﾞｰﾀﾍﾞｰｽとの接続が切れました。ﾃﾞｰﾀﾍﾞｰｽ･ｻｰﾊﾞｰの状態を確認して下さい。\r") + t;
}

QSqlDatabase OpenFirebird(const QString& connectionName, const QString& database,
                          const QString& user, const QString& password)
{
    // Qt keeps one connection per name, so a connection already under this name is closed and
    // removed before the new one is added.
    if (QSqlDatabase::contains(connectionName))
        CloseFirebird(connectionName);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), connectionName);
    if (!db.isValid())
        throw DbError(QStringLiteral("Firebird のドライバが見つかりません。"));
    db.setDatabaseName(database);
    db.setUserName(user);
    db.setPassword(password);
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    if (!db.open()) {
        const QString msg = DbErrorText(db.lastError());
        // The handle is cleared before removeDatabase, because Qt warns when a connection is
        // removed while a QSqlDatabase still refers to it.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw DbError(msg);
    }
    return db;
}

void CloseFirebird(const QString& connectionName)
{
    {
        // The handle lives in its own block so that it is destroyed before removeDatabase runs
        // below.
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

DbStatement::DbStatement(const QSqlDatabase& db, const QString& sql)
    : query_(db), db_(db), sql_(sql)
{
    // Forward-only results cannot scroll back, so each result must be read once and in order.
    query_.setForwardOnly(true);
    if (!query_.prepare(sql_))
        throw DbError(DbFailureText(db, query_.lastError()) + QStringLiteral("\r") + sql_);
}

QSqlQuery& DbStatement::run(const QVariantMap& params)
{
    // Ends any previous result so that the same prepared query can run again.
    query_.finish();
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        // Keys bind with or without the colon, e.g. "NAME" and ":NAME" both bind to :NAME.
        const QString name = it.key().startsWith(QLatin1Char(':')) ? it.key() : QLatin1Char(':') + it.key();
        query_.bindValue(name, it.value());
    }
    return exec();
}

QSqlQuery& DbStatement::runValues(const QVariantList& values)
{
    query_.finish();
    for (int i = 0; i < values.size(); ++i)
        query_.bindValue(i, values[i]);
    return exec();
}

QSqlQuery& DbStatement::exec()
{
    if (!query_.exec())
        throw DbError(DbFailureText(db_, query_.lastError()) + QStringLiteral("\r") + sql_);
    return query_;
}

QSqlQuery DbExec(const QSqlDatabase& db, const QString& sql, const QVariantMap& params)
{
    DbStatement st(db, sql);
    // The live query is moved out of the local statement, so the caller keeps the result after the
    // statement is destroyed.
    return std::move(st.run(params));
}

QVariant DbScalar(const QSqlDatabase& db, const QString& sql, const QVariantMap& params)
{
    QSqlQuery q = DbExec(db, sql, params);
    return q.next() ? q.value(0) : QVariant();
}

DbTransaction::DbTransaction(QSqlDatabase db)
    : db_(std::move(db))
{
    // open_ becomes true only after the engine has started the transaction; a failed start throws
    // and leaves nothing to roll back.
    if (!db_.transaction())
        throw DbError(DbFailureText(db_, db_.lastError()));
    open_ = true;
}

DbTransaction::~DbTransaction()
{
    if (open_)
        db_.rollback();
}

void DbTransaction::commit()
{
    // A second commit, or a commit after a failed one, does nothing.
    if (!open_)
        return;
    if (!db_.commit()) {
        const QSqlError error = db_.lastError();
        // A failed commit is rolled back here and open_ is cleared, so the destructor does not
        // roll back a second time.
        db_.rollback();
        open_ = false;
        // Asked outside the failed transaction, whether the connection lives.
        throw DbError(DbFailureText(db_, error));
    }
    open_ = false;
}

QString DbKeyColumns(const QString& alias)
{
    // With an alias such as "A" the key is written A.RDB$DB_KEY, for joins.
    const QString key = alias.isEmpty() ? QStringLiteral("RDB$DB_KEY") : alias + QStringLiteral(".RDB$DB_KEY");
    QStringList cols;
    // Each of the eight key bytes becomes its own integer column, DBK1 to DBK8, e.g.
    // ascii_val(substring(A.RDB$DB_KEY from 1 for 1)) as DBK1.
    for (int i = 1; i <= 8; ++i)
        cols << QStringLiteral("ascii_val(substring(%1 from %2 for 1)) as DBK%2").arg(key).arg(i);
    return cols.join(QStringLiteral(", "));
}

QByteArray DbKeyFromRecord(const QSqlQuery& q, int firstColumn)
{
    QByteArray key;
    for (int i = 0; i < 8; ++i)
        key.append(char(q.value(firstColumn + i).toInt() & 0xFF));
    return key;
}

QString DbKeyLiteral(const QByteArray& key)
{
    // Made from integers only, so it is safe inside the statement.
    return QStringLiteral("x'%1'").arg(QString::fromLatin1(key.toHex()));
}

QStringList DbUserTableNames(const QSqlDatabase& db)
{
    QStringList names;
    // SYSTEM_FLAG 0 leaves out the engine's own tables. Names are trimmed because the catalogue
    // pads them with blanks.
    QSqlQuery q = DbExec(db, QStringLiteral("select RDB$RELATION_NAME from RDB$RELATIONS where RDB$SYSTEM_FLAG=0"));
    while (q.next())
        names << q.value(0).toString().trimmed();
    return names;
}

QStringList DbColumnNames(const QSqlDatabase& db, const QString& table)
{
    QStringList names;
    QSqlQuery q = DbExec(db,
        QStringLiteral("select RDB$FIELD_NAME from RDB$RELATION_FIELDS where RDB$RELATION_NAME=:T order by RDB$FIELD_POSITION"),
        {{QStringLiteral("T"), table.toUpper()}});
    while (q.next())
        names << q.value(0).toString().trimmed();
    return names;
}

int DbColumnLength(const QSqlDatabase& db, const QString& table, const QString& column)
{
    const QVariant v = DbScalar(db,
        QStringLiteral("select F.RDB$CHARACTER_LENGTH from RDB$RELATION_FIELDS R "
                       "join RDB$FIELDS F on F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE "
                       "where R.RDB$RELATION_NAME=:T and R.RDB$FIELD_NAME=:C"),
        {{QStringLiteral("T"), table.toUpper()}, {QStringLiteral("C"), column.toUpper()}});
    // A column that is not found, or one with no character length, gives 0.
    return v.isNull() ? 0 : v.toInt();
}

QString DbValueText(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    // Fifteen significant digits keep binary noise out of the text, e.g. 0.1+0.2 prints as "0.3"
    // and 12.5 stays "12.5".
    if (v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}
