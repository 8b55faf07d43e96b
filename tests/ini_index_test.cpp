// SPDX-License-Identifier: MIT
// The section index by itself: the keyed hash, as a function of its key and
// of each bit of a name, and the tree that takes the names a full chain
// leaves over, fed records as the parser lays them down.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "records.h"
#include "section_index.h"

namespace {

using direrizi::SectionIndex;
using namespace std::string_literals;

uint32_t hashOf(const std::string &name)
{
    return SectionIndex::keyedHash(name.data(), name.size());
}

// The key back as it was, whatever a test set.
class KeyedHash : public ::testing::Test {
protected:
    void TearDown() override { SectionIndex::setKey(drawn_); }
    const uint64_t drawn_ = SectionIndex::key();
};

// Names of each length up to three words and a tail, of low and high bytes
// (a byte from 0x80 on must not spill into the others as it widens).
std::vector<std::string> sampleNames()
{
    std::vector<std::string> names;
    for (std::size_t length = 0; length <= 13; ++length) {
        names.emplace_back(length, 'a');
        names.emplace_back(length, '\xff');
        names.emplace_back(length, '\0');
    }
    names.emplace_back("section name");
    return names;
}

// Drawn once for the process: a key left at zero would hash as a fixed,
// unkeyed function, and names found offline to collide would collide here.
TEST_F(KeyedHash, TheKeyIsDrawn)
{
    EXPECT_NE(drawn_, 0u);
}

// The key read back is the key set, each of its halves in place: the
// tests put the process's key back with it.
TEST_F(KeyedHash, TheKeySetIsTheKeyReadBack)
{
    for (const uint64_t key : {uint64_t{0}, uint64_t{1}, uint64_t{1} << 32, ~uint64_t{0},
                               uint64_t{0x0123456789ABCDEF}}) {
        SectionIndex::setKey(key);
        EXPECT_EQ(SectionIndex::key(), key) << std::hex << key;
    }
}

// HalfSipHash-1-3 as published, 32-bit result: the values from a model of
// its description, apart from this code. A slip in a rotation or a
// constant would leave a hash that still mixes, but not the one the
// index's claims rest on.
TEST_F(KeyedHash, IsHalfSipHash13)
{
    const struct {
        uint64_t key; // the first word of the key in its low half
        std::string name;
        uint32_t hash;
    } rows[] = {
        {0x0000000000000000, ""s, 0xB650BF13},
        {0x0000000000000000, "a"s, 0x86839D13},
        {0x0000000000000000, "ab"s, 0x474243E1},
        {0x0000000000000000, "abc"s, 0xED2C44B6},
        {0x0000000000000000, "abcd"s, 0x44C7EE3B},
        {0x0000000000000000, "abcde"s, 0xA35F4BDF},
        {0x0000000000000000, "section name"s, 0x9D7D8E84},
        {0x0000000000000000, "\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e"s, 0x5E586101},
        {0x0000000000000000, "\xff\xff\xff\xff\xff\xff\xff"s, 0xC83510D6},
        {0x0706050403020100, ""s, 0x5814C896},
        {0x0706050403020100, "a"s, 0xFB64F026},
        {0x0706050403020100, "ab"s, 0x272C58B9},
        {0x0706050403020100, "abc"s, 0xC3085039},
        {0x0706050403020100, "abcd"s, 0x0936B8A7},
        {0x0706050403020100, "abcde"s, 0x84A351D6},
        {0x0706050403020100, "section name"s, 0x839AB0C1},
        {0x0706050403020100, "\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e"s, 0xD0257B04},
        {0x0706050403020100, "\xff\xff\xff\xff\xff\xff\xff"s, 0x389F99A4},
        {0xFFFFFFFFFFFFFFFF, ""s, 0x549EC317},
        {0xFFFFFFFFFFFFFFFF, "a"s, 0x47FBF713},
        {0xFFFFFFFFFFFFFFFF, "ab"s, 0xE38615F0},
        {0xFFFFFFFFFFFFFFFF, "abc"s, 0xBA2591DE},
        {0xFFFFFFFFFFFFFFFF, "abcd"s, 0xEA849C68},
        {0xFFFFFFFFFFFFFFFF, "abcde"s, 0x97D98F6C},
        {0xFFFFFFFFFFFFFFFF, "section name"s, 0x3888D943},
        {0xFFFFFFFFFFFFFFFF, "\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e"s, 0xA25342CF},
        {0xFFFFFFFFFFFFFFFF, "\xff\xff\xff\xff\xff\xff\xff"s, 0xBC733CE9},
    };
    for (const auto &row : rows) {
        SectionIndex::setKey(row.key);
        EXPECT_EQ(hashOf(row.name), row.hash)
            << std::hex << "key " << row.key << ", " << std::dec << row.name.size() << " bytes";
    }
}

// Each bit of the key changes the hash of every name. (Two hashes agree by
// chance once in 2^32.)
TEST_F(KeyedHash, EachBitOfTheKeyChangesEveryHash)
{
    for (const std::string &name : sampleNames()) {
        SectionIndex::setKey(drawn_);
        const uint32_t hash = hashOf(name);
        for (int bit = 0; bit < 64; ++bit) {
            SectionIndex::setKey(drawn_ ^ uint64_t{1} << bit);
            EXPECT_NE(hashOf(name), hash) << name.size() << " bytes, key bit " << bit;
        }
    }
}

// Each bit of each byte, and the length, change the hash under one key.
TEST_F(KeyedHash, EachBitOfANameAndItsLengthChangeItsHash)
{
    for (const uint64_t key : {drawn_, uint64_t{0}, ~uint64_t{0}}) {
        SectionIndex::setKey(key);
        for (const std::string &name : sampleNames()) {
            const uint32_t hash = hashOf(name);
            EXPECT_NE(hashOf(name + (name.empty() ? 'a' : name.back())), hash) << name.size() << " bytes, one more";
            for (std::size_t i = 0; i < name.size(); ++i)
                for (int bit = 0; bit < 8; ++bit) {
                    std::string other = name;
                    other[i] = static_cast<char>(other[i] ^ 1 << bit);
                    EXPECT_NE(hashOf(other), hash)
                        << name.size() << " bytes, byte " << i << " bit " << bit;
                }
        }
    }
}

// INI_IGNORE_CASE folds A to Z alone: the bytes beside them in ASCII ('@'
// and '[' below, '`' and '{' above), their partners 0x20 away, and bytes
// from 0x80 whose low seven bits are a letter keep their case. Each byte
// value at each place of a name of a word and three bytes, so that each
// lane of the word-wise lowering and each byte of the tail is held to it.
char lowered(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string withByte(std::size_t at, char c)
{
    std::string name = "0000000";
    name[at] = c;
    return name;
}

TEST_F(KeyedHash, IgnoringCaseFoldsTheAsciiCapitalsAlone)
{
    for (const uint64_t key : {drawn_, uint64_t{0}})
        for (std::size_t at = 0; at < 7; ++at) {
            SectionIndex::setKey(key);
            for (int c = 1; c < 256; ++c) {
                const std::string name = withByte(at, static_cast<char>(c));
                const std::string lowerCase = withByte(at, lowered(static_cast<char>(c)));
                EXPECT_EQ(SectionIndex::foldedHash(name.data(), name.size()), hashOf(lowerCase))
                    << "byte 0x" << std::hex << c << " at " << std::dec << at;
            }
            for (int c = 1; c < 256; ++c)
                for (int d = 1; d < 256; ++d) {
                    const std::string record = withByte(at, static_cast<char>(c));
                    const std::string name = withByte(at, static_cast<char>(d));
                    const bool same = lowered(static_cast<char>(c)) == lowered(static_cast<char>(d));
                    if (SectionIndex::sameName(record.c_str(), name.data(), name.size(), true) != same)
                        ADD_FAILURE() << std::hex << "bytes 0x" << c << " and 0x" << d << " at "
                                      << std::dec << at << (same ? " told apart" : " matched");
                }
        }
}

// A byte that two names share does not end their comparison: only the
// record's end does.
TEST(IndexNames, IgnoringCaseComparesPastEverySharedByte)
{
    const struct {
        const char *record, *name;
        bool same;
    } rows[] = {
        {"\x01" "a", "\x01" "b", false}, {"a\x01" "b", "A\x01" "C", false},
        {"x\x01" "yZ", "X\x01" "Yz", true}, {"ab", "abc", false},
        {"abc", "ab", false},             {"", "", true},
    };
    for (const auto &row : rows) {
        const std::string name = row.name;
        EXPECT_EQ(SectionIndex::sameName(row.record, name.data(), name.size(), true), row.same)
            << "'" << row.record << "' and '" << name << "'";
    }
}

uint32_t sameHash(const char *, std::size_t)
{
    return 0x5EC7;
}

// Two hashes, by the last byte, so that the tree orders by hash and name.
uint32_t twoHashes(const char *name, std::size_t length)
{
    return length != 0 && (name[length - 1] & 1) != 0 ? 0xFFFFFFFFu : 0x5EC7;
}

// Section records, as the parser stores them.
class Records {
public:
    char *add(const std::string &name)
    {
        auto &record = records_.emplace_back(direrizi::sectionRecordSize(name.size()));
        direrizi::storeSectionRecord(record.data(), name.data(), name.size());
        return record.data();
    }

private:
    std::vector<std::vector<char>> records_;
};

// Names that begin each other, differ in their last byte alone, or hold
// bytes on both sides of 0x80, all hashed alike: past the first chain's
// worth, the tree must keep one order of them all.
std::vector<std::string> prefixNames()
{
    std::vector<std::string> names = {"",    "p",    "pp",      "ppp",   "pppp", "pq",
                                      "pqp", "q",    "qp",      "p\x01", "p\x7f", "p\x80",
                                      "p\xff", "\xff", "\xff\xff", "o",   "pz",   "ppq"};
    for (int i = 0; i < 40; ++i)
        names.push_back(std::string(static_cast<std::size_t>(i % 5 + 1), 'p') +
                        std::to_string(i));
    return names;
}

// Every name of the set added, in several orders, with several hashes; then
// each found as its own record, and none of its prefixes or extensions that
// is not in the set.
TEST(IndexTree, FindsEachOfNamesThatBeginOneAnotherAndHashAlike)
{
    const std::vector<std::string> names = prefixNames();
    std::vector<std::vector<std::string>> orders(7, names);
    std::reverse(orders[1].begin(), orders[1].end());
    std::sort(orders[2].begin(), orders[2].end());
    std::mt19937 random(29); // NOLINT(cert-msc32-c,cert-msc51-cpp): the same orders each run
    for (std::size_t o = 3; o < orders.size(); ++o)
        std::shuffle(orders[o].begin(), orders[o].end(), random);
    for (const auto hash : {sameHash, twoHashes})
        for (std::size_t o = 0; o < orders.size(); ++o) {
            SectionIndex index(hash);
            Records records;
            std::vector<const char *> added;
            for (const std::string &name : orders[o]) {
                const uint32_t h = index.hash(name.data(), name.size());
                ASSERT_EQ(index.find(name.data(), name.size(), h), nullptr) << "order " << o;
                added.push_back(records.add(name));
                index.add(const_cast<char *>(added.back()), h);
            }
            for (std::size_t i = 0; i < orders[o].size(); ++i) {
                const std::string &name = orders[o][i];
                EXPECT_EQ(index.find(name.data(), name.size(), index.hash(name.data(), name.size())),
                          added[i])
                    << "order " << o << ", name '" << name << "'";
                for (const std::string &other : {name + '\x01', name + 'p', name + '\xff',
                                                 name.substr(0, name.size() / 2)}) {
                    if (std::find(names.begin(), names.end(), other) != names.end())
                        continue;
                    EXPECT_EQ(index.find(other.data(), other.size(),
                                         index.hash(other.data(), other.size())),
                              nullptr)
                        << "order " << o << ", name '" << other << "'";
                }
            }
        }
}

// "n0000" to "n1038": names in the order a plain search tree would make a
// list of.
std::vector<std::string> numberedNames(int count)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        char name[16];
        (void)std::snprintf(name, sizeof name, "n%04d", i);
        names.emplace_back(name);
    }
    return names;
}

