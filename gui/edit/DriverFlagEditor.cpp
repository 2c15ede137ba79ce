/*
 * Lists usage records for editing the driver and for allocating each record to one of three flag
 * columns, with a summary grid showing the count and amount per flag, for unallocated records and
 * in total. A press on a grid cell stores the clicked field; a later double click, or the release
 * menu item, writes the allocation through AllocateUsageRecord, refreshes the records and re-runs
 * the summary. PrepareOpening must run before LoadRows: it rebinds all three datasets to the
 * current connection, opens the driver table used by the name lookup and reads the flag captions.
 * LoadRows builds the where text once, and LoadSummary keeps the summary statement in summarySql_
 * so that later refreshes can reuse it by passing an empty argument.
 */
#include "gui/edit/DriverFlagEditor.h"

#include "core/base/Errors.h"
#include "core/edit/FlagAllocation.h"
#include "core/program/RunState.h"
#include "core/settings/SettingsKeys.h"
#include "core/text/Mask.h"
#include "core/text/Strings.h"
#include "core/text/Utf8Text.h"
#include "gui/app/ProgramContext.h"
#include "gui/edit/EditColumnWidth.h"
#include "gui/widgets/DataGrid.h"
#include "platform/Platform.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>

namespace {

// The flag field names, in the same order as flagCaptions_ and as summary ATB values 1 to 3.
const QString kFlags[] = {QStringLiteral("FLAG1"), QStringLiteral("FLAG2"), QStringLiteral("FLAG3")};

bool IsFlagField(const QString& f)
{
    return f == kFlags[0] || f == kFlags[1] || f == kFlags[2];
}

// Built once on first call. Each column line has seven comma parts; the PRICE mask is quoted
// because it holds a comma. DRIVER and _DRVERNM are the only editable columns. The flag columns
// are centred text columns with a mask, so any non-empty flag value shows as that mask.
const UsageEditWindow::Design& DriverDesign()
{
    // Field name, editable, title, width, type letter, mask, alignment.
    static const UsageEditWindow::Design design{
        "TFm_MaintTrn",
        " = ﾒﾝﾃﾅﾝｽ(ﾄﾞﾗｲﾊﾞｰ/振分)",
        "ﾄﾞﾗｲﾊﾞーの変更が可能です。直接ﾄﾞﾗｲﾊﾞｰ№を入力するか、ﾄﾞﾗｲﾊﾞｰ名称より ﾘｽﾄ選択が可能です。"
        "　振分欄を ﾀﾞﾌﾞﾙｸﾘｯｸにて、それぞれに振分けが可能です。",
        "DRIVER",
        {
            T("UDATE,0,日付,10,I,####/##/##,"),
            T("UTIME,0,時刻,4,S,,R"),
            T("CARNO,0,車両№,5,I,,"),
            T("DRIVER,1,ﾄﾞﾗｲﾊﾞｰ,6,F,,"),
            T("_DRVERNM,1,ﾄﾞﾗｲﾊﾞｰ名,14,S,,"),
            T("ETCCARD,0,ETCｶｰﾄﾞ№,19,S,,"),
            T("ICIN,0,IC(自),14,S,,"),
            T("ICOUT,0,IC(至),14,S,,"),
            T("TYPENAME,0,車種,8,S,,"),
            T("PRICE,0,通行料金,7,I,\"#,##0\","),
            T("FLAG1,0,振分①,7,S,★,C"),
            T("FLAG2,0,振分②,7,S,★,C"),
            T("FLAG3,0,振分③,7,S,★,C"),
        },
        "データ編集(ドラ振分)_",
        "CSV形式ﾌｧｲﾙ (*.CSV *.csv);;全てのﾌｧｲﾙ (*)",
    };
    return design;
}

// The allocation summary: one row per flag, the unallocated and the total,
// with the window's captions.
class SummaryDataset : public EditGridDataset {
public:
    // The base gets no edit columns; LoadSummary sets this dataset's fields again before every
    // run.
    SummaryDataset(DriverFlagEditor* owner, const EditGridColours& colours)
        : EditGridDataset(owner, noColumns(), colours), owner_(owner) {}

protected:
    // Goes through the owner so that the ATB captions follow the flagCaptions_ read at the latest
    // opening.
    QVariant fieldText(const QString& field, const QVariant& value) const override
    {
        return owner_->SummaryFieldGetText(field, value);
    }
    QVariant fieldAlignment(const QString& field) const override
    {
        // The kind column is centred; the count and amount columns are right aligned.
        return field == QLatin1String("ATB") ? QVariant(Qt::AlignHCenter | Qt::AlignVCenter)
                                             : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    }

private:
    // A function-local static, so the reference given to the base constructor stays valid for as
    // long as the dataset exists.
    static const QList<EditColumn>& noColumns()
    {
        static const QList<EditColumn> none;
        return none;
    }

