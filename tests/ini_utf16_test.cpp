// SPDX-License-Identifier: MIT
// UTF-16 input: the transcoder on its own, wherever its pieces end, and the
// INI layer reading UTF-16 text, from memory, files and pipes, as it reads
// the same text in UTF-8.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "case_name.h"
#include "ini_test_support.h"
#include "utf16_decoder.h"
#include "utf16_text.h"
#include <direrizi/ini_file.h>

namespace {

using namespace std::string_literals;
using direrizi::Utf16Decoder;

using Order = Utf16Order;

// The decoder's output with the input cut at the given offsets, and its
// fault, if any, after a colon.
std::string decoded(const std::string &in, Order order, const std::vector<std::size_t> &cuts)
{
    Utf16Decoder decoder(order == Order::Little ? Utf16Decoder::Order::LittleEndian
                                                : Utf16Decoder::Order::BigEndian);
    std::string out;
    std::size_t from = 0;
    std::vector<std::size_t> ends = cuts;
    ends.push_back(in.size());
    for (const std::size_t to : ends) {
        std::vector<char> piece(Utf16Decoder::bound(to - from));
        const char *end = decoder.decode(in.data() + from, in.data() + to, piece.data());
        out.append(piece.data(), static_cast<std::size_t>(end - piece.data()));
        if (decoder.fault() != nullptr)
            return out + ":" + decoder.fault();
        from = to;
    }
    return decoder.finish() ? out : out + ":" + decoder.fault();
}

const std::string ascii40(40, 'a');

// Every kind of character, in and out of the 16-unit blocks read at once:
// the units at the edges of what saturates to an ASCII byte among them.
const std::string texts[] = {
    "[s]\r\nk=1\r\n",
    "\xC3\xA4 \xC3\xA9 \xC3\x9F \xC2\x80 \xC3\xBF \xC4\x80",            // ä é ß U+0080 ÿ U+0100
    "\xE2\x82\xAC \xE4\xB8\xAD \xE7\xBC\x80 \xE8\x80\x80 \xEF\xBC\x80 \xEF\xBF\xBF", // € 中 U+7F00 U+8000 U+FF00 U+FFFF
    "\xF0\x9F\x98\x80 \xF0\x9D\x84\x9E \xF4\x8F\xBF\xBF",               // 😀 𝄞 U+10FFFF
    // Each side of the bounds between the forms: U+07FF U+0800, U+D7FF
    // U+E000 around the surrogates, U+10000 and a pair with D83D DFFF
    "\xDF\xBF \xE0\xA0\x80 \xED\x9F\xBF \xEE\x80\x80 \xF0\x90\x80\x80 \xF0\x9F\x9F\xBF",
    ascii40 + "\xC3\xA4" + ascii40 + "\xF0\x9F\x98\x80" + ascii40 + "\x7F" + ascii40,
    ascii40 + "\xEF\xBF\xBF" + ascii40 + "\xE7\xBF\xBF" + ascii40 + "\xE8\x80\x80",
};

TEST(Utf16Decoder, GivesTheUtf8TextWhereverItsPiecesEnd)
{
    for (const Order order : {Order::Little, Order::Big}) {
        for (const std::string &text : texts) {
            const std::string in = utf16(text, order);
            for (std::size_t a = 0; a <= in.size(); ++a) {
                ASSERT_EQ(decoded(in, order, {a}), text) << "cut at " << a;
                for (std::size_t b = a; b <= std::min(in.size(), a + 9); ++b)
                    ASSERT_EQ(decoded(in, order, {a, b}), text) << "cut at " << a << ", " << b;
            }
        }
    }
}

TEST(Utf16Decoder, ReadsEachOrderByItsOwnBytes)
{
    EXPECT_EQ(decoded("\x41\x00\xAC\x20"s, Order::Little, {}), "A\xE2\x82\xAC");
    EXPECT_EQ(decoded("\x00\x41\x20\xAC"s, Order::Big, {}), "A\xE2\x82\xAC");
}

struct FaultCase {
    const char *behaviour;
    std::string before; // UTF-8, written out as UTF-16
    std::vector<unsigned> units;
    bool oddByte;
    const char *fault;
};

void PrintTo(const FaultCase &c, std::ostream *out)
{
    *out << c.behaviour;
}

const char *const unpaired = "unpaired surrogate in UTF-16 input";
const char *const nul = "NUL character in the line";
const char *const odd = "odd number of bytes in UTF-16 input";

const FaultCase faultCases[] = {
    {"a high surrogate before a character", "ab", {0xD83D, 'c'}, false, unpaired},
    {"a high surrogate before another", "ab", {0xD83D, 0xD83D, 0xDE00}, false, unpaired},
    {"a low surrogate alone", "ab", {0xDE00, 'c'}, false, unpaired},
    {"a high surrogate at the end", "ab", {0xD83D}, false, unpaired},
    {"a NUL character", "ab", {0, 'c'}, false, nul},
    {"a NUL character among ASCII", ascii40, {0, 'c', 'd'}, false, nul},
    {"a NUL character at the end of a block", std::string(15, 'a'), {0}, false, nul},
    {"a low surrogate among ASCII", ascii40, {0xDC00}, false, unpaired},
    {"the last low surrogate alone", "ab", {0xDFFF, 'c'}, false, unpaired},
    {"a high surrogate before the unit past the low ones", "ab", {0xD83D, 0xE000}, false,
     unpaired},
    {"a high surrogate before the unit below the low ones", "ab", {0xD83D, 0xDBFF}, false,
     unpaired},
    {"an odd byte at the end", "ab", {}, true, odd},
    {"an odd byte after a high surrogate", "ab", {0xD83D}, true, odd},
};

class Utf16Fault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(Utf16Fault, StopsThereWithWhatCameBefore)
{
    const FaultCase &c = GetParam();
    for (const Order order : {Order::Little, Order::Big}) {
        std::string in = utf16(c.before, order);
        for (const unsigned unit : c.units)
            in += utf16Unit(unit, order);
        if (c.oddByte)
            in += 'x';
        const std::string expected = c.before + ":" + c.fault;
        for (std::size_t cut = 0; cut <= in.size(); ++cut)
            ASSERT_EQ(decoded(in, order, {cut}), expected) << "cut at " << cut;
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, Utf16Fault, ::testing::ValuesIn(faultCases), ByBehaviour());

std::string fromFile(const std::string &in)
{
    std::string path = testing::TempDir() + "utf16_XXXXXX";
    const int fd = mkstemp(path.data());
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, in.data(), in.size()), static_cast<ssize_t>(in.size()));
    EXPECT_EQ(lseek(fd, 0, SEEK_SET), 0);
    IniHandle ini = nullptr;
    IniError error;
    const IniStatus status = iniFileOpenFd(fd, "test.ini", &ini, &error);
    close(fd);
    (void)std::remove(path.c_str());
    return summary(status, ini, error);
}

