// The range lists of the windows (the from/to combos and the road-master
// tab's filters), built in one place: an entry is the code, right-aligned
// to the widest code where the master's codes are numbers, then a blank and
// the name where the master has names. What differs between windows is the
// form: the entries before the rows, whether a blank row is listed, and what
// stands between code and name.
#pragma once

#include <QChar>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The masters a range list is made of.
enum class RangeList {
    UID, // service logins: user ID and note
    CAR, // vehicle numbers, padded
    ETC, // card numbers
    GRP, // groups: code, padded, and name
    DRV, // drivers: code, padded, and name
    NOT, // notes
    COP, // road companies: code and name
    ROD, // roads: code and name
};

// One entry of a range list: the text shown and the code it stands for
// (empty for the entries before the rows).
struct RangeEntry {
    QString text;
    QString code;
    bool operator==(const RangeEntry&) const = default;
};

struct RangeListForm {
    QStringList leading;        // the entries before the rows
    bool keepBlankRows = false; // a row whose entry trims to nothing is listed too
    QChar separator = QLatin1Char(' '); // between a code and its name
};
// The main window and the edit windows: a single blank (no bound), then the
// rows that show anything.
extern const RangeListForm kSelectionRanges;
// The report windows: an empty entry, then every row.
extern const RangeListForm kReportRanges;
// The road-master tab's filters: an empty entry, "(不明分)" (rows without
// a company or road), then "code=name" for every row.
extern const RangeListForm kMasterFilters;

// The entries of a list, the leading ones first. Throws DbError.
QList<RangeEntry> RangeListEntries(const QSqlDatabase& db, RangeList which, const RangeListForm& form);
// Only the texts.
QStringList RangeListTexts(const QSqlDatabase& db, RangeList which, const RangeListForm& form);