// One bucket (7) for every name, but a hash of its own, by its number.
uint32_t hashByNumber(const char *name, std::size_t length)
{
    return static_cast<uint32_t>(std::stoi(std::string(name + 1, length - 1))) << 20 | 7;
}

// What a find costs, in names compared: the first kChainMax names of a
// bucket are chained, the newest first, and the rest go to a balanced
// tree. Added in order or in reverse, which would make a plain search tree
// a list, 1023 names in the tree that hash alike make a full tree of height
// 10, each name compared at each depth down to its own; names that share
// the bucket but not a hash are compared with their own alone, as the tree
// orders by hash first.
TEST(IndexTree, AFindComparesTheChainAndOneNameADepth)
{
    constexpr uint32_t chain = SectionIndex::kChainMax;
    uint64_t fullTree = 0; // the depths of a full tree of height 10, summed
    for (uint64_t depth = 1; depth <= 10; ++depth)
        fullTree += depth << (depth - 1);
    const struct {
        const char *behaviour;
        SectionIndex::Hash hash;
        bool reversed;
        uint64_t treeComparisons;
    } rows[] = {
        {"names that hash alike, in order", sameHash, false, fullTree},
        {"names that hash alike, in reverse", sameHash, true, fullTree},
        {"names that share a bucket alone, in order", hashByNumber, false, 1023},
        {"names that share a bucket alone, in reverse", hashByNumber, true, 1023},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.behaviour);
        std::vector<std::string> names = numberedNames(chain + 1023);
        if (row.reversed)
            std::reverse(names.begin(), names.end());
        SectionIndex index(row.hash);
        Records records;
        for (const std::string &name : names)
            index.add(records.add(name), index.hash(name.data(), name.size()));
        // The finds' own count of names compared, as the caller keeps it.
        uint64_t compared = 0;
        const auto find = [&index, &compared](const std::string &name) {
            return index.find(name.data(), name.size(), index.hash(name.data(), name.size()),
                              compared);
        };
        uint64_t before = compared;
        for (uint32_t i = 0; i < chain; ++i) {
            ASSERT_NE(find(names[i]), nullptr);
            EXPECT_EQ(compared - before, chain - i)
                << names[i] << " is in the chain, the newest first";
            before = compared;
        }
        for (std::size_t i = chain; i < names.size(); ++i)
            ASSERT_NE(find(names[i]), nullptr);
        EXPECT_EQ(compared - before, uint64_t{1023} * chain + row.treeComparisons)
            << "the whole chain, then the tree";
    }
}

