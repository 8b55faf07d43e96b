// SPDX-License-Identifier: MIT
// The file format: what the INI layer reads out of a file, and each line it
// rejects, with the line and the reason.
#include <gtest/gtest.h>

#include <string>

#include "case_name.h"
#include "ini_test_support.h"
#include <direrizi/ini_file.h>

namespace {

using namespace std::string_literals;

// A text, the section to ask for, and the names expected from it in file order. Values are not
// compared here, so a fault in reading them would pass this table.
struct FormatCase {
    const char *behaviour;
    std::string text;
    // Empty for the unnamed section, which holds the entries above the first bracket and those
    // under "[ ]".
    std::string section;
    Names entries;
};

// Named by its behaviour; its raw bytes would show padding.
void PrintTo(const FormatCase &c, std::ostream *out)
{
    *out << c.behaviour;
}

// Blanks go from the ends of a name but stay inside it: "  [ sec one ]  " is "sec one", and "\t
// key name \t= v" is "key name". For "[a] x, [b] y, [a] z", asking for "a" gives x and z without
// y. An empty section and a missing one both expect {}. In new rows, mind that a letter from a to
// f right after a hex escape would be read as part of it.
const FormatCase formatCases[] = {
    {"entries belong to the section above them", "[a]\nx=1\ny=2\n[b]\nz=3\n", "a", {"x", "y"}},
    {"blanks around names are trimmed", "  [ sec one ]  \n\t key name \t= v\n", "sec one",
     {"key name"}},
    {"an entry may have an empty name", "[s]\n= v\n  =\n", "s", {"", ""}},
    {"comments and blank lines are skipped", "; c\n# c\n\n[s]\n  ; x=1\n\t# y=2\n \t\nz=3\n",
     "s", {"z"}},
    {"a comment may follow a section's bracket", "[s] ; note\nk=v\n[t]\t# note\nm=v\n", "t",
     {"m"}},
    // A last line with no line end is read byte by byte, not as a whole line.
    {"a last line that is a semicolon comment", "[s]\nk=1\n; m=2", "s", {"k"}},
    {"a last line that is a hash comment", "[s]\nk=1\n# m=2", "s", {"k"}},
    {"a semicolon comment after the last line's bracket", "k=1\n[s] ; m=2", "s", {}},
    {"a hash comment after the last line's bracket", "k=1\n[s] # m=2", "s", {}},
    {"CRLF line ends", "[s]\r\nk=v\r\nm=\r\n", "s", {"k", "m"}},
    {"a last line without a line end", "[s]\nk=v", "s", {"k"}},
    {"a blank CRLF line is skipped", "[s]\r\n\r\nk=v\r\n\r\n", "s", {"k"}},
    {"a byte order mark at the start is skipped", "\xEF\xBB\xBF[s]\nk=1\n", "s", {"k"}},
    {"a byte order mark elsewhere is part of a name", "[s]\n\xEF\xBB\xBFk=1\n", "s",
     {"\xEF\xBB\xBFk"}},
    {"only the first of two byte order marks is skipped", "\xEF\xBB\xBF\xEF\xBB\xBFk=1\n", "",
     {"\xEF\xBB\xBFk"}},
    {"names are bytes, unchanged", "[s]\n\xff\x01K Ey;#[x]=1\n", "s", {"\xff\x01K Ey;#[x]"}},
    // Past the first entry, each is found by its first byte, which only a
    // line's end could make look like a record of another kind.
    {"a later name may begin with a control byte", "[s]\na=1\n\vb=2\n\fc=3\n", "s",
     {"a", "\vb", "\fc"}},
    {"the name ends at the first equals sign", "[s]\na = b = c\n", "s", {"a"}},
    {"a repeated name is kept each time", "[s]\nk=1\nk=2\n", "s", {"k", "k"}},
    {"a repeated section continues the first", "[a]\nx=1\n[b]\ny=1\n[a]\nz=1\n", "a",
     {"x", "z"}},
    {"section names are matched with their case", "[Sec]\nk=1\n", "sec", {}},
    {"entries before any section are in the unnamed one", "k=1\n[s]\nm=2\n", "", {"k"}},
    {"empty brackets name the unnamed section", "k=1\n[ ]\nm=2\n", "", {"k", "m"}},
    {"a section may have no entries", "[s]\n[t]\nk=1\n", "s", {}},
    {"a missing section has no entries", "[s]\nk=1\n", "t", {}},
    {"the longest name is accepted", "[s]\n" + longName + "=1\n", "s", {longName}},
    {"the longest section name is accepted", "[" + longName + "]\nk=1\n", longName, {"k"}},
    {"an empty file has no sections", "", "", {}},
};

class Format : public ::testing::TestWithParam<FormatCase> {};

// Opens the row's text, then walks the one section it names. Both the order and the repeats count,
// so "k=1" and "k=2" must give k twice.
TEST_P(Format, DeliversTheSectionsEntriesInFileOrder)
{
    const FormatCase &c = GetParam();
    Opened file(c.text);
    // An assertion that ends the test, since a refused text leaves no handle for entriesOf to
    // walk.
    ASSERT_EQ(file.status, INI_OK) << file.error.message;
    EXPECT_EQ(entriesOf(file.ini, c.section), c.entries);
}

// The prefix makes these tests "Rules/Format.…", so a filter of "Format.*" picks the single test
// below and not this table.
INSTANTIATE_TEST_SUITE_P(Rules, Format, ::testing::ValuesIn(formatCases),
                         ByBehaviour());

// A section takes its place where it first appears. The second [b] adds y to the first and no
// section of its own, [a] and [c] are listed though they have no entries, and the unnamed section
// leads because k=0 stands above every bracket.
TEST(Format, SectionsAreWalkedInFileOrderOnceEach)
{
    Opened file("k=0\n[b]\nx=1\n[a]\n[b]\ny=2\n[c]\n");
    ASSERT_EQ(file.status, INI_OK);
    // The parentheses around Names{...} are needed: the preprocessor doesn't see braces as
    // grouping and would take each comma in them as the start of another macro argument.
    EXPECT_EQ(sectionsOf(file.ini), (Names{"", "b", "a", "c"}));
}

// A text that must be refused, with the line to be blamed and the whole message. The reason is not
// stored, as the test derives it from the message.
struct ErrorCase {
    const char *behaviour;
    // A std::string and not a pointer, so that a NUL in the text doesn't end it early. The
    // literals that hold one need the s suffix for the same reason: without it, "[s]\nk\0=1\n"
    // would stop after the k.
    std::string text;
    int32_t line;
    const char *message;
};

// Named by its behaviour; its raw bytes would show padding.
void PrintTo(const ErrorCase &c, std::ostream *out)
{
    *out << c.behaviour;
}

// When a line has several faults, a NUL byte is reported before a stray carriage return, and that
// before any other fault, wherever they stand: "k=\r1\0\r\n" is refused for its NUL though the
// carriage return comes first. longName is 1003 bytes, the most allowed, so one more "n" makes the
// 1004 of the messages. A digit must not follow \0 in a literal, as it would join the escape.
const ErrorCase errorCases[] = {
    {"a line with no equals sign", "[s]\nk=1\njunk\n", 3,
     "test.ini:3: line is neither a section, an entry with '=', nor a comment"},
    {"a section line without its bracket", "[s]\n[t\n", 2, "test.ini:2: section line without ']'"},
    {"text after a section's bracket", "[s] x\n", 1,
     "test.ini:1: text after the ']' of a section line"},
    {"an entry name over the limit", "[s]\n" + longName + "n=1\n", 2,
     "test.ini:2: entry name is 1004 bytes long, more than 1003"},
    {"a section name over the limit", "k=1\n[" + longName + "n]\n", 2,
     "test.ini:2: section name is 1004 bytes long, more than 1003"},
    {"a NUL byte", "[s]\nk\0=1\n"s, 2, "test.ini:2: NUL byte in the line"},
    {"a NUL byte in a comment", "; \0\n"s, 1, "test.ini:1: NUL byte in the line"},
    {"a carriage return inside a line", "[s]\nk\r=1\n", 2,
     "test.ini:2: carriage return not followed by a line feed"},
    {"a carriage return as the only line end", "[s]\rk=1\n", 1,
     "test.ini:1: carriage return not followed by a line feed"},
    {"a carriage return at the very end", "[s]\nk=v\r", 2,
     "test.ini:2: carriage return not followed by a line feed"},
    {"a carriage return alone as the last line", "[s]\nk=1\n\r", 3,
     "test.ini:3: carriage return not followed by a line feed"},
    {"a carriage return alone as the only byte", "\r", 1,
     "test.ini:1: carriage return not followed by a line feed"},
    {"a NUL after a stray carriage return weighs more", "[s]\nk=\r1\0\r\n"s, 2,
     "test.ini:2: NUL byte in the line"},
    {"a NUL after an entry name over the limit weighs more", "[s]\n" + longName + "n=1\0\n"s,
     2, "test.ini:2: NUL byte in the line"},
    {"a NUL after a section name over the limit weighs more", "[" + longName + "n] \0\n"s, 1,
     "test.ini:1: NUL byte in the line"},
    {"a stray carriage return outweighs text after a bracket", "[s] x\ry\n", 1,
     "test.ini:1: carriage return not followed by a line feed"},
    {"a stray carriage return outweighs an entry name over the limit",
     "[s]\n" + longName + "n=1\r2\n", 2,
     "test.ini:2: carriage return not followed by a line feed"},
    {"a stray carriage return outweighs a section name over the limit",
     "[" + longName + "n]\r\r\n", 1, "test.ini:1: carriage return not followed by a line feed"},
    // Of the line's own faults, the first in it.
    {"a section name over the limit outweighs text after its bracket",
     "[" + longName + "n] x\n", 1, "test.ini:1: section name is 1004 bytes long, more than 1003"},
    {"a section name over the limit outweighs text right after its bracket",
     "k=1\n[ " + longName + "n ]x]\n", 2,
     "test.ini:2: section name is 1004 bytes long, more than 1003"},
    {"a section name over the limit outweighs text after it on the last line",
     "[" + longName + "n] x", 1, "test.ini:1: section name is 1004 bytes long, more than 1003"},
    {"text after a bracket at the limit", "[" + longName + "] x\n", 1,
     "test.ini:1: text after the ']' of a section line"},
};

class Rejected : public ::testing::TestWithParam<ErrorCase> {};

// The checks don't stop at the first that fails, so one run shows status, handle, line and message
// together.
TEST_P(Rejected, FailsNamingTheLine)
{
    const ErrorCase &c = GetParam();
    Opened file(c.text);
    EXPECT_EQ(file.status, INI_ERROR_SYNTAX);
    // A refused text hands out no handle, not even one for the lines above the fault.
    EXPECT_EQ(file.ini, nullptr);
    EXPECT_EQ(file.error.line, c.line);
    EXPECT_STREQ(file.error.message, c.message);
    // Puts the message together again from its parts: "test.ini:" and "3" and ": " and the reason
    // must give the row's message exactly, so the line, the reason and the message can't drift
    // apart.
    EXPECT_EQ("test.ini:" + std::to_string(c.line) + ": " + file.error.reason, c.message)
        << "the reason is the message's without the name and line";
    EXPECT_EQ(file.error.osError, 0) << "no system call failed";
}

// Here Format is only the prefix, giving "Format/Rejected"; it has nothing to do with the Format
// class above.
INSTANTIATE_TEST_SUITE_P(Format, Rejected, ::testing::ValuesIn(errorCases),
                         ByBehaviour());

} // namespace
