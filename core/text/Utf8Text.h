// The one short spelling of a UTF-8 text (a source literal or a const char*
// naming one) as QString, for files full of Japanese messages.
#pragma once

#include <QString>

inline QString T(const char* utf8) { return QString::fromUtf8(utf8); }
