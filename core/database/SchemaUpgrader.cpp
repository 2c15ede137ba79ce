/*
 * Brings the local database to its current layout through an ordered list of named steps, each run
 * at most once and recorded by a timestamp in the settings::kModify section of the settings in the
 * data folder. UpgradeDatabase walks SchemaStepNames, skips recorded steps and hands the rest to
 * RunStep. RunStep maps a name to its position and calls either TableStep with a fixed TableDef or
 * one of the column, index and clean-up methods. A step is recorded only after it returns, so one
 * that throws runs again at the next start. The road-master step is the exception: it looks for
 * ".ORG" files on every run, reloads each table that has one, and keeps a result per file in
 * roadResults_.
 */
#include "core/database/SchemaUpgrader.h"

#include "core/base/Clock.h"
#include "core/database/Database.h"
#include "core/files/FileLookup.h"
#include "core/masters/DiscountNames.h"
#include "core/masters/RoadMasterFile.h"
#include "core/settings/Ini.h"
#include "core/settings/SettingsKeys.h"
#include "core/text/CsvUtil.h"
#include "core/text/Sjis.h"
#include "core/text/Strings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <functional>

namespace {

const QString kUsehist = QStringLiteral("USEHIST");
const QString kEntlist = QStringLiteral("ENTLIST");
// The road-master step's name; UpgradeDatabase runs it on every start instead of passing it to
// RunStep, and LoadRoadMasters records it itself.
const QString kRoadStep = QStringLiteral("FIRST_INPORT_IC-ROAD-CORP");
// NOTEJ is varchar(32); a name from ETCBIK.dat may be longer.
constexpr int kNoteJBytes = 32;

// The empty text as a value, never bound as NULL.
QString emptyText()
{
    return QStringLiteral("");
}

// Turns a null QString into the empty text, so a missing value is written as '' rather than NULL;
// a non-null string passes unchanged.
QString notNull(const QString& s)
{
    return s.isNull() ? emptyText() : s;
}

QVariant nullText()
{
    // A QVariant typed as QString but holding no value, so the bound parameter is a NULL of text
    // type; LoadRoadMaster binds it for blank cells.
    return QVariant(QMetaType::fromType<QString>());
}

} // namespace

// One table that TableStep creates: its name as GetUserTableNames reports it, the create
// statement, and the index statements run after it in order.
struct SchemaUpgrader::TableDef {
    QString name;
    QString create;
    QStringList indexes;
};

// discountNames_ is kept as a reference, so the list must outlive this object; FillNoteNames reads
// it.
SchemaUpgrader::SchemaUpgrader(QSqlDatabase db, QString dataFolder, QString exeFolder, QString productCode,
                   DiscountNameList& discountNames)
    : db_(std::move(db))
    , dataFolder_(std::move(dataFolder))
    , exeFolder_(std::move(exeFolder))
    , productCode_(std::move(productCode))
    , discountNames_(discountNames)
{
}

// RunStep numbers the steps by their position here plus one, so inserting or moving a name changes
// which method each name runs; a new step belongs at the end with a matching case.
const QStringList& SchemaUpgrader::SchemaStepNames()
{
    static const QStringList names{
        QStringLiteral("CREATE_ENTLIST"),
        QStringLiteral("CREATE_ENTGRUP"),
        QStringLiteral("CREATE_ENTINIF"),
        QStringLiteral("ADD_USEHIST_UMONTH"),
        QStringLiteral("ADD_USEHIST_NOTEJNDATENTIMENMONTHPRICEBPRICEW"),
        QStringLiteral("CHG_USEHIST_ETCCARD32"),
        QStringLiteral("CREATE_ENTDRVE"),
        QStringLiteral("ADD_ENTLIST_DRVERID"),
        QStringLiteral("ADD_USEHIST_DRIVERFLG12345"),
        QStringLiteral("ADD_ENTLIST_NOTE"),
        QStringLiteral("CREATE_ICMAS"),
        QStringLiteral("CREATE_ROADMAS"),
        QStringLiteral("CREATE_CORPMAS"),
        QStringLiteral("ADD_USEHIST_ROAD"),
        kRoadStep,
        QStringLiteral("ADD_USEHISTINDEXG"),
        QStringLiteral("CREATE_ORICMAS"),
        QStringLiteral("CREATE_EIDLIST"),
        QStringLiteral("MAINTENANCE_20220310"),
    };
    return names;
}

