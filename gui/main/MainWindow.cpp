#include "gui/main/MainWindow.h"

#include "core/base/Errors.h"
#include "core/database/Database.h"
#include "core/database/EngineCheck.h"
#include "gui/main/FetchControls.h"
#include "gui/main/ListImportDialog.h"
#include "core/database/SchemaUpgrader.h"
#include "core/base/Clock.h"
#include "core/settings/Ini.h"
#include "core/settings/SettingsKeys.h"
#include "core/files/Shell.h"
#include "core/masters/RangeLists.h"
#include "core/reports/design/BuiltInDesigns.h"
#include "platform/Platform.h"
#include "platform/Termination.h"

#include "core/text/CsvUtil.h"
#include "core/text/DateUtil.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCloseEvent>
#include <QPointer>

MainWindow::MainWindow(const QStringList& args, const QString& exeFilePath, QWidget* parent)
    : QMainWindow(parent)
{
    BuildControls(this);
    Lx_Repdesign->addItems(reports::BuiltInDesignLines());
    connect(Bt_Exec, &QPushButton::clicked, this, &MainWindow::Bt_ExecClick);
    platform::SetTerminationHandler([this] { TerminationSignalled(); });
    try {
        FormCreate(args, exeFilePath);
    } catch (...) {
        platform::SetTerminationHandler(nullptr);
        // A failed start leaves no marker that would refuse the next run.
        ReleaseSingleInstance(state_);
        throw;
    }
    GuardPeriodPickers(Dt_Date1, Dt_Date2, this);
}

std::array<QString, 3> MainWindow::FlagCaptions() const
{
    return {Ed_FLAG1->text(), Ed_FLAG2->text(), Ed_FLAG3->text()};
}

QString MainWindow::NoteCaption() const
{
    return Lb_NOT->text();
}

reports::TicketSender MainWindow::SenderLines() const
{
    return {Ed_MyAdd1->text(), Ed_MyAdd2->text(), Ed_MyName->text()};
}

QStringList MainWindow::DesignLines() const
{
    QStringList lines;
    for (int i = 0; i < Lx_Repdesign->count(); ++i)
        lines << Lx_Repdesign->item(i)->text();
    return lines;
}

bool MainWindow::ColouredRows() const
{
    return !Rb_P_DUL->isChecked() && Rb_P_DCL->isChecked();
}

std::optional<reports::OutputLayout> MainWindow::FetchedListLayout() const
{
    using L = reports::OutputLayout;
    const std::pair<QRadioButton*, L> radios[] = {
        {Rb_P_v24, L::Normal}, {Rb_P_v27, L::Normal2}, {Rb_P_v25, L::Extended}, {Rb_P_v26, L::Extended2}};
    for (const auto& [radio, layout] : radios)
        if (radio->isChecked())
            return layout;
    return std::nullopt;
}

UsageSelection MainWindow::PeriodAndRanges() const
{
    return PeriodAndRangesOf(*this);
}

QString MainWindow::SettingsCsvFolder() const
{
    return Ed_SaveD2->text();
}

QString MainWindow::FetchCsvFolder() const
{
    return Ed_SaveD->text();
}

void MainWindow::SetFetchRun(std::function<int(const FetchRequest&)> run, std::function<void()> cancel)
{
    fetchRun_ = std::move(run);
    fetchCancel_ = std::move(cancel);
}

void MainWindow::ShowFetchProblem(const QString& message)
{
    // The page and the control at fault come to the front.
    if (message.contains(QLatin1String("PDF"))) {
        Pg_Main->setCurrentWidget(Tb_PDF);
        Ed_PDFSaveD->setFocus();
    } else if (message.contains(QStringLiteral("保存"))) {
        Pg_Main->setCurrentWidget(Tb_Entry);
        Pg_Entry->setCurrentWidget(Tb_Other);
        Ed_SaveD2->setFocus();
    }
}

void MainWindow::FetchAddedCards()
{
    try {
        MasterTables::RefreshKeepLabels(masters_.Tbl_ENTLIST);
    } catch (const TvError&) {
    }
    masterBinding_.ReloadRangeLists(RangeList::CAR);
    masterBinding_.ReloadRangeLists(RangeList::ETC);
}

