#include "gui/edit/RoadCodeEditor.h"

#include "core/fetch/RoadInference.h"
#include "gui/main/MasterTablesBinding.h"
#include "core/database/Database.h"
#include "gui/widgets/DatasetBinding.h"
#include "gui/main/MainWindow.h"
#include "core/base/Clock.h"
#include "core/text/CsvUtil.h"
#include "core/text/DateUtil.h"
#include "core/base/Errors.h"
#include "core/files/Shell.h"
#include "core/text/Sjis.h"
#include "gui/widgets/DataGrid.h"
#include "core/text/TextUtil.h"
#include "platform/Platform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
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

QString T(const char* s) { return QString::fromUtf8(s); }

const QString kGetMaint = QStringLiteral("GETMAINT");
const QString kRoadCode = QStringLiteral("ROADCD");
const QString kRoadName = QStringLiteral("_RDNAME");

// Message boxes are dropped while it lives: the re-match reports nothing.
class QuietNotifier : public platform::Notifier {
protected:
    Answer showBox(Kind, const QString&, Buttons, Answer def, const QString&) override { return def; }
};

class QuietScope {
public:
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

int Ymd(const QDate& d) { return d.year() * 10000 + d.month() * 100 + d.day(); }

// The code part of a range-list entry or typed text.
QString ComboCode(const QComboBox* c)
{
    const QString t = c->currentText();
    return t.isEmpty() ? QString() : CsvField(MasterTables::ComboTextToCode(t), 1);
}

// Picks a road by name in the lookup column.
class RoadNameDelegate : public QStyledItemDelegate {
public:
    RoadNameDelegate(DbDataset* roads, QObject* parent) : QStyledItemDelegate(parent), roads_(roads) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* c = new QComboBox(parent);
        c->addItem(QString());
        for (int r = 0; r < roads_->recordCount(); ++r) {
            const QString name = roads_->value(r, QStringLiteral("RDNAME")).toString();
            if (!name.trimmed().isEmpty() && c->findText(name, Qt::MatchExactly) < 0)
                c->addItem(name);
        }
        return c;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* c = static_cast<QComboBox*>(editor);
        c->setCurrentIndex(std::max(0, c->findText(index.data().toString(), Qt::MatchExactly)));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        const QString name = static_cast<QComboBox*>(editor)->currentText();
        if (name != index.data().toString())
            model->setData(index, name, Qt::EditRole);
    }

private:
    QPointer<DbDataset> roads_;
};

} // namespace

// The record query: display by the column list, row colours, and road edits that
// always carry the company code along in the same write.
class RoadEditDataset : public DbDataset {
public:
    RoadEditDataset(RoadCodeEditor* owner, const QList<EditColumn>& columns, const EditGridColours& colours,
                    DbDataset* roads)
        : DbDataset(owner), owner_(owner), columns_(columns), colours_(colours), roads_(roads) {}

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return QVariant();
        const int f = columnField(index.column());
        if (f < 0 || f >= columns_.size())
            return DbDataset::data(index, role);
        const EditColumn& c = columns_[f];
        switch (role) {
        case Qt::BackgroundRole:
            if (colours_.odd != colours_.even && colours_.odd.isValid() && colours_.even.isValid())
                return (index.row() + 1) % 2 == 1 ? colours_.odd : colours_.even;
            return QVariant();
        case Qt::DisplayRole:
            if (!c.mask.isEmpty())
                return EditFieldText(c, value(index.row(), c.field));
            break;
        case Qt::TextAlignmentRole:
            if (!c.align.isEmpty())
                return QVariant(EditColumnAlignment(c.align));
            break;
        default:
            break;
        }
        return DbDataset::data(index, role);
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags fl = DbDataset::flags(index);
        const int f = columnField(index.column());
        if (f >= 0 && fields()[f].name == kRoadName && !isReadOnly())
            fl |= Qt::ItemIsEditable;
        return fl;
    }

    bool setData(const QModelIndex& index, const QVariant& v, int role) override
    {
        const int f = columnField(index.column());
        if (!index.isValid() || role != Qt::EditRole || f < 0)
            return DbDataset::setData(index, v, role);
        const QString name = fields()[f].name;
        if (name != kRoadCode && name != kRoadName)
            return DbDataset::setData(index, v, role);
        const QString code = name == kRoadCode ? v.toString() : codeOfName(v.toString());
        if (index.row() != currentRow()) {
            if (code == value(index.row(), kRoadCode).toString())
                return true;
            if (!setCurrentRow(index.row()))
                return false;
        }
        return owner_->SetRoadCode(code);
    }

