/*
 * Writes the road masters out as distribution files, empties them, and filters their datasets.
 * ExportRoadMasters reads each table in the order given by RoadMasterTables and makes header and
 * row lines. It adds a catch-all 9999 row when CORPMAS or ROADMAS has none, then writes a plain
 * and a scrambled file into the data folder, removing every other letter-case spelling of the same
 * names. It also tries copies beside the executable. RoadFilterCondition turns a filter combo text
 * into a WHERE condition and a code, and ApplyRoadFilter reselects a dataset with that condition.
 */
#include "core/masters/RoadMasterExport.h"

#include "core/files/AtomicFile.h"

#include "core/base/Errors.h"
#include "core/database/Database.h"
#include "core/database/DbDataset.h"
#include "core/files/FileLookup.h"
#include "core/masters/RoadMasterFile.h"
#include "core/text/Strings.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Must match the "(不明分)" entry of kMasterFilters, or choosing it would give no condition.
const QString kUnknown = QStringLiteral("(不明分)");

// The write goes through WriteFileAtomically. On failure its error carries the native path of the
// file.
void saveFile(const QString& path, const QByteArray& bytes)
{
    WriteFileAtomically(path, bytes, QStringLiteral("%1 を書き込めません。").arg(QDir::toNativeSeparators(path)));
}

// Every spelling of NAME in FOLDER but KEEP: the loader matches names without
// regard to letter case, so a stale "CORPMAS.ORG" must go as well as
// "CORPMAS.org".
void deleteIgnoringCase(const QString& folder, const QString& name, const QString& keep = QString())
{
    for (const QString& entry : QDir(folder).entryList(QDir::Files)) {
        if (entry.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const QString path = QDir(folder).filePath(entry);
        if (path == keep)
            continue;
        // Any file that cannot be removed stops the export with TvError. Files already written
        // stay.
        if (!QFile::remove(path))
            throw TvError(QStringLiteral("%1 を削除できません。").arg(QDir::toNativeSeparators(path)));
    }
}

// The row that stands for roads of no known company (or no known road).
QStringList otherRow(const QString& table)
{
    if (table == QLatin1String("CORPMAS"))
        return {QStringLiteral("9999"), QStringLiteral("その他道路公社")};
    if (table == QLatin1String("ROADMAS"))
        return {QStringLiteral("9999"), QStringLiteral("その他道路"), QStringLiteral("9999")};
    return {};
}

// Any table other than CORPMAS gets RDCODE. It is called only when otherRow is non-empty, that is
// for CORPMAS or ROADMAS.
QString codeColumn(const QString& table)
{
    return table == QLatin1String("CORPMAS") ? QStringLiteral("CPCODE") : QStringLiteral("RDCODE");
}

} // namespace

