/*
 * Exports, empties and filters the road master tables, and wires the main window's road-master tab
 * to those operations. ExportRoadMasters reads each table that RoadMasterTables names and adds a
 * catch-all "9999" row to CORPMAS or ROADMAS when the table has rows but lacks one. It then writes
 * a plain and a scrambled file into both the data folder and the executable's folder.
 * RoadFilterCondition turns a combo's text into a where clause that ApplyRoadFilter applies by
 * reopening the dataset, so the company combo narrows ROADMAS and the road combo narrows ICMAS.
 * The page, filter and button handlers catch TvError and show it through the platform notifier.
 */
#include "gui/edit/RoadMasterExport.h"

#include "core/database/Database.h"
#include "core/database/DbDataset.h"
#include "core/files/FileLookup.h"
#include "gui/main/MainWindowBehaviour.h"
#include "core/masters/MasterTables.h"
#include "core/masters/RoadMasterFile.h"
#include "gui/main/MainWindow.h"
#include "core/base/Errors.h"
#include "core/files/Shell.h"
#include "core/text/TextUtil.h"
#include "platform/Platform.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSaveFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>

namespace {

// The filter-combo entry for rows that carry no code; RoadFilterCondition compares the trimmed
// combo text with it exactly.
const QString kUnknown = QStringLiteral("(不明分)");

// QSaveFile replaces the target only on commit. A failed open, a short write or a failed commit
// raises TvError naming the path in native separators.
void saveFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw TvError(QStringLiteral("%1 を書き込めません。").arg(QDir::toNativeSeparators(path)));
}

// Every spelling of NAME in FOLDER: the loader matches names without regard
// to letter case, so a stale "CORPMAS.ORG" must go as well as "CORPMAS.org".
void deleteIgnoringCase(const QString& folder, const QString& name)
{
    // FindFileIgnoringCase yields one match per call, so each removal lets the next call find
    // another spelling until none is left. A file that cannot be removed throws instead of being
    // found again on the next pass.
    for (;;) {
        const QString path = FindFileIgnoringCase(folder, name);
        if (path.isEmpty())
            return;
        if (!QFile::remove(path))
            throw TvError(QStringLiteral("%1 を削除できません。").arg(QDir::toNativeSeparators(path)));
    }
}

// The row that stands for roads of no known company (or no known road).
QStringList otherRow(const QString& table)
{
    // CORPMAS gets a two-value row and ROADMAS a three-value row; any other table gets an empty
    // list, which the caller reads as "add no catch-all row".
    if (table == QLatin1String("CORPMAS"))
        return {QStringLiteral("9999"), QStringLiteral("その他道路公社")};
    if (table == QLatin1String("ROADMAS"))
        return {QStringLiteral("9999"), QStringLiteral("その他道路"), QStringLiteral("9999")};
    return {};
}

// Only reached for CORPMAS and ROADMAS, the tables otherRow gives a row for, so every table but
// CORPMAS keys on RDCODE here.
QString codeColumn(const QString& table)
{
    return table == QLatin1String("CORPMAS") ? QStringLiteral("CPCODE") : QStringLiteral("RDCODE");
}

} // namespace

QStringList ExportRoadMasters(const QSqlDatabase& db, const QString& dataFolder, const QString& exeFolder)
{
    QStringList written;
    // Old files go before the query, so a table that now has no rows leaves no stale ".org" or
    // ".csv" in the data folder. Files beside the executable are not deleted.
    for (const QString& table : RoadMasterTables()) {
        // The 200 ms pause after each deletion is dropped: nothing on Linux
        // holds on to a deleted file.
        for (const QString& ext : {QStringLiteral(".org"), QStringLiteral(".csv")})
            deleteIgnoringCase(dataFolder, table + ext);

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
        // An empty table writes no files and so gets no catch-all row either.
        if (rows.isEmpty())
            continue;

        const QStringList other = otherRow(table);
        if (!other.isEmpty()) {
            // The database is asked rather than ROWS being scanned, so any stored row with code
            // 9999 prevents a second one.
            QSqlQuery probe = DbExec(db,
                QStringLiteral("select * from %1 where %2=:CODE").arg(table, codeColumn(table)),
                {{QStringLiteral("CODE"), QStringLiteral("9999")}});
            if (!probe.next())
                rows << other;
        }

        // Both files come from the same lines, so the plain and scrambled copies hold the same
        // rows in the same order.
        const QStringList lines = RoadMasterLines(header, rows);
        const QByteArray plain = RoadMasterPlainFile(lines);
        const QByteArray scrambled = RoadMasterScrambledFile(lines);
        // Paths are listed per folder as ".csv" then ".org", data folder first. For CORPMAS:
        // data/CORPMAS.csv, data/CORPMAS.org, then the same two beside the executable. A throw
        // midway leaves the earlier files in place.
        for (const QString& folder : {dataFolder, exeFolder}) {
            const QString base = folder + QLatin1Char('/') + table;
            saveFile(base + QStringLiteral(".csv"), plain);
            saveFile(base + QStringLiteral(".org"), scrambled);
            written << base + QStringLiteral(".csv") << base + QStringLiteral(".org");
        }
    }
    return written;
}

void DeleteRoadMasters(const QSqlDatabase& db)
{
    for (const QString& table : RoadMasterTables())
        DbExec(db, QStringLiteral("delete from ") + table);
}

QString RoadFilterCondition(const QString& comboText, const QString& column, QString* code)
{
    // The code is cleared first, so a caller never keeps a stale code when the text has no "=".
    code->clear();
    const QString text = TrimBoth(comboText);
    if (text.isEmpty())
        return QString();
    // Only the text before the first "=" is the code: "0012=name" with column RDCORP gives code
    // "0012" and condition "RDCORP=:CODE".
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    if (eq >= 0) {
        *code = text.left(eq);
        return column + QStringLiteral("=:CODE");
    }
    // The unknown entry matches rows whose column is NULL or empty. Any other text without "="
    // yields an empty condition, which ApplyRoadFilter treats as no filter.
    if (text == kUnknown)
        return QStringLiteral("(%1 is Null) or (%1='')").arg(column);
    return QString();
}

bool ApplyRoadFilter(DbDataset* dataset, const QString& table, const QString& condition, const QString& code)
{
    // The open state and the display labels are read before closing so that both can be restored
    // after the reopen.
    const bool wasOpen = dataset->isOpen();
    const QStringList labels = dataset->displayLabels();
    // When the close fails, false is returned before the table or the SQL is changed.
    if (!dataset->close())
        return false;
    if (condition.isEmpty()) {
        dataset->setTableName(table); // the row order is kept
    } else {
        QStringList cols;
        // Only non-lookup fields go into the select list, followed by the columns from
        // DbKeyColumns.
        for (const DbField& f : dataset->fields())
            if (!f.isLookup())
                cols << f.name;
        cols << DbKeyColumns();
        QVariantMap params;
        // CODE is bound only when the condition uses it; the unknown-rows condition takes no
        // parameter.
        if (condition.contains(QLatin1String(":CODE")))
            params.insert(QStringLiteral("CODE"), code);
        dataset->setSelectSql(QStringLiteral("select %1 from %2 where %3")
                                  .arg(cols.join(QStringLiteral(", ")), table, condition),
                              table, params);
    }
    // A closed dataset stays closed; only one that was open is reopened, relabelled and moved to
    // its first row.
    if (wasOpen) {
        dataset->open();
        dataset->setDisplayLabels(labels);
        dataset->first();
    }
    return true;
}

RoadMasterTab::RoadMasterTab(MainWindow& window)
    : QObject(&window), w_(window)
{
    connect(w_.Pg_RoadM, &QTabWidget::currentChanged, this, [this] { Pg_RoadMChange(); });
    connect(w_.Cb_CORPMAS, &QComboBox::currentTextChanged, this, [this] { Cb_CORPMASChange(); });
    connect(w_.Cb_ROADMAS, &QComboBox::currentTextChanged, this, [this] { Cb_ROADMASChange(); });
    connect(w_.Bt_MakeCSV_RD, &QPushButton::clicked, this, [this] { Bt_MakeCSV_RDClick(); });
    connect(w_.Bt_DeleteRD, &QPushButton::clicked, this, [this] { Bt_DeleteRDClick(); });
    // The label has no click signal; eventFilter turns a left-button release inside it into
    // Lb_DoraPuraClick.
    w_.Lb_DoraPura->installEventFilter(this);
}