// The buckets double as the records come to two a bucket, from 64.
TEST(IndexChains, DoubleAtTwoRecordsABucket)
{
    SectionIndex index;
    Records records;
    EXPECT_EQ(index.buckets(), 0u);
    const std::vector<std::string> names = numberedNames(513);
    for (std::size_t i = 0; i < names.size(); ++i) {
        index.add(records.add(names[i]), index.hash(names[i].data(), names[i].size()));
        const std::size_t added = i + 1;
        const uint32_t buckets = added <= 128 ? 64 : added <= 256 ? 128 : added <= 512 ? 256 : 512;
        ASSERT_EQ(index.buckets(), buckets) << added << " records";
    }
}

std::string swapCase(std::string name)
{
    std::transform(name.begin(), name.end(), name.begin(), [](char c) {
        return lowered(c) != c ? lowered(c) : static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    });
    return name;
}

std::string folded(std::string name)
{
    std::transform(name.begin(), name.end(), name.begin(), lowered);
    return name;
}

// Ignoring case, the tree too must match a name in any case: names that
// share the first bucket under the folded hash fill its chain and go on
// into the tree, written in mixed case, some beginning others; each must
// be found in the other case and as written, a repeat in another case must
// find the first (the parser merges it so), and no prefix or extension
// that is not there may match. The key is fixed, so that the names found
// to share a bucket are the same each run.
TEST_F(KeyedHash, IgnoringCaseTheTreeFindsEachNameInAnyCase)
{
    SectionIndex::setKey(0x0123456789ABCDEF);
    constexpr uint32_t kMask = 63; // the first buckets: no more than 128 names
    const auto bucket = [](const std::string &name) {
        return SectionIndex::foldedHash(name.data(), name.size()) & kMask;
    };
    const uint32_t shared = bucket("Tree");
    // Mixed case: "Tree7", "tREE8", ...; 34 of them, and last, past the
    // chain, three that begin others, each pair in the bucket.
    std::vector<std::string> names, longer;
    int singles = 0, pairs = 0;
    for (int i = 0; singles < 34 || pairs < 3; ++i) {
        const std::string name = (i % 2 != 0 ? "Tree" : "tREE") + std::to_string(i);
        const std::string extended = swapCase(name) + "Q";
        if (bucket(name) != shared)
            continue;
        if (bucket(extended) == shared && pairs < 3) {
            longer.push_back(name);
            longer.push_back(extended);
            ++pairs;
        } else if (singles < 34) {
            names.push_back(name);
            ++singles;
        }
    }
    names.insert(names.end(), longer.begin(), longer.end());
    SectionIndex index;
    index.foldCase();
    Records records;
    std::vector<const char *> added;
    const auto find = [&index](const std::string &name) {
        return index.find(name.data(), name.size(), index.hash(name.data(), name.size()));
    };
    for (const std::string &name : names) {
        ASSERT_EQ(find(swapCase(name)), nullptr) << name;
        added.push_back(records.add(name));
        index.add(const_cast<char *>(added.back()), index.hash(name.data(), name.size()));
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string &name = names[i];
        EXPECT_EQ(find(name), added[i]) << name;
        EXPECT_EQ(find(swapCase(name)), added[i]) << name << " in the other case";
        for (const std::string &other : {name + "x", name.substr(0, name.size() - 1)}) {
            const bool there = std::any_of(names.begin(), names.end(), [&other](const std::string &n) {
                return folded(n) == folded(other);
            });
            if (!there) {
                EXPECT_EQ(find(other), nullptr) << other;
            }
        }
    }
    EXPECT_GT(index.nodesMoved(), 0u) << "no name went into the tree";
}

