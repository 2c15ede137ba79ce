/*
 * Keeps one DbDataset per master table, builds their fields and lookups in the constructor, and
 * opens, closes, refreshes and empties them as a set. After each post to a table listed in
 * kPostChecks, CheckPosted validates and normalises the row. When the key then has more than one
 * row, it replaces them with a single row and returns a warning, which goes out as CheckWarning; a
 * TvError goes out as CheckFailed. Open must come first, since checks and DeleteAllRows run their
 * SQL through db_. Static helpers build index-order choices from the RDB$ system tables, turn
 * combo text into codes, and make backup names and CSV lines for the three whole-list tables.
 */
#include "core/masters/MasterTables.h"

#include "core/base/Clock.h"
#include "core/base/Errors.h"
#include "core/database/Database.h"
#include "core/text/Strings.h"
#include "core/text/Utf8Text.h"

#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Separates the lines of a message.
const QString CR = QStringLiteral("\r");

// Shortest decimal text of a code (12, 12.5).
QString CodeText(double d)
{
    // The shortest text that reads back to the same double: 12.0 gives "12" and 12.5 gives "12.5".
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

double Number(const QVariant& v)
{
    // Invalid and null both read as 0, which the Number check then rejects.
    return v.isValid() && !v.isNull() ? v.toDouble() : 0.0;
}

// Replaces every row of one key by one row with the posted values. The
// delete and the insert stand or fall together. True when the key had
// duplicates.
bool CollapseDuplicates(const QSqlDatabase& db, const QString& table, const QString& where,
                        const QVariantMap& key, const QString& columns, const QVariantMap& row)
{
    // With zero or one row there is nothing to collapse. For example, two rows with GROUPCD=5 are
    // deleted and a single row is inserted in their place.
    const int count = DbScalar(db, QStringLiteral("select count(*) from %1 where %2").arg(table, where), key).toInt();
    if (count <= 1)
        return false;
    // Parameter names follow the column names: "GROUPCD,GROUPNM" becomes ":GROUPCD,:GROUPNM",
    // bound from row.
    QStringList params;
    for (const QString& c : columns.split(QLatin1Char(',')))
        params << QLatin1Char(':') + c;
    // If the insert throws, commit is never reached, so the delete is not kept on its own.
    DbTransaction t(db);
    DbExec(db, QStringLiteral("delete from %1 where %2").arg(table, where), key);
    DbExec(db, QStringLiteral("insert into %1 (%2) values (%3)").arg(table, columns, params.join(QLatin1Char(','))),
           row);
    t.commit();
    return true;
}

// Column titles of the delete-all backup.
QString BackupTitle(const QString& column)
{
    // Keyed by upper-case column name; any other column gets a null title and is left out of the
    // backup's title line.
    static const QHash<QString, const char*> titles = {
        {QStringLiteral("ETCCARD"), "ETCｶｰﾄﾞ№"},   {QStringLiteral("CARNO"), "車両番号"},
        {QStringLiteral("DRVERID"), "ﾄﾞﾗｲﾊﾞｰ№"},   {QStringLiteral("DRVERCD"), "ﾄﾞﾗｲﾊﾞｰ№"},
        {QStringLiteral("GROUPID"), "ｸﾞﾙｰﾌﾟ識別№"}, {QStringLiteral("GROUPCD"), "ｸﾞﾙｰﾌﾟ識別№"},
        {QStringLiteral("GROUPNM"), "ｸﾞﾙｰﾌﾟ識別名称"}, {QStringLiteral("DRVERNM"), "ﾄﾞﾗｲﾊﾞｰ名称"},
    };
    const auto it = titles.constFind(column.toUpper());
    return it == titles.constEnd() ? QString() : T(it.value());
}

// What a posted row of one master table must hold, and which rows are its
// duplicates: every row of the posted row's key is replaced by one row with
// the posted values.
enum class CodeKind {
    Number, // a number other than 0; the other values as posted
    Text,   // a text that is not blank; every value trimmed
    Login,  // a user ID and a password that are not blank; stamped with the time
    Card,   // a vehicle number 1-9999; no group means group 0
};

} // namespace

struct PostCheck {
    // Matched against the datasets' table names by DatasetOf, ignoring case.
    const char* table;
    CodeKind kind;
    // For Number and Text, the first two columns are the code and the name that DuplicateText
    // shows.
    const char* columns; // of the row a collapse leaves, in insert order
    const char* key;     // the columns that make two rows duplicates
    const char* label;   // the key as the duplicate warning names it; "|" between several
};