bool SchemaUpgrader::IsSchemaStepDone(const QString& stepName) const
{
    // A step counts as done when its key holds any non-empty text; a missing key reads as the null
    // default and so as not done.
    return !IniReadString(settings::kModify, stepName, QString(), dataFolder_).isEmpty();
}

void SchemaUpgrader::MarkSchemaStepDone(const QString& stepName) const
{
    // The value is only the time of recording; IsSchemaStepDone looks at nothing but whether it is
    // empty.
    IniWriteString(settings::kModify, stepName, Clock::Now().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss")),
                   dataFolder_);
}

QStringList SchemaUpgrader::GetUserTableNames() const
{
    if (!db_.isOpen())
        return {};
    return DbUserTableNames(db_);
}

void SchemaUpgrader::UpgradeDatabase()
{
    if (!db_.isOpen())
        return;
    // Results from an earlier call are dropped, so RoadMasterResults reflects only this run.
    roadResults_.clear();
    for (const QString& name : SchemaStepNames()) {
        if (name == kRoadStep) {
            // Looks for distribution files at every start; records itself.
            LoadRoadMasters();
            continue;
        }
        if (IsSchemaStepDone(name))
            continue;
        // If RunStep throws, the loop stops before MarkSchemaStepDone: the step stays unrecorded
        // and no later step runs, so the chain resumes at that step on the next start.
        RunStep(name);
        MarkSchemaStepDone(name);
    }
}

void SchemaUpgrader::RunStep(const QString& name)
{
    static const TableDef entlist{kEntlist,
        QStringLiteral("create table ENTLIST (ETCCARD varchar(32), CARNO integer, GROUPID double precision)"),
        {QStringLiteral("create index ENTLISTINDEX1 on ENTLIST (ETCCARD, CARNO)"),
         QStringLiteral("create index ENTLISTINDEX2 on ENTLIST (CARNO, ETCCARD)"),
         QStringLiteral("create index ENTLISTINDEX3 on ENTLIST (GROUPID, ETCCARD, CARNO)"),
         QStringLiteral("create index ENTLISTINDEX4 on ENTLIST (GROUPID, CARNO, ETCCARD)")}};
    static const TableDef entgrup{QStringLiteral("ENTGRUP"),
        QStringLiteral("create table ENTGRUP (GROUPCD double precision, GROUPNM varchar(40))"),
        {QStringLiteral("create index ENTGRUPINDEX1 on ENTGRUP (GROUPCD)")}};
    static const TableDef entinif{QStringLiteral("ENTINIF"),
        QStringLiteral("create table ENTINIF (INI_TYPE VARCHAR(20),INI_DATA BLOB SUB_TYPE 0 SEGMENT SIZE 80)"),
        {}};
    static const TableDef entdrve{QStringLiteral("ENTDRVE"),
        QStringLiteral("create table ENTDRVE (DRVERCD double precision, DRVERNM varchar(40))"),
        {QStringLiteral("create index ENTDRVEINDEX1 on ENTDRVE (DRVERCD)")}};
    static const TableDef icmas{QStringLiteral("ICMAS"),
        QStringLiteral("create table ICMAS (ICCODE varchar(10), ICNAME varchar(50), ICROAD varchar(10))"),
        {QStringLiteral("create index ICMASINDEX1 on ICMAS (ICCODE)"),
         QStringLiteral("create index ICMASINDEX2 on ICMAS (ICNAME, ICCODE)"),
         QStringLiteral("create index ICMASINDEX3 on ICMAS (ICROAD, ICCODE)")}};
    static const TableDef roadmas{QStringLiteral("ROADMAS"),
        QStringLiteral("create table ROADMAS (RDCODE varchar(10), RDNAME varchar(50), RDCORP varchar(10))"),
        {QStringLiteral("create index RDMASINDEX1 on ROADMAS (RDCODE)"),
         QStringLiteral("create index RDMASINDEX2 on ROADMAS (RDCORP, RDCODE)")}};
    static const TableDef corpmas{QStringLiteral("CORPMAS"),
        QStringLiteral("create table CORPMAS (CPCODE varchar(10), CPNAME varchar(50))"),
        {QStringLiteral("create index CPMASINDEX1 on CORPMAS (CPCODE)")}};
    static const TableDef oricmas{QStringLiteral("ORICMAS"),
        QStringLiteral("create table ORICMAS (OICODE varchar(10), OINAME varchar(50), OIROAD varchar(10))"),
        {QStringLiteral("create index ORICMASINDEX1 on ORICMAS (OICODE)"),
         QStringLiteral("create index ORICMASINDEX2 on ORICMAS (OINAME, OICODE)"),
         QStringLiteral("create index ORICMASINDEX3 on ORICMAS (OIROAD, OICODE)")}};
    static const TableDef eidlist{QStringLiteral("EIDLIST"),
        QStringLiteral("create table EIDLIST (IDEDT integer,IDETM varchar(8),IDUID varchar(32),IDUPW varchar(32),IDNOT varchar(40))"),
        {QStringLiteral("create index EIDLISTINDEX1 on EIDLIST (IDEDT, IDETM, IDUID)"),
         QStringLiteral("create index EIDLISTINDEX2 on EIDLIST (IDUID)")}};

    // Position plus one; a name not in the list gives indexOf -1, step 0, and falls to default.
    // Step 15, the road-master step, has no case because UpgradeDatabase never passes it here.
    const int step = int(SchemaStepNames().indexOf(name)) + 1;
    switch (step) {
    case 1: TableStep(entlist); break;
    case 2: TableStep(entgrup); break;
    case 3: TableStep(entinif); break;
    case 4: AddUmonth(); break;
    case 5: AddNoteColumns(); break;
    case 6: WidenEtcCard(); break;
    case 7: TableStep(entdrve); break;
    case 8: AddDriverId(); break;
    case 9: AddFlags(); break;
    case 10: AddEntListNote(); break;
    case 11: TableStep(icmas); break;
    case 12: TableStep(roadmas); break;
    case 13: TableStep(corpmas); break;
    case 14: AddRoadColumns(); break;
    case 16: AddGdattimIndex(); break;
    case 17: TableStep(oricmas); break;
    case 18: TableStep(eidlist); break;
    case 19: RemoveShortCards(); break;
    default: break;
    }
}

