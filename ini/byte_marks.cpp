// SPDX-License-Identifier: MIT
#include "byte_marks.h"

#include <emmintrin.h>

#include "cpu_features.h"

namespace direrizi {

namespace {

// Whether c is one of the separators marked.
bool separates(char c, Separators separators)
{
    switch (separators) {
    case Separators::EqualsOrColon: return c == '=' || c == ':';
    case Separators::GitStops: return c == '\t' || separates(c, Separators::GitChecks);
    case Separators::GitChecks: return c == '"' || c == '\\' || c == ';' || c == '#';
    case Separators::Equals: break;
    }
    return c == '=';
}

// One word of bits for the bytes [from, to), at most 32; the word's other
// bits stay clear. True when they hold a NUL or a CR.
bool markWord(const char *p, std::size_t from, std::size_t to, Separators separators,
              uint32_t *lineFeeds, uint32_t *equals)
{
    uint32_t l = 0;
    uint32_t e = 0;
    bool odd = false;
    for (std::size_t i = from; i < to; ++i) {
        l |= static_cast<uint32_t>(p[i] == '\n') << (i % 32);
        e |= static_cast<uint32_t>(separates(p[i], separators)) << (i % 32);
        odd = odd || p[i] == '\0' || p[i] == '\r';
    }
    lineFeeds[from / 32] = l;
    equals[from / 32] = e;
    return odd;
}

// The whole words of the n bytes at p: the bytes marked, and in odd whether
// they hold a NUL or a CR. Built for each set of separators, so that the
// default open's marks cost no compare for another.
template <Separators kSeparators>
__attribute__((target("sse2"))) std::size_t markWithSse2(const char *p, std::size_t n,
                                                         uint32_t *lineFeeds, uint32_t *equals,
                                                         bool &odd)
{
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i equalsSign = _mm_set1_epi8('=');
    const __m128i colon = _mm_set1_epi8(':');
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i semicolon = _mm_set1_epi8(';');
    const __m128i hash = _mm_set1_epi8('#');
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i nul = _mm_setzero_si128();
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    __m128i seen = _mm_setzero_si128();
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i + 16));
        lineFeeds[i / 32] =
            static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(low, lineFeed))) |
            static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(high, lineFeed))) << 16;
        __m128i lowSeparators;
        __m128i highSeparators;
        if constexpr (kSeparators == Separators::GitStops ||
                      kSeparators == Separators::GitChecks) {
            lowSeparators =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(low, quote), _mm_cmpeq_epi8(low, backslash)),
                             _mm_or_si128(_mm_cmpeq_epi8(low, semicolon), _mm_cmpeq_epi8(low, hash)));
            highSeparators = _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi8(high, quote), _mm_cmpeq_epi8(high, backslash)),
                _mm_or_si128(_mm_cmpeq_epi8(high, semicolon), _mm_cmpeq_epi8(high, hash)));
            if constexpr (kSeparators == Separators::GitStops) {
                lowSeparators = _mm_or_si128(lowSeparators, _mm_cmpeq_epi8(low, tab));
                highSeparators = _mm_or_si128(highSeparators, _mm_cmpeq_epi8(high, tab));
            }
        } else {
            lowSeparators = _mm_cmpeq_epi8(low, equalsSign);
            highSeparators = _mm_cmpeq_epi8(high, equalsSign);
            if constexpr (kSeparators == Separators::EqualsOrColon) {
                lowSeparators = _mm_or_si128(lowSeparators, _mm_cmpeq_epi8(low, colon));
                highSeparators = _mm_or_si128(highSeparators, _mm_cmpeq_epi8(high, colon));
            }
        }
        equals[i / 32] = static_cast<uint32_t>(_mm_movemask_epi8(lowSeparators)) |
                         static_cast<uint32_t>(_mm_movemask_epi8(highSeparators)) << 16;
        seen = _mm_or_si128(seen, _mm_or_si128(_mm_cmpeq_epi8(low, nul),
                                               _mm_cmpeq_epi8(low, carriageReturn)));
        seen = _mm_or_si128(seen, _mm_or_si128(_mm_cmpeq_epi8(high, nul),
                                               _mm_cmpeq_epi8(high, carriageReturn)));
    }
    odd = _mm_movemask_epi8(seen) != 0;
    return i;
}

} // namespace

bool ByteMarks::mark(const char *p, std::size_t n, Separators separators)
{
    base_ = p;
    bool odd = false;
    std::size_t i = 0;
    if (haveSse2()) {
        switch (separators) {
        case Separators::Equals:
            i = markWithSse2<Separators::Equals>(p, n, lineFeeds_, equals_, odd);
            break;
        case Separators::EqualsOrColon:
            i = markWithSse2<Separators::EqualsOrColon>(p, n, lineFeeds_, equals_, odd);
            break;
        case Separators::GitStops:
            i = markWithSse2<Separators::GitStops>(p, n, lineFeeds_, equals_, odd);
            break;
        case Separators::GitChecks:
            i = markWithSse2<Separators::GitChecks>(p, n, lineFeeds_, equals_, odd);
            break;
        }
    }
    vectorBytes_ = i;
    for (; i < n; i += 32)
        odd = markWord(p, i, i + 32 < n ? i + 32 : n, separators, lineFeeds_, equals_) || odd;
    // The words after the last may hold an earlier stretch's bits, which a
    // search reads but never takes: they lie past every limit within these
    // n bytes.
    return odd;
}

} // namespace direrizi
