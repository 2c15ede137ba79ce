// Program start: identity from the executable's name, the data folder, the
// command line, the wait for a predecessor, the single running instance,
// the switch help and the run log.
#pragma once

#include "core/program/RunState.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

// Identity from the executable's file path.
void ResolveIdentity(RunState& s, const QString& exeFilePath);

// The data folder (before the command line is read).
void ResolveDataFolder(RunState& s);

// What must be known before anything with a side effect happens: help,
// "/AC", "/W" and "/R" (before the application starts, an unattended run
// may need a display of its own). Reads nothing but the arguments.
struct EarlySwitches {
    bool help = false;
    bool clearMarker = false;
    bool wait = false;
    bool unattended = false;
};
EarlySwitches ScanEarlySwitches(const QStringList& args);

// No display: nobody sees a window, so nothing may wait for a person (an
// "/R" without a valid period is refused instead of opening the window).
void SetHeadless(bool headless);
bool IsHeadless();

// Reads every switch into the run state. With sideEffects false nothing on
// disk changes ("/DIR" only names the folder it would move to).
void ParseCommandLine(RunState& s, const QStringList& args, bool sideEffects = true);

// The debug mode given by the executable's name.
bool DebugNameOf(const QString& exeFilePath, const QString& productCode);

// Waits while the marker named `name` exists, polling every pollMs, at most
// maxWaitMs in all. `sleep` pauses (and lets events through).
void WaitForPredecessor(const QString& name, int pollMs = 500, int maxWaitMs = 180000,
                        const std::function<void(int)>& sleep = {});

// The single running instance.
enum class InstanceClaim { Claimed, Duplicate, AddFailed };
InstanceClaim ClaimSingleInstance(const QString& name, bool clearMarker);
QString InstanceMessage(InstanceClaim c);
void ReleaseSingleInstance(RunState& s);

// The start-up refusal when the named converter cannot write the program's
// files (missing, or writing other bytes than Windows-31J for ①, ～, №, ｱ),
// else the empty text. Without it every Japanese character of every file
// would silently become "?".
QString TextCodecFault(const QByteArray& codecName = QByteArrayLiteral("windows-31j"));

// A message on standard error, one line per line of the message; for what
// must be said where no file can take it.
void WriteStandardError(const QString& message);

// The switch help text.
QString SwitchHelpText(const QString& siteAddress);

// The run-log line for a message at a time, and the writer. A log that
// cannot be written falls back to standard error; it never throws.
QString ExecLogLine(const QDateTime& when, const QString& message);
QString ExecLogPath(const QString& logFolder, const QDate& day);
void WriteExecLogTo(const QString& logFolder, const QString& message);

// The log folder of the configuration ("LOG" of "CONFIG"), default the data folder.
QString ConfiguredLogFolder(const QString& dataFolder);

// Validation of a "/DR" date: 8 digits forming a real date.
bool IsYmdText(const QString& s);