QString MainWindow::CheckPrinter()
{
    return platform::printers().names().isEmpty() ? QStringLiteral("ﾌﾟﾘﾝﾀｰが見つかりません。") : QString();
}

void MainWindow::Bt_ExecClick()
{
    RunFetch(nullptr);
}

void MainWindow::RunFetch(const FetchRequest* request)
{
    // One run at a time: the run state holds one fetch.
    if (runInProgress_ || !fetchRun_)
        return;
    runInProgress_ = true;
    // Nothing else starts beside a fetch: a purge or an edit window would
    // work on the rows being stored. Only closing stays possible.
    QList<QPointer<QWidget>> held;
    for (QWidget* w : findChildren<QWidget*>()) {
        const bool work = qobject_cast<QAbstractButton*>(w) || qobject_cast<QAbstractItemView*>(w);
        if (work && w != Bt_Close && w->isEnabled()) {
            held << w;
            w->setEnabled(false);
        }
    }
    int status = 1;
    try {
        if (request) {
            status = fetchRun_(*request);
        } else {
            // The settings tab's values into the hidden carriers that other
            // windows read, then the controls once into the request.
            Ed_SaveD->setText(Ed_SaveD2->text());
            Ck_OptCAR->setChecked(Ck_OptCAR2->isChecked());
            Ck_OptETC->setChecked(Ck_OptETC2->isChecked());
            status = fetchRun_(FetchRequestFromWindow(*this, state_.Options.exactValid));
        }
    } catch (...) {
        status = 1;
    }
    for (const QPointer<QWidget>& w : std::as_const(held))
        if (w)
            w->setEnabled(true);
    runInProgress_ = false;
    exitStatus_ = status;
    // An unattended run has said how it ended; a window open for a person
    // ends now, after its run stored what was read whole.
    if (!state_.UnattendedRun && platform::TerminationRequested()) {
        EndBySignal();
        return;
    }
    if (closeAfterRun_) {
        closeAfterRun_ = false;
        QTimer::singleShot(0, this, &QWidget::close);
    }
}

void MainWindow::closeEvent(QCloseEvent* e)
{
    if (!runInProgress_) {
        QMainWindow::closeEvent(e);
        return;
    }
    // A fetch is running: it is cancelled at its next step, logs out, and
    // the window closes when it has ended.
    e->ignore();
    if (closeAfterRun_)
        return;
    if (platform::notifier().confirm(QStringLiteral("取得処理中です。取得を中断して終了しますか？"))) {
        closeAfterRun_ = true;
        if (fetchCancel_)
            fetchCancel_();
    }
}

void MainWindow::DisableControls()
{
    disabledControls_.clear();
    for (QWidget* w : findChildren<QWidget*>()) {
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() != Qt::NoFocus)) {
            disabledControls_ << w;
            w->setEnabled(false);
        }
    }
}

void MainWindow::EnableControls()
{
    for (QWidget* w : std::as_const(disabledControls_))
        w->setEnabled(true);
    disabledControls_.clear();
}

MainWindow::~MainWindow()
{
    FormDestroy();
}

void MainWindow::SetRadioChecked(std::initializer_list<QRadioButton*> group, QRadioButton* which)
{
    if (which) {
        which->setChecked(true);
        return;
    }
    for (QRadioButton* r : group) {
        if (r->group()) {
            UncheckAll(r->group());
            return;
        }
        r->setChecked(false);
    }
}

