/*
 * Edits the road code of usage records, with the road name editable through a lookup on ROADMAS,
 * and can re-infer the road for every listed row. RoadEditDataset sends each edit of the code or
 * name column to SetRoadCode, which writes the company from RoadCompanyOf in the same edit as the
 * road code. LoadRows extends the base selection with this window's road combo, gate fields and
 * unknown-road box. Bt_RDCXClick walks the rows through RoadInference while a QuietScope replaces
 * the notifier. PrepareOpening must run before loading, as it rebinds both datasets to the current
 * connection and opens the road table.
 */
#include "gui/edit/RoadCodeEditor.h"

#include "core/base/Errors.h"
#include "core/database/Database.h"
#include "core/edit/RoadCodes.h"
#include "core/fetch/RoadInference.h"
#include "core/settings/SettingsKeys.h"
#include "core/text/CsvUtil.h"
#include "core/program/RunState.h"
#include "gui/app/ProgramContext.h"
#include "gui/main/MasterTablesBinding.h"
#include "gui/widgets/DataGrid.h"
#include "platform/Platform.h"
#include "core/text/Utf8Text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kGetMaint = QStringLiteral("GETMAINT");
const QString kRoadCode = QStringLiteral("ROADCD");
const QString kRoadName = QStringLiteral("_RDNAME");

// Message boxes are dropped while it lives: the re-match reports nothing.
class QuietNotifier : public platform::Notifier {
protected:
    // Returns the default answer without showing anything, so confirmations inside the scope take
    // their default.
    Answer showBox(Kind, const QString&, Buttons, Answer def, const QString&) override { return def; }
};

class QuietScope {
public:
    // Saves the current notifier and installs the quiet one. The destructor puts the saved one
    // back on any exit from the scope, and because the scope cannot be copied the restore happens
    // only once.
    QuietScope() : saved_(platform::services().notifier)
    {
        platform::services().notifier = std::make_shared<QuietNotifier>();
    }
    ~QuietScope() { platform::services().notifier = saved_; }
    QuietScope(const QuietScope&) = delete;
    QuietScope& operator=(const QuietScope&) = delete;

private:
    std::shared_ptr<platform::Notifier> saved_;
};

} // namespace

// The record query, whose road edits always carry the company code along in
// the same write.
class RoadEditDataset : public EditGridDataset {
public:
    RoadEditDataset(RoadCodeEditor* owner, const QList<EditColumn>& columns, const EditGridColours& colours,
                    DbDataset* roads)
        : EditGridDataset(owner, columns, colours), owner_(owner), roads_(roads) {}

    bool setData(const QModelIndex& index, const QVariant& v, int role) override
    {
        const int f = columnField(index.column());
        // Invalid indexes, other roles and columns without a field go to the base unchanged.
        if (!index.isValid() || role != Qt::EditRole || f < 0)
            return DbDataset::setData(index, v, role);
        const QString name = fields()[f].name;
        if (name != kRoadCode && name != kRoadName)
            return DbDataset::setData(index, v, role);
        // An edited name is turned into its code, so both columns end up in SetRoadCode.
        const QString code = name == kRoadCode ? v.toString() : codeOfName(v.toString());
        // An edit on another row is ignored when its code would not change; otherwise that row
        // becomes current, and the edit fails if the move fails.
        if (index.row() != currentRow()) {
            if (code == value(index.row(), kRoadCode).toString())
                return true;
            if (!setCurrentRow(index.row()))
                return false;
        }
        return owner_->SetRoadCode(code);
    }

private:
    // Searches the road table row by row. An unknown name returns the current row's code, so the
    // edit changes nothing; an empty name returns an empty code.
    QString codeOfName(const QString& name) const
    {
        if (name.isEmpty())
            return QString();
        for (int r = 0; r < roads_->recordCount(); ++r)
            if (roads_->value(r, QStringLiteral("RDNAME")).toString() == name)
                return roads_->value(r, QStringLiteral("RDCODE")).toString();
        return value(currentRow(), kRoadCode).toString();
    }

