// SPDX-License-Identifier: MIT
#include "reasons.h"

#include <cstdio>

#include <direrizi/ini_file.h>

namespace direrizi {
namespace reasons {

std::string nameTooLong(const char *what, std::size_t length)
{
    return std::string(what) + " name is " + std::to_string(length) + " bytes long, more than " +
           std::to_string(INI_NAME_MAX);
}

std::string tooManyRecords()
{
    return "more than the " + std::to_string(INI_COUNT_MAX) +
           " entries and sections that an INI file may have";
}

std::string inputTooLong()
{
    return "longer than the " + std::to_string(INI_SIZE_MAX) + " bytes that an INI file may have";
}

namespace {

// Hexadecimal shows which bits are set: flags of 5 give "0x5", bits 0 and 2.
std::string hex(unsigned flags)
{
    // A 32-bit unsigned needs at most 11 bytes here, "0x", eight digits and the NUL, so the text
    // is never cut short.
    char text[16];
    (void)std::snprintf(text, sizeof text, "0x%x", flags);
    return text;
}

} // namespace

std::string unknownFlags(unsigned flags)
{
    // The number printed is whatever the caller passes, with no masking here, so known flags left
    // in it show up too.
    return "options hold flags this library does not know: " + hex(flags);
}

std::string twoDialects(unsigned flags)
{
    return "options name more than one dialect: " + hex(flags);
}

} // namespace reasons
} // namespace direrizi
