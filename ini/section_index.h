// Section records and the index that finds them by name in constant
// expected time.
//
// A section record, in the section store: the name and its NUL, then the
// tail of the section's entry runs (nullptr while it has no entry), then the
// next record in its hash chain.
#ifndef SECTION_INDEX_H
#define SECTION_INDEX_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "name_store.h"

namespace direrizi {

constexpr std::size_t kSectionFields = 2 * sizeof(const char *);

// How far into a record its fields begin: past the name and its NUL.
inline std::size_t sectionFieldsAt(const char *record)
{
    return std::strlen(record) + 1;
}

inline char *sectionTailField(char *record)
{
    return record + sectionFieldsAt(record);
}

inline const char *sectionTail(const char *record)
{
    return loadPointer(record + sectionFieldsAt(record));
}

// The record after `record` in file order.
inline const char *nextSection(const char *record)
{
    return record + sectionFieldsAt(record) + kSectionFields;
}

class SectionIndex {
public:
    // The record of the section called by the `length` bytes at name, or
    // nullptr; the hash is hash()'s of that name. Allocates nothing.
    char *find(const char *name, std::size_t length, uint32_t hash) const;

    // Adds a record whose name is not indexed yet. Chains grow to two
    // records on average before the buckets double, so a section costs its
    // chain link and a half to a whole bucket: 6 to 8 bytes of a 32-bit
    // process, and 10 while the buckets double. Throws std::bad_alloc.
    void add(char *record, uint32_t hash);

    // The hash of the name of `length` bytes at name.
    static uint32_t hash(const char *name, std::size_t length);

private:
    void rehash(uint32_t buckets);

    std::unique_ptr<char *[]> buckets_;
    uint32_t mask_ = 0;
    uint32_t count_ = 0;
};

} // namespace direrizi

#endif
