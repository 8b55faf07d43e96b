// SPDX-License-Identifier: MIT
#include "shell_quote.h"

#include <cstddef>
#include <cstring>
#include <cwchar>
#include <cwctype>

#include <langinfo.h>

namespace direrizi {

namespace {

// What one character of a name asks of its quoting.
enum class Kind {
    Plain,   // stands as it is, quoted or not
    Special, // a shell reads it otherwise unless quoted
    Quote,   // a '
    Escape,  // the locale cannot print it: each of its bytes is escaped
};

struct Character {
    std::size_t length; // in bytes, at least 1
    Kind kind;
    // Reads as itself inside double quotes too, as ls counts it when it
    // weighs "it's" against 'it'\''s'.
    bool fitsDoubleQuotes;
};

// An ASCII character by where it stands: first in the name, the name's only
// character, or neither. The sets are those of coreutils' quotearg.
Character asciiCharacter(char c, bool first, bool alone, bool colonSpecial)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return {1, Kind::Plain, true};
    switch (c) {
    case ':':
        return {1, colonSpecial ? Kind::Special : Kind::Plain, true};
    case '%': case '+': case ',': case '-': case '.': case '/': case ']': case '_': case '@':
        return {1, Kind::Plain, true};
    case '{': case '}':
        return {1, alone ? Kind::Special : Kind::Plain, alone};
    case '#': case '~':
        return {1, first ? Kind::Special : Kind::Plain, first};
    case ' ':
        return {1, Kind::Special, true};
    case '\'':
        return {1, Kind::Quote, true};
    case '!': case '"': case '$': case '&': case '(': case ')': case '*': case ';': case '<':
    case '=': case '>': case '?': case '[': case '\\': case '^': case '`': case '|':
        return {1, Kind::Special, false};
    default: // a control or DEL
        return {1, Kind::Escape, false};
    }
}

// The character at the start of s (not empty). Bytes from 0x80 on are
// printable only as part of a character that a UTF-8 locale can print.
Character nextCharacter(std::string_view s, bool first, bool alone, bool colonSpecial,
                        bool utf8)
{
    const auto lead = static_cast<unsigned char>(s[0]);
    if (lead < 0x80)
        return asciiCharacter(s[0], first, alone, colonSpecial);
    if (!utf8)
        return {1, Kind::Escape, false};
    std::mbstate_t state{};
    wchar_t w = 0;
    const std::size_t length = std::mbrtowc(&w, s.data(), s.size(), &state);
    // Not UTF-8, or cut short: this byte is escaped, and the next is read
    // afresh, as ls reads it.
    if (length == static_cast<std::size_t>(-1) || length == static_cast<std::size_t>(-2))
        return {1, Kind::Escape, false};
    if (std::iswprint(static_cast<std::wint_t>(w)) == 0)
        return {length, Kind::Escape, false};
    return {length, Kind::Plain, true};
}

char letterEscape(unsigned char c)
{
    switch (c) {
    case '\a': return 'a';
    case '\b': return 'b';
    case '\f': return 'f';
    case '\n': return 'n';
    case '\r': return 'r';
    case '\t': return 't';
    case '\v': return 'v';
    default: return '\0';
    }
}

void appendEscape(std::string &out, unsigned char c)
{
    out += '\\';
    if (const char letter = letterEscape(c); letter != '\0') {
        out += letter;
        return;
    }
    out += static_cast<char>('0' + (c >> 6));
    out += static_cast<char>('0' + ((c >> 3) & 7));
    out += static_cast<char>('0' + (c & 7));
}

bool utf8Locale()
{
    return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

} // namespace

// Text goes in '...'; a run of bytes to escape goes in $'...', entered by
// closing the quote and left by opening a new one, as ls does it: 'A'$'\033''x'.
// Where a name holds a ' and ends in an escape, coreutils 9.1's ls carries
// its escape state into a second pass: it starts such a name with three
// quotes, or, when the name also begins with an escape, drops the $ that a
// shell needs. The form here is the one ls gives every other name.
std::string shellQuote(std::string_view name, Quoting how)
{
    const bool utf8 = utf8Locale();
    const bool colonSpecial = how == Quoting::IfNeededBeforeColon;
    std::string quoted = "'";
    bool needsQuotes = how == Quoting::Always || name.empty();
    bool inEscapes = false;
    bool singleQuote = false;
    bool doubleQuotesFit = true;
    for (std::size_t i = 0; i < name.size();) {
        const Character character =
            nextCharacter(name.substr(i), i == 0, name.size() == 1, colonSpecial, utf8);
        const std::string_view bytes = name.substr(i, character.length);
        i += character.length;
        needsQuotes = needsQuotes || character.kind != Kind::Plain;
        doubleQuotesFit = doubleQuotesFit && character.fitsDoubleQuotes;
        if (character.kind == Kind::Escape) {
            if (!inEscapes)
                quoted += "'$'";
            inEscapes = true;
            for (const char byte : bytes)
                appendEscape(quoted, static_cast<unsigned char>(byte));
        } else if (character.kind == Kind::Quote) {
            singleQuote = true;
            inEscapes = false;
            quoted += "'\\''";
        } else {
            if (inEscapes)
                quoted += "''";
            inEscapes = false;
            quoted += bytes;
        }
    }
    if (!needsQuotes)
        return std::string(name);
    if (singleQuote && doubleQuotesFit)
        return '"' + std::string(name) + '"';
    return quoted + "'";
}

} // namespace direrizi
