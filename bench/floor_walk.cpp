// SPDX-License-Identifier: MIT
#include "floor_walk.h"

#include <cstring>

// Walks the properties from first to EOL, copying names one after another at list + *pos; the
// caller sets *pos beforehand, and its final value is also the result.
extern "C" int32_t floorGetEntries(IniHandle ini, const char *section, char *list,
                                   int32_t size, int32_t *pos)
{
    char name[INI_NAME_MAX + 1];
    iniObjectSeek(ini, section);
    iniPropertyFirst(ini);
    while (iniPropertyEOL(ini) != 1) {
        iniProperty(ini, name);
        // The NUL counts, so "path" takes 5 bytes.
        auto copyLength = static_cast<int32_t>(std::strlen(name)) + 1;
        if (copyLength + *pos + 1 > size)
            copyLength = size - *pos - 2;
        std::strncpy(list + *pos, name, static_cast<std::size_t>(copyLength));
        *pos += copyLength;
        iniPropertyNext(ini);
    }
    return *pos;
}
