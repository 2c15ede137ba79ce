#include "gui/fetch/FetchRunUi.h"

#include "core/base/Clock.h"
#include "gui/edit/DriverFlagEditor.h"
#include "gui/edit/HistoryPurgeDialog.h"
#include "gui/edit/RoadCodeEditor.h"
#include "gui/main/RoadMasterTab.h"
#include "gui/fetch/StatementFetchWindow.h"
#include "gui/fetch/StoreProgressWindow.h"
#include "gui/main/MainWindow.h"
#include "gui/reports/OutputWindow.h"
#include "gui/reports/TotalsTableWindow.h"
#include "platform/Platform.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

namespace {

void showCentredOver(QWidget* w, const QWidget& main)
{
    w->move(main.x() + (main.width() - w->width()) / 2, main.y() + (main.height() - w->height()) / 2);
    w->show();
    w->raise();
    w->activateWindow();
}

} // namespace

UsageStoreOptions StoreOptionsFromWindow(const MainWindowUi& w)
{
    UsageStoreOptions o;
    if (w.Rb_DFlag1->isChecked())
        o.defaultFlag = 1;
    else if (w.Rb_DFlag2->isChecked())
        o.defaultFlag = 2;
    else if (w.Rb_DFlag3->isChecked())
        o.defaultFlag = 3;
    o.driversAfresh = w.Ck_UDdrv->isChecked();
    o.flagsAfresh = w.Ck_UDflg->isChecked();
    o.inferRoads = w.Ck_AddRD->isChecked();
    return o;
}

FetchRequest FetchRequestFromWindow(const MainWindowUi& w, bool exactCardGiven)
{
    auto code = [](const QComboBox* c) {
        return c->currentText().isEmpty() ? QString() : MasterTablesBinding::RangeCode(c);
    };
    auto trimmed = [](const QComboBox* c) { return c->currentText().trimmed(); };
    FetchRequest r;
    r.first = w.Dt_Date1->date();
    r.last = w.Dt_Date2->date();
    r.loginId = code(w.Cb_UIDOn);
    r.car = {trimmed(w.Cb_CAR1), trimmed(w.Cb_CAR2)};
    r.card = {trimmed(w.Cb_ETC1), trimmed(w.Cb_ETC2)};
    r.group = {code(w.Cb_GRP1), code(w.Cb_GRP2)};
    r.driver = {code(w.Cb_DRV1), code(w.Cb_DRV2)};
    r.note = {w.Cb_NOT1->currentText(), w.Cb_NOT2->currentText()};
    r.vehicleNo = w.Ed_CAROn->text();
    r.exactCardGiven = exactCardGiven;
    r.topUrl = w.Ed_URL->text();
    r.saveFolder = w.Ed_SaveD2->text();
    r.hyphenCar = w.Ck_OptCAR2->isChecked();
    r.hyphenCard = w.Ck_OptETC2->isChecked();
    r.extendedLayout = w.Rb_S_v25->isChecked();
    r.pdfWanted = w.IsTabShown(w.Tb_PDF) && w.Ck_PDFGet->isChecked();
    if (r.pdfWanted)
        r.pdfFolder = w.Ed_PDFSaveD->text();
    r.editAfter = w.Rb_GetAMnt1->isChecked() ? 1 : w.Rb_GetAMnt2->isChecked() ? 2 : 0;
    r.store = StoreOptionsFromWindow(w);
    return r;
}

void GuardPeriodPickers(QDateEdit* first, QDateEdit* last, QObject* owner)
{
    auto apply = [first, last](void (*rule)(QDate&, QDate&, const QDate&)) {
        QDate f = first->date(), l = last->date();
        rule(f, l, Clock::Today());
        if (f != first->date())
            first->setDate(f);
        if (l != last->date())
            last->setDate(l);
    };
    QObject::connect(first, &QDateEdit::dateChanged, owner, [apply] { apply(&FirstDayChanged); });
    QObject::connect(last, &QDateEdit::dateChanged, owner, [apply] { apply(&LastDayChanged); });
}

FetchRunUi::FetchRunUi(MainWindow& main)
    : QObject(&main), Run(main.RS(), *this), m_(main)
{
    WebGet = new StatementFetchWindow(&main);
    WebGet->setWindowTitle(main.windowTitle() + QStringLiteral(" = 利用照会"));
    WebGet->hide();
    DtaCnv = new StoreProgressWindow(&main);
    DtaCnv->setWindowTitle(main.windowTitle() + QStringLiteral(" = ﾃﾞｰﾀ登録"));
    DtaCnv->hide();
    GuardPeriodPickers(main.Dt_Date1, main.Dt_Date2, this);
}

FetchRunUi::~FetchRunUi() = default;

int FetchRunUi::Bt_ExecClick()
{
    // The settings tab's values into the hidden carriers that other windows
    // read, then the controls once into the request.
    m_.Ed_SaveD->setText(m_.Ed_SaveD2->text());
    m_.Ck_OptCAR->setChecked(m_.Ck_OptCAR2->isChecked());
    m_.Ck_OptETC->setChecked(m_.Ck_OptETC2->isChecked());
    return Execute(FetchRequestFromWindow(m_, m_.RS().Options.exactValid));
}

