// Ends the event loop when the session asks the program to terminate
// (SIGTERM, SIGINT, SIGHUP), so that shutdown runs as after a window close:
// settings are written back and the instance marker is released.
#pragma once

namespace platform {
void QuitOnTerminationSignals();
// True once such a signal arrived. Set by the signal itself, so that long
// work running in nested waits sees it even before the event loop runs.
bool TerminationRequested();
}
