// SPDX-License-Identifier: MIT
// The form of a fault's message, "FILE:LINE: reason" or "FILE: reason", for
// the layer, the command and the tests alike, and the one place that words
// a fault as IniError holds it.
#ifndef REPORT_H
#define REPORT_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include <direrizi/ini_file.h>

namespace direrizi {

// Writes "FILE:LINE: reason", or "FILE: reason" for a fault of no one line
// (line 0), into out: at most size bytes with the NUL, nothing when size is
// 0. Returns the length of the whole form, as snprintf does. When it does
// not fit, FILE gives way from its start, marked "...": the line and the
// reason are what the reader needs, and a path's end says more than its
// beginning. It allocates nothing, so that running out of memory can be
// told, and is inline, so that the command has it whichever form of the
// library it links: the shared one exports the C API alone.
inline std::size_t locate(char *out, std::size_t size, std::string_view file, int32_t line,
                          std::string_view reason) noexcept
{
    char digits[16]; // ":" and any int32_t
    const int written =
        line > 0 ? std::snprintf(digits, sizeof digits, ":%ld", static_cast<long>(line)) : 0;
    const std::string_view number(digits, written > 0 ? static_cast<std::size_t>(written) : 0);
    constexpr std::string_view kGap = ": ";
    const std::size_t tail = number.size() + kGap.size() + reason.size();
    const std::size_t whole = file.size() + tail;
    if (size == 0)
        return whole;
    std::size_t room = size - 1; // what is kept of the tail, then of FILE
    const std::size_t tailKept = std::min(tail, room);
    room -= tailKept;
    if (file.size() > room) {
        constexpr std::string_view kCut = "...";
        const std::size_t cut = std::min(room, kCut.size());
        out = std::copy_n(kCut.data(), cut, out);
        file.remove_prefix(file.size() - (room - cut));
    }
    out = std::copy_n(file.data(), file.size(), out);
    std::size_t left = tailKept;
    for (const std::string_view piece : {number, kGap, reason}) {
        const std::size_t n = std::min(left, piece.size());
        out = std::copy_n(piece.data(), n, out);
        left -= n;
    }
    *out = '\0';
    return whole;
}

// The whole form, whatever its length.
inline std::string located(std::string_view file, int32_t line, std::string_view reason)
{
    std::string form(locate(nullptr, 0, file, line, reason), '\0');
    (void)locate(form.data(), form.size() + 1, file, line, reason);
    return form;
}

// Fills error, when it is not NULL, with line (0 for none), osError and
// reason, and the message naming the file in the form above; returns
// status.
IniStatus report(IniError *error, IniStatus status, const char *name, int32_t line,
                 const char *reason, int osError = 0);

} // namespace direrizi

#endif
