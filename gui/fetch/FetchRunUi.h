// The fetch run behind the main window's fetch button: runs a request and
// shows the run through the fetch and registration windows, message boxes
// and the busy cursor; what the main window and the windows after a fetch
// do about it goes through the hooks.
#pragma once

#include "core/fetch/FetchRun.h"

#include <QObject>
#include <functional>

class ProgramContext;
class QWidget;
class StatementFetchWindow;
class StoreProgressWindow;

class FetchRunUi : public QObject, public FetchRunHost {
    Q_OBJECT
public:
    // OVER: the main window, owner of the run's windows, which show over it.
    FetchRunUi(ProgramContext& context, QWidget& over);
    ~FetchRunUi() override;

    // Runs a request (the fetch button's or an unattended run's); 0 on
    // success.
    int Execute(const FetchRequest& request);
    // Asks the running fetch to stop at its next step.
    void Cancel();

    StatementFetchWindow* WebGet = nullptr;
    StoreProgressWindow* DtaCnv = nullptr;
    FetchRun Run;

    // The main window's side: the status text, the page and control of a
    // problem brought to the front, the card lists after new cards.
    std::function<void(const QString&)> StatusHook;
    std::function<void(const QString&)> ProblemHook;
    std::function<void()> NewPairsHook;
    // After a stored fetch: the preview and edit windows.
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
    ProgramContext& context_;
    QWidget& over_;
};
