// SPDX-License-Identifier: MIT
#include "entry_list_model.h"

#include <numeric>

// Replays the listing in 64-bit arithmetic: each name goes down whole with its NUL, is cut without
// one, or finds no room, and the next name starts from the position it leaves. The casts back to
// int32 lose nothing, because a position that moves ends at size - 1 at the latest.
ModelList modelList(const std::vector<std::string> &names, int32_t size, int32_t start)
{
    ModelList model{{}, {}, start};
    int64_t pos = start;
    for (const std::string &name : names) {
        const auto n = static_cast<int64_t>(name.size());
        const int64_t room = int64_t{size} - pos - 2; // what a cut may take
        if (pos < 0 || room < 0) {
            // No room at all: nothing is written and the position stays.
        } else if (n <= room) {
            model.written += name;
            model.written += '\0';
            pos += n + 1;
        } else {
            // With size 10 and nine letters at 0, room is 8: eight letters are kept and pos
            // becomes 8, where room is 0 and only an empty name still fits.
            model.written += name.substr(0, static_cast<std::size_t>(room));
            pos += room;
        }
        model.positions.push_back(static_cast<int32_t>(pos));
    }
    model.result = static_cast<int32_t>(pos);
    return model;
}

int64_t listBytesOf(const std::vector<std::string> &names)
{
    return std::accumulate(names.begin(), names.end(), int64_t{0},
                           [](int64_t sum, const std::string &name) {
                               return sum + static_cast<int64_t>(name.size()) + 1;
                           });
}
