// SPDX-License-Identifier: MIT
// Seeking a section among many, with names that begin or extend each other
// or hash alike, and sections repeated or interleaved as the store lays
// them out.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "ini_document.h"
#include "ini_test_support.h"
#include "text_input.h"
#include <direrizi/ini_file.h>

namespace {

TEST(Seek, FindsEachOfManySectionsAndNoOther)
{
    const int count = 20000;
    std::string text;
    Names sections;
    for (int i = 0; i < count; ++i) {
        sections.push_back("section " + std::to_string(i));
        text += "[" + sections.back() + "]\nentry" + std::to_string(i) + "=1\n";
    }
    Opened file(text);
    ASSERT_EQ(file.status, INI_OK);
    EXPECT_EQ(sectionsOf(file.ini), sections);
    for (int i = count - 1; i >= 0; i -= 7)
        EXPECT_EQ(entriesOf(file.ini, sections[static_cast<std::size_t>(i)]),
                  Names{"entry" + std::to_string(i)});
    for (const char *missing : {"section", "section 20000", "section 1 ", "Section 1", ""})
        EXPECT_EQ(iniObjectSeek(file.ini, missing), 0) << missing;
}

// A name that begins another, or that another begins, is not that name,
// also when both land in one bucket of the index. With 100 sections in 64
// buckets, some 15 of the 1,000 names sought each way share a bucket with
// the section they begin or extend, whatever the hash.
TEST(Seek, NoPrefixOrExtensionOfANameFindsItsSection)
{
    Names sections;
    std::string text;
    for (int i = 0; i < 100; ++i) {
        sections.push_back("sec" + std::to_string(i) + "tail");
        text += "[" + sections.back() + "]\nk=1\n";
    }
    Opened file(text);
    ASSERT_EQ(file.status, INI_OK);
    for (const std::string &name : sections) {
        for (std::size_t length = 0; length < name.size(); ++length)
            EXPECT_EQ(iniObjectSeek(file.ini, name.substr(0, length).c_str()), 0)
                << name.substr(0, length);
        for (const char *more : {"s", "t", "x", "0", "1", " ", "tail", "\xff", "ta", "sec"})
            EXPECT_EQ(iniObjectSeek(file.ini, (name + more).c_str()), 0) << name + more;
        EXPECT_EQ(iniObjectSeek(file.ini, name.c_str()), 1) << name;
    }
}

uint32_t sameHash(const char *, std::size_t)
{
    return 0x5EC7;
}

// Four hashes, so that the tree orders by hash and then by name.
uint32_t fourHashes(const char *name, std::size_t length)
{
    return length == 0 ? 0 : static_cast<unsigned char>(name[length - 1]) % 4 * 0x40000001u;
}

// With names that hash alike, each section costs the chain it fills and a
// walk down and into a balanced tree: for n sections, no more than
// kChainMax + 2 h names compared each, h being an AVL tree's greatest
// height, 1.4405 log2(n + 2) - 0.3277. A chain of them all would cost
// n^2 / 2, some two billion here.
TEST(Seek, NamesThatHashAlikeCostALogarithmicNumberOfComparisons)
{
    constexpr std::size_t kSections = std::size_t{1} << 16;
    const auto height = static_cast<uint64_t>(1.4405 * std::log2(kSections + 2.0) - 0.3277);
    const uint64_t lines = kSections + 2; // the section lines, one a repeat
    const uint64_t bound = lines * (direrizi::SectionIndex::kChainMax + 2 * height);
    std::string text;
    for (std::size_t i = 0; i < kSections; ++i)
        text += "[s" + std::to_string(i) + "]\ne=1\n";
    text += "[s4321]\nf=1\n[s]\n";
    for (const auto hash : {sameHash, fourHashes}) {
        auto file = std::make_unique<direrizi::Document>();
        file->index = direrizi::SectionIndex(hash);
        const auto input = direrizi::inputFor(*file, direrizi::ReadOptions());
        ASSERT_TRUE(input->feed(text.data(), text.data() + text.size()) && input->finish());
        // The finds the open made, one a section line, made again after it
        // (each a hit now, where a new name's was a miss, which goes no
        // deeper), and the names that the tree's inserts compared.
        uint64_t opening = file->index.comparisons();
        for (std::size_t i = 0; i < kSections; ++i) {
            const std::string name = "s" + std::to_string(i);
            EXPECT_NE(file->index.find(name.data(), name.size(),
                                       file->index.hash(name.data(), name.size()), opening),
                      nullptr);
        }
        for (const char *name : {"s4321", "s"})
            EXPECT_NE(file->index.find(name, std::strlen(name),
                                       file->index.hash(name, std::strlen(name)), opening),
                      nullptr);
        EXPECT_LE(opening, bound);
        // The tree's array doubles as it grows from a chain's worth, each
        // time copying every node before: 16 + 32 + ... + kSections / 2,
        // fewer moves than nodes, for the kSections - 64 nodes or more.
        EXPECT_EQ(file->index.nodesMoved(), kSections - direrizi::SectionIndex::kChainMax);
        const IniHandle ini = direrizi::handleOf(file.release());
        EXPECT_EQ(entriesOf(ini, "s4321"), (Names{"e", "f"}));
        EXPECT_EQ(entriesOf(ini, "s65535"), Names{"e"});
        EXPECT_EQ(entriesOf(ini, "s"), Names{});
        EXPECT_EQ(sectionsOf(ini).size(), kSections + 1);
        for (const char *missing : {"s65536", "s0 ", "s01", "", "t"})
            EXPECT_EQ(iniObjectSeek(ini, missing), 0) << missing;
        iniFileClose(ini);
        std::printf("[ worst    ] %llu names compared to open %zu sections, bound %llu\n",
                    static_cast<unsigned long long>(opening), kSections + 1,
                    static_cast<unsigned long long>(bound));
    }
}

// Each byte of a name and its length go into the keyed hash: names that
// differ in one byte alone would otherwise share a bucket, whatever the
// key. (Two names' hashes agree by chance once in 2^32.)
TEST(Seek, EachByteOfANameChangesItsHash)
{
    using direrizi::SectionIndex;
    for (std::size_t length = 0; length <= 20; ++length) {
        const std::string name(length + 1, 'a');
        const uint32_t hash = SectionIndex::keyedHash(name.data(), length);
        EXPECT_NE(SectionIndex::keyedHash(name.data(), length + 1), hash) << length;
        for (std::size_t i = 0; i < length; ++i) {
            std::string other = name;
            other[i] = 'b';
            EXPECT_NE(SectionIndex::keyedHash(other.data(), length), hash) << length << ", " << i;
        }
    }
}

TEST(Seek, ASectionRepeatedFarApartContinuesInPlace)
{
    std::string text = "[a]\nfirst=1\n";
    for (int i = 0; i < 3000; ++i) // some 100 KiB of other sections between
        text += "[b" + std::to_string(i % 3) + "]\nfiller" + std::to_string(i) + "=1\n";
    text += "[a]\n[b0]\n[a]\nsecond=2\n[a]\nthird=3\n";
    Opened file(text);
    ASSERT_EQ(file.status, INI_OK);
    EXPECT_EQ(entriesOf(file.ini, "a"), (Names{"first", "second", "third"}));
    EXPECT_EQ(iniObjectMeasure(file.ini, "a"), 6 + 7 + 6);
    EXPECT_EQ(entriesOf(file.ini, "b0").size(), 1000u);
    EXPECT_EQ(sectionsOf(file.ini), (Names{"a", "b0", "b1", "b2"}));
}

// Two sections in turns, one entry each time: every run of entries ends in
// a record that a later run links from. With names of each length in turn,
// some of those records fall at the start of a fresh chunk of the store.
TEST(Seek, SectionsInTurnsListWhateverTheirNamesLengths)
{
    for (std::size_t length = 12; length <= 60; ++length) {
        std::string text;
        Names a;
        Names b;
        for (int i = 0; i < 400; ++i) {
            a.push_back(std::to_string(i) + std::string(length - std::to_string(i).size(), 'a'));
            b.push_back(std::to_string(i) + std::string(length - std::to_string(i).size(), 'b'));
            text += "[a]\n" + a.back() + "=1\n[b]\n" + b.back() + "=1\n";
        }
        Opened file(text);
        ASSERT_EQ(file.status, INI_OK);
        EXPECT_EQ(entriesOf(file.ini, "a"), a) << length;
        EXPECT_EQ(entriesOf(file.ini, "b"), b) << length;
    }
}

// A section's first entry, of the longest name, after fillers that leave
// each number of bytes free at the end of the store's first chunk: the
// run's start must be where the name lands, not where a jump to the next
// chunk does.
TEST(Seek, ALongFirstEntryListsWhereverAChunkEnds)
{
    const std::string filler = std::string(INI_NAME_MAX, 'f') + "=1\n";
    for (std::size_t pad = 1; pad <= INI_NAME_MAX; ++pad) {
        std::string text = "[a]\n";
        for (int i = 0; i < 3; ++i)
            text += filler;
        text += std::string(pad, 'p');
        text += "=1\n[b]\n";
        text += longName;
        text += "=1\n";
        Opened file(text);
        ASSERT_EQ(file.status, INI_OK);
        ASSERT_EQ(entriesOf(file.ini, "b"), Names{longName}) << pad << " bytes of padding";
    }
}

} // namespace
