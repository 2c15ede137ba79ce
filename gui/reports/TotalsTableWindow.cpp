/*
 * Builds and drives the totals-table dialog. The shared criteria panel supplies the period, range
 * and flag controls, and this window adds three key combos with page-break boxes and the report
 * buttons. FormCreate seeds the period and the keys stored for the data folder. Execute loads
 * printer settings, range lists and captions before the modal loop. Each report button calls
 * RunReport, which compacts the keys, gathers Criteria and hands both to the core run inside the
 * frame's guard; closing through done writes the keys back.
 */
#include "gui/reports/TotalsTableWindow.h"

#include "core/reports/output/OutputCriteria.h"

#include "core/base/Clock.h"
#include "core/database/Database.h"
#include "core/masters/MasterTables.h"
#include "core/program/RunState.h"
#include "core/reports/runner/RunnerSql.h"
#include "core/settings/Ini.h"
#include "core/text/CsvUtil.h"
#include "core/text/DateUtil.h"
#include "core/text/Strings.h"
#include "gui/app/ProgramContext.h"
#include "gui/reports/ReportCriteriaPanel.h"
#include "gui/reports/ReportRunnerFrame.h"
#include "gui/widgets/Named.h"
#include "gui/widgets/WindowLayout.h"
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

// A key label that, clicked, puts its key back to "--指定なし--".
class KeyResetLabel : public QLabel {
public:
    KeyResetLabel(QComboBox* key, QWidget* parent) : QLabel(parent), key_(key) {}

protected:
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        QLabel::mouseReleaseEvent(e);
        // The base handler runs first, then the combo goes to item kNoKeyChoice, which also
        // replaces any text typed into the editable combo.
        key_->setCurrentIndex(kNoKeyChoice);
    }

private:
    QComboBox* key_;
};

// The code part of a range entry as the user left it, or the empty text.
QString CodeOf(const QComboBox* c)
{
    const QString t = c->currentText();
    // Range entries show a master item's combo text; ComboTextToCode turns it into CSV and field 1
    // is taken as the code. An empty entry returns the empty text without being converted.
    return t.isEmpty() ? QString() : CsvField(MasterTables::ComboTextToCode(t), 1);
}

} // namespace

TotalsTableWindow::TotalsTableWindow(ProgramContext& main, QWidget* parent) : QDialog(parent), main_(main)
{
    setObjectName(QStringLiteral("TFm_Output2"));
    BuildUi();
    FormCreate();
}

TotalsTableWindow::~TotalsTableWindow() = default;

void TotalsTableWindow::BuildUi()
{
    auto* top = new QVBoxLayout(this);
    WindowLayout::Outer(top);
    auto* criteria = new ReportCriteriaPanel(this);
    // Copies the panel's control pointers into the inherited ReportCriteriaControls part, so
    // Dt_Date1, the range combos, Gb_Print and Fr_UPR21 used from here on are the panel's widgets.
    static_cast<ReportCriteriaControls&>(*this) = *criteria;
    top->addWidget(criteria);

    // Pn_Keys is parented to Gb_Print but is placed in the panel's box grid at row 1, column 0, at
    // the end of this block.
    Pn_Keys = Named(new QWidget(Gb_Print), "Pn_Keys");
    auto* keys = new QGridLayout(Pn_Keys);
    WindowLayout::Nested(keys);
    keys->addWidget(new QLabel(QStringLiteral("集計する項目を指定します"), Pn_Keys), 0, 0, 1, 3);
    const char* marks[] = {"①", "②", "③"};
    const char* keyNames[] = {"Cb_KEY1", "Cb_KEY2", "Cb_KEY3"};
    const char* labelNames[] = {"Lb_KEY1_TXT", "Lb_KEY2_TXT", "Lb_KEY3_TXT"};
    const char* boxNames[] = {"Ck_KEY1", "Ck_KEY2", "Ck_KEY3"};
    QComboBox** combos[] = {&Cb_KEY1, &Cb_KEY2, &Cb_KEY3};
    QLabel** labels[] = {&Lb_KEY1_TXT, &Lb_KEY2_TXT, &Lb_KEY3_TXT};
    QCheckBox** boxes[] = {&Ck_KEY1, &Ck_KEY2, &Ck_KEY3};
    // The name and pointer arrays are walked in step. Each combo is editable so that a stored text
    // matching no choice can still be shown; FormCreate puts it there with setEditText.
    for (int k = 0; k < kTotalsKeyCount; ++k) {
        keys->addWidget(new QLabel(QString::fromUtf8(marks[k]), Pn_Keys), k + 1, 0);
        QComboBox* c = *combos[k] = Named(new QComboBox(Pn_Keys), keyNames[k]);
        c->setEditable(true);
        keys->addWidget(c, k + 1, 1);
        // Clicking the label resets its own combo. Only the first key's label marks its choice as
        // required.
        QLabel* l = *labels[k] = Named(new KeyResetLabel(c, Pn_Keys), labelNames[k]);
        l->setText(k == 0 ? QStringLiteral("※選択必須") : QStringLiteral("※未選択可"));
        keys->addWidget(l, k + 1, 2);
        *boxes[k] = Named(new QCheckBox(QStringLiteral("する"), Pn_Keys), boxNames[k]);
    }
    auto* breaks = new QHBoxLayout;
    breaks->addWidget(new QLabel(QStringLiteral("改ﾍﾟｰｼﾞ？"), Pn_Keys));
    breaks->addWidget(Ck_KEY1);
    breaks->addWidget(Ck_KEY2);
    breaks->addWidget(Ck_KEY3);
    breaks->addStretch();
    // The third page-break box is created but hidden, so the user only sees boxes for keys one and
    // two. Its checked state is still loaded, read by Keys and saved.
    Ck_KEY3->hide();
    keys->addLayout(breaks, 4, 0, 1, 3);
    keys->setColumnStretch(3, 1);
    criteria->boxLayout()->addWidget(Pn_Keys, 1, 0);

    const ReportButtons buttons = MakeReportButtons(this);
    Bt_PRN = buttons.print;
    Bt_PRV = buttons.preview;
    Bt_CSV = buttons.csv;
    Bt_CLS = buttons.close;
    top->addLayout(buttons.row);
    // Each report button passes its mode string to RunReport. The close button rejects, which
    // reaches done and so saves the keys.
    connect(Bt_PRN, &QPushButton::clicked, this, [this] { RunReport(QStringLiteral("PRN")); });
    connect(Bt_PRV, &QPushButton::clicked, this, [this] { RunReport(QStringLiteral("PRV")); });
    connect(Bt_CSV, &QPushButton::clicked, this, [this] { RunReport(QStringLiteral("CSV")); });
    connect(Bt_CLS, &QPushButton::clicked, this, &QDialog::reject);
}