// ---- helpers

bool SchemaUpgrader::ColumnExists(const QString& table, const QString& column) const
{
    // Case is ignored, so "umonth" and "UMONTH" both match.
    return DbColumnNames(db_, table).contains(column, Qt::CaseInsensitive);
}

bool SchemaUpgrader::IndexExists(const QString& index) const
{
    // Counts entries in the engine's index catalogue with exactly this name; any count above zero
    // means the index exists.
    return DbScalar(db_, QStringLiteral("select count(*) from RDB$INDICES where RDB$INDEX_NAME=:N"),
                    {{QStringLiteral("N"), index}})
               .toInt()
        > 0;
}

void SchemaUpgrader::ExecIgnoringFailure(const QString& sql)
{
    // Only DbError is swallowed; any other exception still leaves the step.
    try {
        DbExec(db_, sql);
    } catch (const DbError&) {
        // Expected when the object is already there (or, for a drop, not).
    }
}

bool SchemaUpgrader::AddUsehistColumn(const QString& column, const QString& type)
{
    // Returns false without touching the table when the column is already there, which lets a
    // rerun of a partly done step pass over it.
    if (ColumnExists(kUsehist, column))
        return false;
    DbExec(db_, QStringLiteral("alter table USEHIST add %1 %2").arg(column, type));
    return true;
}

void SchemaUpgrader::FillUsehistColumn(const QString& column, const QString& type)
{
    // Numeric columns start at 0, one-character flags at the empty text, and NOTEJ at the discount
    // names of the rows' NOTE codes; each fill touches only rows still NULL, so repeating it is
    // harmless.
    if (type == QLatin1String("integer") || type == QLatin1String("double precision")) {
        DbExec(db_, QStringLiteral("update USEHIST set %1=0 where %1 is null").arg(column));
    } else if (type == QLatin1String("varchar(1)")) {
        DbExec(db_, QStringLiteral("update USEHIST set %1=:VAL where %1 is null").arg(column),
               {{QStringLiteral("VAL"), emptyText()}});
    } else if (column == QLatin1String("NOTEJ")) {
        FillNoteNames();
    }
    // Other columns start without a value.
}