private:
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
    const QList<EditColumn>& columns_;
    const EditGridColours& colours_;
    DbDataset* roads_;
};

const QStringList& RoadCodeEditor::EditColumnLines()
{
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

RoadCodeEditor::RoadCodeEditor(MainWindow& main, QWidget* parent)
    : QDialog(parent), main_(main)
{
    FormCreate();
}

RoadCodeEditor::~RoadCodeEditor() = default;

DbDataset* RoadCodeEditor::Records() const { return records_; }

void RoadCodeEditor::FormCreate()
{
    buildUi();
    setWindowTitle(main_.windowTitle() + T(" = ﾒﾝﾃﾅﾝｽ(道路)"));
    columns_ = ParseEditColumns(EditColumnLines());
    colours_ = ReadEditGridColours(QStringLiteral("GRID_SEL"), main_.RS().DataFolder, main_.RS().ProductCode);

    roads_ = new DbDataset(this);
    roads_->setTableName(QStringLiteral("ROADMAS"));
    roads_->setReadOnly(true);
    records_ = new RoadEditDataset(this, columns_, colours_, roads_);
    BindGrid(records_, Dg_USEHIST, nullptr);
    Dg_USEHIST->setItemDelegateForColumn(columns_.size() > 7 ? 7 : 0, new RoadNameDelegate(roads_, Dg_USEHIST));
    Dg_USEHIST->installEventFilter(this);
    Dg_USEHIST->setContextMenuPolicy(Qt::NoContextMenu);
    if (colours_.odd.isValid()) {
        QPalette p = Dg_USEHIST->palette();
        p.setColor(QPalette::Base, colours_.odd);
        Dg_USEHIST->setPalette(p);
    }

    connect(Bt_First, &QToolButton::clicked, this, [this] { records_->first(); });
    connect(Bt_Prior, &QToolButton::clicked, this, [this] { records_->prior(); });
    connect(Bt_Next, &QToolButton::clicked, this, [this] { records_->next(); });
    connect(Bt_Last, &QToolButton::clicked, this, [this] { records_->last(); });
    connect(Bt_ReadSet, &QPushButton::clicked, this, [this] { Bt_ReadSetClick(); });
    connect(Ck_RDCX, &QCheckBox::clicked, this, [this] { Ck_RDCXClick(); });
    connect(Bt_RDCX, &QPushButton::clicked, this, [this] { Bt_RDCXClick(); });
    connect(Bt_CSV, &QPushButton::clicked, this, [this] { Bt_CSVClick(); });
    connect(Bt_CLS, &QPushButton::clicked, this, &QDialog::reject);

    saveFileDialog = [](QWidget* p, const QString& proposed, const QString& filter) {
        return QFileDialog::getSaveFileName(p, QString(), proposed, filter);
    };

    Pn_SelData->show();
    Pn_GetMaint->hide();
    for (QComboBox* c : {Cb_CAR1, Cb_CAR2, Cb_ETC1, Cb_ETC2, Cb_RDC1, Cb_RDC2, Cb_DRV1, Cb_DRV2,
                         Cb_GRP1, Cb_GRP2, Cb_NOT1, Cb_NOT2}) {
        c->clear();
        c->clearEditText();
    }
    Ed_ICIN->clear();
    Ed_ICOT->clear();
}

void RoadCodeEditor::buildUi()
{
    auto combo = [this] {
        auto* c = new QComboBox(this);
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setAttribute(Qt::WA_InputMethodEnabled, false);
        return c;
    };
    auto range = [](QGridLayout* g, int row, const QString& caption, QWidget* a, QWidget* b) {
        g->addWidget(new QLabel(caption), row, 0);
        g->addWidget(a, row, 1);
        if (b) {
            g->addWidget(new QLabel(T("～")), row, 2);
            g->addWidget(b, row, 3);
        }
    };

    Pn_SelData = new QWidget(this);
    Dt_Date1 = new QDateEdit(Pn_SelData);
    Dt_Date2 = new QDateEdit(Pn_SelData);
    for (QDateEdit* d : {Dt_Date1, Dt_Date2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
        d->setAttribute(Qt::WA_InputMethodEnabled, false);
    }
    Bt_ReadSet = new QPushButton(T("過去ﾃﾞｰﾀ 読込み"), Pn_SelData);
    Pg_InpRange = new QTabWidget(Pn_SelData);
    Tb_InpCARETC = new QWidget;
    Tb_InpOther = new QWidget;
    Cb_CAR1 = combo(); Cb_CAR2 = combo();
    Cb_ETC1 = combo(); Cb_ETC2 = combo();
    Cb_RDC1 = combo(); Cb_RDC2 = combo();
    Cb_RDC2->hide();
    Ck_RDCX = new QCheckBox(T("道路不明分を抽出"));
    Ed_ICIN = new QLineEdit;
    Ed_ICOT = new QLineEdit;
    Cb_DRV1 = combo(); Cb_DRV2 = combo();
    Cb_GRP1 = combo(); Cb_GRP2 = combo();
    Cb_NOT1 = combo(); Cb_NOT2 = combo();
    Lb_NOT = new QLabel(T("(汎用項目)"));

    auto* g1 = new QGridLayout(Tb_InpCARETC);
    range(g1, 0, T("車両番号"), Cb_CAR1, Cb_CAR2);
    range(g1, 1, T("ETC番号"), Cb_ETC1, Cb_ETC2);
    range(g1, 2, T("道路ｺｰﾄﾞ"), Cb_RDC1, nullptr);
    g1->addWidget(Ck_RDCX, 2, 3);
    range(g1, 3, T("IC(自)"), Ed_ICIN, nullptr);
    range(g1, 4, T("IC(至)"), Ed_ICOT, nullptr);
    auto* g2 = new QGridLayout(Tb_InpOther);
    range(g2, 0, T("ﾄﾞﾗｲﾊﾞｰ"), Cb_DRV1, Cb_DRV2);
    range(g2, 1, T("ｸﾞﾙｰﾌﾟ"), Cb_GRP1, Cb_GRP2);
    g2->addWidget(Lb_NOT, 2, 0);
    g2->addWidget(Cb_NOT1, 2, 1);
    g2->addWidget(new QLabel(T("～")), 2, 2);
    g2->addWidget(Cb_NOT2, 2, 3);
    Pg_InpRange->addTab(Tb_InpCARETC, T("基本"));
    Pg_InpRange->addTab(Tb_InpOther, T("詳細"));

    auto* sel = new QVBoxLayout(Pn_SelData);
    auto* dates = new QHBoxLayout;
    dates->addWidget(new QLabel(T("日付")));
    dates->addWidget(Dt_Date1);
    dates->addWidget(new QLabel(T("～")));
    dates->addWidget(Dt_Date2);
    dates->addStretch();
    dates->addWidget(Bt_ReadSet);
    sel->addLayout(dates);
    sel->addWidget(Pg_InpRange);

    Pn_GetMaint = new QWidget(this);
    Lb_GDatTim = new QLabel(Pn_GetMaint);
    auto* gm = new QHBoxLayout(Pn_GetMaint);
    gm->addWidget(new QLabel(T("今回取得ﾃﾞｰﾀ")));
    gm->addWidget(new QLabel(T("処理日時")));
    gm->addWidget(Lb_GDatTim);
    gm->addStretch();

    Dg_USEHIST = new DataGrid(this);

    auto tool = [this](const QString& text) {
        auto* b = new QToolButton(this);
        b->setText(text);
        return b;
    };
    Bt_First = tool(QStringLiteral("|<"));
    Bt_Prior = tool(QStringLiteral("<"));
    Bt_Next = tool(QStringLiteral(">"));
    Bt_Last = tool(QStringLiteral(">|"));
    Bt_RDCX = new QPushButton(T("道路適合"), this);
    Bt_RDCX->setToolTip(T("道路名不明ﾃﾞｰﾀを再度適合(検索更新)処理を行います。"));
    Bt_RDCX->hide();
    Bt_CSV = new QPushButton(T("CSV保存"), this);
    Bt_CLS = new QPushButton(T("閉じる"), this);
    auto* bar = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(Bt_First), static_cast<QWidget*>(Bt_Prior),
                       static_cast<QWidget*>(Bt_Next), static_cast<QWidget*>(Bt_Last)})
        bar->addWidget(w);
    bar->addStretch();
    bar->addWidget(Bt_RDCX);
    bar->addWidget(Bt_CSV);
    bar->addWidget(Bt_CLS);

    auto* root = new QVBoxLayout(this);
    root->addWidget(Pn_SelData);
    root->addWidget(Pn_GetMaint);
    root->addWidget(new QLabel(T("道路の変更が可能です。直接道路ｺｰﾄﾞを入力するか、道路名称より ﾘｽﾄ選択が可能です。　")));
    root->addWidget(Dg_USEHIST, 1);
    root->addLayout(bar);
    resize(1000, 640);
}

