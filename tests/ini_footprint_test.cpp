// SPDX-License-Identifier: MIT
// What an open handle holds of the process: its address space, which a
// 32-bit caller has little of, and the heap it gives back when closed. The
// sanitizers and memcheck map and allocate in their own way, so the
// address space is measured only in a plain run; leaks they see
// themselves.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "ini_test_support.h"
#include <direrizi/ini_file.h>

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

// The process's address space, from /proc/self/statm.
std::size_t addressSpace()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

std::size_t resident();

std::vector<IniHandle> openAll(const std::string &text, int count)
{
    std::vector<IniHandle> handles(static_cast<std::size_t>(count));
    for (IniHandle &ini : handles)
        EXPECT_EQ(iniFileOpenText(text.data(), text.size(), "t.ini", &ini, nullptr), INI_OK);
    return handles;
}

void closeAll(const std::vector<IniHandle> &handles)
{
    for (IniHandle ini : handles)
        iniFileClose(ini);
}

// A small file takes its chunks from the heap, not whole huge pages.
TEST(Footprint, ASmallFileTakesLittleAddressSpace)
{
    if (!mappedAsUsual())
        GTEST_SKIP() << "the sanitizers and memcheck map memory their own way";
    const std::string text = "[s]\na=1\nb=2\nc=3\n";
    const std::size_t before = addressSpace();
    const std::vector<IniHandle> handles = openAll(text, 4);
    const std::size_t held = addressSpace() - before;
    closeAll(handles);
    EXPECT_LT(held, kMiB) << held / 1024 << " KiB for four handles of three names";
}

// Past its first 8 MiB, a store's chunks are whole huge pages: each holds
// the address space of its bytes and no more, the last chunk's unused
// part (under 4 MiB) included.
TEST(Footprint, ALargeFileHoldsTheAddressSpaceOfItsNames)
{
    if (!mappedAsUsual())
        GTEST_SKIP() << "the sanitizers and memcheck map memory their own way";
    std::string text = "[s]\n";
    const std::string name(990, 'n');
    while (text.size() < 17 * 1000 * 1000)
        text += name + std::to_string(text.size()) + "=\n";
    constexpr int kHandles = 8;
    const std::size_t before = addressSpace();
    const std::vector<IniHandle> handles = openAll(text, kHandles);
    const std::size_t each = (addressSpace() - before) / kHandles;
    closeAll(handles);
    std::printf("[ mapped   ] %zu KiB a handle for %zu KiB of names\n", each / 1024,
                text.size() / 1024);
    EXPECT_LE(each, text.size() + 5 * kMiB)
        << each / kMiB << " MiB a handle for " << text.size() / kMiB << " MiB of names";
}

// An input that says it is 32 MiB or more, as a text or a regular file
// does, puts its store on huge pages from its first name, where one below
// that begins on the heap: a huge page's address space for a handle of few
// names, and no more than a few pages of it kept once the open ends.
TEST(Footprint, AnInputOf32MiBTakesHugePagesFromItsFirstName)
{
    if (!mappedAsUsual())
        GTEST_SKIP() << "the sanitizers and memcheck map memory their own way";
    constexpr std::size_t kHugeInput = 32 * kMiB;
    for (const std::size_t size : {kHugeInput - 1, kHugeInput}) {
        std::string text = "[s]\na=1\n";
        text.resize(size - 1, ';');
        text += '\n';
        const std::size_t before = addressSpace();
        const std::size_t residentBefore = resident();
        const std::vector<IniHandle> handles = openAll(text, 1);
        const std::size_t held = addressSpace() - before;
        const std::size_t kept = resident() - residentBefore;
        closeAll(handles);
        if (size < kHugeInput)
            EXPECT_LT(held, kMiB) << held / 1024 << " KiB for an input of " << size << " bytes";
        else
            EXPECT_GE(held, 2 * kMiB) << held / 1024 << " KiB for an input of " << size << " bytes";
        EXPECT_LT(kept, kMiB) << kept / 1024 << " KiB kept for one name";
    }
}

// The process's resident memory, from /proc/self/statm.
std::size_t resident()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    std::size_t residentPages = 0;
    statm >> pages >> residentPages;
    return residentPages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Once an open ends, the pages of its last chunk past what it wrote go
// back to the system: where the chunk is on huge pages, the unused part of
// the last one touched, which would otherwise stay resident whole. The
// names here fill the chunks below 8 MiB and some 200 KiB of the first
// chunk on huge pages after them, and that little is all that stays.
TEST(Footprint, TheLastChunkKeepsOnlyThePagesItWrote)
{
    if (!mappedAsUsual())
        GTEST_SKIP() << "the sanitizers and memcheck map memory their own way";
    std::string text = "[s]\n";
    std::size_t records = 0; // each name with its NUL
    while (records < 8 * kMiB + 200 * 1024) {
        const std::string name = std::to_string(10000000 + records);
        text += name + "=\n";
        records += name.size() + 1;
    }
    const std::size_t before = resident();
    IniHandle ini = nullptr;
    ASSERT_EQ(iniFileOpenText(text.data(), text.size(), "t.ini", &ini, nullptr), INI_OK);
    const std::size_t held = resident() - before;
    iniFileClose(ini);
    std::printf("[ resident ] %zu KiB for %zu KiB of names\n", held / 1024, records / 1024);
    EXPECT_LE(held, records + kMiB) << held / 1024 << " KiB for " << records / 1024
                                    << " KiB of names";
}

// The heap in use, the blocks that malloc maps for itself included.
std::size_t heapInUse()
{
    const struct mallinfo2 heap = mallinfo2();
    return heap.uordblks + heap.hblkhd;
}

// Opening and closing gives the heap back whole, also in a plain run.
TEST(Footprint, ClosingGivesTheHeapBack)
{
    std::string big = "[s]\n";
    while (big.size() < 3 * kMiB)
        big += "entry " + std::to_string(big.size()) + "=1\n";
    for (const std::string &text : {std::string("[s]\na=1\n[t]\nb=2\n"), big}) {
        closeAll(openAll(text, 1)); // what the first open sets up for good
        const std::size_t before = heapInUse();
        for (int i = 0; i < 20; ++i)
            closeAll(openAll(text, 1));
        const std::size_t after = heapInUse();
        EXPECT_LE(after, before + 4096) << after - before << " bytes of heap kept, "
                                        << text.size() << " bytes of text";
    }
}

} // namespace
