/*
 * Reads a comma-separated file decoded from Shift-JIS and writes each line into one of three
 * master tables. run picks the table from the request and reads every line before the
 * DbTransaction starts. It splits each line and hands the values to ImportCardLine or
 * ImportCodeLine, which look up the row by its key, insert or update it, and count the statements.
 * commit is reached only when no line threw and no interruption was seen, including one checked
 * after the last line. The static members serve the column-mapping choice: firstLine,
 * mappingChoices and mappingComplete.
 */
#include "core/masters/ListImport.h"

#include "core/database/Database.h"
#include "core/masters/MasterTables.h"
#include "core/text/CsvUtil.h"
#include "core/text/Numbers.h"
#include "core/text/Sjis.h"
#include "core/text/Strings.h"
#include "platform/Termination.h"

#include <QFile>
#include <QSqlQuery>

namespace {

// The request's table is trimmed and upper-cased before it is compared with these names.
const QString kEntList = QStringLiteral("ENTLIST");
const QString kEntGrup = QStringLiteral("ENTGRUP");
const QString kEntDrve = QStringLiteral("ENTDRVE");
// Separates the lines of an error message.
const QString kCr = QStringLiteral("\r");

// Lengths counted in Shift-JIS bytes: a longer card is skipped, and a longer name is cut by
// CutToBytes.
constexpr int kCardBytes = 32;
constexpr int kNameBytes = 40;

QStringList ReadFileLines(const QString& path)
{
    QFile f(path);
    // An empty path is refused the same way as a file that fails to open.
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        throw ListImportError(QStringLiteral("指定ﾌｧｲﾙを開けませんでした。") + kCr + QStringLiteral("　") + path);
    const QByteArray bytes = f.readAll();
    // readAll can return early when a read fails; checking error() keeps a partial read from being
    // imported as if it were the whole file.
    if (f.error() != QFileDevice::NoError)
        throw ListImportError(QStringLiteral("指定ﾌｧｲﾙを読込めませんでした。") + kCr + QStringLiteral("　") + path);
    return SjisFileToLines(bytes);
}

// The values of one data line; throws for a line that cannot be taken.
QStringList SplitDataLine(const QString& line, int lineNo)
{
    // The decoder puts U+FFFD where bytes form no character.
    if (line.contains(QChar::ReplacementCharacter))
        throw ListImportError(
            QStringLiteral("%1行目に読込めない文字があります（Shift-JISのﾌｧｲﾙではありません）。").arg(lineNo));
    // A quote that never closes would swallow the rest of the line into one
    // value, and the columns would shift silently.
    bool unclosed = false;
    QStringList values = CommaTextSplit(line, &unclosed);
    if (unclosed)
        throw ListImportError(QStringLiteral("%1行目の \" が閉じられていません。").arg(lineNo));
    return values;
}

QString Column(const QStringList& values, int k)
{
    // k is 1-based. 0 or a column past the end gives a null text, so an unmapped or missing column
    // reads as empty.
    return k >= 1 && k <= values.size() ? values[k - 1] : QString();
}

double CodeValue(const QStringList& values, int k)
{
    // An unmapped column gives 0, which both importers treat as "no value".
    if (k < 1)
        return 0;
    // The text is normalised by ComboTextToCode and then parsed, with 0 as the fallback when it
    // does not parse.
    return StrToFloatDefEx(MasterTables::ComboTextToCode(Column(values, k)), 0);
}

bool Exists(const QSqlDatabase& db, const QString& sql, const QVariantMap& params)
{
    QSqlQuery q = DbExec(db, sql, params);
    // True when the select returns at least one row.
    return q.next();
}

void ImportCardLine(const QSqlDatabase& db, const QStringList& v, const ListImportMapping& m, ListImportCounts& c)
{
    const QString card = TrimBoth(Column(v, m.card));
    int car = 0;
    // A car value that is not an integer becomes 0, so the range check below rejects the line.
    if (!ReadInt32(TrimBoth(Column(v, m.car)), &car))
        car = 0;
    const double group = CodeValue(v, m.group);
    const double driver = CodeValue(v, m.driver);
    // A skipped line adds to no count. For example, car "10000" or a card of 33 bytes is dropped
    // without an error.
    if (card.isEmpty() || SjisByteLen(card) > kCardBytes || car < 1 || car > 9999)
        return;

    // Group and driver are written only when the line gives one.
    QVariantMap p{{QStringLiteral("ETCCARD"), card}, {QStringLiteral("CARNO"), car}};
    // Lists the optional columns this line supplies; the same list builds both the insert's column
    // list and the update's set list.
    QStringList given;
    // Zero, negative and unparsable values all count as "not given".
    if (group > 0) {
        p.insert(QStringLiteral("GROUPID"), group);
        given << QStringLiteral("GROUPID");
    }
    if (driver > 0) {
        p.insert(QStringLiteral("DRVERID"), driver);
        given << QStringLiteral("DRVERID");
    }
    const QString where = QStringLiteral(" where (ETCCARD=:ETCCARD) and (CARNO=:CARNO)");
    if (!Exists(db, QStringLiteral("select * from ENTLIST") + where, p)) {
        // For example, with only a group given, this builds "insert into ENTLIST
        // (ETCCARD,CARNO,GROUPID) values (:ETCCARD,:CARNO,:GROUPID)".
        const QStringList columns = QStringList{QStringLiteral("ETCCARD"), QStringLiteral("CARNO")} + given;
        DbExec(db,
               QStringLiteral("insert into ENTLIST (") + columns.join(QLatin1Char(',')) + QStringLiteral(") values (:")
                   + columns.join(QStringLiteral(",:")) + QLatin1Char(')'),
               p);
        ++c.added;
        ++c.total;
        return;
    }
    // The row exists and the line has nothing to change, so no statement runs and nothing is
    // counted.
    if (given.isEmpty())
        return;
    QStringList sets;
    for (const QString& column : given)
        sets << column + QStringLiteral("=:") + column;
    // With both optional columns given: "update ENTLIST set GROUPID=:GROUPID,DRVERID=:DRVERID
    // where (ETCCARD=:ETCCARD) and (CARNO=:CARNO)".
    DbExec(db, QStringLiteral("update ENTLIST set ") + sets.join(QLatin1Char(',')) + where, p);
    ++c.updated;
    ++c.total;
}

// The statements of a code-and-name table.
struct CodeTable {
    // Also the parameter names that select, insert and update bind.
    QString codeColumn, nameColumn;
    QString select, insert, update;
};

const CodeTable kGroups{
    QStringLiteral("GROUPCD"), QStringLiteral("GROUPNM"),
    QStringLiteral("select * from ENTGRUP where GROUPCD=:GROUPCD"),
    QStringLiteral("insert into ENTGRUP (GROUPCD,GROUPNM) values (:GROUPCD,:GROUPNM)"),
    QStringLiteral("update ENTGRUP set GROUPNM=:GROUPNM where GROUPCD=:GROUPCD"),
};
const CodeTable kDrivers{
    QStringLiteral("DRVERCD"), QStringLiteral("DRVERNM"),
    QStringLiteral("select * from ENTDRVE where DRVERCD=:DRVERCD"),
    QStringLiteral("insert into ENTDRVE (DRVERCD,DRVERNM) values (:DRVERCD,:DRVERNM)"),
    QStringLiteral("update ENTDRVE set DRVERNM=:DRVERNM where DRVERCD=:DRVERCD"),
};

void ImportCodeLine(const QSqlDatabase& db, const CodeTable& t, const QStringList& v, const ListImportMapping& m,
                    ListImportCounts& c)
{
    const double code = CodeValue(v, m.code);
    // Written as !(code > 0) so that a NaN is rejected along with 0 and negatives.
    if (!(code > 0))
        return;
    // The name is trimmed and then cut to 40 Shift-JIS bytes; an unmapped name stays null until
    // the next step.
    QString name = m.name > 0 ? CutToBytes(TrimBoth(Column(v, m.name)), kNameBytes) : QString();
    // Written even when empty: an unmapped name empties existing names.
    if (name.isNull())
        name = QStringLiteral("");
    // The select binds only the code; the insert and update use both values.
    const QVariantMap p{{t.codeColumn, code}, {t.nameColumn, name}};
    if (!Exists(db, t.select, p)) {
        DbExec(db, t.insert, p);
        ++c.added;
    } else {
        DbExec(db, t.update, p);
        ++c.updated;
    }
    ++c.total;
}

} // namespace