void MainWindow::FormCreate(const QStringList& args, const QString& exeFilePath)
{
    RunState& s = state_;
    ResolveIdentity(s, exeFilePath);
    ResolveDataFolder(s);

    // The instance is claimed before anything with a side effect, so that a
    // refused second start changes nothing: no "/DIR" move, no erasing of
    // the debug section, no settings written back.
    // Without the converter every file would be written with "?": such a
    // start claims nothing and touches no file.
    codecFault_ = TextCodecFault(TextCodecName);
    const EarlySwitches early = ScanEarlySwitches(args);
    if (!early.help && codecFault_.isEmpty()) {
        if (early.wait)
            WaitForPredecessor(s.DisplayName);
        claim_ = ClaimSingleInstance(s.DisplayName, early.clearMarker);
        s.InstanceClaimed = claim_ == InstanceClaim::Claimed;
    }
    const bool sideEffects = s.InstanceClaimed;
    ParseCommandLine(s, args, sideEffects);
    if (s.DebugMode && sideEffects) {
        try {
            IniEraseSection(settings::kDebug, s.DataFolder);
        } catch (const TvError&) {
        }
    }
    s.LogFolder = ConfiguredLogFolder(s.DataFolder);
    if (s.UnattendedRun)
        platform::notifier().setUnattendedSink([this](const QString& m) { WriteExecLog(m); });

    SetTabShown(Tb_PDF, s.Options.showPdfTab);
    SetTabShown(Tb_Abort2, s.DebugMode);
    SetTabShown(Tb_RDM_Main, s.DebugMode);
    const bool loginTab = s.VersionText.toDouble() >= 10;
    SetTabShown(Tb_EIDList, loginTab);
    Pg_Entry->setCurrentWidget(loginTab ? Tb_EIDList : Tb_EntryL);
    Pg_RoadM->setCurrentWidget(s.DebugMode ? Tb_RDM_Main : Tb_RDM_Corp);

    setWindowTitle(s.DisplayName);
    // The application title is the caption of every message box. Qt's display
    // name is left unset: it would be appended to every window title.
    platform::notifier().setDefaultCaption(s.DisplayName);
    Lb_PgmName->setText(s.DisplayName);
    Lb_PgmVer->setText(QStringLiteral("version %1").arg(s.VersionText));
    setWindowTitle(windowTitle() + QStringLiteral("(v%1)").arg(s.VersionText));
    Lb_CopyR->setText(s.OwnerNotice);
    Lb_PgmSite->setText(s.SiteAddress);
    Lb_PgmMail->setText(s.ContactAddress);
    unsigned link = 0, hover = 0, visited = 0;
    GetBrowserLinkColors(&link, &hover, &visited);
    s.LinkColors = {link, hover, visited};
    behaviour_ = std::make_unique<MainWindowBehaviour>(*this);
    behaviour_->endProgram = [this](int status) { EndProgram(status); };
    ListImportDialog::InstallInto(masterBinding_, this);

    s.FetchStartTime = Clock::Now();
    s.FirstActivation = true;
    QDate first, last;
    DefaultPeriod(first, last, Clock::Today());
    Dt_Date1->setDate(first);
    Dt_Date2->setDate(last);

    if (sideEffects) {
        LoadSettings();
        settingsLoaded_ = true;
    }
    behaviour_->Cb_NoteNmExit();
    Lb_DoraPura->setText(s.RoadSiteUrl);
    if (!s.ServerDatabase.isEmpty()) {
        Lb_DBServer->setText(QStringLiteral("Database = ") + s.ServerDatabase);
        Lb_DBServer->setVisible(true);
        // A shared server database: the window works as a viewer.
        SetTabShown(Tb_Entry, false);
        SetTabShown(Tb_PDF, false);
        SetTabShown(Tb_Proxy, false);
        for (QWidget* c : std::initializer_list<QWidget*>{
                 Lb_Date, Lb_DateFr, Lb_DateTx, Dt_Date1, Dt_Date2, Lb_CAR, Lb_CARFr, Cb_CAR1, Cb_CAR2,
                 Bt_ReLoadCAR, Lb_ETC, Lb_ETCFr, Cb_ETC1, Cb_ETC2, Bt_ReLoadETC, Lb_GRP, Lb_GRPFr, Cb_GRP1,
                 Cb_GRP2, Bt_ReLoadGRP, Lb_DRV, Lb_DRVFr, Cb_DRV1, Cb_DRV2, Bt_ReLoadDRV, Lb_NOT, Lb_NOTFr,
                 Cb_NOT1, Cb_NOT2, Bt_ReLoadNOT, Lb_SMain1, Lb_SMain2, Bt_Exec, Bt_Delete, Lb_DeleteTx})
            c->setEnabled(false);
    } else {
        Lb_DBServer->setVisible(false);
    }
}

