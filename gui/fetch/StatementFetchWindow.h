// The fetch window: signs in to the statement service with each login in a
// hidden browser, walks its pages and collects the statement rows.
#pragma once

#include "core/fetch/BrowserPort.h"
#include "core/fetch/PageParser.h"

#include <QDate>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QToolButton;

// One login of the statement service, carried as a record so that a
// password holding a blank, comma or quote reaches the service unchanged.
struct ServiceLogin {
    QString userId;
    QString password;
    QString note;
};

// What became of one login.
struct LoginOutcome {
    QString userId;
    bool ok = false;
    QString reason;   // why it failed, for the result message and the run log
    int rows = 0;
};

// The inputs of one fetch, taken from the main window.
struct FetchRequest {
    QString topUrl;                  // Ed_URL
    QList<ServiceLogin> logins;      // Lx_ID
    QStringList cardFilter;          // Lx_ID2
    QString cardFrom, cardTo;        // Cb_ETC1, Cb_ETC2 texts
    QString vehicleNo;               // Ed_CAROn
    QDate date1, date2;              // Dt_Date1, Dt_Date2
    int pageStepPause = 150;         // PageStepPause
    bool debugMode = false;
    QString dataFolder;
};

class StatementFetchWindow : public QWidget {
    Q_OBJECT
public:
    explicit StatementFetchWindow(QWidget* parent = nullptr);
    ~StatementFetchWindow() override;

    // Runs the conversation to its end. The rows land in `rows`, sorted.
    void Execute(const FetchRequest& request, QStringList& rows);
    void RunFetch();
    bool WaitReady();
    bool RunScript(const QString& code, bool wait);

    // Controls.
    QLabel* Lb_MSG1 = nullptr;
    QLabel* Lb_MSG2 = nullptr;
    QProgressBar* Gauge1 = nullptr;
    QToolButton* Bt_Cancel = nullptr;

    // Fields.
    std::unique_ptr<BrowserPort> Browser;
    bool TopPageReached = false;
    int RunStatus = 0;          // 1 running, 2 cancel requested
    QString LoginUrl;
    int PageTimeout = 120000;   // one wait for a page
    int PollStep = 120;         // between two looks at the browser
    int ScriptStartTimeout = 10000; // a script that opens no page gives up after this
    int LogoutPause = 1000;     // each of the pauses around a logout
    int MaxPagesPerCollection = 1000;
    PageParseState Parse;       // page text, link map, card map, page rows

    // The outcome of each login of the last run, and whether it was cancelled.
    QList<LoginOutcome> Outcomes;
    bool Cancelled() const { return cancelled_; }

    // Tests put a scripted browser and instant pauses in place.
    std::function<std::unique_ptr<BrowserPort>()> BrowserFactory;
    std::function<void(int)> Pause;

    void Bt_CancelClick();

    // The login line of the window for a user and a period.
    static QString LoginLine(const QString& userId, const QDate& d1, const QDate& d2);

private:
    void DocumentComplete();
    void ParseQueued();
    void ParsePending();
    void RunLogin(const ServiceLogin& login);
    bool CancelRequested();
    void Wait(int ms);
    void SetStatus(const QString& text);
    void SaveDebugText(const QString& fileName, const QStringList& lines);
    // Collects the rows of the current page and of every next page.
    bool CollectPages(QStringList& loginRows, QString* failure);
    QString LinkXDefault() const;

    const FetchRequest* req_ = nullptr;
    QStringList* rows_ = nullptr;
    bool cardFilterGiven_ = false;
    QString vehicleNo_;
    QStringList cardCheckFlag_;
    bool parsing_ = false;
    bool parsePending_ = false;
    bool pageFailed_ = false;   // the last page opened by a script failed to load
    int parsedCount_ = 0;
    bool cancelled_ = false;
};
