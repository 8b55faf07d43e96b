// SPDX-License-Identifier: MIT
#include "layer_words.h"

#include <cstring>

#include "reasons.h"

namespace direrizi {

namespace {

constexpr const char kOption[] = "--dialect=python";

} // namespace

std::string commandReason(const char *reason)
{
    // The hint ends the reason, with the dialect as the library names it.
    const std::size_t length = std::strlen(reason);
    const std::size_t named = std::strlen(reasons::kPythonDialect);
    if (length < named || std::strcmp(reason + length - named, reasons::kPythonDialect) != 0)
        return reason;
    return std::string(reason, length - named) + kOption;
}

std::string commandWarning(const char *note)
{
    return std::string(note) + "; read with " + kOption;
}

} // namespace direrizi