void SchemaUpgrader::FillNoteNames()
{
    // Older rows hold a discount code in NOTE; its name goes into NOTEJ.
    QStringList notes;
    {
        // Distinct NOTE values of rows not yet named are read in full before any update, because
        // the query ends with this block.
        QSqlQuery q = DbExec(db_, QStringLiteral("select NOTE from USEHIST where NOTEJ is null group by NOTE"));
        while (q.next())
            if (!q.value(0).isNull())
                notes << q.value(0).toString();
    }
    for (const QString& note : notes) {
        // The code is trimmed only for the lookup; the update below matches the stored, untrimmed
        // NOTE, so every row with that exact value gets the name.
        const QString code = TrimBoth(note);
        // Blank codes are skipped, so their rows keep NOTEJ NULL.
        if (code.isEmpty())
            continue;
        // Cut with StrLeftN to kNoteJBytes so the name fits NOTEJ.
        const QString name = StrLeftN(discountNames_.GetDiscountName(code), kNoteJBytes);
        // The "NOTEJ is null" condition means a rerun fills only the rows still left; a null name
        // is written as ''.
        DbExec(db_, QStringLiteral("update USEHIST set NOTEJ=:NOTEJ where NOTE=:NOTE and NOTEJ is null"),
               {{QStringLiteral("NOTEJ"), notNull(name)}, {QStringLiteral("NOTE"), note}});
    }
}

// ---- table steps

void SchemaUpgrader::TableStep(const TableDef& def)
{
    // An existing table ends the step at once, whatever indexes it has; the name must match the
    // engine's spelling exactly.
    if (GetUserTableNames().contains(def.name))
        return;
    // Outside the try: if the create fails nothing was made, so the DbError simply leaves the step
    // unrecorded.
    DbExec(db_, def.create);
    try {
        for (const QString& sql : def.indexes)
            DbExec(db_, sql);
        // Only ENTLIST is seeded at creation, from the card list file; calling it here ties the
        // import to the table being new.
        if (def.name == kEntlist)
            ImportCardList();
    } catch (...) {
        // The table is new and empty: drop it so that the step, run again at
        // the next start, makes it whole (and imports the card list then).
        ExecIgnoringFailure(QStringLiteral("drop table ") + def.name);
        // Rethrown so that UpgradeDatabase stops without recording the step.
        throw;
    }
}

void SchemaUpgrader::ImportCardList()
{
    // The file is named after the product code with a ".LIST" suffix and looked up in the program
    // folder with case ignored; without such a file the new table stays empty.
    const QString path = FindFileIgnoringCase(exeFolder_, productCode_ + QStringLiteral(".LIST"));
    if (path.isEmpty())
        return;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw TvError(QStringLiteral("%1 を読み込めません。").arg(QDir::toNativeSeparators(path)));
    const QStringList lines = SjisFileToLines(f.readAll());
    f.close();
    {
        // All inserts share one transaction: a failing insert leaves the table empty, and
        // TableStep then drops it.
        DbTransaction tx(db_);
        for (const QString& line : lines) {
            // A blank line carries no card.
            if (TrimBoth(line).isEmpty())
                continue;
            // Three commas are appended so that a line holding only a car number still has a
            // second field; "12" becomes "12,,,", giving car 12 and an empty card.
            const QStringList fields = CommaTextSplit(line + QStringLiteral(",,,"));
            bool ok = false;
            // A first field that is not a whole number, "A1" for example, stores car number 0;
            // GROUPID always starts at 0.
            int carNo = fields.value(0).toInt(&ok);
            if (!ok)
                carNo = 0;
            DbExec(db_,
                   QStringLiteral("insert into ENTLIST (ETCCARD,CARNO,GROUPID) values (:ETCCARD,:CARNO,:GROUPID)"),
                   {{QStringLiteral("ETCCARD"), notNull(fields.value(1))},
                    {QStringLiteral("CARNO"), carNo},
                    {QStringLiteral("GROUPID"), 0}});
        }
        tx.commit();
    }
    const QFileInfo fi(path);
    // X.LIST becomes X.LIST_OLD in the same folder; any earlier file of that name is removed
    // first.
    const QString old = fi.path() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".LIST_OLD");
    QFile::remove(old);
    QFile::copy(path, old);
    // The original is removed only when the copy exists, so a failed copy leaves the list file in
    // place.
    if (QFile::exists(old))
        QFile::remove(path);
}

// ---- column steps

