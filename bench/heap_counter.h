// SPDX-License-Identifier: MIT
// Counts heap allocations: this program's malloc, calloc, realloc and
// operator new stand in for the C library's and count each call.
#ifndef HEAP_COUNTER_H
#define HEAP_COUNTER_H

#include <cstdint>

uint64_t heapAllocations();

#endif
