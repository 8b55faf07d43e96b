// SPDX-License-Identifier: MIT
#include "fast_ini.h"

#include <cstring>

// Builds names from a rotating alphabet, name i starting at letter i % 26, and lists them through
// one shared cursor: iniPropertyFirst rewinds it, iniProperty copies the current name,
// iniPropertyNext steps on until iniPropertyEOL returns 1.
IniFile::IniFile(std::size_t count, std::size_t length)
{
    packed.reserve(count * (length + 1));
    offsets.reserve(count + 1);
    for (std::size_t i = 0; i < count; ++i) {
        offsets.push_back(packed.size());
        for (std::size_t k = 0; k < length; ++k)
            packed.push_back(static_cast<char>('a' + (i + k) % 26));
        packed.push_back('\0');
    }
    // The extra end offset lets iniProperty size the last name like the others.
    offsets.push_back(packed.size());
}

int32_t iniObjectSeek(IniHandle, const char *) noexcept { return 1; }

int32_t iniPropertyFirst(IniHandle ini) noexcept
{
    ini->cursor = 0;
    return 1;
}

int32_t iniPropertyEOL(IniHandle ini) noexcept
{
    return ini->cursor >= ini->count() ? 1 : 0;
}

int32_t iniProperty(IniHandle ini, char *name) noexcept
{
    const std::size_t from = ini->offsets[ini->cursor];
    std::memcpy(name, ini->packed.data() + from, ini->offsets[ini->cursor + 1] - from);
    return 1;
}

int32_t iniPropertyNext(IniHandle ini) noexcept
{
    ++ini->cursor;
    return 1;
}
