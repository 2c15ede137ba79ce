// The main window of the program and the owner of its shared run state; the
// other windows read what it shows through ProgramContext.
#pragma once

#include "core/fetch/FetchRequest.h"
#include "core/links/CustomerLinks.h"
#include "core/masters/DiscountNames.h"
#include "gui/main/MainWindowUi.h"
#include "gui/main/MainWindowBehaviour.h"
#include "gui/main/MasterTablesBinding.h"
#include "core/program/ProgramStart.h"
#include "core/program/RunState.h"
#include "gui/app/ProgramContext.h"

#include <QMainWindow>
#include <QSqlDatabase>
#include <QStringList>
#include <functional>
#include <memory>

class QRadioButton;

// Defaults of settings the user has not made (the service's address is
// kDefaultServiceUrl of the fetch request).
extern const char* const kDefaultRoadSiteUrl;
// The choices of the free note's caption with a stored name put first.
QStringList NoteCaptionChoices(const QString& stored);

class MainWindow : public QMainWindow, public MainWindowUi, public ProgramContext {
    Q_OBJECT
public:
    // args: the command-line parameters without the program path.
    MainWindow(const QStringList& args, const QString& exeFilePath, QWidget* parent = nullptr);
    ~MainWindow() override;

    // ---- what the other windows share (ProgramContext) ----------------------------
    RunState& State() override { return state_; }
    const RunState& State() const override { return state_; }
    QSqlDatabase DbConnection() const override { return db_; }
    CustomerLink* Link() const override { return link_.get(); }
    // Ends the program once control is back in the event loop.
    void EndProgram(int status) override;
    QString Caption() const override { return windowTitle(); }
    std::array<QString, 3> FlagCaptions() const override;
    QString NoteCaption() const override;
    reports::TicketSender SenderLines() const override;
    // The hidden list of the built-in designs.
    QStringList DesignLines() const override;
    // The line option: coloured rows, no lines.
    bool ColouredRows() const override;
    std::optional<reports::OutputLayout> FetchedListLayout() const override;
    UsageSelection PeriodAndRanges() const override;
    QString SettingsCsvFolder() const override;
    QString FetchCsvFolder() const override;

    // The database the start-up opens (tests give one of theirs).
    void SetDbConnection(const QSqlDatabase& db) { db_ = db; }
    // The eight master tables, open after the start-up's schema steps.
    MasterTables& Masters() { return masters_; }
    // The window's own handlers: tabs, settings panels, links, terms, and
    // the buttons that open the other windows.
    MainWindowBehaviour& Behaviour() { return *behaviour_; }

    // The fetch the fetch button and an unattended run start, and the stop
    // that closing asks for while it runs; the program's assembly gives them.
    // A fetch returns 0 on success (the exit status of an unattended run).
    void SetFetchRun(std::function<int(const FetchRequest&)> run, std::function<void()> cancel);
    // What a fetch under way tells this window: a problem's page and
    // control come to the front; new cards reload the card lists.
    void ShowFetchProblem(const QString& message);
    void FetchAddedCards();

    // Appends a message to the run log of the day.
    void WriteExecLog(const QString& message);

    // Settings of section "CONFIG".
    void LoadSettings();
    void SaveSettings();

    // "ﾌﾟﾘﾝﾀｰが見つかりません。" without a printer, else empty.
    static QString CheckPrinter();
    // The converter of the program's files that the start-up checks (tests
    // name one that is missing).
    static inline QByteArray TextCodecName = QByteArrayLiteral("windows-31j");
    // The fetch button; refused while a run goes on.
    void Bt_ExecClick();
    // A fetch of `request`, or of the controls' request when it is null;
    // refused while a run goes on.
    void RunFetch(const FetchRequest* request);

    // Set when a start-up step ended the program; the exit status follows.
    bool EndRequested() const { return endRequested_; }
    int ExitStatus() const { return exitStatus_; }

public slots:
    void FormActivate();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void FormCreate(const QStringList& args, const QString& exeFilePath);
    void FormDestroy();
    // A termination signal came: work under way ends itself, otherwise the
    // program ends now.
    void TerminationSignalled();
    // Says in the run log that the program was ended and ends it.
    void EndBySignal();
    // A start-up step after a signal: true when the program is ending.
    bool StopForSignal();
    // Checks one radio button of a group, or none.
    static void SetRadioChecked(std::initializer_list<QRadioButton*> group, QRadioButton* which);

    RunState state_;
    // The local database, open after the start-up's database step.
    QSqlDatabase db_;
    // Names of the discount codes, loaded on first use.
    DiscountNameList discountNames_;
    MasterTables masters_;
    // Their grids, range lists and buttons in this window.
    MasterTablesBinding masterBinding_{masters_};
    // The customer link, when the configuration names one.
    std::unique_ptr<CustomerLink> link_;
    std::unique_ptr<MainWindowBehaviour> behaviour_;
    std::function<int(const FetchRequest&)> fetchRun_;
    std::function<void()> fetchCancel_;

    InstanceClaim claim_ = InstanceClaim::Claimed;
    QString codecFault_;
    bool endRequested_ = false;
    int exitStatus_ = 0;
    bool destroyed_ = false;
    bool settingsLoaded_ = false;
    bool runInProgress_ = false;
    bool closeAfterRun_ = false; // closing was asked for while a fetch ran
    QList<QWidget*> disabledControls_;
    void DisableControls();
    void EnableControls();
    void StartUnattendedRun();
    void CreateCustomerLinks();
};
