// SPDX-License-Identifier: MIT
#include "line_parser.h"

#include <algorithm>
#include <cstring>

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

// The default format's blanks.
bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// What Python's str.strip() takes off among ASCII bytes, but for CR and
// LF, which end a line before it is read: space, tab, VT, FF and the four
// separators 0x1C to 0x1F. The other blanks it strips are not ASCII, and
// are text here (ini_file.h says so).
bool isPythonBlank(char c)
{
    // One bit for each, at the byte less one, so that a shift and a mask
    // test all eight (NUL wraps round to no bit).
    constexpr uint32_t kBlanks = 1u << (' ' - 1) | 1u << ('\t' - 1) | 1u << (0x0B - 1) |
                                 1u << (0x0C - 1) | 0xFu << (0x1C - 1);
    // Without a branch: the byte before a separator is a blank as often as
    // not, and a branch there would go each way at random.
    const uint32_t b = static_cast<unsigned char>(c) - 1u;
    return ((kBlanks >> (b & 31u)) & static_cast<uint32_t>(b < 32)) != 0;
}

const char *find(const char *p, const char *end, char c)
{
    const void *at = p == end ? nullptr : std::memchr(p, c, static_cast<std::size_t>(end - p));
    return at == nullptr ? end : static_cast<const char *>(at);
}

// The first '=' or ':' in [p, end), or end, for a line that no marks
// cover.
const char *findSeparator(const char *p, const char *end)
{
    while (p < end && *p != '=' && *p != ':')
        ++p;
    return p;
}

template <bool (*kBlank)(char)>
const char *skip(const char *p, const char *end)
{
    while (p < end && kBlank(*p))
        ++p;
    return p;
}

template <bool (*kBlank)(char)>
const char *trim(const char *p, const char *end)
{
    while (end > p && kBlank(end[-1]))
        --end;
    return end;
}

std::size_t bytesOf(const char *p, const char *end)
{
    return static_cast<std::size_t>(end - p);
}

// The end of the name before a separator. As many lines have one blank on
// each side of it as none: that one is stepped over without a branch, as
// IniParser does, and any more by the loops.
template <bool (*kBlank)(char)>
const char *nameEnd(const char *name, const char *separator)
{
    const char before = separator > name ? separator[-1] : '=';
    return trim<kBlank>(name, separator - static_cast<int>(kBlank(before)));
}

// Where the value after a separator begins.
template <bool (*kBlank)(char)>
const char *valueStart(const char *separator, const char *end)
{
    const char after = separator + 1 < end ? separator[1] : '=';
    return skip<kBlank>(separator + 1 + static_cast<int>(kBlank(after)), end);
}

} // namespace

LineParser::LineParser(Document &file, const IniOptions &options)
    : file_(file), writer_(file), python_((options.flags & INI_DIALECT_PYTHON) != 0),
      bare_((options.flags & INI_BARE_NAMES) != 0),
      skip_((options.flags & INI_SKIP_BAD_LINES) != 0), skipped_(options.skipped),
      context_(options.context), values_(file.values), sse2_(haveSse2())
{
}

bool LineParser::feed(const char *p, const char *end)
{
    return mark_.feed(p, end, [this](const char *from, const char *to) { return text(from, to); });
}

bool LineParser::settleStart()
{
    return mark_.settle([this](const char *from, const char *to) { return text(from, to); });
}

bool LineParser::text(const char *p, const char *end)
{
    while (p < end) {
        const std::size_t n = std::min(static_cast<std::size_t>(end - p), ByteMarks::kSpan);
        if (!(sse2_ ? spanSse2(p, p + n) : span(p, p + n)))
            return false;
        p += n;
    }
    return true;
}

// Flattened, as are spanSse2 and finish, so that no record's store is
// left as a call (nor as a template's copy outside the library's names).
__attribute__((flatten)) bool LineParser::span(const char *p, const char *end)
{
    return values_ ? lines<true>(p, end) : lines<false>(p, end);
}

