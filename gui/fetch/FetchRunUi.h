// The fetch run behind the main window's fetch button: reads the window's
// controls once into a request, runs it, and shows the run through the
// fetch and registration windows, message boxes and the status bar.
#pragma once

#include "core/fetch/FetchRun.h"

#include <QObject>
#include <functional>

class MainWindow;
class MainWindowUi;
class QComboBox;
class QDateEdit;
class StatementFetchWindow;
class StoreProgressWindow;

// The request the main window's controls ask for.
FetchRequest FetchRequestFromWindow(const MainWindowUi& w, bool exactCardGiven);
// The storing options of the settings panel.
UsageStoreOptions StoreOptionsFromWindow(const MainWindowUi& w);
// Keeps the two period pickers to the period rule while the user picks.
void GuardPeriodPickers(QDateEdit* first, QDateEdit* last, QObject* owner);

class FetchRunUi : public QObject, public FetchRunHost {
    Q_OBJECT
public:
    explicit FetchRunUi(MainWindow& main);
    ~FetchRunUi() override;

    // The fetch button: runs what the window's controls ask for.
    int Bt_ExecClick();
    // Runs a request made elsewhere (an unattended run's).
    int Execute(const FetchRequest& request);

    StatementFetchWindow* WebGet = nullptr;
    StoreProgressWindow* DtaCnv = nullptr;
    FetchRun Run;

    // After a stored fetch (interactive only): the preview and edit windows.
    std::function<void()> PreviewHook;
    std::function<void(int)> MaintenanceHook; // 1 drivers/flags, 2 roads

    void Message(Kind kind, const QString& text) override;
    void ProblemShown(const QString& message) override;
    void Status(const QString& text) override;
    void Busy(bool on) override;
    ConversationProgress& ConversationStarted(StatementConversation& conversation) override;
    void ConversationEnded() override;
    UsageStore::Progress StoringStarted(int rows) override;
    void StoringEnded() override;
    void NewPairsAdded() override;
    void Stored(int editAfter) override;

private:
    MainWindow& m_;
};

// Creates the fetch and registration windows and plugs the run into the
// main window.
void InstallAcquisition(MainWindow& main);