    DriverFlagEditor* owner_;
};

} // namespace

// For "AB", the padding and the cut to 8 leave "AB" plus six blanks, and those six become three
// full-width blanks.
QString MaintFlagCaption(const QString& editText)
{
    QString s = StrLeftN(editText.trimmed() + QString(8, QLatin1Char(' ')), 8);
    return ReplaceAll(s, QStringLiteral("  "), T("　"));
}

DriverFlagEditor::DriverFlagEditor(ProgramContext& main, QWidget* parent)
    : UsageEditWindow(main, DriverDesign(), parent)
{
    auto* records = new EditGridDataset(this, columns_, colours_);
    Qr_USEHIST = records;
    // The summary is read-only and takes no inserts or deletes, so its totals cannot be edited
    // from the grid.
    Qr_SumHIST = new SummaryDataset(this, sumColours_);
    Qr_SumHIST->setObjectName(QStringLiteral("Ds_SumHIST"));
    Qr_SumHIST->setReadOnly(true);
    Qr_SumHIST->setAllowInsert(false);
    Qr_SumHIST->setAllowDelete(false);
    // The driver table, read-only; LoadRows uses it for the _DRVERNM lookup from DRVERCD to
    // DRVERNM.
    Tb_ENTDRVE = new DbDataset(this);
    Tb_ENTDRVE->setTableName(QStringLiteral("ENTDRVE"));
    Tb_ENTDRVE->setReadOnly(true);

    // Runs after Qr_SumHIST exists, because BuildSummary binds that dataset to the new grid.
    BuildSummary();
    BindRecords(records);
    // Hints draw a carriage return as a blank; the line feed breaks the line.
    Dg_USEHIST->setToolTip(T("振分け項目上 ﾀﾞﾌﾞﾙｸﾘｯｸ にて、振分け/解除が行えます。\r\n※右ｸﾘｯｸからの解除も可能です。"));
    // With ActionsContextMenu, the grid's right-click menu shows the actions added to it, and this
    // release action is the only one added here.
    Mn_FRelease = new QAction(T("振分け解除(&R)"), Dg_USEHIST);
    Mn_FRelease->setObjectName(QStringLiteral("Mn_FRelease"));
    Dg_USEHIST->addAction(Mn_FRelease);
    Dg_USEHIST->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(Mn_FRelease, &QAction::triggered, this, [this] { Mn_FReleaseClick(); });
    // pressed fires before doubleClicked, so clickedField_ already holds this column's field when
    // the double-click handler reads it. A column without a field gives an empty name, which a
    // double click then ignores.
    connect(Dg_USEHIST, &QAbstractItemView::pressed, this, [this](const QModelIndex& i) {
        const int f = Qr_USEHIST->columnField(i.column());
        Dg_USEHISTCellClick(f >= 0 ? Qr_USEHIST->fields()[f].name : QString());
    });
    // The grid is passed as sender, so the handler allocates rather than releases.
    connect(Dg_USEHIST, &QAbstractItemView::doubleClicked, this, [this] { Dg_USEHISTDblClick(Dg_USEHIST); });

    // Runs last because it paints both grids, and the summary grid only exists once BuildSummary
    // has run.
    ReadColours();
}

DriverFlagEditor::~DriverFlagEditor()
{
    // The datasets go while the window is whole: their grids let go of them
    // then, and the summary's texts and colours are still this window's.
    delete Qr_SumHIST;
    delete Qr_USEHIST;
    delete Tb_ENTDRVE;
}

void DriverFlagEditor::BuildSummary()
{
    Dg_SumHIST = new DataGrid(this);
    Dg_SumHIST->setObjectName(QStringLiteral("Dg_SumHIST"));
    Dg_SumHIST->SetReadOnly(true);
    Dg_SumHIST->SetScrollBarNonDisplay(true);
    Dg_SumHIST->setFocusPolicy(Qt::NoFocus);
    Dg_SumHIST->SetFitsText(true);
    BindGrid(Qr_SumHIST, Dg_SumHIST);
    // As wide as its columns, as tall as the selection beside it.
    Dg_SumHIST->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    // The grid alone: its header speaks also while the window is torn down.
    DataGrid* grid = Dg_SumHIST;
    // The width is the columns' content width. While there are no columns yet, it reserves room
    // for 8+9+11 characters at 9 points instead, so the area does not collapse before the first
    // load.
    auto fit = [grid] {
        const int columns = grid->horizontalHeader()->length();
        grid->setFixedWidth(grid->ContentsWidth() + (columns > 0 ? 0 : CalcColumnWidth(8 + 9 + 11, 9)));
    };
    // Refits whenever a column is resized or the column count changes, including the widths
    // LoadSummary sets.
    connect(grid->horizontalHeader(), &QHeaderView::sectionResized, grid, fit);
    connect(grid->horizontalHeader(), &QHeaderView::sectionCountChanged, grid, fit);
    fit();
    AddTopWidget(Dg_SumHIST);
}