QStringList ExportRoadMasters(const QSqlDatabase& db, const QString& dataFolder, const QString& exeFolder)
{
    QStringList written;
    for (const QString& table : RoadMasterTables()) {

        // "select *" keeps the table's own column order, so header names and row values line up by
        // index.
        QSqlQuery q = DbExec(db, QStringLiteral("select * from ") + table);
        const QSqlRecord rec = q.record();
        QStringList header;
        for (int i = 0; i < rec.count(); ++i)
            header << rec.fieldName(i);
        QList<QStringList> rows;
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < rec.count(); ++i)
                row << (q.value(i).isNull() ? QString() : q.value(i).toString());
            rows << row;
        }
        // An empty table is not exported: its old files go, in every spelling, so a stale file
        // cannot be loaded in its place.
        if (rows.isEmpty()) {
            // A table without rows is left with no files.
            for (const QString& ext : {QStringLiteral(".org"), QStringLiteral(".csv")})
                deleteIgnoringCase(dataFolder, table + ext);
            continue;
        }

        const QStringList other = otherRow(table);
        if (!other.isEmpty()) {
            // The catch-all row is appended last and only when no row already has code 9999, so
            // the file never holds that code twice.
            QSqlQuery probe = DbExec(db,
                QStringLiteral("select * from %1 where %2=:CODE").arg(table, codeColumn(table)),
                {{QStringLiteral("CODE"), QStringLiteral("9999")}});
            if (!probe.next())
                rows << other;
        }

        // Both file forms come from the same lines, so the .csv and .org files hold the same rows.
        const QStringList lines = RoadMasterLines(header, rows);
        const QByteArray plain = RoadMasterPlainFile(lines);
        const QByteArray scrambled = RoadMasterScrambledFile(lines);
        // The data folder's files are the work: each replaced whole, and only
        // then the other spellings of its name removed.
        const QString base = dataFolder + QLatin1Char('/') + table;
        // The .csv is written and cleaned up before the .org. Each file is first replaced whole;
        // only then are its other spellings deleted, and the path just written is passed as the
        // one to keep.
        for (const auto& [ext, bytes] : {std::pair{QStringLiteral(".csv"), plain}, std::pair{QStringLiteral(".org"), scrambled}}) {
            saveFile(base + ext, bytes);
            // On a folder that ignores letter case, the written file matches its own name; the
            // keep argument is what spares it.
            deleteIgnoringCase(dataFolder, table + ext, base + ext);
            written << base + ext;
        }
        // The copies beside the program are for distribution; a program
        // folder that cannot be written (a normal install) is passed over.
        if (!exeFolder.isEmpty() && QDir(exeFolder) != QDir(dataFolder)) {
            const QString copy = exeFolder + QLatin1Char('/') + table;
            for (const auto& [ext, bytes] : {std::pair{QStringLiteral(".csv"), plain}, std::pair{QStringLiteral(".org"), scrambled}})
                if (TryWriteFileAtomically(copy + ext, bytes))
                    written << copy + ext;
        }
    }
    return written;
}

void DeleteRoadMasters(const QSqlDatabase& db)
{
    // Each delete is a separate statement. A failure part-way leaves the earlier tables already
    // emptied.
    for (const QString& table : RoadMasterTables())
        DbExec(db, QStringLiteral("delete from ") + table);
}

// CODE is cleared first, so it is empty whenever no "=" form is found. For example "12=Foo" gives
// code "12" and "COLUMN=:CODE", while "=Foo" gives an empty code.
QString RoadFilterCondition(const QString& comboText, const QString& column, QString* code)
{
    code->clear();
    const QString text = TrimBoth(comboText);
    if (text.isEmpty())
        return QString();
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    if (eq >= 0) {
        *code = text.left(eq);
        return column + QStringLiteral("=:CODE");
    }
    if (text == kUnknown)
        return QStringLiteral("(%1 is Null) or (%1='')").arg(column);
    return QString();
}

// The display labels are saved before close because reselecting the dataset would otherwise lose
// them.
bool ApplyRoadFilter(DbDataset* dataset, const QString& table, const QString& condition, const QString& code)
{
    const bool wasOpen = dataset->isOpen();
    const QStringList labels = dataset->displayLabels();
    // A close that fails, with a pending edit that cannot be written, leaves the dataset as it was
    // and applies no filter.
    if (!dataset->close())
        return false;
    if (condition.isEmpty()) {
        // With no condition the dataset goes back to the whole table.
        dataset->setTableName(table); // the row order is kept
    } else {
        // Lookup fields are not table columns, so they are left out of the select list. The key
        // columns are added so the filtered rows can still be edited.
        QStringList cols;
        for (const DbField& f : dataset->fields())
            if (!f.isLookup())
                cols << f.name;
        cols << DbKeyColumns();
        QVariantMap params;
        // The "(不明分)" condition has no parameter, so CODE is bound only when the condition names
        // it.
        if (condition.contains(QLatin1String(":CODE")))
            params.insert(QStringLiteral("CODE"), code);
        dataset->setSelectSql(QStringLiteral("select %1 from %2 where %3")
                                  .arg(cols.join(QStringLiteral(", ")), table, condition),
                              table, params);
    }
    // A dataset that was closed before stays closed under its new select.
    if (wasOpen) {
        dataset->open();
        dataset->setDisplayLabels(labels);
        dataset->first();
    }
    return true;
}
