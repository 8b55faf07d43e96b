#include <cstring>

#include <direrizi/direrizi.h>

extern "C" int32_t _direrizi_GetEntries(IniHandle iniHandle,
                                        const char *sectionName,
                                        char *listBuffer, int32_t listSize,
                                        int32_t *listPos)
{
    char nameBuffer[INI_NAME_MAX + 1]; // filled by iniProperty alone

    // Only positions below listSize - 1 have room; none has when listSize
    // is below 2. Compared as unsigned, a negative position has none either,
    // and no sum below can overflow.
    const uint32_t roomEnd =
        listSize >= 2 ? static_cast<uint32_t>(listSize) - 1 : 0;

    iniObjectSeek(iniHandle, sectionName);
    iniPropertyFirst(iniHandle);
    while (iniPropertyEOL(iniHandle) != 1) {
        iniProperty(iniHandle, nameBuffer);
        const size_t nameLength = std::strlen(nameBuffer);
        const auto pos = static_cast<uint32_t>(*listPos);
        if (pos < roomEnd) {
            const uint32_t room = roomEnd - 1 - pos; // listSize - pos - 2
            // Whole when pos + nameLength + 2 <= listSize, else cut.
            const uint32_t copyLength =
                nameLength <= room ? static_cast<uint32_t>(nameLength) + 1
                                   : room;
            std::strncpy(listBuffer + pos, nameBuffer, copyLength);
            *listPos = static_cast<int32_t>(pos + copyLength);
        }
        iniPropertyNext(iniHandle);
    }
    return *listPos;
}
