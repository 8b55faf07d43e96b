#include "name_store.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace direrizi {

namespace {

// Chunks double from a page to this size: small files take little, and a
// large one wastes at most a record's length at the end of each chunk.
constexpr std::size_t kLargestChunk = std::size_t{4} << 20;

} // namespace

NameStore::~NameStore()
{
    while (last_ != nullptr) {
        Chunk *previous = last_->previous;
        std::free(last_);
        last_ = previous;
    }
}

char *NameStore::grow(std::size_t size)
{
    const std::size_t bytes = std::max(nextSize_, sizeof(Chunk) + size + kJumpSize);
    auto *chunk = static_cast<Chunk *>(std::malloc(bytes));
    if (chunk == nullptr)
        throw std::bad_alloc();
    chunk->previous = last_;
    last_ = chunk;
    nextSize_ = std::min(nextSize_ * 2, kLargestChunk);
    char *data = reinterpret_cast<char *>(chunk + 1);
    if (at_ != nullptr) {
        *at_ = kJump;
        storePointer(at_ + 1, data);
    }
    at_ = data;
    limit_ = reinterpret_cast<char *>(chunk) + bytes - kJumpSize;
    if (first_ == nullptr)
        first_ = data;
    return at_;
}

} // namespace direrizi
