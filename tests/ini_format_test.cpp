// SPDX-License-Identifier: MIT
// The file format: what the INI layer reads out of a file, and each line it
// rejects, with the line and the reason, under every set of flags an open of
// the default format takes: each row holds in all of them alike, whole and
// in pieces; and each row under every set of the git dialect's, with what
// git reads where it reads otherwise.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ini_rows.h"
#include "ini_test_support.h"
#include <direrizi/ini_file.h>

namespace direrizi {
namespace {

using namespace std::string_literals;

constexpr std::nullopt_t noValue = std::nullopt;


// A text the format reads: its sections in walk order, with their entries
// and values; and what the git dialect reads of it where that differs,
// keeping values and skipping bad lines (git refuses the file at the first
// line told).
struct AcceptedRow {
    const char *behaviour;
    std::string text;
    Reading reading;
    std::optional<Expected> git = {};

    bool appliesTo(uint32_t) const { return true; }
};

const AcceptedRow acceptedRows[] = {
    {"entries belong to the section above them", "[a]\nx=1\ny=2\n[b]\nz=3\n",
     {{"a", {{"x", "1"}, {"y", "2"}}}, {"b", {{"z", "3"}}}}},
    {"sections are walked in file order once each", "k=0\n[b]\nx=1\n[a]\n[b]\ny=2\n[c]\n",
     {{"", {{"k", "0"}}}, {"b", {{"x", "1"}, {"y", "2"}}}, {"a", {}}, {"c", {}}}},
    {"blanks around names are trimmed", "  [ sec one ]  \n\t key name \t= v\n",
     {{"sec one", {{"key name", "v"}}}},
     Expected{{}, {{1, "section line"}, {2, "entry name"}}}},
    {"an entry may have an empty name", "[s]\n= v\n  =\n", {{"s", {{"", "v"}, {"", ""}}}},
     Expected{{{"s", {}}}, {{2, "neither"}, {3, "neither"}}}},
    {"comments and blank lines are skipped", "; c\n# c\n\n[s]\n  ; x=1\n\t# y=2\n \t\nz=3\n",
     {{"s", {{"z", "3"}}}}},
    {"a comment may follow a section's bracket", "[s] ; note\nk=v\n[t]\t# note\nm=v\n",
     {{"s", {{"k", "v"}}}, {"t", {{"m", "v"}}}}},
    // A last line with no line end is read byte by byte, not as a whole line.
    {"a last line that is a semicolon comment", "[s]\nk=1\n; m=2", {{"s", {{"k", "1"}}}}},
    {"a last line that is a hash comment", "[s]\nk=1\n# m=2", {{"s", {{"k", "1"}}}}},
    {"a semicolon comment after the last line's bracket", "k=1\n[s] ; m=2",
     {{"", {{"k", "1"}}}, {"s", {}}}},
    {"a hash comment after the last line's bracket", "k=1\n[s] # m=2",
     {{"", {{"k", "1"}}}, {"s", {}}}},
    {"CRLF line ends", "[s]\r\nk=v\r\nm=\r\n", {{"s", {{"k", "v"}, {"m", ""}}}}},
    {"a last line without a line end", "[s]\nk=v", {{"s", {{"k", "v"}}}}},
    {"a blank CRLF line is skipped", "[s]\r\n\r\nk=v\r\n\r\n", {{"s", {{"k", "v"}}}}},
    {"a byte order mark at the start is skipped", "\xEF\xBB\xBF[s]\nk=1\n",
     {{"s", {{"k", "1"}}}}},
    {"a byte order mark elsewhere is part of a name", "[s]\n\xEF\xBB\xBFk=1\n",
     {{"s", {{"\xEF\xBB\xBFk", "1"}}}}, Expected{{{"s", {}}}, {{2, "neither"}}}},
    {"only the first of two byte order marks is skipped", "\xEF\xBB\xBF\xEF\xBB\xBFk=1\n",
     {{"", {{"\xEF\xBB\xBFk", "1"}}}}, Expected{{}, {{1, "neither"}}}},
    {"names are bytes, unchanged", "[s]\n\xff\x01K Ey;#[x]=1\n",
     {{"s", {{"\xff\x01K Ey;#[x]", "1"}}}}, Expected{{{"s", {}}}, {{2, "neither"}}}},
    // Past the first entry, each is found by its first byte, which only a
    // line's end could make look like a record of another kind.
    {"a later name may begin with a control byte", "[s]\na=1\n\vb=2\n\fc=3\n",
     {{"s", {{"a", "1"}, {"\vb", "2"}, {"\fc", "3"}}}},
     Expected{{{"s", {{"a", "1"}}}}, {{3, "neither"}, {4, "neither"}}}},
    {"the name ends at the first equals sign", "[s]\na = b = c\n", {{"s", {{"a", "b = c"}}}}},
    {"a repeated name is kept each time", "[s]\nk=1\nk=2\n", {{"s", {{"k", "1"}, {"k", "2"}}}}},
    {"a repeated section continues the first", "[a]\nx=1\n[b]\ny=1\n[a]\nz=1\n",
     {{"a", {{"x", "1"}, {"z", "1"}}}, {"b", {{"y", "1"}}}}},
    // Every row seeks its sections in another case too (expectReads).
    {"section names are matched with their case", "[Sec]\nk=1\n[sec]\nm=2\n",
     {{"Sec", {{"k", "1"}}}, {"sec", {{"m", "2"}}}},
     Expected{{{"sec", {{"k", "1"}, {"m", "2"}}}}}},
    {"entries before any section are in the unnamed one", "k=1\n[s]\nm=2\n",
     {{"", {{"k", "1"}}}, {"s", {{"m", "2"}}}}},
    {"empty brackets name the unnamed section", "k=1\n[ ]\nm=2\n",
     {{"", {{"k", "1"}, {"m", "2"}}}},
     Expected{{{"", {{"k", "1"}, {"m", "2"}}}}, {{2, "section line"}}}},
    {"a section may have no entries", "[s]\n[t]\nk=1\n", {{"s", {}}, {"t", {{"k", "1"}}}}},
    {"the longest name is accepted", "[s]\n" + longName + "=1\n", {{"s", {{longName, "1"}}}}},
    {"the longest section name is accepted", "[" + longName + "]\nk=1\n",
     {{longName, {{"k", "1"}}}}},
    {"an empty file has no sections", "", {}},
};

using Accepted = testing::TestWithParam<RowUnder<AcceptedRow>>;

TEST_P(Accepted, ReadsTheRow)
{
    const AcceptedRow &row = *GetParam().row;
    if (hasFlag(GetParam().flags, INI_DIALECT_GIT))
        expectReads(row.text, GetParam().flags, row.git.value_or(Expected{row.reading}),
                    Reasons::ByPart);
    else
        expectReads(row.text, GetParam().flags, {row.reading}, Reasons::Exact);
}

INSTANTIATE_TEST_SUITE_P(Format, Accepted,
                         testing::ValuesIn(underEach(acceptedRows, defaultConfigurations())),
                         ByRowAndFlags());
INSTANTIATE_TEST_SUITE_P(Git, Accepted,
                         testing::ValuesIn(underEach(acceptedRows, gitConfigurations())),
                         ByRowAndFlags());

// A text with a line the format rejects: the line and its reason, what an
// open that skips the line reads of the rest, and what one reads that takes
// the line for a bare name, where it is one.
struct RejectedRow {
    const char *behaviour;
    std::string text;
    int32_t line; // of the fault
    const char *reason;
    Reading rest;
    std::optional<Reading> bare = {};
    bool fatal = false; // ends an open that skips bad lines too
    // What the git dialect reads of it where that differs, as AcceptedRow's.
    std::optional<Expected> git = {};

