// What one fetch is asked to do, as a plain value: read once from the main
// window's controls, or built from the switches and the settings of an
// unattended run. Both give the same value for the same wishes, and the
// fetch run works on nothing else.
#pragma once

#include "core/fetch/ServiceLogin.h"
#include "core/fetch/UsageStore.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

class RunState;

// The statement service's address until the settings name another.
extern const char* const kDefaultServiceUrl;

// The from and to bound of one range; empty means open.
struct FetchBounds {
    QString from, to;
    bool isEmpty() const { return from.isEmpty() && to.isEmpty(); }
    bool operator==(const FetchBounds&) const = default;
};

struct FetchRequest {
    QDate first, last;              // the period
    QString loginId;                // one login's code; empty: every login
    // Vehicle and card bounds trimmed, group and driver bounds as codes,
    // note bounds as typed (a single blank is a bound too).
    FetchBounds car, card, group, driver, note;
    QString vehicleNo;              // the vehicle number asked of the service
    bool exactCardGiven = false;    // "/CE" named a car and card
    QString topUrl;
    QString saveFolder;             // the CSV folder of the settings
    bool hyphenCar = true;          // hyphens in vehicle numbers of the CSV
    bool hyphenCard = true;         // hyphens in card numbers of the CSV
    bool extendedLayout = false;    // the extended CSV layout
    bool pdfWanted = false;         // certificates asked for: tab shown and ticked
    QString pdfFolder;              // their folder, when asked for
    int editAfter = 0;              // after a fetch: 0 none, 1 drivers and allocation, 2 roads
    UsageStoreOptions store;

    bool anyBound() const
    {
        return !(car.isEmpty() && card.isEmpty() && group.isEmpty() && driver.isEmpty() && note.isEmpty());
    }
    bool operator==(const FetchRequest&) const = default;
};

// The settings of section CONFIG that a fetch uses, as the settings panels
// load them. `pdfTab`: the certificate tab is shown, so its settings count.
struct FetchSettings {
    QString topUrl;
    QString saveFolder;
    bool hyphenCar = true, hyphenCard = true;
    bool extendedLayout = false;
    int editAfter = 0;
    UsageStoreOptions store;
    bool pdfGet = false;
    QString pdfFolder;              // read only when pdfGet
};
FetchSettings ReadFetchSettings(const QString& dataFolder, bool pdfTab);

// The period pickers' rule: no day after today and the first never after
// the last. After the first day changed, the last follows, and the other
// way round.
void FirstDayChanged(QDate& first, QDate& last, const QDate& today);
void LastDayChanged(QDate& first, QDate& last, const QDate& today);
// The period the main window opens with.
void DefaultPeriod(QDate& first, QDate& last, const QDate& today);

// The range lists whose typed text becomes a code.
enum class FetchRangeList { Login, Group, Driver };
// The code of a typed text in a range list (the list's entry of exactly
// that text, else the text's own code).
using RangeCodeOf = std::function<QString(FetchRangeList, const QString& text)>;

// The request of an unattended run: the switches of `s` over the settings
// of its data folder. Throws ConversionError for a "/DR" day that is no date.
FetchRequest FetchRequestFromSwitches(const RunState& s, const QDate& today, const RangeCodeOf& codeOf);

// The first problem that stops a run before anything is fetched, or empty.
QString FetchRequestProblem(const FetchRequest& r, const QSqlDatabase& db);

// The logins a request fetches with: the one chosen, or all in the order
// they were added.
QList<ServiceLogin> FetchLogins(const QSqlDatabase& db, const QString& loginId);
// The cards the bounds select: empty without bounds, the single "dummy"
// when bounds match no card.
QStringList FetchCardFilter(const QSqlDatabase& db, const FetchRequest& r);

// The fetch CSV path of a run (the file's folder must exist).
QString FetchCsvPath(const QString& folder, const QString& exeFilePath, bool unattended, const QString& nameMode,
                     const QDate& first, const QDate& last, const QDate& today);
