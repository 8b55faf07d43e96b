// SPDX-License-Identifier: MIT
// Well-formed UTF-8 written out as UTF-16, from its code points: the tests'
// and the fuzz targets' own way there, apart from the layer's way back.
#ifndef UTF16_TEXT_H
#define UTF16_TEXT_H

#include <cstddef>
#include <string>

enum class Utf16Order { Little, Big };

inline std::string utf16Unit(unsigned unit, Utf16Order order)
{
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    return order == Utf16Order::Little ? std::string{low, high} : std::string{high, low};
}

inline std::string utf16(const std::string &utf8, Utf16Order order)
{
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        unsigned c = n == 1 ? unsigned{lead} : lead & (0x7Fu >> n);
        for (std::size_t k = 1; k < n; ++k)
            c = c << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
        i += n;
        if (c < 0x10000) {
            out += utf16Unit(c, order);
        } else {
            out += utf16Unit(0xD800 + ((c - 0x10000) >> 10), order);
            out += utf16Unit(0xDC00 + ((c - 0x10000) & 0x3FF), order);
        }
    }
    return out;
}

// With the byte order mark that makes the layer read it as UTF-16.
inline std::string markedUtf16(const std::string &utf8, Utf16Order order)
{
    return utf16Unit(0xFEFF, order) + utf16(utf8, order);
}

#endif
