// SPDX-License-Identifier: MIT
// The entry store by itself: a tail that grows where it lies while its
// chunk has room, moves whole once it has not, with a jump left behind, and
// from a mapped chunk of its own on grows by remapping; and the addresses
// it gives the writer to keep, which stay good through all of that.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "record_store.h"
#include "records.h"

namespace {

using direrizi::RecordStore;
using direrizi::skipJump;

// `n` bytes of a pattern that tells one offset from another.
std::string pattern(std::size_t n, char seed)
{
    std::string bytes(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<char>('a' + (static_cast<std::size_t>(seed) + i * 7) % 26);
    return bytes;
}

// A record of `n` bytes committed at the write position; where it lies.
char *commitRecord(RecordStore &store, const std::string &bytes)
{
    char *at = store.reserve(bytes.size());
    std::copy(bytes.begin(), bytes.end(), at);
    store.commit(bytes.size());
    return at;
}

// A tail of a committed record and `held` bytes past it, widened by `more`
// bytes past what is held: where it stays while the chunk has room, to the
// last byte, and whole elsewhere, a jump at its old start, one byte more.
TEST(RecordStore, ATailGrowsInPlaceToTheChunksLastByteAndMovesWholePastIt)
{
    for (const std::size_t held : {std::size_t{0}, std::size_t{1}, std::size_t{300}}) {
        for (const std::size_t over : {std::size_t{0}, std::size_t{1}}) {
            SCOPED_TRACE("held " + std::to_string(held) + ", over " + std::to_string(over));
            RecordStore store;
            (void)commitRecord(store, pattern(100, 'x')); // before the tail, never moved
            const std::string record = pattern(50, 'r');
            char *const from = commitRecord(store, record);
            const std::string gathered = pattern(held, 'g');
            std::copy(gathered.begin(), gathered.end(), store.position());
            const std::size_t more = store.room() - held + over;

            char *const to = store.widen(from, held, more);
            ASSERT_NE(to, nullptr);
            EXPECT_EQ(to == from, over == 0);
            EXPECT_EQ(skipJump(from), to) << "the old start leads to the tail";
            EXPECT_EQ(std::string(to, record.size()), record);
            EXPECT_EQ(store.position(), to + record.size());
            EXPECT_EQ(std::string(store.position(), held), gathered);
            EXPECT_GE(store.room(), held + more);
            std::memset(store.position() + held, 'w', more); // all of it writable
        }
    }
}

// The tail's start is the write position when no record is open.
TEST(RecordStore, GatheredBytesAloneMoveWithTheWritePosition)
{
    RecordStore store;
    (void)commitRecord(store, pattern(64, 'x'));
    char *const from = store.position();
    const std::string gathered = pattern(2000, 'g');
    std::copy(gathered.begin(), gathered.end(), from);
    char *const to = store.widen(from, gathered.size(), store.room());
    ASSERT_NE(to, from);
    EXPECT_EQ(store.position(), to);
    EXPECT_EQ(skipJump(from), to);
    EXPECT_EQ(std::string(to, gathered.size()), gathered);
}

// An empty store makes its first chunk for a tail.
TEST(RecordStore, AnEmptyStoreGivesRoomForATail)
{
    RecordStore store;
    EXPECT_EQ(store.room(), 0u);
    char *const at = store.widen(store.position(), 0, 10000);
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(store.position(), at);
    EXPECT_EQ(store.first(), at);
    EXPECT_GE(store.room(), 10000u);
}

// A tail grown past a mapped chunk's end again and again, as a value of
// many lines grows, keeps every byte, and its first address, through the
// jumps, always leads to it; so does the address the writer keeps for a
// record that begins a chunk.
TEST(RecordStore, ATailGrownManyTimesIsWholeAndReachedFromItsFirstAddress)
{
    RecordStore store;
    (void)commitRecord(store, pattern(10, 'x'));
    const std::string head = pattern(40, 'h');
    char *const first = commitRecord(store, head);
    const char *kept = store.anchor(first);
    EXPECT_EQ(kept, first) << "a record within the first chunk is its own address";
    std::string whole = head;
    char *tail = first;
    const std::string step = pattern(256 * 1024 + 3, 's');
    for (int i = 0; i < 24; ++i) { // six MiB, past the remapping threshold
        tail = store.widen(tail, 0, step.size());
        std::copy(step.begin(), step.end(), store.position());
        store.commit(step.size());
        whole += step;
    }
    EXPECT_EQ(skipJump(first), tail);
    EXPECT_EQ(skipJump(kept), tail);
    ASSERT_EQ(static_cast<std::size_t>(store.position() - tail), whole.size());
    EXPECT_EQ(std::string(tail, whole.size()), whole);

    // The record after it begins nowhere special; one that begins a new
    // chunk is kept as the jump into that chunk, which stays good when the
    // chunk is remapped as the record grows.
    store.takeBack(1);
    char *const next = commitRecord(store, "n");
    EXPECT_EQ(store.anchor(next), next);
    char *const big = store.reserve(store.room() + 1);
    const char *const anchored = store.anchor(big);
    EXPECT_NE(anchored, big);
    EXPECT_EQ(skipJump(anchored), big);
    std::string grown = pattern(100, 'b');
    std::copy(grown.begin(), grown.end(), big);
    store.commit(grown.size());
    char *moved = big;
    for (int i = 0; i < 8; ++i) {
        moved = store.widen(moved, 0, step.size());
        std::copy(step.begin(), step.end(), store.position());
        store.commit(step.size());
        grown += step;
    }
    EXPECT_EQ(skipJump(anchored), moved);
    EXPECT_EQ(std::string(moved, grown.size()), grown);
}

// The bytes taken back are written again by the next record.
TEST(RecordStore, BytesTakenBackAreTheNextRecordsPlace)
{
    RecordStore store;
    char *const at = commitRecord(store, "abcdef");
    store.takeBack(2);
    EXPECT_EQ(store.position(), at + 4);
    EXPECT_EQ(store.reserve(1), at + 4);
}

} // namespace
