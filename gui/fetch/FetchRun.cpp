/*
 * Runs one fetch from the main window's controls. Run validates the settings and builds the login
 * list from EIDLIST and a card filter from ENTLIST. The fetch window then collects rows into the
 * run state's FetchedRows, and the run completes them, writes the fetch CSV and stores them
 * through the registration window. Bt_ExecClick wraps Run so that any exception becomes a message,
 * a cleared row list and status 1. Run returns 0 when nothing failed, 2 when only some logins
 * failed, and 1 otherwise. InstallAcquisition creates the run, the purge dialog and both edit
 * windows, and plugs them into the main window's hooks.
 */
#include "gui/fetch/FetchRun.h"

#include "core/fetch/FetchCompletion.h"
#include "gui/edit/HistoryPurgeDialog.h"
#include "gui/main/RoadMasterTab.h"
#include "gui/fetch/StoreProgressWindow.h"
#include "gui/edit/RoadCodeEditor.h"
#include "gui/edit/DriverFlagEditor.h"
#include "core/database/Database.h"
#include "gui/main/MainWindow.h"
#include "core/base/Clock.h"
#include "core/text/CsvUtil.h"
#include "core/text/DateUtil.h"
#include "core/files/Folders.h"
#include "core/settings/Ini.h"
#include "platform/Platform.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTabWidget>

