// SPDX-License-Identifier: MIT
// Records (records.h) packed end to end in a chain of chunks that never
// move, so that a pointer to a record stays good for the handle's life, and
// growing never copies what is already held.
#ifndef RECORD_STORE_H
#define RECORD_STORE_H

#include <cstddef>

#include "records.h"

namespace direrizi {

class RecordStore {
public:
    RecordStore() = default;
    ~RecordStore();
    RecordStore(const RecordStore &) = delete;
    RecordStore &operator=(const RecordStore &) = delete;

    // `size` contiguous bytes at the write position for the next record,
    // with room for a jump left after them. When the chunk has not that
    // much left, a jump there leads to a new one. Throws std::bad_alloc.
    char *reserve(std::size_t size)
    {
        return at_ != nullptr && size <= static_cast<std::size_t>(limit_ - at_) ? at_
                                                                               : grow(size);
    }

    // Puts the write position past the `size` bytes just written there.
    void commit(std::size_t size) { at_ += size; }

    // Nothing more is written: the pages of the last chunk past the write
    // position go back to the system, a huge page's tail among them.
    void seal();

    // The first record, or nullptr when nothing was ever reserved.
    const char *first() const { return first_; }

private:
    struct Chunk {
        Chunk *previous;
        std::size_t mapped; // bytes mapped for it, or 0 when it came from malloc
    };

    char *grow(std::size_t size);

    Chunk *last_ = nullptr;
    std::size_t held_ = 0; // bytes of all the chunks
    char *at_ = nullptr;
    char *limit_ = nullptr; // the chunk's end, less room for a jump
    const char *first_ = nullptr;
    std::size_t nextSize_ = 4096;
};

} // namespace direrizi

#endif