void TotalsTableWindow::FormCreate()
{
    // The default period is one whole month: the current month, or the previous month when
    // TodayDay() is 15 or less. With TodayDay() at 10, first moves back to the 1st of the month
    // before.
    const QDate today = Clock::Today();
    QDate first(today.year(), today.month(), 1);
    if (TodayDay() <= 15)
        first = first.addMonths(-1);
    Dt_Date1->setDate(first);
    // The 1st plus daysInMonth − 1 days is the month's last day: in a 30-day month, the 1st plus
    // 29 days is the 30th.
    Dt_Date2->setDate(first.addDays(first.daysInMonth() - 1));
    Rb_FuriAll->setChecked(true);

    // Every combo gets the same captions in choices_ order, so a combo's item index equals an
    // index into choices_. RunReport and Execute rely on this.
    choices_ = TotalsKeyChoices();
    const TotalsKeySettings stored = ReadTotalsKeySettings(main_.State().DataFolder);
    for (int k = 0; k < kTotalsKeyCount; ++k) {
        QComboBox* c = KeyCombos()[size_t(k)];
        for (const TotalsKeyChoice& choice : choices_)
            c->addItem(choice.caption);
        // A stored text matching no caption gives a negative index. The combo is then left without
        // a selected item and shows the stored text as edit text.
        const int at = TotalsKeyIndex(choices_, stored.texts[size_t(k)]);
        c->setCurrentIndex(at);
        if (at < 0)
            c->setEditText(stored.texts[size_t(k)]);
        KeyBoxes()[size_t(k)]->setChecked(stored.pageBreaks[size_t(k)]);
    }
    Dt_Date1->setFocus();
}

void TotalsTableWindow::done(int r)
{
    // Keys are written before the base closes the dialog. A write failure is shown rather than
    // thrown, so the dialog still closes.
    SaveKeys();
    QDialog::done(r);
}

void TotalsTableWindow::SaveKeys()
{
    TotalsKeySettings s;
    for (size_t k = 0; k < size_t(kTotalsKeyCount); ++k) {
        s.texts[k] = KeyCombos()[k]->currentText();
        s.pageBreaks[k] = KeyBoxes()[k]->isChecked();
    }
    try {
        WriteTotalsKeySettings(s, main_.State().DataFolder);
    } catch (const std::exception& e) {
        platform::notifier().error(ReportRunnerFrame::messageOf(e));
    }
}

