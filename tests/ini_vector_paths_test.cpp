// SPDX-License-Identifier: MIT
// The vector paths of the transcoder and of the marking of text, which the
// library chooses at run time.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "byte_marks.h"
#include "utf16.h"
#include "utf16_text.h"

namespace {

using direrizi::Utf16Decoder;
using Order = Utf16Order;

// The vector paths are chosen at run time, where the compiler of a 32-bit
// build assumes no SSE2: on a machine that has it they must be taken. They
// show in the time of UTF-16 text that is all ASCII, against text that
// leaves no block of it to take at once, and of marking a stretch of text
// whole, against marking it a word at a time.
TEST(Sse2, AMachineWithItTakesTheVectorPaths)
{
    if (!__builtin_cpu_supports("sse2"))
        GTEST_SKIP() << "no SSE2 here";
    const auto best = [](const std::function<void()> &run) {
        double fastest = 1e9;
        for (int i = 0; i < 5; ++i) {
            const auto start = std::chrono::steady_clock::now();
            run();
            fastest = std::min(
                fastest,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        return fastest;
    };
    // 16 units a block, one of them not ASCII in the second text.
    std::string ascii;
    std::string mixed;
    for (int block = 0; block < 1 << 14; ++block) {
        ascii += std::string(16, 'a');
        mixed += std::string(15, 'a') + "\xC3\xA4";
    }
    const std::string asciiIn = utf16(ascii, Order::Little);
    const std::string mixedIn = utf16(mixed, Order::Little);
    std::vector<char> out(Utf16Decoder::bound(asciiIn.size()));
    const auto decode = [&out](const std::string &in) {
        Utf16Decoder decoder(Utf16Decoder::Order::LittleEndian);
        return decoder.decode(in.data(), in.data() + in.size(), out.data());
    };
    const double asciiSeconds = best([&] { (void)decode(asciiIn); });
    const double mixedSeconds = best([&] { (void)decode(mixedIn); });
    EXPECT_LT(asciiSeconds * 2, mixedSeconds) << "UTF-16: ASCII " << asciiSeconds
                                              << " s against " << mixedSeconds << " s";

    const std::string text(direrizi::ByteMarks::kSpan, 'a');
    auto marks = std::make_unique<direrizi::ByteMarks>();
    const double wholeSeconds = best([&] {
        for (int i = 0; i < 64; ++i)
            (void)marks->mark(text.data(), text.size());
    });
    const double wordsSeconds = best([&] {
        for (int i = 0; i < 64; ++i)
            for (std::size_t at = 0; at < text.size(); at += 31)
                (void)marks->mark(text.data() + at, std::min<std::size_t>(31, text.size() - at));
    });
    EXPECT_LT(wholeSeconds * 2, wordsSeconds) << "marks: whole " << wholeSeconds
                                              << " s against " << wordsSeconds << " s";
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

} // namespace
