// SPDX-License-Identifier: MIT
#include "heap_counter.h"

#include <cstddef>
#include <cstdlib>
#include <new>

// glibc has no malloc hooks any more; its own entry points are still there.
extern "C" void *__libc_malloc(std::size_t size);
extern "C" void *__libc_calloc(std::size_t count, std::size_t size);
extern "C" void *__libc_realloc(void *p, std::size_t size);
extern "C" void __libc_free(void *p);

namespace {
uint64_t allocations = 0;
}

uint64_t heapAllocations()
{
    return allocations;
}

// Calls __libc_malloc directly, since malloc here would call itself.
extern "C" void *malloc(std::size_t size)
{
    ++allocations;
    return __libc_malloc(size);
}

extern "C" void *calloc(std::size_t count, std::size_t size)
{
    ++allocations;
    return __libc_calloc(count, size);
}

// Adds one per call, whether the block grows, shrinks or stays in place.
extern "C" void *realloc(void *p, std::size_t size)
{
    ++allocations;
    return __libc_realloc(p, size);
}

// Leaves the counter alone, so it tells calls made, not blocks still held.
extern "C" void free(void *p)
{
    __libc_free(p);
}

// Counted once, inside malloc; a null result becomes bad_alloc, as callers of new expect.
void *operator new(std::size_t size)
{
    void *p = malloc(size);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

void *operator new[](std::size_t size)
{
    return operator new(size);
}

void operator delete(void *p) noexcept
{
    free(p);
}

void operator delete[](void *p) noexcept
{
    free(p);
}

// free needs no size, so the sized forms drop it.
void operator delete(void *p, std::size_t) noexcept
{
    free(p);
}

void operator delete[](void *p, std::size_t) noexcept
{
    free(p);
}