void SchemaUpgrader::AddUmonth()
{
    if (!ColumnExists(kUsehist, QStringLiteral("UMONTH")))
        DbExec(db_, QStringLiteral("alter table USEHIST add UMONTH integer"));
    // Runs over every row, not only new ones: UDATE/100 drops the last two digits, turning a
    // yyyymmdd value (the form PurgeBoundary compares UDATE with) into yyyymm.
    DbExec(db_, QStringLiteral("update USEHIST set UMONTH=UDATE/100"));
}

void SchemaUpgrader::AddNoteColumns()
{
    // Added in this order, each followed by the fill that FillUsehistColumn picks by type or name;
    // NTIME, the only varchar(5), stays NULL.
    static const QList<QPair<QString, QString>> columns{
        {QStringLiteral("NOTEJ"), QStringLiteral("varchar(32)")},
        {QStringLiteral("NDATE"), QStringLiteral("integer")},
        {QStringLiteral("NTIME"), QStringLiteral("varchar(5)")},
        {QStringLiteral("NMONTH"), QStringLiteral("integer")},
        {QStringLiteral("PRICEB"), QStringLiteral("integer")},
        {QStringLiteral("PRICEW"), QStringLiteral("integer")},
    };
    for (const auto& [column, type] : columns) {
        AddUsehistColumn(column, type);
        FillUsehistColumn(column, type);
    }
}

void SchemaUpgrader::WidenEtcCard()
{
    // Only a column shorter than 32 is altered, so a wider definition is never narrowed.
    if (DbColumnLength(db_, kUsehist, QStringLiteral("ETCCARD")) < 32)
        DbExec(db_, QStringLiteral("alter table USEHIST alter column ETCCARD type varchar(32)"));
}

void SchemaUpgrader::AddDriverId()
{
    if (!ColumnExists(kEntlist, QStringLiteral("DRVERID")))
        DbExec(db_, QStringLiteral("alter table ENTLIST add DRVERID double precision"));
    // Existing cards get driver 0; this runs even when the column was already there, so an earlier
    // run that stopped short is finished.
    DbExec(db_, QStringLiteral("update ENTLIST set DRVERID=0 where DRVERID is null"));
    // Each index is checked by name first, so a rerun after a partial step creates only the
    // missing ones.
    if (!IndexExists(QStringLiteral("ENTLISTINDEX5")))
        DbExec(db_, QStringLiteral("create index ENTLISTINDEX5 on ENTLIST (DRVERID, ETCCARD, CARNO)"));
    if (!IndexExists(QStringLiteral("ENTLISTINDEX6")))
        DbExec(db_, QStringLiteral("create index ENTLISTINDEX6 on ENTLIST (DRVERID, CARNO, ETCCARD)"));
}

void SchemaUpgrader::AddFlags()
{
    // Rows of a database that gets all five flags at once start as
    // allocated (FLAG1 "1"). FLAG1's own fill waits until the end of the
    // step, so a FLAG1 that exists but still holds NULLs was added by an
    // earlier run of this step that stopped short; flags come in order, so
    // that run found none of the five, and the rule applies as if it had
    // finished. A FLAG1 that is already filled keeps its values.
    const QString flag1 = QStringLiteral("FLAG1");
    // Both facts are read before any column is added, since adding FLAG1 below would hide them.
    const bool flag1Existed = ColumnExists(kUsehist, flag1);
    const bool flag1Unfilled = flag1Existed
        && DbScalar(db_, QStringLiteral("select count(*) from USEHIST where FLAG1 is null")).toInt() > 0;

    const QString driverType = QStringLiteral("double precision");
    AddUsehistColumn(QStringLiteral("DRIVER"), driverType);
    FillUsehistColumn(QStringLiteral("DRIVER"), driverType);

    const QString flagType = QStringLiteral("varchar(1)");
    QString added;
    for (int i = 1; i <= 5; ++i) {
        const QString column = QStringLiteral("FLAG%1").arg(i);
        // added collects the digit of each flag created now: all five new gives "12345", while a
        // table that already had FLAG1 and FLAG2 gives "345".
        if (AddUsehistColumn(column, flagType))
            added += column.right(1);
        // FLAG2 to FLAG5 are filled at once; FLAG1 waits for the update below.
        if (column != flag1)
            FillUsehistColumn(column, flagType);
    }
    // When FLAG1 was there before, its NULLs alone decide; otherwise only a full "12345" counts.
    // Those rows get "1", all others ''.
    const bool allFlagsNew = flag1Existed ? flag1Unfilled : added == QLatin1String("12345");
    DbExec(db_, QStringLiteral("update USEHIST set FLAG1=:VAL where FLAG1 is null"),
           {{QStringLiteral("VAL"), allFlagsNew ? QStringLiteral("1") : emptyText()}});
}

