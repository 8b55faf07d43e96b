// SPDX-License-Identifier: MIT
// A value of the git dialect read as git's parse_value reads it (ini_file.h,
// INI_DIALECT_GIT): quotes taken off, the five escapes decoded, a ';' or '#'
// outside quotes beginning a comment, blanks outside quotes counted and given
// as spaces only once a byte follows them, and a '\' at the line's end
// joining the next line. One reading, used two ways: to check a value as a
// line is read (the rules, git_line.h), and to write it decoded where its
// record lies (RecordWriter::decodeGitValue), so that the two never disagree.
#ifndef GIT_VALUE_H
#define GIT_VALUE_H

#include <cstddef>
#include <initializer_list>

namespace direrizi {

// Where a value's reading stands between two bytes, and so between two
// pieces of a line, or two lines that a '\' joins.
struct GitValueState {
    bool quote = false;    // inside quotes
    bool nonEmpty = false; // a byte has been given, so blanks count from here
    bool comment = false;  // the rest of the line is a comment
    bool escape = false;   // a '\' ended the last piece
    bool bad = false;      // an escape git does not know came: the line is refused
    bool special = false;  // a byte came that decoding changes or takes off
    std::size_t spaces = 0; // blanks outside quotes since the last byte given
};

// How a line leaves the value, at its end.
enum class GitValueEnd : unsigned char { Ends, GoesOn, Unclosed, BadEscape };

namespace git {

// The bytes that a value's reading must stop at: the rest, spaces among
// them, are given as they are, and decoding changes nothing of them. A
// stretch's marks find them where the processor has SSE2 (ByteMarks, with
// Separators::GitStops); this table elsewhere.
struct ValueStops {
    bool is[256] = {};
    constexpr ValueStops()
    {
        for (const char c : {'\t', '"', '\\', ';', '#'})
            is[static_cast<unsigned char>(c)] = true;
    }
};

inline constexpr ValueStops kValueStops{};

// The first stop in [p, end), or end, by the table.
inline const char *nextStop(const char *p, const char *end)
{
    while (p < end && !kValueStops.is[static_cast<unsigned char>(*p)])
        ++p;
    return p;
}

// The byte that the escape "\c" gives, or 0 for one git refuses.
inline char escaped(char c)
{
    switch (c) {
    case 't': return '\t';
    case 'b': return '\b';
    case 'n': return '\n';
    case '\\':
    case '"': return c;
    default: return 0;
    }
}

// Gives the byte that "\\c" stands for, or marks s bad for an escape
// that git refuses: false then.
template <bool kDecode>
inline bool giveEscaped(char c, GitValueState &s, char *&out)
{
    const char e = escaped(c);
    if (e == 0) {
        s.bad = true;
        return false;
    }
    if (kDecode)
        *out++ = e;
    s.nonEmpty = true;
    return true;
}

} // namespace git

// Reads the value bytes [p, end), a piece of a line (which holds no line
// end), from where s stands, and moves s past them; stops(q) is the first
// stop (ValueStops) in [q, end), or end. With kDecode the bytes the value
// gives are written at out, which moves past them; out may be p itself,
// for no byte gives more than one and blanks are given only after them:
// decoding in place never overtakes what it reads.
template <bool kDecode, typename Stops>
inline void gitValueBytes(const char *p, const char *end, GitValueState &s, char *&out,
                          const Stops &stops)
{
    if (s.comment || s.bad)
        return;
    if (s.escape && p < end) {
        s.escape = false;
        if (!git::giveEscaped<kDecode>(*p++, s, out))
            return;
    }
    while (p < end) {
        // Spaces and bytes given as they are, up to the next stop.
        const char *const stop = stops(p);
        if (kDecode) {
            for (; p < stop; ++p) {
                if (*p == ' ' && !s.quote) {
                    s.spaces += s.nonEmpty ? 1 : 0;
                    continue;
                }
                for (; s.spaces > 0; --s.spaces)
                    *out++ = ' ';
                *out++ = *p;
                s.nonEmpty = true;
            }
        } else {
            while (p < stop && *p == ' ' && !s.quote)
                ++p;
            s.nonEmpty = s.nonEmpty || p < stop;
            p = stop;
        }
        if (p == end)
            return;
        const char c = *p++;
        s.special = true;
        if (!s.quote && c == '\t') {
            s.spaces += s.nonEmpty ? 1 : 0;
            continue;
        }
        if (!s.quote && (c == ';' || c == '#')) {
            s.comment = true;
            return;
        }
        if (kDecode)
            for (; s.spaces > 0; --s.spaces)
                *out++ = ' ';
        s.spaces = 0;
        if (c == '"') {
            s.quote = !s.quote;
            continue;
        }
        if (c == '\\') {
            if (p == end) {
                s.escape = true;
                return;
            }
            if (!git::giveEscaped<kDecode>(*p++, s, out))
                return;
            continue;
        }
        // A tab inside quotes, given as it is.
        if (kDecode)
            *out++ = c;
        s.nonEmpty = true;
    }
}

// The line's end: how it leaves the value, and s ready for the line that a
// '\' joins, where the quote and the bytes given so far go on; blanks not
// yet given are dropped.
inline GitValueEnd gitValueEnds(GitValueState &s)
{
    GitValueEnd how = GitValueEnd::Ends;
    if (s.bad)
        how = GitValueEnd::BadEscape;
    else if (s.escape && !s.comment)
        how = GitValueEnd::GoesOn;
    else if (s.quote)
        how = GitValueEnd::Unclosed;
    s.comment = s.escape = s.bad = false;
    s.spaces = 0;
    return how;
}

} // namespace direrizi

#endif
