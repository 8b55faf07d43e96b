/* SPDX-License-Identifier: MIT */
/*
 * ini_library.h - the INI library operations that the entry listing calls.
 *
 * The INI library reads an INI file once and walks it through a handle. In
 * its words a section is an "object" and an entry is a "property". A handle
 * carries one current object and one property cursor under it; the calls
 * below move both.
 *
 * Any library that provides these five operations with this behaviour can
 * sit under the listing; ini/ in this project is one.
 */
#ifndef DIRERIZI_INI_LIBRARY_H
#define DIRERIZI_INI_LIBRARY_H

#include <stdint.h>
#ifdef __FRAMAC__
#include <string.h> /* the prover's strlen and valid_read_string, for the contracts */
#endif

/*
 * The calls throw nothing. C++11 and later are told so; C and C++98 have no
 * word for it.
 */
#if defined(__cplusplus) && __cplusplus >= 201103L
#define DIRERIZI_NOEXCEPT noexcept
#else
#define DIRERIZI_NOEXCEPT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/*
 * The longest entry name, in bytes without its NUL, that iniProperty ever
 * delivers. A reader of names sizes its buffer as INI_NAME_MAX + 1.
 */
#define INI_NAME_MAX 1003

/* An open INI file: opaque, pointer-sized, owned by whoever opened it. */
typedef struct IniFile *IniHandle;

/*
 * For the proof of the listing: everything the INI library keeps (its files,
 * their current objects and cursors) stands as this one ghost variable, the
 * only thing the five operations change besides, for iniProperty, the name
 * written. The compiler sees none of it.
 */
/*@ ghost extern int iniLibraryState; */

/*
 * Makes the section called objectName the current object. When the file has
 * no such section, the cursor that iniPropertyFirst then sets is past the end
 * at once. The name is only read.
 */
/*@ assigns iniLibraryState \from iniLibraryState, ini, objectName[0 ..]; */
int32_t iniObjectSeek(IniHandle ini, const char *objectName) DIRERIZI_NOEXCEPT;

/* Puts the cursor on the current object's first property, or past the end. */
/*@ assigns iniLibraryState \from iniLibraryState, ini; */
int32_t iniPropertyFirst(IniHandle ini) DIRERIZI_NOEXCEPT;

/*
 * Returns exactly 1 when the cursor is past the last property. Any other
 * value means that a property is under the cursor.
 */
/*@ assigns iniLibraryState \from iniLibraryState, ini;
    assigns \result \from iniLibraryState, ini; */
int32_t iniPropertyEOL(IniHandle ini) DIRERIZI_NOEXCEPT;

/*
 * Writes the name of the property under the cursor into name, ended by a NUL.
 * The buffer's size is not passed: it must hold INI_NAME_MAX + 1 bytes.
 */
/*@ requires room: \valid(name + (0 .. INI_NAME_MAX));
    assigns iniLibraryState \from iniLibraryState, ini;
    assigns name[0 .. INI_NAME_MAX] \from iniLibraryState, ini;
    ensures name_ended: valid_read_string(name);
    ensures name_bounded: strlen(name) <= INI_NAME_MAX; */
int32_t iniProperty(IniHandle ini, char *name) DIRERIZI_NOEXCEPT;

/* Moves the cursor to the next property, or past the last. */
/*@ assigns iniLibraryState \from iniLibraryState, ini; */
int32_t iniPropertyNext(IniHandle ini) DIRERIZI_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif
