/*
 * Provides the base dialog for editing usage records, and the grid dataset it shows. The
 * constructor parses the design's column lines and builds the selection panel, the fetch panel,
 * the grid, the navigator and the buttons. A subclass binds its EditGridDataset with BindRecords,
 * builds fields with RecordGridFields and loads rows through OpenRecords. records_ must be bound
 * before Open, because Open loads combos or rows. Open picks one of two modes. The normal mode
 * shows dates and range combos, while GETMAINT shows the last fetch time and loads rows at once,
 * and ReadSelection then takes the selection from the main program. Bt_CSVClick saves the visible
 * fields of all loaded rows and remembers the folder for the next save.
 */
#include "gui/edit/UsageEditWindow.h"

#include "core/files/AtomicFile.h"

#include "core/base/Clock.h"
#include "core/base/Errors.h"
#include "core/files/Shell.h"
#include "core/program/RunState.h"
#include "core/text/CsvUtil.h"
#include "core/text/Sjis.h"
#include "core/text/Utf8Text.h"
#include "gui/app/ProgramContext.h"
#include "gui/edit/EditColumnWidth.h"
#include "gui/widgets/RecordNavigator.h"
#include "gui/main/MasterTablesBinding.h"
#include "gui/widgets/DataGrid.h"
#include "gui/widgets/DatePicker.h"
#include "gui/widgets/Named.h"
#include "gui/widgets/WindowLayout.h"
#include "platform/Platform.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// This mode makes Open and ReadSelection work on the rows of the last fetch instead of the
// selection controls.
const QString kGetMaint = QStringLiteral("GETMAINT");

} // namespace

// Any letter other than "I" or "F", the empty string included, gives a text field.
DbField::Kind FieldTypeOfLetter(const QString& letter)
{
    if (letter == QLatin1String("I"))
        return DbField::Integer;
    if (letter == QLatin1String("F"))
        return DbField::Float;
    return DbField::Text;
}

// ---- grid dataset -----------------------------------------------------------------------

EditGridDataset::EditGridDataset(QObject* parent, const QList<EditColumn>& columns, const EditGridColours& colours)
    : DbDataset(parent), columns_(columns), colours_(colours)
{
}

QVariant EditGridDataset::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    // A negative field index means the view column has no field, so the base class answers every
    // role for it.
    const int f = columnField(index.column());
    if (f < 0)
        return DbDataset::data(index, role);
    const QString field = fields()[f].name;
    switch (role) {
    case Qt::BackgroundRole:
        // Rows are striped only when both colours are valid and differ. Row indexes count from
        // zero, so row 0 takes colours_.odd and row 1 takes colours_.even.
        if (colours_.odd != colours_.even && colours_.odd.isValid() && colours_.even.isValid())
            return index.row() % 2 == 0 ? colours_.odd : colours_.even;
        return QVariant();
    case Qt::DisplayRole: {
        // Display text comes from the column's mask. An invalid result, when there is no column or
        // no mask, falls through to the base class's text.
        const QVariant text = fieldText(field, value(index.row(), field));
        if (text.isValid())
            return text;
        break;
    }
    case Qt::TextAlignmentRole: {
        // An empty align string in the column line leaves the base class's alignment.
        const QVariant align = fieldAlignment(field);
        if (align.isValid())
            return align;
        break;
    }
    default:
        break;
    }
    return DbDataset::data(index, role);
}

QVariant EditGridDataset::fieldText(const QString& field, const QVariant& value) const
{
    const EditColumn* c = FindEditColumn(columns_, field);
    return c && !c->mask.isEmpty() ? QVariant(EditFieldText(*c, value)) : QVariant();
}

QVariant EditGridDataset::fieldAlignment(const QString& field) const
{
    const EditColumn* c = FindEditColumn(columns_, field);
    return c && !c->align.isEmpty() ? QVariant(EditColumnAlignment(c->align)) : QVariant();
}

