/*
 * A modal window that picks one month and runs the discount report through the embedded
 * ReportRunnerFrame. The constructor builds the widgets, then fills them with the previous month
 * and the stored ETC-format option. The finished signal writes that option back however the window
 * closes. Execute first loads the frame's printer settings and ends the program if that fails.
 * Each report button reaches RunBilling through Bt_PRNClick, and RunBilling hands MakeReport to
 * the frame together with the four buttons.
 */
#include "gui/reports/BillingWindow.h"

#include "core/base/Clock.h"
#include "core/reports/billing/BillingSummary.h"
#include "core/reports/design/DesignPatches.h"
#include "core/settings/SettingsKeys.h"
#include "core/text/DateUtil.h"
#include "core/program/RunState.h"
#include "gui/app/ProgramContext.h"
#include "gui/reports/ReportRunnerFrame.h"
#include "gui/widgets/WindowLayout.h"
#include "platform/Platform.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

// The flags give a fixed-size frame with a title, a system menu and a close button, but no
// minimise or maximise button.
BillingWindow::BillingWindow(ProgramContext& main, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint),
      main_(main)
{
    // FormCreate writes into the spin boxes and check box that BuildUi creates, so BuildUi must
    // run first.
    BuildUi();
    FormCreate();
    // Closing by any way (button, title bar, Esc) stores the hidden option.
    connect(this, &QDialog::finished, this, [this] { FormClose(); });
}

void BillingWindow::BuildUi()
{
    setObjectName(QStringLiteral("TFm_Waribiki"));
    setModal(true);
    auto* top = new QVBoxLayout(this);
    WindowLayout::Outer(top);

    auto* grid = new QGridLayout;
    WindowLayout::Nested(grid);
    Fr_UPR21 = new ReportRunnerFrame(this);
    Fr_UPR21->setObjectName(QStringLiteral("Fr_UPR21"));
    grid->addWidget(new QLabel(QStringLiteral("ﾌﾟﾘﾝﾀｰ"), this), 0, 0);
    grid->addWidget(Fr_UPR21, 0, 1, Qt::AlignLeft);

    const WindowLayout::MonthRow period = WindowLayout::MakeMonthRow(this, QStringLiteral("月"));
    Ed_Year = period.year;
    Ed_Month = period.month;
    grid->addWidget(new QLabel(QStringLiteral("集計期間"), this), 1, 0);
    grid->addLayout(period.row, 1, 1);

    // Kept in the settings only; the report's card numbers never change by it.
    auto* etcLabel = new QLabel(QStringLiteral("ETCｶｰﾄﾞ"), this);
    Ck_ETCFmt = new QCheckBox(QStringLiteral("ﾊｲﾌﾝ（-）で桁を区切ります。"), this);
    Ck_ETCFmt->setObjectName(QStringLiteral("Ck_ETCFmt"));
    // True is only the starting state. FormCreate replaces it with the value read from the
    // settings.
    Ck_ETCFmt->setChecked(true);
    etcLabel->hide();
    Ck_ETCFmt->hide();
    grid->addWidget(etcLabel, 2, 0);
    grid->addWidget(Ck_ETCFmt, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("※ 高速道路使用の大口多頻度割引で算出します。"), this), 3, 0, 1, 2);
    top->addLayout(grid);

    const ReportButtons buttons = MakeReportButtons(this);
    WindowLayout::Nested(buttons.row);
    Bt_PRN = buttons.print;
    Bt_PRV = buttons.preview;
    Bt_CSV = buttons.csv;
    Bt_CLS = buttons.close;
    // Each lambda captures its own button, so one handler can tell which of the four was pressed.
    for (QPushButton* b : {Bt_PRN, Bt_PRV, Bt_CSV, Bt_CLS})
        connect(b, &QPushButton::clicked, this, [this, b] { Bt_PRNClick(b); });
    top->addLayout(buttons.row);
    // With SetFixedSize the window always takes its layout's size hint and cannot be resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void BillingWindow::FormCreate()
{
    // The month before the current one.
    const QDate today = Clock::Today();
    // Counting back one month from day 1 of the current month keeps the day valid in every month.
    // In month 1 the result is month 12 of the year before.
    const QDate d = DateOf(DateAddYmd(0, -1, 0, ToDateTime(QDate(today.year(), today.month(), 1))));
    Ed_Year->setValue(d.year());
    Ed_Month->setValue(d.month());
    Ck_ETCFmt->setChecked(settings::kDiscountEtcFormat.read(main_.State().DataFolder));
}

void BillingWindow::FormClose()
{
    try {
        // A failed write is reported and not thrown, so closing still finishes.
        settings::kDiscountEtcFormat.write(main_.State().DataFolder, Ck_ETCFmt->isChecked());
    } catch (const std::exception& e) {
        platform::notifier().error(ReportRunnerFrame::messageOf(e));
    }
}

int BillingWindow::Execute()
{
    // When loadSettings returns false, the program is ended and the window is never shown.
    if (!Fr_UPR21->loadSettings(main_.State().DataFolder)) {
        main_.EndProgram(1);
        return QDialog::Rejected;
    }
    // The size is settled before centring so the window is centred at the size it will have.
    adjustSize();
    WindowLayout::CentreOnScreen(this);
    return exec();
}

void BillingWindow::Bt_PRNClick(QObject* sender)
{
    // close() ends the dialog, which emits finished and so stores the ETC-format option.
    if (sender == Bt_CLS)
        close();
    else if (sender == Bt_PRN)
        RunBilling(QStringLiteral("PRN"));
    else if (sender == Bt_PRV)
        RunBilling(QStringLiteral("PRV"));
    else if (sender == Bt_CSV)
        RunBilling(QStringLiteral("CSV"));
}

void BillingWindow::RunBilling(const QString& mode)
{
    // The lambda captures mode by reference, which is valid because the frame runs it during this
    // call.
    Fr_UPR21->runAndSaveSettings(main_.State().DataFolder, [&] { MakeReport(mode); }, {Bt_PRN, Bt_PRV, Bt_CSV, Bt_CLS});
}

void BillingWindow::MakeReport(const QString& mode)
{
    const QString product = main_.State().ProductCode;
    // The runner keeps no work files and writes no dump for this report.
    Fr_UPR21->prepareReport(product + QStringLiteral("-W"), QString(),
                            reports::PatchedDesignCopy(main_.DesignLines(), product, main_.ColouredRows()),
                            false);
    reports::ReportRunner& r = Fr_UPR21->runner();
    // The runner is fully set up (title, period text, orientation, rows per page) before
    // buildColumns, and rows are added only after the columns exist.
    r.showProgress();
    const int year = Ed_Year->value();
    const int month = Ed_Month->value();
    r.title = BillingTitle();
    r.comment1 = BillingPeriodText(year, month);
    r.comment2.clear();
    r.setOrientation(platform::PaperOrientation::Portrait);
    r.setRowsPerPage(kBillingRowsPerPage);
    r.buildColumns();

    // The summary is read for the year and month shown. Each of its rows becomes exactly one
    // report line, in the order the summary gives them.
    const BillingSummary summary = LoadBillingSummary(main_.DbConnection(), year, month);
    for (const BillingRow& row : summary.rows())
        r.rows << row.reportText();
    Fr_UPR21->output(mode);
}