// The same loop where the processor has SSE2: the fixed moves of a short
// name and value, inlined here, are then a few vector moves rather than a
// string move of sixteen words, which cost as much as the rest of a line.
__attribute__((target("sse2"), flatten)) bool LineParser::spanSse2(const char *p, const char *end)
{
    return values_ ? lines<true>(p, end) : lines<false>(p, end);
}

// Lines that lie whole in a stretch of the input are read where they lie,
// their line feeds and separators found from the stretch's marks; one that
// goes on past the stretch is gathered until its end comes. In a stretch
// without a NUL or a CR, the lines nearly every file is made of are read
// by a loop of their own (defaultLines, pythonLines), and line() reads the
// rest. A NUL fails the open at once, before its line ends, as it does in
// IniParser.
template <bool kValues>
__attribute__((always_inline)) inline bool LineParser::lines(const char *p, const char *end)
{
    const bool dirty = marks_.mark(p, static_cast<std::size_t>(end - p), python_);
    const char *const nul = dirty ? find(p, end, '\0') : end;
    const char *ret = dirty ? find(p, end, '\r') : end;
    stretchEnd_ = end;
    marked_ = true;
    while (p < end) {
        if (!dirty && gathered_ == 0) {
            p = python_ ? pythonLines<kValues>(p, end) : defaultLines<kValues>(p, end);
            if (p == nullptr)
                return false;
            if (p == end)
                break;
        }
        const char *const lineFeed = marks_.nextLineFeed(p, end);
        if (nul < lineFeed)
            return fail(INI_ERROR_SYNTAX, reasons::kNulByte);
        if (gathered_ != 0 || lineFeed == end) {
            gather(p, lineFeed);
            if (lineFeed == end)
                break;
            if (!gathered<kValues>(true))
                return false;
        } else {
            if (ret < p)
                ret = find(p, end, '\r');
            if (!line<kValues>(p, lineFeed, ret < lineFeed, true))
                return false;
        }
        ++line_;
        p = lineFeed + 1;
    }
    marked_ = false;
    return true;
}

// Whole lines of the default format, while they are what nearly every line
// is: an entry at the line's start, a blank line or a comment; they are
// read as defaultLine reads them. The first other line, or the start of
// one that goes on past the stretch, is where it stops.
template <bool kValues>
__attribute__((always_inline)) inline const char *LineParser::defaultLines(const char *p, const char *end)
{
    bool entered = false;
    for (;; ++line_) {
        const char *const lineFeed = marks_.nextLineFeed(p, end);
        if (lineFeed == end)
            break;
        if (p != lineFeed && *p != ';' && *p != '#') {
            if (isBlank(*p) || *p == '[')
                break;
            const char *const equals = marks_.nextEquals(p, lineFeed);
            if (equals == lineFeed)
                break;
            const std::size_t length = bytesOf(p, nameEnd<isBlank>(p, equals));
            if (length > INI_NAME_MAX)
                break;
            const char *value = lineFeed;
            const char *valueEnd = lineFeed;
            if (kValues) {
                value = valueStart<isBlank>(equals, lineFeed);
                valueEnd = trim<isBlank>(value, lineFeed);
            }
            if (!addEntry<kValues>(p, length, value, bytesOf(value, valueEnd), true))
                return nullptr;
            entered = true;
        }
        p = lineFeed + 1;
    }
    if (entered)
        entryIndent_ = 0;
    return p;
}

