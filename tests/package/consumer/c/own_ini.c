/* SPDX-License-Identifier: MIT */
/* A caller's own INI library: one section of three fixed names. */
#include <string.h>

#include <direrizi/ini_library.h>
#include "own_ini.h"

static const char *const names[] = {"alpha", "beta", "gamma"};

int32_t iniObjectSeek(IniHandle ini, const char *objectName)
{
    (void)objectName;
    ini->cursor = 0;
    return 1;
}

int32_t iniPropertyFirst(IniHandle ini)
{
    ini->cursor = 0;
    return 1;
}

int32_t iniPropertyEOL(IniHandle ini)
{
    return ini->cursor >= 3 ? 1 : 0;
}

int32_t iniProperty(IniHandle ini, char *name)
{
    strcpy(name, names[ini->cursor]);
    return 1;
}

int32_t iniPropertyNext(IniHandle ini)
{
    ++ini->cursor;
    return 1;
}
