// SPDX-License-Identifier: MIT
// The input's bytes as the parser reads them: input that begins with a
// UTF-16 byte order mark is turned into UTF-8 on the way, all else goes to
// the parser untouched. The input may come in pieces of any size. Parser is
// IniParser for the default open and LineParser for one with options, each
// its own instantiation, so that the default's calls are direct.
#ifndef TEXT_INPUT_H
#define TEXT_INPUT_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "line_parser.h"
#include "parser.h"
#include "utf16_decoder.h"

namespace direrizi {

enum class TextEncoding : uint8_t { Unknown, Utf8, Utf16, Utf32 };

template <typename Parser = IniParser>
class TextInput {
public:
    template <typename... Options>
    explicit TextInput(Document &file, const Options &...options) : parser_(file, options...)
    {
    }

    // As IniParser's: false once the input has broken the format or a
    // limit, as failure() says, and no piece may follow. A transcoding
    // fault names the line it is on. Throws std::bad_alloc.
    bool feed(const char *p, const char *end);
    bool finish();

    const IniParser::Failure &failure() const { return parser_.failure(); }

private:
    using Encoding = TextEncoding;

    Encoding sniff(bool ended);
    bool begin(std::size_t held, const char *p, const char *end);
    bool transcode(const char *p, const char *end);

    Parser parser_;
    Encoding encoding_ = Encoding::Unknown;
    // The first bytes, while they do not yet tell the encoding.
    unsigned char head_[4] = {};
    std::size_t headLength_ = 0;
    std::optional<Utf16Decoder> decoder_;
    std::unique_ptr<char[]> out_;
};

extern template class TextInput<IniParser>;
extern template class TextInput<LineParser>;

} // namespace direrizi

#endif