// The same for the python dialect, as pythonLine reads them: in a section,
// an entry at the line's start, which no line before goes on with, an empty
// line or a comment.
template <bool kValues>
__attribute__((always_inline)) inline const char *LineParser::pythonLines(const char *p, const char *end)
{
    if (!inSection_)
        return p;
    bool entered = false;
    for (;; ++line_) {
        const char *const lineFeed = marks_.nextLineFeed(p, end);
        if (lineFeed == end)
            break;
        if (p == lineFeed) {
            if (open_ != nullptr)
                goOn(p, 0);
        } else if (*p != ';' && *p != '#') {
            if (isPythonBlank(*p) || *p == '[')
                break;
            const char *const separator = marks_.nextEquals(p, lineFeed);
            if (separator == lineFeed)
                break;
            const std::size_t length = bytesOf(p, nameEnd<isPythonBlank>(p, separator));
            if (length == 0 || length > INI_NAME_MAX)
                break;
            closeValue();
            if (!counted())
                return nullptr;
            const char *value = lineFeed;
            const char *valueEnd = lineFeed;
            if (kValues) {
                value = skip<isPythonBlank>(separator + 1, lineFeed);
                valueEnd = trim<isPythonBlank>(value, lineFeed);
            }
            pythonEntry<kValues>(p, length, value, bytesOf(value, valueEnd), true);
            entered = true;
        }
        p = lineFeed + 1;
    }
    if (entered) {
        indentLevel_ = 0;
        entryCurrent_ = true;
        currentHasValue_ = true;
    }
    return p;
}

// The bytes [p, end) of a line that goes on past the stretch, or that ends
// at end, added to what was gathered of it.
void LineParser::gather(const char *p, const char *end)
{
    const std::size_t n = bytesOf(p, end);
    char *const at = room(n + kRecordOverLine);
    std::memcpy(at + gathered_, p, n);
    gathered_ += n;
}

// The line gathered, read where it lies: its record is made over it.
template <bool kValues>
bool LineParser::gathered(bool ended)
{
    const char *const p = file_.entries.position();
    const std::size_t n = gathered_;
    gathered_ = 0;
    marked_ = false;
    const bool good = line<kValues>(p, p + n, std::memchr(p, '\r', n) != nullptr, ended);
    marked_ = true;
    return good;
}

__attribute__((flatten)) bool LineParser::finish()
{
    if (!settleStart())
        return false;
    // A last line without its line feed, where a CR at the end is stray.
    if (gathered_ != 0 && !(values_ ? gathered<true>(false) : gathered<false>(false)))
        return false;
    closeValue();
    writer_.finish();
    return true;
}

// A line without its line feed, and without the CR before it when ended
// by one; with `returns` when it holds a CR.
template <bool kValues>
__attribute__((always_inline)) inline bool LineParser::line(const char *p, const char *end, bool returns, bool ended)
{
    if (returns) {
        if (ended && end > p && end[-1] == '\r')
            --end;
        if (find(p, end, '\r') != end)
            return bad(reasons::kStrayReturn);
    }
    return python_ ? pythonLine<kValues>(p, end) : defaultLine<kValues>(p, end);
}

// The default format, by IniParser's rules and in its order of faults;
// inlined into the loop of lines, whose call would cost a tenth of a line.
template <bool kValues>
__attribute__((always_inline)) inline bool LineParser::defaultLine(const char *p, const char *end)
{
    const char *q = skip<isBlank>(p, end);
    if (q == end || *q == ';' || *q == '#')
        return true;
    if (*q == '[') {
        const char *close = find(q + 1, end, ']');
        if (close == end)
            return bad(reasons::kSectionWithoutClose);
        const char *after = skip<isBlank>(close + 1, end);
        if (after != end && *after != ';' && *after != '#')
            return bad(reasons::kTextAfterSection);
        const char *name = skip<isBlank>(q + 1, close);
        const std::size_t length = bytesOf(name, trim<isBlank>(name, close));
        if (length > INI_NAME_MAX)
            return tooLong("section", length);
        entryIndent_ = -1;
        return addSection(name, length);
    }
    const char *equals = marked_ ? marks_.nextEquals(q, end) : find(q, end, '=');
    if (equals == end && !bare_)
        return bad(entryIndent_ >= 0 && q - p > entryIndent_ ? reasons::kNoEqualsDeeper
                                                             : reasons::kNoEquals);
    const std::size_t length = bytesOf(q, nameEnd<isBlank>(q, equals));
    if (length > INI_NAME_MAX)
        return tooLong("entry", length);
    entryIndent_ = q - p;
    if (equals == end)
        return addEntry<kValues>(q, length, end, 0, false);
    const char *value = valueStart<isBlank>(equals, end);
    return addEntry<kValues>(q, length, value, bytesOf(value, trim<isBlank>(value, end)), true);
}

