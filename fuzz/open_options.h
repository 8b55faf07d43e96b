// SPDX-License-Identifier: MIT
// The dialect of an open as a fuzz input picks it, and the value calls read
// whole and cut: the fuzz targets' common part for the options of the open,
// beside the open, the value read and the dump of tests/ini_reading.h.
#ifndef OPEN_OPTIONS_H
#define OPEN_OPTIONS_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ini_reading.h"
#include <direrizi/ini_file.h>

// Every flag the library knows, in the low bits of one byte, so that each
// byte value picks one combination and the fuzzer reaches all of them;
// both dialects at once is the git dialect (flagsOf), which the tests'
// refusal of them leaves nothing to find in.
constexpr uint32_t kAllFlags = INI_KEEP_VALUES | INI_DIALECT_PYTHON | INI_BARE_NAMES |
                               INI_IGNORE_CASE | INI_SKIP_BAD_LINES | INI_DIALECT_GIT |
                               INI_NOTES;

// How many inputs ran with each combination, told on stderr as the fuzzer
// exits, so that a run shows that it reached every dialect.
class FlagsTally {
public:
    static FlagsTally &get()
    {
        static FlagsTally tally;
        return tally;
    }

    void count(uint32_t flags) { ++runs_[flags]; }

private:
    FlagsTally() { (void)std::atexit([] { get().tell(); }); }

    void tell() const
    {
        uint64_t python = 0;
        uint64_t git = 0;
        uint64_t all = 0;
        for (uint32_t flags = 0; flags <= kAllFlags; ++flags) {
            all += runs_[flags];
            python += (flags & INI_DIALECT_PYTHON) != 0 ? runs_[flags] : 0;
            git += (flags & INI_DIALECT_GIT) != 0 ? runs_[flags] : 0;
        }
        (void)std::fprintf(stderr,
                           "inputs by flags: default dialect %llu, python dialect %llu, git "
                           "dialect %llu;",
                           static_cast<unsigned long long>(all - python - git),
                           static_cast<unsigned long long>(python),
                           static_cast<unsigned long long>(git));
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
    uint32_t flags = byte & kAllFlags;
    if ((flags & INI_DIALECT_GIT) != 0)
        flags &= ~uint32_t{INI_DIALECT_PYTHON};
    FlagsTally::get().count(flags);
    return flags;
}

// The value through a call, whole (sized from a first call with no room),
// and then again into a buffer of a size that `pick` chooses among the
// sizes that cut it, fit it exactly or leave room: every cut must keep the
// whole value's first bytes and tell the same need. The whole read, or
// NONE, MISSING or NOT_KEPT with an empty text.
template <typename Call>
Value checkedValue(uint8_t pick, Call call)
{
    Value whole = valueOf(call);
    const int32_t need = whole.result;
    const int32_t room = need > 0 ? need : 1;
    const int32_t sizes[] = {0, 1, room - 1, room, room + 1, 2, room / 2, room + 7};
    const int32_t size = sizes[pick % (sizeof sizes / sizeof sizes[0])];
    const Value cut = valueInto(size, call);
    if (cut.result != need ||
        (size > 0 && cut.text != whole.text.substr(0, static_cast<std::size_t>(size - 1))))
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

// Under INI_DIALECT_GIT, the case of a name up to its first '.' changed,
// which the dialect must still find, as git finds section.Sub: the
// section's part of a section name, all of an entry's.
inline std::string gitFlipped(const std::string &s)
{
    const std::size_t dot = s.find('.');
    return caseFlipped(s.substr(0, dot)) + (dot == std::string::npos ? "" : s.substr(dot));
}

// The name as a lookup that must find it may spell it: in another case
// where the open matches names whatever their case.
inline std::string otherSpelling(const OpenedWith &open, const std::string &name)
{
    if (open.has(INI_DIALECT_GIT))
        return gitFlipped(name);
    return open.has(INI_IGNORE_CASE) ? caseFlipped(name) : name;
}

#endif
