// SPDX-License-Identifier: MIT
#include "report.h"

namespace direrizi {

// Hands status back whether or not error is null; the message is built from the whole reason, even
// where error->reason cuts it short.
IniStatus report(IniError *error, IniStatus status, const char *name, int32_t line,
                 const char *reason, int osError)
{
    if (error == nullptr)
        return status;
    error->line = line;
    error->osError = osError;
    (void)std::snprintf(error->reason, sizeof error->reason, "%s", reason);
    (void)locate(error->message, sizeof error->message, name, line, reason);
    return status;
}

} // namespace direrizi
