// SPDX-License-Identifier: MIT
// Where the line feeds and equals signs (and, for the python dialect,
// colons) of a stretch of text lie, one bit a byte, found 32 bytes at a time where the processor has SSE2: finding the
// next one is then a word or two of bits, not a call that scans bytes.
#ifndef BYTE_MARKS_H
#define BYTE_MARKS_H

#include <cassert>
#include <cstddef>
#include <cstdint>

namespace direrizi {

// What a stretch's second bits mark, beside its line feeds: a dialect's
// separators, or, for the git dialect, whose rule finds its own '=', the
// bytes that a value's reading must stop at (git_value.h).
enum class Separators : uint8_t {
    Equals,        // '=': the default format
    EqualsOrColon, // '=' and ':': the python dialect
    GitStops,      // '"', '\\', ';', '#' and tab
    GitChecks,     // the same but tab: what a names-only open checks a value by
};

class ByteMarks {
public:
    static constexpr std::size_t kSpan = 16384; // bytes marked at a time

    // Marks the n bytes at p, at most kSpan, and among them the separators.
    // True when they hold a NUL or a CR, which no ordinary line has.
    bool mark(const char *p, std::size_t n, Separators separators = Separators::Equals);

    // The first line feed, or separator, in [from, limit), or
    // limit when there is none; both within the bytes marked last.
    const char *nextLineFeed(const char *from, const char *limit) const
    {
        return next(lineFeeds_, from, limit);
    }
    const char *nextEquals(const char *from, const char *limit) const
    {
        return next(equals_, from, limit);
    }

    // How many of the bytes marked last the vector path took: what tells a
    // test that it ran, where a time would tell only that the machine was
    // busy or not.
    std::size_t vectorBytes() const { return vectorBytes_; }

private:
    // A search may start at the end of a full stretch, in the word after
    // its last, and its window reads the two words after that one.
    static constexpr std::size_t kWords = kSpan / 32 + 3;

    // The first set bit at or after from, picked from a window of three
    // words without a branch on which word holds it: nearly every name and
    // line is shorter than the 64 to 96 bits the window holds, and a branch
    // there would go each way at random. Only a longer stretch loops.
    const char *next(const uint32_t *bits, const char *from, const char *limit) const
    {
        const auto at = static_cast<std::size_t>(from - base_);
        const auto stop = static_cast<std::size_t>(limit - base_);
        std::size_t word = at / 32;
        assert(at <= stop && stop <= kSpan && word + 2 < kWords);
        uint32_t w = bits[word] >> (at % 32);
        std::size_t origin = at; // the position of w's lowest bit
        // All ones where w is empty, so that the next word takes its place:
        // masks, since the compiler makes branches of conditional moves.
        std::size_t empty = std::size_t{0} - static_cast<std::size_t>(w == 0);
        w |= bits[word + 1] & static_cast<uint32_t>(empty);
        origin += ((word + 1) * 32 - at) & empty;
        empty = std::size_t{0} - static_cast<std::size_t>(w == 0);
        w |= bits[word + 2] & static_cast<uint32_t>(empty);
        origin += 32 & empty;
        for (word += 3; w == 0; ++word) {
            if (word * 32 >= stop)
                return limit;
            w = bits[word];
            origin = word * 32;
        }
        const std::size_t found = origin + static_cast<std::size_t>(__builtin_ctz(w));
        return found < stop ? base_ + found : limit;
    }

    const char *base_ = nullptr;
    std::size_t vectorBytes_ = 0;
    uint32_t lineFeeds_[kWords] = {};
    uint32_t equals_[kWords] = {};
};

} // namespace direrizi

#endif
