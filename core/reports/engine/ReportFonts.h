// The faces the report designs name are not on this system: each is mapped
// to a Noto CJK face with Japanese glyphs, so that a report never falls back
// to a face without them. Called once at start-up (and by tests).
#pragma once

namespace reports {

void InstallReportFontSubstitutes();

} // namespace reports