namespace {

// Each entry gets its own afterPost handler in the constructor. The first key column is the value
// that the Number and Text checks test.
const PostCheck kPostChecks[] = {
    {"EIDLIST", CodeKind::Login, "IDEDT,IDETM,IDUID,IDUPW,IDNOT", "IDUID", "ﾕｰｻﾞｰID"},
    {"ENTLIST", CodeKind::Card, "ETCCARD,CARNO,GROUPID,DRVERID,NOTE", "ETCCARD,CARNO", "ETCｶｰﾄﾞ№|車両番号"},
    {"ENTGRUP", CodeKind::Number, "GROUPCD,GROUPNM", "GROUPCD", "ｸﾞﾙｰﾌﾟ№"},
    {"ENTDRVE", CodeKind::Number, "DRVERCD,DRVERNM", "DRVERCD", "ﾄﾞﾗｲﾊﾞｰ№"},
    {"CORPMAS", CodeKind::Text, "CPCODE,CPNAME", "CPCODE", "会社ｺｰﾄﾞ"},
    {"ROADMAS", CodeKind::Text, "RDCODE,RDNAME,RDCORP", "RDCODE", "道路ｺｰﾄﾞ"},
    {"ICMAS", CodeKind::Text, "ICCODE,ICNAME,ICROAD", "ICCODE", "料金所ｺｰﾄﾞ"},
};

QStringList Names(const char* list)
{
    // Latin-1 is enough because these lists hold only ASCII column names.
    return QString::fromLatin1(list).split(QLatin1Char(','));
}

// A value the user must enter again.
QString Invalid(const char* what, const char* retype)
{
    // The item is shown in brackets, with the instruction to retype on the next line.
    return T("【") + T(what) + T("】が正しくありません。") + CR + T(retype);
}

// The warning after a collapse: the labels of the key and the values shown.
QString DuplicateText(const PostCheck& c, const QVariantMap& values)
{
    QStringList labels;
    // ENTLIST's label has two parts, so its warning names two bracketed items joined together.
    for (const QString& l : T(c.label).split(QLatin1Char('|')))
        labels << T("【") + l + T("】");
    QString text = T("登録済みの") + labels.join(T("と")) + T("が見つかりました。");
    if (c.kind == CodeKind::Number || c.kind == CodeKind::Text) {
        // The code and the name, indented.
        const QStringList columns = Names(c.columns);
        const QVariant code = values.value(columns[0]);
        // A Number code goes through CodeText, so 5.0 shows as "5"; a Text code shows as stored.
        text += CR + T("　") + (c.kind == CodeKind::Number ? CodeText(code.toDouble()) : DbValueText(code));
        text += CR + T("　") + DbValueText(values.value(columns[1]));
    } else {
        // Each value of the key, as a bullet.
        for (const QString& k : Names(c.key))
            text += CR + T("・") + DbValueText(values.value(k));
    }
    return text + CR + CR + T("重複登録は許可されません。");
}

} // namespace

// ---- datasets ------------------------------------------------------------------

