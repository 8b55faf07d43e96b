// SPDX-License-Identifier: MIT
// How list-entries shows a name that came from a file or the command line.
#ifndef LIST_ENTRIES_SHELL_QUOTE_H
#define LIST_ENTRIES_SHELL_QUOTE_H

#include <string>
#include <string_view>

namespace direrizi {

enum class Quoting {
    // As `ls --quoting-style=shell-escape` shows a file of that name: as it
    // is when a POSIX shell reads it as itself, else as Always gives it.
    IfNeeded,
    // The same, and a ':' needs quotes too: a path that begins a message,
    // "PATH: reason" or "PATH:LINE: reason", as coreutils' quotef gives it.
    IfNeededBeforeColon,
    // As `ls --quoting-style=shell-escape-always` shows it (coreutils'
    // quoteaf): always in quotes, in a form that a shell reads back to the
    // same bytes. What the locale cannot print becomes $'\...' escapes; a
    // name whose only awkward byte is a ' goes in double quotes ("it's").
    Always,
};

// name quoted as how says, in the locale of LC_CTYPE: in a UTF-8 locale
// mbrtowc and iswprint decide what is printable, as they do for ls; in any
// other (C and POSIX included) only printable ASCII is. The result never
// holds a byte that a terminal obeys, and two different names never give
// the same result.
std::string shellQuote(std::string_view name, Quoting how);

} // namespace direrizi

#endif
