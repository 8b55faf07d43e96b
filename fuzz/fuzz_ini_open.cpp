// SPDX-License-Identifier: MIT
// The INI layer on any bytes: opening either fails with a message or gives a
// handle whose every section lists, with every name within INI_NAME_MAX,
// whole into a buffer of its measure and one byte more, and cut, within
// its buffer, into smaller ones.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <direrizi/direrizi.h>
#include <direrizi/ini_file.h>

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    IniHandle ini = nullptr;
    IniError error;
    const IniStatus status =
        iniFileOpenText(reinterpret_cast<const char *>(data), size, "fuzz.ini", &ini, &error);
    if (status != INI_OK) {
        if (ini != nullptr || error.message[0] == '\0' ||
            (status == INI_ERROR_SYNTAX && error.line < 1))
            std::abort();
        return 0;
    }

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
        iniObjectSeek(ini, section.get());
        for (iniPropertyFirst(ini); iniPropertyEOL(ini) != 1; iniPropertyNext(ini)) {
            iniProperty(ini, entry.get());
            checkName(entry.get());
        }
    }
    iniFileClose(ini);
    return 0;
}