MasterTables::MasterTables(QObject* parent) : QObject(parent)
{
    using F = DbField;
    // Lookups refer to datasets made earlier, so ENTDRVE and ENTGRUP are made before ENTLIST,
    // CORPMAS before ROADMAS, and ROADMAS before ICMAS and ORICMAS. The last argument becomes the
    // remembered index order.
    Tbl_ENTDRVE = Make(QStringLiteral("ENTDRVE"),
                       {F::column(QStringLiteral("DRVERCD"), T("ﾄﾞﾗｲﾊﾞｰ№")),
                        F::column(QStringLiteral("DRVERNM"), T("名称"))},
                       QStringLiteral("DRVERCD"));
    Tbl_ENTGRUP = Make(QStringLiteral("ENTGRUP"),
                       {F::column(QStringLiteral("GROUPCD"), T("ｸﾞﾙｰﾌﾟ№")),
                        F::column(QStringLiteral("GROUPNM"), T("名称"))},
                       QStringLiteral("GROUPCD"));
    // Shows driver and group names looked up through DRVERID and GROUPID; no index order is set.
    Tbl_ENTLIST = Make(QStringLiteral("ENTLIST"),
                       {F::column(QStringLiteral("ETCCARD"), T("ETCｶｰﾄﾞ№"), 21, F::Text, 32),
                        F::column(QStringLiteral("CARNO"), T("車両№"), 6, F::Integer),
                        F::column(QStringLiteral("DRVERID"), T("ﾄﾞﾗｲﾊﾞｰ№"), 8, F::Float),
                        F::lookup(QStringLiteral("DRVERNM"), T("ﾄﾞﾗｲﾊﾞｰ名称"), 12, QStringLiteral("DRVERID"),
                                  Tbl_ENTDRVE, QStringLiteral("DRVERCD"), QStringLiteral("DRVERNM"), 20),
                        F::column(QStringLiteral("GROUPID"), T("ｸﾞﾙｰﾌﾟ№"), 8, F::Float),
                        F::lookup(QStringLiteral("GROUPNM"), T("ｸﾞﾙｰﾌﾟ名称"), 12, QStringLiteral("GROUPID"),
                                  Tbl_ENTGRUP, QStringLiteral("GROUPCD"), QStringLiteral("GROUPNM"), 20),
                        F::column(QStringLiteral("NOTE"), QStringLiteral("(NOTE)"), 12, F::Text, 32)},
                       QString());
    // IDEDT and IDETM are hidden because CheckPosted fills them with the date and time.
    Tbl_EIDLIST = Make(QStringLiteral("EIDLIST"),
                       {F::column(QStringLiteral("IDUID"), T("ﾕｰｻﾞｰID"), 14, F::Text, 12),
                        F::column(QStringLiteral("IDUPW"), T("ﾊﾟｽﾜｰﾄﾞ"), 14, F::Text, 12),
                        F::column(QStringLiteral("IDNOT"), QStringLiteral("(NOTE)"), 40, F::Text, 40),
                        F::hidden(QStringLiteral("IDEDT"), F::Integer),
                        F::hidden(QStringLiteral("IDETM"), F::Text, 8)},
                       QString());
    Tbl_CORPMAS = Make(QStringLiteral("CORPMAS"),
                       {F::column(QStringLiteral("CPCODE"), T("会社ｺｰﾄﾞ")),
                        F::column(QStringLiteral("CPNAME"), T("会社名称"))},
                       QStringLiteral("CPCODE"));
    Tbl_ROADMAS = Make(QStringLiteral("ROADMAS"),
                       {F::column(QStringLiteral("RDCODE"), T("道路ｺｰﾄﾞ"), 8, F::Text, 10),
                        F::column(QStringLiteral("RDNAME"), T("道路名称"), 32, F::Text, 40),
                        F::column(QStringLiteral("RDCORP"), T("会社ｺｰﾄﾞﾞ"), 8, F::Text, 10),
                        F::lookup(QStringLiteral("CPNAME"), T("会社名称"), 32, QStringLiteral("RDCORP"),
                                  Tbl_CORPMAS, QStringLiteral("CPCODE"), QStringLiteral("CPNAME"), 40)},
                       QStringLiteral("RDCODE"));
    Tbl_ICMAS = Make(QStringLiteral("ICMAS"),
                     {F::column(QStringLiteral("ICCODE"), T("料金所ｺｰﾄﾞ"), 8, F::Text, 10),
                      F::column(QStringLiteral("ICNAME"), T("料金所名称"), 32, F::Text, 40),
                      F::column(QStringLiteral("ICROAD"), T("道路ｺｰﾄﾞ"), 8, F::Text, 10),
                      F::lookup(QStringLiteral("RDNAME"), T("道路名称"), 32, QStringLiteral("ICROAD"),
                                Tbl_ROADMAS, QStringLiteral("RDCODE"), QStringLiteral("RDNAME"), 40)},
                     QStringLiteral("ICCODE"));
    // ORICMAS has no entry in kPostChecks, so its posts get no after-post check.
    Tbl_ORICMAS = Make(QStringLiteral("ORICMAS"),
                       {F::column(QStringLiteral("OINAME"), T("料金所名称"), 32, F::Text, 40),
                        F::column(QStringLiteral("OIROAD"), T("道路ｺｰﾄﾞ"), 8, F::Text, 10),
                        F::lookup(QStringLiteral("RDNAME"), T("道路名称"), 32, QStringLiteral("OIROAD"),
                                  Tbl_ROADMAS, QStringLiteral("RDCODE"), QStringLiteral("RDNAME"), 40),
                        F::hidden(QStringLiteral("OICODE"), F::Text)},
                       QStringLiteral("OIROAD,OICODE"));

    // c refers into the static kPostChecks array, which outlives this object, so capturing it by
    // reference holds. DatasetOf must find each listed table, since its result is dereferenced
    // without a check.
    for (const PostCheck& c : kPostChecks) {
        DbDataset* ds = DatasetOf(QString::fromLatin1(c.table));
        ds->afterPost = [this, &c, ds](const QVariantMap& row) {
            try {
                const QString warning = CheckPosted(c, ds, row);
                if (!warning.isEmpty())
                    emit CheckWarning(warning);
            } catch (const TvError& e) {
                // Only TvError is turned into a signal; any other exception leaves the handler.
                emit CheckFailed(e.message());
            }
        };
    }
    // Every dataset applies its pending changes before an edit starts.
    for (DbDataset* ds : Datasets())
        ds->beforeEdit = [ds] { ds->applyPending(); };
}

