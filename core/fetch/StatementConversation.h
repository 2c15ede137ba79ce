// The conversation with the statement service: signs in with each login in
// a hidden browser, walks the statement pages and collects the rows. It
// shows nothing itself; a progress window follows it through
// ConversationProgress and asks it to stop through Abort().
#pragma once

#include "core/fetch/BrowserPort.h"
#include "core/fetch/FetchRequest.h"
#include "core/fetch/PageParser.h"

#include <QDate>
#include <QStringList>
#include <functional>
#include <memory>

// What became of one login.
struct LoginOutcome {
    QString userId;
    bool ok = false;
    QString reason;   // why it failed, for the result message and the run log
    int rows = 0;
};

// The inputs of one conversation.
struct ConversationRequest {
    QString topUrl;
    QList<ServiceLogin> logins;
    QStringList cardFilter;          // empty: every card
    QString cardFrom, cardTo;        // the card bounds asked for
    QString vehicleNo;
    QDate date1, date2;
    int pageStepPause = 150;
    bool debugMode = false;
    QString dataFolder;
    int gaugeMaximum = 100;          // the gauge's range until the first login
};

// What the conversation tells its progress window.
class ConversationProgress {
public:
    virtual ~ConversationProgress() = default;
    // The login and period under way ("" to clear).
    virtual void ShowLogin(const QString& line) = 0;
    // The step under way ("" to clear).
    virtual void ShowStep(const QString& text) = 0;
    virtual void ShowGauge(int value, int maximum) = 0;
    // A message for the user (the warning of an abort).
    virtual void Warn(const QString& text) = 0;
};

class StatementConversation {
public:
    StatementConversation();
    ~StatementConversation();

    // Runs the conversation to its end. The rows land in `rows`, sorted.
    void Execute(const ConversationRequest& request, FetchedUsageRows& rows, ConversationProgress& progress);
    // Asks a running conversation to stop after the step under way.
    void Abort() { RunStatus = Status::AbortRequested; }

    // Fields.
    std::unique_ptr<BrowserPort> Browser;
    bool TopPageReached = false;
    enum class Status { Idle, Running, AbortRequested };
    Status RunStatus = Status::Idle;
    QString LoginUrl;
    int PageTimeout = 120000;   // one wait for a page
    int PollStep = 120;         // between two looks at the browser
    int ScriptStartTimeout = 10000; // a script that opens no page gives up after this
    int LogoutPause = 1000;     // each of the pauses around a logout
    int MaxPagesPerCollection = 1000;
    PageParseState Parse;       // page text, link map, card map, page rows

    // The outcome of each login of the last run, and whether it was aborted
    // by the user or interrupted by the session (a termination signal).
    QList<LoginOutcome> Outcomes;
    bool Cancelled() const { return cancelled_; }
    bool Interrupted() const { return interrupted_; }

    // Tests put a scripted browser and instant pauses in place.
    std::function<std::unique_ptr<BrowserPort>()> BrowserFactory;
    std::function<void(int)> Pause;
    // Whether the program is being ended; tests put their own in place.
    std::function<bool()> TerminationRequested;

    // The login line for a user and a period.
    static QString LoginLine(const QString& userId, const QDate& d1, const QDate& d2);

private:
    void RunFetch();
    bool WaitReady();
    bool RunScript(const QString& code, bool wait);
    void DocumentComplete();
    void ParseQueued();
    void ParsePending();
    void RunLogin(const ServiceLogin& login);
    // The page steps of one login, in order; false ends the login (the
    // step has told its outcome).
    bool OpenTopPage();
    bool SignIn();
    bool OpenCriteria();
    bool SetCriteria();
    bool SaveCriteria();
    bool ResetCards();
    bool FillSearchForm();
    bool SearchAndCollect();
    bool WalkMonths(QString* failure);
    void LogOut();
    bool Fail(const QString& reason);
    bool StopsHere();
    void SaveDebugBody(const QString& prefix);
    bool CancelRequested();
    bool InterruptRequested();
    void Wait(int ms);
    void SetStatus(const QString& text);
    void SetGauge(int value);
    void SetGaugeRange(int maximum);
    void SaveDebugText(const QString& fileName, const QStringList& lines);
    // Collects the rows of the current page and of every next page.
    bool CollectPages(FetchedUsageRows& loginRows, QString* failure);
    QString LinkXDefault() const;

    const ConversationRequest* req_ = nullptr;
    FetchedUsageRows* rows_ = nullptr;
    ConversationProgress* progress_ = nullptr;
    int gaugeValue_ = 0;
    int gaugeMaximum_ = 100;
    bool cardFilterGiven_ = false;
    QString vehicleNo_;
    QStringList cardCheckFlag_;
    LoginOutcome login_;            // the login under way
    QString password_;
    FetchedUsageRows loginRows_;
    bool parsing_ = false;
    bool parsePending_ = false;
    bool pageFailed_ = false;   // the last page opened by a script failed to load
    int parsedCount_ = 0;
    bool cancelled_ = false;
    bool interrupted_ = false;
};
