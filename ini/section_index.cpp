// SPDX-License-Identifier: MIT
#include "section_index.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <sys/random.h>
#include <unistd.h>

#include "records.h"

namespace direrizi {

namespace {

constexpr uint32_t kFirstBuckets = 64;

uint32_t sipKey[2];

// Interrupted draws tried again before the key falls back: a signal that
// keeps coming (or a tracer that fails each call) must not hold the
// program at its start.
constexpr int kDraws = 8;

// Drawn when the library is loaded, before any thread of the program's can
// open a file, so that opening only reads it. Where the kernel gives no
// random bytes, the time, the process and where the library was loaded make
// a key that a file's author cannot know beforehand either.
__attribute__((constructor)) void drawKey()
{
    ssize_t got = 0;
    int draws = 0;
    do
        got = getrandom(sipKey, sizeof sipKey, GRND_NONBLOCK);
    while (got < 0 && errno == EINTR && ++draws < kDraws);
    if (got == static_cast<ssize_t>(sizeof sipKey))
        return;
    timespec now{};
    (void)clock_gettime(CLOCK_REALTIME, &now);
    sipKey[0] ^= static_cast<uint32_t>(now.tv_sec) ^ static_cast<uint32_t>(now.tv_nsec) << 2;
    // Both halves of a 64-bit address: ASLR moves the upper one too.
    const uint64_t loadedAt = reinterpret_cast<uintptr_t>(&sipKey);
    sipKey[1] ^= static_cast<uint32_t>(getpid()) ^ static_cast<uint32_t>(loadedAt) ^
                 static_cast<uint32_t>(loadedAt >> 32);
}

uint32_t rotl(uint32_t x, int b)
{
    return x << b | x >> (32 - b);
}

struct SipState {
    uint32_t v0, v1, v2, v3;