    RoadCodeEditor* owner_;
    DbDataset* roads_;
};

const QStringList& RoadCodeEditor::EditColumnLines()
{
    // ROADCD and _RDNAME are the only editable columns; both are routed through RoadEditDataset.
    static const QStringList lines = {
        T("UDATE,0,日付,10,I,####/##/##,"),
        T("UTIME,0,時刻,4,S,,R"),
        T("CARNO,0,車両№,5,I,,"),
        T("ETCCARD,0,ETCｶｰﾄﾞ№,19,S,,"),
        T("ICIN,0,IC(自),16,S,,"),
        T("ICOUT,0,IC(至),16,S,,"),
        T("ROADCD,1,道路ｺｰﾄﾞ,8,S,,"),
        T("_RDNAME,1,道路名称,34,S,,"),
        T("TYPENAME,0,車種,8,S,,"),
        T("PRICE,0,通行料金,7,I,\"#,##0\","),
    };
    return lines;
}

namespace {

const UsageEditWindow::Design& RoadDesign()
{
    static const UsageEditWindow::Design design{
        "TFm_MaintTr2",
        " = ﾒﾝﾃﾅﾝｽ(道路)",
        "道路の変更が可能です。直接道路ｺｰﾄﾞを入力するか、道路名称より ﾘｽﾄ選択が可能です。　",
        "ROADCD",
        RoadCodeEditor::EditColumnLines(),
        "データ編集(道路)_",
        "CSV形式ﾌｧｲﾙ (*.CSV);;全てのﾌｧｲﾙ (*.*)",
    };
    return design;
}

} // namespace

RoadCodeEditor::RoadCodeEditor(ProgramContext& main, QWidget* parent)
    : UsageEditWindow(main, RoadDesign(), parent)
{
    BuildRoadControls();
    colours_ = ReadEditGridColours(settings::kGridSel, main_.State().DataFolder, main_.State().ProductCode);
    rangeKinds_ << kRoadCode;

    roads_ = new DbDataset(this);
    roads_->setTableName(QStringLiteral("ROADMAS"));
    roads_->setReadOnly(true);
    // The road table is created first because the record dataset resolves names through it.
    records_ = new RoadEditDataset(this, columns_, colours_, roads_);
    BindRecords(records_);
    Dg_USEHIST->setContextMenuPolicy(Qt::NoContextMenu);
    SetGridBackground(Dg_USEHIST, colours_.odd);

    connect(Ck_RDCX, &QCheckBox::clicked, this, [this] { Ck_RDCXClick(); });
    connect(Bt_RDCX, &QPushButton::clicked, this, [this] { Bt_RDCXClick(); });
}

RoadCodeEditor::~RoadCodeEditor() = default;

DbDataset* RoadCodeEditor::Records() const { return records_; }

void RoadCodeEditor::BuildRoadControls()
{
    Cb_RDC1 = NewRangeCombo("Cb_RDC1");
    Cb_RDC2 = NewRangeCombo("Cb_RDC2");
    // The second combo stays hidden but is filled and cleared together with the first.
    Cb_RDC2->hide();
    Ck_RDCX = new QCheckBox(T("道路不明分を抽出"), Tb_InpCARETC);
    Ck_RDCX->setObjectName(QStringLiteral("Ck_RDCX"));
    Ed_ICIN = new QLineEdit(Tb_InpCARETC);
    Ed_ICIN->setObjectName(QStringLiteral("Ed_ICIN"));
    Ed_ICOT = new QLineEdit(Tb_InpCARETC);
    Ed_ICOT->setObjectName(QStringLiteral("Ed_ICOT"));
    // The road, entry-gate and exit-gate rows are appended below the rows already in basicRanges_.
    const int row = basicRanges_->rowCount();
    basicRanges_->addWidget(new QLabel(T("道路ｺｰﾄﾞ")), row, 0);
    basicRanges_->addWidget(Cb_RDC1, row, 1);
    basicRanges_->addWidget(Ck_RDCX, row, 3);
    basicRanges_->addWidget(new QLabel(T("IC(自)")), row + 1, 0);
    basicRanges_->addWidget(Ed_ICIN, row + 1, 1);
    basicRanges_->addWidget(new QLabel(T("IC(至)")), row + 2, 0);
    basicRanges_->addWidget(Ed_ICOT, row + 2, 1);

    Bt_RDCX = new QPushButton(T("道路適合"), this);
    Bt_RDCX->setObjectName(QStringLiteral("Bt_RDCX"));
    Bt_RDCX->setToolTip(T("道路名不明ﾃﾞｰﾀを再度適合(検索更新)処理を行います。"));
    // Hidden until a read is made with the unknown-road box ticked; it sits just before the CSV
    // button.
    Bt_RDCX->hide();
    bar_->insertWidget(bar_->indexOf(Bt_CSV), Bt_RDCX);
}

