/*
 * Tests the schema upgrader that brings a database up to date at start-up, the road-master file
 * format and loader, and the discount-code name list. Env joins a temporary database to data and
 * program folders and builds a SchemaUpgrader over them. UpgradeDatabase runs nineteen named steps
 * in order, each stamping its name with the time under MODIFY in the data folder's ini, and a
 * stamped step is skipped on later runs. Tests seed rows, tables or files, run the upgrade, then
 * compare rows, columns, indexes, files and stamps. Some install a refusing trigger so a step
 * fails midway, then show that a second run completes it.
 */
#include "core/masters/DiscountNames.h"
#include "core/masters/RoadMasterFile.h"
#include "core/database/SchemaUpgrader.h"
#include "core/base/Clock.h"
#include "core/text/CsvUtil.h"
#include "core/settings/Ini.h"
#include "core/text/Sjis.h"

#include "support/TestDb.h"
#include "support/TestUtil.h"
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // ASSERT_TRUE in a void helper ends only this helper; the path shows which file could not be
    // opened.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, so a missing file compares equal to an empty
    // one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A database, a data folder and an executable's folder, and the schema
// steps over them. The database is a copy of the blank file, or one that the
// steps have already brought up to date, with each step recorded, as at any
// later start.
struct Env {
    // Members are built in declaration order: t comes first because the folder paths use t.dir and
    // the upgrader uses t.db, and names is built before dm, which takes it.
    TestDb t;
    QString dataDir = t.dir.path() + U("/data");
    QString exeDir = t.dir.path() + U("/exe");
    DiscountNameList names{exeDir};
    SchemaUpgrader dm{t.db, dataDir, exeDir, U("TOLVEX"), names};

    explicit Env(TestDb::Layout layout = TestDb::Blank)
        : t(layout)
    {
        // The folders must exist before the steps write the ini or look for files in them; for
        // Current, recordSchemaSteps writes every stamp into the data folder.
        QDir().mkpath(dataDir);
        QDir().mkpath(exeDir);
        if (layout == TestDb::Current)
            TestDb::recordSchemaSteps(dataDir);
    }

    int count(const QString& sql) const { return DbScalar(t.db, sql).toInt(); }
    QVariant scalar(const QString& sql, const QVariantMap& p = {}) const { return DbScalar(t.db, sql, p); }
    void exec(const QString& sql, const QVariantMap& p = {}) const { DbExec(t.db, sql, p); }
    // An empty string means the step has not been stamped; tests check these stamps for presence,
    // value and order.
    QString modify(const QString& step) const { return IniReadString(U("MODIFY"), step, QString(), dataDir); }
    QString iniPath() const { return ProgramIniPath(dataDir); }

    // Records the first n steps, so that a test starts where it means to.
    void markFirst(int n)
    {
        // Follows the order of SchemaStepNames, so with n = 14 the first fourteen names are
        // stamped and the rest still run.
        for (int i = 0; i < n; ++i)
            dm.MarkSchemaStepDone(SchemaUpgrader::SchemaStepNames()[i]);
    }

    void addUse(int carNo, const QString& card, int udate, const QVariant& note = QVariant(),
                const QDateTime& fetched = QDateTime(QDate(2024, 1, 10), QTime(9, 0)))
    {
        // An invalid note is bound as a typed null string, so NOTE is NULL rather than empty;
        // fetched fills GDATTIM, which the short-card removal compares against.
        exec(U("insert into USEHIST (CARNO, ETCCARD, UDATE, NOTE, GDATTIM) values (:C, :E, :U, :N, :G)"),
             {{U("C"), carNo}, {U("E"), card}, {U("U"), udate},
              {U("N"), note.isValid() ? note : QVariant(QMetaType::fromType<QString>())}, {U("G"), fetched}});
    }

    void writeOrg(const QString& folder, const QString& fileName, const QStringList& header,
                  const QList<QStringList>& rows)
    {
        // Quotes the header and rows with RoadMasterLines, then scrambles them in the form the
        // loader reads from a .ORG file.
        writeFile(folder + U("/") + fileName, RoadMasterScrambledFile(RoadMasterLines(header, rows)));
    }

    // Each row becomes one string with its values joined by |, and a NULL shows as <null>.
    QStringList rows(const QString& sql) const { return QueryRows(t.db, sql, U("<null>")); }

    QStringList indexes() const
    {
        QStringList out;
        // A system flag of 0 or NULL selects user indexes only; the names come back padded, hence
        // the trim, and sorting makes lists from two runs comparable.
        QSqlQuery q = DbExec(t.db, U("select RDB$INDEX_NAME from RDB$INDICES where coalesce(RDB$SYSTEM_FLAG, 0)=0"));
        while (q.next())
            out << q.value(0).toString().trimmed();
        out.sort();
        return out;
    }

    // Tables, their columns and lengths, and the indexes: what a step may change.
    QStringList layout() const
    {
        QStringList out;
        // Each column with its length, followed by the index names, so a second upgrade can be
        // shown to change none of them.
        QStringList tables = dm.GetUserTableNames();
        tables.sort();
        for (const QString& table : tables)
            for (const QString& c : DbColumnNames(t.db, table))
                out << table + U(".") + c + U(":") + QString::number(DbColumnLength(t.db, table, c));
        return out + indexes();
    }

    void fillRoadMasters()
    {
        // One row per master table, so a reload shows as replaced rows and an untouched table
        // keeps this row.
        exec(U("insert into CORPMAS (CPCODE, CPNAME) values ('C1', '旧公社')"));
        exec(U("insert into ROADMAS (RDCODE, RDNAME, RDCORP) values ('R1', '旧道路', 'C1')"));
        exec(U("insert into ICMAS (ICCODE, ICNAME, ICROAD) values ('I1', '旧IC', 'R1')"));
    }
};