// ---- window -----------------------------------------------------------------------------

UsageEditWindow::UsageEditWindow(ProgramContext& main, const Design& design, QWidget* parent)
    : QDialog(parent), main_(main), design_(design)
{
    setObjectName(QLatin1String(design.objectName));
    setWindowTitle(main_.Caption() + T(design.caption));
    columns_ = ParseEditColumns(design.columnLines);
    BuildUi();
    // saveFileDialog is a replaceable function member; Bt_CSVClick saves nothing when it is unset
    // or returns an empty name.
    saveFileDialog = [](QWidget* p, const QString& proposed, const QString& filter) {
        return QFileDialog::getSaveFileName(p, QString(), proposed, filter);
    };
}

UsageEditWindow::~UsageEditWindow() = default;

void UsageEditWindow::BuildUi()
{
    auto combo = [this](const char* name) { return NewRangeCombo(name); };
    // Lays one "from ～ to" row at grid columns 0 to 3; column 4 later takes the stretch.
    auto range = [](QGridLayout* g, int row, QWidget* label, QComboBox* a, QComboBox* b) {
        g->addWidget(label, row, 0);
        g->addWidget(a, row, 1);
        g->addWidget(new QLabel(T("～")), row, 2);
        g->addWidget(b, row, 3);
    };

    Pn_SelData = Named(new QWidget(this), "Pn_SelData");
    Dt_Date1 = Named(new DatePicker(Pn_SelData), "Dt_Date1");
    Dt_Date2 = Named(new DatePicker(Pn_SelData), "Dt_Date2");
    // The input method is switched off on both date pickers, as NewRangeCombo does for the range
    // combos.
    for (QDateEdit* d : {Dt_Date1, Dt_Date2})
        d->setAttribute(Qt::WA_InputMethodEnabled, false);
    Bt_ReadSet = Named(new QPushButton(T("過去ﾃﾞｰﾀ 読込み"), Pn_SelData), "Bt_ReadSet");
    Pg_InpRange = Named(new QTabWidget(Pn_SelData), "Pg_InpRange");
    Tb_InpCARETC = Named(new QWidget, "Tb_InpCARETC");
    Tb_InpOther = Named(new QWidget, "Tb_InpOther");
    Cb_CAR1 = combo("Cb_CAR1"); Cb_CAR2 = combo("Cb_CAR2");
    Cb_ETC1 = combo("Cb_ETC1"); Cb_ETC2 = combo("Cb_ETC2");
    Cb_DRV1 = combo("Cb_DRV1"); Cb_DRV2 = combo("Cb_DRV2");
    Cb_GRP1 = combo("Cb_GRP1"); Cb_GRP2 = combo("Cb_GRP2");
    Cb_NOT1 = combo("Cb_NOT1"); Cb_NOT2 = combo("Cb_NOT2");
    Lb_NOT = Named(new QLabel(T("(汎用項目)")), "Lb_NOT");

    basicRanges_ = new QGridLayout(Tb_InpCARETC);
    range(basicRanges_, 0, new QLabel(T("車両番号")), Cb_CAR1, Cb_CAR2);
    range(basicRanges_, 1, new QLabel(T("ETC番号")), Cb_ETC1, Cb_ETC2);
    auto* other = new QGridLayout(Tb_InpOther);
    range(other, 0, new QLabel(T("ﾄﾞﾗｲﾊﾞｰ")), Cb_DRV1, Cb_DRV2);
    range(other, 1, new QLabel(T("ｸﾞﾙｰﾌﾟ")), Cb_GRP1, Cb_GRP2);
    range(other, 2, Lb_NOT, Cb_NOT1, Cb_NOT2);
    // "From" and "to" lists are equally wide whatever their entries; room
    // to spare goes right of them.
    for (QGridLayout* g : {basicRanges_, other}) {
        WindowLayout::Inner(g);
        g->setColumnStretch(4, 1);
    }
    Pg_InpRange->addTab(Tb_InpCARETC, T("基本"));
    Pg_InpRange->addTab(Tb_InpOther, T("詳細"));

    auto* sel = new QVBoxLayout(Pn_SelData);
    WindowLayout::Nested(sel);
    auto* dates = new QHBoxLayout;
    WindowLayout::Nested(dates);
    dates->addWidget(new QLabel(T("日付")));
    dates->addWidget(Dt_Date1);
    dates->addWidget(new QLabel(T("～")));
    dates->addWidget(Dt_Date2);
    dates->addStretch();
    dates->addWidget(Bt_ReadSet);
    sel->addLayout(dates);
    sel->addWidget(Pg_InpRange);

    Pn_GetMaint = Named(new QWidget(this), "Pn_GetMaint");
    Lb_GDatTim = Named(new QLabel(Pn_GetMaint), "Lb_GDatTim");
    auto* gm = new QVBoxLayout(Pn_GetMaint);
    WindowLayout::Nested(gm);
    gm->addWidget(new QLabel(T("今回取得ﾃﾞｰﾀ")));
    auto* gmRow = new QHBoxLayout;
    WindowLayout::Nested(gmRow);
    gmRow->addWidget(new QLabel(T("処理日時")));
    gmRow->addWidget(Lb_GDatTim);
    gmRow->addStretch();
    gm->addLayout(gmRow);
    gm->addStretch();
    // The fetch panel starts hidden; Open decides which of the two panels shows.
    Pn_GetMaint->hide();

    Dg_USEHIST = Named(new DataGrid(this), "Dg_USEHIST");
    // Key presses on the grid reach Dg_USEHISTKeyDown through eventFilter.
    Dg_USEHIST->installEventFilter(this);
    // The widths given in characters assume a narrower face than the one
    // drawn; the grid widens them to its text.
    Dg_USEHIST->SetFitsText(true);

    Nv_USEHIST = Named(new RecordNavigator(this), "Nv_USEHIST");
    // Records are neither added nor deleted here (the dataset refuses both).
    for (auto b : {RecordNavigator::Insert, RecordNavigator::Delete, RecordNavigator::Post, RecordNavigator::Cancel})
        Nv_USEHIST->button(b)->hide();
    Bt_CSV = Named(new QPushButton(T("CSV保存"), this), "Bt_CSV");
    Bt_CLS = Named(new QPushButton(T("閉じる"), this), "Bt_CLS");
    bar_ = new QHBoxLayout;
    WindowLayout::Nested(bar_);
    bar_->addWidget(Nv_USEHIST);
    bar_->addStretch();
    bar_->addWidget(Bt_CSV);
    bar_->addWidget(Bt_CLS);

    top_ = new QHBoxLayout;
    WindowLayout::Nested(top_);
    top_->addWidget(Pn_SelData);
    top_->addWidget(Pn_GetMaint);
    top_->addStretch(1);
    auto* root = new QVBoxLayout(this);
    WindowLayout::Outer(root);
    root->addLayout(top_);
    root->addWidget(new QLabel(T(design_.guide)));
    root->addWidget(Dg_USEHIST, 1);
    root->addLayout(bar_);
    resize(1000, 640);

    connect(Bt_ReadSet, &QPushButton::clicked, this, [this] { Bt_ReadSetClick(); });
    connect(Bt_CSV, &QPushButton::clicked, this, [this] { Bt_CSVClick(); });
    // Closing rejects the dialog, so exec returns QDialog::Rejected.
    connect(Bt_CLS, &QPushButton::clicked, this, &QDialog::reject);
}

