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
    const uint32_t b = static_cast<unsigned char>(c) - 1u;
    return b < 32 && ((kBlanks >> b) & 1u) != 0;
}

const char *find(const char *p, const char *end, char c)
{
    const void *at = p == end ? nullptr : std::memchr(p, c, static_cast<std::size_t>(end - p));
    return at == nullptr ? end : static_cast<const char *>(at);
}

// The first ':' in [p, end), or end: four bytes a step, for a name is too
// short for a call to pay and too long for a byte a step.
const char *findColon(const char *p, const char *end)
{
    for (; end - p >= 4; p += 4) {
        uint32_t w;
        std::memcpy(&w, p, sizeof w);
        const uint32_t x = w ^ 0x3A3A3A3Au; // a zero byte where a ':' is
        // The lowest bit set is the first ':' (a bit above it may be false).
        const uint32_t found = (x - 0x01010101u) & ~x & 0x80808080u;
        if (found != 0)
            return p + __builtin_ctz(found) / 8;
    }
    while (p < end && *p != ':')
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

} // namespace

LineParser::LineParser(Document &file, const IniOptions &options)
    : file_(file), writer_(file), python_((options.flags & INI_DIALECT_PYTHON) != 0),
      bare_((options.flags & INI_BARE_NAMES) != 0),
      skip_((options.flags & INI_SKIP_BAD_LINES) != 0), skipped_(options.skipped),
      context_(options.context), sse2_(haveSse2())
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
    return lines(p, end);
}

// The same loop where the processor has SSE2: the fixed moves of a short
// name and value, inlined here, are then a few vector moves rather than a
// string move of sixteen words, which cost as much as the rest of a line.
__attribute__((target("sse2"), flatten)) bool LineParser::spanSse2(const char *p, const char *end)
{
    return lines(p, end);
}

// Lines that lie whole in a stretch of the input are read where they lie,
// their line feeds and equals signs found from the stretch's marks; the
// start of one that goes on in the next stretch is held until its end
// comes. A NUL fails the open at once, before its line ends, as it does in
// IniParser.
__attribute__((always_inline)) inline bool LineParser::lines(const char *p, const char *end)
{
    const bool dirty = marks_.mark(p, static_cast<std::size_t>(end - p));
    const char *const nul = dirty ? find(p, end, '\0') : end;
    const char *ret = dirty ? find(p, end, '\r') : end;
    stretchEnd_ = end;
    while (p < end) {
        const char *const lineFeed = marks_.nextLineFeed(p, end);
        if (nul < lineFeed)
            return fail(INI_ERROR_SYNTAX, reasons::kNulByte);
        if (lineFeed == end) {
            carry_.append(p, end);
            break;
        }
        if (ret < p)
            ret = find(p, end, '\r');
        bool good = false;
        if (carry_.empty()) {
            marked_ = true;
            good = line(p, lineFeed, ret < lineFeed, true);
            marked_ = false;
        } else {
            carry_.append(p, lineFeed);
            good = line(carry_.data(), carry_.data() + carry_.size(),
                        carry_.find('\r') != std::string::npos, true);
            // A long line's room goes back rather than staying held.
            if (carry_.capacity() > 2 * INI_READ_SIZE)
                std::string().swap(carry_);
            else
                carry_.clear();
        }
        if (!good)
            return false;
        ++line_;
        p = lineFeed + 1;
    }
    keepHeld(); // the stretch's bytes may go once it returns
    return true;
}

__attribute__((flatten)) bool LineParser::finish()
{
    if (!settleStart())
        return false;
    // A last line without its line feed, where a CR at the end is stray.
    if (!carry_.empty() && !line(carry_.data(), carry_.data() + carry_.size(),
                                 carry_.find('\r') != std::string::npos, false))
        return false;
    flush();
    writer_.finish();
    return true;
}

// A line without its line feed, and without the CR before it when ended
// by one; with `returns` when it holds a CR.
__attribute__((always_inline)) inline bool LineParser::line(const char *p, const char *end, bool returns, bool ended)
{
    if (returns) {
        if (ended && end > p && end[-1] == '\r')
            --end;
        if (find(p, end, '\r') != end)
            return bad(reasons::kStrayReturn);
    }
    return python_ ? pythonLine(p, end) : defaultLine(p, end);
}

// The default format, by IniParser's rules and in its order of faults;
// inlined into the loop of lines, whose call would cost a tenth of a line.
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
    // As many lines have one blank on each side of the '=' as none: that
    // one is stepped over without a branch, as IniParser does, and any more
    // by the loops.
    const char before = equals > q ? equals[-1] : '=';
    const char *nameEnd = equals - (static_cast<int>(before == ' ') | static_cast<int>(before == '\t'));
    const std::size_t length = bytesOf(q, trim<isBlank>(q, nameEnd));
    if (length > INI_NAME_MAX)
        return tooLong("entry", length);
    entryIndent_ = q - p;
    if (equals == end)
        return addEntry(q, length, end, 0, false);
    const char after = equals + 1 < end ? equals[1] : '=';
    const char *value = skip<isBlank>(
        equals + 1 + (static_cast<int>(after == ' ') | static_cast<int>(after == '\t')), end);
    return addEntry(q, length, value, bytesOf(value, trim<isBlank>(value, end)), true);
}