// The clock moves on one second at every reading, so that stamps show order.
struct TickingClock {
    QDateTime t{QDate(2024, 5, 6), QTime(7, 8, 0)};
    // The source adds one second before returning, so the first reading is 07:08:01; the
    // destructor restores the normal clock, so ticking lasts only for the object's scope.
    TickingClock() { Clock::SetSource([this] { t = t.addSecs(1); return t; }); }
    ~TickingClock() { Clock::Reset(); }
};

// Column names in the order writeOrg puts them in the header line.
const QStringList kIcHeader{U("ICCODE"), U("ICNAME"), U("ICROAD")};
const QStringList kCorpHeader{U("CPCODE"), U("CPNAME")};

} // namespace

// ---- the steps as a whole

TEST(Schema, BlankDatabaseRunsEveryStepOnceInOrder)
{
    Env e;
    // A usage row dated 2024-03-15 with note code 002 exists before the upgrade, so the later
    // steps fill its new columns.
    e.addUse(12, U("1234567890123456"), 20240315, U("002"));
    {
        TickingClock clock;
        e.dm.UpgradeDatabase();
    }
    const QStringList steps = SchemaUpgrader::SchemaStepNames();
    ASSERT_EQ(steps.size(), 19);
    QString previous;
    for (const QString& step : steps) {
        const QString stamp = e.modify(step);
        EXPECT_FALSE(stamp.isEmpty()) << step.toStdString();
        // Stamps have the form yyyy/MM/dd hh:mm:ss, so string order is time order, and the ticking
        // clock makes each stamp strictly later than the one before.
        EXPECT_GT(stamp, previous) << step.toStdString() << " ran out of order";
        previous = stamp;
    }
    EXPECT_EQ(e.modify(steps.first()), U("2024/05/06 07:08:01"));

    QStringList tables = e.dm.GetUserTableNames();
    tables.sort();
    EXPECT_EQ(tables, (QStringList{U("CORPMAS"), U("EIDLIST"), U("ENTDRVE"), U("ENTGRUP"), U("ENTINIF"),
                                   U("ENTLIST"), U("ICMAS"), U("ORICMAS"), U("ROADMAS"), U("USEHIST")}));
    EXPECT_EQ(DbColumnNames(e.t.db, U("USEHIST")),
              (QStringList{U("CARNO"), U("ETCCARD"), U("UDATE"), U("UTIME"), U("ICIN"), U("ICOUT"), U("PRICE"),
                           U("CARTYPE"), U("TYPENAME"), U("NOTE"), U("GDATTIM"), U("UMONTH"), U("NOTEJ"),
                           U("NDATE"), U("NTIME"), U("NMONTH"), U("PRICEB"), U("PRICEW"), U("DRIVER"),
                           U("FLAG1"), U("FLAG2"), U("FLAG3"), U("FLAG4"), U("FLAG5"), U("ROADCD"),
                           U("CORPCD")}));
    EXPECT_EQ(DbColumnNames(e.t.db, U("ENTLIST")),
              (QStringList{U("ETCCARD"), U("CARNO"), U("GROUPID"), U("DRVERID"), U("NOTE")}));
    EXPECT_EQ(DbColumnLength(e.t.db, U("USEHIST"), U("ETCCARD")), 32);
    EXPECT_EQ(DbColumnLength(e.t.db, U("USEHIST"), U("NOTEJ")), 32);
    const QStringList idx = e.indexes();
    for (const char* name : {"ENTLISTINDEX1", "ENTLISTINDEX2", "ENTLISTINDEX3", "ENTLISTINDEX4", "ENTLISTINDEX5",
                             "ENTLISTINDEX6", "ENTLISTINDEX7", "ENTGRUPINDEX1", "ENTDRVEINDEX1", "EIDLISTINDEX1",
                             "EIDLISTINDEX2", "CPMASINDEX1", "RDMASINDEX1", "RDMASINDEX2", "ICMASINDEX1",
                             "ICMASINDEX2", "ICMASINDEX3", "ORICMASINDEX1", "ORICMASINDEX2", "ORICMASINDEX3",
                             "USEHISTINDEX5", "USEHISTINDEX6", "USEHISTINDEXG"})
        EXPECT_TRUE(idx.contains(U(name))) << name;
    // The row is filled with UMONTH 202403 taken from UDATE, NOTEJ set to the name of code 002,
    // zero in NDATE, NMONTH, PRICEB, PRICEW and DRIVER, FLAG1 set to 1, empty FLAG2 to FLAG5, and
    // NULL in NTIME, ROADCD and CORPCD.
    EXPECT_EQ(e.rows(U("select UMONTH, NOTEJ, NDATE, NTIME, NMONTH, PRICEB, PRICEW, DRIVER, FLAG1, FLAG2, FLAG3, "
                       "FLAG4, FLAG5, ROADCD, CORPCD from USEHIST")),
              QStringList{U("202403|深夜割引|0|<null>|0|0|0|0|1|||||<null>|<null>")});

    // A second start changes nothing and records nothing again.
    const QStringList layout = e.layout();
    const QByteArray ini = readFile(e.iniPath());
    {
        // Any stamp written by the second run would carry 2025, so unchanged ini bytes show that
        // nothing was stamped again.
        Clock::Fixed later(QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
        e.dm.UpgradeDatabase();
    }
    EXPECT_EQ(e.layout(), layout);
    EXPECT_EQ(readFile(e.iniPath()), ini);
    for (const QString& step : steps)
        EXPECT_EQ(QString::fromLatin1(ini).count(QStringLiteral("\n") + step + U("=")), 1) << step.toStdString();
}

TEST(Schema, NothingHappensWithoutAConnection)
{
    QTemporaryDir dir;
    DiscountNameList names;
    // A default QSqlDatabase has no connection: the upgrade lists no tables and does not create
    // the ini.
    SchemaUpgrader dm(QSqlDatabase(), dir.path(), dir.path(), U("TOLVEX"), names);
    dm.UpgradeDatabase();
    EXPECT_TRUE(dm.GetUserTableNames().isEmpty());
    EXPECT_FALSE(QFile::exists(ProgramIniPath(dir.path())));
}

TEST(Schema, MonthIsSetAgainWhenTheColumnExists)
{
    Env e;
    // UMONTH already exists and is then zeroed, yet the month step still sets 202312 from UDATE
    // 20231231.
    e.exec(U("alter table USEHIST add UMONTH integer"));
    e.addUse(1, U("11111"), 20231231);
    e.exec(U("update USEHIST set UMONTH=0"));
    e.dm.UpgradeDatabase();
    EXPECT_EQ(e.scalar(U("select UMONTH from USEHIST")).toInt(), 202312);
}

TEST(Schema, NoteColumnsAreFilledAndDiscountNamesCutToTheColumn)
{
    Env e;
    // 31 ASCII bytes and a double-byte character: 33 bytes, one too many.
    const QString longName = QString(31, QLatin1Char('A')) + U("深夜");
    // The names file in the program folder replaces the built-in list. NOTEJ holds 32 bytes, so
    // 777's name keeps its 31 letters and drops the two-byte character that would need bytes 32
    // and 33.
    writeFile(e.exeDir + U("/ETCBIK.dat"), SjisLinesToFile({U("002=深夜割引"), U("777=") + longName}));
    const struct {
        const char* note;
        const char* notej; // "<null>" for no value
    } cases[] = {
        {"002", "深夜割引"},
        {" 002 ", "深夜割引"}, // the code is trimmed, the row found as stored
        {"999", ""},
        {"777", nullptr},
        {"  ", "<null>"},
        {"", "<null>"},
    };
    // Each case gets its own CARNO, so ordering by it reads the rows back in case order.
    int car = 1;
    for (const auto& c : cases)
        e.addUse(car++, U("11111"), 20240101, U(c.note));
    // A NULL note gives a NULL NOTEJ, as blank and empty notes also do, while an unknown code such
    // as 999 gives an empty string.
    e.addUse(car++, U("11111"), 20240101); // NOTE NULL
    e.dm.UpgradeDatabase();

    QSqlQuery q = DbExec(e.t.db, U("select NOTEJ, NDATE, NTIME, NMONTH, PRICEB, PRICEW from USEHIST order by CARNO"));
    for (const auto& c : cases) {
        ASSERT_TRUE(q.next());
        const QString want = c.notej ? U(c.notej) : QString(31, QLatin1Char('A'));
        EXPECT_EQ(q.value(0).isNull() ? U("<null>") : q.value(0).toString(), want) << c.note;
        // Every row gets NDATE 0 rather than NULL, NULL in NTIME, and zero in NMONTH, PRICEB and
        // PRICEW.
        EXPECT_EQ(q.value(1).toInt(), 0);
        EXPECT_TRUE(q.value(2).isNull());
        EXPECT_EQ(q.value(3).toInt() + q.value(4).toInt() + q.value(5).toInt(), 0);
        EXPECT_FALSE(q.value(1).isNull());
    }
    ASSERT_TRUE(q.next());
    EXPECT_TRUE(q.value(0).isNull());
}

TEST(Schema, CardColumnIsWidenedOnlyWhenNarrow)
{
    Env e;
    // A 20-character card keeps its value when the column grows to 32 characters, and a
    // 32-character card then fits.
    e.addUse(1, U("12345678901234567890"), 20240101);
    e.dm.UpgradeDatabase();
    EXPECT_EQ(DbColumnLength(e.t.db, U("USEHIST"), U("ETCCARD")), 32);
    const QString card32(32, QLatin1Char('9'));
    e.addUse(2, card32, 20240101);
    EXPECT_EQ(e.scalar(U("select ETCCARD from USEHIST where CARNO=2")).toString(), card32);
    EXPECT_EQ(e.scalar(U("select ETCCARD from USEHIST where CARNO=1")).toString(), U("12345678901234567890"));
}

// ---- driver and allocation flags

TEST(Schema, FlagsGetTheirStartValues)
{
    struct Case {
        const char* name;
        const char* before;       // columns present before the step
        const char* rowFlags;     // FLAG1 and FLAG2 of the row, when present
        const char* want;         // DRIVER|FLAG1|..|FLAG5
    } cases[] = {
        {"no flag yet", "", "", "0|1||||"},
        {"flags 1 and 2 kept", "DRIVER double precision, FLAG1 varchar(1), FLAG2 varchar(1)", "|1", "7||1|||"},
        {"flag 1 set stays", "DRIVER double precision, FLAG1 varchar(1), FLAG2 varchar(1)", "1|", "7|1||||"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Env e;
        const QString before = U(c.before);
        // Without the earlier columns, DRIVER becomes 0 and FLAG1 becomes 1. With them present,
        // DRIVER 7 and the given FLAG1 and FLAG2 are kept, an empty FLAG1 is not set to 1, and
        // FLAG3 to FLAG5 are added empty.
        if (!before.isEmpty()) {
            for (const QString& col : before.split(U(", ")))
                e.exec(U("alter table USEHIST add ") + col);
        }
        e.addUse(1, U("11111"), 20240101);
        if (!before.isEmpty()) {
            const QStringList f = U(c.rowFlags).split(U("|"));
            // The empty side of the split binds an empty string, which reads back as empty rather
            // than <null>.
            e.exec(U("update USEHIST set DRIVER=7, FLAG1=:F1, FLAG2=:F2"), {{U("F1"), f[0]}, {U("F2"), f[1]}});
        }
        e.dm.UpgradeDatabase();
        EXPECT_EQ(e.rows(U("select DRIVER, FLAG1, FLAG2, FLAG3, FLAG4, FLAG5 from USEHIST")), QStringList{U(c.want)});
    }
}

// A step cut short between adding a column and filling it completes when it
// runs again: the failure is made real by a trigger that refuses updates.
TEST(Schema, NoteStepCutShortCompletesOnTheNextStart)
{
    Env e;
    e.exec(U("alter table USEHIST add UMONTH integer"));
    e.addUse(1, U("11111"), 20240101, U("002"));
    // Updates that leave UMONTH alone (the note step's fills) are refused.
    e.exec(U("create exception E_REFUSED 'refused'"));
    e.exec(U("create trigger T_REFUSE for USEHIST before update as begin "
             "if (new.UMONTH is not distinct from old.UMONTH) then exception E_REFUSED; end"));

    // The month step changes UMONTH, so it passes the trigger and is stamped. The note step adds
    // NOTEJ, is refused on its first fill and throws DbError before adding NDATE, so no later step
    // runs.
    EXPECT_THROW(e.dm.UpgradeDatabase(), DbError);
    EXPECT_FALSE(e.modify(U("ADD_USEHIST_UMONTH")).isEmpty());
    EXPECT_TRUE(e.modify(U("ADD_USEHIST_NOTEJNDATENTIMENMONTHPRICEBPRICEW")).isEmpty());
    EXPECT_TRUE(e.modify(U("CHG_USEHIST_ETCCARD32")).isEmpty()) << "a later step ran";
    const QStringList cols = DbColumnNames(e.t.db, U("USEHIST"));
    EXPECT_TRUE(cols.contains(U("NOTEJ")));
    EXPECT_FALSE(cols.contains(U("NDATE")));
    EXPECT_TRUE(e.scalar(U("select NOTEJ from USEHIST")).isNull());

    e.exec(U("drop trigger T_REFUSE"));
    // With the trigger gone, the rerun finds NOTEJ already present, still adds the remaining
    // columns and fills all of them.
    e.dm.UpgradeDatabase();
    EXPECT_FALSE(e.modify(U("ADD_USEHIST_NOTEJNDATENTIMENMONTHPRICEBPRICEW")).isEmpty());
    EXPECT_EQ(e.rows(U("select NOTEJ, NDATE, PRICEB from USEHIST")), QStringList{U("深夜割引|0|0")});
}

TEST(Schema, FlagStepCutShortStillSetsFlagOne)
{
    Env e{TestDb::Current};
    // As left by a run of the flag step that added DRIVER and stopped.
    for (const char* c : {"DRIVER", "FLAG1", "FLAG2", "FLAG3", "FLAG4", "FLAG5"})
        e.exec(U("alter table USEHIST drop ") + U(c));
    // Dropping the flag columns and deleting the stamp puts the database back to just before the
    // flag step, and DRIVER is then added alone.
    IniDeleteKey(U("MODIFY"), U("ADD_USEHIST_DRIVERFLG12345"), e.dataDir);
    e.exec(U("alter table USEHIST add DRIVER double precision"));
    e.addUse(1, U("11111"), 20240101);
    // Updates that leave DRIVER alone (the fills of the flags) are refused.
    e.exec(U("create exception E_REFUSED 'refused'"));
    e.exec(U("create trigger T_REFUSE for USEHIST before update as begin "
             "if (new.DRIVER is not distinct from old.DRIVER) then exception E_REFUSED; end"));

    // FLAG1 and FLAG2 are added before the refused fill stops the step, so FLAG3 is never added
    // and the step stays unstamped.
    EXPECT_THROW(e.dm.UpgradeDatabase(), DbError);
    EXPECT_TRUE(e.modify(U("ADD_USEHIST_DRIVERFLG12345")).isEmpty());
    const QStringList cols = DbColumnNames(e.t.db, U("USEHIST"));
    EXPECT_TRUE(cols.contains(U("FLAG2")));
    EXPECT_FALSE(cols.contains(U("FLAG3")));

    e.exec(U("drop trigger T_REFUSE"));
    e.dm.UpgradeDatabase();
    // The rerun finds DRIVER and two flags present and still gives the same values as a step that
    // never ran, including FLAG1 set to 1.
    EXPECT_EQ(e.rows(U("select DRIVER, FLAG1, FLAG2, FLAG3, FLAG4, FLAG5 from USEHIST")), QStringList{U("0|1||||")});
}

TEST(Schema, CardListColumnsLeftUnfilledAreFilledOnTheNextStart)
{
    Env e;
    // ENTLIST as a run cut short after adding DRVERID and NOTE left it.
    e.exec(U("create table ENTLIST (ETCCARD varchar(32), CARNO integer, GROUPID double precision, "
             "DRVERID double precision, NOTE varchar(32))"));
    e.exec(U("insert into ENTLIST (ETCCARD, CARNO, GROUPID) values ('11111', 1, 0)"));
    e.dm.UpgradeDatabase();
    // DRVERID is filled with 0 and NOTE with an empty string, and indexes 5 to 7 are created even
    // though the columns already existed.
    EXPECT_EQ(e.rows(U("select DRVERID, NOTE from ENTLIST")), QStringList{U("0|")});
    const QStringList idx = e.indexes();
    EXPECT_TRUE(idx.contains(U("ENTLISTINDEX5")));
    EXPECT_TRUE(idx.contains(U("ENTLISTINDEX6")));
    EXPECT_TRUE(idx.contains(U("ENTLISTINDEX7")));
}

TEST(Schema, ExpectedIndexFailuresAreIgnored)
{
    Env e;
    e.exec(U("create index USEHISTINDEX5 on USEHIST (CARNO, UDATE, ETCCARD)"));
    e.exec(U("create index USEHISTINDEX6 on USEHIST (ETCCARD, UDATE, CARNO)"));
    // Indexes 5 and 6 already exist, so creating them fails; the road step after them is still
    // stamped, so those failures are passed over.
    e.dm.UpgradeDatabase();
    EXPECT_FALSE(e.modify(U("ADD_USEHIST_ROAD")).isEmpty());
    // The index on GDATTIM is made again even when it was there.
    IniDeleteKey(U("MODIFY"), U("ADD_USEHISTINDEXG"), e.dataDir);
    e.dm.UpgradeDatabase();
    EXPECT_FALSE(e.modify(U("ADD_USEHISTINDEXG")).isEmpty());
    EXPECT_TRUE(e.indexes().contains(U("USEHISTINDEXG")));
}

// ---- removal of short card numbers

TEST(Schema, ShortCardNumbersStoredSinceMarch2022AreRemoved)
{
    Env e{TestDb::Current};
    const QDateTime fetched(QDate(2022, 3, 5), QTime(10, 0));
    const QDateTime old(QDate(2021, 12, 1), QTime(10, 0));
    e.addUse(1, U("1234"), 20220305, QVariant(), fetched);
    e.addUse(2, U("1234"), 20211201, QVariant(), old);
    e.addUse(3, U("12345"), 20220305, QVariant(), fetched);
    e.addUse(4, U("ＡＢ"), 20220305, QVariant(), QDateTime(QDate(2022, 3, 4), QTime(0, 0))); // 4 bytes, first moment
    e.addUse(5, U("ＡＢC"), 20220305, QVariant(), fetched);                                    // 5 bytes
    e.addUse(6, U("987"), 20220303, QVariant(), QDateTime(QDate(2022, 3, 3), QTime(23, 59, 59)));
    e.addUse(7, U(""), 20220305, QVariant(), fetched);
    for (const char* card : {"1234", "12345", "ＡＢ", "987", ""})
        e.exec(U("insert into ENTLIST (ETCCARD, CARNO, GROUPID) values (:E, 1, 0)"), {{U("E"), U(card)}});

    // Only this step is unstamped in the Current layout, so it alone runs. Usage rows fetched from
    // 2022-03-04 00:00 on with cards of four bytes or fewer are removed: cars 1, 4 and 7. Car 2 is
    // older, car 6 came one second earlier, and cars 3 and 5 have five bytes.
    IniDeleteKey(U("MODIFY"), U("MAINTENANCE_20220310"), e.dataDir);
    e.dm.UpgradeDatabase();
    EXPECT_EQ(e.rows(U("select CARNO from USEHIST order by CARNO")), (QStringList{U("3"), U("5"), U("6")}));
    // The card list loses the cards of removed rows; 987 has three bytes, but its only usage row
    // was kept.
    EXPECT_EQ(e.rows(U("select ETCCARD from ENTLIST order by ETCCARD")), (QStringList{U("12345"), U("987")}));
}

// ---- one-time card list import

TEST(Schema, CardListFileIsImportedOnceWhenTheTableIsMade)
{
    for (const char* fileName : {"TOLVEX.LIST", "tolvex.list"}) {
        SCOPED_TRACE(fileName);
        Env e;
        const QString list = e.exeDir + U("/") + U(fileName);
        // The file is found under either letter case. The blank line is skipped, the non-numeric
        // x9 gives car 0, and the quoted 7 separated by a space gives car 7.
        writeFile(list, SjisLinesToFile({U("12,1234567890123456"), U(""), U("x9,2222"), U("\"7\" 3333")}));
        writeFile(e.exeDir + U("/TOLVEX.LIST_OLD"), "stale");
        e.dm.UpgradeDatabase();
        EXPECT_EQ(e.rows(U("select ETCCARD, CARNO, GROUPID, DRVERID, NOTE from ENTLIST order by ETCCARD")),
                  (QStringList{U("1234567890123456|12|0|0|"), U("2222|0|0|0|"), U("3333|7|0|0|")}));
        EXPECT_FALSE(QFile::exists(list));
        // The file is renamed to its base name with the .LIST_OLD suffix, replacing the stale
        // copy.
        const QString old = e.exeDir + U("/") + QFileInfo(list).completeBaseName() + U(".LIST_OLD");
        EXPECT_TRUE(QFile::exists(old));
        EXPECT_NE(readFile(old), QByteArray("stale"));
    }
}

TEST(Schema, CardListFileIsLeftAloneWhenTheTableExists)
{
    Env e;
    e.exec(U("create table ENTLIST (ETCCARD varchar(32), CARNO integer, GROUPID double precision)"));
    const QString list = e.exeDir + U("/TOLVEX.LIST");
    writeFile(list, "12,1234567890123456\r\n");
    // When ENTLIST exists, the create step only stamps itself; the file is neither imported nor
    // renamed.
    e.dm.UpgradeDatabase();
    EXPECT_EQ(e.count(U("select count(*) from ENTLIST")), 0);
    EXPECT_TRUE(QFile::exists(list));
    EXPECT_FALSE(e.modify(U("CREATE_ENTLIST")).isEmpty());
}

TEST(Schema, FailedCardListImportLeavesNothingAndIsRetried)
{
    Env e;
    const QString list = e.exeDir + U("/TOLVEX.LIST");
    writeFile(list, SjisLinesToFile({U("1,11111"), U("2,") + QString(33, QLatin1Char('9'))}));
    // The 33-character card does not fit the 32-character column, so DbError is thrown. The new
    // table is gone too, the step stays unstamped and the file stays, so the next run imports the
    // corrected lines and renames it.
    EXPECT_THROW(e.dm.UpgradeDatabase(), DbError);
    EXPECT_FALSE(e.dm.GetUserTableNames().contains(U("ENTLIST")));
    EXPECT_TRUE(e.modify(U("CREATE_ENTLIST")).isEmpty());
    EXPECT_TRUE(QFile::exists(list));

    writeFile(list, SjisLinesToFile({U("1,11111"), U("2,22222")}));
    e.dm.UpgradeDatabase();
    EXPECT_EQ(e.rows(U("select ETCCARD from ENTLIST order by CARNO")), (QStringList{U("11111"), U("22222")}));
    EXPECT_FALSE(QFile::exists(list));
}

// ---- road-master files

TEST(Schema, RoadMasterFileLinesAndScrambledBytes)
{
    const QStringList lines = RoadMasterLines(kCorpHeader, {{U(" 9999 "), U("その他\"道路\"公社")}});
    // Values are trimmed and quoted, inner double quotes become ~, and every line ends with a
    // comma.
    EXPECT_EQ(lines, (QStringList{U("\"CPCODE\",\"CPNAME\","), U("\"9999\",\"その他~道路~公社\",")}));
    // The plain file is the Shift-JIS lines, each ended by CRLF; the scrambled file passes each
    // line through ScrambleLine and keeps the CRLF ends.
    EXPECT_EQ(RoadMasterPlainFile(lines), SjisEncode(lines[0] + U("\r\n") + lines[1] + U("\r\n")));

    const QByteArray scrambled = RoadMasterScrambledFile(lines);
    EXPECT_TRUE(scrambled.startsWith(ScrambleLine("\"CPCODE\",\"CPNAME\",") + "\r\n"));
    EXPECT_EQ(scrambled.count('\n'), 2);
    EXPECT_EQ(RoadMasterReadScrambled(scrambled), lines);
    // LF-only line ends and a last line without one read the same.
    QByteArray lf = scrambled;
    lf.replace("\r\n", "\n");
    lf.chop(1);
    EXPECT_EQ(RoadMasterReadScrambled(lf), lines);
    // Empty input yields no lines.
    EXPECT_TRUE(RoadMasterReadScrambled(QByteArray()).isEmpty());
}

TEST(Schema, OnlyTheTableWithAFileIsReloaded)
{
    Env e{TestDb::Current};
    e.fillRoadMasters();
    e.writeOrg(e.exeDir, U("ICMAS.ORG"), kIcHeader, {{U("I2"), U("東京"), U("R9")}, {U("I3"), U("横浜"), U("R9")}});
    // Only ICMAS has a file, so only its rows are replaced. The file becomes ICMAS.ORG_FIN, and
    // one result is reported with loaded set and 2 rows.
    e.dm.UpgradeDatabase();
    EXPECT_EQ(e.rows(U("select ICCODE, ICNAME, ICROAD from ICMAS order by ICCODE")),
              (QStringList{U("I2|東京|R9"), U("I3|横浜|R9")}));
    EXPECT_EQ(e.count(U("select count(*) from ROADMAS")), 1);
    EXPECT_EQ(e.count(U("select count(*) from CORPMAS")), 1);
    EXPECT_FALSE(QFile::exists(e.exeDir + U("/ICMAS.ORG")));
    EXPECT_TRUE(QFile::exists(e.exeDir + U("/ICMAS.ORG_FIN")));
    ASSERT_EQ(e.dm.RoadMasterResults().size(), 1);
    EXPECT_TRUE(e.dm.RoadMasterResults()[0].loaded);
    EXPECT_EQ(e.dm.RoadMasterResults()[0].rows, 2);
}

TEST(Schema, DataFolderCopyComesFirstThenTheExecutablesCopy)
{
    Env e{TestDb::Current};
    e.fillRoadMasters();
    e.writeOrg(e.dataDir, U("CORPMAS.ORG"), kCorpHeader, {{U("D1"), U("データ側")}});
    e.writeOrg(e.exeDir, U("CORPMAS.ORG"), kCorpHeader, {{U("X1"), U("実行側")}});
    writeFile(e.dataDir + U("/CORPMAS.ORG_FIN"), "older");

    // Only one file per table is loaded at each start. The data-folder copy wins and overwrites
    // its older _FIN, while the program-folder copy waits for the next start, which loads it and
    // leaves ICMAS alone.
    e.dm.UpgradeDatabase();
    EXPECT_EQ(e.rows(U("select CPCODE from CORPMAS")), QStringList{U("D1")});
    EXPECT_FALSE(QFile::exists(e.dataDir + U("/CORPMAS.ORG")));
    EXPECT_NE(readFile(e.dataDir + U("/CORPMAS.ORG_FIN")), QByteArray("older"));
    EXPECT_TRUE(QFile::exists(e.exeDir + U("/CORPMAS.ORG")));

    e.dm.UpgradeDatabase();
    EXPECT_EQ(e.rows(U("select CPCODE from CORPMAS")), QStringList{U("X1")});
    EXPECT_TRUE(QFile::exists(e.exeDir + U("/CORPMAS.ORG_FIN")));
    EXPECT_EQ(e.count(U("select count(*) from ICMAS")), 1);
}

TEST(Schema, RoadMasterFileContents)
{
    struct Case {
        const char* name;
        QStringList lines; // plain lines of ICMAS.ORG
        QStringList want;  // ICMAS rows afterwards
    } cases[] = {
        {"header only empties the table", {U("\"ICCODE\",\"ICNAME\",\"ICROAD\",")}, {}},
        {"a column without a name is skipped",
         {U("\"ICCODE\",\"\",\"ICROAD\","), U("\"I5\",\"無視\",\"R5\",")},
         {U("I5|<null>|R5")}},
        {"a blank value is NULL, also after a filled one",
         {U("\"ICCODE\",\"ICNAME\",\"ICROAD\","), U("\"I6\",\"甲\",\"A01\","), U("\"I7\",\"乙\",\" \","),
          U("\"I8\",\"丙\",")},
         {U("I6|甲|A01"), U("I7|乙|<null>"), U("I8|丙|<null>")}},
        {"header names in any case, in any order",
         {U("\"icroad\",\"IcCode\","), U("\"R1\",\"I9\",")},
         {U("I9|<null>|R1")}},
    };
    // Header names match table columns without regard to case or order. A column with an empty
    // name is dropped with its values, a value blank after trimming or missing at the line's end
    // is stored as NULL, and a header with no rows empties the table.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Env e{TestDb::Current};
        e.fillRoadMasters();
        writeFile(e.dataDir + U("/ICMAS.ORG"), RoadMasterScrambledFile(c.lines));
        e.dm.UpgradeDatabase();
        EXPECT_EQ(e.rows(U("select ICCODE, ICNAME, ICROAD from ICMAS order by ICCODE")), c.want);
        EXPECT_TRUE(QFile::exists(e.dataDir + U("/ICMAS.ORG_FIN")));
        EXPECT_FALSE(QFile::exists(e.dataDir + U("/ICMAS.ORG")));
    }
}

TEST(Schema, RoadMasterFileNamesIgnoreLetterCase)
{
    Env e;
    // The lower-case name is found, and the _FIN name keeps the base name as written:
    // icmas.ORG_FIN.
    e.writeOrg(e.dataDir, U("icmas.org"), kIcHeader, {{U("I1"), U("名"), U("R1")}});
    e.dm.UpgradeDatabase();
    EXPECT_EQ(e.count(U("select count(*) from ICMAS")), 1);
    EXPECT_TRUE(QFile::exists(e.dataDir + U("/icmas.ORG_FIN")));
    EXPECT_FALSE(QFile::exists(e.dataDir + U("/icmas.org")));
}

TEST(Schema, BadRoadMasterFileKeepsItsTableAndStaysForTheNextStart)
{
    struct Case {
        const char* name;
        QByteArray icmasFile;
    } cases[] = {
        {"unknown column", RoadMasterScrambledFile(RoadMasterLines({U("ICCODE"), U("NOSUCH")}, {{U("I1"), U("x")}}))},
        {"statement text in a column name",
         RoadMasterScrambledFile({U("\"ICNAME) values ('X') --'\","), U("\"I2\",")})},
        {"a column twice", RoadMasterScrambledFile(RoadMasterLines({U("ICCODE"), U("iccode")}, {{U("I1"), U("I2")}}))},
        {"no column name", RoadMasterScrambledFile({U("\"\",\" \",")})},
        {"value too long for its column, after good rows",
         RoadMasterScrambledFile(RoadMasterLines(kIcHeader, {{U("I2"), U("ok"), U("R2")},
                                                             {QString(11, QLatin1Char('9')), U("x"), U("R2")}}))},
    };
    // Each bad ICMAS.ORG leaves ICMAS as it was, even when good rows came before the failing one,
    // and the file stays for the next start. The CORPMAS file beside it still loads, and results
    // list CORPMAS before ICMAS, with an error text for ICMAS.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Env e{TestDb::Current};
        e.fillRoadMasters();
        writeFile(e.dataDir + U("/ICMAS.ORG"), c.icmasFile);
        e.writeOrg(e.dataDir, U("CORPMAS.ORG"), kCorpHeader, {{U("C7"), U("新公社")}});
        e.dm.UpgradeDatabase();
        EXPECT_EQ(e.rows(U("select ICCODE, ICNAME, ICROAD from ICMAS")), QStringList{U("I1|旧IC|R1")});
        EXPECT_EQ(e.count(U("select count(*) from ROADMAS")), 1);
        EXPECT_TRUE(QFile::exists(e.dataDir + U("/ICMAS.ORG")));
        EXPECT_FALSE(QFile::exists(e.dataDir + U("/ICMAS.ORG_FIN")));
        // The other file goes on.
        EXPECT_EQ(e.rows(U("select CPCODE from CORPMAS")), QStringList{U("C7")});
        EXPECT_TRUE(QFile::exists(e.dataDir + U("/CORPMAS.ORG_FIN")));
        const auto& results = e.dm.RoadMasterResults();
        ASSERT_EQ(results.size(), 2);
        EXPECT_EQ(results[0].table, U("CORPMAS"));
        EXPECT_TRUE(results[0].loaded);
        EXPECT_EQ(results[1].table, U("ICMAS"));
        EXPECT_FALSE(results[1].loaded);
        EXPECT_FALSE(results[1].error.isEmpty());
    }
}

