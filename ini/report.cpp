// SPDX-License-Identifier: MIT
#include "report.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace direrizi {

IniStatus report(IniError *error, IniStatus status, const char *name, int32_t line,
                 const char *reason, int osError)
{
    if (error == nullptr)
        return status;
    error->line = line;
    error->osError = osError;
    (void)std::snprintf(error->reason, sizeof error->reason, "%s", reason);
    char tail[sizeof error->message];
    if (line > 0)
        (void)std::snprintf(tail, sizeof tail, ":%ld: %s", static_cast<long>(line), reason);
    else
        (void)std::snprintf(tail, sizeof tail, ": %s", reason);
    const std::size_t tailLength = std::strlen(tail);
    const std::size_t room = sizeof error->message - 1 - tailLength;
    std::size_t nameLength = std::strlen(name);
    char *out = error->message;
    if (nameLength > room) {
        constexpr std::string_view kCut = "...";
        const std::size_t cut = std::min(room, kCut.size());
        out = std::copy_n(kCut.data(), cut, out);
        name += nameLength - (room - cut);
        nameLength = room - cut;
    }
    out = std::copy_n(name, nameLength, out);
    std::copy_n(tail, tailLength + 1, out);
    return status;
}

} // namespace direrizi