void SchemaUpgrader::AddEntListNote()
{
    if (!ColumnExists(kEntlist, QStringLiteral("NOTE")))
        DbExec(db_, QStringLiteral("alter table ENTLIST add NOTE varchar(32)"));
    // Filled with '' even when the column already existed, so that a rerun completes an earlier
    // partial one.
    DbExec(db_, QStringLiteral("update ENTLIST set NOTE=:NOTE where NOTE is null"),
           {{QStringLiteral("NOTE"), emptyText()}});
    if (!IndexExists(QStringLiteral("ENTLISTINDEX7")))
        ExecIgnoringFailure(QStringLiteral("create index ENTLISTINDEX7 on ENTLIST (NOTE)"));
}

void SchemaUpgrader::AddRoadColumns()
{
    // Road and company codes start without a value.
    AddUsehistColumn(QStringLiteral("ROADCD"), QStringLiteral("varchar(10)"));
    AddUsehistColumn(QStringLiteral("CORPCD"), QStringLiteral("varchar(10)"));
    // Index failures are ignored, as these indexes may already exist; ROADCD and CORPCD get no
    // fill.
    ExecIgnoringFailure(QStringLiteral("create index USEHISTINDEX5 on USEHIST (CARNO, UDATE, ETCCARD)"));
    ExecIgnoringFailure(QStringLiteral("create index USEHISTINDEX6 on USEHIST (ETCCARD, UDATE, CARNO)"));
}

void SchemaUpgrader::AddGdattimIndex()
{
    // Dropped first, with failure ignored when it is absent, so the create always makes a fresh
    // index; the create itself is not ignored.
    ExecIgnoringFailure(QStringLiteral("drop index USEHISTINDEXG"));
    DbExec(db_, QStringLiteral("create index USEHISTINDEXG on USEHIST (GDATTIM)"));
}

void SchemaUpgrader::RemoveShortCards()
{
    // Fetches from 4 March 2022 on stored cut card numbers; every row of
    // such a number goes, whatever its date.
    const QDateTime since(QDate(2022, 3, 4), QTime(0, 0));
    // Matching cards are gathered in full before any delete, because the query ends with its
    // block.
    QStringList cards;
    {
        QSqlQuery q = DbExec(db_,
            QStringLiteral("select ETCCARD from USEHIST where GDATTIM>=:GDATTIM group by ETCCARD"),
            {{QStringLiteral("GDATTIM"), since}});
        while (q.next()) {
            const QString card = q.value(0).toString();
            // A card of length 4 or less by StrByteLen counts as cut; a 16-character card does
            // not.
            if (StrByteLen(card) <= 4)
                cards << notNull(card);
        }
    }
    // When nothing is found, no transaction is opened.
    if (cards.isEmpty())
        return;
    // Both tables lose the card in one transaction, so a failure leaves the usage rows and the
    // card list in step.
    DbTransaction tx(db_);
    for (const QString& card : cards) {
        DbExec(db_, QStringLiteral("delete from USEHIST where ETCCARD=:ETCCARD"), {{QStringLiteral("ETCCARD"), card}});
        DbExec(db_, QStringLiteral("delete from ENTLIST where ETCCARD=:ETCCARD"), {{QStringLiteral("ETCCARD"), card}});
    }
    tx.commit();
}

// ---- road masters

void SchemaUpgrader::LoadRoadMasters()
{
    // Read before loading because the step is recorded only once; later starts still load files
    // but keep the first recorded time.
    const bool firstTime = !IsSchemaStepDone(kRoadStep);
    for (const QString& table : RoadMasterTables()) {
        const QString name = table + QStringLiteral(".ORG");
        // A copy in the data folder wins over one in the program folder; case is ignored in the
        // file name.
        QString path = FindFileIgnoringCase(dataFolder_, name);
        if (path.isEmpty())
            path = FindFileIgnoringCase(exeFolder_, name);
        // Only a table with a file of its own is reloaded; the others keep
        // their rows.
        if (!path.isEmpty())
            roadResults_ << LoadRoadMaster(table, path);
    }
    // Recorded whatever the loads returned; their errors are kept only in roadResults_.
    if (firstTime)
        MarkSchemaStepDone(kRoadStep);
}

