// SPDX-License-Identifier: MIT
// A UTF-8 byte-order mark at the start of the input, which both parsers
// skip: it may come in more than one piece, so its bytes are held until it
// is whole, or handed on as text once a byte breaks it.
#ifndef BYTE_ORDER_MARK_H
#define BYTE_ORDER_MARK_H

#include <cstdint>

namespace direrizi {

class ByteOrderMark {
public:
    // The bytes of [p, end) past the mark, to text(from, to), which returns
    // false once the input has broken the format; false then.
    template <typename Text>
    bool feed(const char *p, const char *end, Text text)
    {
        for (; !started_ && p < end; ++p) {
            if (*p != kMark[held_])
                return settle(text) && text(p, end);
            started_ = ++held_ == kSize;
        }
        return text(p, end);
    }

    // The bytes held as the start of a mark that did not come whole, to
    // text: at the end of the input, or when a byte breaks the mark.
    template <typename Text>
    bool settle(Text text)
    {
        if (started_)
            return true;
        started_ = true;
        return text(kMark, kMark + held_);
    }

    // The input is read from its first byte as text, a mark there too: its
    // own mark has been read before, as UTF-16's is.
    void markRead() { started_ = true; }

private:
    static constexpr char kMark[] = "\xEF\xBB\xBF";
    static constexpr uint8_t kSize = 3;

    bool started_ = false; // past a mark, or known to have none
    uint8_t held_ = 0;     // bytes of a mark at the start, held until settled
};

} // namespace direrizi

#endif
