// SPDX-License-Identifier: MIT
// What a line is in the git dialect (ini_file.h, INI_DIALECT_GIT): git's
// grammar reads a file byte by byte rather than by a line's landmarks, so
// its rule is a scanner that takes a line in pieces, as GitLine, and tells
// what it found once the line has ended (gitLine). A line whole in memory is
// fed to it in one piece (WholeLine::scanned); a names-only line too long to
// hold is fed piece by piece as it goes by (LongLine<Dialect::Git>, below),
// so that both are read by the one scanner. Names come out as git hands them
// out: the section lowercased, then a '.' and the subsection as written
// with its escapes taken off; an entry's name lowercased.
#ifndef GIT_LINE_H
#define GIT_LINE_H

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <initializer_list>
#include <type_traits>

#include <direrizi/ini_library.h>

#include "git_value.h"
#include "line_rules.h"
#include "reasons.h"

namespace direrizi {

namespace git {

inline bool blank(char c)
{
    return c == ' ' || c == '\t';
}
inline const char *skipBlanks(const char *p, const char *end)
{
    while (p < end && blank(*p))
        ++p;
    return p;
}
inline bool letter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
inline char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
// The bytes of an entry's name, and of a section's beside '.', each as the
// name gives it, lowercased; 0 for any other. A table, so that a name
// costs a load a byte.
struct KeyBytes {
    static constexpr unsigned char kOther = 1; // a name's byte that is no capital
    static constexpr unsigned char kUpper = 2; // a capital, which the name lowers
    char as[256] = {};
    unsigned char kind[256] = {}; // 0 for a byte that ends a name
    constexpr KeyBytes()
    {
        for (int c = 0; c < 256; ++c) {
            const bool upper = c >= 'A' && c <= 'Z';
            if (upper || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-') {
                as[c] = static_cast<char>(upper ? c - 'A' + 'a' : c);
                kind[c] = upper ? kUpper : kOther;
            }
        }
    }
};
inline constexpr KeyBytes kKeyBytes{};
inline char keyByte(char c)
{
    return kKeyBytes.as[static_cast<unsigned char>(c)];
}

} // namespace git

// One line of the git dialect, fed in pieces: what it holds and where, as
// offsets into the line, once finish has been called.
class GitLine {
public:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    // Bytes a name's buffer holds past INI_NAME_MAX, so that a short name
    // may be read in a fixed move.
    static constexpr std::size_t kSlack = 16;

    // A line read from its start, or one that a '\' joined to the value
    // before it (joined), from where that value stood.
    GitLine(bool joined, const GitValueState &value)
        : state_(joined ? State::Value : State::Between), joined_(joined), value_(value)
    {
        if (joined)
            valueStart_ = 0;
    }

    // The next piece of the line's text, which holds no line end; stops(q)
    // is the first byte in [q, end) that a value's reading stops at
    // (git_value.h), or end.
    template <typename Stops>
    void feed(const char *p, const char *end, const Stops &stops);
    // The line has ended.
    void finish();

    bool joined() const { return joined_; }
    bool quoted() const { return value_.quote; }
    bool goesOn() const { return how_ == GitValueEnd::GoesOn; }
    const GitValueState &value() const { return value_; }

    const char *reason() const { return reason_; }
    const char *tooLong() const { return tooLong_; }
    std::size_t tooLongLength() const { return tooLong_ == nullptr ? 0 : tooLongLength_; }

    bool hasSection() const { return sectionEnd_ != kNone; }
    std::size_t sectionStart() const { return sectionStart_; }
    std::size_t sectionEnd() const { return sectionEnd_; }
    const char *sectionName() const { return section_; }
    std::size_t sectionLength() const { return sectionLength_; }

    bool hasEntry() const { return entry_; }
    std::size_t nameStart() const { return nameStart_; }
    const char *name() const { return name_; }
    std::size_t nameLength() const { return nameLength_; }
    std::size_t separator() const { return separator_; }
    std::size_t valueStart() const { return valueStart_; }
    std::size_t comment() const { return comment_; }

private:
    enum class State : uint8_t {
        Between,   // before a section, an entry or a comment
        Base,      // a section's name, after its '['
        Gap,       // the blanks before a subsection's quote
        Sub,       // a subsection, inside its quotes
        SubEscape, // after a '\' in a subsection
        SubEnd,    // after a subsection's closing quote
        Name,      // an entry's name
        AfterName, // the blanks after it
        ValueLead, // the blanks after its '='
        Value,     // its value
        Done,      // a comment, or a fault: the rest is not read
    };

