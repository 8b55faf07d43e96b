// SPDX-License-Identifier: MIT
#include "seek_floor.h"

#include <cstring>

#include <direrizi/ini_file.h>

namespace {

// FNV-1a, 32-bit: each byte is xored in before the multiply, and the product wraps modulo 2^32.
// The cast keeps bytes above 127 from being sign-extended into the upper bits.
uint32_t fnv1a(const char *p, std::size_t n)
{
    uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < n; ++i)
        h = (h ^ static_cast<unsigned char>(p[i])) * 16777619u;
    return h;
}

} // namespace

SeekFloor::SeekFloor(IniHandle ini)
{
    char name[INI_NAME_MAX + 1];
    char entry[INI_NAME_MAX + 1];
    for (iniObjectFirst(ini); iniObjectEOL(ini) != 1; iniObjectNext(ini)) {
        iniObject(ini, name);
        const auto at = static_cast<uint32_t>(names_.size());
        sections_.push_back(at);
        const std::size_t length = std::strlen(name);
        Record r{0, fnv1a(name, length), 0};
        // Room for the record goes in ahead of the name; r is copied there only once the walk
        // below has counted its entries.
        names_.resize(at + sizeof r);
        names_.insert(names_.end(), name, name + length + 1);
        iniObjectSeek(ini, name);
        for (iniPropertyFirst(ini); iniPropertyEOL(ini) != 1; iniPropertyNext(ini), ++r.entries) {
            iniProperty(ini, entry);
            names_.insert(names_.end(), entry, entry + std::strlen(entry) + 1);
        }
        std::memcpy(names_.data() + at, &r, sizeof r);
    }
    std::size_t buckets = 1;
    // The smallest power of two at least half the section count, so that a mask can pick the
    // bucket: 20 sections give 16 buckets.
    while (2 * buckets < sections_.size())
        buckets *= 2;
    buckets_.assign(buckets, 0);
    mask_ = static_cast<uint32_t>(buckets - 1);
    // Each record goes in at the head of its chain, so later sections are met first.
    for (const uint32_t at : sections_) {
        Record r = record(at);
        uint32_t &head = buckets_[r.hash & mask_];
        r.next = head;
        std::memcpy(names_.data() + at, &r, sizeof r);
        head = at + 1;
    }
}

// Copied out because a record follows names of any length and may lie unaligned.
SeekFloor::Record SeekFloor::record(uint32_t at) const
{
    Record r{};
    std::memcpy(&r, names_.data() + at, sizeof r);
    return r;
}

const char *SeekFloor::find(const char *name, std::size_t length, uint32_t hash) const
{
    for (uint32_t link = buckets_[hash & mask_]; link != 0;) {
        const Record r = record(link - 1);
        const char *recordName = names_.data() + (link - 1) + sizeof r;
        // Comparing length + 1 bytes takes in the NUL, so a longer name that begins with this one
        // does not match.
        if (r.hash == hash && std::memcmp(recordName, name, length + 1) == 0)
            return names_.data() + (link - 1);
        link = r.next;
    }
    return nullptr;
}

uint64_t SeekFloor::pass(char *list, std::size_t listSize) const
{
    char name[INI_NAME_MAX + 1];
    uint64_t found = 0;
    for (const uint32_t at : sections_) {
        const char *source = names_.data() + at + sizeof(Record);
        const std::size_t length = std::strlen(source);
        std::memcpy(name, source, length + 1);
        const char *sought = find(name, length, fnv1a(name, length));
        if (sought == nullptr)
            continue;
        ++found;
        Record r{};
        std::memcpy(&r, sought, sizeof r);
        const char *entry = sought + sizeof r + length + 1;
        std::size_t used = 0;
        for (; r.entries > 0; --r.entries) {
            const std::size_t n = std::strlen(entry) + 1;
            // At least one byte of the list stays unused: with listSize 8, two entries of 4 bytes
            // leave the second out. As used grows even then, no later entry is copied either,
            // though each is still measured.
            if (used + n < listSize)
                std::memcpy(list + used, entry, n);
            used += n;
            entry += n;
        }
    }
    return found;
}
