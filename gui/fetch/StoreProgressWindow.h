// Storing the rows of a fetch in the usage history USEHIST: the data
// registration window StoreProgressWindow and the plain UsageStore behind it.
//
// Every vehicle, card and exit date met in the fetch is replaced as a
// whole: the stored rows of that day are deleted, remembering their drivers
// and allocation flags by exit time, and the fetched rows are inserted with
// them carried over. New vehicle and card pairs are added to ENTLIST. The
// whole fetch is one transaction: it is stored completely or not at all.
#pragma once

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QLabel;
class QProgressBar;
class MainWindowUi;
class MainWindow;

struct UsageStoreOptions {
    int defaultFlag = 0;       // 1..3: new rows get FLAG1..FLAG3 "1"; 0: none
    bool driversAfresh = false; // Ck_UDdrv: drivers from the card table
    bool flagsAfresh = false;   // Ck_UDflg: the default flags
    bool inferRoads = true;     // Ck_AddRD: road and company inference
};

struct UsagePair {
    int carNo = 0;
    QString card;
    bool operator==(const UsagePair& o) const { return carNo == o.carNo && card == o.card; }
};

struct UsageStoreResult {
    int stored = 0;             // rows inserted
    QList<UsagePair> newPairs;  // ENTLIST rows added
    QDateTime fetchTime;        // the GDATTIM of every stored row
};

// The fetch start time as stored: whole seconds, so that selecting the
// rows of the last fetch by it (as a timestamp or as text to the second)
// finds them.
QDateTime WholeSeconds(const QDateTime& t);

// Five flag characters: blanks, with "1" at position 1..3 for the choice.
QString DefaultFlagsText(int defaultFlag);

// The message of a failed storing; the engine's text follows after a CR.
QString UsageStoreFailedText();

class UsageStore {
public:
    // Called for every row stored: the running count, the row's vehicle
    // text and its exit date (yyyymmdd).
    using Progress = std::function<void(int counter, const QString& vehicleText, int udate)>;

    explicit UsageStore(QSqlDatabase db);

    // Stores the FetchedUsageRow texts in one transaction. StartDate
    // (yyyymmdd, the first day of the fetch period) bounds the usage history
    // that road inference consults. Throws DbError with
    // UsageStoreFailedText() and the engine's text; nothing of the fetch is
    // then stored and nothing stored before is lost.
    UsageStoreResult Store(const QStringList& rows, const QDateTime& fetchStartTime, int startDate,
                           const UsageStoreOptions& options, const Progress& progress = {});

private:
    struct Run;
    void readColumnLengths();

    QSqlDatabase db_;
    QList<int> lengths_; // text columns of USEHIST, read once
};

class StoreProgressWindow : public QWidget {
    Q_OBJECT
public:
    explicit StoreProgressWindow(QWidget* parent = nullptr);
    ~StoreProgressWindow() override;

    QLabel* Lb_MSG1 = nullptr;        // current vehicle and date
    QLabel* Lb_MSG2 = nullptr;        // counter
    QProgressBar* ProgressBar1 = nullptr;

    // Set at the end of a storing that succeeded.
    bool FetchDoneEvent = false;

    // Run after a storing that added ENTLIST rows: the main window
    // refreshes Tbl_ENTLIST and reloads the vehicle and card range lists.
    // When unset, the reload buttons Bt_ReLoadCAR and Bt_ReLoadETC are run.
    std::function<void()> NewPairsAdded;

    // Stores the main window's FetchedRows with its options, showing the
    // progress. FetchStartTime is set to the whole-second time that the rows
    // carry. The caller has set ProgressBar1's maximum and hides the window
    // afterwards. Throws DbError.
    UsageStoreResult ImportFetchedRows(MainWindow& main);
    // The same with the inputs given (no main window needed); NewPairsAdded
    // runs when it is set.
    UsageStoreResult ImportFetchedRows(QSqlDatabase db, const QStringList& rows,
                                       const QDateTime& fetchStartTime, int startDate,
                                       const UsageStoreOptions& options);

    // The storing options from the main window's controls.
    static UsageStoreOptions OptionsFrom(const MainWindowUi& main);

signals:
    void FetchDone();

private:
    void FormCreate();
    UsageStoreResult runStore(QSqlDatabase db, const QStringList& rows, const QDateTime& fetchStartTime,
                              int startDate, const UsageStoreOptions& options);
    void showProgress(int counter, const QString& vehicleText, int udate);
};
