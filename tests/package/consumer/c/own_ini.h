/* SPDX-License-Identifier: MIT */
/* The handle of the caller's own INI library. */
#ifndef OWN_INI_H
#define OWN_INI_H

struct IniFile {
    int cursor;
};

#endif
