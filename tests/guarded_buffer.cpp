// SPDX-License-Identifier: MIT
#include "guarded_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The reservations and windows are the test's ground: without them no case
// can be judged, so a failure ends the program.
[[noreturn]] void fail(const char *what)
{
    // Comes first, while errno still holds the reason of the call that failed.
    std::perror(what);
    std::abort();
}

int64_t pageSize()
{
    static const int64_t size = sysconf(_SC_PAGESIZE);
    return size;
}

// Used only where the whole range is refused. A window and a closed page on each side of it must
// fit in this, or open aborts.
constexpr std::size_t kSmallReservation = 16 * 1024 * 1024;

// PROT_NONE takes addresses that fault when touched. The result is MAP_FAILED on failure, not
// null, and is left to the caller to check.
void *reserve(std::size_t bytes)
{
    return mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
}

} // namespace

GuardedBuffer::GuardedBuffer()
    : reservedBytes_(static_cast<std::size_t>(kFrontZone + kLastIndex))
{
    void *p = reserve(reservedBytes_);
    if (p == MAP_FAILED) {
        (void)std::fprintf(stderr,
                           "note: no room to reserve 2 GiB of addresses; each list "
                           "window gets a %zu-byte reservation of its own\n",
                           kSmallReservation);
        // From here on origin_ is no longer fixed: open moves it for each window.
        wholeRange_ = false;
        reservedBytes_ = kSmallReservation;
        p = reserve(reservedBytes_);
        if (p == MAP_FAILED)
            fail("reserving the list address range");
    }
    reservation_ = static_cast<char *>(p);
}

GuardedBuffer::~GuardedBuffer()
{
    munmap(reservation_, reservedBytes_);
}

void GuardedBuffer::close()
{
    // Both are 0 until a window is opened and again after it is closed, so closing twice does
    // nothing.
    if (end_ <= begin_)
        return;
    // Mapping fresh reserved space over the window also drops its pages, so
    // memory does not grow with the number of windows opened.
    void *p = mmap(at(begin_), static_cast<std::size_t>(end_ - begin_), PROT_NONE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED, -1, 0);
    if (p == MAP_FAILED)
        fail("closing a list window");
    begin_ = end_ = 0;
}

char *GuardedBuffer::open(int64_t from, int64_t to, int64_t guard)
{
    // Must run before origin_ changes below, since at() uses it: later, the old window's indexes
    // would give other addresses.
    close();
    const int64_t page = pageSize();
    // For indexes 0 to 15 with a guard of 4096 and pages of 4096 bytes, lo is -4096 and hi 4111,
    // and the window becomes -4096 to 8192.
    int64_t lo = std::max(from - guard, -kFrontZone);
    const int64_t hi = std::min(std::max(to, from) + guard, kLastIndex);
    if (!wholeRange_) {
        origin_ = lo - page; // a closed page before the window
        if (hi - origin_ + page > static_cast<int64_t>(reservedBytes_)) {
            (void)std::fputs("a list window larger than the reservation\n", stderr);
            std::abort();
        }
    }
    // Pages are counted from the start of the reservation, which is aligned.
    lo -= origin_;
    // Rounds down. Division cuts towards zero, so it is done on the offset in the reservation,
    // which is not negative, and not on the index, which may be.
    begin_ = lo / page * page + origin_;
    // Rounds up, but not past the reservation, whose length need not be a whole number of pages.
    end_ = std::min((hi - origin_ + page - 1) / page * page,
                    static_cast<int64_t>(reservedBytes_)) + origin_;
    const auto bytes = static_cast<std::size_t>(end_ - begin_);
    if (mprotect(at(begin_), bytes, PROT_READ | PROT_WRITE) != 0)
        fail("opening a list window");
    std::memset(at(begin_), kMarker, bytes);
    return at(0);
}

char *GuardedBuffer::openFor(int32_t size, int32_t start, int64_t listBytes)
{
    const int64_t limit = std::max<int64_t>(size, 0);
    const int64_t from = std::clamp<int64_t>(start, 0, limit);
    // Size 10, start 3 and 13 list bytes give 3 to 10. A start outside the size leaves an empty
    // range, and open then adds only the guards.
    const int64_t to = std::clamp<int64_t>(int64_t{start} + listBytes, from, limit);
    return open(from, to);
}

int64_t GuardedBuffer::firstDifference(int64_t start, const std::string &expected) const
{
    // Expected bytes outside the window are not looked at, so the window must cover them.
    for (int64_t i = begin_; i < end_; ++i) {
        const int64_t k = i - start;
        const char want = k >= 0 && k < static_cast<int64_t>(expected.size())
                              ? expected[static_cast<std::size_t>(k)]
                              : kMarker;
        if (*at(i) != want)
            return i;
    }
    return -1;
}