// The python dialect: configparser's _read, a line at a time, in its order
// of tests (ini_file.h).
template <bool kValues>
__attribute__((always_inline)) inline bool LineParser::pythonLine(const char *p, const char *end)
{
    const char *s = skip<isPythonBlank>(p, end);
    const char *t = trim<isPythonBlank>(s, end);
    if (s == t) { // an empty line inside a value is kept in it
        if (open_ != nullptr)
            goOn(t, 0);
        return true;
    }
    if (*s == ';' || *s == '#')
        return true;
    const std::size_t indent = bytesOf(p, s);
    if (inSection_ && entryCurrent_ && indent > indentLevel_) {
        if (!currentHasValue_)
            return bad(reasons::kDeeperAfterBareName);
        if (open_ != nullptr)
            goOn(s, bytesOf(s, t));
        return true;
    }
    indentLevel_ = indent; // a bad line's too, as configparser sets it
    if (*s == '[' && t - s >= 3) {
        // The name runs to the line's last ']', one byte at least.
        const void *close = memrchr(s + 2, ']', bytesOf(s + 2, t));
        if (close != nullptr) {
            closeValue();
            entryCurrent_ = false;
            const std::size_t length = bytesOf(s + 1, static_cast<const char *>(close));
            if (length > INI_NAME_MAX)
                return tooLong("section", length);
            inSection_ = true;
            return addSection(s + 1, length);
        }
    }
    if (!inSection_)
        return bad(reasons::kBeforeFirstSection);
    const char *sep = marked_ ? marks_.nextEquals(s, t) : findSeparator(s, t);
    if (sep == t && !bare_)
        return bad(reasons::kNoSeparator);
    const char *nameEnd = trim<isPythonBlank>(s, sep);
    closeValue();
    if (nameEnd == s) { // configparser's empty name, which ends the entry before
        entryCurrent_ = false;
        return bad(reasons::kEmptyName);
    }
    const bool hasValue = sep != t;
    const std::size_t length = bytesOf(s, nameEnd);
    entryCurrent_ = true;
    currentHasValue_ = hasValue;
    // A name too long is an entry that configparser would keep: the lines
    // that go on with its value are skipped with it, for it has no record.
    if (length > INI_NAME_MAX)
        return tooLong("entry", length);
    if (!counted())
        return false;
    const char *value = hasValue ? skip<isPythonBlank>(sep + 1, t) : t;
    pythonEntry<kValues>(s, length, value, bytesOf(value, t), hasValue);
    return true;
}

bool LineParser::bad(const char *reason)
{
    if (!skip_)
        return fail(INI_ERROR_SYNTAX, reason);
    if (skipped_ != nullptr)
        skipped_(context_, line_, reason);
    return true;
}

// Apart, so that the reason's string is made only for such a line.
bool LineParser::tooLong(const char *what, std::size_t length)
{
    return bad(reasons::nameTooLong(what, length).c_str());
}

bool LineParser::fail(IniStatus status, const std::string &reason)
{
    failure_ = {status, status == INI_ERROR_SYNTAX ? line_ : 0, reason};
    return false;
}

bool LineParser::overCount()
{
    return fail(INI_ERROR_TOO_LARGE, reasons::tooManyRecords());
}

bool LineParser::addSection(const char *name, std::size_t length)
{
    return writer_.addSection(name, length) || overCount();
}

