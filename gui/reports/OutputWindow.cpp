/*
 * The data-extraction window. Its criteria widgets come from a ReportCriteriaPanel, and it adds
 * layout radios, two format panels that share one place, and report buttons. Open loads the
 * printer settings and the stored layout, sets up the flag filter and fills the range combos;
 * Execute calls Open, then shows the window modally. Rb_P_v24Click shows the panel that matches
 * the chosen layout and rebuilds the second-key list. Criteria gathers every control into an
 * OutputCriteria, which RunReport passes to an OutputRun. A mode containing "GETLIST" borrows the
 * main window's layout and period for one run, then restores the window's own layout.
 */
#include "gui/reports/OutputWindow.h"

#include "core/base/Clock.h"
#include "core/reports/output/OutputRun.h"
#include "core/program/RunState.h"
#include "gui/app/ProgramContext.h"
#include "gui/reports/ReportCriteriaPanel.h"
#include "gui/reports/ReportRunnerFrame.h"
#include "gui/widgets/Named.h"
#include "gui/widgets/WindowLayout.h"
#include "platform/Platform.h"
#include "core/text/Utf8Text.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using reports::OutputFormat;
using reports::OutputLayout;

// Open calls endProgram only when it is set, so the program is ended this way only if the function
// object is non-empty.
OutputWindow::OutputWindow(ProgramContext& main, QWidget* parent) : QDialog(parent), main_(main)
{
    setObjectName(QStringLiteral("TFm_Output"));
    // The program ends the way the main window ends it (settings written,
    // marker released), as the other report windows do.
    endProgram = [this] { main_.EndProgram(1); };
    setWindowTitle(main.Caption() + T(" = ﾃﾞｰﾀ抽出"));
    Build();

    // FormCreate: the period, empty ranges, all records, the car format.
    const auto [first, last] = reports::DefaultOutputPeriod(Clock::Now().date());
    Dt_Date1->setDate(first);
    Dt_Date2->setDate(last);
    // The range combos start empty here, and Open fills them with the current lists.
    for (QComboBox* c : rangeCombos()) {
        c->clear();
        c->setEditText(QString());
    }
    Rb_FuriAll->setChecked(true);
    FormatRadio(OutputFormat::Car)->setChecked(true);
    Ck_Page->setChecked(true);
    Ck_Last->setChecked(true);
    // This default layout holds until Open applies a stored one.
    Rb_P_v27->setChecked(true);
    Dt_Date1->setFocus();
}

OutputWindow::~OutputWindow() = default;

