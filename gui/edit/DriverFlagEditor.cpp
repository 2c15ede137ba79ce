#include "gui/edit/DriverFlagEditor.h"
#include "gui/edit/EditColumns.h"

#include "core/database/Database.h"
#include "gui/widgets/DatasetBinding.h"
#include "gui/main/MasterTablesBinding.h"
#include "gui/main/MainWindow.h"
#include "core/base/Clock.h"
#include "core/text/CsvUtil.h"
#include "core/text/DateUtil.h"
#include "core/base/Errors.h"
#include "core/settings/Ini.h"
#include "core/text/Mask.h"
#include "core/files/Shell.h"
#include "core/text/Sjis.h"
#include "gui/widgets/DataGrid.h"
#include "core/text/TextUtil.h"
#include "platform/Platform.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

QString T(const char* utf8) { return QString::fromUtf8(utf8); }

// Field name, editable, title, width, type letter, mask, alignment.
const char* const kColumnLines[] = {
    "UDATE,0,日付,10,I,####/##/##,",
    "UTIME,0,時刻,4,S,,R",
    "CARNO,0,車両№,5,I,,",
    "DRIVER,1,ﾄﾞﾗｲﾊﾞｰ,6,F,,",
    "_DRVERNM,1,ﾄﾞﾗｲﾊﾞｰ名,14,S,,",
    "ETCCARD,0,ETCｶｰﾄﾞ№,19,S,,",
    "ICIN,0,IC(自),14,S,,",
    "ICOUT,0,IC(至),14,S,,",
    "TYPENAME,0,車種,8,S,,",
    "PRICE,0,通行料金,7,I,\"#,##0\",",
    "FLAG1,0,振分①,7,S,★,C",
    "FLAG2,0,振分②,7,S,★,C",
    "FLAG3,0,振分③,7,S,★,C",
};

const char* const kJoins =
    "from USEHIST H "
    "left join ENTLIST L on H.CARNO=L.CARNO and H.ETCCARD=L.ETCCARD "
    "left join ENTGRUP G on L.GROUPID=G.GROUPCD ";

bool IsFlagField(const QString& f)
{
    return f == QLatin1String("FLAG1") || f == QLatin1String("FLAG2") || f == QLatin1String("FLAG3");
}

// Masked texts, the alignment of the column list and row colours.
class CellDelegate : public QStyledItemDelegate {
public:
    CellDelegate(DriverFlagEditor* window, DataGrid* grid, DbDataset* data, bool summary)
        : QStyledItemDelegate(grid), w_(window), grid_(grid), data_(data), summary_(summary) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const int f = data_->columnField(index.column());
        if (f >= 0) {
            const QString name = data_->fields()[f].name;
            const QVariant v = data_->value(index.row(), name);
            if (summary_) {
                option->text = w_->SummaryFieldGetText(name, v);
                option->displayAlignment = name == QLatin1String("ATB")
                    ? Qt::AlignHCenter | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter;
            } else {
                option->text = w_->FieldGetText(name, v);
                option->displayAlignment = align_(name, option->displayAlignment);
            }
        }
        const bool selected = grid_->HighlightCell(index, option->state.testFlag(QStyle::State_Selected));
        if (selected) {
            option->state |= QStyle::State_Selected;
            return;
        }
        const QColor odd = w_->OddColor(summary_);
        const QColor even = w_->EvenColor(summary_);
        if (odd != even)
            option->backgroundBrush = (index.row() % 2 == 0) ? odd : even; // row 0 is record 1
    }

private:
    Qt::Alignment align_(const QString& name, Qt::Alignment def) const
    {
        for (const char* line : kColumnLines) {
            const QStringList parts = CommaTextSplit(T(line));
            if (parts.value(0) == name)
                return parts.value(6).isEmpty() ? def : EditColumnAlignment(parts.value(6));
        }
        return def;
    }

    DriverFlagEditor* w_;
    DataGrid* grid_;
    DbDataset* data_;
    bool summary_;
};

