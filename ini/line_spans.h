// SPDX-License-Identifier: MIT
// Each line of a text with the places of its parts, by the same rules as an
// open reads it (line_rules.h): for a reader that needs more than the
// records, such as one that edits a file and keeps every byte it does not
// edit. An open never comes here, and pays nothing for it.
#ifndef LINE_SPANS_H
#define LINE_SPANS_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "read_options.h"

namespace direrizi {

enum class LineKind : uint8_t {
    Blank,        // nothing but blanks
    Comment,      // from its first non-blank byte, ';' or '#'
    Section,      // a section line
    Entry,        // an entry, with or without a value
    Continuation, // python: its text goes on with the value of the entry before
    Bad,          // breaks the format: skipped, or the end of the read
};

// One line, its places offsets into the text. A place that the line has
// not is kNone.
struct LineSpan {
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    LineKind kind = LineKind::Blank;
    int32_t number = 0;         // from 1
    std::size_t begin = 0;      // the line's text, without its line end
    std::size_t end = 0;
    std::size_t next = 0;       // past its line end (LF or CRLF), or end at the text's end
    std::size_t name = kNone;   // a section's or an entry's name, as kept
    std::size_t nameLength = 0;
    std::size_t separator = kNone; // an entry's, or kNone for a bare name
    std::size_t value = kNone;     // an entry's value or a continuation's text,
    std::size_t valueEnd = kNone;  // trimmed
    std::size_t comment = kNone;   // a comment line's, or one after a section's ']'
    std::string reason;            // a bad line's
};

// Reads the length bytes at text, UTF-8 (a UTF-8 mark at its start skipped,
// not reported), as options read it, and hands each line to each, which
// returns false to stop. A bad line is handed on and reading goes on, as
// INI_SKIP_BAD_LINES would, but for a NUL byte, which ends the read with
// that line handed on as bad. True when every line was read.
bool readSpans(const char *text, std::size_t length, const ReadOptions &options,
               const std::function<bool(const LineSpan &)> &each);

} // namespace direrizi

#endif