// Each call inserts before the stretch, so the added widgets follow the two panels in the order of
// the calls.
void UsageEditWindow::AddTopWidget(QWidget* widget)
{
    // Before the stretch that keeps the panels at their natural width.
    top_->insertWidget(top_->count() - 1, widget);
}

void UsageEditWindow::BindRecords(EditGridDataset* records)
{
    records_ = records;
    records_->setObjectName(QStringLiteral("Ds_USEHIST"));
    // The listed usage records are edited, never added or deleted.
    records_->setAllowInsert(false);
    records_->setAllowDelete(false);
    BindGrid(records_, Dg_USEHIST, Nv_USEHIST);
}

void UsageEditWindow::SetGridBackground(DataGrid* grid, const QColor& colour)
{
    // An invalid colour leaves the grid's palette untouched.
    if (!colour.isValid())
        return;
    QPalette p = grid->palette();
    p.setColor(QPalette::Base, colour);
    grid->setPalette(p);
}

// ---- opening ----------------------------------------------------------------------------

void UsageEditWindow::Execute(const QString& mode)
{
    // Everything is filled before exec, which blocks until the dialog closes.
    Open(mode);
    exec();
}

void UsageEditWindow::Open(const QString& mode)
{
    mode_ = mode;
    // mode_ is already set, so an override of PrepareOpening can read the mode.
    PrepareOpening();
    if (mode != kGetMaint) {
        Pn_GetMaint->hide();
        Pn_SelData->show();
        Pg_InpRange->setCurrentIndex(0);
        const QDateTime now = Clock::Now();
        // The default period is the seven days before today through today; on the 10th it is the
        // 3rd to the 10th.
        Dt_Date1->setDate(now.addDays(-7).date());
        Dt_Date2->setDate(now.date());
        // Only the kinds in rangeKinds_ are loaded; an override of LoadRangeCombo may answer
        // further kinds.
        for (const QString& kind : std::as_const(rangeKinds_))
            LoadRangeCombo(kind);
    } else {
        Pn_SelData->hide();
        Pn_GetMaint->show();
        Lb_GDatTim->setText(main_.State().FetchStartTime.toString(T("yyyy年 M月 d日　H時 m分 s秒")));
        // In the fetch mode the rows load at once, without Bt_ReadSet.
        LoadRows();
    }
}