void MainWindow::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (state_.FirstActivation)
        QMetaObject::invokeMethod(this, &MainWindow::FormActivate, Qt::QueuedConnection);
}

void MainWindow::FormActivate()
{
    RunState& s = state_;
    if (!s.FirstActivation)
        return;
    s.FirstActivation = false;
    auto& n = platform::notifier();

    // Switch help: shown even in an unattended run, then the end.
    if (s.Options.help) {
        n.showDialog(platform::Notifier::Kind::Information, SwitchHelpText(s.SiteAddress));
        EndProgram(0);
        return;
    }
    if (!codecFault_.isEmpty()) {
        const QString m = ProgramStopMessage(codecFault_);
        // The run log would get "?" for every character of it.
        if (s.UnattendedRun)
            WriteStandardError(m);
        else
            n.error(m);
        EndProgram(1);
        return;
    }
    // A signal during the wait for a predecessor ends the program before
    // the instance is refused.
    if (StopForSignal())
        return;
    if (!s.InstanceClaimed) {
        n.error(InstanceMessage(claim_));
        EndProgram(1);
        return;
    }
    if (s.Options.periodRefused) {
        n.error(QStringLiteral("自動実行の期間 (/DR または /DS) の指定が正しくありません。処理を中止します。"));
        WriteExecLog(QStringLiteral("----- end -----"));
        EndProgram(1);
        return;
    }

    // Interactive runs keep the user's hands off until the start-up is done.
    if (!s.UnattendedRun)
        DisableControls();

    // Terms of use.
    if (!s.TermsAccepted) {
        if (s.UnattendedRun) {
            WriteExecLog(QStringLiteral("利用規定に同意していません。"));
            EndProgram(1);
            return;
        }
        const bool accepted = behaviour_->ShowTermsOfUse();
        if (!accepted) {
            if (!EndRequested())
                EndProgram(1);
            return;
        }
        s.TermsAccepted = true;
    }
    if (StopForSignal())
        return;

    // Printer.
    const QString printer = CheckPrinter();
    if (!printer.isEmpty()) {
        n.error(ProgramStopMessage(printer));
        EndProgram(1);
        return;
    }

    // Database.
    DatabaseCheck check(s, QStringLiteral("main"));
    const DbCheckResult result = check.run();
    if (!check.databaseLabel.isEmpty()) {
        Lb_DBServer->setText(check.databaseLabel);
        Lb_DBServer->setVisible(true);
    }
    if (!HandleDatabaseCheck(s, result)) {
        check.db = QSqlDatabase();
        CloseFirebird(QStringLiteral("main"));
        if (!StopForSignal())
            EndProgram(1);
        return;
    }
    db_ = check.db;
    if (StopForSignal())
        return;

    // Schema steps, master tables, range lists.
    discountNames_.SetExeFolder(s.ExeFolder);
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        SchemaUpgrader dm(db_, s.DataFolder, s.ExeFolder, s.ProductCode, discountNames_);
        dm.UpgradeDatabase();
        masters_.Open(db_);
        masterBinding_.Attach(*this, s.ImportFiles, this);
        behaviour_->SetMasters(&masters_);
        behaviour_->Cb_NoteNmExit();
        Cb_CORPMAS->clear();
        Cb_CORPMAS->addItems(RangeListTexts(db_, RangeList::COP, kMasterFilters));
        Cb_ROADMAS->clear();
        Cb_ROADMAS->addItems(RangeListTexts(db_, RangeList::ROD, kMasterFilters));
        CreateCustomerLinks();
        masterBinding_.ReloadAllRangeLists();
        masterBinding_.FillIndexChoices(s.VersionText.toDouble() >= 10);
        QApplication::restoreOverrideCursor();
    } catch (const TvError& e) {
        QApplication::restoreOverrideCursor();
        n.error(ProgramStopMessage(e.message()));
        EndProgram(1);
        return;
    }
    if (StopForSignal())
        return;

    if (!s.UnattendedRun)
        EnableControls();
    if (s.UnattendedRun)
        StartUnattendedRun();
    if (s.DebugMode)
        reports::WriteDesignDump(s.ExeFolder, s.VersionText, reports::BuiltInDesignLines());
}

