// The database engine check at start-up: finds an engine, makes the database
// from the blank one on first use, connects, starts a stopped server, refuses
// outdated engine versions with written instructions, and installs the
// embedded engine beside the program when there is none.
#pragma once

#include "core/program/RunState.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

enum class DbCheckKind {
    Connected,       // the start-up goes on
    ProgramEnd,      // the user was sent to the upgrade instructions
    EngineMissing,   // no engine: install the embedded one
    DatabaseMissing, // no database file and no blank one
    ConnectFailed,   // the connection was refused
};

struct DbCheckResult {
    DbCheckKind kind = DbCheckKind::Connected;
    QString text;    // the message shown or logged; empty when connected
};

// Names of the files beside the program.
QString DatabaseFileName(const QString& productCode);   // TOLVEXDT.FDB
QString BlankDatabaseFileName(const QString& productCode); // TOLVEXDT_BLANK.FDB
extern const char* const kEmbeddedArchiveName;
extern const char* const kUninstallFileName;
extern const char* const kUpgradeInstructionsFileName;
// The folder a private engine is unpacked into, beside the executable.
QString PrivateEngineFolder(const QString& exeFolder);
// Points the client library at a private engine when one is installed;
// must run before the first connection.
void UsePrivateEngineIfInstalled(const QString& exeFolder);

QString EngineMissingText(const QString& siteAddress);
QString UpgradeQuestionText(const QString& displayName, const QString& version, bool serviceRuns);
QStringList UpgradeInstructionLines(const QString& exeFolder, bool serviceRuns);
// "2.1.7.18553" → "2.1"; a first part longer than 3 characters stays whole.
QString CutEngineVersion(const QString& version);

class DatabaseCheck {
public:
    DatabaseCheck(RunState& state, QString connectionName);

    // The check; on success `db` is open.
    DbCheckResult run();

    QSqlDatabase db;
    QString databaseLabel;          // "Database = <path>" for a local file
    int servicePauseMs = 1000;      // after starting a service, twice
    int serviceStartTimeoutMs = 60000;

private:
    void debugFb(const QString& key, const QString& value);
    bool connect(QString* error);
    QString runningService();

    RunState& state_;
    QString connection_;
    QString database_;
};

// Unpacks the embedded engine beside the program. True when the program is
// to restart; on false `message` may hold a message that ends the program.
bool InstallEmbeddedFirebird(const RunState& state, QString* message, bool* programEnds);

// What the start-up does with the check's result. Returns true when the
// start-up may go on; otherwise the program ends (after a restart when the
// embedded engine was installed).
bool HandleDatabaseCheck(RunState& state, const DbCheckResult& result);
