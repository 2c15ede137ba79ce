// Message boxes and printers for a program with windows.
#pragma once

namespace platform {

// Puts message boxes and the printing system's printers in place of the
// headless defaults (standard error, no printers). Call once at start.
void UseDesktopServices();

} // namespace platform
