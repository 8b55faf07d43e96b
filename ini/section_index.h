// SPDX-License-Identifier: MIT
// The index that finds section records (records.h) by name in constant
// expected time, and in time logarithmic in the sections at worst.
#ifndef SECTION_INDEX_H
#define SECTION_INDEX_H

#include <cstddef>
#include <cstdint>
#include <memory>

namespace direrizi {

// Names are hashed with HalfSipHash-1-3 under a key drawn at random once a
// process, so that no file can be made whose names share a bucket: unkeyed,
// any hash can be flooded (names found offline that all land in one chain
// make each new section compare with all before it). Should the key be
// guessed, or the hash fail in some other way, a bucket whose chain is full
// puts its further records in one balanced tree, ordered by hash and name,
// so that even names that all hash alike cost a logarithmic number of
// comparisons each.
class SectionIndex {
public:
    using Hash = uint32_t (*)(const char *name, std::size_t length);

    // The records a chain holds before more of its bucket go to the tree.
    static constexpr uint32_t kChainMax = 16;

    // With the keyed hash, or any other (a test's).
    explicit SectionIndex(Hash hashing = keyedHash) : hash_(hashing) {}

    // Names match whatever their ASCII case from here on (INI_IGNORE_CASE):
    // they are hashed and compared as if lowered, each record keeping its
    // name as written. Only before the first add, and only with the keyed
    // hash.
    void foldCase()
    {
        fold_ = true;
        hash_ = foldedHash;
    }

    // The record of the section called by the `length` bytes at name, or
    // nullptr; the hash is hash()'s of that name. Allocates nothing, and
    // writes nothing: threads may find in one index at once.
    char *find(const char *name, std::size_t length, uint32_t hash) const;
    // The same, adding to compared the names it compared: what a lookup
    // costs, for a caller that measures it.
    char *find(const char *name, std::size_t length, uint32_t hash, uint64_t &compared) const;

    // Adds a record whose name is not indexed yet. Chains grow to two
    // records on average before the buckets double, so a section costs its
    // chain link and a half to a whole bucket, and a node when its bucket's
    // chain is full, which the key leaves to chance: at two records a
    // bucket, about once in two billion buckets. The bytes that this comes
    // to are stated once, with the handle's other costs, at INI_COUNT_MAX
    // in ini_file.h. Throws std::bad_alloc.
    void add(char *record, uint32_t hash);

    // The hash of the name of `length` bytes at name.
    uint32_t hash(const char *name, std::size_t length) const
    {
        // A direct call, which the compiler may inline, for all but a test.
        return hash_ == keyedHash ? keyedHash(name, length) : hash_(name, length);
    }

    // The names that add compared so far, as it put records in the tree,
    // and the tree's nodes copied as its array grew: what opening costs
    // beyond its own work and its finds.
    uint64_t comparisons() const { return comparisons_; }
    uint64_t nodesMoved() const { return nodesMoved_; }
    // The buckets so far, which double as the records come to two a
    // bucket: what the chains' length rests on.
    uint32_t buckets() const { return buckets_ == nullptr ? 0 : mask_ + 1; }

    static uint32_t keyedHash(const char *name, std::size_t length);
    // keyedHash of the name with its ASCII letters lowered, which lowers
    // as it reads, so that nothing is copied.
    static uint32_t foldedHash(const char *name, std::size_t length);

    // Whether the record's name is the `length` bytes at name, whatever
    // their ASCII case when fold.
    static bool sameName(const char *record, const char *name, std::size_t length, bool fold);

    // The process's key, and a test's way to hash under another: the hash
    // must depend on the key, or names found offline would collide again.
    static uint64_t key();
    static void setKey(uint64_t key);

private:
    struct Node {
        char *record;
        uint32_t hash;
        uint32_t child[2]; // 1 + the place in nodes_, or 0 for none
        int32_t height;
    };

    int compare(uint32_t hash, const char *name, std::size_t length, uint32_t nodeHash,
                const char *record, uint64_t &compared) const;
    char *findInTree(const char *name, std::size_t length, uint32_t hash,
                     uint64_t &compared) const;
    uint32_t insert(uint32_t at, uint32_t node);
    uint32_t rotate(uint32_t at, int side);
    uint32_t rebalance(uint32_t at);
    int32_t height(uint32_t at) const { return at == 0 ? 0 : nodes_[at - 1].height; }
    uint32_t addNode(char *record, uint32_t hash);
    void setHeight(uint32_t at);
    void rehash(uint32_t buckets);

    Hash hash_;
    bool fold_ = false;
    std::unique_ptr<char *[]> buckets_;
    uint32_t mask_ = 0;
    uint32_t count_ = 0;
    std::unique_ptr<Node[]> nodes_;
    uint32_t nodeCount_ = 0;
    uint32_t nodeRoom_ = 0;
    uint32_t root_ = 0;
    uint64_t comparisons_ = 0;
    uint64_t nodesMoved_ = 0;
};

} // namespace direrizi

#endif