TEST(Schema, EmptyRoadMasterFileIsUsedUpAndChangesNothing)
{
    Env e{TestDb::Current};
    e.fillRoadMasters();
    // A zero-byte file is still renamed to _FIN and leaves ROADMAS with its one row.
    writeFile(e.exeDir + U("/ROADMAS.ORG"), QByteArray());
    e.dm.UpgradeDatabase();
    EXPECT_EQ(e.count(U("select count(*) from ROADMAS")), 1);
    EXPECT_TRUE(QFile::exists(e.exeDir + U("/ROADMAS.ORG_FIN")));
}

TEST(Schema, RoadMasterStepIsRecordedOnlyTheFirstTime)
{
    Env e;
    // The first fourteen steps are stamped and their tables created by hand, so the first run
    // reaches the road-master step and stamps it at the fixed time.
    e.markFirst(14);
    // Tables of the skipped steps, as an earlier start made them.
    e.exec(U("create table CORPMAS (CPCODE varchar(10), CPNAME varchar(50))"));
    e.exec(U("create table ROADMAS (RDCODE varchar(10), RDNAME varchar(50), RDCORP varchar(10))"));
    e.exec(U("create table ICMAS (ICCODE varchar(10), ICNAME varchar(50), ICROAD varchar(10))"));
    e.exec(U("create table ENTLIST (ETCCARD varchar(32), CARNO integer, GROUPID double precision)"));
    {
        Clock::Fixed first(QDateTime(QDate(2024, 1, 1), QTime(1, 2, 3)));
        e.dm.UpgradeDatabase();
    }
    EXPECT_EQ(e.modify(U("FIRST_INPORT_IC-ROAD-CORP")), U("2024/01/01 01:02:03"));
    e.writeOrg(e.exeDir, U("CORPMAS.ORG"), kCorpHeader, {{U("C1"), U("公社")}});
    {
        Clock::Fixed later(QDateTime(QDate(2024, 2, 2), QTime(1, 2, 3)));
        e.dm.UpgradeDatabase();
    }
    // The later run loads the new CORPMAS.ORG, giving one row, yet the stamp keeps its first time:
    // files are read at each start while the step is stamped once.
    EXPECT_EQ(e.count(U("select count(*) from CORPMAS")), 1);
    EXPECT_EQ(e.modify(U("FIRST_INPORT_IC-ROAD-CORP")), U("2024/01/01 01:02:03"));
}

