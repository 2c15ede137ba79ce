// A termination signal (SIGTERM, SIGINT, SIGHUP) is the program's to handle:
// it only marks the request, and the program ends its work in order (a
// running store finishes its transaction, nothing new starts, the settings
// are written back and the instance marker is released).
#pragma once

#include <functional>

namespace platform {

// The status of a program ended by such a signal (128 + SIGTERM).
inline constexpr int kTerminatedStatus = 143;

// Catches the signals from here on; each only marks the request. Called
// first thing in main, before any thread exists.
void CatchTerminationSignals();

// Lets the event loop hear of a signal (needs the application object): the
// handler runs on the main thread; without one the event loop ends with
// kTerminatedStatus. Catches the signals too, when that was not done yet.
// Also keeps the database client library from acting on them: at the first
// connection it sets a handler of its own that would close every connection
// and unload the engine from another thread while the program still works
// with them. Called before the first connection, once the engine's
// environment is settled (the client library is loaded here).
void QuitOnTerminationSignals();
void SetTerminationHandler(std::function<void()> handler);

// True once such a signal arrived. Set by the signal itself, so that long
// work running in nested waits sees it even before the event loop runs.
bool TerminationRequested();

// Forgets a signal that a test sent to its own process.
void ClearTerminationRequestForTesting();

// Shuts the database engine down from the calling thread, so that no exit
// handler of the program runs while the engine unloads. At the program's
// end, after every connection was closed.
void ShutDownDatabaseEngine();

}