void DriverFlagEditor::ReadColours()
{
    const QString folder = main_.State().DataFolder;
    // The two grids take opposite defaults: the selection grid gets the first design only for one
    // product code, and the summary grid gets the other. The default given is the even-row colour;
    // only the odd colour becomes the background here.
    const QString selDesign = QStringLiteral("$00FFFFDF"); // red DF, green FF, blue FF
    const QString sumDesign = QStringLiteral("$00DDFFDD"); // red DD, green FF, blue DD
    const bool tolvex = main_.State().ProductCode == QLatin1String("TOLVEX");
    colours_ = ReadEditGridColoursWithDefault(settings::kGridSel, folder, tolvex ? selDesign : sumDesign);
    sumColours_ = ReadEditGridColoursWithDefault(settings::kGridSum, folder, tolvex ? sumDesign : selDesign);
    SetGridBackground(Dg_USEHIST, colours_.odd);
    SetGridBackground(Dg_SumHIST, sumColours_.odd);
}

// ---- opening --------------------------------------------------------------------------

void DriverFlagEditor::PrepareOpening()
{
    // An unposted edit of the previous opening is dropped.
    if (Qr_USEHIST->isEditing())
        Qr_USEHIST->cancel();
    Qr_USEHIST->close();
    Qr_SumHIST->close();
    Tb_ENTDRVE->close();
    // Each dataset is rebound on every opening, so a connection that has changed since the last
    // opening is picked up.
    for (DbDataset* d : {Qr_USEHIST, Qr_SumHIST, Tb_ENTDRVE})
        d->setDatabase(main_.DbConnection());
    // Fields are cleared here; LoadRows and LoadSummary set them again.
    Qr_USEHIST->setFields({});
    Qr_SumHIST->setFields({});
    // With no stored statement, LoadSummary(QString()) does nothing until LoadRows builds a new
    // one.
    summarySql_.clear();
    clickedField_.clear();
    // A failure is only reported and the opening goes on.
    try {
        Tb_ENTDRVE->open();
    } catch (const TvError& e) {
        platform::notifier().error(e.message());
    }

    // Read on every opening, so changed flag captions reach both the column titles and the
    // summary.
    const std::array<QString, 3> flags = main_.FlagCaptions();
    for (int i = 0; i < 3; ++i)
        flagCaptions_[i] = MaintFlagCaption(flags[size_t(i)]);
    Lb_NOT->setText(main_.NoteCaption());
}

// ---- records ----------------------------------------------------------------------------

QString DriverFlagEditor::ColumnTitle(const EditColumn& column) const
{
    // The flag columns take the captions read in PrepareOpening in place of the design's titles.
    for (int i = 0; i < 3; ++i)
        if (column.field == kFlags[i])
            return flagCaptions_[i];
    return column.title;
}

bool DriverFlagEditor::LoadRows()
{
    UsageFilter filter;
    try {
        filter = UsageSelectionFilter(ReadSelection());
    } catch (const TvError& e) {
        platform::notifier().error(e.message());
        return false;
    }
    // The summary's own conditions follow W with "and".
    QString w = filter.where;
    // Gives the summary statement a where clause it can extend with "and" when no criteria are
    // set.
    if (w.isEmpty())
        w = QStringLiteral("where (1=1) ");

    // A pending edit that cannot be posted stops the load rather than being dropped.
    if (Qr_USEHIST->isEditing() && !Qr_USEHIST->applyPending())
        return false;
    const QList<DbField> fields =
        RecordGridFields(DbField::lookup(QStringLiteral("_DRVERNM"), QString(), 0, QStringLiteral("DRIVER"), Tb_ENTDRVE,
                                         QStringLiteral("DRVERCD"), QStringLiteral("DRVERNM")));
    // Kept because the summary statement uses the same where text and needs the same parameters.
    params_ = filter.params;
    if (!OpenRecords(fields, UsageRecordSql(columns_, {}, w), params_))
        return false;
    // The summary is loaded only after the records open successfully.
    LoadSummary(w);
    return true;
}

QString DriverFlagEditor::FieldGetText(const QString& field, const QVariant& value) const
{
    const EditColumn* c = FindEditColumn(columns_, field);
    // Fields with no design column are shown as plain text, and null as empty.
    if (!c)
        return value.isValid() && !value.isNull() ? value.toString() : QString();
    return EditFieldText(*c, value);
}