    void fault(const char *reason);
    void closeSection(std::size_t at);
    void addSection(char c)
    {
        if (sectionLength_ < INI_NAME_MAX)
            section_[sectionLength_] = c;
        ++sectionLength_;
    }
    bool inSection() const { return state_ >= State::Base && state_ <= State::SubEnd; }

    State state_;
    bool joined_;
    bool entry_ = false;
    GitValueState value_;
    GitValueEnd how_ = GitValueEnd::Ends;
    std::size_t at_ = 0; // the bytes fed so far
    const char *reason_ = nullptr;
    const char *tooLong_ = nullptr;
    std::size_t tooLongLength_ = 0;

    std::size_t sectionStart_ = kNone; // past the '['
    std::size_t sectionEnd_ = kNone;   // at the ']'
    std::size_t sectionLength_ = 0;
    std::size_t nameStart_ = kNone;
    std::size_t nameLength_ = 0;
    std::size_t separator_ = kNone;
    std::size_t valueStart_ = kNone;
    std::size_t comment_ = kNone;
    char section_[INI_NAME_MAX + kSlack];
    char name_[INI_NAME_MAX + kSlack];
};

inline void GitLine::fault(const char *reason)
{
    // A section's name over the limit comes before a fault after it.
    if (inSection() && sectionLength_ > INI_NAME_MAX) {
        tooLong_ = "section";
        tooLongLength_ = sectionLength_;
    } else {
        reason_ = reason;
    }
    state_ = State::Done;
}

inline void GitLine::closeSection(std::size_t at)
{
    if (sectionLength_ == 0)
        return fault(reasons::kGitEmptySection);
    if (sectionLength_ > INI_NAME_MAX)
        return fault(reasons::kGitSectionName);
    sectionEnd_ = at;
    state_ = State::Between;
}

// The states of an entry come one after another, each falling into the
// next once its bytes are read: so that a line of the usual shape, blanks,
// a name, '=' and a value, is read without a turn of the loop between them.
template <typename Stops>
inline void GitLine::feed(const char *p, const char *end, const Stops &stops)
{
    const std::size_t base = at_;
    const char *const from = p;
    at_ += static_cast<std::size_t>(end - p);
    const auto offset = [&](const char *q) { return base + static_cast<std::size_t>(q - from); };
    while (p < end) {
        const char c = *p;
        switch (state_) {
        case State::Between:
            if (git::blank(c)) {
                ++p;
                break;
            }
            if (c == ';' || c == '#') {
                comment_ = offset(p);
                state_ = State::Done;
                return;
            }
            if (c == '[' && !hasSection()) {
                sectionStart_ = offset(++p);
                state_ = State::Base;
                break;
            }
            if (!git::letter(c))
                return fault(c == '[' ? reasons::kGitTwoSections : reasons::kGitNotEntry);
            nameStart_ = offset(p);
            state_ = State::Name;
            [[fallthrough]];
        case State::Name: {
            std::size_t n = nameLength_;
            for (char k; p < end && (k = git::keyByte(*p)) != 0; ++p, ++n)
                if (n < INI_NAME_MAX)
                    name_[n] = k;
            nameLength_ = n;
            if (p == end)
                return;
            if (n > INI_NAME_MAX) {
                tooLong_ = "entry";
                tooLongLength_ = n;
                state_ = State::Done;
                return;
            }
            state_ = State::AfterName;
        }
            [[fallthrough]];
        case State::AfterName:
            if ((p = git::skipBlanks(p, end)) == end)
                return;
            if (*p != '=')
                return fault(reasons::kGitAfterName);
            separator_ = offset(p++);
            state_ = State::ValueLead;
            [[fallthrough]];
        case State::ValueLead:
            if ((p = git::skipBlanks(p, end)) == end)
                return;
            valueStart_ = offset(p);
            state_ = State::Value;
            [[fallthrough]];
        case State::Value: {
            char *out = nullptr;
            gitValueBytes<false>(p, end, value_, out, stops);
            return;
        }
        case State::Done: return;
        case State::Base:
            ++p;
            if (c == ']')
                closeSection(offset(p - 1));
            else if (git::blank(c))
                state_ = State::Gap;
            else if (git::keyByte(c) != 0 || c == '.')
                addSection(git::lower(c));
            else
                fault(reasons::kGitSectionName);
            break;
        case State::Gap:
            ++p;
            if (c == '"') {
                addSection('.');
                state_ = State::Sub;
            } else if (!git::blank(c)) {
                fault(reasons::kGitSectionName);
            }
            break;
        case State::Sub:
            ++p;
            if (c == '"')
                state_ = State::SubEnd;
            else if (c == '\\')
                state_ = State::SubEscape;
            else
                addSection(c);
            break;
        case State::SubEscape:
            ++p;
            addSection(c);
            state_ = State::Sub;
            break;
        case State::SubEnd:
            ++p;
            if (c == ']')
                closeSection(offset(p - 1));
            else
                fault(reasons::kGitSectionName);
            break;
        }
    }
}

inline void GitLine::finish()
{
    switch (state_) {
    case State::Between:
    case State::Done: return;
    case State::Base:
    case State::Gap:
    case State::Sub:
    case State::SubEscape:
    case State::SubEnd: return fault(reasons::kSectionWithoutClose);
    case State::Name:
    case State::AfterName:
        if (nameLength_ > INI_NAME_MAX) {
            tooLong_ = "entry";
            tooLongLength_ = nameLength_;
            return;
        }
        entry_ = true;
        return;
    case State::ValueLead: valueStart_ = at_; break;
    case State::Value: break;
    }
    how_ = gitValueEnds(value_);
    if (how_ == GitValueEnd::BadEscape)
        reason_ = reasons::kGitEscape;
    else if (how_ == GitValueEnd::Unclosed)
        reason_ = reasons::kGitUnclosed;
    else
        entry_ = true;
}

// A names-only line of the git dialect that goes on past the stretch being
// read: fed to the scanner as it goes by, without its bytes, so that such a
// line costs a scanner's names. Whether the line is joined to a value, and
// in quotes or not, is known only to the line state that reads it, so it is
// read all three ways, and the rule takes the one that holds.
template <Dialect>
class LongLine;

template <>
class LongLine<Dialect::Git> {
public:
    using Place = std::size_t;

