/*
 * Builds the main window and drives the program's start-up. The constructor resolves the program's
 * identity and folders, claims the single instance, reads the switches and loads settings. The
 * first show queues FormActivate, which runs the help, instance, terms, database and schema steps
 * in that order. A step that must stop the program calls EndProgram, which records the status and
 * exits only once the event loop runs again. The steps share state_ and claim_, and FormDestroy
 * writes settings back only when they were loaded under a claimed instance.
 */
#include "app/TFm_Main.h"

#include "app/Database.h"
#include "app/EngineCheck.h"
#include "app/TTVDataM.h"
#include "common/Clock.h"
#include "common/Ini.h"
#include "common/Shell.h"
#include "platform/Platform.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDateEdit>
#include <QLabel>
#include <QRadioButton>
#include <QTimer>

TFm_Main::TFm_Main(const QStringList& args, const QString& exeFilePath, QWidget* parent)
    : QMainWindow(parent)
{
    BuildControls(this);
    FormCreate(args, exeFilePath);
}

TFm_Main::~TFm_Main()
{
    FormDestroy();
}

// A non-null `which` is simply checked. With null, buttons are unchecked one by one until the
// first that belongs to a QButtonGroup; that whole group goes to UncheckAll and the loop ends
// there.
void TFm_Main::SetRadioChecked(std::initializer_list<QRadioButton*> group, QRadioButton* which)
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

void TFm_Main::FormCreate(const QStringList& args, const QString& exeFilePath)
{
    RunState& s = state_;
    ResolveIdentity(s, exeFilePath);
    ResolveDataFolder(s);

    // The instance is claimed before anything with a side effect, so that a
    // refused second start changes nothing: no "/DIR" move, no erasing of
    // the debug section, no settings written back.
    const EarlySwitches early = ScanEarlySwitches(args);
    // With the help switch the program neither waits for a predecessor nor claims the instance.
    if (!early.help) {
        if (early.wait)
            WaitForPredecessor(s.DisplayName);
        claim_ = ClaimSingleInstance(s.DisplayName, early.atomClear);
        s.InstanceClaimed = claim_ == InstanceClaim::Claimed;
    }
    // Every later step with a side effect hangs on this one flag: the debug section, the settings
    // load and, through settingsLoaded_, the settings save.
    const bool sideEffects = s.InstanceClaimed;
    ParseCommandLine(s, args, sideEffects);
    if (s.DebugMode && sideEffects) {
        // Failing to erase the section is ignored, and start-up goes on.
        try {
            IniEraseSection(QStringLiteral("DEBUG"), s.DataFolder);
        } catch (const TvError&) {
        }
    }
    s.LogFolder = ConfiguredLogFolder(s.DataFolder);
    // The sink hands notifier messages to the run log. FormDestroy sets it back to null, so the
    // lambda never outlives `this`.
    if (s.UnattendedRun)
        platform::notifier().setUnattendedSink([this](const QString& m) { WriteExecLog(m); });

    SetTabShown(Tb_PDF, s.Options.showPdfTab);
    SetTabShown(Tb_Abort2, s.DebugMode);
    SetTabShown(Tb_RDM_Main, s.DebugMode);

    setWindowTitle(s.DisplayName);
    QApplication::setApplicationDisplayName(s.DisplayName);
    Lb_PgmName->setText(s.DisplayName);
    Lb_PgmVer->setText(QStringLiteral("version %1").arg(s.VersionText));
    // The version is appended to the title already set, so name "X" with version "13.23" gives the
    // caption "X(v13.23)".
    setWindowTitle(windowTitle() + QStringLiteral("(v%1)").arg(s.VersionText));
    Lb_CopyR->setText(s.OwnerNotice);
    Lb_PgmSite->setText(s.SiteAddress);
    Lb_PgmMail->setText(s.ContactAddress);
    unsigned link = 0, hover = 0, visited = 0;
    GetIELinkColors(&link, &hover, &visited);
    s.LinkColors = {link, hover, visited};

    s.FetchStartTime = Clock::Now();
    s.FirstActivation = true;
    const QDate today = Clock::Today();
    Dt_Date1->setDate(today.addDays(-62));
    // Date2 is derived from Date1 rather than from today, so the span is always 62 days and ends
    // today.
    Dt_Date2->setDate(Dt_Date1->date().addDays(62));

    // The flag lets FormDestroy save only settings that were actually loaded.
    if (sideEffects) {
        LoadSettings();
        settingsLoaded_ = true;
    }
    if (!s.ServerDatabase.isEmpty()) {
        Lb_DBServer->setText(QStringLiteral("Database = ") + s.ServerDatabase);
        Lb_DBServer->setVisible(true);
    } else {
        Lb_DBServer->setVisible(false);
    }
}

