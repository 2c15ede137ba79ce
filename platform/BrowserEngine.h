// What the embedded browser engine needs before the application object is
// made: no sandbox when running as root (it refuses to start otherwise), no
// GPU and no background traffic of its own.
#pragma once

namespace platform {
void PrepareBrowserEngine();
}