MasterTables::~MasterTables()
{
    // Those that look into others go first.
    QList<DbDataset*> all = Datasets();
    // Reverse of Datasets(): ORICMAS and ICMAS go before ROADMAS, ROADMAS before CORPMAS, and
    // ENTLIST before ENTGRUP and ENTDRVE, so no dataset outlives a lookup target it uses. Deleting
    // a child also removes it from the parent's list.
    for (auto it = all.crbegin(); it != all.crend(); ++it)
        delete *it;
}

DbDataset* MasterTables::Make(const QString& table, const QList<DbField>& fields, const QString& order)
{
    // Owned by this object as its QObject parent.
    auto* ds = new DbDataset(this);
    ds->setObjectName(QStringLiteral("Tbl_") + table);
    ds->setTableName(table);
    ds->setFields(fields);
    if (!order.isEmpty())
        ds->setIndexFieldNames(order); // closed: only remembered
    return ds;
}

QList<DbDataset*> MasterTables::Datasets() const
{
    // This order drives the destructor's reverse deletion. A new dataset must come after every
    // dataset it looks into.
    return {Tbl_ENTDRVE, Tbl_ENTGRUP, Tbl_ENTLIST, Tbl_EIDLIST, Tbl_CORPMAS, Tbl_ROADMAS, Tbl_ICMAS, Tbl_ORICMAS};
}

DbDataset* MasterTables::DatasetOf(const QString& table) const
{
    // Matches the trimmed name ignoring case; an unknown name gives nullptr.
    for (DbDataset* ds : Datasets())
        if (ds->tableName().compare(table.trimmed(), Qt::CaseInsensitive) == 0)
            return ds;
    return nullptr;
}

void MasterTables::Open(const QSqlDatabase& db)
{
    // Kept for CheckPosted, CheckPosted's collapse and DeleteAllRows.
    db_ = db;
    for (DbDataset* ds : Datasets()) {
        ds->setDatabase(db);
        ds->open();
    }
}

void MasterTables::Close()
{
    for (DbDataset* ds : Datasets()) {
        // When close returns false, pending changes are cancelled and the close is tried again.
        if (!ds->close()) {
            ds->cancel();
            ds->close();
        }
        // Detaches each dataset from the connection that is being dropped.
        ds->setDatabase(QSqlDatabase());
    }
    db_ = QSqlDatabase();
}

bool MasterTables::ApplyPendingEdits()
{
    bool ok = true;
    for (DbDataset* ds : Datasets())
        ok = ds->applyPending() && ok;
    return ok;
}

void MasterTables::RefreshKeepLabels(DbDataset* dataset)
{
    if (!dataset)
        return;
    // The labels are read before the refresh and set again after it.
    const QStringList labels = dataset->displayLabels();
    dataset->refresh();
    dataset->setDisplayLabels(labels);
}

// ---- after-post checks ------------------------------------------------------------