void TotalsTableWindow::RefreshRanges()
{
    // Both ends of a range get the same list and start at its first item.
    const auto fill = [](QComboBox* from, QComboBox* to, const QStringList& items) {
        for (QComboBox* c : {from, to}) {
            c->clear();
            c->addItems(items);
            c->setCurrentIndex(0);
        }
    };
    // The same lists as the output window's.
    const reports::OutputRangeLists l = reports::LoadOutputRangeLists(main_.DbConnection());
    fill(Cb_CAR1, Cb_CAR2, l.cars);
    fill(Cb_ETC1, Cb_ETC2, l.cards);
    fill(Cb_GRP1, Cb_GRP2, l.groups);
    fill(Cb_DRV1, Cb_DRV2, l.drivers);
    fill(Cb_NOT1, Cb_NOT2, l.notes);
    fill(Cb_COP1, Cb_COP2, l.corps);
    fill(Cb_ROD1, Cb_ROD2, l.roads);
}

int TotalsTableWindow::Execute()
{
    const QString folder = main_.State().DataFolder;
    // A stored "no printer" has been told by the frame; the program ends as
    // the start-up's own printer check ends it.
    if (!Fr_UPR21->loadSettings(folder)) {
        main_.EndProgram(1);
        return QDialog::Rejected;
    }
    // The three flag captions are trimmed at both ends before the flag filter shows them.
    const std::array<QString, 3> flags = main_.FlagCaptions();
    ShowFlagFilter(flagFilter(), {TrimBoth(flags[0]), TrimBoth(flags[1]), TrimBoth(flags[2])});

    // A failure while loading the range lists is shown by runGuarded, and the window still opens.
    Fr_UPR21->runGuarded([this] { RefreshRanges(); });
    const QString note = main_.NoteCaption();
    Lb_NOT->setText(note);
    // The note choice takes the current note caption both in choices_ and in every combo's item.
    // TotalsKeyIndex in Keys then matches the combo text that shows the new caption.
    choices_[kNoteKeyChoice].caption = note;
    for (QComboBox* c : KeyCombos())
        c->setItemText(kNoteKeyChoice, note);
    return exec();
}

TotalsKeys TotalsTableWindow::Keys() const
{
    TotalsKeys keys;
    for (size_t k = 0; k < size_t(kTotalsKeyCount); ++k) {
        // A text matching no caption, whether typed or stored, gives a negative choice.
        keys.choice[k] = TotalsKeyIndex(choices_, KeyCombos()[k]->currentText());
        keys.pageBreak[k] = KeyBoxes()[k]->isChecked();
    }
    return keys;
}

TotalsCriteria TotalsTableWindow::Criteria() const
{
    TotalsCriteria c;
    c.from = Dt_Date1->date();
    c.to = Dt_Date2->date();
    // Group, corp, road and driver bounds are codes cut from the combo text. Note bounds are
    // passed as shown, and car number and card bounds are trimmed. The type letter is passed
    // through as written.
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
    // Flags are only collected while the selecting radio button is on, and a hidden or unchecked
    // box adds nothing. Boxes one to three give values 1 to 3 and Ck_FLAGm gives 0, each with its
    // caption.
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
    // runGuarded disables all four buttons for the run and shows any error, so nothing thrown
    // inside escapes RunReport.
    Fr_UPR21->runGuarded(
        [&] {
            const TotalsKeys before = Keys();
            // Where a compacted choice differs from the combo's and is a real index, the combo is
            // set to it, so the window shows the keys the run used. A key whose compacted choice
            // is negative keeps its old text.
            const TotalsKeys keys = CompactTotalsKeys(before);
            for (size_t k = 0; k < size_t(kTotalsKeyCount); ++k)
                if (keys.choice[k] != before.choice[k] && keys.choice[k] >= 0)
                    KeyCombos()[k]->setCurrentIndex(keys.choice[k]);

            TotalsSetup setup;
            setup.designList = main_.DesignLines();
            setup.productCode = main_.State().ProductCode;
            setup.dataFolder = main_.State().DataFolder;
            setup.colouredRows = main_.ColouredRows();
            setup.spoolDump = main_.State().DebugMode;
            const TotalsCriteria criteria = Criteria();
            // The progress window opens before the core run. output then prints, previews or saves
            // according to the mode and finishes the run.
            Fr_UPR21->runner().showProgress(QStringLiteral("ETC利用履歴集計表"));
            RunTotalsTable(Fr_UPR21->runner(), main_.DbConnection(), setup, keys, choices_, criteria);
            Fr_UPR21->output(mode);
        },
        {Bt_PRN, Bt_PRV, Bt_CSV, Bt_CLS});
    // The printer and CSV folder are saved after every run, whether or not it failed. An error in
    // that write is shown on its own.
    try {
        Fr_UPR21->saveSettings(main_.State().DataFolder);
    } catch (const std::exception& e) {
        platform::notifier().error(ReportRunnerFrame::messageOf(e));
    }
}
