// SPDX-License-Identifier: MIT
// What a line is, in each dialect: every rule of the format that ini_file.h
// states for a line, written here once, and read by every open and every
// other reader of lines. readLine takes a line's text (without its line
// end, NUL and stray CR found before) through a view, and gives the line's
// kind and the places of its parts, to a reader of them. The view is how the line is held:
// whole where it lies (WholeLine, below), or, for a line too long to hold,
// what LongLine (long_line.h) kept of it as it went by; the rules ask a
// view only what both can answer, so that one rule decides alike however
// the line came.
#ifndef LINE_RULES_H
#define LINE_RULES_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <direrizi/ini_library.h>

#include "byte_marks.h"
#include "git_value.h"
#include "read_options.h"
#include "reasons.h"

namespace direrizi {

// The bytes each dialect gives a meaning to, beside the comment and
// section marks that both share.
template <Dialect kDialect>
struct DialectBytes;

template <>
struct DialectBytes<Dialect::Default> {
    static bool blank(char c) { return c == ' ' || c == '\t'; }
    static bool separator(char c) { return c == '='; }
};

// What Python's str.strip() takes off among ASCII bytes, but for CR and LF,
// which end a line before it is read: space, tab, VT, FF and the four
// separators 0x1C to 0x1F. The other blanks it strips are not ASCII, and
// are text here (ini_file.h says so). A table, so that the test is one
// load without a branch: the byte before a separator is a blank as often
// as not, and a branch there would go each way at random.
struct PythonBlanks {
    bool is[256] = {};
    constexpr PythonBlanks()
    {
        for (const char c : {' ', '\t', '\v', '\f', '\x1c', '\x1d', '\x1e', '\x1f'})
            is[static_cast<unsigned char>(c)] = true;
    }
};

inline constexpr PythonBlanks kPythonBlanks{};

template <>
struct DialectBytes<Dialect::Python> {
    static bool blank(char c) { return kPythonBlanks.is[static_cast<unsigned char>(c)]; }
    static bool separator(char c) { return c == '=' || c == ':'; }
};

// Git's blanks, outside quotes, among the bytes a line may hold. Its rule
// (git_line.h) finds its '=' itself, and asks a view where the line lies
// and, as its separators, where the next byte lies that a value's reading
// must stop at (git_value.h), which a stretch's marks find.
template <>
struct DialectBytes<Dialect::Git> {
    static bool blank(char c) { return c == ' ' || c == '\t'; }
    static bool separator(char c) { return git::kValueStops.is[static_cast<unsigned char>(c)]; }
};

// What reading a line depends on of the lines before it.
struct LineState {
    // The default format: the indentation of the last entry line, or -1
    // when the last line that was not blank nor a comment was a section
    // line, for the hint on a deeper line that is not an entry.
    std::ptrdiff_t entryIndent = -1;
    // The python dialect, as configparser's _read keeps it: whether a
    // section line came, the indentation that a continuation line must
    // pass, and whether an entry is current, which such a line goes on with.
    bool inSection = false;
    bool entryCurrent = false;
    bool currentHasValue = false;
    std::size_t indentLevel = 0;
    // The git dialect: whether the last line's value went on past its '\',
    // and where its reading stood there.
    bool gitGoesOn = false;
    GitValueState gitValue;
    // The default format with INI_NOTES: how the last entry line seems to
    // go on over the next, kept only by the build that notes (noteGoingOn).
    enum class GoesOn : uint8_t { No, EmptyValue, Backslash };
    GoesOn goesOn = GoesOn::No;
};

// The first c in [p, end), or end: the one search by byte that the parser,
// the views and a long line share.
inline const char *findByte(const char *p, const char *end, char c)
{
    const void *hit = p >= end ? nullptr : std::memchr(p, c, static_cast<std::size_t>(end - p));
    return hit == nullptr ? end : static_cast<const char *>(hit);
}

// The CRs of a line that comes in pieces, none with a LF: a CR is the
// line's end only as the last byte of a piece with the LF next, so one
// held at a piece's end, or one before a piece's last byte, is stray.
struct PieceReturns {
    bool stray = false;
    bool held = false; // the last piece ended in a CR, left out of it

    // Where the piece's text ends, or nullptr when it adds nothing: once a
    // CR is stray the line is refused whatever else it holds.
    const char *take(const char *p, const char *end)
    {
        if (p == end || stray)
            return nullptr;
        if (held) {
            stray = true;
            return nullptr;
        }
        const char *const cr = findByte(p, end, '\r');
        if (cr + 1 < end) {
            stray = true;
            return nullptr;
        }
        held = cr != end;
        return cr;
    }
};

// A line that lies whole in memory, from begin to end (its line end not
// among them), where *end may be read too (the line end, or any byte). Its
// places are pointers into it. With kMarked it lies in the stretch that
// marks last marked, whose bits find its separator, and whose bytes may be
// read up to limit; else a search does.
template <Dialect kDialect, bool kMarked>
class WholeLine {
public:
    using Bytes = DialectBytes<kDialect>;
    using Place = const char *;