QString MasterTables::CheckPosted(const PostCheck& c, DbDataset* dataset, const QVariantMap& row)
{
    const QString table = QString::fromLatin1(c.table);
    const QStringList columns = Names(c.columns);
    QVariantMap values;
    // Only the check's columns are taken; a column absent from row comes in as an invalid value.
    for (const QString& column : columns)
        values.insert(column, row.value(column));
    // The first key column: the code for Number and Text. For ENTLIST it is ETCCARD, which the
    // Card branch does not use.
    const QString code = Names(c.key).first();
    switch (c.kind) {
    case CodeKind::Number:
        // Stored back as a double, so a null code becomes 0 and is rejected. The message is
        // returned, not thrown, so the row stays posted.
        values[code] = Number(values.value(code));
        if (values.value(code).toDouble() == 0)
            return Invalid(c.label, "\"0\"以外の値を入力し直して下さい。");
        break;
    case CodeKind::Text:
        // Every value is trimmed, not only the key, so a collapse writes trimmed values.
        for (QVariant& v : values)
            v = TrimBoth(DbValueText(v));
        if (values.value(code).toString().isEmpty())
            return Invalid(c.label, "未入力は許可されません、入力し直して下さい。");
        break;
    case CodeKind::Login: {
        const QString uid = DbValueText(values.value(QStringLiteral("IDUID")));
        const QString pw = DbValueText(values.value(QStringLiteral("IDUPW")));
        // Blank checks use trimmed text, but uid and pw are stored as entered.
        if (TrimBoth(uid).isEmpty())
            return Invalid("ﾕｰｻﾞｰID", "値を入力し直して下さい。");
        if (TrimBoth(pw).isEmpty())
            return Invalid("ﾊﾟｽﾜｰﾄﾞ", "値を入力し直して下さい。");
        const QDateTime now = Clock::Now();
        // The date is stored as an eight-digit integer of year, month and day, and the time as
        // text.
        values[QStringLiteral("IDEDT")] = now.date().toString(QStringLiteral("yyyyMMdd")).toInt();
        values[QStringLiteral("IDETM")] = now.time().toString(QStringLiteral("hh:mm:ss"));
        values[QStringLiteral("IDUID")] = uid;
        values[QStringLiteral("IDUPW")] = pw;
        break;
    }
    case CodeKind::Card: {
        const QVariant group = values.value(QStringLiteral("GROUPID"));
        // The repost passes through afterPost again with group 0, so validation and collapse
        // happen in that call. Either way, this call returns empty.
        if (!group.isValid() || group.isNull()) {
            // A card without a group belongs to group 0; posting it again
            // runs this check for the row as it is then.
            if (dataset->setFieldValue(QStringLiteral("GROUPID"), 0.0) && dataset->post())
                RefreshKeepLabels(dataset);
            return QString();
        }
        const QVariant car = values.value(QStringLiteral("CARNO"));
        // A null or non-numeric car number becomes 0 and is refused.
        const int carNo = car.isNull() ? 0 : car.toInt();
        if (carNo < 1 || carNo > 9999)
            return Invalid("車両番号", "\"1\"～\"9999\" までの値を入力し直して下さい。");
        values[QStringLiteral("CARNO")] = carNo;
        break;
    }
    }

    QVariantMap key;
    QStringList where;
    // For ENTLIST, this builds the condition "ETCCARD=:ETCCARD and CARNO=:CARNO" and the matching
    // key values.
    for (const QString& k : Names(c.key)) {
        key.insert(k, values.value(k));
        where << k + QStringLiteral("=:") + k;
    }
    if (CollapseDuplicates(db_, table, where.join(QStringLiteral(" and ")), key, QString::fromLatin1(c.columns),
                           values)) {
        // Refreshed so the view shows the single row the collapse left.
        RefreshKeepLabels(dataset);
        return DuplicateText(c, values);
    }
    if (c.kind == CodeKind::Login) {
        // A login carries the date and time it was first stored.
        QVariant stored;
        {
            QSqlQuery q = DbExec(db_, QStringLiteral("select * from EIDLIST where IDUID=:IDUID"), key);
            // No stored row means there is nothing to stamp.
            if (!q.next())
                return QString();
            // The query lives in its own scope so that it is finished before the update runs.
            stored = q.value(QStringLiteral("IDEDT"));
        }
        // Only a missing or zero date is stamped, so a login keeps the time it was first stored.
        // After a collapse, the inserted row already carries the current stamp.
        if (stored.isNull() || stored.toInt() == 0)
            DbExec(db_, QStringLiteral("update EIDLIST set IDEDT=:IDEDT,IDETM=:IDETM where IDUID=:IDUID"),
                   {{QStringLiteral("IDEDT"), values.value(QStringLiteral("IDEDT"))},
                    {QStringLiteral("IDETM"), values.value(QStringLiteral("IDETM"))},
                    {QStringLiteral("IDUID"), values.value(QStringLiteral("IDUID"))}});
    }
    return QString();
}

// ---- range lists ---------------------------------------------------------------------

QString MasterTables::ComboTextToCode(const QString& text)
{
    // Trace: " 1-2-3 " becomes "1-2-3"; the first dash is at index 1; every dash becomes a dot,
    // giving "1.2.3"; the first dash is then restored, giving "1-2.3".
    QString s = TrimBoth(text);
    const qsizetype dash = s.indexOf(QLatin1Char('-'));
    s.replace(QLatin1Char('-'), QLatin1Char('.'));
    if (!s.isEmpty() && s.contains(QLatin1Char(' ')))
        s.replace(QLatin1Char(' '), QLatin1Char(','));
    if (dash >= 0 && s.size() > dash)
        s[dash] = QLatin1Char('-');
    return s;
}

