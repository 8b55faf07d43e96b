// SPDX-License-Identifier: MIT
// Records (records.h) packed end to end in a chain of chunks, so that a
// pointer to a record stays good for the handle's life, and growing never
// copies what is already held. Only the tail may move: a last record that
// still grows, or a line being gathered past the write position, which
// goes on in a chunk of its own, remapped rather than copied as it grows,
// so that a value of any length is held once.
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

    // An input of `bytes` is coming, of which the store may hold most:
    // past kHugeInput (record_store.cpp), its chunks go on huge pages from
    // the first, not only past its first 8 MiB.
    void expect(std::size_t bytes);

    // Puts the write position past the `size` bytes just written there.
    void commit(std::size_t size) { at_ += size; }

    // Puts the write position back over the last `size` bytes committed,
    // which no pointer leads into.
    void takeBack(std::size_t size) { at_ -= size; }

    // The write position, where reserve would write.
    char *position() { return at_; }

    // The bytes that reserve and widen give at the write position without
    // a new chunk.
    std::size_t room() const { return at_ == nullptr ? 0 : static_cast<std::size_t>(limit_ - at_); }

    // Room for `more` bytes past the tail: the bytes from `from` (at most
    // the write position) up to it, which are one record that still grows,
    // and the `held` bytes written past it and not committed. When the
    // chunk has not that much left, the tail moves to a chunk of its own,
    // whole, a jump left at `from` leading to it; a chunk that holds the
    // tail alone is remapped instead, and may move. So nothing but the
    // store's own jump may point into the tail: see anchor. Returns where
    // the tail now starts. Throws std::bad_alloc.
    char *widen(char *from, std::size_t held, std::size_t more);

    // A record's address to keep, for the record at `at`: the jump that
    // leads into its chunk when it is the chunk's first, since that chunk
    // may be remapped while the record grows, and `at` itself otherwise. A
    // walk of the records steps over the jump (skipJump).
    char *anchor(char *at) const { return entry_ != nullptr && at == data(last_) ? entry_ : at; }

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

    static char *data(Chunk *chunk) { return reinterpret_cast<char *>(chunk + 1); }
    char *grow(std::size_t size);
    char *chunkOf(std::size_t size, bool mapped);
    char *remap(std::size_t size);

    Chunk *last_ = nullptr;
    std::size_t held_ = 0; // bytes of all the chunks
    char *at_ = nullptr;
    char *limit_ = nullptr; // the chunk's end, less room for a jump
    const char *first_ = nullptr;
    char *entry_ = nullptr; // the jump into the last chunk, or nullptr for the first
    std::size_t nextSize_ = 4096;
    // The bytes held past which chunks go on huge pages (record_store.cpp).
    static constexpr std::size_t kHugeFrom = std::size_t{8} << 20;
    std::size_t hugeFrom_ = kHugeFrom;
};

} // namespace direrizi

#endif
