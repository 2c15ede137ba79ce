// Brings a copy of a blank database to the current layout, once per build,
// so that the database fixtures copy the result instead of each running the
// schema steps again.
//   make_test_db BLANK OUT
#include "core/database/Database.h"
#include "core/database/SchemaUpgrader.h"
#include "core/masters/DiscountNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: make_test_db BLANK OUT\n");
        return 2;
    }
    QTemporaryDir work;
    const QString file = work.path() + QStringLiteral("/TOLVEXDT.FDB");
    const QString dataDir = work.path() + QStringLiteral("/data");
    const QString exeDir = work.path() + QStringLiteral("/exe");
    if (!work.isValid() || !QFile::copy(args[1], file) || !QDir().mkpath(dataDir) || !QDir().mkpath(exeDir)) {
        std::fprintf(stderr, "make_test_db: cannot copy %s\n", qPrintable(args[1]));
        return 1;
    }
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    const QString conn = QStringLiteral("make-test-db");
    try {
        QSqlDatabase db = OpenFirebird(conn, file, QStringLiteral("SYSDBA"), QStringLiteral("plumtoast"));
        DiscountNameList names(exeDir);
        SchemaUpgrader(db, dataDir, exeDir, QStringLiteral("TOLVEX"), names).UpgradeDatabase();
    } catch (const TvError& e) {
        CloseFirebird(conn);
        std::fprintf(stderr, "make_test_db: %s\n", qPrintable(e.message()));
        return 1;
    }
    CloseFirebird(conn);
    QFile::remove(args[2]);
    if (!QFile::copy(file, args[2])) {
        std::fprintf(stderr, "make_test_db: cannot write %s\n", qPrintable(args[2]));
        return 1;
    }
    return 0;
}