void OutputWindow::Build()
{
    auto* top = new QVBoxLayout(this);
    WindowLayout::Outer(top);
    // As large as what it shows: the window shrinks when the format panels
    // hide and grows when one shows, everything above them staying put.
    top->setSizeConstraint(QLayout::SetFixedSize);
    auto* criteria = new ReportCriteriaPanel(this);
    // This copies the panel's control pointers into this window's ReportCriteriaControls part, so
    // Gb_Print, Dt_Date1, the range combos and the rest refer to the panel's widgets. It must come
    // before any of them is used below, for example Gb_Print as a parent.
    static_cast<ReportCriteriaControls&>(*this) = *criteria;
    top->addWidget(criteria);
    QGridLayout* box = criteria->boxLayout();
    box->setHorizontalSpacing(3 * WindowLayout::Spacing);

    // Print format and options, beside the criteria.
    auto* right = new QVBoxLayout;
    WindowLayout::Nested(right);
    Pn_P_Fmt = Named(new QWidget(Gb_Print), "Pn_P_Fmt");
    auto* fmt = new QVBoxLayout(Pn_P_Fmt);
    WindowLayout::Nested(fmt);
    fmt->addWidget(new QLabel(T("印刷書式"), Pn_P_Fmt));
    Rb_P_v24 = Named(new QRadioButton(T("明細表/通常版(縦) ･･･ 利用日時、利用IC(自/至)、利用金額..."), Pn_P_Fmt), "Rb_P_v24");
    Rb_P_v27 = Named(new QRadioButton(T("明細表/通常版②   ･･･ ↑利用金額＝割引前金額"), Pn_P_Fmt), "Rb_P_v27");
    Rb_P_v25 = Named(new QRadioButton(T("明細表/拡張版(横) ･･･ 自IC(日時/名)、至IC(日時/名)、金額各種..."), Pn_P_Fmt),
                     "Rb_P_v25");
    Rb_P_v26 = Named(new QRadioButton(T("明細表/拡張版②   ･･･ ↑＋道路名、道路会社"), Pn_P_Fmt), "Rb_P_v26");
    Rb_FmtTicket1 = Named(new QRadioButton(T("利用書(ﾁｹｯﾄ形式)"), Pn_P_Fmt), "Rb_FmtTicket1");
    Rb_FmtCalc = Named(new QRadioButton(T("集計表"), Pn_P_Fmt), "Rb_FmtCalc");
    // All six layout radios share one exclusive group, and every click on any of them reruns
    // Rb_P_v24Click.
    layoutGroup_ = new QButtonGroup(this);
    for (QRadioButton* r : LayoutRadios()) {
        layoutGroup_->addButton(r);
        fmt->addWidget(r);
        connect(r, &QRadioButton::clicked, this, [this] { Rb_P_v24Click(); });
    }
    right->addWidget(Pn_P_Fmt);

    auto* options = new QHBoxLayout;
    WindowLayout::Nested(options);
    options->addWidget(new QLabel(T("改ﾍﾟｰｼﾞ"), Gb_Print));
    Ck_Page = Named(new QCheckBox(T("する"), Gb_Print), "Ck_Page");
    options->addWidget(Ck_Page);
    options->addSpacing(3 * WindowLayout::Spacing);
    options->addWidget(new QLabel(T("総合計"), Gb_Print));
    Ck_Last = Named(new QCheckBox(T("あり"), Gb_Print), "Ck_Last");
    options->addWidget(Ck_Last);
    options->addStretch();
    right->addSpacing(2 * WindowLayout::Spacing);
    right->addLayout(options);
    box->addLayout(right, 0, 1, Qt::AlignTop);

    auto* bevel = new QFrame(Gb_Print);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    box->addWidget(bevel, 1, 0, 1, 2);

    // Detail and summary formats: one panel shown at a time, at one place.
    auto* formats = new QButtonGroup(this);
    // Each format radio is stored at its enum value's index in Rb_Fmt, which is how FormatRadio
    // and Criteria find it. All formats share the one exclusive group, so checking a summary
    // format unchecks any detail format.
    const auto radio = [&](QWidget* parent, QGridLayout* grid, OutputFormat f, int row, int col) {
        const reports::OutputFormatInfo& info = reports::FormatInfo(f);
        auto* r = Named(new QRadioButton(T(info.caption), parent), info.radio);
        Rb_Fmt[size_t(f)] = r;
        formats->addButton(r);
        grid->addWidget(r, row, col);
    };
    Pn_FmtD = Named(new QWidget(Gb_Print), "Pn_FmtD");
    auto* detail = new QGridLayout(Pn_FmtD);
    WindowLayout::Nested(detail);
    detail->addWidget(new QLabel(T("【明細表】"), Pn_FmtD), 0, 0);
    // There are nine detail formats, three per column. For example, i = 4 goes to row 2, column 1.
    for (int i = 0; i < 9; ++i)
        radio(Pn_FmtD, detail, OutputFormat(i), 1 + i % 3, i / 3);
    Cb_K2_Sel = Named(new QComboBox(Pn_FmtD), "Cb_K2_Sel");
    Cb_K2_Val = Named(new QComboBox(Pn_FmtD), "Cb_K2_Val");
    Cb_K2_Val->hide();
    detail->addWidget(new QLabel(T("※ 2番目の 小計項目を選択可能です。"), Pn_FmtD), 4, 0, 1, 2);
    detail->addWidget(Cb_K2_Sel, 4, 2);
    // The allocation formats come and go with the extended layout; the
    // columns before them keep their places.
    detail->setColumnStretch(3, 1);
    box->addWidget(Pn_FmtD, 2, 0, 1, 2);

    Pn_FmtC = Named(new QWidget(Gb_Print), "Pn_FmtC");
    auto* summary = new QGridLayout(Pn_FmtC);
    WindowLayout::Nested(summary);
    summary->addWidget(new QLabel(T("【集計表】"), Pn_FmtC), 0, 0);
    const OutputFormat plain[] = {OutputFormat::CarSum,   OutputFormat::EtcSum,    OutputFormat::DriverSum,
                                  OutputFormat::DateSum,  OutputFormat::MonthSum,  OutputFormat::CarEtcSum,
                                  OutputFormat::EtcCarSum, OutputFormat::DriverCarSum};
    // There are eight plain summaries, four per column. For example, i = 5 goes to row 2, column
    // 1.
    for (int i = 0; i < 8; ++i)
        radio(Pn_FmtC, summary, plain[i], 1 + i % 4, i / 4);
    summary->addWidget(new QLabel(T("【ｸﾞﾙｰﾌﾟ集計表】"), Pn_FmtC), 0, 2);
    const OutputFormat groups[] = {OutputFormat::GroupCarEtcSum, OutputFormat::GroupEtcCarSum,
                                   OutputFormat::GroupDateSum, OutputFormat::GroupMonthSum};
    for (int i = 0; i < 4; ++i)
        radio(Pn_FmtC, summary, groups[i], 1 + i, 2);
    summary->addWidget(new QLabel(T("【道路会社集計表】"), Pn_FmtC), 0, 3);
    const OutputFormat corps[] = {OutputFormat::CorpSum, OutputFormat::CorpRoadSum, OutputFormat::CorpEtcSum,
                                  OutputFormat::EtcCorpSum};
    for (int i = 0; i < 4; ++i)
        radio(Pn_FmtC, summary, corps[i], 1 + i, 3);
    summary->setColumnStretch(4, 1);
    // A row of its own, empty (and so taking no room) while the other shows.
    box->addWidget(Pn_FmtC, 3, 0, 1, 2);

    // Buttons.
    const ReportButtons buttons = MakeReportButtons(this);
    Bt_PRN = buttons.print;
    Bt_PRV = buttons.preview;
    Bt_CSV = buttons.csv;
    Bt_CLS = buttons.close;
    for (QPushButton* b : {Bt_PRN, Bt_PRV, Bt_CSV, Bt_CLS})
        connect(b, &QPushButton::clicked, this, [this, b] { Bt_PRNClick(b); });
    top->addLayout(buttons.row);
}