// ---- discount-code names

TEST(DiscountNames, BuiltInNames)
{
    QTemporaryDir dir;
    // With no file in the folder, the 46 built-in lines are used; a short code such as 02 is not
    // read as 002, and blank codes give an empty string.
    DiscountNameList names(dir.path());
    const struct {
        const char* code;
        const char* name;
    } cases[] = {
        {"002", "深夜割引"},
        {"001", "ｱｸｱﾗｲﾝETC割引"},
        {"063", "休日昼間割引"},
        {"061", "伊勢湾岸道(みえ川越～飛島)割引"},
        {"更新あり", "通行料金の調整/修正等が発生"},
        {"999", ""},
        {"  ", ""},
        {"", ""},
        {"02", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(names.GetDiscountName(U(c.code)), U(c.name)) << c.code;

    // The built-in lines keep their code=name order; the test pins two neighbouring entries and
    // the last one.
    const QStringList& lines = DiscountNameList::BuiltInLines();
    ASSERT_EQ(lines.size(), 46);
    EXPECT_EQ(lines[23], U("098=特別区間割引"));
    EXPECT_EQ(lines[24], U("063=休日昼間割引"));
    EXPECT_EQ(lines.last(), U("更新あり=通行料金の調整/修正等が発生"));
    // Every built-in name survives a Windows-31J file unchanged.
    for (const QString& l : lines)
        EXPECT_EQ(SjisDecode(SjisEncode(l)), l);
}

TEST(DiscountNames, FileBesideTheProgramIsUsedAsItIs)
{
    QTemporaryDir dir;
    // The lower-case file name is found, and its entries replace the built-in list. Codes match
    // without regard to case, names keep their spaces, the first of two 002 lines wins, and a line
    // without = still counts as an entry but gives no name.
    writeFile(dir.path() + U("/etcbik.DAT"),
              SjisLinesToFile({U("abc= 名前 "), U("002=夜①"), U("no separator"), U("002=second")}));
    DiscountNameList names(dir.path());
    EXPECT_EQ(names.GetDiscountName(U("ABC")), U(" 名前 "));
    EXPECT_EQ(names.GetDiscountName(U("002")), U("夜①"));
    EXPECT_EQ(names.GetDiscountName(U("003")), U("")); // not taken from the built-in list
    EXPECT_EQ(names.GetDiscountName(U("no separator")), U(""));
    EXPECT_EQ(names.Entries().size(), 4);
}

TEST(DiscountNames, EmptyFileSelectsTheBuiltInNames)
{
    QTemporaryDir dir;
    // A zero-byte file counts as absent, so the 46 built-in names apply.
    writeFile(dir.path() + U("/ETCBIK.dat"), QByteArray());
    DiscountNameList names(dir.path());
    EXPECT_EQ(names.GetDiscountName(U("004")), U("通勤割引"));
    EXPECT_EQ(names.Entries().size(), 46);
}

TEST(DiscountNames, LoadedOnceOnFirstUse)
{
    QTemporaryDir dir;
    DiscountNameList names(dir.path());
    // Nothing loads until the first lookup, which caches the list; a file written later takes
    // effect only after an explicit LoadDiscountNames.
    EXPECT_TRUE(names.IsEmpty());
    EXPECT_EQ(names.GetDiscountName(U("002")), U("深夜割引"));
    writeFile(dir.path() + U("/ETCBIK.dat"), SjisLinesToFile({U("002=changed")}));
    EXPECT_EQ(names.GetDiscountName(U("002")), U("深夜割引"));
    names.LoadDiscountNames();
    EXPECT_EQ(names.GetDiscountName(U("002")), U("changed"));
}
