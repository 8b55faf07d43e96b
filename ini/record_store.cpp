// SPDX-License-Identifier: MIT
#include "record_store.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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
// pages (kHugeFrom, record_store.h), where that is a quarter of what it
// holds at most, and never those of a file of a few MiB of names, unless
// the input's size says that its store will be large (kHugeInput).
constexpr std::size_t kHugePage = std::size_t{2} << 20;

// An input at least this long, as a regular file or a text tells its size
// before it is read, is one whose store is nearly always far past 8 MiB,
// and would take 2,048 faults of small pages for them where a few huge
// pages serve (bench/README.md): its store is on huge pages from the first
// chunk. One that holds few names all the same costs a huge page's address
// space at most, and seal gives back its pages past what was written.
constexpr std::size_t kHugeInput = std::size_t{32} << 20;

// A tail that grows past this goes on in a mapped chunk of its own, which
// grows by remapping its pages rather than copying its bytes.
constexpr std::size_t kRemapFrom = std::size_t{1} << 20;

constexpr std::size_t kPage = 4096;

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

void RecordStore::expect(std::size_t bytes)
{
    if (bytes >= kHugeInput)
        hugeFrom_ = 0;
}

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
    char *const chunkEnd = reinterpret_cast<char *>(last_) + last_->mapped;
    // The page after the last byte written, which may be the jump's room.
    const std::size_t used = static_cast<std::size_t>(at_ - reinterpret_cast<char *>(last_));
    char *const unused = reinterpret_cast<char *>(last_) + (used + kPage - 1) / kPage * kPage;
    if (unused < chunkEnd)
        (void)madvise(unused, static_cast<std::size_t>(chunkEnd - unused), MADV_DONTNEED);
}

char *RecordStore::grow(std::size_t size)
{
    char *const previous = at_;
    at_ = chunkOf(size, false);
    if (previous != nullptr) {
        storeJump(previous, at_);
        entry_ = previous;
    }
    return at_;
}

// A new last chunk with room for `size` bytes of records and a jump after
// them: mapped when asked, or once the store is large; its first byte.
char *RecordStore::chunkOf(std::size_t size, bool mapped)
{
    std::size_t bytes = std::max(nextSize_, sizeof(Chunk) + size + kJumpSize);
    const bool huge = mapped || held_ + bytes > hugeFrom_;
    void *memory = huge ? mapHuge(bytes) : std::malloc(bytes);
    if (memory == nullptr)
        throw std::bad_alloc();
    auto *chunk = static_cast<Chunk *>(memory);
    chunk->previous = last_;
    chunk->mapped = huge ? bytes : 0;
    last_ = chunk;
    held_ += bytes;
    nextSize_ = std::min(nextSize_ * 2, kLargestChunk);
    limit_ = reinterpret_cast<char *>(chunk) + bytes - kJumpSize;
    if (first_ == nullptr)
        first_ = data(chunk);
    return data(chunk);
}

char *RecordStore::widen(char *from, std::size_t held, std::size_t more)
{
    if (at_ == nullptr)
        return grow(more);
    if (held + more <= static_cast<std::size_t>(limit_ - at_))
        return from;
    const std::size_t kept = static_cast<std::size_t>(at_ - from);
    const std::size_t tail = kept + held;
    // An eighth more than it needs, up to a chunk's size, so that a tail
    // that grows a line at a time moves or remaps now and then, not once a
    // line, and leaves no more room unused than a chunk's end does.
    const std::size_t size = tail + more + std::min(tail / 8, kLargestChunk);
    if (entry_ != nullptr && last_->mapped != 0 && from == data(last_))
        return remap(size);
    // The tail is no longer than the room its chunk had: at most
    // kLargestChunk, or the spare room above and a huge page's rounding.
    // It is copied once, and from a mapped chunk on grows by remapping.
    char *const to = chunkOf(size, size >= kRemapFrom);
    std::memcpy(to, from, tail);
    storeJump(from, to);
    entry_ = from;
    at_ = to + kept;
    return to;
}

// The last chunk, which holds the tail alone and is entered by entry_
// only, made large enough for `size` bytes; its pages move, not its bytes.
char *RecordStore::remap(std::size_t size)
{
    Chunk *const chunk = last_;
    const std::size_t kept = static_cast<std::size_t>(at_ - data(chunk));
    const std::size_t bytes = (sizeof(Chunk) + size + kJumpSize + kPage - 1) / kPage * kPage;
    void *moved = mremap(chunk, chunk->mapped, bytes, MREMAP_MAYMOVE);
    if (moved == MAP_FAILED)
        throw std::bad_alloc();
    auto *to = static_cast<Chunk *>(moved);
    held_ += bytes - to->mapped;
    to->mapped = bytes;
    last_ = to;
    at_ = data(to) + kept;
    limit_ = reinterpret_cast<char *>(to) + bytes - kJumpSize;
    storeJump(entry_, data(to));
    return data(to);
}

} // namespace direrizi