void UsageEditWindow::Bt_ReadSetClick()
{
    LoadRows();
}

void UsageEditWindow::LoadRangeCombo(const QString& kind)
{
    // The same lists as the main window's, codes kept with each entry.
    using R = RangeList;
    // Ties each kind name to its list and its combo pair. A kind that matches no name changes no
    // combo.
    const struct { const char* name; R list; QComboBox* a; QComboBox* b; } kinds[] = {
        {"CARNO", R::CAR, Cb_CAR1, Cb_CAR2}, {"ETCCARD", R::ETC, Cb_ETC1, Cb_ETC2},
        {"GROUP", R::GRP, Cb_GRP1, Cb_GRP2}, {"DRIVER", R::DRV, Cb_DRV1, Cb_DRV2},
        {"NOTE", R::NOT, Cb_NOT1, Cb_NOT2},
    };
    for (const auto& k : kinds) {
        if (kind != QLatin1String(k.name))
            continue;
        QList<RangeEntry> entries;
        // When reading fails, the error is shown and both combos are filled from an empty list.
        try {
            entries = RangeListEntries(main_.DbConnection(), k.list, kSelectionRanges);
        } catch (const TvError& e) {
            platform::notifier().error(e.message());
        }
        MasterTablesBinding::FillRangeList(k.a, entries);
        MasterTablesBinding::FillRangeList(k.b, entries);
    }
}

QComboBox* UsageEditWindow::NewRangeCombo(const char* name)
{
    auto* c = Named(new QComboBox(this), name);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    // With AdjustToMinimumContentsLengthWithIcon, the 22-character minimum rather than the entries
    // sets the width, which keeps the "from" and "to" combos equally wide.
    c->setMinimumContentsLength(22);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setAttribute(Qt::WA_InputMethodEnabled, false);
    return c;
}

QString UsageEditWindow::RangeComboCode(const QComboBox* combo)
{
    // A null combo or empty text gives an empty code without asking the binding.
    return !combo || combo->currentText().isEmpty() ? QString() : MasterTablesBinding::RangeCode(combo);
}