namespace {

// The INI section under which the run count is written.
const QString kConfig = QStringLiteral("CONFIG");

// Prefix of each status text; month and hour carry no leading zero, so March 5 at 9:07 reads "3/05
// 9:07".
QString stamp()
{
    return Clock::Now().toString(QStringLiteral("M/dd H:mm"));
}

// Restores the cursor however the run ends.
struct BusyCursor {
    // The override cursor is a stack, so this one set is undone by exactly the one restore in the
    // destructor, even when an exception unwinds Run.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// Both progress windows are children of the main window and start hidden; the run itself is a
// child of the main window too, so it lives as long as that window.
FetchRun::FetchRun(MainWindow& main)
    : QObject(&main), m_(main)
{
    WebGet = new StatementFetchWindow(&main);
    WebGet->setWindowTitle(main.windowTitle() + QStringLiteral(" = 利用照会"));
    WebGet->hide();
    DtaCnv = new StoreProgressWindow(&main);
    DtaCnv->setWindowTitle(main.windowTitle() + QStringLiteral(" = ﾃﾞｰﾀ登録"));
    DtaCnv->hide();
    // After the store adds new card pairs, the ENTLIST labels are refreshed; a TvError there is
    // swallowed so the CAR and ETC range lists are still reloaded.
    DtaCnv->NewPairsAdded = [this] {
        try {
            MasterTables::RefreshKeepLabels(m_.Masters.Tbl_ENTLIST);
        } catch (const TvError&) {
        }
        m_.MasterBinding.ReloadRangeLists(MasterTables::RangeList::CAR);
        m_.MasterBinding.ReloadRangeLists(MasterTables::RangeList::ETC);
    };
    // setDate emits dateChanged only when the date really changes, so the corrections these slots
    // make end after at most one more call.
    connect(main.Dt_Date1, &QDateEdit::dateChanged, this, &FetchRun::Dt_Date1Change);
    connect(main.Dt_Date2, &QDateEdit::dateChanged, this, &FetchRun::Dt_Date2Change);
}

FetchRun::~FetchRun() = default;

// Start is clamped to today, then the end is pulled up to it: setting the start to the 5th while
// the end is the 3rd moves the end to the 5th.
void FetchRun::Dt_Date1Change()
{
    const QDate today = Clock::Today();
    if (m_.Dt_Date1->date() > today)
        m_.Dt_Date1->setDate(today);
    if (m_.Dt_Date2->date() < m_.Dt_Date1->date())
        m_.Dt_Date2->setDate(m_.Dt_Date1->date());
}

// The mirror of Dt_Date1Change: the end is clamped to today, and the start is pulled down to the
// end when it lies after it.
void FetchRun::Dt_Date2Change()
{
    const QDate today = Clock::Today();
    if (m_.Dt_Date2->date() > today)
        m_.Dt_Date2->setDate(today);
    if (m_.Dt_Date2->date() < m_.Dt_Date1->date())
        m_.Dt_Date1->setDate(m_.Dt_Date2->date());
}

// Only the kind is chosen here; the platform notifier decides where the text goes.
void FetchRun::Message(const QString& text, bool error)
{
    auto& n = platform::notifier();
    if (error)
        n.error(text);
    else
        n.info(text);
}

// The name is the program file's base name, with the period as _yyyyMMdd_yyyyMMdd (GET) or today
// (NOW) added only in an unattended run. An interactive run of "tool.exe" gives folder/TOOL.CSV.
// cleanPath drops a trailing slash, so no double slash appears.
QString FetchRun::FetchCsvPath(const QString& folder, const QString& exeFilePath, bool unattended,
                               const QString& nameMode, const QDate& first, const QDate& last,
                               const QDate& today)
{
    QString name = QFileInfo(exeFilePath).completeBaseName();
    if (unattended) {
        if (nameMode == QLatin1String("GET"))
            name += QLatin1Char('_') + first.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('_')
                + last.toString(QStringLiteral("yyyyMMdd"));
        else if (nameMode == QLatin1String("NOW"))
            name += QLatin1Char('_') + today.toString(QStringLiteral("yyyyMMdd"));
    }
    return QDir::cleanPath(folder) + QLatin1Char('/') + name.toUpper() + QStringLiteral(".CSV");
}

int FetchRun::Bt_ExecClick()
{
    try {
        return Run();
    } catch (const std::exception& e) {
        // Whatever failed, the user or the run log hears of it and a
        // scheduled job ends with an error status.
        const QString what = dynamic_cast<const TvError*>(&e) ? static_cast<const TvError&>(e).message()
                                                              : QString::fromUtf8(e.what());
        Message(QStringLiteral("ｴﾗｰが発生しました。\r\r") + what, true);
        // Clears the rows so that those of a failed run are not left in the run state.
        m_.RS().FetchedRows.clear();
        m_.StatusText(stamp() + QStringLiteral(" ｴﾗｰ"));
        return 1;
    }
}

int FetchRun::Run()
{
    RunState& s = m_.RS();
    QSqlDatabase db = m_.DbConnection;

    // 1. The settings tab's values into the hidden carriers.
    m_.Ed_SaveD->setText(m_.Ed_SaveD2->text());
    // Later steps read these hidden checkboxes and folder, for example the CSV options at the
    // write.
    m_.Ck_OptCAR->setChecked(m_.Ck_OptCAR2->isChecked());
    m_.Ck_OptETC->setChecked(m_.Ck_OptETC2->isChecked());

    // 2. The customer links refresh the lists first.
    QString msg;
    // OptLink may be absent; a failed connection sets the message, so the checks below are skipped
    // and its text is shown instead.
    if (m_.OptLink) {
        if (m_.OptLink->Connect())
            m_.OptLink->ImportAll();
        else
            msg = m_.OptLink->FetchFailureMessage();
    }

    // 3-5. Validation; the first failing check speaks.
    m_.Lx_ID->clear();
    m_.Lx_ID2->clear();
    const int cards = DbScalar(db, QStringLiteral("select count(*) from ENTLIST")).toInt();
    const int logins = DbScalar(db, QStringLiteral("select count(*) from EIDLIST")).toInt();
    // The ID check fails only when both ENTLIST and EIDLIST are empty and no exact option is
    // valid.
    if (msg.isEmpty() && cards == 0 && logins == 0 && !s.Options.exactValid)
        msg = QStringLiteral("【登録型ｻｰﾋﾞｽ ID】の指定がありません。");
    const QString saveFolder = m_.Ed_SaveD->text().trimmed();
    if (msg.isEmpty() && saveFolder.isEmpty())
        msg = QStringLiteral("保存ﾌｫﾙﾀﾞが指定されていません。");
    else if (msg.isEmpty() && !QFileInfo(saveFolder).isDir())
        msg = QStringLiteral("保存ﾌｫﾙﾀﾞが見つかりません。");
    // The PDF folder is checked only when the PDF tab is shown and the PDF fetch is ticked.
    if (msg.isEmpty() && m_.IsTabShown(m_.Tb_PDF) && m_.Ck_PDFGet->isChecked()) {
        const QString pdf = m_.Ed_PDFSaveD->text().trimmed();
        if (pdf.isEmpty())
            msg = QStringLiteral("利用証明書(PDF)保存ﾌｫﾙﾀﾞが指定されていません。");
        else if (!QFileInfo(pdf).isDir())
            msg = QStringLiteral("利用証明書(PDF)保存ﾌｫﾙﾀﾞが見つかりません。");
    }
    // In an interactive run, the message's text picks the page to bring forward: one naming PDF
    // opens the PDF tab, and one about the save folder opens the settings' other tab. Any other
    // message leaves the page as it is.
    if (!msg.isEmpty()) {
        Message(msg, true);
        if (!s.UnattendedRun) {
            if (msg.contains(QLatin1String("PDF"))) {
                m_.Pg_Main->setCurrentWidget(m_.Tb_PDF);
                m_.Ed_PDFSaveD->setFocus();
            } else if (msg.contains(QStringLiteral("保存"))) {
                m_.Pg_Main->setCurrentWidget(m_.Tb_Entry);
                m_.Pg_Entry->setCurrentWidget(m_.Tb_Other);
                m_.Ed_SaveD2->setFocus();
            }
        }
        return 1;
    }

    // 6. Start.
    BusyCursor busy;
    // The fetch start time, cut to whole seconds; the edit windows' GETMAINT selection reads it.
    s.FetchStartTime = WholeSeconds(Clock::Now());
    // An empty combo gives an empty code instead of being looked up.
    auto code = [](QComboBox* c) { return c->currentText().isEmpty() ? QString() : MasterTablesBinding::RangeCode(c); };
    const QString drv1 = code(m_.Cb_DRV1), drv2 = code(m_.Cb_DRV2);
    const QString grp1 = code(m_.Cb_GRP1), grp2 = code(m_.Cb_GRP2);
    const QString login = code(m_.Cb_UIDOn);
    const QString car1 = m_.Cb_CAR1->currentText().trimmed(), car2 = m_.Cb_CAR2->currentText().trimmed();
    const QString etc1 = m_.Cb_ETC1->currentText().trimmed(), etc2 = m_.Cb_ETC2->currentText().trimmed();
    const QString not1 = m_.Cb_NOT1->currentText(), not2 = m_.Cb_NOT2->currentText();

    // 7. Logins, carried as records.
    QList<ServiceLogin> loginList;
    {
        // The chosen login is passed as both ends of the IDUID range; logins come in IDEDT, IDETM
        // order.
        QSqlQuery q = DbExec(db, QStringLiteral("select IDUID,IDUPW,IDNOT from EIDLIST ")
                                     + SqlWhereClause(SqlCondition(QStringLiteral("IDUID"), QStringLiteral("C"), login, login))
                                     + QStringLiteral("order by IDEDT,IDETM"));
        while (q.next()) {
            ServiceLogin l{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
            loginList << l;
            // Each login is also listed as "user,password,note,".
            m_.Lx_ID->addItem(l.userId + QLatin1Char(',') + l.password + QLatin1Char(',') + l.note + QLatin1Char(','));
        }
    }

    // 8. The card filter.
    QStringList cardFilter;
    // The card filter is built only when at least one of the ten bounds is set.
    const bool anyBound = !(drv1.isEmpty() && drv2.isEmpty() && grp1.isEmpty() && grp2.isEmpty() && car1.isEmpty()
                            && car2.isEmpty() && etc1.isEmpty() && etc2.isEmpty() && not1.isEmpty() && not2.isEmpty());
    if (anyBound) {
        const QString where = SqlWhereClause(
            SqlCondition(QStringLiteral("CARNO"), QStringLiteral("N"), car1, car2)
            + SqlCondition(QStringLiteral("ETCCARD"), QStringLiteral("C"), etc1, etc2)
            + SqlCondition(QStringLiteral("GROUPID"), QStringLiteral("N"), grp1, grp2)
            + SqlCondition(QStringLiteral("DRVERID"), QStringLiteral("N"), drv1, drv2)
            + SqlCondition(QStringLiteral("NOTE"), QStringLiteral("C"), not1, not2));
        QSqlQuery q = DbExec(db, QStringLiteral("select ETCCARD from ENTLIST ") + where + QStringLiteral("group by ETCCARD"));
        while (q.next())
            cardFilter << q.value(0).toString();
        // A set of bounds that matches no card still yields a non-empty filter, unlike the empty
        // list of a run without bounds.
        if (cardFilter.isEmpty())
            cardFilter << QStringLiteral("dummy");
        m_.Lx_ID2->addItems(cardFilter);
    }

    // This check runs after the card filter is built, so Lx_ID2 is filled even for a run that
    // stops here.
    if (loginList.isEmpty()) {
        // Nothing to fetch must not read as a finished fetch.
        Message(QStringLiteral("取得する【登録型ｻｰﾋﾞｽ ID】がありません。\r設定[IDﾘｽﾄ]をご確認下さい。"), true);
        m_.StatusText(stamp() + QStringLiteral(" 取得対象なし"));
        return 1;
    }

    // 9-10.
    s.FetchedRows.clear();
    s.FetchErrorMessages.clear();
    s.FetchErrorDetails.clear();
    const QDate d1 = m_.Dt_Date1->date(), d2 = m_.Dt_Date2->date();
    // The gauge counts days + 1 steps per login: a three-day period with two logins gives a
    // maximum of 6.
    const int days = DateDiffDays(ToDateTime(d2), ToDateTime(d1));
    QString folder = m_.Ed_SaveD->text();
    // An unattended run may write its CSV to its own folder instead of the save folder.
    if (s.UnattendedRun && !s.UnattendedCsvFolder.isEmpty())
        folder = s.UnattendedCsvFolder;
    if (!folder.isEmpty())
        folder = SelectDataFolder(folder, s.DataFolder + QStringLiteral("/CSV"), s.DataFolder);
    const QString csvPath = FetchCsvPath(folder, s.ExeFilePath, s.UnattendedRun, s.CsvNameMode, d1, d2, Clock::Today());
    // The old file is removed first; the CSV is written only when rows arrive, so a run without
    // rows leaves no stale file.
    if (QFileInfo::exists(csvPath))
        QFile::remove(csvPath);

    // 11. The fetch.
    FetchRequest req;
    req.topUrl = m_.Ed_URL->text();
    req.logins = loginList;
    req.cardFilter = cardFilter;
    req.cardFrom = m_.Cb_ETC1->currentText();
    req.cardTo = m_.Cb_ETC2->currentText();
    req.vehicleNo = m_.Ed_CAROn->text();
    req.date1 = d1;
    req.date2 = d2;
    req.pageStepPause = s.PageStepPause;
    req.debugMode = s.DebugMode;
    req.dataFolder = s.DataFolder;
    WebGet->Gauge1->setRange(0, (days + 1) * int(loginList.size()));
    WebGet->Gauge1->setValue(0);
    // The window is hidden before the exception goes on to Bt_ExecClick.
    try {
        WebGet->Execute(req, s.FetchedRows);
    } catch (...) {
        WebGet->hide();
        throw;
    }
    WebGet->hide();
    int n = int(s.FetchedRows.size());
    // Without the top page the rows are dropped and n is 0, so nothing is stored and the
    // connection error is reported below.
    if (!WebGet->TopPageReached) {
        s.FetchedRows.clear();
        n = 0;
    }

    // 12. Completion, CSV, storing, preview.
    if (n >= 1) {
        CompleteFetchedRows(s.FetchedRows, cardFilter, db);
        WriteFetchCsv(csvPath, s.FetchedRows, m_.Rb_S_v25->isChecked(), m_.Ck_OptCAR->isChecked(),
                      m_.Ck_OptETC->isChecked());
        DtaCnv->ProgressBar1->setRange(0, int(s.FetchedRows.size()));
        DtaCnv->ProgressBar1->setValue(0);
        try {
            DtaCnv->ImportFetchedRows(m_);
        } catch (...) {
            DtaCnv->hide();
            throw;
        }
        DtaCnv->hide();
        // The preview and edit windows open only in an interactive run; with neither radio button
        // checked, no edit window opens.
        if (!s.UnattendedRun) {
            if (PreviewHook)
                PreviewHook();
            if (MaintenanceHook) {
                if (m_.Rb_GetAMnt1->isChecked())
                    MaintenanceHook(1);
                else if (m_.Rb_GetAMnt2->isChecked())
                    MaintenanceHook(2);
            }
        }
    }

    // 13-14.
    if (!WebGet->TopPageReached)
        Message(QStringLiteral("ｲﾝﾀｰﾈｯﾄ接続にｴﾗｰが発生しました。\r通常のｲﾝﾀｰﾈｯﾄ接続が可能な状態かどうかを確認して下さい。"), true);
    // The count stops at 100000000 and is saved under CONFIG/COUNT for every run that gets this
    // far, connection errors included.
    if (s.RunCount < 100000000) {
        ++s.RunCount;
        IniWriteInteger(kConfig, QStringLiteral("COUNT"), s.RunCount, s.DataFolder);
    }
    s.FetchedRows.clear();

    // 16. The result, with every login that failed.
    if (!WebGet->TopPageReached) {
        m_.StatusText(stamp() + QStringLiteral(" ｲﾝﾀｰﾈｯﾄ接続ｴﾗｰ"));
        return 1;
    }
    QStringList failed;
    // Each failed login becomes a line "・user : reason".
    for (const LoginOutcome& o : WebGet->Outcomes)
        if (!o.ok)
            failed << QStringLiteral("・%1 : %2").arg(o.userId, o.reason);
    const QString count = QStringLiteral(" 取得ﾃﾞｰﾀ件数 %1件").arg(n);
    m_.StatusText(stamp() + QLatin1Char(' ') + count.trimmed());
    // A cancel with no failed login is reported as information, yet the run still returns 1.
    if (WebGet->Cancelled() && failed.isEmpty()) {
        Message(QStringLiteral("取得を中断しました。") + count, false);
        return 1;
    }
    if (failed.isEmpty()) {
        Message(QStringLiteral("取得完了、") + count, false);
        return 0;
    }
    // When every login failed the result is an error with status 1; when only some failed, a
    // warning with status 2.
    if (failed.size() == WebGet->Outcomes.size()) {
        Message(QStringLiteral("取得できませんでした。\r\r") + failed.join(QLatin1Char('\r')), true);
        return 1;
    }
    platform::notifier().warning(QStringLiteral("取得完了、") + count + QStringLiteral("\r\r次のﾛｸﾞｲﾝは取得できませんでした。\r")
                                 + failed.join(QLatin1Char('\r')));
    return 2;
}

// Every window created here is a child of the main window. The three open hooks are set only when
// Behaviour exists. PreviewHook is not set here.
void InstallAcquisition(MainWindow& main)
{
    auto* run = new FetchRun(main);
    main.ExecHook = [run] { return run->Bt_ExecClick(); };
    new RoadMasterTab(main);

    MainWindow* m = &main;
    // The lambdas read the connection and save folder at call time, so later changes to either are
    // seen.
    auto* purge = new HistoryPurgeDialog([m] { return m->DbConnection; }, [m] { return m->Ed_SaveD->text(); },
                                 main.RS().ExeFolder, &main);
    purge->setWindowTitle(main.windowTitle() + QStringLiteral(" = ﾃﾞｰﾀ削除"));
    purge->hide();
    if (main.Behaviour)
        main.Behaviour->openDelete = [purge] { purge->Execute(); };

    auto* roads = new RoadCodeEditor(main, &main);
    roads->hide();
    if (main.Behaviour)
        main.Behaviour->openMaintTr2 = [roads](const QString& mode) { roads->Execute(mode); };
    auto* drivers = new DriverFlagEditor(main, &main);
    drivers->hide();
    if (main.Behaviour)
        main.Behaviour->openMaintTrn = [drivers](const QString& mode) { drivers->Execute(mode); };
    // Passing 1 opens the driver window and 2 the road window, both in GETMAINT mode; any other
    // number opens nothing.
    run->MaintenanceHook = [roads, drivers](int which) {
        if (which == 1)
            drivers->Execute(QStringLiteral("GETMAINT"));
        else if (which == 2)
            roads->Execute(QStringLiteral("GETMAINT"));
    };
}
