// SPDX-License-Identifier: MIT
#include <string.h>

#include <direrizi/direrizi.h>

int32_t _direrizi_GetEntries(IniHandle iniHandle, const char *sectionName,
                             char *listBuffer, int32_t listSize,
                             int32_t *listPos)
{
    char nameBuffer[INI_NAME_MAX + 1]; // filled by iniProperty alone

    // Only positions below listSize - 1 have room; none has when listSize
    // is below 2. Against this bound, never negative, the test below is one
    // unsigned comparison, and no sum after it can overflow.
    const int32_t roomEnd = listSize >= 2 ? listSize - 1 : 0;

    iniObjectSeek(iniHandle, sectionName);
    iniPropertyFirst(iniHandle);
    /*@ loop invariant never_back: \at(*listPos, Pre) <= *listPos;
        loop invariant within:
          0 <= \at(*listPos, Pre) <= listSize - 2 ==> *listPos <= listSize - 1;
        loop invariant unchanged:
          \at(*listPos, Pre) < 0 || \at(*listPos, Pre) > listSize - 2 ==>
            *listPos == \at(*listPos, Pre);
        loop invariant untouched:
          0 <= \at(*listPos, Pre) <= listSize - 2 ==>
            \forall integer i; *listPos <= i <= listSize - 2 ==>
              listBuffer[i] == \at(listBuffer[i], Pre);
        // The list's range is empty when the start is negative.
        loop assigns *listPos, nameBuffer[0 .. INI_NAME_MAX], iniLibraryState,
          listBuffer[(\at(*listPos, Pre) < 0 ? listSize : \at(*listPos, Pre))
                     .. listSize - 2];
    */
    while (iniPropertyEOL(iniHandle) != 1) {
        iniProperty(iniHandle, nameBuffer);
        const size_t nameLength = strlen(nameBuffer);
        const int32_t pos = *listPos;
        if (pos >= 0 && pos < roomEnd) {
            const int32_t room = roomEnd - 1 - pos; // listSize - pos - 2
            // Whole when pos + nameLength + 2 <= listSize, else cut.
            const int32_t copyLength = nameLength <= (size_t)room
                                           ? (int32_t)nameLength + 1
                                           : room;
            strncpy(listBuffer + pos, nameBuffer, (size_t)copyLength);
            // The bytes copied, in the terms of strncpy's own contract.
            /*@ assert copied_whole: nameLength < copyLength ==>
                  strcmp(listBuffer + pos, &nameBuffer[0]) == 0; */
            /*@ assert copied_cut: copyLength <= nameLength ==> memcmp{Here, Here}(
                  listBuffer + pos, &nameBuffer[0], copyLength) == 0; */
            *listPos = pos + copyLength;
        }
        /*@ assert whole: 0 <= pos && pos + nameLength + 2 <= listSize ==>
              *listPos == pos + nameLength + 1; */
        /*@ assert cut: 0 <= pos <= listSize - 2 < pos + nameLength ==>
              *listPos == listSize - 2; */
        //@ assert no_room: pos < 0 || pos > listSize - 2 ==> *listPos == pos;
        iniPropertyNext(iniHandle);
    }
    return *listPos;
}
