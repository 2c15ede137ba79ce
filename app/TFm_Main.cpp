#include "app/TFm_Main.h"

#include "common/Clock.h"
#include "common/Ini.h"
#include "common/Shell.h"
#include "platform/Platform.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

TFm_Main::TFm_Main(const QStringList& args, const QString& exeFilePath, QWidget* parent)
    : QMainWindow(parent)
{
    CreateControls();
    FormCreate(args, exeFilePath);
}

TFm_Main::~TFm_Main()
{
    FormDestroy();
}

void TFm_Main::CreateControls()
{
    auto* central = new QWidget(this);
    auto* box = new QVBoxLayout(central);
    Lb_PgmName = new QLabel(central);
    Lb_PgmVer = new QLabel(central);
    box->addWidget(Lb_PgmName);
    box->addWidget(Lb_PgmVer);
    box->addStretch();
    setCentralWidget(central);

    // Controls the later windows read; the main window's tabs place them.
    auto edit = [this] { auto* e = new QLineEdit(this); e->hide(); return e; };
    auto combo = [this] { auto* c = new QComboBox(this); c->setEditable(true); c->hide(); return c; };
    auto check = [this] { auto* c = new QCheckBox(this); c->hide(); return c; };
    auto radio = [this] { auto* r = new QRadioButton(this); r->hide(); return r; };
    auto list = [this] { auto* l = new QListWidget(this); l->hide(); return l; };
    auto date = [this] {
        auto* d = new QDateEdit(this);
        d->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
        d->setCalendarPopup(true);
        d->hide();
        return d;
    };
    Ed_URL = edit();
    Dt_Date1 = date();
    Dt_Date2 = date();
    for (QComboBox** c : {&Cb_CAR1, &Cb_CAR2, &Cb_ETC1, &Cb_ETC2, &Cb_GRP1, &Cb_GRP2,
                          &Cb_DRV1, &Cb_DRV2, &Cb_NOT1, &Cb_NOT2, &Cb_UIDOn})
        *c = combo();
    Ed_CAROn = edit();
    Lx_ID = list();
    Lx_ID2 = list();
    Ed_SaveD = edit();
    Ed_SaveD2 = edit();
    Ed_FLAG1 = edit(); Ed_FLAG2 = edit(); Ed_FLAG3 = edit();
    Rb_DFlag1 = radio(); Rb_DFlag2 = radio(); Rb_DFlag3 = radio(); Rb_DFlagN = radio();
    Ck_UDdrv = check(); Ck_UDflg = check(); Ck_AddRD = check();
    Ck_OptCAR = check(); Ck_OptETC = check();
    Bt_ReLoadCAR = new QPushButton(this); Bt_ReLoadCAR->hide();
    Bt_ReLoadETC = new QPushButton(this); Bt_ReLoadETC->hide();
    Lb_NOT = new QLabel(this); Lb_NOT->hide();
    Ed_MyAdd1 = edit(); Ed_MyAdd2 = edit(); Ed_MyName = edit();
    Rb_P_v24 = radio(); Rb_P_v25 = radio(); Rb_P_v26 = radio(); Rb_P_v27 = radio();
    Rb_P_DUL = radio(); Rb_P_DCL = radio();
    Lx_Repdesign = list();
    Bt_Exec = new QPushButton(this); Bt_Exec->hide();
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
    if (!early.help) {
        if (early.wait)
            WaitForPredecessor(s.DisplayName);
        claim_ = ClaimSingleInstance(s.DisplayName, early.atomClear);
        s.InstanceClaimed = claim_ == InstanceClaim::Claimed;
    }
    const bool sideEffects = s.InstanceClaimed;
    ParseCommandLine(s, args, sideEffects);
    if (s.DebugMode && sideEffects)
        IniEraseSection(QStringLiteral("DEBUG"), s.DataFolder);

    s.LogFolder = ConfiguredLogFolder(s.DataFolder);
    if (s.UnattendedRun)
        platform::notifier().setUnattendedSink([this](const QString& m) { WriteExecLog(m); });

    setWindowTitle(s.DisplayName);
    QApplication::setApplicationDisplayName(s.DisplayName);
    Lb_PgmName->setText(s.DisplayName);
    Lb_PgmVer->setText(QStringLiteral("version %1").arg(s.VersionText));
    setWindowTitle(windowTitle() + QStringLiteral("(v%1)").arg(s.VersionText));
    resize(800, 600);

    s.FetchStartTime = Clock::Now();
    s.FirstActivation = true;
    const QDate today = Clock::Today();
    Dt_Date1->setDate(today.addDays(-62));
    Dt_Date2->setDate(Dt_Date1->date().addDays(62));
}

void TFm_Main::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (state_.FirstActivation)
        QMetaObject::invokeMethod(this, &TFm_Main::FormActivate, Qt::QueuedConnection);
}

void TFm_Main::FormActivate()
{
    RunState& s = state_;
    if (!s.FirstActivation)
        return;
    s.FirstActivation = false;

    // Switch help: shown even in an unattended run, then the end.
    if (s.Options.help) {
        platform::notifier().showDialog(platform::Notifier::Kind::Information,
                                        SwitchHelpText(s.SiteAddress));
        EndProgram(0);
        return;
    }
    if (!s.InstanceClaimed) {
        Report(InstanceMessage(claim_), true);
        EndProgram(1);
        return;
    }
    // The later start-up steps join here.
    if (s.UnattendedRun) {
        WriteExecLog(QStringLiteral("----- end -----"));
        EndProgram(0);
    }
}

void TFm_Main::Report(const QString& text, bool error)
{
    auto& n = platform::notifier();
    n.show(error ? platform::Notifier::Kind::Error : platform::Notifier::Kind::Information, text);
}

void TFm_Main::EndProgram(int status)
{
    endRequested_ = true;
    exitStatus_ = status;
    QTimer::singleShot(0, this, [this] {
        close();
        QCoreApplication::exit(exitStatus_);
    });
}

void TFm_Main::WriteExecLog(const QString& message)
{
    WriteExecLogTo(state_.LogFolder.isEmpty() ? state_.DataFolder : state_.LogFolder, message);
}

void TFm_Main::FormDestroy()
{
    if (destroyed_)
        return;
    destroyed_ = true;
    platform::notifier().setUnattendedSink(nullptr);
    ReleaseSingleInstance(state_);
}