    WholeLine(const char *begin, const char *end, const ByteMarks *marks = nullptr,
              const char *limit = nullptr)
        : begin_(begin), end_(end), marks_(marks), limit_(limit)
    {
    }

    Place begin() const { return begin_; }
    Place end() const { return end_; }

    // The line fed whole to a scanner, for a rule that reads a line byte by
    // byte (git_line.h), which finds the bytes it must stop at as the line's
    // separators; the scanner returned.
    template <class Scan>
    const Scan &scanned(Scan &scan) const
    {
        scan.feed(begin_, end_, [this](Place from) { return separator(from); });
        scan.finish();
        return scan;
    }
    const char *name(Place place) const { return place; }
    char at(Place place) const { return *place; }

    // Whether bytes past the line may be read, up to limit; and whether the
    // n bytes from `from`, in the line, all may, though they go on past it.
    static constexpr bool kReadsPast = kMarked;
    bool readable(const char *from, std::size_t n) const
    {
        return kMarked && limit_ - from >= static_cast<std::ptrdiff_t>(n);
    }

    Place lead() const
    {
        // Nearly every line begins with its name: one test for that (an
        // empty line's first byte is past it, and no blank).
        return !Bytes::blank(*begin_) ? begin_ : skipFrom(begin_);
    }

    // The first separator from s on, or end().
    Place separator(Place s) const
    {
        if (kMarked)
            return marks_->nextEquals(s, end_);
        if (kDialect == Dialect::Default)
            return findByte(s, end_, '=');
        while (s < end_ && !Bytes::separator(*s))
            ++s;
        return s;
    }

    // The first and the last ']' after s, a place in the line, or end().
    Place firstClose(Place s) const { return findByte(s + 1, end_, ']'); }
    Place lastClose(Place s) const
    {
        const void *hit = memrchr(s + 1, ']', static_cast<std::size_t>(end_ - (s + 1)));
        return hit == nullptr ? end_ : static_cast<Place>(hit);
    }

    // The first non-blank byte from i on, or end().
    Place skipFrom(Place i) const
    {
        while (i < end_ && Bytes::blank(*i))
            ++i;
        return i;
    }
    // The end of [from, i) less its trailing blanks.
    static Place trimBefore(Place i, Place from)
    {
        while (i > from && Bytes::blank(i[-1]))
            --i;
        return i;
    }
    Place trimmedEnd() const { return trimBefore(end_, begin_); }
    // The last byte of a line that has one; and its last non-blank byte.
    char lastByte() const { return end_[-1]; }
    char last() const { return trimmedEnd()[-1]; }