void RoadCodeEditor::PrepareOpening()
{
    // Any pending edit from the previous opening is dropped.
    records_->cancel();
    records_->close();
    roads_->close();
    records_->setDatabase(main_.DbConnection());
    roads_->setDatabase(main_.DbConnection());
    // A failure is only reported; records still open, and road names then come from whatever the
    // table holds.
    try {
        roads_->open();
    } catch (const DbError& e) {
        platform::notifier().error(e.message());
    }
    records_->setFields({});
}

void RoadCodeEditor::Bt_ReadSetClick()
{
    // The re-match button follows the box as it stands at read time.
    Bt_RDCX->setVisible(Ck_RDCX->isChecked());
    LoadRows();
}

void RoadCodeEditor::Ck_RDCXClick()
{
    // Ticking the box clears both road combos; LoadRows does the reverse by unticking it when a
    // road is chosen.
    if (Ck_RDCX->isChecked()) {
        Cb_RDC1->setCurrentIndex(-1);
        Cb_RDC1->clearEditText();
        Cb_RDC2->setCurrentIndex(-1);
        Cb_RDC2->clearEditText();
    }
}

void RoadCodeEditor::LoadRangeCombo(const QString& kind)
{
    if (kind != kRoadCode) {
        UsageEditWindow::LoadRangeCombo(kind);
        return;
    }
    QList<RangeEntry> entries;
    try {
        // On error the failure is reported and both combos are filled with an empty list.
        entries = RangeListEntries(main_.DbConnection(), RangeList::ROD, kSelectionRanges);
    } catch (const TvError& e) {
        platform::notifier().error(e.message());
    }
    MasterTablesBinding::FillRangeList(Cb_RDC1, entries);
    MasterTablesBinding::FillRangeList(Cb_RDC2, entries);
}

bool RoadCodeEditor::LoadRows()
{
    UsageSelection selection = ReadSelection();
    // The road comes from this window's combo in either mode.
    selection.road = RangeComboCode(Cb_RDC1);
    if (!selection.road.isEmpty())
        Ck_RDCX->setChecked(false);
    if (Mode() != kGetMaint) {
        selection.entryGate = Ed_ICIN->text().trimmed();
        selection.exitGate = Ed_ICOT->text().trimmed();
        selection.unknownRoadOnly = Ck_RDCX->isChecked();
    }
    UsageFilter filter;
    try {
        filter = UsageSelectionFilter(selection);
    } catch (const TvError& e) {
        platform::notifier().error(e.message());
        return false;
    }

    // The name lookup maps ROADCD to RDNAME through RDCODE, with a width of 50.
    QList<DbField> fields = RecordGridFields(DbField::lookup(kRoadName, QString(), 0, kRoadCode, roads_,
                                                             QStringLiteral("RDCODE"), QStringLiteral("RDNAME"), 50));
    // Written with ROADCD so that the company always follows the road.
    fields << DbField::hidden(QStringLiteral("CORPCD"), DbField::Text);

    records_->cancel();
    // H.CORPCD is added to the select list so the hidden field has a value to be written back.
    return OpenRecords(fields, UsageRecordSql(columns_, {QStringLiteral("H.CORPCD")}, filter.where), filter.params);
}