void RoadCodeEditor::Open(const QString& mode)
{
    mode_ = mode;
    records_->cancel();
    records_->close();
    roads_->close();
    records_->setDatabase(main_.DbConnection);
    roads_->setDatabase(main_.DbConnection);
    try {
        roads_->open();
    } catch (const DbError& e) {
        platform::notifier().error(e.message());
    }
    records_->setFields({});
    lastSql_.clear();

    if (mode != kGetMaint) {
        Pn_GetMaint->hide();
        Pn_SelData->show();
        Pg_InpRange->setCurrentIndex(0);
        const QDateTime now = Clock::Now();
        Dt_Date1->setDate(now.addDays(-7).date());
        Dt_Date2->setDate(now.date());
        for (const char* kind : {"CARNO", "ETCCARD", "DRIVER", "GROUP", "NOTE", "ROADCD"})
            LoadRangeCombo(QString::fromLatin1(kind));
    } else {
        Pn_SelData->hide();
        Pn_GetMaint->show();
        Lb_GDatTim->setText(main_.RS().FetchStartTime.toString(T("yyyy年 M月 d日　H時 m分 s秒")));
        LoadRows();
    }
}

void RoadCodeEditor::Execute(const QString& mode)
{
    Open(mode);
    exec();
}

void RoadCodeEditor::Bt_ReadSetClick()
{
    Bt_RDCX->setVisible(Ck_RDCX->isChecked());
    LoadRows();
}