    bool active() const { return active_; }
    void begin()
    {
        active_ = true;
        returns_ = {};
        size_ = 0;
        fresh_ = GitLine(false, {});
        GitValueState quoted;
        quoted.quote = true;
        unquoted_ = GitLine(true, {});
        quoted_ = GitLine(true, quoted);
    }
    void end() { active_ = false; }

    // As LongLine's: a CR is the line's end only as its last byte, with
    // the LF next.
    void add(const char *p, const char *end)
    {
        const char *const cr = returns_.take(p, end);
        if (cr == nullptr)
            return;
        size_ += static_cast<std::size_t>(cr - p);
        for (GitLine *scan : {&fresh_, &unquoted_, &quoted_})
            scan->feed(p, cr, [cr](const char *from) { return git::nextStop(from, cr); });
    }

    bool settle(bool ended)
    {
        for (GitLine *scan : {&fresh_, &unquoted_, &quoted_})
            scan->finish();
        return returns_.stray || (returns_.held && !ended);
    }

    Place begin() const { return 0; }
    Place end() const { return size_; }
    static constexpr bool kReadsPast = false;
    bool readable(const char *, std::size_t) const { return false; }
    const char *name(Place) const { return nullptr; }

    // The reading that holds for a line that the rule would read so.
    const GitLine &scanned(const GitLine &room) const
    {
        if (!room.joined())
            return fresh_;
        return room.quoted() ? quoted_ : unquoted_;
    }

private:
    bool active_ = false;
    PieceReturns returns_;
    std::size_t size_ = 0;
    GitLine fresh_{false, {}};
    GitLine unquoted_{true, {}};
    GitLine quoted_{true, {}};
};

namespace rules {

// The git dialect: git's config grammar (ini_file.h, INI_DIALECT_GIT). A
// line holds a section line, an entry, or both, the entry after the
// section's ']'; a comment may end it. A line that a '\' joined to the
// value before it goes on with that value, in or out of its quotes.
// The usual line, whole in memory, read at once: blanks, an entry's name,
// blanks, '=' and a value that holds no stop (git_value.h), so that
// nothing of it is decoded: the states GitLine::feed goes through for such
// a line, without a scanner's fields. False, having told nothing, for any
// other line, which the scanner reads; told is what the reader said.
template <bool kValues, typename Line, typename Reader>
__attribute__((always_inline)) inline bool plainEntry(const Line &line, Reader &reader,
                                                      bool &told)
{
    const char *const end = line.end();
    // Nearly every name begins its line, and has a blank or none before
    // and after its '=': one test for each, and a loop only for more.
    const char *const begin = line.begin();
    const char *const name = git::blank(*begin) ? git::skipBlanks(begin, end) : begin;
    if (name == end || !git::letter(*name))
        return false;
    // A line in a stretch ends at its line feed or CR, neither a name's
    // byte, which may be read: the name's end needs no other bound.
    const char *p = name + 1;
    unsigned kinds = git::kKeyBytes.kind[static_cast<unsigned char>(*name)];
    for (unsigned kind; (Line::kReadsPast || p < end) &&
                        (kind = git::kKeyBytes.kind[static_cast<unsigned char>(*p)]) != 0;
         ++p)
        kinds |= kind;
    const auto length = static_cast<std::size_t>(p - name);
    const char *const separator = git::skipBlanks(p, end);
    if (length > INI_NAME_MAX || separator == end || *separator != '=')
        return false;
    const char *const value = git::skipBlanks(separator + 1, end);
    if (value != end && line.separator(value) != end)
        return false;
    const char *valueEnd = end;
    if constexpr (kValues)
        valueEnd = std::max(value, line.trimmedEnd());
    told = reader.gitEntry(line, name, name, length, separator, value, valueEnd, true, false,
                           (kinds & git::KeyBytes::kUpper) != 0);
    return true;
}

template <bool kValues, typename Line, typename Reader>
__attribute__((always_inline)) inline bool gitLine(const Line &line, LineState &state,
                                                   Reader &reader)
{
    if constexpr (std::is_same_v<typename Line::Place, const char *>) {
        bool told = false;
        if (!state.gitGoesOn && plainEntry<kValues>(line, reader, told))
            return told;
    }
    GitLine room(state.gitGoesOn, state.gitValue);
    const GitLine &scan = line.scanned(room);
    const auto at = [&](std::size_t offset) { return line.begin() + offset; };
    if (scan.joined()) {
        const GitValueState from = state.gitValue;
        state.gitGoesOn = scan.reason() == nullptr && scan.goesOn();
        state.gitValue = state.gitGoesOn ? scan.value() : GitValueState{};
        if (scan.reason() != nullptr) {
            reader.valueEnds();
            return reader.bad(line, scan.reason());
        }
        return reader.gitGoesOn(line, line.begin(), line.end(), from, state.gitGoesOn);
    }
    if (scan.hasSection() &&
        !reader.gitSection(line, at(scan.sectionStart()), at(scan.sectionEnd()),
                           scan.sectionName(), scan.sectionLength()))
        return false;
    if (scan.tooLong() != nullptr)
        return reader.tooLong(line, scan.tooLong(), scan.tooLongLength());
    if (scan.reason() != nullptr)
        return reader.bad(line, scan.reason());
    if (scan.hasEntry()) {
        state.gitGoesOn = scan.goesOn();
        state.gitValue = state.gitGoesOn ? scan.value() : GitValueState{};
        const bool hasValue = scan.separator() != GitLine::kNone;
        auto value = line.end();
        auto valueEnd = line.end();
        if constexpr (kValues) {
            if (hasValue) {
                value = at(scan.valueStart());
                valueEnd = scan.value().special ? line.end() : line.trimmedEnd();
                valueEnd = valueEnd > value ? valueEnd : value;
            }
        }
        return reader.gitEntry(line, at(scan.nameStart()), scan.name(), scan.nameLength(),
                               hasValue ? at(scan.separator()) : line.end(), value, valueEnd,
                               !scan.value().special, state.gitGoesOn, false);
    }
    if (scan.hasSection())
        return true;
    if (scan.comment() != GitLine::kNone)
        return reader.comment(line, at(scan.comment()));
    return reader.blank(line, line.end());
}

} // namespace rules

} // namespace direrizi

#endif
