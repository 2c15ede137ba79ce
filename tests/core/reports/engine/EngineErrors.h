// The message of the report error an action raises, "(none)" when it raises
// none.
#pragma once

#include "core/reports/engine/ReportError.h"

#include <QString>
#include <functional>

inline QString ReportErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const reports::ReportError& e) {
        return e.message();
    }
    return QStringLiteral("(none)");
}