void RoadCodeEditor::Ck_RDCXClick()
{
    if (Ck_RDCX->isChecked()) {
        Cb_RDC1->setCurrentIndex(-1);
        Cb_RDC1->clearEditText();
        Cb_RDC2->setCurrentIndex(-1);
        Cb_RDC2->clearEditText();
    }
}

void RoadCodeEditor::LoadRangeCombo(const QString& kind)
{
    // The same lists as the main window's, codes kept with each entry; the
    // roads are this window's own.
    using R = MasterTables::RangeList;
    const struct { const char* name; R list; QComboBox* a; QComboBox* b; } kinds[] = {
        {"CARNO", R::CAR, Cb_CAR1, Cb_CAR2}, {"ETCCARD", R::ETC, Cb_ETC1, Cb_ETC2},
        {"GROUP", R::GRP, Cb_GRP1, Cb_GRP2}, {"DRIVER", R::DRV, Cb_DRV1, Cb_DRV2},
        {"NOTE", R::NOT, Cb_NOT1, Cb_NOT2},
    };
    QList<MasterTables::RangeEntry> entries;
    QComboBox* a = Cb_RDC1;
    QComboBox* b = Cb_RDC2;
    try {
        if (kind == QLatin1String("ROADCD")) {
            QSqlQuery q = DbExec(main_.DbConnection, QStringLiteral("select RDCODE,RDNAME from ROADMAS order by RDCODE"));
            while (q.next()) {
                const QString code = q.value(0).toString();
                const QString text = code + QLatin1Char(' ') + q.value(1).toString();
                if (!text.trimmed().isEmpty())
                    entries.append({text, code});
            }
        } else {
            bool known = false;
            for (const auto& k : kinds) {
                if (kind == QLatin1String(k.name)) {
                    entries = MasterTables::RangeListEntries(main_.DbConnection, k.list);
                    a = k.a;
                    b = k.b;
                    known = true;
                }
            }
            if (!known)
                return;
        }
    } catch (const TvError& e) {
        platform::notifier().error(e.message());
    }
    MasterTablesBinding::FillRangeList(a, entries);
    MasterTablesBinding::FillRangeList(b, entries);
}

