// Storing the rows of a fetch in the usage history USEHIST.
//
// Every vehicle, card and exit date met in the fetch is replaced as a
// whole: the stored rows of that day are deleted, remembering their drivers
// and allocation flags by exit time, and the fetched rows are inserted with
// them carried over. New vehicle and card pairs are added to ENTLIST. The
// whole fetch is one transaction: it is stored completely or not at all.
#pragma once

#include "core/fetch/FetchedUsageRow.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

struct UsageStoreOptions {
    int defaultFlag = 0;       // 1..3: new rows get FLAG1..FLAG3 "1"; 0: none
    bool driversAfresh = false; // Ck_UDdrv: drivers from the card table
    bool flagsAfresh = false;   // Ck_UDflg: the default flags
    bool inferRoads = true;     // Ck_AddRD: road and company inference
    bool operator==(const UsageStoreOptions&) const = default;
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

    // Stores the fetched rows in one transaction. `startDate`
    // (yyyymmdd, the first day of the fetch period) bounds the usage history
    // that road inference consults. Throws DbError with
    // UsageStoreFailedText() and the engine's text; nothing of the fetch is
    // then stored and nothing stored before is lost.
    UsageStoreResult store(const FetchedUsageRows& rows, const QDateTime& fetchStartTime, int startDate,
                           const UsageStoreOptions& options, const Progress& progress = {});

private:
    struct Run;
    void readColumnLengths();

    QSqlDatabase db_;
    QList<int> lengths_; // text columns of USEHIST, read once
};