QComboBox* RangeCombo(QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setEditable(true);
    c->setMinimumContentsLength(14);
    return c;
}

} // namespace

QString MaintFlagCaption(const QString& editText)
{
    QString s = StrLeftN(editText.trimmed() + QString(8, QLatin1Char(' ')), 8);
    return ReplaceAll(s, QStringLiteral("  "), T("　"));
}

DriverFlagEditor::DriverFlagEditor(MainWindow& main, QWidget* parent)
    : QDialog(parent), main_(main)
{
    FormCreate();
}

DriverFlagEditor::~DriverFlagEditor() = default;

void DriverFlagEditor::FormCreate()
{
    for (const char* line : kColumnLines) {
        const QStringList p = CommaTextSplit(T(line));
        ColumnLine s;
        s.name = p.value(0);
        s.editable = p.value(1) != QLatin1String("0");
        s.title = p.value(2);
        bool ok = false;
        const int width = p.value(3).toInt(&ok);
        s.width = ok ? width : 10;
        s.type = p.value(4);
        s.mask = p.value(5);
        s.align = p.value(6);
        columns_ << s;
    }

    Qr_USEHIST = new DbDataset(this);
    Qr_SumHIST = new DbDataset(this);
    Qr_SumHIST->setReadOnly(true);
    Tb_ENTDRVE = new DbDataset(this);
    Tb_ENTDRVE->setTableName(QStringLiteral("ENTDRVE"));
    Tb_ENTDRVE->setReadOnly(true);

    SaveDialog = [this](const QString& folder, const QString& proposed) {
        Q_UNUSED(folder);
        return QFileDialog::getSaveFileName(this, QString(), proposed,
                                            T("CSV形式ﾌｧｲﾙ (*.CSV *.csv);;全てのﾌｧｲﾙ (*)"));
    };

    buildUi();
    readColours();
}

