// The report engine's refusals. The message is for the user.
#pragma once

#include "core/base/Errors.h"

namespace reports {

class ReportError : public TvError {
public:
    using TvError::TvError;
};

} // namespace reports
