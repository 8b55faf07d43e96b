// SPDX-License-Identifier: MIT
#include "text_input.h"

#include <algorithm>
#include <cstring>

#include "reasons.h"

namespace direrizi {

namespace {

// Input bytes transcoded at a time: what the parser gets at once from UTF-16
// input is at most half as much again, however long the input.
constexpr std::size_t kSlice = INI_READ_SIZE;
constexpr std::size_t kMarkLength = 2;

struct Mark {
    unsigned char bytes[4];
    std::size_t length;
    bool utf16;
};

// UTF-32's marks first: FF FE begins both UTF-16LE's mark and UTF-32LE's.
constexpr Mark kMarks[] = {
    {{0xFF, 0xFE, 0x00, 0x00}, 4, false},
    {{0x00, 0x00, 0xFE, 0xFF}, 4, false},
    {{0xFE, 0xFF}, 2, true},
    {{0xFF, 0xFE}, 2, true},
};

// What the first bytes say, or Unknown while more of them could say
// otherwise. Input without a UTF-16 or UTF-32 mark is read as it is, never
// guessed at.
TextEncoding sniffHead(const unsigned char *head, std::size_t length, bool ended)
{
    for (const Mark &mark : kMarks) {
        const std::size_t n = std::min(length, mark.length);
        if (std::memcmp(head, mark.bytes, n) != 0)
            continue;
        if (n == mark.length)
            return mark.utf16 ? TextEncoding::Utf16 : TextEncoding::Utf32;
        if (!ended)
            return TextEncoding::Unknown;
    }
    return TextEncoding::Utf8;
}

} // namespace

template <typename Parser>
typename TextInput<Parser>::Encoding TextInput<Parser>::sniff(bool ended)
{
    return sniffHead(head_, headLength_, ended);
}

template <typename Parser>
bool TextInput<Parser>::feed(const char *p, const char *end)
{
    if (encoding_ == Encoding::Utf8)
        return parser_.feed(p, end);
    if (encoding_ == Encoding::Utf16)
        return transcode(p, end);
    const std::size_t held = headLength_;
    const std::size_t taken = std::min(sizeof head_ - held, static_cast<std::size_t>(end - p));
    std::memcpy(head_ + held, p, taken);
    headLength_ += taken;
    encoding_ = sniff(false);
    // Still unknown only while the head has room, so all of the piece is in it.
    return encoding_ == Encoding::Unknown || begin(held, p, end);
}

template <typename Parser>
bool TextInput<Parser>::finish()
{
    if (encoding_ == Encoding::Unknown) {
        encoding_ = sniff(true);
        const char *none = reinterpret_cast<const char *>(head_ + headLength_);
        if (!begin(headLength_, none, none))
            return false;
    }
    if (decoder_ && !decoder_->finish())
        return parser_.reject(decoder_->fault());
    return parser_.finish();
}

// The input from its first byte, once the head tells its encoding: the
// held bytes of the head, from earlier pieces, then the piece [p, end).
template <typename Parser>
bool TextInput<Parser>::begin(std::size_t held, const char *p, const char *end)
{
    const auto *head = reinterpret_cast<const char *>(head_);
    switch (encoding_) {
    case Encoding::Utf32:
        return parser_.reject(reasons::kUtf32);
    case Encoding::Utf16: {
        decoder_.emplace(head_[0] == 0xFF ? Utf16Decoder::Order::LittleEndian
                                          : Utf16Decoder::Order::BigEndian);
        out_.reset(new char[Utf16Decoder::bound(kSlice)]);
        // A U+FEFF after the mark is text, as a second mark is in UTF-8.
        parser_.markRead();
        const std::size_t markInHead = std::min(held, kMarkLength);
        return transcode(head + markInHead, head + held) &&
               transcode(p + (kMarkLength - markInHead), end);
    }
    case Encoding::Unknown:
    case Encoding::Utf8: break;
    }
    return (held == 0 || parser_.feed(head, head + held)) && parser_.feed(p, end);
}

template <typename Parser>
bool TextInput<Parser>::transcode(const char *p, const char *end)
{
    while (p < end) {
        const char *sliceEnd = p + std::min(kSlice, static_cast<std::size_t>(end - p));
        char *out = decoder_->decode(p, sliceEnd, out_.get());
        if (!parser_.feed(out_.get(), out))
            return false;
        if (decoder_->fault() != nullptr)
            return parser_.reject(decoder_->fault());
        p = sliceEnd;
    }
    return true;
}

namespace {

template <Dialect kDialect>
std::unique_ptr<Input> inputIn(Document &document, const ReadOptions &options)
{
    if (options.values)
        return std::make_unique<TextInput<Parser<kDialect, true>>>(document, options);
    return std::make_unique<TextInput<Parser<kDialect, false>>>(document, options);
}

} // namespace

std::unique_ptr<Input> inputFor(Document &document, const ReadOptions &options)
{
    switch (options.dialect) {
    case Dialect::Python: return inputIn<Dialect::Python>(document, options);
    case Dialect::Git: return inputIn<Dialect::Git>(document, options);
    case Dialect::Default: break;
    }
    return inputIn<Dialect::Default>(document, options);
}

} // namespace direrizi
