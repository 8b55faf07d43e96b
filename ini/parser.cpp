// SPDX-License-Identifier: MIT
#include "parser.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "cpu_features.h"
#include "reasons.h"

namespace direrizi {

namespace {

// Names and values shorter than these are copied in one fixed move each.
constexpr std::size_t kShortName = 16;
constexpr std::size_t kShortValue = 64;

// How much longer than its line a record may be: a bare name's NUL and
// value length, against none of the line's bytes (records.h). A gathered
// line always has this much room past it, to become its record in place.
constexpr std::size_t kRecordOverLine = 1 + kValueField;

// Bytes left before a gathered line of the git dialect, where a section's
// entries may begin after its ']': the end record of the run the section
// line closes is written there, not over the line that is still read.
template <Dialect kDialect>
constexpr std::size_t kGatherGap = kDialect == Dialect::Git ? kEndRecordSize : 0;

} // namespace

template <Dialect kDialect, bool kValues>
Parser<kDialect, kValues>::Parser(Document &document, const ReadOptions &options)
    : document_(document), writer_(document), options_(options), sse2_(haveSse2())
{
}

template <Dialect kDialect, bool kValues>
bool Parser<kDialect, kValues>::feed(const char *p, const char *end)
{
    return mark_.feed(p, end, [this](const char *from, const char *to) { return text(from, to); });
}

template <Dialect kDialect, bool kValues>
bool Parser<kDialect, kValues>::text(const char *p, const char *end)
{
    if constexpr (kNotes) {
        if (options_.note != nullptr)
            return stretches<true>(p, end);
    }
    return stretches<false>(p, end);
}

template <Dialect kDialect, bool kValues>
template <bool kNoted>
bool Parser<kDialect, kValues>::stretches(const char *p, const char *end)
{
    while (p < end) {
        const std::size_t n = std::min(static_cast<std::size_t>(end - p), ByteMarks::kSpan);
        if (!(sse2_ ? stretchSse2<kNoted>(p, p + n) : stretch<kNoted>(p, p + n)))
            return false;
        p += n;
    }
    return true;
}

// The lines of a stretch of the input, their line feeds (and separators)
// found from the stretch's marks. The line that goes on past the stretch
// is carried to the next (gathered, or kept as a long line).
template <Dialect kDialect, bool kValues>
template <bool kNoted>
__attribute__((always_inline)) inline bool
Parser<kDialect, kValues>::readStretch(const char *p, const char *end)
{
    const bool dirty = marks_.mark(p, static_cast<std::size_t>(end - p), kSeparators);
    const char *const nul = dirty ? findByte(p, end, '\0') : end;
    if (carrying()) {
        const char *const lineFeed = marks_.nextLineFeed(p, end);
        if (nul < lineFeed)
            return fail(INI_ERROR_SYNTAX, reasons::kNulByte);
        carry(p, lineFeed);
        if (lineFeed == end)
            return true;
        if (!carried<kNoted>(true))
            return false;
        ++line_;
        p = lineFeed + 1;
    }
    return dirty ? readWholeLines<true, kNoted>(p, end, nul)
                 : readWholeLines<false, kNoted>(p, end, end);
}

// The lines that lie whole in the stretch from p, then the start of the
// one that goes on past it. A stretch that the marks found to hold no NUL
// nor CR (kDirty false) is read with no look for either; in another, a
// NUL fails the open at once, before its line ends, and a line with a CR
// is read apart.
template <Dialect kDialect, bool kValues>
template <bool kDirty, bool kNoted>
__attribute__((always_inline)) inline bool
Parser<kDialect, kValues>::readWholeLines(const char *p, const char *end, const char *nul)
{
    const char *ret = kDirty ? p : end;
    for (;; ++line_) {
        const char *const lineFeed = marks_.nextLineFeed(p, end);
        if (lineFeed == end) {
            if (p == end)
                return true;
            if (kDirty && nul < end)
                return fail(INI_ERROR_SYNTAX, reasons::kNulByte);
            carry(p, end);
            return true;
        }
        bool returns = false;
        if (kDirty) {
            if (nul < lineFeed)
                return fail(INI_ERROR_SYNTAX, reasons::kNulByte);
            if (ret <= p)
                ret = findByte(p, end, '\r');
            returns = ret < lineFeed;
        }
        if (!wholeLine<true, kNoted>(p, lineFeed, returns, true, end))
            return false;
        p = lineFeed + 1;
    }
}

// Flattened, as are stretchSse2 and finish, so that no record's store is
// left as a call (nor as a template's copy outside the library's names);
// parser.h says so at their declarations, where the attributes take hold.
template <Dialect kDialect, bool kValues>
template <bool kNoted>
__attribute__((flatten)) bool Parser<kDialect, kValues>::stretch(const char *p, const char *end)
{
    return readStretch<kNoted>(p, end);
}

// The same loop where the processor has SSE2: the fixed moves of a short
// name and value, inlined here, are then a few vector moves rather than a
// string move of sixteen words, which cost as much as the rest of a line.
template <Dialect kDialect, bool kValues>
template <bool kNoted>
__attribute__((target("sse2"), flatten)) bool
Parser<kDialect, kValues>::stretchSse2(const char *p, const char *end)
{
    return readStretch<kNoted>(p, end);
}

// A line that lies whole in memory, without its line feed, and without the
// CR before it when ended by one; with `returns` when it holds a CR. With
// kMarked, it lies in the stretch that ends at limit. Inlined into the loop
// of lines, whose call would cost a tenth of a line.
template <Dialect kDialect, bool kValues>
template <bool kMarked, bool kNoted>
__attribute__((always_inline)) inline bool
Parser<kDialect, kValues>::wholeLine(const char *p, const char *end, bool returns, bool ended,
                                     const char *limit)
{
    if (returns) {
        if (ended && end > p && end[-1] == '\r')
            --end;
        if (findByte(p, end, '\r') != end)
            return bad(reasons::kStrayReturn);
    }
    const WholeLine<kDialect, kMarked> whole(p, end, &marks_, limit);
    return readLine<kDialect, kValues, kNoted>(whole, state_, *this);
}

// The bytes [p, end) of a line that goes on past the stretch, or that ends
// at end: gathered past the write position when values are kept, else
// kept as a long line.
template <Dialect kDialect, bool kValues>
void Parser<kDialect, kValues>::carry(const char *p, const char *end)
{
    if (kValues) {
        const std::size_t n = static_cast<std::size_t>(end - p);
        gathered_ = gathered_ == 0 ? kGatherGap<kDialect> : gathered_;
        char *const at = room(n + kRecordOverLine);
        std::memcpy(at + gathered_, p, n);
        gathered_ += n;
    } else {
        if (!long_.active())
            long_.begin();
        long_.add(p, end);
    }
}

// The line carried, now that it has ended: with its line feed, or at the
// end of the input (ended false, where a CR at its end is stray). A
// gathered line is read where it lies, and its record made over it.
template <Dialect kDialect, bool kValues>
template <bool kNoted>
bool Parser<kDialect, kValues>::carried(bool ended)
{
    if (!kValues) {
        const bool stray = long_.settle(ended);
        long_.end();
        if (stray)
            return bad(reasons::kStrayReturn);
        return readLine<kDialect, false, kNoted>(long_, state_, *this);
    }
    const char *const p = document_.entries.position() + kGatherGap<kDialect>;
    const std::size_t n = gathered_ - kGatherGap<kDialect>;
    gathered_ = 0;
    return wholeLine<false, kNoted>(p, p + n, std::memchr(p, '\r', n) != nullptr, ended,
                                    nullptr);
}

template <Dialect kDialect, bool kValues>
__attribute__((flatten)) bool Parser<kDialect, kValues>::finish()
{
    if (!mark_.settle([this](const char *from, const char *to) { return text(from, to); }))
        return false;
    // A last line without its line feed, read by the loop that read the rest.
    const bool unended = carrying();
    if (unended) {
        bool read = false;
        if constexpr (kNotes)
            read = options_.note != nullptr ? carried<true>(false) : carried<false>(false);
        else
            read = carried<false>(false);
        if (!read)
            return false;
    }
    // A value that a '\' at the last line's end joins to the input's end
    // goes on into an empty line after that one, as git reads it.
    if constexpr (kDialect == Dialect::Git) {
        if (state_.gitGoesOn) {
            static constexpr char kNothing = '\0';
            line_ += unended ? 1 : 0;
            if (!wholeLine<false, false>(&kNothing, &kNothing, false, true, nullptr))
                return false;
        }
    }
    closeValue();
    writer_.finish();
    return true;
}

// What readLine tells of a line, into the records.
template <Dialect kDialect, bool kValues>
template <typename Line, typename Place>
inline bool Parser<kDialect, kValues>::blank(const Line &line, Place at)
{
    if (kValues && open_ != nullptr)
        goOn(line.name(at), 0);
    return true;
}

template <Dialect kDialect, bool kValues>
template <typename Line, typename Place>
inline bool Parser<kDialect, kValues>::continuation(const Line &line, Place text, Place end)
{
    if (kValues && open_ != nullptr)
        goOn(line.name(text), static_cast<std::size_t>(end - text));
    return true;
}

template <Dialect kDialect, bool kValues>
template <typename Line, typename Place>
inline bool Parser<kDialect, kValues>::section(const Line &line, Place name, std::size_t length,
                                               Place)
{
    return writer_.addSection(line.name(name), length) || overCount();
}

// An entry; one before any section goes in the section named "" (which the
// python dialect never has). Counted only now that the line is known to be
// good: a fault on the line that would pass the count limit is that line's
// own. Keeping values in the python dialect, its record stays open, for
// the lines to come may go on with its value.
template <Dialect kDialect, bool kValues>
template <typename Line, typename Place>
__attribute__((always_inline)) inline bool
Parser<kDialect, kValues>::entry(const Line &line, Place name, std::size_t length, Place separator,
                                 Place value, Place valueEnd)
{
    bool opens;
    if (!entryCounted(opens))
        return false;
    const bool hasValue = separator != line.end();
    // A long line keeps no value, and names no place for one.
    const char *const valueAt = kValues ? line.name(value) : nullptr;
    char *const record =
        store(line, opens, line.name(name), length, valueAt,
              hasValue ? static_cast<uint32_t>(valueEnd - value) : kNoValue);
    if (kValues && kDialect == Dialect::Python && hasValue) {
        open_ = record;
        openName_ = length;
        trailing_ = 0;
    }
    return true;
}

// A run of the current section begins at the next entry, in the section
// named "" if none came before; false past the count limit. Keeping names,
// the run begins where the longest name's record would go, whether or not
// it fits the chunk: once that is reserved there, a jump cannot come
// between. A record with a value opens its run where it lands (store).
template <Dialect kDialect, bool kValues>
bool Parser<kDialect, kValues>::openRun()
{
    if (!writer_.sectionOrUnnamed())
        return overCount();
    if (!kValues)
        writer_.openRun(document_.entries.reserve(entryRecordSize(INI_NAME_MAX)));
    return true;
}

// A git line as store() reads it: the name lies in the line, or in the
// scanner's buffer (buffered), which has room for a short name's fixed
// move; the value in the line.
template <typename Line>
struct GitStored {
    const Line &line;
    const char *name;
    bool buffered;
    static constexpr bool kReadsPast = Line::kReadsPast;
    bool readable(const char *from, std::size_t n) const
    {
        const bool inName = buffered && from >= name && from <= name + GitLine::kSlack;
        return inName ? n <= GitLine::kSlack : line.readable(from, n);
    }
};

// Whether name lies in the line, not in a scanner's buffer: a long line
// keeps none of its bytes.
template <typename Line>
bool inLine(const Line &line, const char *name)
{
    if constexpr (std::is_same_v<typename Line::Place, const char *>)
        return name >= line.begin() && name < line.end();
    else
        return false;
}

// A git entry, counted as entry() counts one, its name lowercased where it
// lies (lower) when it comes as written. Keeping values, its value is
// copied as written and, unless that is the value already, decoded over
// itself (RecordWriter::decodeGitValue); one that a '\' goes on with stays
// open for the lines it joins.
template <Dialect kDialect, bool kValues>
template <typename Line, typename Place>
__attribute__((always_inline)) inline bool
Parser<kDialect, kValues>::gitEntry(const Line &line, Place, const char *name,
                                    std::size_t length, Place separator, Place value,
                                    Place valueEnd, bool plain, bool goesOn, bool lower)
{
    bool opens;
    if (!entryCounted(opens))
        return false;
    const bool hasValue = separator != line.end();
    const GitStored<Line> stored{line, name, !inLine(line, name)};
    if constexpr (!kValues) {
        char *const record = store(stored, opens, name, length, nullptr, kNoValue);
        if (lower)
            RecordWriter::lowerName(record, length);
    } else {
        const auto raw = hasValue ? static_cast<uint32_t>(valueEnd - value) : kNoValue;
        char *const record = store(stored, opens, name, length, line.name(value), raw);
        if (lower)
            RecordWriter::lowerName(record, length);
        if (!hasValue)
            return true;
        char *const field = record + length + 1;
        if (!plain) {
            GitValueState from;
            const std::size_t decoded = RecordWriter::decodeGitValue(
                const_cast<char *>(valueBytes(field)), raw, from);
            storeValueLength(field, static_cast<uint32_t>(decoded));
            document_.entries.takeBack(raw - decoded);
        }
        if (goesOn) {
            open_ = record;
            openName_ = length;
            trailing_ = 0;
        }
    }
    return true;
}

// A line that a '\' joined to the open value: its bytes added to the
// record where it lies, and decoded there, from where the value stood.
template <Dialect kDialect, bool kValues>
template <typename Line, typename Place>
bool Parser<kDialect, kValues>::gitGoesOn(const Line &line, Place text, Place end,
                                          const GitValueState &from, bool goesOn)
{
    if (kValues && open_ != nullptr) {
        const auto n = static_cast<std::size_t>(end - text);
        char *const at = room(n);
        std::memmove(at, line.name(text), n);
        GitValueState state = from;
        const std::size_t decoded = RecordWriter::decodeGitValue(at, n, state);
        document_.entries.commit(decoded);
        char *const field = open_ + openName_ + 1;
        storeValueLength(field, valueLength(field) + static_cast<uint32_t>(decoded));
    }
    if (!goesOn)
        closeValue();
    return true;
}

template <Dialect kDialect, bool kValues>
template <typename Line>
bool Parser<kDialect, kValues>::tooLong(const Line &, const char *what, std::size_t length)
{
    // Apart, so that the reason's string is made only for such a line.
    return bad(reasons::nameTooLong(what, length).c_str());
}

template <Dialect kDialect, bool kValues>
bool Parser<kDialect, kValues>::bad(const char *reason)
{
    if (!options_.skipBadLines)
        return fail(INI_ERROR_SYNTAX, reason);
    if (options_.skipped != nullptr)
        options_.skipped(options_.context, line_, reason);
    return true;
}

// Apart from the loop of lines, which only calls it, as it calls bad: only
// the loop that notes does, taken when there is a note to tell (text).
template <Dialect kDialect, bool kValues>
void Parser<kDialect, kValues>::tell(const char *note)
{
    options_.note(options_.noteContext, line_, note);
}

template <Dialect kDialect, bool kValues>
bool Parser<kDialect, kValues>::fail(IniStatus status, const std::string &reason)
{
    failure_ = {status, status == INI_ERROR_SYNTAX ? line_ : 0, reason};
    return false;
}

template <Dialect kDialect, bool kValues>
bool Parser<kDialect, kValues>::overCount()
{
    return fail(INI_ERROR_TOO_LARGE, reasons::tooManyRecords());
}

// A line feed and the `length` bytes of a line that goes on with the open
// value, added to its record where it lies; with none, a blank line's line
// feed, which is taken back should the value end there. The text may lie
// in a gathered line, past the write position by a blank at least: it
// moves down over that line's start.
template <Dialect kDialect, bool kValues>
void Parser<kDialect, kValues>::goOn(const char *text, std::size_t length)
{
    char *const at = room(1 + length);
    std::memmove(at + 1, text, length);
    at[0] = '\n';
    document_.entries.commit(1 + length);
    char *const field = open_ + openName_ + 1;
    storeValueLength(field, valueLength(field) + static_cast<uint32_t>(1 + length));
    trailing_ = length == 0 ? trailing_ + 1 : 0;
}

// The open value, whole: less the blank lines at its end, as configparser's
// rstrip leaves it.
template <Dialect kDialect, bool kValues>
__attribute__((always_inline)) inline void Parser<kDialect, kValues>::closeValue()
{
    if (open_ == nullptr)
        return;
    if (trailing_ != 0) {
        document_.entries.takeBack(trailing_);
        char *const field = open_ + openName_ + 1;
        storeValueLength(field, valueLength(field) - static_cast<uint32_t>(trailing_));
    }
    open_ = nullptr;
}

// Room for `more` bytes past the write position and what is gathered
// there; the open record moves with them, should they move. Where the
// gathered bytes now lie.
template <Dialect kDialect, bool kValues>
char *Parser<kDialect, kValues>::room(std::size_t more)
{
    RecordStore &entries = document_.entries;
    char *const moved =
        entries.widen(open_ != nullptr ? open_ : entries.position(), gathered_, more);
    if (open_ != nullptr)
        open_ = moved;
    return entries.position();
}

// The record, whole, in the current section's run; with values, the first
// of a run (opens) opens it where the record lands. Where the bytes past a short name and
// value may be read, as in the stretch being read, such a name and value,
// as nearly all are, are copied in fixed moves rather than calls.
// Otherwise they may lie in a gathered line, where the record goes
// (records.h), or in what a long line kept. Without a value, `value` is
// the place past the name, so that the room past it is the room past both.
template <Dialect kDialect, bool kValues>
template <typename Line>
__attribute__((always_inline)) inline char *
Parser<kDialect, kValues>::store(const Line &line, bool opens, const char *name,
                                 std::size_t length, const char *value, uint32_t valueLength)
{
    char *at;
    std::size_t size;
    if (kValues) {
        const std::size_t bytes = valueLength == kNoValue ? 0 : valueLength;
        size = valuedEntryRecordSize(length, bytes);
        if (valueLength == kNoValue)
            value = name + length;
        // Room for the fixed moves whether or not they are made, so that
        // the test for them comes at the store, with the bytes at hand; but
        // a line that lies where its record goes (gathered) has room for
        // its record alone, which must land there.
        at = document_.entries.reserve(Line::kReadsPast ? size + kShortName + kShortValue : size);
        if (opens)
            writer_.openRun(at);
        storeValuedEntry<kShortName, kShortValue>(
            at, name, length, value, valueLength,
            length < kShortName && bytes < kShortValue && line.readable(value, kShortValue));
    } else {
        size = entryRecordSize(length);
        at = document_.entries.reserve(std::max(size, kShortName));
        storeEntry<kShortName>(at, name, length,
                               length < kShortName && line.readable(name, kShortName));
    }
    document_.entries.commit(size);
    writer_.added(length);
    return at;
}

template class Parser<Dialect::Default, false>;
template class Parser<Dialect::Default, true>;
template class Parser<Dialect::Python, false>;
template class Parser<Dialect::Python, true>;
template class Parser<Dialect::Git, false>;
template class Parser<Dialect::Git, true>;

} // namespace direrizi
