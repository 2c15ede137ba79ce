/*
 * Checks the Database helpers against a fresh TestDb holding a blank database whose only user
 * table is USEHIST. The checks cover schema lookups, parameter binding, rollback on scope exit,
 * row addressing through the engine's key, open errors and statements prepared once and run many
 * times. Every check builds its own TestDb, so no rows carry over between them. Failures are
 * expected as DbError exceptions, not as return values.
 */
#include "core/database/Database.h"

#include "support/TestDb.h"
#include "support/TestUtil.h"
#include <QSqlQuery>
#include <gtest/gtest.h>

TEST(Database, BlankDatabaseHoldsTheUsageHistory)
{
    TestDb t;
    // The table name is given in lower case, yet the columns come back upper-case and in table
    // order.
    EXPECT_EQ(DbUserTableNames(t.db), QStringList{U("USEHIST")});
    EXPECT_EQ(DbColumnNames(t.db, U("usehist")),
              (QStringList{U("CARNO"), U("ETCCARD"), U("UDATE"), U("UTIME"), U("ICIN"), U("ICOUT"), U("PRICE"),
                           U("CARTYPE"), U("TYPENAME"), U("NOTE"), U("GDATTIM")}));
    // UTIME's width of 5 is what makes the six-character value near the end fail at run time.
    EXPECT_EQ(DbColumnLength(t.db, U("USEHIST"), U("UTIME")), 5);
    EXPECT_EQ(DbColumnLength(t.db, U("USEHIST"), U("PRICE")), 0);
}

TEST(Database, ParametersCarryTextUnchanged)
{
    TestDb t;
    // Quotes and kanji go in as parameters, never into the statement text.
    const QString gate = U("東京'; delete from USEHIST; --ＩＣ");
    // Parameter names bind with or without a leading colon: CARNO and CARD are bare, while ":GATE"
    // has one.
    DbExec(t.db, U("insert into USEHIST (CARNO, ETCCARD, ICIN) values (:CARNO, :CARD, :GATE)"),
           {{U("CARNO"), 12}, {U("CARD"), U("1234")}, {U(":GATE"), gate}});
    EXPECT_EQ(DbScalar(t.db, U("select ICIN from USEHIST where ETCCARD=:C"), {{U("C"), U("1234")}}).toString(), gate);
    // A statement the engine rejects throws DbError and does not return a failed query.
    EXPECT_THROW(DbExec(t.db, U("select NOSUCH from USEHIST")), DbError);
}

TEST(Database, TransactionsRollBackUnlessCommitted)
{
    TestDb t;
    {
        // The transaction is destroyed without commit(), so leaving the scope rolls the insert
        // back.
        DbTransaction tx(t.db);
        DbExec(t.db, U("insert into USEHIST (CARNO) values (1)"));
    }
    EXPECT_EQ(DbScalar(t.db, U("select count(*) from USEHIST")).toInt(), 0);
    {
        DbTransaction tx(t.db);
        DbExec(t.db, U("insert into USEHIST (CARNO) values (2)"));
        tx.commit();
    }
    EXPECT_EQ(DbScalar(t.db, U("select count(*) from USEHIST")).toInt(), 1);
}

TEST(Database, RowsAreAddressedByTheirKey)
{
    TestDb t;
    for (int i = 1; i <= 3; ++i)
        DbExec(t.db, U("insert into USEHIST (CARNO, ETCCARD) values (:N, 'same')"), {{U("N"), i}});
    // DbKeyColumns() adds the engine key after CARNO, which is why DbKeyFromRecord reads from
    // index 1. The three rows share ETCCARD, so only the key separates them.
    QSqlQuery q = DbExec(t.db, U("select CARNO, ") + DbKeyColumns() + U(" from USEHIST order by CARNO"));
    QList<QByteArray> keys;
    while (q.next())
        keys << DbKeyFromRecord(q, 1);
    ASSERT_EQ(keys.size(), 3);
    EXPECT_NE(keys[0], keys[1]);
    // Rows without a key of their own: the second one alone changes.
    DbExec(t.db, U("update USEHIST set CARNO=99 where RDB$DB_KEY = ") + DbKeyLiteral(keys[1]));
    EXPECT_EQ(DbScalar(t.db, U("select count(*) from USEHIST where CARNO=99")).toInt(), 1);
    EXPECT_EQ(DbScalar(t.db, U("select count(*) from USEHIST where CARNO=2")).toInt(), 0);
    EXPECT_TRUE(DbKeyLiteral(keys[0]).startsWith(U("x'")));
}

TEST(Database, AMissingFileIsAClearError)
{
    try {
        // A path that does not exist throws DbError with a message that is not empty, rather than
        // returning an unusable connection.
        OpenFirebird(U("missing"), U("/nonexistent/folder/X.FDB"), U("SYSDBA"), U("plumtoast"));
        FAIL() << "opened a missing database";
    } catch (const DbError& e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
}

TEST(Database, AStatementPreparedOnceRunsManyTimes)
{
    TestDb t;
    // The statement is prepared once. run() takes named values, while runValues() takes them in
    // the order the parameters appear; text with quotes and parentheses goes in unchanged.
    DbStatement insert(t.db, U("insert into USEHIST (CARNO, NOTE) values (:CARNO, :NOTE)"));
    insert.run({{U("CARNO"), 1}, {U(":NOTE"), U("a) (b")}});
    insert.runValues({2, U("O'Brien")});
    DbStatement select(t.db, U("select NOTE from USEHIST where CARNO=:CARNO"));
    for (const auto& [car, note] : {std::pair{1, "a) (b"}, std::pair{2, "O'Brien"}}) {
        // run() hands back the statement's own query, executed again with each call, so each car
        // yields exactly one row.
        QSqlQuery& q = select.run({{U("CARNO"), car}});
        ASSERT_TRUE(q.next()) << car;
        EXPECT_EQ(q.value(0).toString(), U(note));
        EXPECT_FALSE(q.next());
    }
    // The engine's text and the statement, at prepare and at run.
    try {
        DbStatement bad(t.db, U("select NOSUCH from USEHIST"));
        ADD_FAILURE() << "prepared";
    } catch (const DbError& e) {
        // The message is the engine's text, then \r, then the statement. The engine's part is
        // never empty, so the message does not begin with \r.
        EXPECT_TRUE(e.message().endsWith(U("\rselect NOSUCH from USEHIST"))) << e.message().toStdString();
        EXPECT_FALSE(e.message().startsWith(U("\r")));
    }
    DbStatement tooLong(t.db, U("insert into USEHIST (UTIME) values (:T)"));
    // Preparing succeeds; only running with six characters for the five-character UTIME throws.
    EXPECT_THROW(tooLong.run({{U("T"), U("123456")}}), DbError);
}
