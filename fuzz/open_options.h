// SPDX-License-Identifier: MIT
// The dialect of an open as a fuzz input picks it, what a lenient open told
// of the lines it skipped, and the value calls read into buffers of exactly
// the size asked, on the heap, so that AddressSanitizer sees a byte written
// past one: the fuzz targets' common part for the options of the open.
#ifndef OPEN_OPTIONS_H
#define OPEN_OPTIONS_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <direrizi/ini_file.h>

// Every flag the library knows, in the low bits of one byte, so that each
// byte value picks one combination and the fuzzer reaches all of them.
constexpr uint32_t kAllFlags =
    INI_KEEP_VALUES | INI_DIALECT_PYTHON | INI_BARE_NAMES | INI_IGNORE_CASE | INI_SKIP_BAD_LINES;

// How many inputs ran with each combination, told on stderr as the fuzzer
// exits, so that a run shows that it reached every dialect.
class FlagsTally {
public:
    static FlagsTally &get()
    {
        static FlagsTally tally;
        return tally;
    }

    void count(uint32_t flags) { ++runs_[flags & kAllFlags]; }

private:
    FlagsTally() { (void)std::atexit([] { get().tell(); }); }

    void tell() const
    {
        uint64_t python = 0;
        uint64_t all = 0;
        for (uint32_t flags = 0; flags <= kAllFlags; ++flags) {
            all += runs_[flags];
            python += (flags & INI_DIALECT_PYTHON) != 0 ? runs_[flags] : 0;
        }
        (void)std::fprintf(stderr, "inputs by flags: default dialect %llu, python dialect %llu;",
                           static_cast<unsigned long long>(all - python),
                           static_cast<unsigned long long>(python));
        for (uint32_t flags = 0; flags <= kAllFlags; ++flags)
            (void)std::fprintf(stderr, " 0x%02x:%llu", static_cast<unsigned>(flags),
                               static_cast<unsigned long long>(runs_[flags]));
        (void)std::fprintf(stderr, "\n");
    }

    uint64_t runs_[kAllFlags + 1] = {};
};

// The flags of an input, counted.
inline uint32_t flagsOf(uint8_t byte)
{
    FlagsTally::get().count(byte);
    return byte & kAllFlags;
}

// An open's options with the lines skipped gathered, "LINE: reason" each.
class OpenOptions {
public:
    explicit OpenOptions(uint32_t flags) : options_{flags, &OpenOptions::tell, this} {}
    OpenOptions(const OpenOptions &) = delete;
    OpenOptions &operator=(const OpenOptions &) = delete;

    const IniOptions *get() const { return &options_; }
    uint32_t flags() const { return options_.flags; }
    bool has(uint32_t flag) const { return (options_.flags & flag) != 0; }

    std::vector<std::string> skipped;

private:
    static void tell(void *context, int32_t line, const char *reason)
    {
        auto *self = static_cast<OpenOptions *>(context);
        // Told only of lines, and only when the open was asked to skip them.
        if (!self->has(INI_SKIP_BAD_LINES) || line < 1 || reason == nullptr ||
            reason[0] == '\0')
            std::abort();
        self->skipped.push_back(std::to_string(line) + ": " + reason);
    }

    IniOptions options_;
};

// What a value call gave: its result and the text it left, or, when it was
// given no room, no text.
struct ValueRead {
    int32_t result = 0;
    std::string text;
};

// A value call into a heap buffer of exactly `size` bytes (none, and a NULL
// pointer, for 0), checked against the contract that holds whatever the
// value: the buffer holds a NUL-ended text when it has a byte at all, and a
// result of 1 or more is what the whole value needs.
template <typename Call>
ValueRead readValue(int32_t size, Call call)
{
    const std::unique_ptr<char[]> buffer(size > 0 ? new char[static_cast<std::size_t>(size)]
                                                  : nullptr);
    if (size > 0)
        std::memset(buffer.get(), 'U', static_cast<std::size_t>(size));
    ValueRead read;
    read.result = call(buffer.get(), size);
    if (read.result < INI_VALUE_NOT_KEPT)
        std::abort();
    if (size > 0) {
        const void *end = std::memchr(buffer.get(), '\0', static_cast<std::size_t>(size));
        if (end == nullptr)
            std::abort();
        read.text.assign(buffer.get(), static_cast<std::size_t>(static_cast<const char *>(end) -
                                                                buffer.get()));
        // Only a value has text, and no more of it than fits and it needs.
        if (!read.text.empty() &&
            (read.result < 1 || read.text.size() + 1 > static_cast<std::size_t>(read.result)))
            std::abort();
    }
    return read;
}

// The value through a call, whole (sized from a first call with no room),
// and then again into a buffer of a size that `pick` chooses among the
// sizes that cut it, fit it exactly or leave room: every cut must keep the
// whole value's first bytes and tell the same need. The whole read, or
// NONE, MISSING or NOT_KEPT with an empty text.
template <typename Call>
ValueRead checkedValue(uint8_t pick, Call call)
{
    const ValueRead sized = readValue(0, call);
    const int32_t need = sized.result;
    ValueRead whole = readValue(need > 0 ? need : 1, call);
    if (whole.result != need ||
        (need > 0 ? whole.text.size() + 1 != static_cast<std::size_t>(need)
                  : !whole.text.empty()))
        std::abort();
    const int32_t room = need > 0 ? need : 1;
    const int32_t sizes[] = {0, 1, room - 1, room, room + 1, 2, room / 2, room + 7};
    const int32_t size = sizes[pick % (sizeof sizes / sizeof sizes[0])];
    const ValueRead cut = readValue(size, call);
    if (cut.result != need || (size > 0 && cut.text != whole.text.substr(0, std::size_t(size - 1))))
        std::abort();
    return whole;
}

// ASCII case folded, as INI_IGNORE_CASE matches names.
inline std::string folded(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return s;
}

// The same name in another ASCII case, which INI_IGNORE_CASE must still find.
inline std::string caseFlipped(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ? static_cast<char>(c ^ 0x20) : c;
    });
    return s;
}

#endif
