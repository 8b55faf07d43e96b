// SPDX-License-Identifier: MIT
// The floor of seeking a section by name and listing its entries: the
// section and entry names of a handle copied into one array in file order,
// each section behind a record of its hash, its entry count and a chain
// link, and a table of buckets that chain the records, as many buckets as
// half the sections, as the layer's index keeps them. A pass takes each
// section in turn, copies its name out, hashes it, finds it through its
// bucket and copies its entry names into a list. It checks no rule and has
// no defence against names made to collide: what a pass costs more among
// 100,000 sections than among 10,000 is what the machine's caches charge
// for the larger table and names, which the layer pays as well.
#ifndef SEEK_FLOOR_H
#define SEEK_FLOOR_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include <direrizi/ini_library.h>

class SeekFloor {
public:
    // Every section of ini and its entry names, through the section walk.
    explicit SeekFloor(IniHandle ini);

    // Each section, in file order: its name copied out, hashed and found,
    // then its entry names copied into list, each with a NUL, as far as
    // they fit. The sections found.
    uint64_t pass(char *list, std::size_t listSize) const;

private:
    struct Record {
        uint32_t next; // 1 + where the bucket's next record begins, or 0
        uint32_t hash;
        uint32_t entries;
    };

    const char *find(const char *name, std::size_t length, uint32_t hash) const;
    Record record(uint32_t at) const;

    // Per section: its Record, its name, a NUL, then each entry name with a
    // NUL.
    std::vector<char> names_;
    std::vector<uint32_t> sections_; // where each section's record begins
    std::vector<uint32_t> buckets_;  // 1 + where the first record begins, or 0
    uint32_t mask_ = 0;
};

#endif
