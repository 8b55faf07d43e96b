// SPDX-License-Identifier: MIT
// How list-entries shows a name that came from a file or the command line.
#ifndef LIST_ENTRIES_SHELL_QUOTE_H
#define LIST_ENTRIES_SHELL_QUOTE_H

#include <cstddef>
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

// A text quoted as shellQuote quotes it whole, when it comes in pieces, so
// that no copy of it, quoted or not, is ever held: whether it needs quotes
// and which depends on all of it, so it is read twice. First every piece
// in order goes to scan; then start, every piece again to quote, and end,
// each adding to out what comes of it. The pieces may be cut anywhere,
// inside a character too, and cover the text of `length` bytes exactly.
class PieceQuoter {
public:
    PieceQuoter(std::size_t length, Quoting how);

    void scan(std::string_view piece);
    void start(std::string &out);
    void quote(std::string_view piece, std::string &out);
    void end(std::string &out);

private:
    enum class Form { Bare, DoubleQuotes, Escapes };

    // The characters of the pieces one by one, each whole, though pieces
    // cut through them: the first bytes of one that a piece ends with wait
    // in pending_ for the rest.
    template <class Act> void walk(std::string_view piece, Act act);
    template <class Act> std::size_t walkSpan(std::string_view text, std::size_t limit, bool ends,
                                              Act act);
    void rewind();

    std::size_t length_;
    bool colonSpecial_;
    bool utf8_;
    std::size_t at_ = 0; // the bytes of the characters walked so far
    std::string pending_;
    // What scan finds: whether any character needs quotes, holds a ', or
    // reads otherwise in double quotes.
    bool needsQuotes_;
    bool singleQuote_ = false;
    bool doubleQuotesFit_ = true;
    Form form_ = Form::Bare;
    bool inEscapes_ = false;
};

} // namespace direrizi

#endif