// ---- index-order choices -----------------------------------------------------------

QStringList MasterTables::IndexEntries(const QSqlDatabase& db, const QString& table)
{
    QStringList indexes;
    {
        // Scoped so that this query is released before the per-index queries run.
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
        if (!columns.isEmpty())
            entries << QStringLiteral("%1=%2").arg(entries.size()).arg(columns.join(QLatin1Char(',')));
    }
    return entries;
}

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
    // Trace for ENTLIST with "1=ETCCARD,CARNO": the text keeps "1=" and joins both labels with
    // "／". Other tables keep their column names. An entry without '=' gives eq -1, and the whole
    // text is treated as columns.
    const qsizetype eq = entry.indexOf(QLatin1Char('='));
    QStringList columns = entry.mid(eq + 1).split(QLatin1Char(','));
    if (names)
        for (QString& c : columns)
            if (names->contains(c))
                c = T(names->value(c));
    return entry.left(eq + 1) + columns.join(T("／"));
}

// ---- the lists imported and emptied as a whole ---------------------------------------

int MasterTables::ListSlot(const QString& table)
{
    // Fixed slots for the three whole-list tables; -1 marks any other table, and DeleteAllRows
    // refuses it.
    const QString t = table.trimmed().toUpper();
    if (t == QLatin1String("ENTLIST"))
        return 0;
    if (t == QLatin1String("ENTGRUP"))
        return 1;
    if (t == QLatin1String("ENTDRVE"))
        return 2;
    return -1;
}

QString MasterTables::BackupFileName(const QString& folder, const QString& table)
{
    const QString t = table.trimmed().toUpper();
    // Any table other than ENTDRVE and ENTGRUP gets the list prefix.
    const char* prefix = t == QLatin1String("ENTDRVE") ? "ドライバー_" : t == QLatin1String("ENTGRUP") ? "グループ_"
                                                                                                  : "取得リスト_";
    // The name is stamped to the second, so two backups of one table within the same second get
    // the same name.
    return QDir(folder).filePath(T(prefix) + Clock::Now().toString(QStringLiteral("yyMMddhhmmss"))
                                 + QStringLiteral(".csv"));
}

QStringList MasterTables::BackupLines(const QSqlDatabase& db, const QString& table)
{
    const QString t = table.trimmed().toUpper();
    // Any table other than ENTLIST and ENTDRVE falls through to the ENTGRUP query.
    const QString sql = t == QLatin1String("ENTLIST")
        ? QStringLiteral("select ETCCARD,CARNO,DRVERID,GROUPID from ENTLIST order by ETCCARD,CARNO")
        : t == QLatin1String("ENTDRVE") ? QStringLiteral("select * from ENTDRVE order by DRVERCD")
                                        : QStringLiteral("select * from ENTGRUP order by GROUPCD");
    QStringList lines;
    QSqlQuery q = DbExec(db, sql);
    const QSqlRecord rec = q.record();
    while (q.next()) {
        // The title is written when the first row arrives, so an empty table gives no lines at
        // all.
        if (lines.isEmpty()) {
            QString title;
            for (int i = 0; i < rec.count(); ++i) {
                const QString name = BackupTitle(rec.fieldName(i).trimmed());
                // Only titled columns appear in the title line, while each data line writes every
                // selected column.
                if (!name.isEmpty())
                    title += QLatin1Char('"') + name + QStringLiteral("\",");
            }
            lines << title;
        }
        QString line;
        for (int i = 0; i < rec.count(); ++i)
            line += QLatin1Char('"') + DbValueText(q.value(i)) + QStringLiteral("\",");
        lines << line;
    }
    return lines;
}

void MasterTables::DeleteAllRows(const QString& table)
{
    const QString t = table.trimmed().toUpper();
    DbDataset* ds = DatasetOf(t);
    // Only the three whole-list tables can be emptied; any other name does nothing.
    if (!ds || ListSlot(t) < 0)
        return;
    // Runs on db_ directly, outside the dataset, so the refresh after it is what shows the empty
    // table.
    DbExec(db_, QStringLiteral("delete from ") + t);
    RefreshKeepLabels(ds);
}