// When no callback is given, the platform's termination request is asked instead.
ListImport::ListImport(QSqlDatabase db, std::function<bool()> interrupted)
    : db_(std::move(db)), interrupted_(interrupted ? std::move(interrupted) : platform::TerminationRequested)
{
}

ListImportCounts ListImport::run(const ListImportRequest& request) const
{
    // The match ignores case and surrounding blanks, so " entgrup " selects the group table.
    const QString name = request.table.trimmed().toUpper();
    const bool cards = name == kEntList;
    const CodeTable* codeTable = name == kEntGrup ? &kGroups : name == kEntDrve ? &kDrivers : nullptr;
    if (!cards && !codeTable)
        throw ListImportError(QStringLiteral("取込み先のﾃｰﾌﾞﾙが正しくありません。") + kCr + request.table);

    // The file is read before the transaction opens, so an unreadable file throws before any
    // database work starts.
    const QStringList lines = ReadFileLines(request.filePath);
    ListImportCounts counts;
    DbTransaction tx(db_);
    // Skipping the title starts at index 1, while lineNo still counts from the file's first line.
    for (qsizetype i = request.firstLineIsTitle ? 1 : 0; i < lines.size(); ++i) {
        // Nothing new starts once the program is being ended.
        if (interrupted_())
            throw InterruptedError();
        const QString& line = lines[i];
        // Only truly empty lines are skipped; a line of blanks or commas goes through the checks
        // and is dropped there.
        if (line.isEmpty())
            continue;
        const int lineNo = int(i + 1);
        if (cards) {
            // Dashes are removed from the whole line before splitting, so "1234-5678" becomes card
            // "12345678" and a code never reaches ComboTextToCode with a dash. Three empty values
            // are appended after the line's own.
            const QStringList v = SplitDataLine(QString(line).remove(QLatin1Char('-')) + QStringLiteral(",,,"), lineNo);
            ImportCardLine(db_, v, request.mapping, counts);
        } else {
            // Two empty values are appended after the line's own.
            const QStringList v = SplitDataLine(line + QStringLiteral(",,"), lineNo);
            ImportCodeLine(db_, *codeTable, v, request.mapping, counts);
        }
    }
    // An interruption requested while the last line ran still prevents the commit.
    if (interrupted_())
        throw InterruptedError();
    tx.commit();
    return counts;
}