int FetchRunUi::Execute(const FetchRequest& request)
{
    Run.Db = m_.DbConnection;
    Run.Link = m_.OptLink.get();
    const int status = Run.Execute(request);
    // Held only while a fetch runs: the main window closes the connection.
    Run.Db = QSqlDatabase();
    Run.Link = nullptr;
    return status;
}

void FetchRunUi::Message(Kind kind, const QString& text)
{
    auto& n = platform::notifier();
    switch (kind) {
    case Kind::Information: n.info(text); break;
    case Kind::Warning: n.warning(text); break;
    case Kind::Error: n.error(text); break;
    }
}

void FetchRunUi::ProblemShown(const QString& message)
{
    // The page and the control at fault come to the front.
    if (message.contains(QLatin1String("PDF"))) {
        m_.Pg_Main->setCurrentWidget(m_.Tb_PDF);
        m_.Ed_PDFSaveD->setFocus();
    } else if (message.contains(QStringLiteral("保存"))) {
        m_.Pg_Main->setCurrentWidget(m_.Tb_Entry);
        m_.Pg_Entry->setCurrentWidget(m_.Tb_Other);
        m_.Ed_SaveD2->setFocus();
    }
}

void FetchRunUi::Status(const QString& text)
{
    m_.StatusText(text);
}

void FetchRunUi::Busy(bool on)
{
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

ConversationProgress& FetchRunUi::ConversationStarted(StatementConversation& conversation)
{
    WebGet->AbortRequested = [&conversation] { conversation.Abort(); };
    WebGet->ShowCentred();
    return *WebGet;
}

void FetchRunUi::ConversationEnded()
{
    WebGet->hide();
    WebGet->AbortRequested = nullptr;
}

UsageStore::Progress FetchRunUi::StoringStarted(int rows)
{
    DtaCnv->Reset(rows);
    showCentredOver(DtaCnv, m_);
    return DtaCnv->Progress();
}

void FetchRunUi::StoringEnded()
{
    DtaCnv->hide();
}

void FetchRunUi::NewPairsAdded()
{
    try {
        MasterTables::RefreshKeepLabels(m_.Masters.Tbl_ENTLIST);
    } catch (const TvError&) {
    }
    m_.MasterBinding.ReloadRangeLists(MasterTables::RangeList::CAR);
    m_.MasterBinding.ReloadRangeLists(MasterTables::RangeList::ETC);
}

void FetchRunUi::Stored(int editAfter)
{
    if (PreviewHook)
        PreviewHook();
    if (MaintenanceHook && (editAfter == 1 || editAfter == 2))
        MaintenanceHook(editAfter);
}

void InstallAcquisition(MainWindow& main)
{
    auto* run = new FetchRunUi(main);
    main.ExecHook = [run](const FetchRequest* request) {
        return request ? run->Execute(*request) : run->Bt_ExecClick();
    };
    main.CancelHook = [run] { run->Run.Conversation.Abort(); };
    new RoadMasterTab(main);

    MainWindow* m = &main;
    auto* purge = new HistoryPurgeDialog([m] { return m->DbConnection; }, [m] { return m->Ed_SaveD->text(); },
                                 main.RS().DataFolder, &main);
    purge->setWindowTitle(main.windowTitle() + QStringLiteral(" = ﾃﾞｰﾀ削除"));
    purge->hide();
    if (main.Behaviour)
        main.Behaviour->openDelete = [purge] { purge->Execute(); };

    // Made at its first opening, when the start-up has settled the data folder.
    if (main.Behaviour)
        main.Behaviour->openOutput2 = [m, totals = static_cast<TotalsTableWindow*>(nullptr)]() mutable {
            if (!totals) {
                totals = new TotalsTableWindow(*m, m);
                totals->setWindowTitle(m->windowTitle() + QStringLiteral(" = ﾃﾞｰﾀ抽出(集計表)"));
            }
            totals->Execute();
        };

    auto* roads = new RoadCodeEditor(main, &main);
    roads->hide();
    if (main.Behaviour)
        main.Behaviour->openMaintTr2 = [roads](const QString& mode) { roads->Execute(mode); };
    auto* drivers = new DriverFlagEditor(main, &main);
    drivers->hide();
    if (main.Behaviour)
        main.Behaviour->openMaintTrn = [drivers](const QString& mode) { drivers->Execute(mode); };
    auto* output = new OutputWindow(main, &main);
    output->hide();
    if (main.Behaviour)
        main.Behaviour->openOutput = [output] { output->Execute(); };
    run->PreviewHook = [output, m] {
        if (!m->RS().UnattendedRun)
            output->RunReport(QStringLiteral("PRV-GETLIST"));
    };
    run->MaintenanceHook = [roads, drivers](int which) {
        if (which == 1)
            drivers->Execute(QStringLiteral("GETMAINT"));
        else if (which == 2)
            roads->Execute(QStringLiteral("GETMAINT"));
    };
}
