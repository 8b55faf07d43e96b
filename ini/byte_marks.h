// Where the line feeds and equals signs of a stretch of text lie, one bit a
// byte, found 16 bytes at a time where the processor has SSE2: finding the
// next one is then a word or two of bits, not a call that scans bytes.
#ifndef BYTE_MARKS_H
#define BYTE_MARKS_H

#include <cstddef>
#include <cstdint>

namespace direrizi {

class ByteMarks {
public:
    static constexpr std::size_t kSpan = 16384; // bytes marked at a time

    // Marks the n bytes at p, at most kSpan. True when they hold a NUL or a
    // CR, which no ordinary line has.
    bool mark(const char *p, std::size_t n);

    // The first line feed, or equals sign, in [from, limit), or limit when
    // there is none; both within the bytes marked last.
    const char *nextLineFeed(const char *from, const char *limit) const
    {
        return next(lineFeeds_, from, limit);
    }
    const char *nextEquals(const char *from, const char *limit) const
    {
        return next(equals_, from, limit);
    }

private:
    static constexpr std::size_t kWords = kSpan / 32 + 1; // the last stays clear

    // Two words of bits at once, without a branch on which of them holds
    // the bit: lines and names are mostly shorter than that.
    const char *next(const uint32_t *bits, const char *from, const char *limit) const
    {
        const auto at = static_cast<std::size_t>(from - base_);
        const auto stop = static_cast<std::size_t>(limit - base_);
        std::size_t word = at / 32;
        const uint32_t low = bits[word] & (~uint32_t{0} << (at % 32));
        uint32_t high = bits[word + 1];
        while ((low | high) == 0) {
            if (++word * 32 >= stop)
                return limit;
            high = bits[word + 1];
        }
        const std::size_t offset =
            low != 0 ? static_cast<std::size_t>(__builtin_ctz(low))
                     : 32 + static_cast<std::size_t>(__builtin_ctz(high));
        const std::size_t found = word * 32 + offset;
        return found < stop ? base_ + found : limit;
    }

    const char *base_ = nullptr;
    uint32_t lineFeeds_[kWords] = {};
    uint32_t equals_[kWords] = {};
};

} // namespace direrizi

#endif