// Under the keyed hash, chains hold one to two records on average, so
// that a name not there compares with one or two names, and one that is
// there with one or two, ahead of it in its chain: every bucket must be in
// use. Half of them left unused would double those counts.
TEST(IndexChains, KeyedNamesSpreadOverEveryBucket)
{
    for (const std::size_t count : {std::size_t{5000}, std::size_t{100000}}) {
        SectionIndex index;
        Records records;
        std::vector<std::string> names;
        for (std::size_t i = 0; i < count; ++i) {
            names.push_back("section " + std::to_string(i));
            index.add(records.add(names.back()),
                      index.hash(names.back().data(), names.back().size()));
        }
        uint64_t compared = 0;
        const auto found = [&index, &compared](const std::string &name) {
            return index.find(name.data(), name.size(), index.hash(name.data(), name.size()),
                              compared);
        };
        ASSERT_TRUE(std::none_of(names.begin(), names.end(),
                                 [&found](const std::string &name) { return found(name + "x"); }));
        const uint64_t missing = compared;
        ASSERT_TRUE(std::all_of(names.begin(), names.end(), found));
        std::printf("[ chains   ] %zu sections: %llu compared to miss each, %llu in all to find "
                    "each too\n",
                    count, static_cast<unsigned long long>(missing),
                    static_cast<unsigned long long>(compared));
        EXPECT_LE(missing, uint64_t{2} * count) << count << " sections";
        EXPECT_LE(compared, uint64_t{4} * count) << count << " sections";
        // Nothing went into a tree, so add compared no name.
        EXPECT_EQ(index.comparisons(), 0u) << count << " sections";
        // No chain filled (at two records a bucket, one in two billion
        // would), so no tree and none of its nodes moved.
        EXPECT_EQ(index.nodesMoved(), 0u) << count << " sections";
    }
}

} // namespace