bool RoadCodeEditor::SetRoadCode(const QString& code)
{
    // Returns false with no open dataset or current row; otherwise the company is read before
    // anything is written.
    if (!records_->isOpen() || records_->currentRow() < 0)
        return false;
    QVariant corp;
    try {
        corp = RoadCompanyOf(main_.DbConnection(), code);
    } catch (const DbError& e) {
        platform::notifier().error(e.message());
        return false;
    }
    if (!records_->setFieldValue(kRoadCode, code))
        return false;
    if (!records_->isEditing())
        return true; // the same code: nothing to write
    // The company goes into the same edit as the code, so it is written in the same post.
    return records_->setFieldValue(QStringLiteral("CORPCD"), corp);
}

void RoadCodeEditor::Bt_RDCXClick()
{
    // Pending edits must post first; if posting fails, the re-match does not start.
    if (!records_->isOpen() || !records_->applyPending())
        return;
    const int n = records_->recordCount();
    // The count uses English grouping, so 1234 shows as "1,234".
    const QString text = QStringList{
        T("現在表示されているﾃﾞｰﾀの【道路名】を再度適合(検索更新)処理を行います。"),
        T("(") + QLocale(QLocale::English).toString(n) + T("件)"),
        QString(),
        T("※ﾃﾞｰﾀ件数が多い場合には、"),
        T("　・処理の途中で中断する場合があります"),
        T("　・時間を要する場合があります"),
        QString(),
        T("適合処理を開始します、宜しいですか？"),
    }.join(QLatin1Char('\r'));
    using N = platform::Notifier;
    // Defaults to Yes; any other answer cancels.
    if (platform::notifier().show(N::Kind::Warning, text, N::Buttons::YesNo, N::Answer::Yes) != N::Answer::Yes)
        return;

    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    {
        QuietScope quiet;
        RoadInference inference(main_.DbConnection());
        // The counter starts at n and grows only for rows that are sent to inference. For n = 25,
        // the fifth such row reaches 30 and lets events run; after that they run every tenth such
        // row.
        int counter = n;
        for (int row = 0; row < records_->recordCount(); ++row) {
            // If the move fails, the pending edit is dropped and the move retried; a row that
            // still cannot be reached is skipped.
            if (!records_->setCurrentRow(row)) {
                records_->cancel();
                if (!records_->setCurrentRow(row))
                    continue;
            }
            const QVariant car = records_->fieldValue(QStringLiteral("CARNO"));
            const QString card = records_->fieldValue(QStringLiteral("ETCCARD")).toString().trimmed();
            // Rows without a positive car number or a card number are skipped.
            if (car.toInt() <= 0 || card.isEmpty())
                continue;
            ++counter;
            QString found;
            try {
                found = inference.FindRoadAndCompany(records_->fieldValue(QStringLiteral("ICIN")).toString(),
                                                     records_->fieldValue(QStringLiteral("ICOUT")).toString(),
                                                     records_->fieldValue(QStringLiteral("UDATE")).toInt());
            } catch (const DbError&) {
                // A database error leaves found empty, so the row keeps its code.
                found.clear();
            }
            // The first CSV part of the inference result is the code. If writing the code or
            // posting fails, the edit is cancelled so the next row can become current.
            const QString code = CsvField(found, 1);
            if (!code.isEmpty() && !(SetRoadCode(code) && records_->post()))
                records_->cancel();
            if (counter % 10 == 0)
                QCoreApplication::processEvents();
        }
        // Returns to the first row once the loop ends, before the quiet scope closes.
        records_->first();
    }
    // The wait cursor is restored after the normal notifier is back.
    QGuiApplication::restoreOverrideCursor();
}
