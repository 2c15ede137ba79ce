// Files named by the program are looked up without regard to letter case,
// so a name written in another case still finds its file.
#pragma once

#include <QString>

// The path of the file `name` in `folder`; an exact match wins, else the first
// name (in sorted order) that differs only in letter case. Empty when there
// is none.
QString FindFileIgnoringCase(const QString& folder, const QString& name);