    // The end of the name before the separator at sep (or the line's end),
    // name beginning at s. As many names have one blank before the separator
    // as none: that one is stepped over without a branch, and any more by
    // trimBefore. The same for where the value after it begins.
    static Place nameEnd(Place s, Place sep)
    {
        const char before = sep > s ? sep[-1] : '=';
        return trimBefore(sep - static_cast<int>(Bytes::blank(before)), s);
    }
    Place valueStart(Place sep) const
    {
        const char after = sep + 1 < end_ ? sep[1] : '=';
        return skipFrom(sep + 1 + static_cast<int>(Bytes::blank(after)));
    }

private:
    const char *begin_;
    const char *end_;
    const ByteMarks *marks_;
    const char *limit_;
};

namespace rules {

inline bool isComment(char c)
{
    return c == ';' || c == '#';
}

// The length of [from, to), two places of a line.
template <typename Place>
std::size_t lengthOf(Place from, Place to)
{
    return static_cast<std::size_t>(to - from);
}

// The last bytes after which an entry may go on over the next line, with
// the blanks, which may stand after them: any other, and it goes on over
// nothing. A table, so that the test of nearly every entry is one load.
struct GoingOnEnds {
    bool is[256] = {};
    constexpr GoingOnEnds()
    {
        for (const char c : {'\\', '=', ' ', '\t'})
            is[static_cast<unsigned char>(c)] = true;
    }
};

inline constexpr GoingOnEnds kGoingOnEnds{};

// INI_NOTES (ini_file.h): whether the entry line from s, with its separator
// at sep, reads as the value of the entry before going on, told as a note;
// then how this one seems to go on, for the next. Only the build that notes
// calls it, so that an open that did not ask pays nothing for it. Nearly
// every entry has a separator, goes on over nothing and follows one that
// did not: for it, a test of what the entry before left and one load of
// its own last byte, so that a listing costs little more with notes than
// without (bench/README.md).
template <typename Line, typename Reader, typename Place = typename Line::Place>
inline void noteGoingOn(const Line &line, LineState &state, Reader &reader, Place sep,
                        std::ptrdiff_t indent)
{
    using GoesOn = LineState::GoesOn;
    const GoesOn before = state.goesOn;
    const bool bare = sep == line.end();
    state.goesOn = GoesOn::No;
    if (__builtin_expect(kGoingOnEnds.is[static_cast<unsigned char>(line.lastByte())], 0)) {
        // An entry line is never blank, so it has a last non-blank byte; its
        // value is empty when that is the separator, with only blanks after.
        const char last = line.last();
        if (last == '\\')
            state.goesOn = GoesOn::Backslash;
        else if (!bare && line.trimmedEnd() == sep + 1)
            state.goesOn = GoesOn::EmptyValue;
    }
    if (__builtin_expect(before != GoesOn::No || bare, 0)) {
        const bool deeper = state.entryIndent >= 0 && indent > state.entryIndent;
        if (before == GoesOn::Backslash)
            reader.note(line, reasons::kNoteAfterBackslash);
        else if (deeper && before == GoesOn::EmptyValue)
            reader.note(line, reasons::kNoteDeeperThanEmpty);
        else if (deeper && bare)
            reader.note(line, reasons::kNoteDeeperBareName);
    }
}

// The default format (ini_file.h, "The file format"). Of a line's faults the
// first in the line is the one given: a section name too long before text
// after its ']'. With kNoted, an entry that seems to go on a value is told
// too (noteGoingOn).
template <bool kValues, bool kNoted, typename Line, typename Reader>
__attribute__((always_inline)) inline bool defaultLine(const Line &line, LineState &state,
                                                       Reader &reader)
{
    const auto end = line.end();
    const auto s = line.lead();
    if (s == end)
        return reader.blank(line, s);
    const char first = line.at(s);
    if (isComment(first))
        return reader.comment(line, s);
    if (first == '[') {
        const auto close = line.firstClose(s);
        if (close == end)
            return reader.bad(line, reasons::kSectionWithoutClose);
        const auto name = line.skipFrom(s + 1);
        const std::size_t length = lengthOf(name, line.trimBefore(close, name));
        if (length > INI_NAME_MAX)
            return reader.tooLong(line, "section", length);
        const auto after = line.skipFrom(close + 1);
        if (after != end && !isComment(line.at(after)))
            return reader.bad(line, reasons::kTextAfterSection);
        state.entryIndent = -1;
        if constexpr (kNoted)
            state.goesOn = LineState::GoesOn::No;
        return reader.section(line, name, length, after);
    }
    const auto sep = line.separator(s);
    const auto indent = [&] { return static_cast<std::ptrdiff_t>(s - line.begin()); };
    if (__builtin_expect(sep == end, 0)) {
        if (!reader.bareNames())
            return reader.bad(line, state.entryIndent >= 0 && indent() > state.entryIndent
                                        ? reasons::kNoEqualsDeeper
                                        : reasons::kNoEquals);
    }
    const std::size_t length = lengthOf(s, line.nameEnd(s, sep));
    if (length > INI_NAME_MAX)
        return reader.tooLong(line, "entry", length);
    if constexpr (kNoted)
        noteGoingOn(line, state, reader, sep, indent());
    state.entryIndent = indent();
    auto value = end;
    auto valueEnd = end;
    if constexpr (kValues) {
        if (sep != end) {
            value = line.valueStart(sep);
            const auto trimmed = line.trimmedEnd();
            valueEnd = trimmed > value ? trimmed : value;
        }
    }
    return reader.entry(line, s, length, sep, value, valueEnd);
}

// The python dialect: configparser's _read, a line at a time, in its order
// of tests (ini_file.h, INI_DIALECT_PYTHON).
template <bool kValues, typename Line, typename Reader>
__attribute__((always_inline)) inline bool pythonLine(const Line &line, LineState &state,
                                                      Reader &reader)
{
    const auto end = line.end();
    const auto s = line.lead();
    if (s == end) // an empty line inside a value is kept in it
        return reader.blank(line, s);
    const char first = line.at(s);
    if (isComment(first))
        return reader.comment(line, s);
    // The line's end less its trailing blanks, found only for the lines
    // that need it.
    const auto trimmed = [&] { return line.trimmedEnd(); };
    const std::size_t indent = lengthOf(line.begin(), s);
    // The indentation first: a line at the line's start, as nearly all
    // are, is no continuation whatever the state.
    if (indent > state.indentLevel && state.inSection && state.entryCurrent) {
        if (!state.currentHasValue)
            return reader.bad(line, reasons::kDeeperAfterBareName);
        return reader.continuation(line, s, trimmed());
    }
    state.indentLevel = indent; // a bad line's too, as configparser sets it
    if (first == '[') {
        // The name runs to the line's last ']', one byte at least.
        const auto close = line.lastClose(s);
        if (close != end && close >= s + 2) {
            reader.valueEnds();
            state.entryCurrent = false;
            const std::size_t length = lengthOf(s + 1, close);
            if (length > INI_NAME_MAX)
                return reader.tooLong(line, "section", length);
            state.inSection = true;
            return reader.section(line, s + 1, length, end);
        }
    }
    if (!state.inSection)
        return reader.bad(line, reasons::kBeforeFirstSection);
    const auto sep = line.separator(s);
    if (sep == end && !reader.bareNames())
        return reader.bad(line, reasons::kNoSeparator);
    const auto nameEnd = sep == end ? trimmed() : line.nameEnd(s, sep);
    reader.valueEnds();
    if (nameEnd == s) { // configparser's empty name, which ends the entry before
        state.entryCurrent = false;
        return reader.bad(line, reasons::kEmptyName);
    }
    state.entryCurrent = true;
    state.currentHasValue = sep != end;
    // A name too long is an entry that configparser would keep: the lines
    // that go on with its value are skipped with it, for it has no record.
    const std::size_t length = lengthOf(s, nameEnd);
    if (length > INI_NAME_MAX)
        return reader.tooLong(line, "entry", length);
    auto value = end;
    auto valueEnd = end;
    if constexpr (kValues) {
        if (sep != end) {
            const auto t = trimmed();
            const auto from = line.skipFrom(sep + 1);
            value = from < t ? from : t;
            valueEnd = t;
        }
    }
    return reader.entry(line, s, length, sep, value, valueEnd);
}

} // namespace rules

namespace rules {

// The git dialect's rule, which git_line.h holds, beside its scanner.
template <bool kValues, typename Line, typename Reader>
inline bool gitLine(const Line &line, LineState &state, Reader &reader);

} // namespace rules

// Reads a line in the dialect, moves state past it, and tells reader what
// it is, with the places of its parts in it (a part a line lacks is at its
// end, line.end()):
//   blank(line, at)             nothing but blanks
//   comment(line, at)           a comment from at, its first non-blank byte
//   section(line, name, length, comment)
//                               a section line; comment is where a comment
//                               after its ']' begins
//   entry(line, name, length, separator, value, valueEnd)
//                               an entry; separator at the line's end for a
//                               bare name; its value given only with kValues
//   continuation(line, text, end)
//                               python: the text goes on with the value
//   bad(line, reason), tooLong(line, what, length)
//                               a line that breaks the format, or whose
//                               section or entry name is too long
//   valueEnds()                 python: the value being read ends, before
//                               what the line is is told; git: a line
//                               joined to it is refused
//   gitSection(line, raw, rawEnd, name, length)
//                               git: a section line, between raw and
//                               rawEnd, named as git names it (name)
//   gitEntry(line, raw, name, length, separator, value, valueEnd, plain,
//            goesOn, lower)     git: an entry at raw, named as git names
//                               it, or as written (lower); its value's
//                               bytes as written (plain when they are the
//                               value, else to be decoded), and whether a
//                               '\' joins the next line to it
//   gitGoesOn(line, text, end, from, goesOn)
//                               git: a line joined to the value, its
//                               reading at the line's start from
//   bareNames()                 whether a line with no separator is a bare
//                               name (INI_BARE_NAMES), asked only of such a
//                               line
//   note(line, note)            with kNoted, in the default format: an entry
//                               line that seems to go on a value (INI_NOTES),
//                               told before the entry
// Each but note returns false to stop reading, as readLine then does.
template <Dialect kDialect, bool kValues, bool kNoted = false, typename Line, typename Reader>
__attribute__((always_inline)) inline bool readLine(const Line &line, LineState &state,
                                                    Reader &reader)
{
    if constexpr (kDialect == Dialect::Git)
        return rules::gitLine<kValues>(line, state, reader);
    else if constexpr (kDialect == Dialect::Python)
        return rules::pythonLine<kValues>(line, state, reader);
    else
        return rules::defaultLine<kValues, kNoted>(line, state, reader);
}

} // namespace direrizi

// Git's rule, which readLine calls, and which reads lines by what is above.
#include "git_line.h"

#endif
