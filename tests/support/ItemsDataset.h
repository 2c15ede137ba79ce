// A dataset over a small table of its own (ITEMS: a text of five
// characters, a whole number, a number with decimals and a hidden code) on a
// copy of the blank database, closed and without rows.
#pragma once

#include "core/database/DbDataset.h"
#include "platform/Fakes.h"
#include "support/TestDb.h"
#include "support/TestUtil.h"

#include <QSqlQuery>
#include <QStringList>

struct ItemsDataset {
    platform::ScopedFakes fakes;
    TestDb t;
    DbDataset ds;

    ItemsDataset()
    {
        DbExec(t.db, U("create table ITEMS (NAME varchar(5), QTY integer, PRICE double precision, CODE varchar(4))"));
        ds.setDatabase(t.db);
        ds.setTableName(U("ITEMS"));
        ds.setFields({DbField::column(U("NAME"), U("名前"), 8),
                      DbField::column(U("QTY"), U("数量")),
                      DbField::column(U("PRICE"), U("単価")),
                      DbField::hidden(U("CODE"))});
    }

    void add(const QString& name, int qty, double price = 0, const QString& code = QString())
    {
        DbExec(t.db, U("insert into ITEMS (NAME, QTY, PRICE, CODE) values (:N, :Q, :P, :C)"),
               {{U("N"), name}, {U("Q"), qty}, {U("P"), price}, {U("C"), code}});
    }

    // Every row as "NAME/QTY", in name and quantity order.
    QStringList stored() const
    {
        QStringList out;
        QSqlQuery q = DbExec(t.db, U("select NAME, QTY from ITEMS order by NAME, QTY"));
        while (q.next())
            out << q.value(0).toString() + U("/") + (q.value(1).isNull() ? QString() : q.value(1).toString());
        return out;
    }
};