// An entry of the default format; one before any section goes in the
// section named "".
template <bool kValues>
inline bool LineParser::addEntry(const char *name, std::size_t length, const char *value,
                                 std::size_t valueLength, bool hasValue)
{
    if (!writer_.sectionOrUnnamed())
        return overCount();
    if (!counted())
        return false;
    store<kValues>(name, length, value, hasValue ? static_cast<uint32_t>(valueLength) : kNoValue);
    return true;
}

// A python entry, counted already. Keeping values, its record stays open,
// for the lines to come may go on with its value.
template <bool kValues>
__attribute__((always_inline)) inline void LineParser::pythonEntry(const char *name, std::size_t length,
                                                                   const char *value,
                                                                   std::size_t valueLength,
                                                                   bool hasValue)
{
    char *const record =
        store<kValues>(name, length, value, hasValue ? static_cast<uint32_t>(valueLength) : kNoValue);
    if (kValues && hasValue) {
        open_ = record;
        openName_ = length;
        trailing_ = 0;
    }
}

// A line feed and the `length` bytes of a line that goes on with the open
// value, added to its record where it lies; with none, a blank line's line
// feed, which is taken back should the value end there. The text may lie
// in a gathered line, past the write position by a blank at least: it
// moves down over that line's start.
void LineParser::goOn(const char *text, std::size_t length)
{
    char *const at = room(1 + length);
    std::memmove(at + 1, text, length);
    at[0] = '\n';
    file_.entries.commit(1 + length);
    char *const field = open_ + openName_ + 1;
    storeValueLength(field, valueLength(field) + static_cast<uint32_t>(1 + length));
    trailing_ = length == 0 ? trailing_ + 1 : 0;
}

// The open value, whole: less the blank lines at its end, as configparser's
// rstrip leaves it.
__attribute__((always_inline)) inline void LineParser::closeValue()
{
    if (open_ == nullptr)
        return;
    if (trailing_ != 0) {
        file_.entries.takeBack(trailing_);
        char *const field = open_ + openName_ + 1;
        storeValueLength(field, valueLength(field) - static_cast<uint32_t>(trailing_));
    }
    open_ = nullptr;
}

// Room for `more` bytes past the write position and what is gathered
// there; the open record moves with them, should they move. Where the
// gathered bytes now lie.
char *LineParser::room(std::size_t more)
{
    RecordStore &entries = file_.entries;
    char *const moved =
        entries.widen(open_ != nullptr ? open_ : entries.position(), gathered_, more);
    if (open_ != nullptr)
        open_ = moved;
    return entries.position();
}

// The record, whole, in the current section's run: the first of a run
// opens it where the record lands, as IniParser::openRun does. When the
// line lies in the stretch being read (marked_), whose bytes up to its end
// may be read, a short name and value, as nearly all are, are copied in
// fixed moves rather than calls. Otherwise they may lie in a gathered
// line, where the record goes (records.h).
template <bool kValues>
__attribute__((always_inline)) inline char *LineParser::store(const char *name, std::size_t length,
                                                              const char *value,
                                                              uint32_t valueLength)
{
    const std::size_t bytes = valueLength == kNoValue ? 0 : valueLength;
    const std::size_t size =
        kValues ? valuedEntryRecordSize(length, bytes) : entryRecordSize(length);
    // The value lies past the name (or is none, at the line's end), so that
    // the room past it is the room past both.
    const bool moves = marked_ && length < kShortName && bytes < kShortValue &&
                       stretchEnd_ - value >= static_cast<std::ptrdiff_t>(kShortValue);
    char *at = file_.entries.reserve(moves ? size + kShortName + kShortValue : size);
    if (!writer_.runOpen())
        writer_.openRun(at);
    if (kValues)
        storeValuedEntry<kShortName, kShortValue>(at, name, length, value, valueLength, moves);
    else
        storeEntry<kShortName>(at, name, length, moves);
    file_.entries.commit(size);
    writer_.added(length);
    return at;
}

} // namespace direrizi
