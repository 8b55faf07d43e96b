// SPDX-License-Identifier: MIT
#include "utf16_decoder.h"

#include <algorithm>
#include <cstring>
#include <emmintrin.h>

#include "cpu_features.h"
#include "reasons.h"

namespace direrizi {

namespace {

using reasons::kNulCharacter;
using reasons::kOddBytes;
using reasons::kUnpaired;

__attribute__((target("sse2"))) __m128i swapBytes(__m128i v)
{
    return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
}

// The leading run of 16-unit blocks of [p, p + n) that are all ASCII but
// NUL, written to out a byte a unit: the input bytes done. Most INI files
// are ASCII but for a few names, and this keeps UTF-16 within reach of
// reading UTF-8, which needs no such pass.
__attribute__((target("sse2"))) std::size_t asciiBlocks(const unsigned char *p, std::size_t n,
                                                        char *out, bool bigEndian)
{
    const __m128i zero = _mm_setzero_si128();
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i + 16));
        if (bigEndian) {
            low = swapBytes(low);
            high = swapBytes(high);
        }
        // A unit past 0xFF saturates to 0xFF, one past 0x7FFF to 0: so each
        // byte is in 1..0x7F, positive as a signed byte, only for a unit
        // that is.
        const __m128i bytes = _mm_packus_epi16(low, high);
        if (_mm_movemask_epi8(_mm_cmpgt_epi8(bytes, zero)) != 0xFFFF)
            break;
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i / 2), bytes);
    }
    return i;
}

char *put(char *out, unsigned c, int n)
{
    static constexpr unsigned char kLead[] = {0, 0, 0xC0, 0xE0, 0xF0};
    for (int i = n - 1; i > 0; --i) {
        out[i] = static_cast<char>(0x80 | (c & 0x3F));
        c >>= 6;
    }
    out[0] = static_cast<char>(kLead[n] | c);
    return out + n;
}

} // namespace

// One character at p, into out: Short when the available bytes end inside
// it.
Utf16Decoder::Step Utf16Decoder::step(const unsigned char *p, std::size_t available,
                                      std::size_t &used, char *&out)
{
    if (available < 2)
        return Step::Short;
    const unsigned c = unit(p);
    used = 2;
    if (c == 0) {
        fault_ = kNulCharacter;
        return Step::Fault;
    }
    if (c < 0x80) {
        *out++ = static_cast<char>(c);
    } else if (c < 0x800) {
        out = put(out, c, 2);
    } else if (c < 0xD800 || c > 0xDFFF) {
        out = put(out, c, 3);
    } else {
        if (c >= 0xDC00) {
            fault_ = kUnpaired;
            return Step::Fault;
        }
        if (available < 4)
            return Step::Short;
        const unsigned low = unit(p + 2);
        if (low < 0xDC00 || low > 0xDFFF) {
            fault_ = kUnpaired;
            return Step::Fault;
        }
        out = put(out, 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00), 4);
        used = 4;
    }
    return Step::Done;
}

// The character begun in the last piece, ended with the first bytes of
// this one: where this piece goes on, or end when it went to the carry.
const char *Utf16Decoder::carried(const char *p, const char *end, char *&out)
{
    unsigned char bytes[4];
    const std::size_t taken =
        std::min(static_cast<std::size_t>(end - p), sizeof bytes - carried_);
    std::memcpy(bytes, carry_, carried_);
    std::memcpy(bytes + carried_, p, taken);
    std::size_t used = 0;
    switch (step(bytes, carried_ + taken, used, out)) {
    case Step::Short:
        std::memcpy(carry_, bytes, carried_ + taken);
        carried_ += taken;
        return end;
    case Step::Fault: return end;
    case Step::Done: break;
    }
    p += used - carried_;
    carried_ = 0;
    return p;
}

char *Utf16Decoder::decode(const char *p, const char *end, char *out)
{
    if (fault_ != nullptr)
        return out;
    if (carried_ > 0)
        p = carried(p, end, out);
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    const auto n = static_cast<std::size_t>(end - p);
    const bool sse2 = haveSse2();
    const bool bigEndian = order_ == Order::BigEndian;
    std::size_t i = 0;
    while (i < n && fault_ == nullptr) {
        if (sse2) {
            const std::size_t fast = asciiBlocks(u + i, n - i, out, bigEndian);
            i += fast;
            out += fast / 2;
            vectorBytes_ += fast;
        }
        // A block that is not all ASCII, or the last few bytes, one
        // character at a time.
        for (const std::size_t stop = std::min(n, i + 32); i < stop;) {
            std::size_t used = 0;
            const Step s = step(u + i, n - i, used, out);
            if (s == Step::Fault)
                return out;
            if (s == Step::Short) {
                carried_ = n - i;
                std::memcpy(carry_, u + i, carried_);
                return out;
            }
            i += used;
        }
    }
    return out;
}

bool Utf16Decoder::finish()
{
    if (fault_ == nullptr && carried_ > 0)
        fault_ = carried_ == 2 ? kUnpaired : kOddBytes;
    carried_ = 0;
    return fault_ == nullptr;
}

} // namespace direrizi
