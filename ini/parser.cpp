// SPDX-License-Identifier: MIT
#include "parser.h"

#include <algorithm>
#include <cstring>

#include "reasons.h"

namespace direrizi {

namespace {

constexpr std::size_t kShortName = 16;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Bytes that end a stretch of ordinary name bytes: a blank, a line's end, a
// byte no line may hold, and the name's own end.
struct Stops {
    bool entry[256] = {};
    bool section[256] = {};

    constexpr Stops()
    {
        for (const char c : {' ', '\t', '\n', '\r', '\0'}) {
            entry[static_cast<unsigned char>(c)] = true;
            section[static_cast<unsigned char>(c)] = true;
        }
        entry[static_cast<unsigned char>('=')] = true;
        section[static_cast<unsigned char>(']')] = true;
    }
};

constexpr Stops kStops;

const char *ordinaryRun(const char *p, const char *end, const bool (&stops)[256])
{
    while (p < end && !stops[static_cast<unsigned char>(*p)])
        ++p;
    return p;
}

const char *find(const char *p, const char *end, char c)
{
    const void *at = p == end ? nullptr : std::memchr(p, c, static_cast<std::size_t>(end - p));
    return at == nullptr ? end : static_cast<const char *>(at);
}

const char *skipBlanks(const char *p, const char *end)
{
    while (p < end && isBlank(*p))
        ++p;
    return p;
}

// The end of [p, end) less its trailing blanks.
const char *trimEnd(const char *p, const char *end)
{
    while (end > p && isBlank(end[-1]))
        --end;
    return end;
}

} // namespace

// Whole lines, one after another, read from the marks of the span rather
// than byte by byte: nearly every line of a file is an entry, a comment, a
// blank line or a section line that lies whole in the span and breaks no
// rule, and these are read here in one loop, with no call per line and a
// branch-light search for each line's end and its first '='. It stops at
// the first line that it cannot take whole as it is (one that goes on in
// the next piece, holds a NUL or a stray CR, or breaks a rule), and returns
// that line's start: the byte-wise states read that line, by the same
// rules, and find its fault if it has one. nullptr when keeping a name
// failed (a limit).
const char *IniParser::wholeLines(const char *p, const char *end)
{
    for (;; ++line_) {
        const char *const lineFeed = marks_.nextLineFeed(p, end);
        if (lineFeed == end)
            return p;
        const char *text = lineFeed;
        if (!clean_) {
            if (lineFeed > p && lineFeed[-1] == '\r')
                --text;
            if (nextNul_ < p)
                nextNul_ = find(p, end, '\0');
            if (nextReturn_ < p)
                nextReturn_ = find(p, end, '\r');
            if (nextNul_ < lineFeed || nextReturn_ < text)
                return p;
        }
        const char *q = isBlank(*p) ? skipBlanks(p, text) : p;
        if (q == text || *q == ';' || *q == '#') {
            p = lineFeed + 1;
            continue;
        }
        if (*q == '[') {
            const char *close = find(q + 1, text, ']');
            if (close == text)
                return p;
            const char *after = skipBlanks(close + 1, text);
            if (after != text && *after != ';' && *after != '#')
                return p;
            const char *name = skipBlanks(q + 1, close);
            const auto length = static_cast<std::size_t>(trimEnd(name, close) - name);
            if (length > INI_NAME_MAX)
                return p;
            if (!addSection(name, length))
                return nullptr;
        } else {
            const char *equals = marks_.nextEquals(q, text);
            if (equals == text)
                return p;
            // As many names have one blank before the '=' as none: that one
            // is taken off without a branch, and any more by trimEnd.
            const char before = equals > q ? equals[-1] : '=';
            const char *nameEnd =
                equals - (static_cast<int>(before == ' ') | static_cast<int>(before == '\t'));
            const auto length = static_cast<std::size_t>(trimEnd(q, nameEnd) - q);
            if (length > INI_NAME_MAX)
                return p;
            if (!addEntry(q, length, end - q >= static_cast<std::ptrdiff_t>(kShortName)))
                return nullptr;
        }
        p = lineFeed + 1;
    }
}

// The indentation of the last entry line among the whole lines taken in
// [from, to), or -1 when a section line came after it: what endLine needs
// for its hint on a deeper line. Found once wholeLines stops, from the end
// back, rather than kept on each line, so that the loop of whole lines
// pays nothing for it; the lines there are all good, and none is
// cut at from, where wholeLines began a line.
void IniParser::noteTakenLines(const char *from, const char *to)
{
    for (const char *after = to; after > from;) {
        const char *const lineFeed = after - 1;
        const char *start = lineFeed;
        while (start > from && start[-1] != '\n')
            --start;
        const char *text = lineFeed > start && lineFeed[-1] == '\r' ? lineFeed - 1 : lineFeed;
        const char *q = skipBlanks(start, text);
        if (q != text && *q != ';' && *q != '#') {
            entryIndent_ = *q == '[' ? -1 : q - start;
            return;
        }
        after = start;
    }
}

bool IniParser::feed(const char *p, const char *end)
{
    return mark_.feed(p, end, [this](const char *from, const char *to) { return spans(from, to); });
}

bool IniParser::settleStart()
{
    return mark_.settle([this](const char *from, const char *to) { return spans(from, to); });
}

bool IniParser::spans(const char *p, const char *end)
{
    while (p < end) {
        const std::size_t n = std::min(static_cast<std::size_t>(end - p), ByteMarks::kSpan);
        if (!span(p, p + n))
            return false;
        p += n;
    }
    return true;
}

// A stretch of the input that the marks cover.
bool IniParser::span(const char *p, const char *end)
{
    clean_ = !marks_.mark(p, static_cast<std::size_t>(end - p));
    nextNul_ = clean_ ? end : find(p, end, '\0');
    nextReturn_ = clean_ ? end : find(p, end, '\r');
    if (carriageReturn_) {
        carriageReturn_ = false;
        if (*p == '\n') {
            if (!endLine())
                return false;
            ++p;
        } else {
            strayReturn_ = true;
            state_ = State::Rest;
        }
    }
    while (p != nullptr && p < end) {
        switch (state_) {
        case State::Lead: {
            // Whole lines while they come, then a line byte by byte; a line
            // whose leading blanks lead() began to count in the last piece
            // goes on byte by byte, so that its indentation is whole.
            const char *const from = p;
            if (indent_ == 0)
                p = wholeLines(p, end);
            if (p != nullptr && p != from)
                noteTakenLines(from, p);
            p = p == nullptr || p == end ? p : lead(p, end);
            break;
        }
        case State::EntryName: p = entryName(p, end); break;
        case State::SectionLead: p = sectionLead(p, end); break;
        case State::SectionName: p = sectionName(p, end); break;
        case State::AfterSection: p = afterSection(p, end); break;
        case State::Rest: p = rest(p, end); break;
        }
    }
    return p != nullptr;
}

bool IniParser::finish()
{
    if (!settleStart())
        return false;
    if (carriageReturn_) {
        carriageReturn_ = false;
        strayReturn_ = true;
    }
    // A last line without its line feed.
    if ((state_ != State::Lead || strayReturn_) && !endLine())
        return false;
    writer_.finish();
    return true;
}

// The byte-wise states, from here to endLine: a line read a run of bytes
// at a time, with where it stands kept in state_ between pieces, so that
// any line reads alike however the input is cut: one that goes on in the
// next piece, holds a NUL or a CR, or breaks a rule. They decide every line
// that the whole-line path leaves to them, every faulty line among them;
// the whole-line path decides the lines it takes itself, only those that
// these states would read the same way (TwoParsers in the tests holds the
// two to one result). The reasons are worded in reasons.h, and an open
// with options reads its lines in line_parser.cpp, by its own rules.
const char *IniParser::lead(const char *p, const char *end)
{
    const char *const start = p;
    p = skipBlanks(p, end);
    indent_ += static_cast<std::size_t>(p - start);
    if (p == end || lineByte(p, end))
        return p;
    switch (*p) {
    case ';':
    case '#': state_ = State::Rest; return p + 1;
    case '[': state_ = State::SectionLead; return p + 1;
    default:
        state_ = State::EntryName;
        raw_ = trimmed_ = 0;
        return p;
    }
}

// Name bytes up to a stop. The closer's position, with closed set; any
// other stop is dealt with here (a blank is kept), and where to go on from
// is returned.
const char *IniParser::nameUntil(const char *p, const char *end, const bool (&stops)[256],
                                 char closer, bool &closed)
{
    const char *q = ordinaryRun(p, end, stops);
    if (q != p) {
        keep(p, q);
        trimmed_ = raw_;
    }
    closed = q != end && *q == closer;
    if (q == end || closed || lineByte(q, end))
        return q;
    const char *blanks = skipBlanks(q, end); // a blank, and all that follow it
    keep(q, blanks);
    return blanks;
}

const char *IniParser::entryName(const char *p, const char *end)
{
    bool closed = false;
    const char *q = nameUntil(p, end, kStops.entry, '=', closed);
    if (!closed)
        return q;
    state_ = State::Rest;
    if (trimmed_ > INI_NAME_MAX)
        pending_ = Pending::EntryTooLong;
    else
        entryLine_ = true;
    return q + 1;
}

const char *IniParser::sectionLead(const char *p, const char *end)
{
    p = skipBlanks(p, end);
    if (p != end) {
        state_ = State::SectionName;
        raw_ = trimmed_ = 0;
    }
    return p;
}

const char *IniParser::sectionName(const char *p, const char *end)
{
    bool closed = false;
    const char *q = nameUntil(p, end, kStops.section, ']', closed);
    if (!closed)
        return q;
    if (trimmed_ > INI_NAME_MAX)
        pending_ = Pending::SectionTooLong;
    sectionLine_ = true;
    state_ = State::AfterSection;
    return q + 1;
}

const char *IniParser::afterSection(const char *p, const char *end)
{
    p = skipBlanks(p, end);
    if (p == end || lineByte(p, end))
        return p;
    switch (*p) {
    case ';':
    case '#': break;
    default: // an over-long name before it is the line's first fault
        if (pending_ == Pending::None)
            pending_ = Pending::TextAfter;
        break;
    }
    state_ = State::Rest;
    return p + 1;
}

// The rest of a line that can no longer change what the line is: a value,
// a comment, or what follows a fault. Only a NUL or a stray CR still matter.
const char *IniParser::rest(const char *p, const char *end)
{
    const char *const lineFeed = find(p, end, '\n');
    ignoreSettled(end);
    for (;;) {
        if (nextNul_ < p)
            nextNul_ = find(p, end, '\0');
        if (nextReturn_ < p)
            nextReturn_ = find(p, end, '\r');
        if (lineFeed <= nextNul_ && lineFeed <= nextReturn_)
            return lineFeed == end ? end : lineEnd(lineFeed + 1);
        if (nextNul_ < nextReturn_)
            return nulByte();
        if (nextReturn_ + 1 == lineFeed) {
            if (lineFeed == end) {
                carriageReturn_ = true;
                return end;
            }
            return lineEnd(lineFeed + 1);
        }
        strayReturn_ = true;
        p = nextReturn_ + 1;
        ignoreSettled(end);
    }
}

// Once the line has a stray CR, only a NUL and its end still matter: the
// open fails at one of them whatever else the line holds.
void IniParser::ignoreSettled(const char *end)
{
    if (strayReturn_)
        nextReturn_ = end;
}

// A line feed, a CR or a NUL at p, dealt with, and p put where to go on
// from; false, with p as it was, for any other byte.
bool IniParser::lineByte(const char *&p, const char *end)
{
    switch (*p) {
    case '\n': p = lineEnd(p + 1); return true;
    case '\r': p = carriageReturn(p, end); return true;
    case '\0': p = nulByte(); return true;
    default: return false;
    }
}

// A CR ends the line when a LF follows it, which may be in the next piece.
const char *IniParser::carriageReturn(const char *p, const char *end)
{
    if (p + 1 == end) {
        carriageReturn_ = true;
        return end;
    }
    if (p[1] == '\n')
        return lineEnd(p + 2);
    strayReturn_ = true;
    state_ = State::Rest;
    return p + 1;
}

// A NUL outranks every other fault of its line, so it fails at once: an
// input of NULs, such as /dev/zero, is refused without reading on.
const char *IniParser::nulByte()
{
    (void)fail(reasons::kNulByte);
    return nullptr;
}

// Keeps what a name within the limit can hold; a longer one is only counted.
void IniParser::keep(const char *p, const char *end)
{
    const auto length = static_cast<std::size_t>(end - p);
    if (raw_ < INI_NAME_MAX)
        std::memcpy(name_ + raw_, p, std::min(length, INI_NAME_MAX - raw_));
    raw_ += length;
}

// A line's faults, known at its end, in the order they weigh: a stray CR,
// then what the line's own text breaks. A NUL, which weighs more, has
// failed before.
bool IniParser::endLine()
{
    const State state = state_;
    const auto indent = static_cast<std::ptrdiff_t>(indent_);
    state_ = State::Lead;
    indent_ = 0;
    if (strayReturn_)
        return fail(reasons::kStrayReturn);
    switch (pending_) {
    case Pending::TextAfter: return fail(reasons::kTextAfterSection);
    case Pending::SectionTooLong: return tooLong("section");
    case Pending::EntryTooLong: return tooLong("entry");
    case Pending::None: break;
    }
    if (state == State::EntryName)
        return fail(entryIndent_ >= 0 && indent > entryIndent_ ? reasons::kNoEqualsDeeper
                                                               : reasons::kNoEquals);
    if (state == State::SectionLead || state == State::SectionName)
        return fail(reasons::kSectionWithoutClose);
    // Counted only now that the line is known to be good: a fault on the
    // line that would pass the count limit is that line's own.
    if (sectionLine_) {
        if (!addSection(name_, trimmed_))
            return false;
        entryIndent_ = -1;
    }
    if (entryLine_) {
        if (!addEntry(name_, trimmed_, false))
            return false;
        entryIndent_ = indent;
    }
    sectionLine_ = entryLine_ = false;
    ++line_;
    return true;
}

bool IniParser::fail(const std::string &reason)
{
    failure_ = {INI_ERROR_SYNTAX, line_, reason};
    return false;
}

bool IniParser::tooLong(const char *what)
{
    return fail(reasons::nameTooLong(what, trimmed_));
}

bool IniParser::overCount()
{
    failure_ = {INI_ERROR_TOO_LARGE, 0, reasons::tooManyRecords()};
    return false;
}

// Past the count limit no record is added.
bool IniParser::addSection(const char *name, std::size_t length)
{
    return writer_.addSection(name, length) || overCount();
}

// With overread, kShortName bytes may be read at name whatever its length:
// a short name is then copied in one fixed move rather than a call. Inline
// in the loop of whole lines; what only the first entry of a run needs is
// out of it.
inline bool IniParser::addEntry(const char *name, std::size_t length, bool overread)
{
    if (!writer_.runOpen() && !openRun())
        return false;
    if (!counted())
        return false;
    char *at = file_.entries.reserve(std::max(entryRecordSize(length), kShortName));
    storeEntry<kShortName>(at, name, length, overread && length < kShortName);
    file_.entries.commit(entryRecordSize(length));
    writer_.added(length);
    return true;
}

// A run of the current section begins at the next entry, in the section
// named "" if none came before. False past the count limit.
bool IniParser::openRun()
{
    if (!writer_.sectionOrUnnamed())
        return overCount();
    // Where the entry goes, whether or not it fits the chunk: once it is
    // reserved there a jump cannot come between.
    writer_.openRun(file_.entries.reserve(entryRecordSize(INI_NAME_MAX)));
    return true;
}

} // namespace direrizi
