// SPDX-License-Identifier: MIT
// An INI library for the benchmark: one section held in memory, names packed
// end to end, each operation a few instructions, so that what is measured
// is the listing's own cost.
#ifndef FAST_INI_H
#define FAST_INI_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include <direrizi/ini_library.h>

struct IniFile {
    std::vector<char> packed;          // every name with its NUL, in order
    std::vector<std::size_t> offsets;  // where each name starts, and the end
    std::size_t cursor = 0;

    // A section of `count` names of `length` bytes each.
    IniFile(std::size_t count, std::size_t length);
    std::size_t count() const { return offsets.size() - 1; }
    std::size_t listBytes() const { return packed.size(); }
};

#endif
