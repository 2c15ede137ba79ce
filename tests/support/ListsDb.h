// A database of the current layout with the three lists a list import fills
// (cards and vehicles, groups, drivers), and import files in its folder.
#pragma once

#include "core/text/Sjis.h"
#include "support/TestDb.h"
#include "support/TestUtil.h"

#include <QFile>

struct ListsDb {
    TestDb t{TestDb::Current};

    void exec(const QString& sql) const { DbExec(t.db, sql); }
    QStringList rows(const QString& sql) const { return QueryRows(t.db, sql, U("-")); }
    QStringList cards() const { return rows(U("select ETCCARD,CARNO,GROUPID,DRVERID from ENTLIST order by ETCCARD,CARNO")); }
    QStringList groups() const { return rows(U("select GROUPCD,GROUPNM from ENTGRUP order by GROUPCD")); }
    QStringList drivers() const { return rows(U("select DRVERCD,DRVERNM from ENTDRVE order by DRVERCD")); }
    QStringList table(const QString& name) const
    {
        return name == U("ENTLIST") ? cards() : name == U("ENTGRUP") ? groups() : drivers();
    }
    // A Windows-31J file in the test folder.
    QString file(const QStringList& lines, const QString& name = U("list.csv")) const
    {
        return raw(SjisLinesToFile(lines), name);
    }
    QString raw(const QByteArray& bytes, const QString& name = U("list.csv")) const
    {
        const QString path = t.dir.path() + U("/") + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        return path;
    }
};
