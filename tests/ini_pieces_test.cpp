// SPDX-License-Identifier: MIT
// Input that reaches the parser in pieces: a line cut where a read or a
// stretch that is marked at a time ends, and the two ways of reading a line
// (whole, and byte by byte), which must agree.
#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <random>
#include <string>

#include "case_name.h"
#include "ini_test_support.h"
#include <direrizi/ini_file.h>

namespace {

using namespace std::string_literals;

// A comment line that brings text to `length` bytes.
std::string paddedTo(const std::string &text, std::size_t length)
{
    const std::size_t pad = length - text.size();
    return text + "; " + std::string(pad - 3, 'p') + "\n";
}

struct BoundaryCase {
    const char *behaviour;
    std::string tail; // from line 3, after the section line and a padding comment
    std::size_t cut;  // the byte of tail that a read begins with
    std::string section;
    Outcome expected;
};

void PrintTo(const BoundaryCase &c, std::ostream *out)
{
    *out << c.behaviour;
}

const std::string overName = longName + "n";

const BoundaryCase boundaryCases[] = {
    {"a name at the limit cut after its first byte", longName + "=1\n", 1, "s",
     {INI_OK, "", {longName}}},
    {"a name at the limit cut before its last byte", longName + "=1\n", INI_NAME_MAX - 1, "s",
     {INI_OK, "", {longName}}},
    {"a name at the limit cut before its equals sign", longName + " = 1\n", INI_NAME_MAX, "s",
     {INI_OK, "", {longName}}},
    {"blanks around a name cut among them", "  k \t = 1\nm=2\n", 4, "s",
     {INI_OK, "", {"k", "m"}}},
    {"a section name at the limit cut inside it", "[ " + longName + " ]\nk=1\n", 500, longName,
     {INI_OK, "", {"k"}}},
    {"CRLF cut between CR and LF", "k=1\r\nm=2\r\n", 4, "s", {INI_OK, "", {"k", "m"}}},
    {"CRLF after a value cut between CR and LF, then a bad line", "k=1\r\njunk\r\n", 4, "s",
     {INI_ERROR_SYNTAX,
      "test.ini:4: line is neither a section, an entry with '=', nor a comment", {}}},
    {"CRLF after a section cut between CR and LF, then a bad line", "[t]\r\njunk\r\n", 4, "s",
     {INI_ERROR_SYNTAX,
      "test.ini:4: line is neither a section, an entry with '=', nor a comment", {}}},
    {"a byte order mark just after the cut is part of a name", "\xEF\xBB\xBFk=1\n", 0, "s",
     {INI_OK, "", {"\xEF\xBB\xBFk"}}},
    {"a CR cut from the byte after it", "k=1\rm=2\n", 4, "s",
     {INI_ERROR_SYNTAX, "test.ini:3: carriage return not followed by a line feed", {}}},
    {"a name over the limit cut inside it", overName + "=1\n", 600, "s",
     {INI_ERROR_SYNTAX, "test.ini:3: entry name is 1004 bytes long, more than 1003", {}}},
    {"a line without '=' cut inside it", "k=1\njunk\n", 6, "s",
     {INI_ERROR_SYNTAX,
      "test.ini:4: line is neither a section, an entry with '=', nor a comment", {}}},
    {"a NUL just after the cut", "k=1\n\0=2\n"s, 4, "s",
     {INI_ERROR_SYNTAX, "test.ini:4: NUL byte in the line", {}}},
};

class ReadBoundary : public ::testing::TestWithParam<BoundaryCase> {};

// Cut where a read ends, and where a stretch of 16 KiB that the parser
// marks at a time ends inside one read.
TEST_P(ReadBoundary, ALineCutBetweenTwoPiecesReadsAsAWholeOne)
{
    const BoundaryCase &c = GetParam();
    for (const std::size_t at : {std::size_t{16384}, INI_READ_SIZE}) {
        const std::string text = paddedTo("[s]\n", at - c.cut) + c.tail;
        ASSERT_EQ(text.substr(at, 1), c.tail.substr(c.cut, 1));
        EXPECT_EQ(readAsFile(text, c.section), c.expected) << "cut at " << at;
        EXPECT_EQ(readAsText(text, c.section), c.expected) << "cut at " << at;
    }
}

INSTANTIATE_TEST_SUITE_P(Reads, ReadBoundary, ::testing::ValuesIn(boundaryCases),
                         ByBehaviour());

// A line that lies whole in what the parser is given may be read faster
// than one cut between two reads: both must give the same sections, names
// and fault on any input. Given whole, nearly every line here lies whole;
// given in pieces of a few bytes, nearly every line is cut, at each of its
// bytes over the inputs. The inputs are strung from the tokens that the
// rules turn on, names at and past the length limit among them.
TEST(TwoParsers, LinesReadWholeAndInPiecesGiveTheSameResult)
{
    const std::string tokens[] = {
        "k", "ab", " ", "\t", "=", " = ", "[", "]", ";", "#", "\n", "\n", "\n", "\r\n", "\r",
        "\0"s, "\xEF\xBB\xBF", "\xC3\xA4", "[s]\n", "k=v\n", "[ t ]", std::string(1003, 'n'),
        std::string(1004, 'n'), std::string(40, 'v')};
    std::mt19937 random(22); // NOLINT(cert-msc32-c,cert-msc51-cpp): the same inputs each run
    std::mt19937 cuts(122);  // NOLINT(cert-msc32-c,cert-msc51-cpp)
    for (int n = 0; n < 4000; ++n) {
        std::string in;
        for (auto count = random() % 40; count > 0; --count)
            in += tokens[random() % std::size(tokens)];
        ASSERT_EQ(fromText(in), OpenedWith(InPieces{in, piecesFor(cuts)}, kWithoutOptions).outcome())
            << testing::PrintToString(in);
    }
}

} // namespace