void OutputWindow::ArrangeFormatPanels()
{
    // Polishing applies the style first, so the size hints measured below match what will be
    // drawn.
    Pn_FmtD->ensurePolished();
    Pn_FmtC->ensurePolished();
    // The allocation formats' column keeps its width while they are hidden,
    // so that the column after it stays where it is.
    int allocation = 0;
    // The column's width is taken from the widest of the three allocation radios.
    for (OutputFormat f : {OutputFormat::CarFlag, OutputFormat::EtcFlag, OutputFormat::DriverFlag})
        allocation = std::max(allocation, FormatRadio(f)->sizeHint().width());
    // This width is a minimum on column 1, so hiding those radios leaves the column at that width.
    static_cast<QGridLayout*>(Pn_FmtD->layout())->setColumnMinimumWidth(1, allocation);
    // The two panels lie on top of each other: one height for both, so that
    // a change between them moves nothing.
    const int height = std::max(Pn_FmtD->sizeHint().height(), Pn_FmtC->sizeHint().height());
    for (QWidget* panel : {Pn_FmtD, Pn_FmtC})
        panel->setMinimumHeight(height);
}

QList<QRadioButton*> OutputWindow::LayoutRadios() const
{
    return {Rb_P_v24, Rb_P_v27, Rb_P_v25, Rb_P_v26, Rb_FmtTicket1, Rb_FmtCalc};
}

QRadioButton* OutputWindow::CheckedLayoutRadio() const
{
    for (QRadioButton* r : LayoutRadios())
        if (r->isChecked())
            return r;
    return nullptr;
}

