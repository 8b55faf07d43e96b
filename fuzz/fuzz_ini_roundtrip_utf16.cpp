// SPDX-License-Identifier: MIT
// The round trip in UTF-16: well-formed files as fuzz_ini_roundtrip makes
// them, in the dialect the bytes pick, values too, their text well-formed
// UTF-8 too, written out as UTF-16 in either
// order behind its byte order mark. Each must open and list, in UTF-8, the
// names that went in; and the transcoder, given the file in pieces of a size
// the fuzzer picks, must give back the UTF-8 text whole.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "made_file.h"
#include "utf16_decoder.h"
#include "utf16_text.h"

using direrizi::Utf16Decoder;

namespace {

std::string decodedInPieces(const std::string &input, Utf16Order order, std::size_t piece)
{
    Utf16Decoder decoder(order == Utf16Order::Little ? Utf16Decoder::Order::LittleEndian
                                                     : Utf16Decoder::Order::BigEndian);
    std::vector<char> buffer(Utf16Decoder::bound(piece));
    std::string out;
    for (std::size_t at = 2; at < input.size(); at += piece) { // after the mark
        const std::size_t n = std::min(piece, input.size() - at);
        const char *end = decoder.decode(input.data() + at, input.data() + at + n, buffer.data());
        out.append(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
    }
    if (!decoder.finish())
        std::abort();
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const Utf16Order order = in.ConsumeBool() ? Utf16Order::Big : Utf16Order::Little;
    const auto piece = in.ConsumeIntegralInRange<std::size_t>(1, 9);
    // Files made in the default or the python dialect, which git refuses.
    const uint32_t flags = flagsOf(static_cast<uint8_t>(in.ConsumeIntegral<uint8_t>() & ~INI_DIALECT_GIT));
    FileMaker file(in, true, flags);
    file.make();
    const std::string input = markedUtf16(file.text, order);
    expectRoundTrip(input, file.sections, flags);
    if (decodedInPieces(input, order, piece) != file.text)
        std::abort();
    return 0;
}
