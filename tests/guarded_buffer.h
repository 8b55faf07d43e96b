// SPDX-License-Identifier: MIT
// A list buffer for tests that covers every index a list can use, from a
// guard zone before index 0 up to INT32_MAX and a guard zone past it, without
// the memory behind it: the range is reserved address space, and only the
// window that a case opens is readable and writable. Touching anything else
// faults, so a stray write shows even where no byte is compared.
//
// Where the whole range cannot be reserved (valgrind allows less), a small
// reservation holds each window instead, placed so that the window's indexes
// land in it: the list's address is then only a number, from which the
// module's index arithmetic reaches the window, and stray writes outside the
// reservation are left to valgrind to see.
#ifndef GUARDED_BUFFER_H
#define GUARDED_BUFFER_H

#include <cstddef>
#include <cstdint>
#include <string>

class GuardedBuffer {
public:
    static constexpr int64_t kFrontZone = int64_t{64} * 1024; // reserved before index 0
    static constexpr int64_t kLastIndex = INT32_MAX + kFrontZone;
    static constexpr char kMarker = '\xA5';

    GuardedBuffer();
    ~GuardedBuffer();
    GuardedBuffer(const GuardedBuffer &) = delete;
    GuardedBuffer &operator=(const GuardedBuffer &) = delete;

    // Closes the window open so far and opens indexes [from, to), widened by
    // `guard` bytes on each side and to whole pages, all set to kMarker.
    // Returns the address of index 0, the list buffer to pass on.
    char *open(int64_t from, int64_t to, int64_t guard = 4096);

    // Opens the window that a listing of `size` bytes from `start` could
    // write, when its names need `listBytes` bytes in all.
    char *openFor(int32_t size, int32_t start, int64_t listBytes);

    int64_t windowBegin() const { return begin_; }
    int64_t windowEnd() const { return end_; }

    // The index of the first byte of the open window that differs from
    // `expected` at `start` and kMarker everywhere else, or -1 if none does.
    int64_t firstDifference(int64_t start, const std::string &expected) const;

private:
    char *reservation_ = nullptr;
    std::size_t reservedBytes_ = 0;
    bool wholeRange_ = true;
    int64_t origin_ = -kFrontZone; // the index at the reservation's first byte
    int64_t begin_ = 0;
    int64_t end_ = 0;

    // Computed as a number: offsets past 2 GiB do not fit a 32-bit ptrdiff_t,
    // and with a small reservation index 0 may lie outside it.
    char *at(int64_t index) const
    {
        // NOLINTNEXTLINE(performance-no-int-to-ptr): the address is meant to be computed
        return reinterpret_cast<char *>(reinterpret_cast<uintptr_t>(reservation_) +
                                        static_cast<uintptr_t>(index - origin_));
    }
    void close();
};

#endif