void TFm_Main::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // The call is queued, so FormActivate runs after the show event returns and the window is
    // already on screen. FirstActivation limits this to the first show.
    if (state_.FirstActivation)
        QMetaObject::invokeMethod(this, &TFm_Main::FormActivate, Qt::QueuedConnection);
}

void TFm_Main::FormActivate()
{
    RunState& s = state_;
    // The public slot may be invoked again; only the first call runs the steps.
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
    if (!s.InstanceClaimed) {
        n.error(InstanceMessage(claim_));
        EndProgram(1);
        return;
    }

    // Terms of use.
    if (!s.TermsAccepted && s.UnattendedRun) {
        WriteExecLog(QStringLiteral("利用規定に同意していません。"));
        EndProgram(1);
        return;
    }

    // Database.
    DatabaseCheck check(s, QStringLiteral("main"));
    const DbCheckResult result = check.Run();
    if (!check.databaseLabel.isEmpty()) {
        Lb_DBServer->setText(check.databaseLabel);
        Lb_DBServer->setVisible(true);
    }
    if (!HandleDatabaseCheck(s, result)) {
        // The checker's copy of the handle is dropped before the named connection "main" is
        // closed, as FormDestroy does.
        check.db = QSqlDatabase();
        CloseFirebird(QStringLiteral("main"));
        EndProgram(1);
        return;
    }
    DbConnection = check.db;

    // Schema steps.
    DiscountNames.SetExeFolder(s.ExeFolder);
    try {
        // The wait cursor is restored on both the normal and the error path.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        TTVDataM dm(DbConnection, s.DataFolder, s.ExeFolder, s.ProductCode, DiscountNames);
        dm.UpgradeDatabase();
        QApplication::restoreOverrideCursor();
    } catch (const TvError& e) {
        QApplication::restoreOverrideCursor();
        n.error(QStringLiteral("ｴﾗｰが発生しました。ﾌﾟﾛｸﾞﾗﾑは中断されます。\r\r") + e.message());
        EndProgram(1);
        return;
    }

    // The later start-up steps join here.
    if (s.UnattendedRun) {
        WriteExecLog(QStringLiteral("----- end -----"));
        EndProgram(0);
    }
}

void TFm_Main::EndProgram(int status)
{
    endRequested_ = true;
    exitStatus_ = status;
    // The zero-delay timer defers close and exit until control is back in the event loop, so the
    // calling step returns first. exitStatus_ is read when the timer fires.
    QTimer::singleShot(0, this, [this] {
        close();
        QCoreApplication::exit(exitStatus_);
    });
}

void TFm_Main::WriteExecLog(const QString& message)
{
    // The data folder is used when no log folder is configured.
    WriteExecLogTo(state_.LogFolder.isEmpty() ? state_.DataFolder : state_.LogFolder, message);
}

void TFm_Main::FormDestroy()
{
    // The constructor's counterpart runs at most once.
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
    // The handle is released before CloseFirebird, so the connection is no longer held when it is
    // closed.
    if (DbConnection.isValid()) {
        DbConnection = QSqlDatabase();
        CloseFirebird(QStringLiteral("main"));
    }
    ReleaseSingleInstance(state_);
}
