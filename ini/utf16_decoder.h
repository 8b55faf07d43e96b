// SPDX-License-Identifier: MIT
// UTF-16 input, little- or big-endian, turned into UTF-8 piece by piece, so
// that the parser reads a UTF-16 file as the same text in UTF-8. A piece may
// end anywhere, even inside a surrogate pair: up to 3 bytes (a high
// surrogate and half of the unit after it) wait for the next piece.
#ifndef UTF16_DECODER_H
#define UTF16_DECODER_H

#include <cstddef>
#include <cstdint>

namespace direrizi {

class Utf16Decoder {
public:
    enum class Order : uint8_t { LittleEndian, BigEndian };

    static constexpr std::size_t kCarryMax = 3;

    explicit Utf16Decoder(Order order) : order_(order) {}

    // The most UTF-8 bytes that n more input bytes can give: 3 for each
    // unit (a surrogate pair gives 4 for its two), the carried bytes
    // counted in.
    static constexpr std::size_t bound(std::size_t n) { return (n + kCarryMax) / 2 * 3; }

    // Decodes [p, end), after the bytes carried from the last piece, into
    // out, which has room for bound(end - p) bytes, and returns the end of
    // what it wrote. On a fault it writes what comes before the faulting
    // character and fault() says what is wrong; nothing may follow then.
    char *decode(const char *p, const char *end, char *out);

    // The end of the input: false, with fault() set, when it ends inside a
    // unit or a surrogate pair.
    bool finish();

    // Why the input is not UTF-16, or nullptr.
    const char *fault() const { return fault_; }

    // How many input bytes the vector path has taken: what tells a test
    // that it ran, where a time would tell only how busy the machine was.
    std::size_t vectorBytes() const { return vectorBytes_; }

private:
    enum class Step : uint8_t { Done, Short, Fault };

    Step step(const unsigned char *p, std::size_t available, std::size_t &used, char *&out);
    const char *carried(const char *p, const char *end, char *&out);
    unsigned unit(const unsigned char *p) const
    {
        return order_ == Order::LittleEndian ? p[0] | unsigned{p[1]} << 8
                                             : unsigned{p[0]} << 8 | p[1];
    }

    Order order_;
    unsigned char carry_[kCarryMax] = {};
    std::size_t carried_ = 0;
    const char *fault_ = nullptr;
    std::size_t vectorBytes_ = 0;
};

} // namespace direrizi

#endif
