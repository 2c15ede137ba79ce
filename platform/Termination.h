// Ends the event loop when the session asks the program to terminate
// (SIGTERM, SIGINT, SIGHUP), so that shutdown runs as after a window close:
// settings are written back and the instance marker is released.
#pragma once

namespace platform {
void QuitOnTerminationSignals();
}
