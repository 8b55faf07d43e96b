// SPDX-License-Identifier: MIT
// Opening when memory runs out at each allocation in turn: this program
// replaces operator new, so that the Nth allocation from a point on fails
// as it does when the heap is exhausted. Each failed open must tell it in
// every field of the error record, and leave nothing behind (the sanitized
// run sees a leak). memcheck puts its own operator new in place of this
// one, so the program has no memcheck run.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "ini_test_support.h"
#include <direrizi/ini_file.h>

namespace {

// Allocations until the one that fails, or 0 for none.
long allocationsLeft = 0;

} // namespace

void *operator new(std::size_t size)
{
    if (allocationsLeft > 0 && --allocationsLeft == 0)
        throw std::bad_alloc();
    if (void *memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

// Arrays too: a sanitizer's runtime gives new[] its own, not through new.
void *operator new[](std::size_t size)
{
    return operator new(size);
}

// Out of line: inlined where GCC also sees the operator new above, at -O1
// it takes their malloc and free for a mismatch (-Wmismatched-new-delete).
__attribute__((noinline)) void operator delete(void *memory) noexcept
{
    std::free(memory);
}

__attribute__((noinline)) void operator delete(void *memory, std::size_t) noexcept
{
    std::free(memory);
}

__attribute__((noinline)) void operator delete[](void *memory) noexcept
{
    std::free(memory);
}

__attribute__((noinline)) void operator delete[](void *memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace {

// Fails the allocations of one open in turn, the first, the second and on,
// until the open makes no more than the count allowed.
TEST(OutOfMemory, EachAllocationThatFailsIsToldInEveryField)
{
    std::string text;
    for (int s = 0; s < 300; ++s) // enough sections that the index grows
        text += "[section " + std::to_string(s) + "]\nentry=1\n";
    TempFile file(text);
    int failures = 0;
    for (long failing = 1;; ++failing) {
        IniError error;
        std::memset(&error, 'x', sizeof error);
        IniHandle ini = nullptr;
        allocationsLeft = failing;
        const IniStatus status = iniFileOpen(file.path(), &ini, &error);
        const bool failed = allocationsLeft == 0;
        allocationsLeft = 0;
        if (!failed) {
            ASSERT_EQ(status, INI_OK) << error.message;
            EXPECT_EQ(sectionsOf(ini).size(), 300u);
            iniFileClose(ini);
            break;
        }
        ++failures;
        SCOPED_TRACE("allocation " + std::to_string(failing));
        EXPECT_EQ(status, INI_ERROR_MEMORY);
        EXPECT_EQ(ini, nullptr);
        EXPECT_EQ(error.line, 0);
        EXPECT_EQ(error.osError, 0) << "no system call failed";
        EXPECT_STREQ(error.reason, "out of memory");
        EXPECT_EQ(error.message, file.path() + std::string(": out of memory"));
        ASSERT_LT(failing, 10000) << "the open never ends";
    }
    std::printf("[ failing  ] each of %d allocations of the open failed in turn\n", failures);
    EXPECT_GT(failures, 3) << "the open allocates; this test's operator new is not used";
}

} // namespace