    void round()
    {
        v0 += v1;
        v1 = rotl(v1, 5) ^ v0;
        v0 = rotl(v0, 16);
        v2 += v3;
        v3 = rotl(v3, 8) ^ v2;
        v0 += v3;
        v3 = rotl(v3, 7) ^ v0;
        v2 += v1;
        v1 = rotl(v1, 13) ^ v2;
        v2 = rotl(v2, 16);
    }
    void absorb(uint32_t m)
    {
        v3 ^= m;
        round();
        v0 ^= m;
    }
};

// The ASCII capitals of a word, four bytes at once, lowered: a byte gets
// 0x20 when it is at least 'A' and at most 'Z', which its low seven bits
// tell without a carry into the next byte, and its top bit is clear.
uint32_t lowerWord(uint32_t m)
{
    const uint32_t low = m & 0x7F7F7F7Fu;
    const uint32_t fromA = low + 0x3F3F3F3Fu; // top bit set when >= 'A'
    const uint32_t pastZ = low + 0x25252525u; // top bit set when > 'Z'
    const uint32_t capital = fromA & ~pastZ & ~m & 0x80808080u;
    return m | capital >> 2;
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

template <bool kFold>
uint32_t sipHash(const char *name, std::size_t length)
{
    SipState s{sipKey[0], sipKey[1], sipKey[0] ^ 0x6c796765u, sipKey[1] ^ 0x74656462u};
    const char *const wordsEnd = name + (length & ~std::size_t{3});
    for (; name != wordsEnd; name += 4) {
        uint32_t m;
        std::memcpy(&m, name, sizeof m);
        s.absorb(kFold ? lowerWord(m) : m);
    }
    uint32_t last = static_cast<uint32_t>(length) << 24;
    for (std::size_t i = 0; i < (length & 3); ++i)
        last |= static_cast<uint32_t>(static_cast<unsigned char>(kFold ? lower(name[i]) : name[i]))
                << (8 * i);
    s.absorb(last);
    s.v2 ^= 0xFF;
    s.round();
    s.round();
    s.round();
    return s.v1 ^ s.v3;
}

// strncmp's order over the names as if lowered.
int foldedCompare(const char *a, const char *b, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i) {
        const auto x = static_cast<unsigned char>(lower(a[i]));
        const auto y = static_cast<unsigned char>(lower(b[i]));
        if (x != y || x == 0)
            return x < y ? -1 : x > y ? 1 : 0;
    }
    return 0;
}

} // namespace

// HalfSipHash-1-3: SipHash in 32-bit words, as Linux hashes its tables with
// on 32-bit machines, where SipHash's 64-bit words cost several times as
// much: a fifth more time per seek here. Its 64-bit key is ample against
// flooding, and the trees bound what a key found out would allow.
uint32_t SectionIndex::keyedHash(const char *name, std::size_t length)
{
    return sipHash<false>(name, length);
}

uint32_t SectionIndex::foldedHash(const char *name, std::size_t length)
{
    return sipHash<true>(name, length);
}

bool SectionIndex::sameName(const char *record, const char *name, std::size_t length, bool fold)
{
    // Both stop at the record's NUL, so they read no further than the
    // record whatever the length.
    const int order = fold ? foldedCompare(record, name, length) : std::strncmp(record, name, length);
    return order == 0 && record[length] == '\0';
}

uint64_t SectionIndex::key()
{
    return uint64_t{sipKey[1]} << 32 | sipKey[0];
}

void SectionIndex::setKey(uint64_t key)
{
    sipKey[0] = static_cast<uint32_t>(key);
    sipKey[1] = static_cast<uint32_t>(key >> 32);
}

// The order of the tree: by hash, then by name, the name of `length` bytes
// before the record's when it is a prefix of it.
int SectionIndex::compare(uint32_t hash, const char *name, std::size_t length, uint32_t nodeHash,
                          const char *record, uint64_t &compared) const
{
    if (hash != nodeHash)
        return hash < nodeHash ? -1 : 1;
    ++compared;
    const int order = fold_ ? foldedCompare(name, record, length) : std::strncmp(name, record, length);
    return order != 0 ? order : record[length] == '\0' ? 0 : -1;
}

char *SectionIndex::find(const char *name, std::size_t length, uint32_t hash) const
{
    // A count of the lookup's own, so that a find writes nothing shared.
    uint64_t compared = 0;
    return find(name, length, hash, compared);
}

char *SectionIndex::find(const char *name, std::size_t length, uint32_t hash,
                         uint64_t &compared) const
{
    if (buckets_ == nullptr)
        return nullptr;
    for (char *r = buckets_[hash & mask_]; r != nullptr; r = sectionChain(r)) {
        ++compared;
        if (sameName(r, name, length, fold_))
            return r;
    }
    return root_ == 0 ? nullptr : findInTree(name, length, hash, compared);
}

char *SectionIndex::findInTree(const char *name, std::size_t length, uint32_t hash,
                               uint64_t &compared) const
{
    for (uint32_t at = root_; at != 0;) {
        const Node &node = nodes_[at - 1];
        const int order = compare(hash, name, length, node.hash, node.record, compared);
        if (order == 0)
            return node.record;
        at = node.child[order > 0 ? 1 : 0];
    }
    return nullptr;
}

void SectionIndex::add(char *record, uint32_t hash)
{
    if (buckets_ == nullptr)
        rehash(kFirstBuckets);
    else if (count_ >= 2 * (mask_ + 1))
        rehash(2 * (mask_ + 1));
    ++count_;
    char *&bucket = buckets_[hash & mask_];
    uint32_t chain = 0;
    for (const char *r = bucket; r != nullptr && chain < kChainMax; r = sectionChain(r))
        ++chain;
    if (chain < kChainMax) {
        storeSectionChain(record, bucket);
        bucket = record;
        return;
    }
    root_ = insert(root_, addNode(record, hash));
}

// A node for the tree, its place in nodes_ plus one. The nodes move as
// their array grows, so that they are linked by place, not by address.
uint32_t SectionIndex::addNode(char *record, uint32_t hash)
{
    if (nodeCount_ == nodeRoom_) {
        const uint32_t room = nodeRoom_ == 0 ? kChainMax : 2 * nodeRoom_;
        std::unique_ptr<Node[]> fresh(new Node[room]);
        std::copy_n(nodes_.get(), nodeCount_, fresh.get());
        nodesMoved_ += nodeCount_;
        nodes_ = std::move(fresh);
        nodeRoom_ = room;
    }
    nodes_[nodeCount_] = Node{record, hash, {0, 0}, 1};
    return ++nodeCount_;
}

// An AVL tree: the heights of a node's two subtrees differ by one at most,
// so a tree of n nodes is at most 1.44 log2(n + 2) high. Its nodes are only
// ever added, to nodes_, and linked by their place there.
uint32_t SectionIndex::insert(uint32_t at, uint32_t node)
{
    if (at == 0)
        return node;
    const Node &added = nodes_[node - 1];
    const Node &here = nodes_[at - 1];
    const int side = compare(added.hash, added.record, std::strlen(added.record), here.hash,
                             here.record, comparisons_) > 0
                         ? 1
                         : 0;
    const uint32_t child = insert(here.child[side], node);
    nodes_[at - 1].child[side] = child;
    return rebalance(at);
}

void SectionIndex::setHeight(uint32_t at)
{
    Node &node = nodes_[at - 1];
    node.height = 1 + std::max(height(node.child[0]), height(node.child[1]));
}

// Lifts the child on `side` of `at` into its place: the new root of the
// subtree.
uint32_t SectionIndex::rotate(uint32_t at, int side)
{
    const uint32_t lifted = nodes_[at - 1].child[side];
    nodes_[at - 1].child[side] = nodes_[lifted - 1].child[1 - side];
    nodes_[lifted - 1].child[1 - side] = at;
    setHeight(at);
    setHeight(lifted);
    return lifted;
}

uint32_t SectionIndex::rebalance(uint32_t at)
{
    setHeight(at);
    const Node &node = nodes_[at - 1];
    const int32_t lean = height(node.child[1]) - height(node.child[0]);
    if (lean < 2 && lean > -2)
        return at;
    const int side = lean > 0 ? 1 : 0;
    const Node &heavy = nodes_[node.child[side] - 1];
    if (height(heavy.child[1 - side]) > height(heavy.child[side]))
        nodes_[at - 1].child[side] = rotate(node.child[side], 1 - side);
    return rotate(at, side);
}

// Chains only: the tree is ordered by whole hashes, not by buckets. A
// bucket's records go to two buckets, each with no more than it had.
void SectionIndex::rehash(uint32_t buckets)
{
    std::unique_ptr<char *[]> fresh(new char *[buckets]());
    const uint32_t mask = buckets - 1;
    if (buckets_ != nullptr)
        for (uint32_t b = 0; b <= mask_; ++b)
            for (char *r = buckets_[b]; r != nullptr;) {
                char *const next = sectionChain(r);
                char *&bucket = fresh[hash_(r, std::strlen(r)) & mask];
                storeSectionChain(r, bucket);
                bucket = r;
                r = next;
            }
    buckets_ = std::move(fresh);
    mask_ = mask;
}

} // namespace direrizi