QString ListImport::firstLine(const QString& filePath)
{
    // value(0) gives empty text for a file without lines.
    return ReadFileLines(filePath).value(0);
}

QStringList ListImport::mappingChoices(const QString& firstLine, bool firstLineIsData, int* n)
{
    QString line = QString(firstLine).replace(QLatin1Char(' '), QLatin1Char('_'));
    // The count is taken after the blanks are replaced.
    const int count = int(CommaTextSplit(line).size());
    if (n)
        *n = count;
    // For a data line, each value becomes a numbered choice: "a,b,c" becomes "1列目,2列目,3列目".
    if (firstLineIsData) {
        QStringList names;
        for (int i = 1; i <= count; ++i)
            names << QStringLiteral("%1列目").arg(i);
        line = names.join(QLatin1Char(','));
    }
    // The unselected entry takes index 0, so a choice's index equals the 1-based file column that
    // the mapping stores.
    QString text = QStringLiteral("(未選択),") + line;
    // Drops the trailing comma that an empty line, or one ending in a comma, leaves. For example,
    // an empty line gives "(未選択)," and so a single choice.
    if (text.endsWith(QLatin1Char(',')))
        text.chop(1);
    return CommaTextSplit(text);
}

bool ListImport::mappingComplete(const QString& table, const ListImportMapping& m)
{
    const QString name = table.trimmed().toUpper();
    // Card and car must both be mapped and to different columns; group and driver are optional.
    if (name == kEntList)
        return m.card > 0 && m.car > 0 && m.card != m.car;
    if (name == kEntGrup || name == kEntDrve)
        return m.code > 0;
    // Any other table is never complete.
    return false;
}
