// The main window of the program and the owner of its shared run state.
#pragma once

#include "core/fetch/FetchRequest.h"
#include "core/links/CustomerLinks.h"
#include "core/masters/DiscountNames.h"
#include "gui/main/MainWindowUi.h"
#include "gui/main/MainWindowBehaviour.h"
#include "gui/main/MasterTablesBinding.h"
#include "core/program/ProgramStart.h"
#include "core/program/RunState.h"

#include <QMainWindow>
#include <QSqlDatabase>
#include <QStringList>
#include <memory>

class QRadioButton;

// Defaults of settings the user has not made (the service's address is
// kDefaultServiceUrl of the fetch request).
extern const char* const kDefaultRoadSiteUrl;
// The choices of the free note's caption with a stored name put first.
QStringList NoteCaptionChoices(const QString& stored);

class MainWindow : public QMainWindow, public MainWindowUi {
    Q_OBJECT
public:
    // args: the command-line parameters without the program path.
    MainWindow(const QStringList& args, const QString& exeFilePath, QWidget* parent = nullptr);
    ~MainWindow() override;

    RunState& RS() { return state_; }
    const RunState& RS() const { return state_; }

    // Appends a message to the run log of the day.
    void WriteExecLog(const QString& message);

    // Settings of section "CONFIG".
    void LoadSettings();
    void SaveSettings();

    // The local database, open after the start-up's database step.
    QSqlDatabase DbConnection;
    // Names of the discount codes, loaded on first use.
    DiscountNameList DiscountNames;
    QString GetDiscountName(const QString& code) { return DiscountNames.GetDiscountName(code); }
    // The eight master tables, open after the start-up's schema steps.
    MasterTables Masters;
    // Their grids, range lists and buttons in this window.
    MasterTablesBinding MasterBinding{Masters};
    // The customer link, when the configuration names one.
    std::unique_ptr<CustomerLink> OptLink;
    // The window's own handlers: tabs, settings panels, links, terms.
    std::unique_ptr<MainWindowBehaviour> Behaviour;

    // The other windows plug in here, so that this one needs none of them.
    // A fetch of the request given, or of what the controls ask for when
    // none is; returns 0 on success (the exit status of an unattended run).
    std::function<int(const FetchRequest*)> ExecHook;
    // Asks the running fetch to stop at its next step.
    std::function<void()> CancelHook;
    // Shows the terms of use; true when the user accepted them.
    std::function<bool()> TermsHook;
    // Runs after the start-up's database steps (the hidden windows).
    std::function<void()> StartupHook;

    // "ﾌﾟﾘﾝﾀｰが見つかりません。" without a printer, else empty.
    static QString CheckPrinter();
    // What the report windows take from this one: the built-in design lines
    // (the hidden design list) and the line option "coloured rows, no lines".
    QStringList DesignLines() const;
    bool ColouredRows() const;
    // The converter of the program's files that the start-up checks (tests
    // name one that is missing).
    static inline QByteArray TextCodecName = QByteArrayLiteral("windows-31j");
    // The fetch button; refused while a run goes on.
    void Bt_ExecClick();
    // A fetch of `request`, or of the controls' request when it is null;
    // refused while a run goes on.
    void RunFetch(const FetchRequest* request);
    bool RunInProgress() const { return runInProgress_; }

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
    // Ends the program once control is back in the event loop.
    void EndProgram(int status);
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
