#pragma once

// The program's version as shown in its caption.
inline constexpr const char* kProgramVersion = "v13.23";