void OutputWindow::UncheckDetailLayouts()
{
    // An exclusive group will not let its checked button be unchecked. Exclusivity is lifted while
    // the four detail layouts are cleared, then restored. A checked ticket or summary radio is
    // left as it is.
    layoutGroup_->setExclusive(false);
    for (QRadioButton* r : {Rb_P_v24, Rb_P_v27, Rb_P_v25, Rb_P_v26})
        r->setChecked(false);
    layoutGroup_->setExclusive(true);
}

void OutputWindow::SetLayoutRadio(QRadioButton* radio)
{
    // A null radio means that no detail layout applies.
    if (!radio) {
        UncheckDetailLayouts();
        return;
    }
    radio->setChecked(true);
    Rb_P_v24Click();
}

bool OutputWindow::Open()
{
    const QString folder = main_.State().DataFolder;
    setWindowTitle(main_.Caption() + T(" = ﾃﾞｰﾀ抽出"));
    // A stored "no printer" has been told by the frame; the program ends.
    if (!Fr_UPR21->loadSettings(folder)) {
        if (endProgram)
            endProgram();
        return false;
    }

    // PRT_FMT: an unknown value leaves a ticket or summary choice as it is.
    if (const auto layout = reports::LoadOutputLayout(folder)) {
        QRadioButton* radios[] = {Rb_P_v24, Rb_P_v27, Rb_P_v25, Rb_P_v26};
        SetLayoutRadio(radios[int(*layout)]);
    } else {
        UncheckDetailLayouts();
    }

    // Flags: a box for each named flag, 未処理 beside any of them.
    const std::array<QString, 3> flags = main_.FlagCaptions();
    // Trimming makes a caption of only spaces count as empty, so its box is hidden.
    ShowFlagFilter(flagFilter(), {flags[0].trimmed(), flags[1].trimmed(), flags[2].trimmed()});
    Lb_NOT->setText(main_.NoteCaption());

    const reports::OutputRangeLists lists = reports::LoadOutputRangeLists(main_.DbConnection());
    // Both combos of a range get the same list. The index -1 and empty edit text leave each range
    // blank until the user picks or types a value.
    const std::pair<QStringList, std::pair<QComboBox*, QComboBox*>> fills[] = {
        {lists.cars, {Cb_CAR1, Cb_CAR2}},  {lists.cards, {Cb_ETC1, Cb_ETC2}},   {lists.groups, {Cb_GRP1, Cb_GRP2}},
        {lists.drivers, {Cb_DRV1, Cb_DRV2}}, {lists.notes, {Cb_NOT1, Cb_NOT2}}, {lists.corps, {Cb_COP1, Cb_COP2}},
        {lists.roads, {Cb_ROD1, Cb_ROD2}}};
    for (const auto& [items, pair] : fills)
        for (QComboBox* c : {pair.first, pair.second}) {
            c->clear();
            c->addItems(items);
            c->setCurrentIndex(-1);
            c->setEditText(QString());
        }

    // The panels are measured and laid out on the first open only. Later opens keep the format
    // choices as they were left.
    if (!opened_) {
        ArrangeFormatPanels();
        Rb_P_v24Click();
    }
    return true;
}

void OutputWindow::Execute()
{
    // If Open throws, the error is shown and the window is not shown.
    try {
        if (!Open())
            return;
    } catch (const std::exception& e) {
        platform::notifier().error(ReportRunnerFrame::messageOf(e));
        return;
    }
    // opened_ is set only after a successful Open. RunReport uses it to decide whether to load and
    // save the printer settings itself.
    opened_ = true;
    exec();
}

void OutputWindow::done(int result)
{
    // done is the one exit for accept, reject and close, so the layout is saved however the window
    // ends. A failure to save is reported and does not stop the window from closing.
    try {
        // The ticket and the summary are not kept.
        reports::SaveOutputLayout(main_.State().DataFolder, Criteria().layout);
    } catch (const std::exception& e) {
        platform::notifier().error(ReportRunnerFrame::messageOf(e));
    }
    QDialog::done(result);
}