// From a pipe that a writer fills in short writes of odd sizes, pausing
// between them, so that reads end inside marks, units and surrogate pairs.
std::string fromPipe(const std::string &in)
{
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    std::thread writer([&in, out = fds[1]] {
        for (std::size_t at = 0, n = 1; at < in.size(); at += n, n = n % 7 + 2) {
            n = std::min(n, in.size() - at);
            EXPECT_EQ(write(out, in.data() + at, n), static_cast<ssize_t>(n));
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        close(out);
    });
    IniHandle ini = nullptr;
    IniError error;
    const IniStatus status = iniFileOpenFd(fds[0], "test.ini", &ini, &error);
    writer.join();
    close(fds[0]);
    return summary(status, ini, error);
}

struct SameCase {
    const char *behaviour;
    std::string text; // UTF-8
    std::string expected;
};

void PrintTo(const SameCase &c, std::ostream *out)
{
    *out << c.behaviour;
}

std::string twoByteName(std::size_t bytes)
{
    std::string s;
    for (; bytes >= 2; bytes -= 2)
        s += "\xC3\xA4";
    return s + std::string(bytes, 'n');
}

const SameCase sameCases[] = {
    {"sections and entries", "k=0\n[s]\n a = 1\n;c\n#c\n\n[t]\nb=\n[s]\nc=2",
     "[] k[s] a c[t] b"},
    {"CRLF line ends", "[s]\r\nk=1\r\n\r\nm=2\r\n", "[s] k m"},
    {"names beyond ASCII",
     "[Dateien \xC3\xA4]\r\n\xC3\xA4.txt=1\r\n\xE4\xB8\xAD\xE6\x96\x87=2\r\n\xF0\x9F\x98\x80=3\r\n",
     "[Dateien \xC3\xA4] \xC3\xA4.txt \xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80"},
    {"a U+FEFF after the mark is text", "\xEF\xBB\xBFk=1\n", "[] \xEF\xBB\xBFk"},
    {"the name limit counts UTF-8 bytes", "[s]\n" + twoByteName(INI_NAME_MAX) + "=1\n",
     "[s] " + twoByteName(INI_NAME_MAX)},
    {"an empty file", "", ""},
    {"a bad line after CRLF lines", "[s]\r\nk=1\r\n\r\njunk\r\nm=2\r\n",
     "test.ini:4: line is neither a section, an entry with '=', nor a comment"},
    {"a name over the limit in UTF-8 bytes", "[s]\n" + twoByteName(INI_NAME_MAX + 1) + "=1\n",
     "test.ini:2: entry name is 1004 bytes long, more than 1003"},
    {"a carriage return alone", "[s]\nk=1\rm=2\n",
     "test.ini:2: carriage return not followed by a line feed"},
    {"a carriage return at the end", "[s]\nk=1\r",
     "test.ini:2: carriage return not followed by a line feed"},
};

class Utf16Text : public ::testing::TestWithParam<SameCase> {};

TEST_P(Utf16Text, ReadsAsTheSameTextInUtf8)
{
    const SameCase &c = GetParam();
    ASSERT_EQ(fromText(c.text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? "\xEF\xBB\xBF" + c.text
                                                                    : c.text),
              c.expected);
    for (const Order order : {Order::Little, Order::Big}) {
        const std::string in = markedUtf16(c.text, order);
        EXPECT_EQ(fromText(in), c.expected);
        EXPECT_EQ(fromFile(in), c.expected);
        for (std::size_t piece = 1; piece <= 5; ++piece)
            EXPECT_EQ(inPieces(in, piece), c.expected) << piece << "-byte pieces";
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, Utf16Text, ::testing::ValuesIn(sameCases), ByBehaviour());

struct RejectCase {
    const char *behaviour;
    std::string input; // as read
    const char *message;
};

void PrintTo(const RejectCase &c, std::ostream *out)
{
    *out << c.behaviour;
}

const std::string le = "\xFF\xFE";
const std::string be = "\xFE\xFF";

const RejectCase rejectCases[] = {
    {"an unpaired surrogate names its line",
     le + utf16("[s]\r\nk=1\r\n", Order::Little) + "\x3D\xD8"s + utf16("=1\r\n", Order::Little),
     "test.ini:3: unpaired surrogate in UTF-16 input"},
    {"a lone low surrogate, big-endian",
     be + utf16("[s]\nk", Order::Big) + "\xDC\x00"s + utf16("=1\n", Order::Big),
     "test.ini:2: unpaired surrogate in UTF-16 input"},
    {"a high surrogate that ends the input", le + utf16("[s]\nk=1", Order::Little) + "\x3D\xD8"s,
     "test.ini:2: unpaired surrogate in UTF-16 input"},
    {"a NUL character", be + utf16("[s]\nk=", Order::Big) + "\0\0"s + utf16("1\n", Order::Big),
     "test.ini:2: NUL character in the line"},
    {"an odd byte after a line feed", le + utf16("[s]\nk=1\n", Order::Little) + "x",
     "test.ini:3: odd number of bytes in UTF-16 input"},
    {"an odd byte inside a line", le + utf16("[s]\nk=1\nm", Order::Little) + "=",
     "test.ini:3: odd number of bytes in UTF-16 input"},
    {"an odd byte after a high surrogate at the end",
     le + utf16("k=1", Order::Little) + "\x3D\xD8x"s,
     "test.ini:1: odd number of bytes in UTF-16 input"},
    {"a transcoding fault outranks the line's own",
     le + utf16("junk", Order::Little) + "\x00\xDC"s + utf16("\n", Order::Little),
     "test.ini:1: unpaired surrogate in UTF-16 input"},
    {"a fault after CRLF lines", le + utf16("k=1\r\n\r\n", Order::Little) + "\x00\xDC"s,
     "test.ini:3: unpaired surrogate in UTF-16 input"},
    {"UTF-32LE's mark", "\xFF\xFE\0\0[\0\0\0s\0\0\0]\0\0\0"s,
     "test.ini:1: UTF-32 input is not read, only UTF-8 and UTF-16"},
    {"UTF-32BE's mark", "\0\0\xFE\xFF\0\0\0["s,
     "test.ini:1: UTF-32 input is not read, only UTF-8 and UTF-16"},
    {"UTF-32LE's mark alone", "\xFF\xFE\0\0"s,
     "test.ini:1: UTF-32 input is not read, only UTF-8 and UTF-16"},
    {"UTF-16LE's mark and one byte", "\xFF\xFE\0"s,
     "test.ini:1: odd number of bytes in UTF-16 input"},
    {"UTF-16 without a mark is not guessed at", utf16("[s]\n", Order::Little),
     "test.ini:1: NUL byte in the line"},
    {"half a mark is read as UTF-8", "\xFF", 
     "test.ini:1: line is neither a section, an entry with '=', nor a comment"},
    {"UTF-16's mark the wrong way round", "\xFE\xFE" + utf16("k=1\n", Order::Little),
     "test.ini:1: NUL byte in the line"},
};

class Utf16Rejected : public ::testing::TestWithParam<RejectCase> {};

TEST_P(Utf16Rejected, FailsNamingTheLine)
{
    const RejectCase &c = GetParam();
    EXPECT_EQ(fromText(c.input), c.message);
    EXPECT_EQ(fromFile(c.input), c.message);
    for (std::size_t piece = 1; piece <= 5; ++piece)
        EXPECT_EQ(inPieces(c.input, piece), c.message) << piece << "-byte pieces";
}

INSTANTIATE_TEST_SUITE_P(Faults, Utf16Rejected, ::testing::ValuesIn(rejectCases),
                         ByBehaviour());

// Only the input's first bytes say it is UTF-16: after a UTF-8 mark, or
// anywhere else, UTF-16's mark is two bytes of a name.
TEST(Utf16Input, OnlyAMarkAtTheStartCounts)
{
    EXPECT_EQ(fromText(le), "");
    EXPECT_EQ(fromText(be), "");
    EXPECT_EQ(inPieces(le, 1), "");
    EXPECT_EQ(fromText("\xEF\xBB\xBF\xFF\xFEk=1\n"), "[] \xFF\xFEk");
    EXPECT_EQ(inPieces("\xEF\xBB\xBF\xFE\xFFk=1\n", 1), "[] \xFE\xFFk");
    EXPECT_EQ(fromText("k=1\n\xFF\xFE=2\n"), "[] k \xFF\xFE");
}

// Reads of 64 KiB end at every unit of a surrogate pair, a CRLF and a
// two-byte letter in turn; a bad line after them must keep its number.
TEST(Utf16Input, CharactersAcrossReadsAndSlicesReadWhole)
{
    for (const Order order : {Order::Little, Order::Big}) {
        for (std::size_t pad = 0; pad < 12; ++pad) {
            // The read ends after the comment's CR at pad 4, inside the
            // surrogate pair at pad 1.
            const std::string comment = "; " + std::string(INI_READ_SIZE / 2 - 12 + pad, 'p');
            const std::string text = "[s]\n" + comment +
                                     "\r\nk\xF0\x9F\x98\x80=1\r\n\xC3\xA4=2\r\nbad\r\n";
            const std::string expected =
                "test.ini:5: line is neither a section, an entry with '=', nor a comment";
            ASSERT_EQ(fromText(text), expected);
            const std::string in = markedUtf16(text, order);
            EXPECT_EQ(fromText(in), expected) << "pad " << pad;
            EXPECT_EQ(fromFile(in), expected) << "pad " << pad;
        }
    }
}

TEST(Utf16Input, APipeDeliveringShortWritesReadsWhole)
{
    const std::string text = "[s]\r\nk\xF0\x9F\x98\x80=1\r\n\xC3\xA4=2\r\n" + ascii40 + "=3\n";
    const std::string names = "[s] k\xF0\x9F\x98\x80 \xC3\xA4 " + ascii40;
    for (const Order order : {Order::Little, Order::Big}) {
        EXPECT_EQ(fromPipe(markedUtf16(text, order)), names);
        EXPECT_EQ(fromPipe(markedUtf16(text + "bad\n", order)),
                  "test.ini:5: line is neither a section, an entry with '=', nor a comment");
        EXPECT_EQ(fromPipe(markedUtf16(text, order) + "x"),
                  "test.ini:5: odd number of bytes in UTF-16 input");
    }
}

// Slices of nothing but three-byte characters, as CJK text is, give the
// most UTF-8 that a slice can: 98,298 bytes and 98,304 here, text and file
// alike, the first with a surrogate pair at its very end. Small enough to
// run under memcheck, which sees a byte written past the buffer.
TEST(Utf16Input, SlicesOfThreeByteCharactersFillTheBufferToItsBound)
{
    const std::string cjk = "\xE4\xB8\xAD";
    std::string text = "; ";
    for (std::size_t i = 0; i < INI_READ_SIZE / 2 - 4; ++i)
        text += cjk;
    text += "\xF0\x9F\x98\x80"; // its low surrogate ends the first slice
    for (std::size_t i = 0; i < INI_READ_SIZE / 2 + 10; ++i)
        text += cjk;
    text += "\nk=1\n";
    for (const Order order : {Order::Little, Order::Big}) {
        const std::string in = markedUtf16(text, order);
        EXPECT_EQ(fromText(in), "[] k");
        EXPECT_EQ(fromFile(in), "[] k");
    }
}

} // namespace
