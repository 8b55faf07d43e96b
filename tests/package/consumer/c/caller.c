/* SPDX-License-Identifier: MIT */
/* Lists a section of an INI text through the installed libraries. */
#include <stdio.h>
#include <string.h>

#include <direrizi/direrizi.h>
#include <direrizi/ini_file.h>

int main(void)
{
    static const char text[] = "[files]\nsetup.exe = 1\nreadme = 2\n";
    IniHandle ini;
    IniError error;
    char list[16];
    int32_t position = 0;

    if (iniFileOpenText(text, sizeof text - 1, "caller.ini", &ini, &error) != INI_OK) {
        fprintf(stderr, "%s\n", error.message);
        return 1;
    }
    _direrizi_GetEntries(ini, "files", list, (int32_t)sizeof list, &position);
    iniFileClose(ini);
    /* 16 bytes: "setup.exe" whole, "readme" cut to 16 - 10 - 2 = 4 bytes. */
    if (position != 14 || memcmp(list, "setup.exe\0read", 14) != 0) {
        fprintf(stderr, "unexpected list, position %d\n", (int)position);
        return 1;
    }
    puts("C caller: listed 14 bytes as expected");
    return 0;
}
