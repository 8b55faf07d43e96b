// SPDX-License-Identifier: MIT
// The plainest listing the five INI operations allow: the same calls, one
// strlen and one strncpy per name, and no care for overflow. What the
// listing costs beyond it is the price of its exactness.
#ifndef FLOOR_WALK_H
#define FLOOR_WALK_H

#include <cstdint>

#include <direrizi/ini_library.h>

extern "C" int32_t floorGetEntries(IniHandle ini, const char *section, char *list,
                                   int32_t size, int32_t *pos);

#endif