    bool appliesTo(uint32_t) const { return true; }
};

const RejectedRow rejectedRows[] = {
    {"a line with no equals sign", "[s]\nk=1\njunk\n", 3, noEquals, {{"s", {{"k", "1"}}}},
     Reading{{"s", {{"k", "1"}, {"junk", noValue}}}}, false,
     Expected{{{"s", {{"k", "1"}, {"junk", noValue}}}}}},
    {"a section line without its bracket", "[s]\n[t\n", 2, noBracket, {{"s", {}}}},
    {"text after a section's bracket", "[s] x\nk=1\n", 1, afterBracket, {{"", {{"k", "1"}}}},
     {}, false, Expected{{{"s", {{"x", noValue}, {"k", "1"}}}}}},
    {"an entry name over the limit", "[s]\n" + longName + "n=1\n", 2, tooLong, {{"s", {}}}},
    {"a section name over the limit", "k=1\n[" + longName + "n]\nm=2\n", 2, sectionTooLong,
     {{"", {{"k", "1"}, {"m", "2"}}}}},
    {"a NUL byte", "[s]\nk\0=1\n"s, 2, nul, {}, {}, true},
    {"a NUL byte in a comment", "; \0\n"s, 1, nul, {}, {}, true},
    {"a carriage return inside a line", "[s]\nk\r=1\n", 2, loneCr, {{"s", {}}}},
    {"a carriage return as the only line end", "[s]\rk=1\n", 1, loneCr, {}},
    {"a carriage return at the very end", "[s]\nk=v\r", 2, loneCr, {{"s", {}}}},
    {"a carriage return alone as the last line", "[s]\nk=1\n\r", 3, loneCr,
     {{"s", {{"k", "1"}}}}},
    {"a carriage return alone as the only byte", "\r", 1, loneCr, {}},
    {"a NUL after a stray carriage return weighs more", "[s]\nk=\r1\0\r\n"s, 2, nul, {}, {},
     true},
    {"a NUL after an entry name over the limit weighs more", "[s]\n" + longName + "n=1\0\n"s,
     2, nul, {}, {}, true},
    {"a NUL after a section name over the limit weighs more", "[" + longName + "n] \0\n"s,
     1, nul, {}, {}, true},
    {"a stray carriage return outweighs text after a bracket", "[s] x\ry\n", 1, loneCr, {}},
    {"a stray carriage return outweighs an entry name over the limit",
     "[s]\n" + longName + "n=1\r2\n", 2, loneCr, {{"s", {}}}},
    {"a stray carriage return outweighs a section name over the limit",
     "[" + longName + "n]\r\r\n", 1, loneCr, {}},
    // Of the line's own faults, the first in it.
    {"a section name over the limit outweighs text after its bracket",
     "[" + longName + "n] junk\n", 1, sectionTooLong, {}},
    {"a section name over the limit outweighs text right after its bracket",
     "k=1\n[ " + longName + "n ]x]\n", 2, sectionTooLong, {{"", {{"k", "1"}}}}, {}, false,
     Expected{{{"", {{"k", "1"}}}}, {{2, "section line"}}}},
    {"a section name over the limit outweighs text after it on the last line",
     "[" + longName + "n] x", 1, sectionTooLong, {}},
    {"text after a bracket at the limit", "[" + longName + "] x\n", 1, afterBracket, {}, {},
     false, Expected{{{longName, {{"x", noValue}}}}}},
};

using Rejected = testing::TestWithParam<RowUnder<RejectedRow>>;

TEST_P(Rejected, FailsOrSkipsTheLine)
{
    const RejectedRow &row = *GetParam().row;
    const uint32_t flags = GetParam().flags;
    const bool bare = hasFlag(flags, INI_BARE_NAMES);
    const Line fault{row.line, row.reason};
    const bool git = hasFlag(flags, INI_DIALECT_GIT);
    const Expected skipping = git && row.git           ? *row.git
                              : !git && bare && row.bare ? Expected{*row.bare}
                              : row.fatal                ? Expected{{}, {}, fault}
                                                         : Expected{row.rest, {fault}};
    expectReads(row.text, flags, skipping, git ? Reasons::ByPart : Reasons::Exact);
}

INSTANTIATE_TEST_SUITE_P(Format, Rejected,
                         testing::ValuesIn(underEach(rejectedRows, defaultConfigurations())),
                         ByRowAndFlags());
INSTANTIATE_TEST_SUITE_P(Git, Rejected,
                         testing::ValuesIn(underEach(rejectedRows, gitConfigurations())),
                         ByRowAndFlags());

} // namespace
} // namespace direrizi
