#include "shell_quote.h"

#include <cstddef>
#include <cstdint>

namespace direrizi {

namespace {

// The length of the UTF-8 character at the start of s, or 0 when it is not
// valid UTF-8 (a stray or missing continuation byte, an overlong form, a
// surrogate or a value past U+10FFFF), as glibc's decoder judges it.
std::size_t utf8Length(std::string_view s)
{
    const auto byte = [&s](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    uint32_t value = 0;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07u;
    } else {
        return 0;
    }
    if (s.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0u) != 0x80u)
            return 0;
        value = value << 6 | (byte(i) & 0x3Fu);
    }
    const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < least[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    return length;
}

bool isControl(std::string_view character)
{
    const auto lead = static_cast<unsigned char>(character[0]);
    if (character.size() == 1)
        return lead < 0x20 || lead == 0x7F;
    // U+0080 to U+009F: C2 80 to C2 9F.
    return character.size() == 2 && lead == 0xC2 &&
           static_cast<unsigned char>(character[1]) <= 0x9F;
}

// Bytes that a shell reads as themselves inside double quotes as well as
// single ones, as ls counts them when it weighs "it's" against 'it'\''s'.
bool fitsDoubleQuotes(std::string_view character, bool first)
{
    if (character.size() > 1)
        return true;
    const char c = character[0];
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case '%': case '+': case ',': case '-': case '.': case '/': case ':': case ']':
    case '_': case ' ': case '\'': case '@':
        return true;
    case '#': case '~':
        return first;
    default:
        return false;
    }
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

} // namespace

bool isPlainName(std::string_view name)
{
    while (!name.empty()) {
        const std::size_t length = utf8Length(name);
        if (length == 0 || isControl(name.substr(0, length)))
            return false;
        name.remove_prefix(length);
    }
    return true;
}

// Text goes in '...'; a run of bytes to escape goes in $'...', entered by
// closing the quote and left by opening a new one, as ls does it: 'A'$'\033''x'.
// Where a name holds a ' and ends in an escape, coreutils 9.1's ls carries
// its escape state into a second pass: it starts such a name with three
// quotes, or, when the name also begins with an escape, drops the $ that a
// shell needs. The form here is the one ls gives every other name.
std::string shellEscapeAlways(std::string_view name)
{
    std::string out = "'";
    bool inEscapes = false;
    bool singleQuote = false;
    bool doubleQuotesFit = true;
    for (std::size_t i = 0; i < name.size();) {
        std::size_t length = utf8Length(name.substr(i));
        const bool escaped = length == 0 || isControl(name.substr(i, length));
        if (length == 0)
            length = 1;
        const std::string_view character = name.substr(i, length);
        doubleQuotesFit = doubleQuotesFit && !escaped && fitsDoubleQuotes(character, i == 0);
        if (escaped) {
            if (!inEscapes)
                out += "'$'";
            inEscapes = true;
            for (const char byte : character) {
                const auto c = static_cast<unsigned char>(byte);
                out += '\\';
                if (const char letter = letterEscape(c); letter != '\0') {
                    out += letter;
                } else {
                    out += static_cast<char>('0' + (c >> 6));
                    out += static_cast<char>('0' + ((c >> 3) & 7));
                    out += static_cast<char>('0' + (c & 7));
                }
            }
        } else if (character == "'") {
            singleQuote = true;
            inEscapes = false;
            out += "'\\''";
        } else {
            if (inEscapes)
                out += "''";
            inEscapes = false;
            out += character;
        }
        i += length;
    }
    if (singleQuote && doubleQuotesFit)
        return '"' + std::string(name) + '"';
    return out + "'";
}

} // namespace direrizi