bool RoadCodeEditor::LoadRows()
{
    const bool getMaint = mode_ == kGetMaint;
    QDate d1, d2;
    QString car1, car2, etc1, etc2, drv1, drv2, grp1, grp2, not1, not2, icIn, icOut;
    if (!getMaint) {
        d1 = Dt_Date1->date();
        d2 = Dt_Date2->date();
        car1 = Cb_CAR1->currentText().trimmed();
        car2 = Cb_CAR2->currentText().trimmed();
        etc1 = Cb_ETC1->currentText().trimmed();
        etc2 = Cb_ETC2->currentText().trimmed();
        drv1 = ComboCode(Cb_DRV1);
        drv2 = ComboCode(Cb_DRV2);
        grp1 = ComboCode(Cb_GRP1);
        grp2 = ComboCode(Cb_GRP2);
        not1 = Cb_NOT1->currentText();
        not2 = Cb_NOT2->currentText();
        icIn = Ed_ICIN->text().trimmed();
        icOut = Ed_ICOT->text().trimmed();
    } else {
        d1 = main_.Dt_Date1->date();
        d2 = main_.Dt_Date2->date();
        car1 = MasterTablesBinding::RangeCode(main_.Cb_CAR1).trimmed();
        car2 = MasterTablesBinding::RangeCode(main_.Cb_CAR2).trimmed();
        etc1 = MasterTablesBinding::RangeCode(main_.Cb_ETC1).trimmed();
        etc2 = MasterTablesBinding::RangeCode(main_.Cb_ETC2).trimmed();
        drv1 = MasterTablesBinding::RangeCode(main_.Cb_DRV1);
        drv2 = MasterTablesBinding::RangeCode(main_.Cb_DRV2);
        grp1 = MasterTablesBinding::RangeCode(main_.Cb_GRP1);
        grp2 = MasterTablesBinding::RangeCode(main_.Cb_GRP2);
        not1 = main_.Cb_NOT1->currentText();
        not2 = main_.Cb_NOT2->currentText();
    }
    const QString road = ComboCode(Cb_RDC1);
    if (!road.isEmpty())
        Ck_RDCX->setChecked(false);

    QString where;
    QVariantMap params;
    try {
        QString cond;
        cond += SqlCondition(QStringLiteral("H.UDATE"), QStringLiteral("N"), QString::number(Ymd(d1)),
                             QString::number(Ymd(d2)));
        cond += SqlCondition(QStringLiteral("L.GROUPID"), QStringLiteral("N"), grp1, grp2);
        cond += SqlCondition(QStringLiteral("L.NOTE"), QStringLiteral("C"), not1, not2);
        cond += SqlCondition(QStringLiteral("H.ROADCD"), QStringLiteral("C"), road, road);
        cond += SqlCondition(QStringLiteral("H.CARNO"), QStringLiteral("N"), car1, car2);
        cond += SqlCondition(QStringLiteral("H.ETCCARD"), QStringLiteral("C"), etc1, etc2);
        cond += SqlCondition(QStringLiteral("H.DRIVER"), QStringLiteral("N"), drv1, drv2);
        where = SqlWhereClause(cond);
    } catch (const TvError& e) {
        platform::notifier().error(e.message());
        return false;
    }
    auto add = [&where](const QString& c) {
        where += (where.isEmpty() ? QStringLiteral("where ") : QStringLiteral("AND ")) + c + QLatin1Char(' ');
    };
    if (getMaint) {
        // Every row stored by a fetch carries that fetch's start time.
        add(QStringLiteral("(H.GDATTIM=:GDATTIM)"));
        params.insert(QStringLiteral("GDATTIM"), main_.RS().FetchStartTime);
    } else {
        if (!icIn.isEmpty()) {
            add(QStringLiteral("(H.ICIN like :ICIN)"));
            params.insert(QStringLiteral("ICIN"), QLatin1Char('%') + icIn + QLatin1Char('%'));
        }
        if (!icOut.isEmpty()) {
            add(QStringLiteral("(H.ICOUT like :ICOUT)"));
            params.insert(QStringLiteral("ICOUT"), QLatin1Char('%') + icOut + QLatin1Char('%'));
        }
        if (Ck_RDCX->isChecked())
            add(QStringLiteral("((H.ROADCD is Null) or (H.ROADCD=''))"));
    }

    const QString sql = QStringLiteral("select ") + EditSelectList(columns_, QStringLiteral("H"))
        + QStringLiteral(",H.CORPCD,") + DbKeyColumns(QStringLiteral("H")) + QLatin1Char(' ')
        + QStringLiteral("from USEHIST H ")
        + QStringLiteral("left join ENTLIST L on H.CARNO=L.CARNO and H.ETCCARD=L.ETCCARD ")
        + QStringLiteral("left join ENTGRUP G on L.GROUPID=G.GROUPCD ") + where
        + QStringLiteral("order by H.CARNO,H.ETCCARD,H.UDATE,H.UTIME");

    QList<DbField> fields;
    for (const EditColumn& c : std::as_const(columns_)) {
        if (c.field == kRoadName) {
            DbField f = DbField::Lookup(c.field, c.title, c.width, kRoadCode, roads_, QStringLiteral("RDCODE"),
                                        QStringLiteral("RDNAME"), 50);
            fields << f;
        } else if (!c.isLookup()) {
            DbField f = DbField::Column(c.field, c.title, c.width, FieldTypeOfLetter(c.type));
            f.readOnly = !c.editable;
            fields << f;
        }
    }
    // Written with ROADCD so that the company always follows the road.
    fields << DbField::Hidden(QStringLiteral("CORPCD"), DbField::Text);

    records_->cancel();
    records_->close();
    records_->setFields(fields);
    records_->setSelectSql(sql, QStringLiteral("USEHIST"), params);
    lastSql_ = sql;
    try {
        records_->open();
    } catch (const DbError& e) {
        platform::notifier().error(e.message());
        records_->setFields({});
        return false;
    }
    applyColumns();
    return true;
}

