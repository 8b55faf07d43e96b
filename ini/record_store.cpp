// SPDX-License-Identifier: MIT
#include "record_store.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <sys/mman.h>

namespace direrizi {

namespace {

// Chunks double from a page to this size: small files take little, and a
// large one wastes at most a record's length at the end of each chunk.
constexpr std::size_t kLargestChunk = std::size_t{4} << 20;

// A large store is written end to end once, so that nearly all of its cost
// beyond the copying is in its page faults: one per 4 KiB page, or one per
// huge page where the system offers transparent huge pages. A huge page
// is taken whole at its first byte, so that the last of a store costs up to
// 2 MiB more than its bytes until the open ends (seal gives its unused pages
// back): only the chunks that end past the store's first 8 MiB go on huge
// pages, where that is a quarter of what it holds at most, and never those
// of a file of a few MiB of names.
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kHugeFrom = std::size_t{8} << 20;

// `bytes` rounded up to whole huge pages, mapped on a huge page's boundary
// and marked for huge pages; nullptr when the address space cannot be had.
// Where the system gives no huge pages the mark does nothing, and the chunk
// is as any other.
void *mapHuge(std::size_t &bytes)
{
    bytes = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void *raw = mmap(nullptr, bytes + kHugePage, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const std::size_t head = // below a huge page, so that a tail is left
        (kHugePage - reinterpret_cast<std::uintptr_t>(raw) % kHugePage) % kHugePage;
    char *const aligned = static_cast<char *>(raw) + head;
    if (head != 0)
        (void)munmap(raw, head);
    (void)munmap(aligned + bytes, kHugePage - head);
    (void)madvise(aligned, bytes, MADV_HUGEPAGE);
    return aligned;
}

} // namespace

RecordStore::~RecordStore()
{
    while (last_ != nullptr) {
        Chunk *previous = last_->previous;
        if (last_->mapped != 0)
            (void)munmap(last_, last_->mapped);
        else
            std::free(last_);
        last_ = previous;
    }
}

void RecordStore::seal()
{
    if (last_ == nullptr || last_->mapped == 0)
        return;
    constexpr std::size_t kPage = 4096;
    char *const chunkEnd = reinterpret_cast<char *>(last_) + last_->mapped;
    // The page after the last byte written, which may be the jump's room.
    const std::size_t used = static_cast<std::size_t>(at_ - reinterpret_cast<char *>(last_));
    char *const unused = reinterpret_cast<char *>(last_) + (used + kPage - 1) / kPage * kPage;
    if (unused < chunkEnd)
        (void)madvise(unused, static_cast<std::size_t>(chunkEnd - unused), MADV_DONTNEED);
}

char *RecordStore::grow(std::size_t size)
{
    std::size_t bytes = std::max(nextSize_, sizeof(Chunk) + size + kJumpSize);
    const bool huge = held_ + bytes > kHugeFrom;
    void *memory = huge ? mapHuge(bytes) : std::malloc(bytes);
    if (memory == nullptr)
        throw std::bad_alloc();
    auto *chunk = static_cast<Chunk *>(memory);
    chunk->previous = last_;
    chunk->mapped = huge ? bytes : 0;
    last_ = chunk;
    held_ += bytes;
    nextSize_ = std::min(nextSize_ * 2, kLargestChunk);
    char *data = reinterpret_cast<char *>(chunk + 1);
    if (at_ != nullptr)
        storeJump(at_, data);
    at_ = data;
    limit_ = reinterpret_cast<char *>(chunk) + bytes - kJumpSize;
    if (first_ == nullptr)
        first_ = data;
    return at_;
}

} // namespace direrizi