void MainWindow::CreateCustomerLinks()
{
    RunState& s = state_;
    if (!IsTabShown(Tb_Entry))
        return;
    auto refreshed = [this](const QString& table) {
        if (DbDataset* ds = masters_.DatasetOf(table))
            MasterTables::RefreshKeepLabels(ds);
    };
    const bool ask = !s.UnattendedRun
        && settings::kLinkRunDate.read(s.DataFolder)
            != Clock::Today().toString(QStringLiteral("yyyy/MM/dd"));
    auto& n = platform::notifier();
    // A link that cannot connect only says so: the start-up goes on, so the
    // controls come back and the program stays usable.
    try {
        link_ = MakeCustomerLink(s.OptionId, db_, s.DataFolder);
        if (link_) {
            link_->SetTableRefreshed(refreshed);
            if (ask && n.confirm(CustomerLinkRefreshQuestion())) {
                if (!link_->Connect())
                    n.error(link_->StartupFailureMessage());
                else
                    link_->ImportAll();
            }
        }
    } catch (const TvError& e) {
        n.error(e.message());
    }
}

void MainWindow::StartUnattendedRun()
{
    RunState& s = state_;
    try {
        const FetchRequest request = FetchRequestFromSwitches(s, Clock::Today(), MasterTablesBinding::RangeCodesOf(*this));
        exitStatus_ = 0;
        RunFetch(&request);
    } catch (const std::exception& e) {
        WriteExecLog(ProgramStopText() + QString::fromUtf8(e.what()));
        exitStatus_ = 1;
    }
    WriteExecLog(QStringLiteral("----- end -----"));
    EndProgram(exitStatus_);
}

void MainWindow::EndProgram(int status)
{
    endRequested_ = true;
    exitStatus_ = status;
    QTimer::singleShot(0, this, [this] {
        close();
        QCoreApplication::exit(exitStatus_);
    });
}

void MainWindow::TerminationSignalled()
{
    // From here on every wait and box returns at once, so nothing holds
    // the end; the status is the one the program ends with.
    if (endRequested_) {
        QCoreApplication::exit(exitStatus_);
        return;
    }
    // A fetch stores what was read whole, says that it was interrupted and
    // ends the program itself.
    if (runInProgress_) {
        QCoreApplication::exit(platform::kTerminatedStatus);
        return;
    }
    EndBySignal();
}

void MainWindow::EndBySignal()
{
    if (endRequested_)
        return;
    WriteExecLog(QStringLiteral("処理が中断されました。"));
    EndProgram(platform::kTerminatedStatus);
    QCoreApplication::exit(platform::kTerminatedStatus);
}

bool MainWindow::StopForSignal()
{
    if (!platform::TerminationRequested())
        return false;
    EndBySignal();
    return true;
}

void MainWindow::WriteExecLog(const QString& message)
{
    WriteExecLogTo(state_.LogFolder.isEmpty() ? state_.DataFolder : state_.LogFolder, message);
}

void MainWindow::FormDestroy()
{
    if (destroyed_)
        return;
    destroyed_ = true;
    if (settingsLoaded_ && state_.InstanceClaimed) {
        try {
            SaveSettings();
        } catch (const TvError& e) {
            platform::notifier().error(e.message());
        }
    }
    platform::notifier().setUnattendedSink(nullptr);
    platform::SetTerminationHandler(nullptr);
    if (behaviour_)
        behaviour_->SetMasters(nullptr);
    link_.reset();
    masters_.Close();
    // The windows this one owns hold copies of the connection in their
    // datasets; they go first, so the connection really closes.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child->isWindow())
            delete child;
    if (db_.isValid()) {
        db_ = QSqlDatabase();
        CloseFirebird(QStringLiteral("main"));
    }
    ReleaseSingleInstance(state_);
}