void OutputWindow::Rb_P_v24Click()
{
    const bool detail = Rb_P_v24->isChecked() || Rb_P_v27->isChecked() || Rb_P_v25->isChecked()
                        || Rb_P_v26->isChecked();
    if (detail) {
        // A detail layout resets the format to Car and turns page breaks on. The three allocation
        // formats are visible only with the extended layout, Rb_P_v25.
        FormatRadio(OutputFormat::Car)->setChecked(true);
        Ck_Page->setChecked(true);
        for (OutputFormat f : {OutputFormat::CarFlag, OutputFormat::EtcFlag, OutputFormat::DriverFlag})
            FormatRadio(f)->setVisible(Rb_P_v25->isChecked());
        Pn_FmtD->show();
        Pn_FmtC->hide();
    } else if (Rb_FmtTicket1->isChecked()) {
        Pn_FmtD->hide();
        Pn_FmtC->hide();
    } else if (Rb_FmtCalc->isChecked()) {
        // The summary layout picks CarSum and turns page breaks off. The ticket layout shows
        // neither panel.
        FormatRadio(OutputFormat::CarSum)->setChecked(true);
        Ck_Page->setChecked(false);
        Pn_FmtC->show();
        Pn_FmtD->hide();
    }

    // The second key's choices: the columns of the design now chosen.
    Cb_K2_Sel->clear();
    Cb_K2_Val->clear();
    Cb_K2_Sel->addItem(QStringLiteral("---"));
    Cb_K2_Val->addItem(QString());
    const QStringList lines =
        reports::OutputDesignCopy(main_.DesignLines(), main_.State().ProductCode, main_.ColouredRows());
    reports::OutputCriteria c = Criteria();
    // The old second key is dropped so the design id is worked out from the other criteria only.
    c.secondKey.clear();
    for (const auto& [title, field] :
         reports::SecondKeyChoices(lines, reports::OutputDesignId(c, main_.State().ProductCode, lines))) {
        Cb_K2_Sel->addItem(title);
        Cb_K2_Val->addItem(title + QLatin1Char('=') + field);
    }
    Cb_K2_Sel->setCurrentIndex(0);
    Cb_K2_Val->setCurrentIndex(0);
}

void OutputWindow::Rb_FuriAllClick()
{
    EnableFlagBoxes(flagFilter());
}

void OutputWindow::Bt_PRNClick(QObject* sender)
{
    if (sender == Bt_PRN)
        RunReport(QStringLiteral("PRN"));
    else if (sender == Bt_PRV)
        RunReport(QStringLiteral("PRV"));
    else if (sender == Bt_CSV)
        RunReport(QStringLiteral("CSV"));
    else if (sender == Bt_CLS)
        close();
}

reports::OutputCriteria OutputWindow::Criteria() const
{
    reports::OutputCriteria c;
    c.date1 = Dt_Date1->date();
    c.date2 = Dt_Date2->date();
    c.car = {Cb_CAR1->currentText(), Cb_CAR2->currentText()};
    c.etc = {Cb_ETC1->currentText(), Cb_ETC2->currentText()};
    c.driver = {Cb_DRV1->currentText(), Cb_DRV2->currentText()};
    c.group = {Cb_GRP1->currentText(), Cb_GRP2->currentText()};
    c.note = {Cb_NOT1->currentText(), Cb_NOT2->currentText()};
    c.corp = {Cb_COP1->currentText(), Cb_COP2->currentText()};
    c.road = {Cb_ROD1->currentText(), Cb_ROD2->currentText()};
    c.selectFlags = Rb_FuriSel->isChecked();
    c.flagChecked = {Ck_FLAG1->isChecked(), Ck_FLAG2->isChecked(), Ck_FLAG3->isChecked(), Ck_FLAGm->isChecked()};
    c.flagNames = main_.FlagCaptions();
    const QRadioButton* layout = CheckedLayoutRadio();
    // When no layout radio is checked, the layout falls through to Summary.
    c.layout = layout == Rb_P_v24   ? OutputLayout::Normal
               : layout == Rb_P_v25 ? OutputLayout::Extended
               : layout == Rb_P_v26 ? OutputLayout::Extended2
               : layout == Rb_P_v27 ? OutputLayout::Normal2
               : layout == Rb_FmtTicket1 ? OutputLayout::Ticket
                                         : OutputLayout::Summary;
    for (int i = 0; i < reports::kOutputFormatCount; ++i)
        if (Rb_Fmt[size_t(i)]->isChecked())
            (reports::IsSummaryFormat(OutputFormat(i)) ? c.summaryFormat : c.detailFormat) = OutputFormat(i);
    // Index 0 ("---") leaves secondKey empty. Otherwise the text between the first '=' and any
    // next one is kept. For example, "Car=CARNO" yields "CARNO".
    if (Cb_K2_Sel->currentIndex() > 0)
        c.secondKey = Cb_K2_Val->itemText(Cb_K2_Sel->currentIndex()).section(QLatin1Char('='), 1);
    c.pageBreak = Ck_Page->isChecked();
    c.grandTotal = Ck_Last->isChecked();
    return c;
}

