// The INI layer on any bytes: opening either fails with a message or gives a
// handle whose every section lists, with every name within INI_NAME_MAX.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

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
        iniObjectSeek(ini, section.get());
        for (iniPropertyFirst(ini); iniPropertyEOL(ini) != 1; iniPropertyNext(ini)) {
            iniProperty(ini, entry.get());
            checkName(entry.get());
        }
    }
    iniFileClose(ini);
    return 0;
}