void RoadCodeEditor::applyColumns()
{
    for (int c = 0; c < records_->columnCount(); ++c) {
        const int f = records_->columnField(c);
        if (f >= 0 && f < columns_.size())
            Dg_USEHIST->setColumnWidth(c, CalcColumnWidth(columns_[f].width, 9));
    }
}

bool RoadCodeEditor::SetRoadCode(const QString& code)
{
    if (!records_->isOpen() || records_->currentRow() < 0)
        return false;
    QVariant corp;
    try {
        corp = DbScalar(main_.DbConnection, QStringLiteral("select RDCORP from ROADMAS where RDCODE=:C"),
                        {{QStringLiteral("C"), code}});
    } catch (const DbError& e) {
        platform::notifier().error(e.message());
        return false;
    }
    if (!records_->setFieldValue(kRoadCode, code))
        return false;
    if (!records_->isEditing())
        return true; // the same code: nothing to write
    return records_->setFieldValue(QStringLiteral("CORPCD"),
                                   corp.isValid() ? corp : QVariant(QMetaType::fromType<QString>()));
}

bool RoadCodeEditor::Dg_USEHISTKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (!records_->isOpen() || records_->isEmpty())
        return true;
    if (key == Qt::Key_Delete && (modifiers & Qt::ControlModifier))
        return true;
    const bool atEnd = records_->currentRow() >= records_->recordCount() - 1;
    if (key == Qt::Key_Down && atEnd)
        return true;
    if (key == Qt::Key_Tab && atEnd) {
        const int col = Dg_USEHIST->currentIndex().column();
        if (col > records_->fieldColumn(kRoadCode)) {
            Dg_USEHIST->setFocus();
            return true;
        }
    }
    return false;
}

