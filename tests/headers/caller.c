/* SPDX-License-Identifier: MIT */
/*
 * A caller that only includes the public headers, compiled in every C and
 * C++ dialect by the table in CMakeLists.txt. HEADERS picks which: 1 the
 * listing's, 2 the INI layer's, 3 both. With GUARDS_TAKEN the caller has
 * headers of its own guarded by the names that generic guards would use.
 */
#ifdef GUARDS_TAKEN
#define INI_FILE_H
#define INI_LIBRARY_H
#endif

#if HEADERS & 1
#include <direrizi/direrizi.h>
#endif
#if HEADERS & 2
#include <direrizi/ini_file.h>
#endif

#if defined(__cplusplus) && __cplusplus >= 201103L
/* Where the language can say that a call throws nothing, the headers say it. */
static_assert(noexcept(iniPropertyEOL(0)), "the INI calls are noexcept");
#endif

int caller_uses_the_headers(IniHandle ini, char *buffer, int32_t size, int32_t *pos);

int caller_uses_the_headers(IniHandle ini, char *buffer, int32_t size, int32_t *pos)
{
    char name[INI_NAME_MAX + 1];
    (void)iniObjectSeek(ini, "s");
    (void)iniPropertyFirst(ini);
    (void)iniProperty(ini, name);
    (void)buffer;
    (void)size;
    (void)pos;
#if HEADERS & 1
    (void)_direrizi_GetEntries(ini, "s", buffer, size, pos);
#endif
#if HEADERS & 2
    {
        IniError error;
        IniHandle opened = 0;
        if (iniFileOpenText("[s]\n", 4, "text", &opened, &error) == INI_OK)
            iniFileClose(opened);
    }
#endif
    return iniPropertyEOL(ini) == 1 ? (int)name[0] : 0;
}