// ---- records ----------------------------------------------------------------------------

UsageSelection UsageEditWindow::ReadSelection() const
{
    // In the fetch mode the controls are ignored: the period and ranges come from the main
    // program, with the fetch start time added.
    if (mode_ == kGetMaint) {
        UsageSelection s = main_.PeriodAndRanges();
        s.fetchTime = main_.State().FetchStartTime;
        return s;
    }
    auto text = [](const QComboBox* c) { return c ? c->currentText() : QString(); };
    auto date = [](const QDateEdit* d) { return d ? d->date() : QDate(); };

    UsageSelection s;
    s.from = date(Dt_Date1);
    s.to = date(Dt_Date2);
    // Car and card texts are taken as typed and trimmed, driver and group as the code of the
    // entry, and note texts untrimmed.
    s.car1 = text(Cb_CAR1).trimmed();
    s.car2 = text(Cb_CAR2).trimmed();
    s.card1 = text(Cb_ETC1).trimmed();
    s.card2 = text(Cb_ETC2).trimmed();
    s.driver1 = RangeComboCode(Cb_DRV1);
    s.driver2 = RangeComboCode(Cb_DRV2);
    s.group1 = RangeComboCode(Cb_GRP1);
    s.group2 = RangeComboCode(Cb_GRP2);
    s.note1 = text(Cb_NOT1);
    s.note2 = text(Cb_NOT2);
    return s;
}

QList<DbField> UsageEditWindow::RecordGridFields(const DbField& lookup) const
{
    QList<DbField> fields;
    for (const EditColumn& c : columns_) {
        // Of the lookup columns only the one named like LOOKUP is kept, taking its label, width
        // and read-only flag from the column line; the other lookup columns are dropped.
        if (c.isLookup()) {
            if (c.field == lookup.name) {
                DbField f = lookup;
                f.label = ColumnTitle(c);
                f.width = c.width;
                f.readOnly = !c.editable; // a name picked sets the key
                fields << f;
            }
            continue;
        }
        // The column line's type letter picks the field kind, and its editable flag the read-only
        // state.
        DbField f = DbField::column(c.field, ColumnTitle(c), c.width, FieldTypeOfLetter(c.type));
        f.readOnly = !c.editable;
        fields << f;
    }
    return fields;
}

bool UsageEditWindow::OpenRecords(const QList<DbField>& fields, const QString& sql, const QVariantMap& params)
{
    // The dataset is closed and given its fields before the SQL, so it opens with the new field
    // list. If opening fails, the fields are cleared and false is returned.
    records_->close();
    records_->setFields(fields);
    records_->setSelectSql(sql, QStringLiteral("USEHIST"), params);
    try {
        records_->open();
    } catch (const TvError& e) {
        platform::notifier().error(e.message());
        records_->setFields({});
        return false;
    }
    for (int c = 0; c < records_->columnCount(); ++c) {
        const int f = records_->columnField(c);
        const EditColumn* line = f >= 0 ? FindEditColumn(columns_, records_->fields()[f].name) : nullptr;
        // Each grid column takes the character width from its column line; a column with no line
        // in columns_ uses 10.
        Dg_USEHIST->setColumnWidth(c, CalcColumnWidth(line ? line->width : 10, 9));
    }
    return true;
}

// ---- keys -------------------------------------------------------------------------------