bool RoadCodeEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Dg_USEHIST && event->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(event);
        if (Dg_USEHISTKeyDown(k->key(), k->modifiers()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void RoadCodeEditor::Bt_RDCXClick()
{
    if (!records_->isOpen() || !records_->applyPending())
        return;
    const int n = records_->recordCount();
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
    if (platform::notifier().show(N::Kind::Warning, text, N::Buttons::YesNo, N::Answer::Yes) != N::Answer::Yes)
        return;

    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    {
        QuietScope quiet;
        RoadInference inference(main_.DbConnection);
        int counter = n;
        for (int row = 0; row < records_->recordCount(); ++row) {
            if (!records_->setCurrentRow(row)) {
                records_->cancel();
                if (!records_->setCurrentRow(row))
                    continue;
            }
            const QVariant car = records_->fieldValue(QStringLiteral("CARNO"));
            const QString card = records_->fieldValue(QStringLiteral("ETCCARD")).toString().trimmed();
            if (car.toInt() <= 0 || card.isEmpty())
                continue;
            ++counter;
            QString found;
            try {
                found = inference.FindRoadAndCompany(records_->fieldValue(QStringLiteral("ICIN")).toString(),
                                                     records_->fieldValue(QStringLiteral("ICOUT")).toString(),
                                                     records_->fieldValue(QStringLiteral("UDATE")).toInt());
            } catch (const DbError&) {
                found.clear();
            }
            const QString code = CsvField(found, 1);
            if (!code.isEmpty() && !(SetRoadCode(code) && records_->post()))
                records_->cancel();
            if (counter % 10 == 0)
                QCoreApplication::processEvents();
        }
        records_->first();
    }
    QGuiApplication::restoreOverrideCursor();
}

QString RoadCodeEditor::csvFolder() const
{
    QString folder = csvFolder_;
    if (folder.isEmpty())
        folder = main_.RS().UnattendedCsvFolder;
    if (folder.isEmpty() && main_.Ed_SaveD2)
        folder = main_.Ed_SaveD2->text();
    if (!folder.isEmpty() && !QDir(folder).exists())
        QDir().mkpath(folder);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = GetMyDocumentsDir();
    return folder;
}

void RoadCodeEditor::Bt_CSVClick()
{
    if (!records_->isOpen() || records_->isEmpty())
        return;
    if (!records_->applyPending())
        return;
    const QString proposed = csvFolder() + T("/データ編集(道路)_")
        + Clock::Now().toString(QStringLiteral("yyMMddHHmm")) + QStringLiteral(".csv");
    QString name = saveFileDialog(this, proposed, T("CSV形式ﾌｧｲﾙ (*.CSV);;全てのﾌｧｲﾙ (*.*)"));
    if (name.isEmpty())
        return;
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".csv");

    const QList<DbField>& fields = records_->fields();
    QString text;
    for (const DbField& f : fields)
        if (f.visible)
            text += CsvQuote(f.label) + QLatin1Char(',');
    text += QStringLiteral("\r\n");
    for (int row = 0; row < records_->recordCount(); ++row) {
        for (const DbField& f : fields) {
            if (!f.visible)
                continue;
            const QVariant v = records_->value(row, f.name);
            const QString s = f.name == QLatin1String("UDATE") ? YmdToStr(v.toInt())
                : (v.isNull() ? QString() : v.toString().trimmed());
            text += CsvQuote(s) + QLatin1Char(',');
        }
        text += QStringLiteral("\r\n");
    }

    // Written beside the target and renamed over it: an old file of that
    // name is replaced only by a complete new one.
    QSaveFile out(name);
    if (!out.open(QIODevice::WriteOnly) || out.write(SjisEncode(text)) < 0 || !out.commit()) {
        platform::notifier().error(T("ファイル %1 を書き込めません。").arg(QDir::toNativeSeparators(name)));
        return;
    }
    csvFolder_ = QFileInfo(name).absolutePath();
    lastCsvPath_ = name;
    platform::notifier().info(T("ファイル名 %1 で保存されました。").arg(QDir::toNativeSeparators(name)));
}