// The python dialect: configparser's _read, a line at a time, in its order
// of tests (ini_file.h).
__attribute__((always_inline)) inline bool LineParser::pythonLine(const char *p, const char *end)
{
    const char *s = skip<isPythonBlank>(p, end);
    const char *t = trim<isPythonBlank>(s, end);
    if (s == t) { // an empty line inside a value is kept in it
        if (entryCurrent_ && pendingHasValue_ && !dropped_) {
            keepHeld();
            pendingValue_ += '\n';
        }
        return true;
    }
    if (*s == ';' || *s == '#')
        return true;
    const std::size_t indent = bytesOf(p, s);
    if (inSection_ && entryCurrent_ && indent > indentLevel_) {
        if (!pendingHasValue_)
            return bad(reasons::kDeeperAfterBareName);
        if (!dropped_) {
            keepHeld();
            pendingValue_ += '\n';
            pendingValue_.append(s, t);
        }
        return true;
    }
    indentLevel_ = indent; // a bad line's too, as configparser sets it
    if (*s == '[' && t - s >= 3) {
        // The name runs to the line's last ']', one byte at least.
        const void *close = memrchr(s + 2, ']', bytesOf(s + 2, t));
        if (close != nullptr) {
            flush();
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
    const char *equals = marked_ ? marks_.nextEquals(s, t) : find(s, t, '=');
    const char *sep = findColon(s, equals);
    if (sep == t && !bare_)
        return bad(reasons::kNoSeparator);
    const char *nameEnd = trim<isPythonBlank>(s, sep);
    flush();
    if (nameEnd == s) { // configparser's empty name, which ends the entry before
        entryCurrent_ = false;
        return bad(reasons::kEmptyName);
    }
    const bool hasValue = sep != t;
    const std::size_t length = bytesOf(s, nameEnd);
    entryCurrent_ = true;
    pendingHasValue_ = hasValue;
    // A name too long is an entry that configparser would keep: the lines
    // that go on with its value are skipped with it.
    dropped_ = length > INI_NAME_MAX;
    if (dropped_)
        return tooLong("entry", length);
    if (!counted())
        return false;
    const char *value = hasValue ? skip<isPythonBlank>(sep + 1, t) : t;
    hold(s, length, value, bytesOf(value, t), hasValue);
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

// An entry of the default format, stored at once; one before any section
// goes in the section named "".
inline bool LineParser::addEntry(const char *name, std::size_t length, const char *value,
                          std::size_t valueLength, bool hasValue)
{
    if (!writer_.sectionOrUnnamed())
        return overCount();
    if (!counted())
        return false;
    store(name, length, value, hasValue ? static_cast<uint32_t>(valueLength) : kNoValue,
          marked_);
    return true;
}

// A python entry, whose value may go on over the lines to come: while it
// lies in the stretch being read it is only pointed at, so that an entry
// that ends before the stretch does is copied once, into its record.
__attribute__((always_inline)) inline void LineParser::hold(const char *name, std::size_t length, const char *value,
                      std::size_t valueLength, bool hasValue)
{
    pending_ = true;
    pendingHasValue_ = hasValue;
    heldName_ = name;
    heldNameLength_ = length;
    heldValue_ = value;
    heldValueLength_ = valueLength;
    if (!marked_)
        keepHeld();
}

// The held entry copied, for it outlives the bytes it lies in, or goes on.
void LineParser::keepHeld()
{
    if (heldName_ == nullptr)
        return;
    pendingName_.assign(heldName_, heldNameLength_);
    pendingValue_.assign(heldValue_, heldValueLength_);
    heldName_ = nullptr;
}

// The held entry, whole: its value less the empty lines at its end, as
// configparser's rstrip leaves it.
__attribute__((always_inline)) inline void LineParser::flush()
{
    if (!pending_)
        return;
    pending_ = false;
    if (heldName_ != nullptr) { // one line, trimmed already
        store(heldName_, heldNameLength_, heldValue_,
              pendingHasValue_ ? static_cast<uint32_t>(heldValueLength_) : kNoValue, true);
        heldName_ = nullptr;
        return;
    }
    std::size_t length = pendingValue_.size();
    while (length > 0 && pendingValue_[length - 1] == '\n')
        --length;
    store(pendingName_.data(), pendingName_.size(), pendingValue_.data(),
          pendingHasValue_ ? static_cast<uint32_t>(length) : kNoValue, false);
    if (pendingValue_.capacity() > 2 * INI_READ_SIZE)
        std::string().swap(pendingValue_);
}

// The record, whole, in the current section's run: the first of a run
// opens it where the record lands, as IniParser::openRun does. With
// `inStretch`, the name and value lie in the stretch being read, whose
// bytes up to its end may be read: a short name and value, as nearly all
// are, are then copied in fixed moves rather than calls.
__attribute__((always_inline)) inline void LineParser::store(const char *name, std::size_t length, const char *value,
                       uint32_t valueLength, bool inStretch)
{
    const std::size_t bytes = valueLength == kNoValue ? 0 : valueLength;
    const std::size_t size =
        file_.values ? valuedEntryRecordSize(length, bytes) : entryRecordSize(length);
    // The value lies past the name (or is none, at the line's end), so that
    // the room past it is the room past both.
    const bool moves = inStretch && length < kShortName && bytes < kShortValue &&
                       stretchEnd_ - value >= static_cast<std::ptrdiff_t>(kShortValue);
    char *at = file_.entries.reserve(moves ? size + kShortName + kShortValue : size);
    if (!writer_.runOpen())
        writer_.openRun(at);
    if (file_.values)
        storeValuedEntry<kShortName, kShortValue>(at, name, length, value, valueLength, moves);
    else
        storeEntry<kShortName>(at, name, length, moves);
    file_.entries.commit(size);
    writer_.added(length);
}

} // namespace direrizi
