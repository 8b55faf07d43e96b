#include <cstring>

#include "direrizi.h"

extern "C" int32_t _direrizi_GetEntries(IniHandle iniHandle,
                                        const char *sectionName,
                                        char *listBuffer, int32_t listSize,
                                        int32_t *listPos)
{
    char nameBuffer[INI_NAME_MAX + 1]; // filled by iniProperty alone

    iniObjectSeek(iniHandle, sectionName);
    iniPropertyFirst(iniHandle);
    while (iniPropertyEOL(iniHandle) != 1) {
        iniProperty(iniHandle, nameBuffer);
        const size_t nameLength = std::strlen(nameBuffer);
        const int32_t pos = *listPos;

        // The room, listSize - pos - 2, is only computed where it cannot
        // overflow and is not negative. Anywhere else nothing can be
        // written, and the position stays where it is.
        if (pos >= 0 && listSize >= 2 && pos <= listSize - 2) {
            const int32_t room = listSize - 2 - pos;
            // Whole when pos + nameLength + 2 <= listSize, else cut to the
            // room; both keep the sum below listSize.
            const int32_t copyLength = nameLength <= static_cast<size_t>(room)
                                           ? static_cast<int32_t>(nameLength) + 1
                                           : room;
            std::strncpy(listBuffer + pos, nameBuffer,
                         static_cast<size_t>(copyLength));
            *listPos = pos + copyLength;
        }
        iniPropertyNext(iniHandle);
    }
    return *listPos;
}
