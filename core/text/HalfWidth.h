// Full-width (zenkaku) characters made half-width (hankaku).
#pragma once

#include <QString>

// Full-width letters, digits, symbols and dashes made half-width.
QString ZenToHan(const QString& s);
