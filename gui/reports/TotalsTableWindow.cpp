#include "gui/reports/TotalsTableWindow.h"

#include "core/reports/output/OutputCriteria.h"

#include "core/base/Clock.h"
#include "core/database/Database.h"
#include "core/masters/MasterTables.h"
#include "core/settings/Ini.h"
#include "core/reports/runner/RunnerSql.h"
#include "core/text/CsvUtil.h"
#include "core/text/DateUtil.h"
#include "core/text/TextUtil.h"
#include "gui/main/MainWindow.h"
#include "gui/reports/ReportRunnerFrame.h"
#include "platform/Platform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace reports;

namespace {

template <typename T>
T* Named(QWidget* parent, const char* name)
{
    auto* w = new T(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// A key label that, clicked, puts its key back to "--指定なし--".
class KeyResetLabel : public QLabel {
public:
    KeyResetLabel(QComboBox* key, QWidget* parent) : QLabel(parent), key_(key) {}

protected:
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        QLabel::mouseReleaseEvent(e);
        key_->setCurrentIndex(kNoKeyChoice);
    }

private:
    QComboBox* key_;
};

// The code part of a range entry as the user left it, or the empty text.
QString CodeOf(const QComboBox* c)
{
    const QString t = c->currentText();
    return t.isEmpty() ? QString() : CsvField(MasterTables::ComboTextToCode(t), 1);
}

} // namespace

TotalsTableWindow::TotalsTableWindow(MainWindow& main, QWidget* parent) : QDialog(parent), main_(main)
{
    setObjectName(QStringLiteral("TFm_Output2"));
    buildUi();
    FormCreate();
}

TotalsTableWindow::~TotalsTableWindow() = default;

void TotalsTableWindow::buildUi()
{
    auto* top = new QVBoxLayout(this);
    auto* printer = new QHBoxLayout;
    printer->addWidget(new QLabel(QStringLiteral("ﾌﾟﾘﾝﾀｰ"), this));
    Fr_UPR21 = new ReportRunnerFrame(this);
    Fr_UPR21->setObjectName(QStringLiteral("Fr_UPR21"));
    printer->addWidget(Fr_UPR21);
    printer->addStretch();
    top->addLayout(printer);

    Gb_Print = Named<QGroupBox>(this, "Gb_Print");
    Gb_Print->setTitle(QStringLiteral("出力の指定"));
    auto* grid = new QGridLayout(Gb_Print);
    int row = 0;
    const auto pair = [&](const QString& caption, QWidget* from, QWidget* to, QLabel* label = nullptr) {
        grid->addWidget(label ? label : new QLabel(caption, Gb_Print), row, 0);
        grid->addWidget(from, row, 1);
        grid->addWidget(new QLabel(QStringLiteral("～"), Gb_Print), row, 2);
        grid->addWidget(to, row, 3);
        ++row;
    };
    Dt_Date1 = Named<DatePicker>(Gb_Print, "Dt_Date1");
    Dt_Date2 = Named<DatePicker>(Gb_Print, "Dt_Date2");
    for (QDateEdit* d : {Dt_Date1, Dt_Date2}) {
        d->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
        d->setCalendarPopup(true);
    }
    pair(QStringLiteral("期間"), Dt_Date1, Dt_Date2);
    const auto range = [&](const QString& caption, QComboBox*& from, QComboBox*& to, const char* n1, const char* n2,
                           QLabel* label = nullptr) {
        from = Named<QComboBox>(Gb_Print, n1);
        to = Named<QComboBox>(Gb_Print, n2);
        for (QComboBox* c : {from, to}) {
            c->setEditable(true);
            c->setMinimumWidth(200);
        }
        pair(caption, from, to, label);
    };
    range(QStringLiteral("車両番号"), Cb_CAR1, Cb_CAR2, "Cb_CAR1", "Cb_CAR2");
    range(QStringLiteral("ETC番号"), Cb_ETC1, Cb_ETC2, "Cb_ETC1", "Cb_ETC2");
    range(QStringLiteral("ﾄﾞﾗｲﾊﾞｰ"), Cb_DRV1, Cb_DRV2, "Cb_DRV1", "Cb_DRV2");
    range(QStringLiteral("ｸﾞﾙｰﾌﾟ"), Cb_GRP1, Cb_GRP2, "Cb_GRP1", "Cb_GRP2");
    Lb_NOT = Named<QLabel>(Gb_Print, "Lb_NOT");
    Lb_NOT->setText(QStringLiteral("(汎用項目)"));
    range(QString(), Cb_NOT1, Cb_NOT2, "Cb_NOT1", "Cb_NOT2", Lb_NOT);
    range(QStringLiteral("道路会社"), Cb_COP1, Cb_COP2, "Cb_COP1", "Cb_COP2");
    range(QStringLiteral("道路名"), Cb_ROD1, Cb_ROD2, "Cb_ROD1", "Cb_ROD2");

    Pn_Furi = Named<QWidget>(Gb_Print, "Pn_Furi");
    auto* furi = new QHBoxLayout(Pn_Furi);
    furi->setContentsMargins(0, 0, 0, 0);
    furi->addWidget(new QLabel(QStringLiteral("振分抽出"), Pn_Furi));
    Rb_FuriAll = Named<QRadioButton>(Pn_Furi, "Rb_FuriAll");
    Rb_FuriAll->setText(QStringLiteral("全て"));
    Rb_FuriSel = Named<QRadioButton>(Pn_Furi, "Rb_FuriSel");
    Rb_FuriSel->setText(QStringLiteral("選択"));
    furi->addWidget(Rb_FuriAll);
    furi->addWidget(Rb_FuriSel);
    Ck_FLAG1 = Named<QCheckBox>(Pn_Furi, "Ck_FLAG1");
    Ck_FLAG2 = Named<QCheckBox>(Pn_Furi, "Ck_FLAG2");
    Ck_FLAG3 = Named<QCheckBox>(Pn_Furi, "Ck_FLAG3");
    Ck_FLAGm = Named<QCheckBox>(Pn_Furi, "Ck_FLAGm");
    Ck_FLAGm->setText(QStringLiteral("未処理"));
    for (QCheckBox* c : {Ck_FLAG1, Ck_FLAG2, Ck_FLAG3, Ck_FLAGm})
        furi->addWidget(c);
    furi->addStretch();
    grid->addWidget(Pn_Furi, row++, 0, 1, 4);
    for (QRadioButton* r : {Rb_FuriAll, Rb_FuriSel})
        connect(r, &QRadioButton::clicked, this, &TotalsTableWindow::Rb_FuriAllClick);

    Pn_Keys = Named<QWidget>(Gb_Print, "Pn_Keys");
    auto* keys = new QGridLayout(Pn_Keys);
    keys->setContentsMargins(0, 0, 0, 0);
    keys->addWidget(new QLabel(QStringLiteral("集計する項目を指定します"), Pn_Keys), 0, 0, 1, 3);
    const char* marks[] = {"①", "②", "③"};
    const char* keyNames[] = {"Cb_KEY1", "Cb_KEY2", "Cb_KEY3"};
    const char* labelNames[] = {"Lb_KEY1_TXT", "Lb_KEY2_TXT", "Lb_KEY3_TXT"};
    const char* boxNames[] = {"Ck_KEY1", "Ck_KEY2", "Ck_KEY3"};
    QComboBox** combos[] = {&Cb_KEY1, &Cb_KEY2, &Cb_KEY3};
    QLabel** labels[] = {&Lb_KEY1_TXT, &Lb_KEY2_TXT, &Lb_KEY3_TXT};
    QCheckBox** boxes[] = {&Ck_KEY1, &Ck_KEY2, &Ck_KEY3};
    for (int k = 0; k < kTotalsKeyCount; ++k) {
        keys->addWidget(new QLabel(QString::fromUtf8(marks[k]), Pn_Keys), k + 1, 0);
        QComboBox* c = *combos[k] = Named<QComboBox>(Pn_Keys, keyNames[k]);
        c->setEditable(true);
        keys->addWidget(c, k + 1, 1);
        QLabel* l = *labels[k] = new KeyResetLabel(c, Pn_Keys);
        l->setObjectName(QLatin1String(labelNames[k]));
        l->setText(k == 0 ? QStringLiteral("※選択必須") : QStringLiteral("※未選択可"));
        keys->addWidget(l, k + 1, 2);
        *boxes[k] = Named<QCheckBox>(Pn_Keys, boxNames[k]);
        (*boxes[k])->setText(QStringLiteral("する"));
    }
    auto* breaks = new QHBoxLayout;
    breaks->addWidget(new QLabel(QStringLiteral("改ﾍﾟｰｼﾞ？"), Pn_Keys));
    breaks->addWidget(Ck_KEY1);
    breaks->addWidget(Ck_KEY2);
    breaks->addWidget(Ck_KEY3);
    breaks->addStretch();
    Ck_KEY3->hide();
    keys->addLayout(breaks, 4, 0, 1, 3);
    grid->addWidget(Pn_Keys, row++, 0, 1, 4);
    top->addWidget(Gb_Print);

    const ReportButtons buttons = MakeReportButtons(this);
    Bt_PRN = buttons.print;
    Bt_PRV = buttons.preview;
    Bt_CSV = buttons.csv;
    Bt_CLS = buttons.close;
    top->addLayout(buttons.row);
    connect(Bt_PRN, &QPushButton::clicked, this, [this] { RunReport(QStringLiteral("PRN")); });
    connect(Bt_PRV, &QPushButton::clicked, this, [this] { RunReport(QStringLiteral("PRV")); });
    connect(Bt_CSV, &QPushButton::clicked, this, [this] { RunReport(QStringLiteral("CSV")); });
    connect(Bt_CLS, &QPushButton::clicked, this, &QDialog::reject);
}

void TotalsTableWindow::FormCreate()
{
    const QDate today = Clock::Today();
    QDate first(today.year(), today.month(), 1);
    if (TodayDay() <= 15)
        first = first.addMonths(-1);
    Dt_Date1->setDate(first);
    Dt_Date2->setDate(first.addDays(first.daysInMonth() - 1));
    Rb_FuriAll->setChecked(true);

    choices_ = TotalsKeyChoices();
    const TotalsKeySettings stored = ReadTotalsKeySettings(main_.RS().DataFolder);
    for (int k = 0; k < kTotalsKeyCount; ++k) {
        QComboBox* c = keyCombos()[size_t(k)];
        for (const TotalsKeyChoice& choice : choices_)
            c->addItem(choice.caption);
        const int at = TotalsKeyIndex(choices_, stored.texts[size_t(k)]);
        c->setCurrentIndex(at);
        if (at < 0)
            c->setEditText(stored.texts[size_t(k)]);
        keyBoxes()[size_t(k)]->setChecked(stored.pageBreaks[size_t(k)]);
    }
    Dt_Date1->setFocus();
}

void TotalsTableWindow::done(int r)
{
    saveKeys();
    QDialog::done(r);
}

void TotalsTableWindow::saveKeys()
{
    TotalsKeySettings s;
    for (size_t k = 0; k < size_t(kTotalsKeyCount); ++k) {
        s.texts[k] = keyCombos()[k]->currentText();
        s.pageBreaks[k] = keyBoxes()[k]->isChecked();
    }
    try {
        WriteTotalsKeySettings(s, main_.RS().DataFolder);
    } catch (const std::exception& e) {
        platform::notifier().error(ReportRunnerFrame::MessageOf(e));
    }
}

void TotalsTableWindow::Rb_FuriAllClick()
{
    EnableFlagBoxes(flagFilter());
}

FlagFilter TotalsTableWindow::flagFilter() const
{
    return {Rb_FuriAll, Rb_FuriSel, {Ck_FLAG1, Ck_FLAG2, Ck_FLAG3}, Ck_FLAGm};
}

void TotalsTableWindow::refreshRanges()
{
    const auto fill = [](QComboBox* from, QComboBox* to, const QStringList& items) {
        for (QComboBox* c : {from, to}) {
            c->clear();
            c->addItems(items);
            c->setCurrentIndex(0);
        }
    };
    using R = MasterTables::RangeList;
    const struct {
        R list;
        QComboBox *from, *to;
    } lists[] = {{R::CAR, Cb_CAR1, Cb_CAR2}, {R::ETC, Cb_ETC1, Cb_ETC2}, {R::GRP, Cb_GRP1, Cb_GRP2},
                 {R::DRV, Cb_DRV1, Cb_DRV2}, {R::NOT, Cb_NOT1, Cb_NOT2}};
    for (const auto& l : lists) {
        QStringList items{QString()};
        for (const MasterTables::RangeEntry& e : MasterTables::RangeListEntries(main_.DbConnection, l.list))
            items << e.text;
        fill(l.from, l.to, items);
    }
    // The road masters list every row, code and name, as the output window's.
    fill(Cb_COP1, Cb_COP2, reports::RoadCompanyRangeList(main_.DbConnection));
    fill(Cb_ROD1, Cb_ROD2, reports::RoadRangeList(main_.DbConnection));
}

int TotalsTableWindow::Execute()
{
    const QString folder = main_.RS().DataFolder;
    // A stored "no printer" has been told by the frame; the program ends as
    // the start-up's own printer check ends it.
    if (!Fr_UPR21->loadSettings(folder)) {
        if (main_.Behaviour)
            main_.Behaviour->endProgram(1);
        return QDialog::Rejected;
    }
    ShowFlagFilter(flagFilter(), {TrimBoth(main_.Ed_FLAG1->text()), TrimBoth(main_.Ed_FLAG2->text()),
                                  TrimBoth(main_.Ed_FLAG3->text())});

    Fr_UPR21->runGuarded([this] { refreshRanges(); });
    const QString note = main_.Lb_NOT->text();
    Lb_NOT->setText(note);
    choices_[kNoteKeyChoice].caption = note;
    for (QComboBox* c : keyCombos())
        c->setItemText(kNoteKeyChoice, note);
    return exec();
}

TotalsKeys TotalsTableWindow::Keys() const
{
    TotalsKeys keys;
    for (size_t k = 0; k < size_t(kTotalsKeyCount); ++k) {
        keys.choice[k] = TotalsKeyIndex(choices_, keyCombos()[k]->currentText());
        keys.pageBreak[k] = keyBoxes()[k]->isChecked();
    }
    return keys;
}

TotalsCriteria TotalsTableWindow::Criteria() const
{
    TotalsCriteria c;
    c.from = Dt_Date1->date();
    c.to = Dt_Date2->date();
    c.conditions << MakeRangeCondition(QStringLiteral("L.GROUPID"), QStringLiteral("N"), CodeOf(Cb_GRP1), CodeOf(Cb_GRP2))
                 << MakeRangeCondition(QStringLiteral("L.NOTE"), QStringLiteral("C"), Cb_NOT1->currentText(),
                                       Cb_NOT2->currentText())
                 << MakeRangeCondition(QStringLiteral("H.CORPCD"), QStringLiteral("C"), CodeOf(Cb_COP1), CodeOf(Cb_COP2))
                 << MakeRangeCondition(QStringLiteral("H.ROADCD"), QStringLiteral("C"), CodeOf(Cb_ROD1), CodeOf(Cb_ROD2))
                 << MakeRangeCondition(QStringLiteral("H.CARNO"), QStringLiteral("N"), TrimBoth(Cb_CAR1->currentText()),
                                       TrimBoth(Cb_CAR2->currentText()))
                 << MakeRangeCondition(QStringLiteral("H.ETCCARD"), QStringLiteral("C"),
                                       TrimBoth(Cb_ETC1->currentText()), TrimBoth(Cb_ETC2->currentText()))
                 << MakeRangeCondition(QStringLiteral("H.DRIVER"), QStringLiteral("N"), CodeOf(Cb_DRV1), CodeOf(Cb_DRV2));
    if (Rb_FuriSel->isChecked()) {
        const QCheckBox* boxes[] = {Ck_FLAG1, Ck_FLAG2, Ck_FLAG3, Ck_FLAGm};
        for (int i = 0; i < 4; ++i)
            if (!boxes[i]->isHidden() && boxes[i]->isChecked())
                c.flags << AllocationFlagChoice{i < 3 ? i + 1 : 0, boxes[i]->text()};
    }
    return c;
}

void TotalsTableWindow::RunReport(const QString& mode)
{
    Fr_UPR21->runGuarded(
        [&] {
            const TotalsKeys before = Keys();
            const TotalsKeys keys = CompactTotalsKeys(before);
            for (size_t k = 0; k < size_t(kTotalsKeyCount); ++k)
                if (keys.choice[k] != before.choice[k] && keys.choice[k] >= 0)
                    keyCombos()[k]->setCurrentIndex(keys.choice[k]);

            TotalsSetup setup;
            setup.designList = main_.DesignLines();
            setup.productCode = main_.RS().ProductCode;
            setup.dataFolder = main_.RS().DataFolder;
            setup.colouredRows = main_.ColouredRows();
            setup.spoolDump = main_.RS().DebugMode;
            const TotalsCriteria criteria = Criteria();
            Fr_UPR21->runner().showProgress(QStringLiteral("ETC利用履歴集計表"));
            RunTotalsTable(Fr_UPR21->runner(), main_.DbConnection, setup, keys, choices_, criteria);
            Fr_UPR21->output(mode);
        },
        {Bt_PRN, Bt_PRV, Bt_CSV, Bt_CLS});
    try {
        Fr_UPR21->saveSettings(main_.RS().DataFolder);
    } catch (const std::exception& e) {
        platform::notifier().error(ReportRunnerFrame::MessageOf(e));
    }
}
