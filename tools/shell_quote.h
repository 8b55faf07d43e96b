// How list-entries shows a name that came from a file or the command line.
#ifndef LIST_ENTRIES_SHELL_QUOTE_H
#define LIST_ENTRIES_SHELL_QUOTE_H

#include <string>
#include <string_view>

namespace direrizi {

// True when name is valid UTF-8 and holds no C0 control, DEL or C1 control
// (U+0080 to U+009F): bytes that a terminal shows as text and never obeys.
// The same in every locale: the command does not guess the terminal's
// character set.
bool isPlainName(std::string_view name);

// name as `ls --quoting-style=shell-escape-always` gives it in C.UTF-8:
// always in quotes, and in a form that a POSIX shell reads back to the same
// bytes. Controls and bytes that are not UTF-8 become $'\...' escapes; a name
// whose only awkward byte is a ' is put in double quotes ("it's").
std::string shellEscapeAlways(std::string_view name);

} // namespace direrizi

#endif
