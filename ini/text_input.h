// SPDX-License-Identifier: MIT
// The input's bytes as the parser reads them: input that begins with a
// UTF-16 byte order mark is turned into UTF-8 on the way, all else goes to
// the parser untouched. The input may come in pieces of any size, each
// handed on at one call of the parser that the open's options choose.
#ifndef TEXT_INPUT_H
#define TEXT_INPUT_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "parser.h"
#include "read_options.h"
#include "utf16_decoder.h"

namespace direrizi {

// An open's input: false once it has broken the format or a limit, as
// failure() says, and no piece may follow. A transcoding fault names the
// line it is on. Throws std::bad_alloc.
class Input {
public:
    Input() = default;
    Input(const Input &) = delete;
    Input &operator=(const Input &) = delete;
    virtual ~Input() = default;

    virtual bool feed(const char *p, const char *end) = 0;
    virtual bool finish() = 0;
    virtual const ReadFailure &failure() const = 0;
};

// The input that reads into file as options say.
std::unique_ptr<Input> inputFor(Document &document, const ReadOptions &options);

enum class TextEncoding : uint8_t { Unknown, Utf8, Utf16, Utf32 };

template <typename Parser>
class TextInput final : public Input {
public:
    TextInput(Document &document, const ReadOptions &options) : parser_(document, options) {}

    bool feed(const char *p, const char *end) override;
    bool finish() override;
    const ReadFailure &failure() const override { return parser_.failure(); }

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


} // namespace direrizi

#endif
