// Message boxes and printers for a program with windows.
#pragma once

namespace platform {

// Puts message boxes and the printing system's printers in place of the
// headless defaults (standard error, no printers), and loads Qt's own
// Japanese texts. Call once, after the application object is made.
void UseDesktopServices();

} // namespace platform
