/* SPDX-License-Identifier: MIT */
/* A module that breaks every rule the ABI check enforces, to show that the
 * check rejects each break. */
#include <stdio.h>
#include <string.h>

static int calls;

int helper(void)
{
    return ++calls;
}

int _direrizi_GetEntries(void *ini, const char *section, char *list, int size, int *pos)
{
    (void)ini;
    (void)section;
    strcpy(list, "x");
    puts("listing");
    return *pos + size + helper();
}