// Each error returns early with loaded false and the file left in place, so it is tried again at
// the next start.
RoadMasterLoadResult SchemaUpgrader::LoadRoadMaster(const QString& table, const QString& path)
{
    RoadMasterLoadResult r;
    r.table = table;
    r.file = path;
    const QString shown = QDir::toNativeSeparators(path);

    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        r.error = QStringLiteral("%1 を読み込めません。").arg(shown);
        return r;
    }
    // RoadMasterReadScrambled turns the file's bytes into lines; the first line is the header of
    // column names.
    const QStringList lines = RoadMasterReadScrambled(f.readAll());
    f.close();

    if (!lines.isEmpty()) {
        // Names from the file never reach SQL: each must be a column of the
        // table, and the table's own spelling goes into the statement.
        QStringList realColumns;
        try {
            realColumns = DbColumnNames(db_, table);
        } catch (const DbError& e) {
            r.error = e.message();
            return r;
        }
        const QStringList header = CommaTextSplit(lines.first());
        QStringList columns, holders;
        QList<int> positions;
        // For header "RDCODE, ,rdname" on ROADMAS, position 1 is blank and skipped and "rdname"
        // matches RDNAME, so columns become RDCODE,RDNAME, holders :VAL0,:VAL2 and positions 0,2;
        // each holder keeps its header position so the data cells line up.
        for (int i = 0; i < header.size(); ++i) {
            const QString name = TrimBoth(header[i]);
            if (name.isEmpty())
                continue;
            qsizetype at = -1;
            for (qsizetype c = 0; c < realColumns.size() && at < 0; ++c)
                if (realColumns[c].compare(name, Qt::CaseInsensitive) == 0)
                    at = c;
            // An unknown name, or one repeated in any case, rejects the whole file before the
            // table is touched.
            if (at < 0) {
                r.error = QStringLiteral("%1: 列 %2 は %3 にありません。").arg(shown, name, table);
                return r;
            }
            if (columns.contains(realColumns[at])) {
                r.error = QStringLiteral("%1: 列 %2 が重複しています。").arg(shown, name);
                return r;
            }
            columns << realColumns[at];
            holders << QStringLiteral(":VAL%1").arg(i);
            positions << i;
        }
        // A header with no usable name also leaves the table as it was.
        if (columns.isEmpty()) {
            r.error = QStringLiteral("%1: 列名がありません。").arg(shown);
            return r;
        }
        const QString insert = QStringLiteral("insert into %1 (%2) values (%3)")
                                   .arg(table, columns.join(QLatin1Char(',')), holders.join(QLatin1Char(',')));
        int rows = 0;
        try {
            DbTransaction tx(db_);
            // The old rows are deleted in the same transaction as the inserts, so the table is
            // never left half replaced.
            DbExec(db_, QStringLiteral("delete from ") + table);
            for (qsizetype n = 1; n < lines.size(); ++n) {
                const QStringList values = CommaTextSplit(lines[n]);
                QVariantMap params;
                for (int i : positions) {
                    const QString v = values.value(i);
                    // A cell missing from a short line, or holding only spaces, is bound as NULL;
                    // other cells go in untrimmed.
                    params.insert(QStringLiteral("VAL%1").arg(i), TrimBoth(v).isEmpty() ? nullText() : QVariant(v));
                }
                DbExec(db_, insert, params);
                // rows counts the data lines after the header.
                ++rows;
            }
            tx.commit();
        } catch (const DbError& e) {
            // Rolled back: the table keeps its rows and the file stays for
            // the next start.
            r.error = QStringLiteral("%1: %2").arg(shown, e.message());
            return r;
        }
        r.rows = rows;
    }
    // A file without any line leaves its table as it is and is used up all
    // the same.
    r.loaded = true;

    const QFileInfo fi(path);
    const QString finName = fi.completeBaseName() + QStringLiteral(".ORG_FIN");
    // An earlier X.ORG_FIN, found with case ignored, is removed so the rename can take its name.
    const QString existing = FindFileIgnoringCase(fi.path(), finName);
    if (!existing.isEmpty())
        QFile::remove(existing);
    // When the rename fails the file is simply loaded again next time.
    QFile::rename(path, fi.path() + QLatin1Char('/') + finName);
    return r;
}