void DriverFlagEditor::buildUi()
{
    setWindowTitle(main_.windowTitle() + T(" = ﾒﾝﾃﾅﾝｽ(ﾄﾞﾗｲﾊﾞｰ/振分)"));
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    root->addLayout(top);

    Pn_SelData = new QWidget(this);
    auto* sel = new QVBoxLayout(Pn_SelData);
    auto* dates = new QHBoxLayout;
    Dt_Date1 = new QDateEdit(Pn_SelData);
    Dt_Date2 = new QDateEdit(Pn_SelData);
    for (QDateEdit* d : {Dt_Date1, Dt_Date2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    }
    Bt_ReadSet = new QPushButton(T("過去ﾃﾞｰﾀ 読込み"), Pn_SelData);
    dates->addWidget(new QLabel(T("日付"), Pn_SelData));
    dates->addWidget(Dt_Date1);
    dates->addWidget(new QLabel(T("～"), Pn_SelData));
    dates->addWidget(Dt_Date2);
    dates->addWidget(Bt_ReadSet);
    sel->addLayout(dates);

    Pg_InpRange = new QTabWidget(Pn_SelData);
    auto rangeRow = [](QVBoxLayout* into, QWidget* label, QComboBox* a, QComboBox* b) {
        auto* row = new QHBoxLayout;
        row->addWidget(label);
        row->addWidget(a);
        row->addWidget(new QLabel(T("～")));
        row->addWidget(b);
        into->addLayout(row);
    };
    auto* basic = new QWidget(Pg_InpRange);
    auto* basicL = new QVBoxLayout(basic);
    Cb_CAR1 = RangeCombo(basic); Cb_CAR2 = RangeCombo(basic);
    Cb_ETC1 = RangeCombo(basic); Cb_ETC2 = RangeCombo(basic);
    rangeRow(basicL, new QLabel(T("車両番号"), basic), Cb_CAR1, Cb_CAR2);
    rangeRow(basicL, new QLabel(T("ETC番号"), basic), Cb_ETC1, Cb_ETC2);
    Pg_InpRange->addTab(basic, T("基本"));
    auto* other = new QWidget(Pg_InpRange);
    auto* otherL = new QVBoxLayout(other);
    Cb_DRV1 = RangeCombo(other); Cb_DRV2 = RangeCombo(other);
    Cb_GRP1 = RangeCombo(other); Cb_GRP2 = RangeCombo(other);
    Cb_NOT1 = RangeCombo(other); Cb_NOT2 = RangeCombo(other);
    Lb_NOT = new QLabel(T("(汎用項目)"), other);
    rangeRow(otherL, new QLabel(T("ﾄﾞﾗｲﾊﾞｰ"), other), Cb_DRV1, Cb_DRV2);
    rangeRow(otherL, new QLabel(T("ｸﾞﾙｰﾌﾟ"), other), Cb_GRP1, Cb_GRP2);
    rangeRow(otherL, Lb_NOT, Cb_NOT1, Cb_NOT2);
    Pg_InpRange->addTab(other, T("詳細"));
    sel->addWidget(Pg_InpRange);
    top->addWidget(Pn_SelData);

    Pn_GetMaint = new QWidget(this);
    auto* gm = new QVBoxLayout(Pn_GetMaint);
    gm->addWidget(new QLabel(T("今回取得ﾃﾞｰﾀ"), Pn_GetMaint));
    auto* gmRow = new QHBoxLayout;
    gmRow->addWidget(new QLabel(T("処理日時"), Pn_GetMaint));
    Lb_GDatTim = new QLabel(Pn_GetMaint);
    gmRow->addWidget(Lb_GDatTim);
    gm->addLayout(gmRow);
    top->addWidget(Pn_GetMaint);
    Pn_GetMaint->hide();

    Dg_SumHIST = new DataGrid(this);
    Dg_SumHIST->setReadOnly(true);
    Dg_SumHIST->SetScrollBarNonDisplay(true);
    Dg_SumHIST->setFocusPolicy(Qt::NoFocus);
    Dg_SumHIST->setItemDelegate(new CellDelegate(this, Dg_SumHIST, Qr_SumHIST, true));
    BindGrid(Qr_SumHIST, Dg_SumHIST);
    top->addWidget(Dg_SumHIST);

    root->addWidget(new QLabel(
        T("ﾄﾞﾗｲﾊﾞーの変更が可能です。直接ﾄﾞﾗｲﾊﾞｰ№を入力するか、ﾄﾞﾗｲﾊﾞｰ名称より ﾘｽﾄ選択が可能です。"
          "　振分欄を ﾀﾞﾌﾞﾙｸﾘｯｸにて、それぞれに振分けが可能です。"), this));

    Dg_USEHIST = new DataGrid(this);
    Dg_USEHIST->setToolTip(T("振分け項目上 ﾀﾞﾌﾞﾙｸﾘｯｸ にて、振分け/解除が行えます。\r※右ｸﾘｯｸからの解除も可能です。"));
    Dg_USEHIST->setItemDelegate(new CellDelegate(this, Dg_USEHIST, Qr_USEHIST, false));
    Mn_FRelease = new QAction(T("振分け解除(&R)"), Dg_USEHIST);
    Dg_USEHIST->addAction(Mn_FRelease);
    Dg_USEHIST->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(Mn_FRelease, &QAction::triggered, this, [this] { Mn_FReleaseClick(); });
    root->addWidget(Dg_USEHIST, 1);

    auto* bar = new QHBoxLayout;
    Nv_USEHIST = new RecordNavigator(this);
    // Records are neither added nor deleted here.
    for (auto b : {RecordNavigator::Insert, RecordNavigator::Delete, RecordNavigator::Post,
                   RecordNavigator::Cancel})
        Nv_USEHIST->button(b)->hide();
    BindGrid(Qr_USEHIST, Dg_USEHIST, Nv_USEHIST);
    Bt_CSV = new QPushButton(T("CSV保存"), this);
    Bt_CLS = new QPushButton(T("閉じる"), this);
    bar->addWidget(Nv_USEHIST);
    bar->addStretch(1);
    bar->addWidget(Bt_CSV);
    bar->addWidget(Bt_CLS);
    root->addLayout(bar);

    Dg_USEHIST->installEventFilter(this);
    Dg_USEHIST->viewport()->installEventFilter(this);
    connect(Dg_USEHIST, &QAbstractItemView::pressed, this, [this](const QModelIndex& i) {
        const int f = Qr_USEHIST->columnField(i.column());
        Dg_USEHISTCellClick(f >= 0 ? Qr_USEHIST->fields()[f].name : QString());
    });
    connect(Dg_USEHIST, &QAbstractItemView::doubleClicked, this, [this] { Dg_USEHISTDblClick(Dg_USEHIST); });
    connect(Bt_ReadSet, &QPushButton::clicked, this, [this] { Bt_ReadSetClick(); });
    connect(Bt_CSV, &QPushButton::clicked, this, [this] { Bt_CSVClick(); });
    connect(Bt_CLS, &QPushButton::clicked, this, &QDialog::close);
}

void DriverFlagEditor::readColours()
{
    const QString folder = main_.RS().DataFolder;
    const QString selDesign = QStringLiteral("$00FFFFDF"); // red DF, green FF, blue FF
    const QString sumDesign = QStringLiteral("$00DDFFDD"); // red DD, green FF, blue DD
    const bool tolvex = main_.RS().ProductCode == QLatin1String("TOLVEX");
    const auto sel = ReadEditGridColoursWithDefault(QStringLiteral("GRID_SEL"), folder, tolvex ? selDesign : sumDesign);
    const auto sum = ReadEditGridColoursWithDefault(QStringLiteral("GRID_SUM"), folder, tolvex ? sumDesign : selDesign);
    selOdd_ = sel.odd;
    selEven_ = sel.even;
    sumOdd_ = sum.odd;
    sumEven_ = sum.even;
    for (auto [grid, colour] : {std::pair{Dg_USEHIST, selOdd_}, std::pair{Dg_SumHIST, sumOdd_}}) {
        QPalette p = grid->palette();
        p.setColor(QPalette::Base, colour);
        grid->setPalette(p);
    }
}

// ---- opening --------------------------------------------------------------------------

void DriverFlagEditor::Execute(const QString& mode)
{
    Open(mode);
    exec();
}

void DriverFlagEditor::Open(const QString& mode)
{
    mode_ = mode;
    // An unposted edit of the previous opening is dropped.
    if (Qr_USEHIST->isEditing())
        Qr_USEHIST->cancel();
    Qr_USEHIST->close();
    Qr_SumHIST->close();
    Tb_ENTDRVE->close();
    for (DbDataset* d : {Qr_USEHIST, Qr_SumHIST, Tb_ENTDRVE})
        d->setDatabase(main_.DbConnection);
    Qr_USEHIST->setFields({});
    Qr_SumHIST->setFields({});
    summarySql_.clear();
    clickedField_.clear();
    try {
        Tb_ENTDRVE->open();
    } catch (const TvError& e) {
        platform::notifier().error(e.message());
    }

    const QLineEdit* edits[] = {main_.Ed_FLAG1, main_.Ed_FLAG2, main_.Ed_FLAG3};
    for (int i = 0; i < 3; ++i)
        flagCaptions_[i] = MaintFlagCaption(edits[i] ? edits[i]->text() : QString());
    if (main_.Lb_NOT)
        Lb_NOT->setText(main_.Lb_NOT->text());

    if (mode != QLatin1String("GETMAINT")) {
        Pn_GetMaint->hide();
        Pn_SelData->show();
        Pg_InpRange->setCurrentIndex(0);
        const QDateTime now = Clock::Now();
        Dt_Date1->setDate(now.addDays(-7).date());
        Dt_Date2->setDate(now.date());
        for (const char* kind : {"CARNO", "ETCCARD", "DRIVER", "GROUP", "NOTE"})
            LoadRangeCombo(QString::fromLatin1(kind));
    } else {
        Pn_SelData->hide();
        Pn_GetMaint->show();
        Lb_GDatTim->setText(main_.RS().FetchStartTime.toString(T("yyyy年 M月 d日　H時 m分 s秒")));
        LoadRows();
    }
}

void DriverFlagEditor::LoadRangeCombo(const QString& kind)
{
    // The same lists as the main window's, codes kept with each entry.
    using R = MasterTables::RangeList;
    const struct { const char* name; R list; QComboBox* a; QComboBox* b; } kinds[] = {
        {"CARNO", R::CAR, Cb_CAR1, Cb_CAR2}, {"ETCCARD", R::ETC, Cb_ETC1, Cb_ETC2},
        {"GROUP", R::GRP, Cb_GRP1, Cb_GRP2}, {"DRIVER", R::DRV, Cb_DRV1, Cb_DRV2},
        {"NOTE", R::NOT, Cb_NOT1, Cb_NOT2},
    };
    for (const auto& k : kinds) {
        if (kind != QLatin1String(k.name))
            continue;
        QList<MasterTables::RangeEntry> entries;
        try {
            entries = MasterTables::RangeListEntries(main_.DbConnection, k.list);
        } catch (const TvError& e) {
            platform::notifier().error(e.message());
        }
        MasterTablesBinding::FillRangeList(k.a, entries);
        MasterTablesBinding::FillRangeList(k.b, entries);
    }
}

// ---- records ----------------------------------------------------------------------------

const DriverFlagEditor::ColumnLine* DriverFlagEditor::columnOf(const QString& field) const
{
    for (const ColumnLine& s : columns_)
        if (s.name == field)
            return &s;
    return nullptr;
}

QString DriverFlagEditor::titleOf(const ColumnLine& line) const
{
    if (line.name == QLatin1String("FLAG1")) return flagCaptions_[0];
    if (line.name == QLatin1String("FLAG2")) return flagCaptions_[1];
    if (line.name == QLatin1String("FLAG3")) return flagCaptions_[2];
    return line.title;
}

QString DriverFlagEditor::recordSql(const QString& w) const
{
    QStringList cols;
    for (const ColumnLine& s : columns_)
        if (!s.name.startsWith(QLatin1Char('_')))
            cols << QStringLiteral("H.") + s.name;
    return QStringLiteral("select ") + cols.join(QLatin1Char(',')) + QStringLiteral(", ")
        + DbKeyColumns(QStringLiteral("H")) + QLatin1Char(' ') + QString::fromLatin1(kJoins) + w
        + QStringLiteral("order by H.CARNO,H.ETCCARD,H.UDATE,H.UTIME");
}

void DriverFlagEditor::LoadRows()
{
    const bool getMaint = mode_ == QLatin1String("GETMAINT");
    const QDateEdit* d1 = getMaint ? main_.Dt_Date1 : Dt_Date1;
    const QDateEdit* d2 = getMaint ? main_.Dt_Date2 : Dt_Date2;
    auto pick = [getMaint](QComboBox* own, QComboBox* mainOne) { return getMaint ? mainOne : own; };
    const QComboBox* car1 = pick(Cb_CAR1, main_.Cb_CAR1);
    const QComboBox* car2 = pick(Cb_CAR2, main_.Cb_CAR2);
    const QComboBox* etc1 = pick(Cb_ETC1, main_.Cb_ETC1);
    const QComboBox* etc2 = pick(Cb_ETC2, main_.Cb_ETC2);
    const QComboBox* drv1 = pick(Cb_DRV1, main_.Cb_DRV1);
    const QComboBox* drv2 = pick(Cb_DRV2, main_.Cb_DRV2);
    const QComboBox* grp1 = pick(Cb_GRP1, main_.Cb_GRP1);
    const QComboBox* grp2 = pick(Cb_GRP2, main_.Cb_GRP2);
    const QComboBox* not1 = pick(Cb_NOT1, main_.Cb_NOT1);
    const QComboBox* not2 = pick(Cb_NOT2, main_.Cb_NOT2);
    auto text = [](const QComboBox* c) { return c ? c->currentText() : QString(); };
    auto code = [&](const QComboBox* c) {
        return text(c).isEmpty() ? QString() : MasterTablesBinding::RangeCode(c);
    };
    auto ymd = [](const QDateEdit* d) {
        return d ? d->date().toString(QStringLiteral("yyyyMMdd")) : QString();
    };

    QString w;
    QVariantMap params;
    try {
        QString conds = SqlCondition(QStringLiteral("H.UDATE"), QStringLiteral("N"), ymd(d1), ymd(d2))
            + SqlCondition(QStringLiteral("L.GROUPID"), QStringLiteral("N"), code(grp1), code(grp2))
            + SqlCondition(QStringLiteral("L.NOTE"), QStringLiteral("C"), text(not1), text(not2))
            + SqlCondition(QStringLiteral("H.CARNO"), QStringLiteral("N"), text(car1).trimmed(),
                           text(car2).trimmed())
            + SqlCondition(QStringLiteral("H.ETCCARD"), QStringLiteral("C"), text(etc1).trimmed(),
                           text(etc2).trimmed())
            + SqlCondition(QStringLiteral("H.DRIVER"), QStringLiteral("N"), code(drv1), code(drv2));
        if (getMaint) {
            // Stored time stamps carry whole seconds.
            QDateTime t = main_.RS().FetchStartTime;
            t.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
            conds += QStringLiteral("(H.GDATTIM=:GDATTIM) ");
            params.insert(QStringLiteral("GDATTIM"), t);
        }
        w = SqlWhereClause(conds);
    } catch (const TvError& e) {
        platform::notifier().error(e.message());
        return;
    }
    // The summary's own conditions follow W with "and".
    if (w.isEmpty())
        w = QStringLiteral("where (1=1) ");

    if (Qr_USEHIST->isEditing() && !Qr_USEHIST->applyPending())
        return;
    Qr_USEHIST->close();
    QList<DbField> fields;
    for (const ColumnLine& s : columns_) {
        if (s.name == QLatin1String("_DRVERNM")) {
            DbField f = DbField::Lookup(s.name, s.title, s.width, QStringLiteral("DRIVER"), Tb_ENTDRVE,
                                        QStringLiteral("DRVERCD"), QStringLiteral("DRVERNM"));
            fields << f;
            continue;
        }
        if (s.name.startsWith(QLatin1Char('_')))
            continue;
        const DbField::Kind kind = s.type == QLatin1String("I") ? DbField::Integer
            : s.type == QLatin1String("F")                      ? DbField::Float
                                                                : DbField::Text;
        DbField f = DbField::Column(s.name, titleOf(s), s.width, kind);
        f.readOnly = !s.editable;
        fields << f;
    }
    Qr_USEHIST->setFields(fields);
    Qr_USEHIST->setSelectSql(recordSql(w), QStringLiteral("USEHIST"), params);
    params_ = params;
    try {
        Qr_USEHIST->open();
    } catch (const TvError& e) {
        platform::notifier().error(e.message());
        Qr_USEHIST->setFields({});
        return;
    }
    rebuildRecordColumns();
    LoadSummary(w);
}

void DriverFlagEditor::rebuildRecordColumns()
{
    for (int c = 0; c < Qr_USEHIST->columnCount(); ++c) {
        const int f = Qr_USEHIST->columnField(c);
        const ColumnLine* s = f >= 0 ? columnOf(Qr_USEHIST->fields()[f].name) : nullptr;
        Dg_USEHIST->setColumnWidth(c, CalcColumnWidth(s ? s->width : 10, 9));
    }
}

QString DriverFlagEditor::FieldGetText(const QString& field, const QVariant& value) const
{
    const ColumnLine* s = columnOf(field);
    if (!value.isValid() || value.isNull())
        return QString();
    if (!s || s->mask.isEmpty())
        return value.toString();
    if (s->type == QLatin1String("I") || s->type == QLatin1String("F")) {
        bool ok = false;
        const double d = value.toDouble(&ok);
        return ok ? FormatNumberPicture(s->mask, d) : value.toString();
    }
    return value.toString().isEmpty() ? QString() : s->mask;
}

// ---- summary ----------------------------------------------------------------------------

void DriverFlagEditor::LoadSummary(const QString& w)
{
    if (!w.isEmpty()) {
        const QString joins = QString::fromLatin1(kJoins);
        const QString empty = QStringLiteral("''");
        const QString parts[] = {
            QStringLiteral("select 1 as ATB,count(*) as CNT,sum(PRICE) as PRICE ") + joins + w
                + QStringLiteral(" and (H.FLAG1<>") + empty + QStringLiteral(") "),
            QStringLiteral("select 2 as ATB,count(*) as CNT,sum(PRICE) as PRICE ") + joins + w
                + QStringLiteral(" and (H.FLAG2<>") + empty + QStringLiteral(") "),
            QStringLiteral("select 3 as ATB,count(*) as CNT,sum(PRICE) as PRICE ") + joins + w
                + QStringLiteral(" and (H.FLAG3<>") + empty + QStringLiteral(") "),
            QStringLiteral("select 50 as ATB,count(*) as CNT,sum(PRICE) as PRICE ") + joins + w
                + QStringLiteral("and (H.FLAG1=") + empty + QStringLiteral(") and (H.FLAG2=") + empty
                + QStringLiteral(") and (H.FLAG3=") + empty + QStringLiteral(") "),
            QStringLiteral("select 90 as ATB,count(*) as CNT,sum(PRICE) as PRICE ") + joins + w,
        };
        QStringList list(std::begin(parts), std::end(parts));
        // The union's order is the engine's choice; the rows go 1, 2, 3, 50, 90.
        summarySql_ = list.join(QStringLiteral("union ")) + QStringLiteral("order by 1");
    }
    if (summarySql_.isEmpty())
        return;
    Qr_SumHIST->close();
    Qr_SumHIST->setFields({
        DbField::Column(QStringLiteral("ATB"), T("種別"), 8, DbField::Integer),
        DbField::Column(QStringLiteral("CNT"), T("件数"), 9, DbField::Integer),
        DbField::Column(QStringLiteral("PRICE"), T("金額"), 11, DbField::Float),
    });
    Qr_SumHIST->setSelectSql(summarySql_, QString(), params_);
    try {
        Qr_SumHIST->open();
    } catch (const TvError& e) {
        platform::notifier().error(e.message());
        return;
    }
    rebuildSummaryColumns();
}

void DriverFlagEditor::rebuildSummaryColumns()
{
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
    if (sender == Mn_FRelease)
        clickedField_.clear();
    else if (!IsFlagField(clickedField_))
        return;
    if (!Qr_USEHIST->isOpen() || Qr_USEHIST->currentRow() < 0)
        return;
    const int row = Qr_USEHIST->currentRow();
    auto val = [&](const char* f) { return Qr_USEHIST->value(row, QString::fromLatin1(f)); };
    if (val("CARNO").toInt() == 0 || val("UDATE").toInt() == 0
        || val("UTIME").toString().trimmed().isEmpty() || val("ETCCARD").toString().trimmed().isEmpty())
        return;
    const QByteArray key = Qr_USEHIST->rowKey(row);
    if (key.isEmpty())
        return;

    QVariantMap p;
    // An empty text, not null: unallocated rows compare equal to ''.
    for (const char* f : {"FLAG1", "FLAG2", "FLAG3"})
        p.insert(QString::fromLatin1(f), QStringLiteral(""));
    if (!clickedField_.isEmpty() && val(clickedField_.toLatin1().constData()).toString() != QLatin1String("1"))
        p.insert(clickedField_, QStringLiteral("1"));
    try {
        // This row only, whatever other rows share its values.
        DbExec(main_.DbConnection,
               QStringLiteral("update USEHIST set FLAG1=:FLAG1,FLAG2=:FLAG2,FLAG3=:FLAG3 where RDB$DB_KEY = ")
                   + DbKeyLiteral(key),
               p);
    } catch (const TvError& e) {
        platform::notifier().error(e.message());
        return;
    }
    try {
        Qr_USEHIST->refresh(); // a pending driver edit is posted on the way
    } catch (const TvError&) {
        // The flags are stored; only the display lags.
    }
    LoadSummary(QString());
}

// ---- keys -------------------------------------------------------------------------------

bool DriverFlagEditor::Dg_USEHISTKeyDown(QKeyEvent* event)
{
    if (!Qr_USEHIST->isOpen() || Qr_USEHIST->isEmpty())
        return true;
    const int key = event->key();
    if (key == Qt::Key_Delete && event->modifiers().testFlag(Qt::ControlModifier))
        return true;
    if (key == Qt::Key_Insert)
        return true;
    const bool atEnd = Qr_USEHIST->currentRow() >= Qr_USEHIST->recordCount() - 1;
    if (key == Qt::Key_Down && atEnd)
        return true;
    if (key == Qt::Key_Tab && atEnd) {
        const int c = Dg_USEHIST->currentIndex().column();
        const int f = Qr_USEHIST->columnField(c);
        const QString name = f >= 0 ? Qr_USEHIST->fields()[f].name : QString();
        static const QStringList passes{QStringLiteral("UDATE"), QStringLiteral("UTIME"),
                                        QStringLiteral("CARNO"), QStringLiteral("DRIVER")};
        if (!passes.contains(name)) {
            Dg_USEHIST->setFocus();
            return true;
        }
    }
    return false;
}

bool DriverFlagEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Dg_USEHIST && event->type() == QEvent::KeyPress)
        return Dg_USEHISTKeyDown(static_cast<QKeyEvent*>(event));
    return QDialog::eventFilter(watched, event);
}

