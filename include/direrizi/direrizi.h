/* SPDX-License-Identifier: MIT */
/*
 * direrizi.h - list the entry names of one INI section into a fixed buffer.
 *
 * The entry list
 * --------------
 * Starting at the caller's fill position, each entry name is written byte for
 * byte, followed by one NUL, in the order the INI library delivers them, with
 * no gap between them and no terminator after the last.
 *
 * The fit rule: a name of n bytes at position pos is taken whole (its bytes
 * and its NUL) only if one byte stays free after its NUL:
 *
 *     pos + n + 2 <= listSize
 *
 * The first name that does not fit is cut to its first listSize - pos - 2
 * bytes, with no NUL, which leaves the position at listSize - 2. After a cut,
 * further non-empty names copy nothing; an empty name still fits there (its
 * NUL lands at index listSize - 2). The byte at listSize - 1 is never written.
 *
 * Worked example, listSize 10, position 0 ('.' is a byte left untouched):
 *
 *     names "abcdefgh" (8 bytes)     abcdefgh\0.   result 9  (whole)
 *     names "abcdefghi" (9 bytes)    abcdefgh..    result 8  (cut, no NUL)
 *     names "abcdefghi", ""          abcdefgh\0.   result 9
 *     names "ab", "cde"              ab\0cde\0...  result 7
 *
 * A cut piece followed by an empty name's NUL looks like a whole name; a
 * caller that must know whether the list is complete compares what the list
 * took, the result less the starting position, with what the section's names
 * need (the sum of each name's length plus one).
 *
 * When there is no room at all, because the position is negative, at
 * listSize - 1 or beyond, or listSize is below 2, nothing is written and the
 * position stays where it is. Every entry of the section is fetched all the
 * same, even after the buffer is full. The rule holds for every 32-bit size
 * and position: it is evaluated without signed overflow, so that no size or
 * position near INT32_MAX or INT32_MIN makes a byte land outside
 * [start, listSize - 1).
 */
#ifndef DIRERIZI_H
#define DIRERIZI_H

#include <stdint.h>

#include <direrizi/ini_library.h>
#include <direrizi/version.h>

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Appends the names of all entries of section sectionName to listBuffer as an
 * entry list (above), and returns the new fill position.
 *
 *   iniHandle    a file opened through the INI library; only passed on to it.
 *                Its current section and cursor are moved: on return the
 *                cursor stands past the last entry of sectionName.
 *   sectionName  passed to iniObjectSeek unchanged. For a section it does not
 *                find, the listing copies whatever the INI library's cursor
 *                then gives: nothing, with this project's INI library.
 *   listBuffer   listSize bytes, owned by the caller. Only bytes from the
 *                starting position up to index listSize - 2 are ever written.
 *   listSize     the size of listBuffer in bytes. Any value is safe: below 2,
 *                nothing fits.
 *   listPos      the fill position, read and written: the list starts at
 *                *listPos, and after each name *listPos is advanced by the
 *                bytes written. It is never reset and never moves back.
 *
 * Result: the final value of *listPos.
 *
 * No error is reported: a missing section or a small buffer shows only in
 * what the list holds.
 *
 * Its stack frame is a little over INI_NAME_MAX + 1 bytes (1088 with GCC 12
 * and Debian's hardening set);
 * it takes nothing from the heap and keeps no state between calls. It holds
 * no lock: calls on different handles may run at the same time in different
 * threads; nothing else may use the same handle, buffer or position during a
 * call.
 *
 * No argument may be NULL.
 */
/* The name is fixed: installers call it so. A name that begins with '_' at
   file scope is reserved in C and C++, which clang's -Wreserved-identifier
   (in -Weverything) tells every caller that includes this header; it is
   silenced for this one declaration alone. */
#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wunknown-warning-option"
#pragma clang diagnostic ignored "-Wreserved-identifier"
#endif
/*@ requires position: \valid(listPos);
    requires list:
      0 <= *listPos <= listSize - 2 ==>
        \valid(listBuffer + (*listPos .. listSize - 2)) &&
        \separated(listPos, listBuffer + (*listPos .. listSize - 2));
    ensures result: \result == *listPos;
    ensures never_back: \old(*listPos) <= *listPos;
    behavior room:
      assumes 0 <= *listPos <= listSize - 2;
      assigns *listPos, listBuffer[*listPos .. listSize - 2], iniLibraryState;
      ensures within: *listPos <= listSize - 1;
      ensures untouched: \forall integer i; *listPos <= i <= listSize - 2 ==>
        listBuffer[i] == \old(listBuffer[i]);
    behavior no_room:
      assumes *listPos < 0 || listSize < 2 || *listPos >= listSize - 1;
      assigns *listPos, iniLibraryState;
      ensures unchanged: *listPos == \old(*listPos);
    complete behaviors;
    disjoint behaviors;
*/
int32_t _direrizi_GetEntries(IniHandle iniHandle, const char *sectionName,
                             char *listBuffer, int32_t listSize,
                             int32_t *listPos);
#ifdef __clang__
#pragma clang diagnostic pop
#endif

#ifdef __cplusplus
}
#endif

#endif
