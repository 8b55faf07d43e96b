// SPDX-License-Identifier: MIT
// The vector paths of the transcoder and of the marking of text, which the
// library chooses at run time.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "byte_marks.h"
#include "utf16_decoder.h"
#include "utf16_text.h"

namespace {

using direrizi::Utf16Decoder;
using Order = Utf16Order;

std::string blocks(const std::string &block, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += block;
    return text;
}

// The vector paths are chosen at run time, where the compiler of a 32-bit
// build assumes no SSE2: on a machine that has it they must be taken. Each
// counts the bytes it took, so that the test tells which path ran, as no
// time could on a busy machine; the cases where the vector path can take
// nothing show that the count is of that path alone.
TEST(Sse2, AMachineWithItTranscodesAsciiUtf16ByBlocks)
{
    if (!__builtin_cpu_supports("sse2"))
        GTEST_SKIP() << "no SSE2 here";
    // 16 units a block: all ASCII, or one of them not.
    const std::string ascii = blocks(std::string(16, 'a'), 1 << 10);
    const std::string mixed = blocks(std::string(15, 'a') + "\xC3\xA4", 1 << 10);
    const struct {
        const char *name;
        std::string text;
        Order order;
        bool vector; // every byte by the vector path, or none
    } cases[] = {
        {"ASCII, little-endian", ascii, Order::Little, true},
        {"ASCII, big-endian", ascii, Order::Big, true},
        {"a non-ASCII unit in every block", mixed, Order::Little, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string in = utf16(c.text, c.order);
        std::vector<char> out(Utf16Decoder::bound(in.size()));
        Utf16Decoder decoder(c.order == Order::Little ? Utf16Decoder::Order::LittleEndian
                                                      : Utf16Decoder::Order::BigEndian);
        const char *const end = decoder.decode(in.data(), in.data() + in.size(), out.data());
        ASSERT_TRUE(decoder.finish()) << decoder.fault();
        EXPECT_EQ(std::string(static_cast<const char *>(out.data()), end), c.text);
        EXPECT_EQ(decoder.vectorBytes(), c.vector ? in.size() : 0);
    }
}

TEST(Sse2, AMachineWithItMarksTextBy32Bytes)
{
    auto marks = std::make_unique<direrizi::ByteMarks>();
    EXPECT_EQ(marks->vectorBytes(), 0u) << "nothing marked yet";
    if (!__builtin_cpu_supports("sse2"))
        GTEST_SKIP() << "no SSE2 here";
    const std::string text(direrizi::ByteMarks::kSpan, 'a');
    const struct {
        std::size_t bytes;
        std::size_t vectorBytes; // the whole steps of 32 bytes
    } cases[] = {{direrizi::ByteMarks::kSpan, direrizi::ByteMarks::kSpan}, {100, 96}, {31, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_FALSE(marks->mark(text.data(), c.bytes));
        EXPECT_EQ(marks->vectorBytes(), c.vectorBytes);
    }
}

// Searches that start anywhere near the end of a stretch, up to the end
// itself, of every length that fills or leaves part of the last word. The
// marks are on the heap, their equals signs last, so that the sanitizers
// see a window that reads past them.
TEST(Marks, ASearchNearTheEndOfAStretchReadsOnlyItsMarks)
{
    constexpr std::size_t kSpan = direrizi::ByteMarks::kSpan;
    auto marks = std::make_unique<direrizi::ByteMarks>();
    for (const std::size_t length : {kSpan, kSpan - 1, kSpan - 32, std::size_t{96}, std::size_t{64},
                                     std::size_t{33}, std::size_t{32}, std::size_t{2}}) {
        std::string text(length, 'a');
        text[length - 2] = '=';
        text[length - 1] = '\n';
        (void)marks->mark(text.data(), length);
        const char *const end = text.data() + length;
        for (std::size_t back = 0; back <= std::min<std::size_t>(length, 100); ++back) {
            const char *const from = end - back;
            EXPECT_EQ(marks->nextLineFeed(from, end), back >= 1 ? end - 1 : end)
                << length << " bytes, " << back << " from the end";
            EXPECT_EQ(marks->nextEquals(from, end), back >= 2 ? end - 2 : end)
                << length << " bytes, " << back << " from the end";
        }
    }
}

// The python dialect's marks take a ':' as a separator beside '=', the
// default's '=' alone, and the git dialect's the stops of a value: each byte's value, at each offset of a 32-byte
// step, where the vector path marks, and of the bytes after the last whole
// step, which the word path marks.
TEST(Marks, EachDialectMarksItsOwnSeparators)
{
    auto marks = std::make_unique<direrizi::ByteMarks>();
    constexpr std::size_t kLength = 32 * 3 + 20; // three steps and a tail
    for (int byte = 1; byte < 256; ++byte) {
        if (byte == '\n' || byte == '\r')
            continue;
        const char c = static_cast<char>(byte);
        for (std::size_t at = 0; at + 1 < kLength; ++at) {
            std::string text(kLength, 'a');
            text[at] = c;
            text[kLength - 1] = '=';
            const char *const from = text.data();
            const char *const end = from + kLength;
            SCOPED_TRACE("byte " + std::to_string(byte) + " at " + std::to_string(at));
            (void)marks->mark(from, kLength);
            EXPECT_EQ(marks->nextEquals(from, end), c == '=' ? from + at : end - 1)
                << "the default's marks";
            (void)marks->mark(from, kLength, direrizi::Separators::EqualsOrColon);
            EXPECT_EQ(marks->nextEquals(from, end), c == '=' || c == ':' ? from + at : end - 1)
                << "the python dialect's marks";
            // The git dialect's: the stops of a value, with a tab when it
            // is decoded, and never the '=' at the end.
            const bool check = c == '"' || c == '\\' || c == ';' || c == '#';
            (void)marks->mark(from, kLength, direrizi::Separators::GitStops);
            EXPECT_EQ(marks->nextEquals(from, end), check || c == '\t' ? from + at : end)
                << "the git dialect's marks";
            (void)marks->mark(from, kLength, direrizi::Separators::GitChecks);
            EXPECT_EQ(marks->nextEquals(from, end), check ? from + at : end)
                << "the git dialect's marks, names only";
            EXPECT_EQ(marks->nextLineFeed(from, end), end);
        }
    }
}

} // namespace