void RoadMasterTab::Pg_RoadMChange()
{
    MasterTables& m = w_.Masters;
    QWidget* page = w_.Pg_RoadM->currentWidget();
    // Maps the visible page to its dataset. Any other page gives nullptr, which is passed to
    // RefreshKeepLabels as it is.
    DbDataset* ds = page == w_.Tb_RDM_Corp ? m.Tbl_CORPMAS
                  : page == w_.Tb_RDM_Road ? m.Tbl_ROADMAS
                  : page == w_.Tb_RDM_IC   ? m.Tbl_ICMAS
                  : page == w_.Tb_RDM_ORIC ? m.Tbl_ORICMAS
                                           : nullptr;
    try {
        MasterTables::RefreshKeepLabels(ds);
    } catch (const TvError& e) {
        // Errors must not travel through Qt's event loop; show them here.
        platform::notifier().error(e.message());
    }
}

void RoadMasterTab::filter(DbDataset* dataset, const QString& table, const QString& text, const QString& column)
{
    // A null dataset is ignored.
    if (!dataset)
        return;
    QString code;
    const QString condition = RoadFilterCondition(text, column, &code);
    try {
        ApplyRoadFilter(dataset, table, condition, code);
    } catch (const TvError& e) {
        platform::notifier().error(e.message());
    }
}

void RoadMasterTab::Cb_CORPMASChange()
{
    // A company choice narrows the roads to that company's RDCORP.
    filter(w_.Masters.Tbl_ROADMAS, QStringLiteral("ROADMAS"), w_.Cb_CORPMAS->currentText(), QStringLiteral("RDCORP"));
}

void RoadMasterTab::Cb_ROADMASChange()
{
    // A road choice narrows the toll gates to that road's ICROAD.
    filter(w_.Masters.Tbl_ICMAS, QStringLiteral("ICMAS"), w_.Cb_ROADMAS->currentText(), QStringLiteral("ICROAD"));
}

void RoadMasterTab::done(const QPushButton* button)
{
    platform::notifier().info(QStringLiteral("【") + button->text() + QStringLiteral("】処理を完了しました。"));
}

void RoadMasterTab::Bt_MakeCSV_RDClick()
{
    try {
        // The list of written paths is not used. On failure the error is shown and the completion
        // message is skipped.
        ExportRoadMasters(w_.DbConnection, w_.RS().DataFolder, w_.RS().ExeFolder);
    } catch (const TvError& e) {
        platform::notifier().error(e.message());
        return;
    }
    done(w_.Bt_MakeCSV_RD);
}

void RoadMasterTab::Bt_DeleteRDClick()
{
    MasterTables& m = w_.Masters;
    try {
        DeleteRoadMasters(w_.DbConnection);
        // After emptying, the three datasets are refreshed so that their grids show the empty
        // tables.
        for (DbDataset* ds : {m.Tbl_CORPMAS, m.Tbl_ROADMAS, m.Tbl_ICMAS})
            MasterTables::RefreshKeepLabels(ds);
    } catch (const TvError& e) {
        platform::notifier().error(e.message());
        return;
    }
    done(w_.Bt_DeleteRD);
}

void RoadMasterTab::Lb_DoraPuraClick()
{
    QLabel* label = w_.Lb_DoraPura;
    // The label's own text is the target that is opened. The label is then recoloured with the
    // visited link colour, converted from BGR.
    ShellOpen(label->text());
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, ColorFromBgr(w_.RS().LinkColors.visited));
    label->setPalette(p);
}

bool RoadMasterTab::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == w_.Lb_DoraPura && event->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(event);
        // The release must fall inside the label, so a press dragged off it opens nothing. The
        // event is always passed on to QObject afterwards.
        if (me->button() == Qt::LeftButton && w_.Lb_DoraPura->rect().contains(me->position().toPoint()))
            Lb_DoraPuraClick();
    }
    return QObject::eventFilter(watched, event);
}
