/* SPDX-License-Identifier: MIT */
/* Lists through the caller's own INI library instead of direrizi's. */
#include <stdio.h>
#include <string.h>

#include <direrizi/direrizi.h>
#include "own_ini.h"

int main(void)
{
    struct IniFile ini = {0};
    char list[32];
    int32_t position = 0;
    _direrizi_GetEntries(&ini, "any", list, (int32_t)sizeof list, &position);
    if (position != 17 || memcmp(list, "alpha\0beta\0gamma\0", 17) != 0 || ini.cursor != 3) {
        fprintf(stderr, "unexpected list, position %d\n", (int)position);
        return 1;
    }
    puts("caller with its own INI library: listed 17 bytes as expected");
    return 0;
}
