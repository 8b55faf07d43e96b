// SPDX-License-Identifier: MIT
// How the tests, configparser's reader and the fuzz targets open the INI
// layer with options and read a handle back: one open wrapper, one value
// read and one dump, through the C API alone, so that they hold whatever
// parser lies behind it. No GoogleTest here, for the fuzz targets and
// ini_read link it too: what breaks a rule of the API that these check is
// told to contractBroken, which each program defines as it fails (a test
// failed, an abort, an exit).
#ifndef INI_READING_H
#define INI_READING_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <direrizi/ini_file.h>

// Told of each rule of the API that a reading saw broken, in words.
void contractBroken(const std::string &what);

// What a value call gave: its result, and the text it wrote before its NUL.
struct Value {
    int32_t result = 0;
    std::string text;

    bool operator==(const Value &o) const { return result == o.result && text == o.text; }
};

// A value call into a buffer of exactly `size` bytes on the heap (none, and
// a NULL pointer, for 0 or less), so that AddressSanitizer and memcheck see
// a byte written past it; its result checked against the buffer contract
// of ini_file.h, which holds whatever the value: a NUL-ended text whenever
// there is a byte of room, empty but for a value, the whole value when it
// fits and its first size - 1 bytes when it does not.
template <class Call> Value valueInto(int32_t size, Call call)
{
    const auto room = static_cast<std::size_t>(size > 0 ? size : 0);
    const std::unique_ptr<char[]> buffer(room > 0 ? new char[room] : nullptr);
    if (room > 0)
        std::memset(buffer.get(), 'U', room);
    Value v;
    v.result = call(buffer.get(), size);
    if (v.result < INI_VALUE_NOT_KEPT)
        contractBroken("a value call gave " + std::to_string(v.result));
    if (room == 0)
        return v;
    const void *end = std::memchr(buffer.get(), '\0', room);
    if (end == nullptr) {
        contractBroken("a value call left no NUL in " + std::to_string(size) + " bytes");
        return v;
    }
    v.text.assign(static_cast<const char *>(buffer.get()), static_cast<const char *>(end));
    const std::size_t expected =
        v.result <= 0 ? 0 : std::min(static_cast<std::size_t>(v.result), room) - 1;
    if (v.text.size() != expected)
        contractBroken("a value call of result " + std::to_string(v.result) + " wrote " +
                       std::to_string(v.text.size()) + " bytes into " + std::to_string(size));
    return v;
}

// The two-call read of a value, as a caller that knows no size makes it: a
// first call with no room for the size, a second with exactly that room,
// which must give the same size and the whole value.
template <class Call> Value valueOf(Call call)
{
    const int32_t need = valueInto(0, call).result;
    Value whole = valueInto(need > 0 ? need : 1, call);
    if (whole.result != need)
        contractBroken("a value call asked for " + std::to_string(need) + " bytes, then " +
                       std::to_string(whole.result));
    return whole;
}

// The value under the property cursor, and iniValueLookup's, read so.
Value propertyValue(IniHandle ini);
Value lookedUp(IniHandle ini, const std::string &section, const std::string &name);

struct DumpedEntry {
    std::string name;
    Value value;

    bool operator==(const DumpedEntry &o) const { return name == o.name && value == o.value; }
};

struct DumpedSection {
    std::string name;
    std::vector<DumpedEntry> entries;

    bool operator==(const DumpedSection &o) const
    {
        return name == o.name && entries == o.entries;
    }
};

// What a handle holds as its cursors give it: every section in walk order,
// each entry under it in file order with its value. Each section the walk
// gives must be found by its name, and measure what its entries hold.
using Dump = std::vector<DumpedSection>;

Dump dumpOf(IniHandle ini);

// A dump in one line: "[a] x=1 y=(0)[b] z", each section in brackets and
// its entries after it, a value after '=' (an entry with no value "(0)"),
// a name alone where the handle keeps no values.
std::string shown(const Dump &dump);

// A line an open skipped, or failed at, and its reason.
struct Told {
    int32_t line;
    std::string reason;

    bool operator==(const Told &o) const { return line == o.line && reason == o.reason; }
};

// No set of flags: the opens without options (iniFileOpenText,
// iniFileOpenFd, iniFileOpen), where the flags of an open are asked for.
constexpr uint32_t kWithoutOptions = UINT32_MAX;

// Whether an open of these flags (or kWithoutOptions) has the flag.
constexpr bool hasFlag(uint32_t flags, uint32_t flag)
{
    return flags != kWithoutOptions && (flags & flag) != 0;
}

// How an open is given its bytes, beside text whole.
struct FromFd {
    int fd;
    const char *name;
};
struct FromPath {
    const char *path;
};
// Through a descriptor that gives each read one piece of the text, of the
// sizes given in turn and over again, so that lines are cut where no read
// of a file or pipe would cut them; named test.ini.
struct InPieces {
    const std::string &text;
    std::vector<std::size_t> sizes;
};

// An open with the given flags (or kWithoutOptions), the lines it told as
// skipped and, with INI_NOTES, as noted gathered; the handle, if any, is
// closed with it.
class OpenedWith {
public:
    OpenedWith(const std::string &text, uint32_t flags, const char *name = "test.ini");
    OpenedWith(FromFd from, uint32_t flags);
    OpenedWith(FromPath from, uint32_t flags);
    OpenedWith(const InPieces &from, uint32_t flags);
    ~OpenedWith();
    OpenedWith(const OpenedWith &) = delete;
    OpenedWith &operator=(const OpenedWith &) = delete;

    IniStatus status() const { return status_; }
    const IniError &error() const { return error_; }
    IniHandle handle() const { return ini_; }
    uint32_t flags() const { return options_.options.flags; }
    bool has(uint32_t flag) const { return hasFlag(flags(), flag); }
    const std::vector<Told> &told() const { return told_; }
    // The lines told with INI_NOTES, each once, in file order.
    const std::vector<Told> &notes() const { return notes_; }

    // The dump of the handle; empty when the open failed.
    Dump dump() const;

    // All of it in a few lines, to compare two opens by: each line told
    // ("skipped LINE: reason", then "noted LINE: note"), then the dump
    // shown, or the open's message.
    std::string outcome() const;

private:
    const IniOptions *options() const;
    void check();
    static void tell(void *context, int32_t line, const char *reason);
    static void note(void *context, int32_t line, const char *note);

    IniNotedOptions options_;
    std::vector<Told> told_;
    std::vector<Told> notes_;
    IniHandle ini_ = nullptr;
    IniError error_{};
    IniStatus status_ = INI_OK;
};

#endif
