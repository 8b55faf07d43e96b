// SPDX-License-Identifier: MIT
// What the entry list must be, worked out in exact arithmetic, independent
// of the listing's code: the bytes written from the starting position, the
// position after each entry, and the result.
#ifndef ENTRY_LIST_MODEL_H
#define ENTRY_LIST_MODEL_H

#include <cstdint>
#include <string>
#include <vector>

struct ModelList {
    std::string written;            // the bytes from the starting position on
    std::vector<int32_t> positions; // the position after each entry
    int32_t result;
};

ModelList modelList(const std::vector<std::string> &names, int32_t size, int32_t start);

// The bytes that the whole list of these names needs: each name and its NUL.
int64_t listBytesOf(const std::vector<std::string> &names);

#endif