// ---- summary ----------------------------------------------------------------------------

void DriverFlagEditor::LoadSummary(const QString& w)
{
    // A non-empty W builds a new statement. An empty W reuses summarySql_, which is how the
    // allocation refresh re-runs the last selection.
    if (!w.isEmpty())
        summarySql_ = AllocationSummarySql(w);
    if (summarySql_.isEmpty())
        return;
    Qr_SumHIST->close();
    Qr_SumHIST->setFields({
        DbField::column(QStringLiteral("ATB"), T("種別"), 8, DbField::Integer),
        DbField::column(QStringLiteral("CNT"), T("件数"), 9, DbField::Integer),
        DbField::column(QStringLiteral("PRICE"), T("金額"), 11, DbField::Float),
    });
    // Bound with params_, the parameters of the last LoadRows.
    Qr_SumHIST->setSelectSql(summarySql_, QString(), params_);
    try {
        Qr_SumHIST->open();
    } catch (const TvError& e) {
        platform::notifier().error(e.message());
        return;
    }
    // At 9 points, 8 characters give 80 × 94/100 = 75, then 75 × 76/100 = 57 pixels. Setting a
    // width fires sectionResized, which refits the grid.
    const int widths[] = {8, 9, 11};
    for (int c = 0; c < Qr_SumHIST->columnCount() && c < 3; ++c)
        Dg_SumHIST->setColumnWidth(c, CalcColumnWidth(widths[c], 9));
}

QString DriverFlagEditor::SummaryFieldGetText(const QString& field, const QVariant& value) const
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (field == QLatin1String("CNT") || field == QLatin1String("PRICE"))
        return FormatNumberPicture(QStringLiteral("#,##0"), value.toDouble());
    // ATB codes 1 to 3 show the flag captions, 50 the unallocated row and 90 the total; any other
    // code shows empty.
    if (field == QLatin1String("ATB")) {
        switch (value.toInt()) {
        case 1: return flagCaptions_[0];
        case 2: return flagCaptions_[1];
        case 3: return flagCaptions_[2];
        case 50: return T("未処理");
        case 90: return T("<合計>");
        default: return QString();
        }
    }
    return value.toString();
}

// ---- allocation -------------------------------------------------------------------------

void DriverFlagEditor::Dg_USEHISTCellClick(const QString& field)
{
    clickedField_ = field;
}

void DriverFlagEditor::Mn_FReleaseClick()
{
    Dg_USEHISTDblClick(Mn_FRelease);
}

void DriverFlagEditor::Dg_USEHISTDblClick(QObject* sender)
{
    // Release clears the field, so set below becomes false and an empty field is written. Without
    // release, only a press on a flag column continues.
    if (sender == Mn_FRelease)
        clickedField_.clear();
    else if (!IsFlagField(clickedField_))
        return;
    if (!Qr_USEHIST->isOpen() || Qr_USEHIST->currentRow() < 0)
        return;
    const int row = Qr_USEHIST->currentRow();
    auto val = [&](const QString& f) { return Qr_USEHIST->value(row, f); };
    // Records without a car number, date, time or card number are left alone.
    if (val(QStringLiteral("CARNO")).toInt() == 0 || val(QStringLiteral("UDATE")).toInt() == 0
        || val(QStringLiteral("UTIME")).toString().trimmed().isEmpty()
        || val(QStringLiteral("ETCCARD")).toString().trimmed().isEmpty())
        return;
    const QByteArray key = Qr_USEHIST->rowKey(row);
    if (key.isEmpty())
        return;

    // A second double click on the same flag releases the record.
    const bool set = !clickedField_.isEmpty() && val(clickedField_).toString() != QLatin1String("1");
    try {
        AllocateUsageRecord(main_.DbConnection(), key, set ? clickedField_ : QString());
    } catch (const TvError& e) {
        platform::notifier().error(e.message());
        return;
    }
    try {
        Qr_USEHIST->refresh(); // a pending driver edit is posted on the way
    } catch (const TvError&) {
        // The flags are stored; only the display lags.
    }
    // An empty argument re-runs the stored summary statement, so the counts follow the change.
    LoadSummary(QString());
}

// ---- CSV --------------------------------------------------------------------------------

QString DriverFlagEditor::CsvText(const QString& field, const QVariant& value) const
{
    // A flag of "1" is written as the star mark and anything else as empty. A null date is written
    // empty before the base formatting is reached.
    if (IsFlagField(field))
        return value.toString() == QLatin1String("1") ? T("★") : QString();
    if (field == QLatin1String("UDATE") && value.isNull())
        return QString();
    return UsageEditWindow::CsvText(field, value);
}