bool UsageEditWindow::Dg_USEHISTKeyDown(QKeyEvent* event)
{
    // Returning true swallows the key. With no open rows or no rows at all, every key press in the
    // grid is swallowed.
    if (!records_->isOpen() || records_->isEmpty())
        return true;
    const int key = event->key();
    // Ctrl+Delete and Insert are swallowed, so the grid neither deletes nor adds records.
    if (key == Qt::Key_Delete && event->modifiers().testFlag(Qt::ControlModifier))
        return true;
    if (key == Qt::Key_Insert)
        return true;
    // With 5 rows, row 4 is at the end, and Down there is swallowed so that no new row is started.
    const bool atEnd = records_->currentRow() >= records_->recordCount() - 1;
    if (key == Qt::Key_Down && atEnd)
        return true;
    if (key == Qt::Key_Tab && atEnd) {
        const int column = Dg_USEHIST->currentIndex().column();
        // Tab on the last row is swallowed, and focus kept on the grid, when there is no current
        // column or the current column lies past the design's edit field. Up to that field, Tab
        // passes through.
        if (column < 0 || column > records_->fieldColumn(QLatin1String(design_.editField))) {
            Dg_USEHIST->setFocus();
            return true;
        }
    }
    return false;
}

bool UsageEditWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses on the grid are filtered; everything else goes on to QDialog.
    if (watched == Dg_USEHIST && event->type() == QEvent::KeyPress
        && Dg_USEHISTKeyDown(static_cast<QKeyEvent*>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

// ---- CSV --------------------------------------------------------------------------------

QString UsageEditWindow::CsvTargetFolder() const
{
    // Picks the folder in this order: the last folder saved to, the unattended CSV folder from the
    // run state, then the settings folder. The chosen folder is created if missing; when it is
    // empty or still absent, the documents folder is used.
    QString folder = csvFolder_;
    if (folder.isEmpty())
        folder = main_.State().UnattendedCsvFolder;
    if (folder.isEmpty())
        folder = main_.SettingsCsvFolder();
    if (!folder.isEmpty() && !QDir(folder).exists())
        QDir().mkpath(folder);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = DocumentsFolder();
    return folder;
}

QString UsageEditWindow::CsvText(const QString& field, const QVariant& value) const
{
    return UsageCsvText(field, value);
}

QStringList UsageEditWindow::CsvLines() const
{
    const QList<DbField>& fields = records_->fields();
    QString title;
    // Every cell is quoted and followed by a comma, so each line ends with a comma. Hidden fields
    // are left out of both the title and the rows, which keeps the two aligned.
    for (const DbField& f : fields)
        if (f.visible)
            title += CsvQuote(f.label) + QLatin1Char(',');
    QStringList lines{title};
    for (int row = 0; row < records_->recordCount(); ++row) {
        QString line;
        for (const DbField& f : fields)
            if (f.visible)
                line += CsvQuote(CsvText(f.name, records_->value(row, f.name))) + QLatin1Char(',');
        lines << line;
    }
    return lines;
}

void UsageEditWindow::Bt_CSVClick()
{
    if (!records_->isOpen() || records_->isEmpty())
        return;
    // Pending edits are written first; if that fails, nothing is saved.
    if (!records_->applyPending())
        return;
    // The proposed name is the target folder, the design's stem, a ten-digit timestamp down to the
    // minute and ".csv".
    const QString proposed = CsvTargetFolder() + QLatin1Char('/') + T(design_.csvStem)
        + Clock::Now().toString(QStringLiteral("yyMMddHHmm")) + QStringLiteral(".csv");
    QString name = saveFileDialog ? saveFileDialog(this, proposed, T(design_.csvFilter)) : QString();
    if (name.isEmpty())
        return;
    // A name without a suffix gets ".csv"; a name with any other suffix is kept as it is.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".csv");

    // An old file of that name is replaced only by a complete new one.
    QString error;
    // The lines are converted by SjisLinesToFile. On failure the message is shown and the
    // remembered folder stays as it was.
    if (!TryWriteFileAtomically(name, SjisLinesToFile(CsvLines()), &error)) {
        platform::notifier().error(error);
        return;
    }
    // CsvTargetFolder checks this folder first, so the next proposal starts where this file went.
    csvFolder_ = QFileInfo(name).absolutePath();
    lastCsvPath_ = name;
    platform::notifier().info(T("ファイル名 %1 で保存されました。").arg(QDir::toNativeSeparators(name)));
}