// ---- CSV --------------------------------------------------------------------------------

QString DriverFlagEditor::CsvFileName(const QString& folder)
{
    return folder + T("/データ編集(ドラ振分)_") + Clock::Now().toString(QStringLiteral("yyMMddHHmm"))
        + QStringLiteral(".csv");
}

QStringList DriverFlagEditor::csvLines() const
{
    QStringList lines;
    QString title;
    for (const DbField& f : Qr_USEHIST->fields())
        title += CsvQuote(f.label) + QLatin1Char(',');
    lines << title;
    for (int r = 0; r < Qr_USEHIST->recordCount(); ++r) {
        QString line;
        for (const DbField& f : Qr_USEHIST->fields()) {
            const QVariant v = Qr_USEHIST->value(r, f.name);
            QString text;
            if (f.name == QLatin1String("UDATE"))
                text = v.isNull() ? QString() : YmdToStr(v.toInt());
            else if (IsFlagField(f.name))
                text = v.toString() == QLatin1String("1") ? T("★") : QString();
            else
                text = v.isNull() ? QString() : v.toString().trimmed();
            line += CsvQuote(text) + QLatin1Char(',');
        }
        lines << line;
    }
    return lines;
}

void DriverFlagEditor::Bt_CSVClick()
{
    if (!Qr_USEHIST->isOpen() || Qr_USEHIST->isEmpty())
        return;
    QString folder = csvFolder_;
    if (folder.isEmpty())
        folder = main_.RS().UnattendedCsvFolder;
    if (folder.isEmpty() && main_.Ed_SaveD2)
        folder = main_.Ed_SaveD2->text();
    if (!folder.isEmpty() && !QDir(folder).exists())
        QDir().mkpath(folder);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = GetMyDocumentsDir();

    QString path = SaveDialog ? SaveDialog(folder, CsvFileName(folder)) : QString();
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".csv");

    // Written whole or not at all; an existing file is replaced.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(SjisLinesToFile(csvLines())) < 0 || !file.commit()) {
        platform::notifier().error(T("ファイル %1 に書き込めませんでした。").arg(path));
        return;
    }
    csvFolder_ = QFileInfo(path).absolutePath();
    platform::notifier().info(T("ファイル名 %1 で保存されました。").arg(path));
}
