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
    std::size_t length; // in bytes, at least 1, but 0 for the first bytes of one to come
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
// When more may come after s and s holds only the first bytes of one, its
// length is 0.
Character nextCharacter(std::string_view s, bool first, bool alone, bool colonSpecial,
                        bool utf8, bool moreToCome)
{
    const auto lead = static_cast<unsigned char>(s[0]);
    if (lead < 0x80)
        return asciiCharacter(s[0], first, alone, colonSpecial);
    if (!utf8)
        return {1, Kind::Escape, false};
    std::mbstate_t state{};
    wchar_t w = 0;
    const std::size_t length = std::mbrtowc(&w, s.data(), s.size(), &state);
    if (length == static_cast<std::size_t>(-2) && moreToCome)
        return {0, Kind::Escape, false};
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

// The first bytes of a character that a piece ends with, joined with the
// next piece's first bytes: more than any character of any locale needs.
constexpr std::size_t kJoined = 16;

} // namespace

PieceQuoter::PieceQuoter(std::size_t length, Quoting how)
    : length_(length),
      colonSpecial_(how == Quoting::IfNeededBeforeColon),
      utf8_(utf8Locale()),
      needsQuotes_(how == Quoting::Always || length == 0)
{
}

// Acts on each character of text that begins before limit, and returns
// where it stopped: at limit or past it, or at a character that text holds
// only the first bytes of, unless text ends the whole.
template <class Act>
std::size_t PieceQuoter::walkSpan(std::string_view text, std::size_t limit, bool ends, Act act)
{
    std::size_t i = 0;
    while (i < limit) {
        const Character character =
            nextCharacter(text.substr(i), at_ == 0, length_ == 1, colonSpecial_, utf8_, !ends);
        if (character.length == 0)
            break;
        act(text.substr(i, character.length), character);
        i += character.length;
        at_ += character.length;
    }
    return i;
}

template <class Act> void PieceQuoter::walk(std::string_view piece, Act act)
{
    if (!pending_.empty()) {
        // The character that pending_ begins, with what it needs of piece.
        std::string joined = pending_;
        joined.append(piece.substr(0, kJoined));
        const std::size_t used =
            walkSpan(joined, pending_.size(), at_ + joined.size() == length_, act);
        if (used < pending_.size()) { // still cut short: piece is all in joined
            pending_ = joined.substr(used);
            return;
        }
        piece.remove_prefix(used - pending_.size());
        pending_.clear();
    }
    const std::size_t used = walkSpan(piece, piece.size(), at_ + piece.size() == length_, act);
    pending_.assign(piece.substr(used));
}

void PieceQuoter::rewind()
{
    at_ = 0;
    pending_.clear();
}

void PieceQuoter::scan(std::string_view piece)
{
    walk(piece, [this](std::string_view, const Character &character) {
        needsQuotes_ = needsQuotes_ || character.kind != Kind::Plain;
        doubleQuotesFit_ = doubleQuotesFit_ && character.fitsDoubleQuotes;
        singleQuote_ = singleQuote_ || character.kind == Kind::Quote;
    });
}

// Text goes in '...'; a run of bytes to escape goes in $'...', entered by
// closing the quote and left by opening a new one, as ls does it: 'A'$'\033''x'.
// A name with a ' and nothing that double quotes change goes in them
// whole ("it's"), and one that needs no quotes as it is.
// Where a name holds a ' and ends in an escape, coreutils 9.1's ls carries
// its escape state into a second pass: it starts such a name with three
// quotes, or, when the name also begins with an escape, drops the $ that a
// shell needs. The form here is the one ls gives every other name.
void PieceQuoter::start(std::string &out)
{
    form_ = !needsQuotes_                       ? Form::Bare
            : singleQuote_ && doubleQuotesFit_ ? Form::DoubleQuotes
                                               : Form::Escapes;
    rewind();
    if (form_ == Form::DoubleQuotes)
        out += '"';
    else if (form_ == Form::Escapes)
        out += '\'';
}

void PieceQuoter::quote(std::string_view piece, std::string &out)
{
    if (form_ != Form::Escapes) {
        out += piece;
        return;
    }
    walk(piece, [this, &out](std::string_view bytes, const Character &character) {
        if (character.kind == Kind::Escape) {
            if (!inEscapes_)
                out += "'$'";
            inEscapes_ = true;
            for (const char byte : bytes)
                appendEscape(out, static_cast<unsigned char>(byte));
        } else if (character.kind == Kind::Quote) {
            inEscapes_ = false;
            out += "'\\''";
        } else {
            if (inEscapes_)
                out += "''";
            inEscapes_ = false;
            out += bytes;
        }
    });
}

void PieceQuoter::end(std::string &out)
{
    if (form_ == Form::DoubleQuotes)
        out += '"';
    else if (form_ == Form::Escapes)
        out += '\'';
}

std::string shellQuote(std::string_view name, Quoting how)
{
    PieceQuoter quoter(name.size(), how);
    quoter.scan(name);
    std::string quoted;
    quoter.start(quoted);
    quoter.quote(name, quoted);
    quoter.end(quoted);
    return quoted;
}

} // namespace direrizi
