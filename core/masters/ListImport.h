// The list import: a comma-separated Windows-31J file read into the card and
// vehicle list (ENTLIST), the group list (ENTGRUP) or the driver list
// (ENTDRVE), with the file's columns mapped to the table's columns. Each
// line inserts a row or updates the row with the same key. The import runs
// in one transaction: a bad line, a refused statement or the end of the
// program (a termination signal) leaves the table as it was.
#pragma once

#include "core/base/Errors.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

// A file that cannot be read or a line that cannot be taken as it stands.
class ListImportError : public TvError {
public:
    using TvError::TvError;
};

// File columns (1-based, 0 = not mapped) for the table's columns. ENTLIST
// uses card, car, group and driver; ENTGRUP and ENTDRVE use code and name.
struct ListImportMapping {
    int card = 0;
    int car = 0;
    int group = 0;
    int driver = 0;
    int code = 0;
    int name = 0;
};

struct ListImportRequest {
    QString table; // "ENTLIST", "ENTGRUP" or "ENTDRVE", in any case
    QString filePath;
    bool firstLineIsTitle = true;
    ListImportMapping mapping;
};

struct ListImportCounts {
    int added = 0;
    int updated = 0;
    int total = 0; // statements executed
    bool operator==(const ListImportCounts&) const = default;
};

class ListImport {
public:
    // INTERRUPTED tells whether the program is being ended; it is asked
    // before each line, and a yes rolls the import back.
    explicit ListImport(QSqlDatabase db, std::function<bool()> interrupted = {});

    // Imports the request's file. Lines that fail the checks (card empty or
    // over 32 bytes, vehicle outside 1..9999, code not above 0) are skipped.
    // Throws ListImportError (unreadable file, undecodable bytes, an
    // unclosed quote; the message names the line), DbError or
    // InterruptedError; nothing is kept then.
    ListImportCounts run(const ListImportRequest& request) const;

    // The first line of a file (empty for an empty file); throws
    // ListImportError when the file cannot be read.
    static QString firstLine(const QString& filePath);
    // The choices of the mapping lists for a file's first line: "(未選択)"
    // and the line's values (blanks as "_"), or "n列目" when the line is
    // data. N gets the number of values of the line.
    static QStringList mappingChoices(const QString& firstLine, bool firstLineIsData, int* n = nullptr);
    // Whether the mapping names the columns the table needs.
    static bool mappingComplete(const QString& table, const ListImportMapping& mapping);

private:
    QSqlDatabase db_;
    std::function<bool()> interrupted_;
};
