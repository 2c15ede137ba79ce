/*
 * Holds the eight table datasets behind the main window, checks each row after it is posted, and
 * fills the window's range combo boxes and index-order choices from the database. The constructor
 * builds the datasets and hooks their afterPost callbacks. Open binds them to a connection, and
 * Attach binds them to the window's grids, navigators, combos and buttons; the window-bound
 * handlers do nothing while ui_ is still null. A posted row goes through check, which turns a
 * TvError into an error notice, and then into a per-table check that collapses repeated keys with
 * CollapseDuplicates. Import and DeleteAll act only on ENTLIST, ENTGRUP and ENTDRVE, then refresh
 * that dataset and reload the range lists that read it.
 */
#include "gui/main/MasterTables.h"

#include "core/database/Database.h"
#include "gui/main/MainWindowUi.h"
#include "gui/main/MainWindow.h"
#include "core/base/Clock.h"
#include "core/files/Shell.h"
#include "core/text/Sjis.h"
#include "gui/widgets/DataGrid.h"
#include "core/text/TextUtil.h"
#include "platform/Platform.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

namespace {

// Converts a UTF-8 literal to QString. Every message and label literal here goes through it, so
// the non-ASCII text keeps its characters.
QString T(const char* utf8) { return QString::fromUtf8(utf8); }

// Line break used inside notifier messages, which separate their lines with a carriage return
// rather than a newline.
const QString CR = QStringLiteral("\r");

// Shortest decimal text of a code (12, 12.5).
QString CodeText(double d)
{
    // FloatingPointShortest picks the fewest digits that still read back as the same double. So
    // 12.0 becomes "12" rather than "12.000000".
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

// A stored value as text: empty for NULL, numbers without needless digits.
QString ValueText(const QVariant& v)
{
    // A key absent from a row map gives an invalid QVariant, and a NULL column gives a null one;
    // both become empty text.
    if (!v.isValid() || v.isNull())
        return QString();
    // Doubles and floats are written with 15 significant digits in 'g' form, so 3.0 becomes "3"
    // and 0.1 stays "0.1" instead of showing binary noise. Other types use QVariant's own text
    // conversion.
    if (v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

// A missing or NULL value reads as 0.0, which the group and driver checks then reject as a zero
// code.
double Number(const QVariant& v)
{
    return v.isValid() && !v.isNull() ? v.toDouble() : 0.0;
}

// Builds the duplicate warning: the field name in brackets, then the code and the name each on an
// indented line, then a closing sentence, with the lines joined by CR.
QString Duplicated(const char* what, const QString& code, const QString& name)
{
    return T("登録済みの【") + T(what) + T("】が見つかりました。\r　") + code + CR + T("　") + name + CR + CR
        + T("重複登録は許可されません。");
}

// Warning for an empty required code, used by the company, road and toll-gate checks.
QString NotEntered(const char* what)
{
    return T("【") + T(what) + T("】が正しくありません。\r未入力は許可されません、入力し直して下さい。");
}

// Warning for a numeric code that is zero or missing, used by the group and driver checks.
QString NotZero(const char* what)
{
    return T("【") + T(what) + T("】が正しくありません。") + CR + QStringLiteral("\"0\"")
        + T("以外の値を入力し直して下さい。");
}

// Replaces every row of one key by one row with the posted values. The
// delete and the insert stand or fall together. True when the key had
// duplicates.
bool CollapseDuplicates(const QSqlDatabase& db, const QString& table, const QString& where,
                        const QVariantMap& key, const QString& columns, const QVariantMap& row)
{
    // Counting first means a key with one row, or none, leaves the table untouched: the function
    // returns false before any write.
    const int count = DbScalar(db, QStringLiteral("select count(*) from %1 where %2").arg(table, where), key).toInt();
    if (count <= 1)
        return false;
    // Each column name becomes a named placeholder, so "CPCODE,CPNAME" gives ":CPCODE,:CPNAME".
    // The row map must therefore hold a value under every listed column.
    QStringList params;
    for (const QString& c : columns.split(QLatin1Char(',')))
        params << QLatin1Char(':') + c;
    DbTransaction t(db);
    // Every row of the key is removed, including the one just posted, and one row with the posted
    // values takes their place. For example, three rows with group code 5 become one.
    DbExec(db, QStringLiteral("delete from %1 where %2").arg(table, where), key);
    DbExec(db, QStringLiteral("insert into %1 (%2) values (%3)").arg(table, columns, params.join(QLatin1Char(','))),
           row);
    t.commit();
    return true;
}

// The two SQL texts for one range list. widthSql returns the largest code, whose digit count sets
// the padding. listSql returns the entries, with the code in column 0 and an optional name in
// column 1.
struct RangeSql {
    const char* widthSql; // empty: no padding
    const char* listSql;
};

// Only CAR, GRP and DRV are padded; UID, ETC and NOT have an empty widthSql and show their codes
// as stored. The ENTLIST queries group by the column, so each distinct value appears once.
RangeSql RangeQueries(MasterTables::RangeList which)
{
    using R = MasterTables::RangeList;
    switch (which) {
    case R::UID: return {"", "select IDUID,IDNOT from EIDLIST order by IDUID"};
    case R::CAR: return {"select max(CARNO) from ENTLIST", "select CARNO from ENTLIST group by CARNO order by CARNO"};
    case R::ETC: return {"", "select ETCCARD from ENTLIST group by ETCCARD order by ETCCARD"};
    case R::GRP: return {"select max(GROUPCD) from ENTGRUP", "select GROUPCD,GROUPNM from ENTGRUP order by GROUPCD"};
    case R::DRV: return {"select max(DRVERCD) from ENTDRVE", "select DRVERCD,DRVERNM from ENTDRVE order by DRVERCD"};
    case R::NOT: return {"", "select NOTE from ENTLIST group by NOTE order by NOTE"};
    }
    // A value outside the enum gives two empty texts.
    return {"", ""};
}

// Column titles of the delete-all backup.
QString BackupTitle(const QString& column)
{
    // Titles keyed by upper-case column name. DRVERID and DRVERCD share one title, as do GROUPID
    // and GROUPCD, so the list table and the driver and group tables back up under the same
    // headings.
    static const QHash<QString, const char*> titles = {
        {QStringLiteral("ETCCARD"), "ETCｶｰﾄﾞ№"},   {QStringLiteral("CARNO"), "車両番号"},
        {QStringLiteral("DRVERID"), "ﾄﾞﾗｲﾊﾞｰ№"},   {QStringLiteral("DRVERCD"), "ﾄﾞﾗｲﾊﾞｰ№"},
        {QStringLiteral("GROUPID"), "ｸﾞﾙｰﾌﾟ識別№"}, {QStringLiteral("GROUPCD"), "ｸﾞﾙｰﾌﾟ識別№"},
        {QStringLiteral("GROUPNM"), "ｸﾞﾙｰﾌﾟ識別名称"}, {QStringLiteral("DRVERNM"), "ﾄﾞﾗｲﾊﾞｰ名称"},
    };
    // The column name is upper-cased first, so the lookup ignores case. An unknown column gives an
    // empty title, and writeBackup leaves it out of the title row.
    const auto it = titles.constFind(column.toUpper());
    return it == titles.constEnd() ? QString() : T(it.value());
}

} // namespace

// ---- datasets ------------------------------------------------------------------

MasterTables::MasterTables(QObject* parent) : QObject(parent)
{
    using F = DbField;
    // The driver and group datasets are built before ENTLIST because its lookup fields refer to
    // them. CORPMAS is built before ROADMAS, and ROADMAS before ICMAS and ORICMAS, for the same
    // reason. The last argument is the sort order; an empty one sets none.
    Tbl_ENTDRVE = make(QStringLiteral("ENTDRVE"),
                       {F::Column(QStringLiteral("DRVERCD"), T("ﾄﾞﾗｲﾊﾞｰ№")),
                        F::Column(QStringLiteral("DRVERNM"), T("名称"))},
                       QStringLiteral("DRVERCD"));
    Tbl_ENTGRUP = make(QStringLiteral("ENTGRUP"),
                       {F::Column(QStringLiteral("GROUPCD"), T("ｸﾞﾙｰﾌﾟ№")),
                        F::Column(QStringLiteral("GROUPNM"), T("名称"))},
                       QStringLiteral("GROUPCD"));
    // The driver and group names are lookup fields, keyed by DRVERID into Tbl_ENTDRVE and by
    // GROUPID into Tbl_ENTGRUP. The numeric ids are stored as Float, matching the double codes
    // checked in the driver and group after-post methods.
    Tbl_ENTLIST = make(QStringLiteral("ENTLIST"),
                       {F::Column(QStringLiteral("ETCCARD"), T("ETCｶｰﾄﾞ№"), 21, F::Text, 32),
                        F::Column(QStringLiteral("CARNO"), T("車両№"), 6, F::Integer),
                        F::Column(QStringLiteral("DRVERID"), T("ﾄﾞﾗｲﾊﾞｰ№"), 8, F::Float),
                        F::Lookup(QStringLiteral("DRVERNM"), T("ﾄﾞﾗｲﾊﾞｰ名称"), 12, QStringLiteral("DRVERID"),
                                  Tbl_ENTDRVE, QStringLiteral("DRVERCD"), QStringLiteral("DRVERNM"), 20),
                        F::Column(QStringLiteral("GROUPID"), T("ｸﾞﾙｰﾌﾟ№"), 8, F::Float),
                        F::Lookup(QStringLiteral("GROUPNM"), T("ｸﾞﾙｰﾌﾟ名称"), 12, QStringLiteral("GROUPID"),
                                  Tbl_ENTGRUP, QStringLiteral("GROUPCD"), QStringLiteral("GROUPNM"), 20),
                        F::Column(QStringLiteral("NOTE"), QStringLiteral("(NOTE)"), 12, F::Text, 32)},
                       QString());
    // IDEDT and IDETM are hidden from the grid; Tbl_EIDLISTAfterPost fills them with the date and
    // time the ID was first stored.
    Tbl_EIDLIST = make(QStringLiteral("EIDLIST"),
                       {F::Column(QStringLiteral("IDUID"), T("ﾕｰｻﾞｰID"), 14, F::Text, 12),
                        F::Column(QStringLiteral("IDUPW"), T("ﾊﾟｽﾜｰﾄﾞ"), 14, F::Text, 12),
                        F::Column(QStringLiteral("IDNOT"), QStringLiteral("(NOTE)"), 40, F::Text, 40),
                        F::Hidden(QStringLiteral("IDEDT"), F::Integer),
                        F::Hidden(QStringLiteral("IDETM"), F::Text, 8)},
                       QString());
    Tbl_CORPMAS = make(QStringLiteral("CORPMAS"),
                       {F::Column(QStringLiteral("CPCODE"), T("会社ｺｰﾄﾞ")),
                        F::Column(QStringLiteral("CPNAME"), T("会社名称"))},
                       QStringLiteral("CPCODE"));
    Tbl_ROADMAS = make(QStringLiteral("ROADMAS"),
                       {F::Column(QStringLiteral("RDCODE"), T("道路ｺｰﾄﾞ"), 8, F::Text, 10),
                        F::Column(QStringLiteral("RDNAME"), T("道路名称"), 32, F::Text, 40),
                        F::Column(QStringLiteral("RDCORP"), T("会社ｺｰﾄﾞﾞ"), 8, F::Text, 10),
                        F::Lookup(QStringLiteral("CPNAME"), T("会社名称"), 32, QStringLiteral("RDCORP"),
                                  Tbl_CORPMAS, QStringLiteral("CPCODE"), QStringLiteral("CPNAME"), 40)},
                       QStringLiteral("RDCODE"));
    Tbl_ICMAS = make(QStringLiteral("ICMAS"),
                     {F::Column(QStringLiteral("ICCODE"), T("料金所ｺｰﾄﾞ"), 8, F::Text, 10),
                      F::Column(QStringLiteral("ICNAME"), T("料金所名称"), 32, F::Text, 40),
                      F::Column(QStringLiteral("ICROAD"), T("道路ｺｰﾄﾞ"), 8, F::Text, 10),
                      F::Lookup(QStringLiteral("RDNAME"), T("道路名称"), 32, QStringLiteral("ICROAD"),
                                Tbl_ROADMAS, QStringLiteral("RDCODE"), QStringLiteral("RDNAME"), 40)},
                     QStringLiteral("ICCODE"));
    // ORICMAS has no after-post check. Its hidden OICODE is the second column of its sort order.
    Tbl_ORICMAS = make(QStringLiteral("ORICMAS"),
                       {F::Column(QStringLiteral("OINAME"), T("料金所名称"), 32, F::Text, 40),
                        F::Column(QStringLiteral("OIROAD"), T("道路ｺｰﾄﾞ"), 8, F::Text, 10),
                        F::Lookup(QStringLiteral("RDNAME"), T("道路名称"), 32, QStringLiteral("OIROAD"),
                                  Tbl_ROADMAS, QStringLiteral("RDCODE"), QStringLiteral("RDNAME"), 40),
                        F::Hidden(QStringLiteral("OICODE"), F::Text)},
                       QStringLiteral("OIROAD,OICODE"));

    // Wraps each after-post method in check, so a TvError thrown while checking a posted row ends
    // as an error notice instead of leaving the dataset's post.
    auto hook = [this](DbDataset* ds, void (MasterTables::*fn)(const QVariantMap&)) {
        ds->afterPost = [this, fn](const QVariantMap& row) { check([this, fn, row] { (this->*fn)(row); }); };
    };
    // Seven of the eight datasets get a check; ORICMAS gets none.
    hook(Tbl_EIDLIST, &MasterTables::Tbl_EIDLISTAfterPost);
    hook(Tbl_ENTLIST, &MasterTables::Tbl_ENTLISTAfterPost);
    hook(Tbl_ENTGRUP, &MasterTables::Tbl_ENTGRUPAfterPost);
    hook(Tbl_ENTDRVE, &MasterTables::Tbl_ENTDRVEAfterPost);
    hook(Tbl_CORPMAS, &MasterTables::Tbl_CORPMASAfterPost);
    hook(Tbl_ROADMAS, &MasterTables::Tbl_ROADMASAfterPost);
    hook(Tbl_ICMAS, &MasterTables::Tbl_ICMASAfterPost);
    // Before any dataset enters edit mode, its own pending change is stored first through
    // applyPending.
    for (DbDataset* ds : Datasets())
        ds->beforeEdit = [ds] { ds->applyPending(); };
}

MasterTables::~MasterTables()
{
    // Those that look into others go first.
    QList<DbDataset*> all = Datasets();
    // Walking Datasets backwards deletes ORICMAS, ICMAS and ROADMAS before CORPMAS, and EIDLIST
    // and ENTLIST before ENTGRUP and ENTDRVE.
    for (auto it = all.crbegin(); it != all.crend(); ++it)
        delete *it;
}

// Each dataset is a child of this object and is named "Tbl_" plus its table, for example
// Tbl_ENTLIST.
DbDataset* MasterTables::make(const QString& table, const QList<DbField>& fields, const QString& order)
{
    auto* ds = new DbDataset(this);
    ds->setObjectName(QStringLiteral("Tbl_") + table);
    ds->setTableName(table);
    ds->setFields(fields);
    if (!order.isEmpty())
        ds->setIndexFieldNames(order); // closed: only remembered
    return ds;
}

// The fixed order used by Open, Close, ApplyPendingEdits and the beforeEdit hookup, and used in
// reverse by the destructor.
QList<DbDataset*> MasterTables::Datasets() const
{
    return {Tbl_ENTDRVE, Tbl_ENTGRUP, Tbl_ENTLIST, Tbl_EIDLIST, Tbl_CORPMAS, Tbl_ROADMAS, Tbl_ICMAS, Tbl_ORICMAS};
}

// Compares the table name ignoring case and surrounding spaces, so " entlist " finds Tbl_ENTLIST.
// An unknown name gives nullptr.
DbDataset* MasterTables::DatasetOf(const QString& table) const
{
    for (DbDataset* ds : Datasets())
        if (ds->tableName().compare(table.trimmed(), Qt::CaseInsensitive) == 0)
            return ds;
    return nullptr;
}

// Stores the connection used by the after-post checks and by the range and index queries, then
// opens each dataset in Datasets order. Nothing here catches a failure to open.
void MasterTables::Open(const QSqlDatabase& db, QWidget* window)
{
    db_ = db;
    window_ = window;
    for (DbDataset* ds : Datasets()) {
        ds->setDatabase(db);
        ds->open();
    }
}

// When a dataset refuses to close, its pending change is cancelled and it is closed again, so an
// unsaved edit is dropped rather than blocking the close. Every dataset is then detached from the
// connection, and db_ is cleared last.
void MasterTables::Close()
{
    for (DbDataset* ds : Datasets()) {
        if (!ds->close()) {
            ds->cancel();
            ds->close();
        }
        ds->setDatabase(QSqlDatabase());
    }
    db_ = QSqlDatabase();
}

bool MasterTables::ApplyPendingEdits()
{
    // applyPending is called before the && test, so every dataset is tried even after one has
    // failed. The result is true only when all of them succeeded.
    bool ok = true;
    for (DbDataset* ds : Datasets())
        ok = ds->applyPending() && ok;
    return ok;
}

// Only TvError is caught and shown as an error notice; any other exception passes through.
void MasterTables::check(const std::function<void()>& body)
{
    try {
        body();
    } catch (const TvError& e) {
        platform::notifier().error(e.message());
    }
}

// Saves the display labels, refreshes the dataset, then sets the saved labels again, so the column
// titles survive the reload. A null dataset is ignored.
void MasterTables::RefreshKeepLabels(DbDataset* dataset)
{
    if (!dataset)
        return;
    const QStringList labels = dataset->displayLabels();
    dataset->refresh();
    dataset->setDisplayLabels(labels);
}

// ---- after-post checks ------------------------------------------------------------

void MasterTables::Tbl_EIDLISTAfterPost(const QVariantMap& row)
{
    // The ID and the password must each be non-blank after trimming both ends. The first blank one
    // gets its warning and ends the check, with the stored row left as it is.
    auto& n = platform::notifier();
    const QString uid = ValueText(row.value(QStringLiteral("IDUID")));
    const QString pw = ValueText(row.value(QStringLiteral("IDUPW")));
    const QVariant note = row.value(QStringLiteral("IDNOT"));
    if (TrimBoth(uid).isEmpty()) {
        n.warning(T("【ﾕｰｻﾞｰID】が正しくありません。\r値を入力し直して下さい。"));
        return;
    }
    if (TrimBoth(pw).isEmpty()) {
        n.warning(T("【ﾊﾟｽﾜｰﾄﾞ】が正しくありません。\r値を入力し直して下さい。"));
        return;
    }
    // One timestamp serves both the collapsed row and the first-stored stamp. IDEDT holds the date
    // as an eight-digit yyyyMMdd integer, and IDETM holds hh:mm:ss text.
    const QDateTime now = Clock::Now();
    const QVariantMap key{{QStringLiteral("IDUID"), uid}};
    const QVariantMap values{{QStringLiteral("IDEDT"), now.date().toString(QStringLiteral("yyyyMMdd")).toInt()},
                             {QStringLiteral("IDETM"), now.time().toString(QStringLiteral("hh:mm:ss"))},
                             {QStringLiteral("IDUID"), uid},
                             {QStringLiteral("IDUPW"), pw},
                             {QStringLiteral("IDNOT"), note}};
    // When the ID occurs more than once, its rows become one that carries the new stamp and the
    // posted password and note. The grid is then refreshed and the user warned.
    if (CollapseDuplicates(db_, QStringLiteral("EIDLIST"), QStringLiteral("IDUID=:IDUID"), key,
                           QStringLiteral("IDEDT,IDETM,IDUID,IDUPW,IDNOT"), values)) {
        RefreshKeepLabels(Tbl_EIDLIST);
        n.warning(T("登録済みの【ﾕｰｻﾞｰID】が見つかりました。\r・") + uid + CR + CR + T("重複登録は許可されません。"));
        return;
    }
    // A login carries the date and time it was first stored.
    QVariant stored;
    {
        QSqlQuery q = DbExec(db_, QStringLiteral("select * from EIDLIST where IDUID=:IDUID"), key);
        // If the ID can no longer be found, nothing more is done.
        if (!q.next())
            return;
        stored = q.value(QStringLiteral("IDEDT"));
    }
    // Only a row whose IDEDT is NULL or 0 gets stamped, so later edits of the same ID keep the
    // first date and time.
    if (stored.isNull() || stored.toInt() == 0)
        DbExec(db_, QStringLiteral("update EIDLIST set IDEDT=:IDEDT,IDETM=:IDETM where IDUID=:IDUID"),
               {{QStringLiteral("IDEDT"), values.value(QStringLiteral("IDEDT"))},
                {QStringLiteral("IDETM"), values.value(QStringLiteral("IDETM"))},
                {QStringLiteral("IDUID"), uid}});
}

// Checks run in order: first the group, then the car number range, then duplicates of the card and
// car number pair. The first check that fails ends the method.
void MasterTables::Tbl_ENTLISTAfterPost(const QVariantMap& row)
{
    auto& n = platform::notifier();
    const QVariant group = row.value(QStringLiteral("GROUPID"));
    if (!group.isValid() || group.isNull()) {
        // A card without a group belongs to group 0; posting it again runs
        // this check for the row as it is then.
        if (Tbl_ENTLIST->setFieldValue(QStringLiteral("GROUPID"), 0.0) && Tbl_ENTLIST->post())
            RefreshKeepLabels(Tbl_ENTLIST);
        return;
    }
    const QVariant card = row.value(QStringLiteral("ETCCARD"));
    const QVariant carValue = row.value(QStringLiteral("CARNO"));
    // A NULL car number counts as 0, as does text that toInt cannot read, so both fail the 1 to
    // 9999 range.
    const int carNo = carValue.isNull() ? 0 : carValue.toInt();
    if (carNo < 1 || carNo > 9999) {
        n.warning(T("【車両番号】が正しくありません。") + CR + QStringLiteral("\"1\"") + T("～")
                  + QStringLiteral("\"9999\"") + T(" までの値を入力し直して下さい。"));
        return;
    }
    // The key is the pair, so one card may carry two car numbers; only a repeated pair is
    // collapsed. The surviving row keeps the posted group, driver and note.
    const QVariantMap key{{QStringLiteral("ETCCARD"), card}, {QStringLiteral("CARNO"), carNo}};
    const QVariantMap values{{QStringLiteral("ETCCARD"), card},
                             {QStringLiteral("CARNO"), carNo},
                             {QStringLiteral("GROUPID"), group},
                             {QStringLiteral("DRVERID"), row.value(QStringLiteral("DRVERID"))},
                             {QStringLiteral("NOTE"), row.value(QStringLiteral("NOTE"))}};
    if (CollapseDuplicates(db_, QStringLiteral("ENTLIST"), QStringLiteral("ETCCARD=:ETCCARD and CARNO=:CARNO"), key,
                           QStringLiteral("ETCCARD,CARNO,GROUPID,DRVERID,NOTE"), values)) {
        RefreshKeepLabels(Tbl_ENTLIST);
        n.warning(T("登録済みの【ETCｶｰﾄﾞ№】と【車両番号】が見つかりました。\r・") + ValueText(card) + CR + T("・")
                  + QString::number(carNo) + CR + CR + T("重複登録は許可されません。"));
    }
}

void MasterTables::Tbl_ENTGRUPAfterPost(const QVariantMap& row)
{
    // The code is handled as a double, so a missing or NULL code reads as 0 and is rejected.
    // CodeText shows the code in the warning as 5 rather than 5.0.
    const double code = Number(row.value(QStringLiteral("GROUPCD")));
    const QVariant name = row.value(QStringLiteral("GROUPNM"));
    if (code == 0) {
        platform::notifier().warning(NotZero("ｸﾞﾙｰﾌﾟ№"));
        return;
    }
    if (CollapseDuplicates(db_, QStringLiteral("ENTGRUP"), QStringLiteral("GROUPCD=:GROUPCD"),
                           {{QStringLiteral("GROUPCD"), code}}, QStringLiteral("GROUPCD,GROUPNM"),
                           {{QStringLiteral("GROUPCD"), code}, {QStringLiteral("GROUPNM"), name}})) {
        RefreshKeepLabels(Tbl_ENTGRUP);
        platform::notifier().warning(Duplicated("ｸﾞﾙｰﾌﾟ№", CodeText(code), ValueText(name)));
    }
}

void MasterTables::Tbl_ENTDRVEAfterPost(const QVariantMap& row)
{
    // Same rules as the group check, applied to DRVERCD and DRVERNM.
    const double code = Number(row.value(QStringLiteral("DRVERCD")));
    const QVariant name = row.value(QStringLiteral("DRVERNM"));
    if (code == 0) {
        platform::notifier().warning(NotZero("ﾄﾞﾗｲﾊﾞｰ№"));
        return;
    }
    if (CollapseDuplicates(db_, QStringLiteral("ENTDRVE"), QStringLiteral("DRVERCD=:DRVERCD"),
                           {{QStringLiteral("DRVERCD"), code}}, QStringLiteral("DRVERCD,DRVERNM"),
                           {{QStringLiteral("DRVERCD"), code}, {QStringLiteral("DRVERNM"), name}})) {
        RefreshKeepLabels(Tbl_ENTDRVE);
        platform::notifier().warning(Duplicated("ﾄﾞﾗｲﾊﾞｰ№", CodeText(code), ValueText(name)));
    }
}

void MasterTables::Tbl_CORPMASAfterPost(const QVariantMap& row)
{
    // The code and the name are trimmed on both ends before the check and before the collapsed row
    // is written, so " A1 " is stored as "A1".
    const QString code = TrimBoth(ValueText(row.value(QStringLiteral("CPCODE"))));
    const QString name = TrimBoth(ValueText(row.value(QStringLiteral("CPNAME"))));
    if (code.isEmpty()) {
        platform::notifier().warning(NotEntered("会社ｺｰﾄﾞ"));
        return;
    }
    if (CollapseDuplicates(db_, QStringLiteral("CORPMAS"), QStringLiteral("CPCODE=:CPCODE"),
                           {{QStringLiteral("CPCODE"), code}}, QStringLiteral("CPCODE,CPNAME"),
                           {{QStringLiteral("CPCODE"), code}, {QStringLiteral("CPNAME"), name}})) {
        RefreshKeepLabels(Tbl_CORPMAS);
        platform::notifier().warning(Duplicated("会社ｺｰﾄﾞ", code, name));
    }
}

void MasterTables::Tbl_ROADMASAfterPost(const QVariantMap& row)
{
    // Works like the company check; RDCORP is also trimmed and kept in the collapsed row.
    const QString code = TrimBoth(ValueText(row.value(QStringLiteral("RDCODE"))));
    const QString name = TrimBoth(ValueText(row.value(QStringLiteral("RDNAME"))));
    const QString corp = TrimBoth(ValueText(row.value(QStringLiteral("RDCORP"))));
    if (code.isEmpty()) {
        platform::notifier().warning(NotEntered("道路ｺｰﾄﾞ"));
        return;
    }
    if (CollapseDuplicates(db_, QStringLiteral("ROADMAS"), QStringLiteral("RDCODE=:RDCODE"),
                           {{QStringLiteral("RDCODE"), code}}, QStringLiteral("RDCODE,RDNAME,RDCORP"),
                           {{QStringLiteral("RDCODE"), code}, {QStringLiteral("RDNAME"), name},
                            {QStringLiteral("RDCORP"), corp}})) {
        RefreshKeepLabels(Tbl_ROADMAS);
        platform::notifier().warning(Duplicated("道路ｺｰﾄﾞ", code, name));
    }
}

void MasterTables::Tbl_ICMASAfterPost(const QVariantMap& row)
{
    // Works like the road check, with ICROAD trimmed and kept.
    const QString code = TrimBoth(ValueText(row.value(QStringLiteral("ICCODE"))));
    const QString name = TrimBoth(ValueText(row.value(QStringLiteral("ICNAME"))));
    const QString road = TrimBoth(ValueText(row.value(QStringLiteral("ICROAD"))));
    if (code.isEmpty()) {
        platform::notifier().warning(NotEntered("料金所ｺｰﾄﾞ"));
        return;
    }
    if (CollapseDuplicates(db_, QStringLiteral("ICMAS"), QStringLiteral("ICCODE=:ICCODE"),
                           {{QStringLiteral("ICCODE"), code}}, QStringLiteral("ICCODE,ICNAME,ICROAD"),
                           {{QStringLiteral("ICCODE"), code}, {QStringLiteral("ICNAME"), name},
                            {QStringLiteral("ICROAD"), road}})) {
        RefreshKeepLabels(Tbl_ICMAS);
        platform::notifier().warning(Duplicated("料金所ｺｰﾄﾞ", code, name));
    }
}

// ---- range lists ---------------------------------------------------------------------

QString MasterTables::ComboTextToCode(const QString& text)
{
    // Turns the text of a range combo into a code. Every '-' except the first becomes '.', and
    // spaces become ','. Trace: "-1-5 ABC" gives ".1.5 ABC", then ".1.5,ABC", then "-1.5,ABC" once
    // the first dash is put back.
    QString s = TrimBoth(text);
    const qsizetype dash = s.indexOf(QLatin1Char('-'));
    s.replace(QLatin1Char('-'), QLatin1Char('.'));
    if (!s.isEmpty() && s.contains(QLatin1Char(' ')))
        s.replace(QLatin1Char(' '), QLatin1Char(','));
    if (dash >= 0 && s.size() > dash)
        s[dash] = QLatin1Char('-');
    return s;
}

// Prefers the code stored as item data. The current index is used while its text still matches the
// edit text; otherwise the exact, case-sensitive text is looked up. The blank first item carries
// an empty string, so choosing it gives no code. Typed text that matches no item falls back to
// ComboTextToCode, keeping the part before the first comma.
QString MasterTables::RangeCode(const QComboBox* combo)
{
    if (!combo)
        return QString();
    const QString text = combo->currentText();
    int i = combo->currentIndex();
    if (i < 0 || combo->itemText(i) != text)
        i = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i >= 0) {
        const QVariant code = combo->itemData(i, Qt::UserRole);
        if (code.isValid())
            return code.toString();
    }
    return ComboTextToCode(text).section(QLatin1Char(','), 0, 0);
}

QList<MasterTables::RangeEntry> MasterTables::RangeListEntries(const QSqlDatabase& db, RangeList which)
{
    const RangeSql q = RangeQueries(which);
    // The width is the digit count of the integer part of the largest code. A maximum of 1234.5
    // gives 4, and an empty table, whose maximum is NULL, reads as 0 and gives 1.
    int width = 0;
    const bool padded = *q.widthSql != '\0';
    if (padded) {
        const QVariant max = DbScalar(db, QString::fromLatin1(q.widthSql));
        const double d = Number(max);
        width = int(QString::number(qint64(std::trunc(d))).size());
    }
    QList<RangeEntry> out;
    QSqlQuery rows = DbExec(db, QString::fromLatin1(q.listSql));
    // A second result column means the list pairs codes with names, as for UID, GRP and DRV.
    const bool named = rows.record().count() > 1;
    while (rows.next()) {
        const QString code = ValueText(rows.value(0));
        // Padded to the width of the largest code, but never cut: a code
        // with decimals is longer than that and must stay whole.
        QString text = padded ? UpperAscii(SjisPadLeft(code, width)) : code;
        if (named)
            text += QLatin1Char(' ') + ValueText(rows.value(1));
        // Rows whose text is blank, such as a NULL or empty NOTE, are skipped.
        if (TrimBoth(text).isEmpty())
            continue;
        // The code kept with each entry is the stored value, without padding or name.
        out.append({text, code});
    }
    return out;
}

void MasterTables::FillRangeList(QComboBox* combo, const QList<RangeEntry>& entries)
{
    if (!combo)
        return;
    // Signals stay blocked while the list is rebuilt, so no change handler sees the interim
    // states.
    const QSignalBlocker block(combo);
    combo->clear();
    // The first item is a single space carrying an empty code, so the user can pick "no bound".
    combo->addItem(QStringLiteral(" "), QString());
    for (const RangeEntry& e : entries)
        combo->addItem(e.text, e.code);
    // No bound until one is chosen.
    combo->setCurrentIndex(-1);
    if (combo->isEditable())
        combo->clearEditText();
}

// UID has one combo; each of the other lists has two, with suffixes 1 and 2, and both get the same
// entries. The result is empty until Attach has run.
QList<QComboBox*> MasterTables::rangeCombos(RangeList which) const
{
    if (!ui_)
        return {};
    switch (which) {
    case RangeList::UID: return {ui_->Cb_UIDOn};
    case RangeList::CAR: return {ui_->Cb_CAR1, ui_->Cb_CAR2};
    case RangeList::ETC: return {ui_->Cb_ETC1, ui_->Cb_ETC2};
    case RangeList::GRP: return {ui_->Cb_GRP1, ui_->Cb_GRP2};
    case RangeList::DRV: return {ui_->Cb_DRV1, ui_->Cb_DRV2};
    case RangeList::NOT: return {ui_->Cb_NOT1, ui_->Cb_NOT2};
    }
    return {};
}

void MasterTables::ReloadRangeLists(RangeList which)
{
    // The combos are emptied before the query runs, so when it throws a TvError they stay empty
    // and the error is shown. The entries are read once and shared by every combo of the list.
    const QList<QComboBox*> combos = rangeCombos(which);
    for (QComboBox* c : combos) {
        const QSignalBlocker block(c);
        c->clear();
        c->clearEditText();
    }
    try {
        const QList<RangeEntry> entries = RangeListEntries(db_, which);
        for (QComboBox* c : combos)
            FillRangeList(c, entries);
    } catch (const TvError& e) {
        platform::notifier().error(e.message());
    }
}

void MasterTables::Bt_ReLoadGRPClick(QPushButton* sender)
{
    if (!ui_ || !sender)
        return;
    // One handler serves all six reload buttons: the sender is matched to its list, and an unknown
    // sender does nothing.
    const std::pair<QPushButton*, RangeList> buttons[] = {
        {ui_->Bt_ReLoadUID, RangeList::UID}, {ui_->Bt_ReLoadCAR, RangeList::CAR},
        {ui_->Bt_ReLoadETC, RangeList::ETC}, {ui_->Bt_ReLoadGRP, RangeList::GRP},
        {ui_->Bt_ReLoadDRV, RangeList::DRV}, {ui_->Bt_ReLoadNOT, RangeList::NOT},
    };
    for (const auto& [button, which] : buttons)
        if (button == sender)
            ReloadRangeLists(which);
}

void MasterTables::ReloadAllRangeLists()
{
    // Each list is reloaded in turn. Each reload catches and reports its own TvError, so one
    // failure does not stop the rest.
    for (RangeList r : {RangeList::UID, RangeList::CAR, RangeList::ETC, RangeList::GRP, RangeList::DRV,
                        RangeList::NOT})
        ReloadRangeLists(r);
}

// ---- index-order choices -----------------------------------------------------------

QStringList MasterTables::IndexEntries(const QSqlDatabase& db, const QString& table)
{
    // Reads the table's index names from the catalogue table RDB$INDICES in index-id order, with
    // the table name trimmed and upper-cased and the names read back trimmed. The first query's
    // scope closes before the per-index queries run.
    QStringList indexes;
    {
        QSqlQuery q = DbExec(db,
            QStringLiteral("select RDB$INDEX_NAME from RDB$INDICES where RDB$RELATION_NAME=:T order by RDB$INDEX_ID"),
            {{QStringLiteral("T"), table.trimmed().toUpper()}});
        while (q.next())
            indexes << q.value(0).toString().trimmed();
    }
    QStringList entries;
    for (const QString& index : std::as_const(indexes)) {
        QStringList columns;
        QSqlQuery q = DbExec(db,
            QStringLiteral("select RDB$FIELD_NAME from RDB$INDEX_SEGMENTS where RDB$INDEX_NAME=:I "
                           "order by RDB$FIELD_POSITION"),
            {{QStringLiteral("I"), index}});
        while (q.next())
            columns << q.value(0).toString().trimmed();
        // An index with no columns is dropped, and the number before '=' counts only the entries
        // kept. The result looks like ["0=ETCCARD,CARNO", "1=GROUPID"].
        if (!columns.isEmpty())
            entries << QStringLiteral("%1=%2").arg(entries.size()).arg(columns.join(QLatin1Char(',')));
    }
    return entries;
}

// Swaps known column names of ENTLIST and EIDLIST for display titles, keeps any other name as it
// is, and joins them with a full-width slash after the "n=" prefix. An entry without '=' gives eq
// -1, so the whole entry is read as columns and the prefix is empty.
QString MasterTables::IndexEntryText(const QString& table, const QString& entry)
{
    static const QHash<QString, const char*> entlist = {
        {QStringLiteral("ETCCARD"), "ETCｶｰﾄﾞ"}, {QStringLiteral("CARNO"), "車番"},
        {QStringLiteral("GROUPID"), "ｸﾞﾙｰﾌﾟ"}, {QStringLiteral("DRVERID"), "ﾄﾞﾗｲﾊﾞｰ"},
    };
    static const QHash<QString, const char*> eidlist = {
        {QStringLiteral("IDUID"), "ﾕｰｻﾞｰID"}, {QStringLiteral("IDEDT"), "追加日付"},
        {QStringLiteral("IDETM"), "追加時刻"},
    };
    const QHash<QString, const char*>* names = nullptr;
    if (table.compare(QLatin1String("ENTLIST"), Qt::CaseInsensitive) == 0)
        names = &entlist;
    else if (table.compare(QLatin1String("EIDLIST"), Qt::CaseInsensitive) == 0)
        names = &eidlist;
    const qsizetype eq = entry.indexOf(QLatin1Char('='));
    QStringList columns = entry.mid(eq + 1).split(QLatin1Char(','));
    if (names)
        for (QString& c : columns)
            if (names->contains(c))
                c = T(names->value(c));
    return entry.left(eq + 1) + columns.join(T("／"));
}

void MasterTables::FillIndexChoice(QComboBox* combo, DbDataset* dataset, const QString& table)
{
    if (!combo || !dataset)
        return;
    {
        // The first entry is selected with signals blocked. IndexChoiceChanged is then called
        // directly once the block ends, so the dataset takes that order exactly once.
        const QSignalBlocker block(combo);
        combo->clear();
        combo->setToolTip(QString());
        const QStringList entries = IndexEntries(db_, table);
        // With no indexes, the combo is hidden and the dataset's order is left as it was.
        if (entries.isEmpty()) {
            combo->setVisible(false);
            return;
        }
        // The plain entry stays with each item: the order is taken from the
        // chosen position, never from the text shown.
        for (const QString& e : entries)
            combo->addItem(IndexEntryText(table, e), e);
        combo->setCurrentIndex(0);
    }
    IndexChoiceChanged(combo, dataset);
}

void MasterTables::IndexChoiceChanged(QComboBox* combo, DbDataset* dataset)
{
    if (!combo || !dataset)
        return;
    const int i = combo->currentIndex();
    if (i < 0)
        return;
    // The order comes from the item data, not the shown text. For example, "0=ETCCARD,CARNO" sets
    // the order to "ETCCARD,CARNO". No selection, or an entry without '=', changes nothing.
    const QString entry = combo->itemData(i, Qt::UserRole).toString();
    const qsizetype eq = entry.indexOf(QLatin1Char('='));
    if (eq < 0)
        return;
    try {
        dataset->setIndexFieldNames(entry.mid(eq + 1));
    } catch (const TvError&) {
        // The order stays as it was.
    }
}

void MasterTables::FillIndexChoices(bool withLogins)
{
    if (!ui_)
        return;
    // The car list is always filled, the login list only when withLogins is set. A TvError from
    // either is shown, and a failure on the first skips the second.
    try {
        FillIndexChoice(ui_->Cb_EntCAR, Tbl_ENTLIST, QStringLiteral("ENTLIST"));
        if (withLogins)
            FillIndexChoice(ui_->Cb_EIDLIST, Tbl_EIDLIST, QStringLiteral("EIDLIST"));
    } catch (const TvError& e) {
        platform::notifier().error(e.message());
    }
}

void MasterTables::Cb_EIDLISTChange()
{
    // Handler for the login order combo, wired in Attach.
    if (ui_)
        IndexChoiceChanged(ui_->Cb_EIDLIST, Tbl_EIDLIST);
}

void MasterTables::Cb_EntCARChange()
{
    // Handler for the car order combo, wired in Attach.
    if (ui_)
        IndexChoiceChanged(ui_->Cb_EntCAR, Tbl_ENTLIST);
}

// ---- import and delete-all ------------------------------------------------------------

int MasterTables::importSlot(const QString& table) const
{
    // Maps the three importable tables to slots 0 to 2 of the import-file array. Any other table
    // gives -1, which Import and DeleteAll treat as not allowed.
    const QString t = table.trimmed().toUpper();
    if (t == QLatin1String("ENTLIST"))
        return 0;
    if (t == QLatin1String("ENTGRUP"))
        return 1;
    if (t == QLatin1String("ENTDRVE"))
        return 2;
    return -1;
}

bool MasterTables::Import(const QString& table)
{
    // Needs a known slot, its dataset and an importHook. The hook gets the upper-cased table name
    // and the last file used for that slot, and may change the file.
    const int slot = importSlot(table);
    DbDataset* ds = DatasetOf(table);
    if (slot < 0 || !ds || !importHook)
        return false;
    // Whatever is being typed is stored before the import changes the table.
    if (!ds->applyPending())
        return false;
    // Uses the window's array after Attach, and this object's own array otherwise; both are
    // indexed by slot.
    QString* files = importFiles_ ? importFiles_ : ownImportFiles_;
    QString file = files[slot];
    if (!importHook(table.trimmed().toUpper(), file))
        return false;
    // The new file is remembered only when the hook returned true.
    files[slot] = file;
    try {
        RefreshKeepLabels(ds);
    } catch (const TvError& e) {
        platform::notifier().error(e.message());
    }
    // The range lists are reloaded even if the refresh failed. ENTLIST feeds the car and card
    // lists, ENTGRUP the group list, and ENTDRVE, slot 2, the driver list.
    switch (slot) {
    case 0:
        ReloadRangeLists(RangeList::CAR);
        ReloadRangeLists(RangeList::ETC);
        break;
    case 1:
        ReloadRangeLists(RangeList::GRP);
        break;
    default:
        ReloadRangeLists(RangeList::DRV);
        break;
    }
    return true;
}

void MasterTables::Bt_InportLClick(QPushButton* sender)
{
    if (!ui_ || !sender)
        return;
    // Maps the L, G and D buttons to ENTLIST, ENTGRUP and ENTDRVE; the result of Import is not
    // used.
    if (sender == ui_->Bt_InportL)
        Import(QStringLiteral("ENTLIST"));
    else if (sender == ui_->Bt_InportG)
        Import(QStringLiteral("ENTGRUP"));
    else if (sender == ui_->Bt_InportD)
        Import(QStringLiteral("ENTDRVE"));
}

QString MasterTables::BackupFileName(const QString& folder, const QString& table)
{
    const QString t = table.trimmed().toUpper();
    // Each table gets its own prefix; any table other than ENTDRVE and ENTGRUP gets the ENTLIST
    // prefix. A twelve-digit yyMMddhhmmss stamp and ".csv" follow it.
    const char* prefix = t == QLatin1String("ENTDRVE") ? "ドライバー_" : t == QLatin1String("ENTGRUP") ? "グループ_"
                                                                                                  : "取得リスト_";
    return QDir(folder).filePath(T(prefix) + Clock::Now().toString(QStringLiteral("yyMMddhhmmss"))
                                 + QStringLiteral(".csv"));
}

// Writes the backup of a table about to be emptied. False when it could not
// be written (the table must then stay as it is).
bool MasterTables::writeBackup(const QString& table, bool* wrote)
{
    *wrote = false;
    const QString t = table.trimmed().toUpper();
    // ENTLIST backs up four columns only; the driver and group tables back up every column, sorted
    // by code.
    const QString sql = t == QLatin1String("ENTLIST")
        ? QStringLiteral("select ETCCARD,CARNO,DRVERID,GROUPID from ENTLIST order by ETCCARD,CARNO")
        : t == QLatin1String("ENTDRVE") ? QStringLiteral("select * from ENTDRVE order by DRVERCD")
                                        : QStringLiteral("select * from ENTGRUP order by GROUPCD");
    QStringList lines;
    {
        QSqlQuery q = DbExec(db_, sql);
        const QSqlRecord rec = q.record();
        while (q.next()) {
            // The title row is built from the record on the first data row. An empty table
            // therefore writes nothing and returns true with *wrote still false.
            if (lines.isEmpty()) {
                QString title;
                for (int i = 0; i < rec.count(); ++i) {
                    const QString name = BackupTitle(rec.fieldName(i).trimmed());
                    if (!name.isEmpty())
                        title += QLatin1Char('"') + name + QStringLiteral("\",");
                }
                lines << title;
            }
            QString line;
            // Each value is written in double quotes, followed by a comma, the last one included.
            for (int i = 0; i < rec.count(); ++i)
                line += QLatin1Char('"') + ValueText(q.value(i)) + QStringLiteral("\",");
            lines << line;
        }
    }
    if (lines.isEmpty())
        return true;

    const QString typed = ui_ ? ui_->Ed_SaveD->text() : QString();
    // The typed folder is used when it exists. Otherwise the documents folder is used, and the
    // home folder when that is empty.
    QString folder = !typed.isEmpty() && QDir(typed).exists() ? typed : GetMyDocumentsDir();
    if (folder.isEmpty())
        folder = platform::userFolders().homeFolder();
    const QString path = BackupFileName(folder, table);
    // QSaveFile writes to a temporary file and replaces the target only on commit. Any failure
    // shows an error and returns false, and DeleteAll then keeps the table as it is.
    QSaveFile f(path);
    if (folder.isEmpty() || !f.open(QIODevice::WriteOnly) || f.write(SjisLinesToFile(lines)) < 0 || !f.commit()) {
        platform::notifier().error(T("CSVﾌｧｲﾙに保存できませんでした。\r\r") + QDir::toNativeSeparators(path));
        return false;
    }
    *wrote = true;
    // The count leaves out the title row. The path is elided in the middle to 400 pixels, measured
    // in the window's font or, with no window, the application font.
    const QFontMetrics fm(window_ ? window_->font() : QApplication::font());
    platform::notifier().info(QString::number(lines.size() - 1) + T("件のﾃﾞｰﾀが保存されました。") + CR + CR
                              + fm.elidedText(QDir::toNativeSeparators(path), Qt::ElideMiddle, 400));
    return true;
}

bool MasterTables::DeleteAll(const QString& table)
{
    const QString t = table.trimmed().toUpper();
    // Only the three importable tables can be emptied; by the delete, t is one of those three
    // fixed names.
    DbDataset* ds = DatasetOf(t);
    if (!ds || importSlot(t) < 0)
        return false;
    using N = platform::Notifier;
    auto& n = platform::notifier();
    const char* what = t == QLatin1String("ENTDRVE") ? "現在登録されている【ﾄﾞﾗｲﾊﾞｰ】全ﾃﾞｰﾀを消去します。"
        : t == QLatin1String("ENTGRUP")              ? "現在登録されている【ｸﾞﾙｰﾌﾟﾘｽﾄ】全ﾃﾞｰﾀを消去します。"
                                                     : "現在登録されている【取得ﾘｽﾄ】全ﾃﾞｰﾀを消去します。";
    const QString text = T(what) + CR + T("本当に宜しいですか？");
    // Two Yes/No warnings, both defaulting to No, must each be answered Yes before anything
    // changes.
    if (n.show(N::Kind::Warning, text, N::Buttons::YesNo, N::Answer::No) != N::Answer::Yes)
        return false;
    if (n.show(N::Kind::Warning, T("※最終確認です！\r\r") + text, N::Buttons::YesNo, N::Answer::No) != N::Answer::Yes)
        return false;
    // A row being typed is stored first, so the backup holds it too.
    if (!ds->applyPending())
        return false;
    try {
        // The backup question defaults to yes. A failed backup returns before the delete, while a
        // declined one goes straight to it.
        if (n.confirm(T("CSVﾌｧｲﾙに保存を行いますか？"), true)) {
            bool wrote = false;
            if (!writeBackup(t, &wrote))
                return false;
        }
        // One statement removes every row. A TvError from the backup, the delete or the refresh is
        // shown and gives false.
        DbExec(db_, QStringLiteral("delete from ") + t);
        RefreshKeepLabels(ds);
    } catch (const TvError& e) {
        n.error(e.message());
        return false;
    }
    return true;
}

void MasterTables::Bt_AllDelLClick(QPushButton* sender)
{
    if (!ui_ || !sender)
        return;
    // Maps the L, D and G buttons to ENTLIST, ENTDRVE and ENTGRUP.
    if (sender == ui_->Bt_AllDelL)
        DeleteAll(QStringLiteral("ENTLIST"));
    else if (sender == ui_->Bt_AllDelD)
        DeleteAll(QStringLiteral("ENTDRVE"));
    else if (sender == ui_->Bt_AllDelG)
        DeleteAll(QStringLiteral("ENTGRUP"));
}

// ---- the main window ---------------------------------------------------------------

void MasterTables::Attach(MainWindow& window)
{
    // Uses the window's ImportFiles array from RS(), and the window itself for fonts in notices.
    Attach(window, window.RS().ImportFiles, &window);
}

void MasterTables::Attach(MainWindowUi& ui, QString* importFiles, QWidget* window)
{
    ui_ = &ui;
    importFiles_ = importFiles;
    // A null window keeps the window_ that Open stored.
    if (window)
        window_ = window;

    const std::pair<DbDataset*, std::pair<DataGrid*, RecordNavigator*>> grids[] = {
        {Tbl_EIDLIST, {ui.Dg_EIDLIST, ui.Nv_EIDLIST}}, {Tbl_ENTLIST, {ui.Dg_ENTLIST, ui.Nv_ENTLIST}},
        {Tbl_ENTDRVE, {ui.Dg_ENTDRVE, ui.Nv_ENTDRVE}}, {Tbl_ENTGRUP, {ui.Dg_ENTGRUP, ui.Nv_ENTGRUP}},
        {Tbl_CORPMAS, {ui.Dg_RDM_Corp, ui.Nv_CORPMAS}}, {Tbl_ROADMAS, {ui.Dg_RDM_Road, ui.Nv_ROADMAS}},
        {Tbl_ICMAS, {ui.Dg_RDM_IC, ui.Nv_ICMAS}},       {Tbl_ORICMAS, {ui.Dg_RDM_ORIC, ui.Nv_ORICMAS}},
    };
    // Each dataset is bound to its grid and its record navigator.
    for (const auto& [ds, gn] : grids)
        BindGrid(ds, gn.first, gn.second);
    // Passwords never show in the grid; its editor shows the real value.
    const int pw = Tbl_EIDLIST->fieldColumn(QStringLiteral("IDUPW"));
    // The column is found by field name; when IDUPW has no column, no delegate is set.
    if (pw >= 0)
        ui.Dg_EIDLIST->setItemDelegateForColumn(pw, new PasswordDelegate(Tbl_EIDLIST, ui.Dg_EIDLIST));

    // Every connection uses this object as its context, so each ends when this object is
    // destroyed. All routes go through the named handlers above.
    connect(ui.Cb_EIDLIST, &QComboBox::currentIndexChanged, this, [this] { Cb_EIDLISTChange(); });
    connect(ui.Cb_EntCAR, &QComboBox::currentIndexChanged, this, [this] { Cb_EntCARChange(); });
    for (QPushButton* b : {ui.Bt_ReLoadUID, ui.Bt_ReLoadCAR, ui.Bt_ReLoadETC, ui.Bt_ReLoadGRP, ui.Bt_ReLoadDRV,
                           ui.Bt_ReLoadNOT})
        connect(b, &QPushButton::clicked, this, [this, b] { Bt_ReLoadGRPClick(b); });
    for (QPushButton* b : {ui.Bt_InportL, ui.Bt_InportG, ui.Bt_InportD})
        connect(b, &QPushButton::clicked, this, [this, b] { Bt_InportLClick(b); });
    for (QPushButton* b : {ui.Bt_AllDelL, ui.Bt_AllDelD, ui.Bt_AllDelG})
        connect(b, &QPushButton::clicked, this, [this, b] { Bt_AllDelLClick(b); });
}