void OutputWindow::RunReport(const QString& mode)
{
    // Any mode containing "GETLIST" is a fetched-list run. The mode string itself is still passed
    // unchanged to output.
    const bool fetched = mode.contains(QLatin1String("GETLIST"));
    const QString folder = main_.State().DataFolder;
    QRadioButton* remembered = nullptr;
    if (fetched) {
        // The main window's layout for this run; the window's own choice
        // comes back afterwards, whatever the run's outcome.
        remembered = CheckedLayoutRadio();
        FormatRadio(OutputFormat::Car)->setChecked(true);
        // Only the four detail layouts have a match here. Any other value leaves the current
        // layout radio in place.
        if (const auto layout = main_.FetchedListLayout()) {
            const std::pair<OutputLayout, QRadioButton*> same[] = {
                {OutputLayout::Normal, Rb_P_v24}, {OutputLayout::Normal2, Rb_P_v27},
                {OutputLayout::Extended, Rb_P_v25}, {OutputLayout::Extended2, Rb_P_v26}};
            for (const auto& [theirs, ours] : same)
                if (theirs == *layout)
                    SetLayoutRadio(ours);
        }
        // Never opened: the printer and CSV folder come from the settings.
        if (!opened_)
            Fr_UPR21->runGuarded([&] { Fr_UPR21->loadSettings(folder); });
    }

    const QList<QWidget*> buttons{Bt_PRN, Bt_PRV, Bt_CSV, Bt_CLS};
    Fr_UPR21->runGuarded(
        [&] {
            // The criteria are read inside the guarded work, so anything they throw is handled by
            // runGuarded like a failure in the run itself.
            reports::OutputCriteria c = Criteria();
            if (fetched) {
                c.fetchedList = true;
                c.fetchStart = main_.State().FetchStartTime;
                // A fetched run takes its period from the main window, replacing this window's two
                // dates.
                const UsageSelection shown = main_.PeriodAndRanges();
                c.date1 = shown.from;
                c.date2 = shown.to;
            }
            reports::OutputRunSetup setup;
            setup.productCode = main_.State().ProductCode;
            setup.dataFolder = folder;
            setup.designLines =
                reports::OutputDesignCopy(main_.DesignLines(), main_.State().ProductCode, main_.ColouredRows());
            setup.spoolDump = main_.State().DebugMode;
            // The ticket format: the template cell in a 3 x 3 grid, with the
            // user's address and name from the main window.
            setup.ticketSetup = [this](reports::ReportRunner& runner) {
                // The ticket layout is created on first use and reads its settings once; later
                // runs reuse it.
                if (!ticket_) {
                    ticket_ = std::make_unique<reports::TicketLayout>();
                    ticket_->readSettings(main_.State().DataFolder);
                }
                ticket_->setUp(runner, main_.SenderLines());
            };
            reports::OutputRun run(Fr_UPR21->runner(), c, setup);
            run.run(main_.DbConnection());
            Fr_UPR21->output(mode);
        },
        buttons);

    // A preview before the window was ever opened leaves the stored
    // printer and folder as they are.
    if (!fetched || opened_)
        Fr_UPR21->runGuarded([&] { Fr_UPR21->saveSettings(folder); });
    // If no layout radio was checked before the run, remembered is null, and the detail layouts
    // are unchecked again.
    if (fetched)
        SetLayoutRadio(remembered);
}
