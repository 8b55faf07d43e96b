// SPDX-License-Identifier: MIT
// One input, three ways in, one outcome, in the dialect the input picks:
// the text whole through iniFileOpenTextWith, the same bytes through
// iniFileOpenFdWith in reads of sizes the fuzzer picks, and in reads of
// one byte each, where no line is ever whole in a read (the open without
// options when the input picks no flag). Each must give the same sections,
// names, measures and values, and tell the same skipped lines with the
// same reasons, or give the same status, line and reason.
//
// The input: the flags (open_options.h), a byte n, then n bytes of read
// sizes (each 1 to 255, cycled through, a zero byte meaning a whole read),
// then the text.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <direrizi/ini_file.h>
#include "open_options.h"

namespace {

// The reads of the sizes the fuzzer picks, in turn; the rest in whole
// reads, so that a long input costs few reads.
constexpr std::size_t kPickedReads = 64;
// Every byte a read of its own this far into the input, and whole reads
// past it, for the same reason.
constexpr std::size_t kBytewise = 4096;

std::string outcomeOf(const OpenedWith &open)
{
    return std::to_string(open.status()) + " " + open.outcome();
}

// `count` reads of the sizes in turn, then whole reads to the end of text.
std::vector<std::size_t> readsOf(const std::vector<std::size_t> &sizes, std::size_t count,
                                 std::size_t length)
{
    std::vector<std::size_t> reads;
    std::size_t at = 0;
    for (std::size_t i = 0; i < count && !sizes.empty() && at < length; ++i) {
        const std::size_t size = sizes[i % sizes.size()];
        reads.push_back(size == 0 ? INI_READ_SIZE : size);
        at += reads.back();
    }
    for (; at < length; at += INI_READ_SIZE)
        reads.push_back(INI_READ_SIZE);
    return reads;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const uint32_t flags = flagsOf(data[0]);
    const std::size_t count = std::min<std::size_t>(data[1], size - 2);
    const std::vector<std::size_t> sizes(data + 2, data + 2 + count);
    const std::string text(reinterpret_cast<const char *>(data) + 2 + count, size - 2 - count);

    const std::string whole = outcomeOf(OpenedWith(text, flags, "test.ini"));
    const std::string picked =
        outcomeOf(OpenedWith(InPieces{text, readsOf(sizes, kPickedReads, text.size())}, flags));
    const std::string bytes = outcomeOf(OpenedWith(
        InPieces{text, readsOf({1}, kBytewise, text.size())}, flags == 0 ? kWithoutOptions : flags));
    if (picked != whole || bytes != whole) {
        (void)std::fprintf(stderr, "whole:\n%s\nin picked reads:\n%s\nbyte by byte:\n%s\n",
                           whole.c_str(), picked.c_str(), bytes.c_str());
        std::abort();
    }
    return 0;
}
