// SPDX-License-Identifier: MIT
// The INI layer on any bytes, in the dialect that the input's first byte
// picks: opening either fails with a message or gives a handle whose every
// section lists, with every name within INI_NAME_MAX, whole into a buffer of
// its measure and one byte more, and cut, within its buffer, into smaller
// ones; whose every value reads whole and cut into buffers of sizes that the
// input's second byte picks; and whose lookup of a name gives the value of
// its last repeat in the section.
//
// The input: the flags (open_options.h), the byte that picks the value
// buffers' sizes, then the text.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include <direrizi/direrizi.h>
#include <direrizi/ini_file.h>
#include "open_options.h"

namespace {

// Exactly INI_NAME_MAX + 1 bytes on the heap, so that AddressSanitizer sees
// a name that does not fit.
using NameBuffer = std::unique_ptr<char[]>;

void checkName(const char *name)
{
    if (std::strlen(name) > INI_NAME_MAX)
        std::abort();
}

constexpr char kUntouched = 'U';

// The section's list into a heap buffer of exactly `size` bytes, so that
// AddressSanitizer sees a byte written past it: the bytes it holds, which
// never reach its last byte.
std::string listInto(IniHandle ini, const char *section, std::size_t size)
{
    const std::unique_ptr<char[]> buffer(new char[size]);
    std::memset(buffer.get(), kUntouched, size);
    int32_t position = 0;
    const int32_t end =
        _direrizi_GetEntries(ini, section, buffer.get(), static_cast<int32_t>(size), &position);
    if (end != position || position < 0 || static_cast<std::size_t>(position) + 1 > size ||
        buffer[size - 1] != kUntouched)
        std::abort();
    return std::string(buffer.get(), static_cast<std::size_t>(position));
}

// Blanks that no value begins or ends with, in either dialect.
bool trimmed(const std::string &value)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    return value.empty() || (!blank(value.front()) && !blank(value.back()));
}

// Lookups cost time in proportion to the section's entries: a few hundred
// of them keep a large input quick.
constexpr int kLookups = 256;

// The entry under the property cursor's value, checked whole and cut; its
// name and value are kept for the lookups.
void checkValue(IniHandle ini, const OpenedWith &options, uint8_t pick, const char *entry,
                std::map<std::string, std::pair<std::string, Value>> &last)
{
    const Value value = checkedValue(pick, [ini](char *buffer, int32_t size) {
        return iniPropertyValue(ini, buffer, size);
    });
    const bool kept = options.has(INI_KEEP_VALUES);
    // An entry under the cursor has a value, or none as a bare name, which
    // git reads always. A git value may be quoted with blanks at its ends,
    // and escape a line feed.
    const bool git = options.has(INI_DIALECT_GIT);
    if (!kept ? value.result != INI_VALUE_NOT_KEPT
              : value.result < (options.has(INI_BARE_NAMES) || git ? INI_VALUE_NONE : 1))
        std::abort();
    if ((!git && !trimmed(value.text)) ||
        (!options.has(INI_DIALECT_PYTHON) && !git && value.text.find('\n') != std::string::npos) ||
        (!git && value.text.find('\r') != std::string::npos))
        std::abort();
    const std::string key = options.has(INI_IGNORE_CASE) ? folded(entry) : std::string(entry);
    last[key] = {entry, value};
}

// Each name seen in the section gives its last repeat's value, and, under
// INI_IGNORE_CASE, in another case too; a name that no entry can have gives
// none; the walk's cursor stays where it was.
void checkLookups(IniHandle ini, const OpenedWith &options, uint8_t pick, const char *section,
                  const std::map<std::string, std::pair<std::string, Value>> &last,
                  int &budget)
{
    const std::string longest(INI_NAME_MAX + 1, 'n');
    const bool kept = options.has(INI_KEEP_VALUES);
    const Value none = valueInto(1, [&](char *buffer, int32_t size) {
        return iniValueLookup(ini, section, longest.c_str(), buffer, size);
    });
    if (kept && none.result != INI_VALUE_MISSING)
        std::abort();
    for (const auto &named : last) {
        const auto &seen = named.second;
        if (budget-- <= 0)
            return;
        std::string name = seen.first;
        std::string object = section;
        if ((pick & 1) != 0) {
            name = options.has(INI_DIALECT_GIT) ? caseFlipped(name) : otherSpelling(options, name);
            object = otherSpelling(options, object);
        }
        const Value found = checkedValue(pick, [&](char *buffer, int32_t size) {
            return iniValueLookup(ini, object.c_str(), name.c_str(), buffer, size);
        });
        if (found.result != seen.second.result || found.text != seen.second.text)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const uint32_t flags = flagsOf(data[0]);
    const uint8_t pick = data[1];
    const OpenedWith options(std::string(reinterpret_cast<const char *>(data) + 2, size - 2),
                             flags, "fuzz.ini");
    if (options.status() != INI_OK) {
        if (options.status() == INI_ERROR_SYNTAX && options.error().line < 1)
            std::abort();
        return 0;
    }
    const IniHandle ini = options.handle();
    int budget = kLookups;

    NameBuffer section(new char[INI_NAME_MAX + 1]);
    NameBuffer entry(new char[INI_NAME_MAX + 1]);
    static char list[4096];
    for (iniObjectFirst(ini); iniObjectEOL(ini) != 1; iniObjectNext(ini)) {
        iniObject(ini, section.get());
        checkName(section.get());
        int32_t position = 0;
        _direrizi_GetEntries(ini, section.get(), list, sizeof list, &position);
        if (iniPropertyEOL(ini) != 1)
            std::abort();
        const auto measure = static_cast<std::size_t>(iniObjectMeasure(ini, section.get()));
        const std::string whole = listInto(ini, section.get(), measure + 1);
        if (whole.size() != measure ||
            (measure < sizeof list && whole != std::string(list, measure)))
            std::abort();
        for (const std::size_t room : {std::size_t{1}, std::size_t{2}, measure / 2 + 1, measure})
            if (room > 0 && listInto(ini, section.get(), room).size() > measure)
                std::abort();
        // Under INI_IGNORE_CASE a section is found in any case, under
        // INI_DIALECT_GIT in any case of its part before a '.', and
        // measures the same.
        const std::string other = otherSpelling(options, section.get());
        if (iniObjectSeek(ini, other.c_str()) != 1 ||
            iniObjectMeasure(ini, other.c_str()) != static_cast<int64_t>(measure))
            std::abort();
        std::map<std::string, std::pair<std::string, Value>> last;
        for (iniPropertyFirst(ini); iniPropertyEOL(ini) != 1; iniPropertyNext(ini)) {
            iniProperty(ini, entry.get());
            checkName(entry.get());
            checkValue(ini, options, pick, entry.get(), last);
        }
        // Past the end there is no value (nor, without values, a value kept).
        const int32_t past =
            valueInto(1, [ini](char *b, int32_t n) { return iniPropertyValue(ini, b, n); }).result;
        if (past != INI_VALUE_MISSING && (options.has(INI_KEEP_VALUES) || past != INI_VALUE_NOT_KEPT))
            std::abort();
        checkLookups(ini, options, pick, section.get(), last, budget);
        // The lookups moved no cursor: still past the section's end.
        if (iniPropertyEOL(ini) != 1)
            std::abort();
    }
    if (iniObjectEOL(ini) != 1)
        std::abort();
    return 0;
}
