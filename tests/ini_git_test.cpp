// SPDX-License-Identifier: MIT
// The git dialect (INI_DIALECT_GIT): section lines, names as git hands them
// out, values decoded, lines joined by '\', and each line git refuses, under
// every set of flags of the dialect, whole and in pieces of a byte.
// tests/gitconfig compares it with git itself on random files.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ini_rows.h"
#include "ini_test_support.h"
#include <direrizi/ini_file.h>

namespace direrizi {
namespace {

using namespace std::string_literals;

constexpr std::nullopt_t noValue = std::nullopt;

struct GitRow {
    const char *behaviour;
    std::string text;
    Reading reading;                    // keeping values, skipping bad lines
    std::vector<Line> skipped = {};
    std::optional<Line> failure = {};   // what ends an open that skips too

    bool appliesTo(uint32_t) const { return true; }
};

const GitRow gitRows[] = {
    // Sections and names.
    {"names are git's: the section lowercased, the subsection as written",
     "[Core]\nBare = false\n[Remote \"Origin\"]\nURL = u\n[remote.Origin]\nK\n",
     {{"core", {{"bare", "false"}}}, {"remote.Origin", {{"url", "u"}}},
      {"remote.origin", {{"k", noValue}}}}},
    {"sections in any case are one, subsections in another case two",
     "[a]\nk=1\n[A]\nk=2\n[a \"X\"]\nm=1\n[a \"x\"]\nm=2\n",
     {{"a", {{"k", "1"}, {"k", "2"}}}, {"a.X", {{"m", "1"}}}, {"a.x", {{"m", "2"}}}}},
    {"a subsection's escapes give the byte after the backslash",
     "[a \"b\\\\c\\\"d\\n\"]\n[a.B.c \"\"]\n[ \"x\"]\n[-]\n",
     {{"a.b\\c\"dn", {}}, {"a.b.c.", {}}, {".x", {}}, {"-", {}}}},
    {"an entry may follow a section's bracket, a comment may end it",
     "[a] k = 1\n[b]m\n[c];x\n[d] # y\n", {{"a", {{"k", "1"}}}, {"b", {{"m", noValue}}},
                                        {"c", {}}, {"d", {}}}},
    // Read whole, each line lies where it is; a byte a read, it is
    // gathered where its records go, the last run's end among them.
    {"an entry after the bracket of a section that closes a run keeps its value",
     "[a]\nk=1\n[b] m = value\n[a] n = \"x y\"", {{"a", {{"k", "1"}, {"n", "x y"}}},
                                                    {"b", {{"m", "value"}}}}},
    {"entries before any section are in the unnamed one", "k=1\n\tm\n[s]\n",
     {{"", {{"k", "1"}, {"m", noValue}}}, {"s", {}}}},
    {"an entry name of letters, digits and '-'", "[s]\nA-1b = x\nz9\t=\ty\n",
     {{"s", {{"a-1b", "x"}, {"z9", "y"}}}}},
    // Values.
    {"quotes are taken off and keep what is inside",
     "[s]\na = \" x \"\nb = x\"y\"z\nc = \"\" x\nd = x \"\"\ne = \"a;b#c\"\n",
     {{"s", {{"a", " x "}, {"b", "xyz"}, {"c", "x"}, {"d", "x "}, {"e", "a;b#c"}}}}},
    {"the five escapes are decoded", "[s]\nk = a\\tb\\nc\\bd\\\\e\\\"f\n",
     {{"s", {{"k", "a\tb\nc\bd\\e\"f"}}}}},
    {"a comment outside quotes ends the value", "[s]\na = x ; y\nb = x# y\nc=;\n",
     {{"s", {{"a", "x"}, {"b", "x"}, {"c", ""}}}}},
    {"blanks between parts are spaces, those at the ends dropped",
     "[s]\na = \t x\t\ty  \t\nb = \"\tx\"\n", {{"s", {{"a", "x  y"}, {"b", "\tx"}}}}},
    {"VT and FF are text", "[s]\nk = \va\f\n", {{"s", {{"k", "\va\f"}}}}},
    {"a backslash at the line's end joins the next line",
     "[s]\na = x \\\n  y\\\n\nb = \"p\\\nq\"\nc = \\\n\td\nn=1\n",
     {{"s", {{"a", "x   y"}, {"b", "pq"}, {"c", "d"}, {"n", "1"}}}}},
    {"a backslash in a comment joins nothing", "[s]\na = x ; y \\\nb = 2\n",
     {{"s", {{"a", "x"}, {"b", "2"}}}}},
    {"a value joined to the input's end ends there", "[s]\na = x \\",
     {{"s", {{"a", "x "}}}}},
    {"CRLF line ends, a joined line's too", "[s]\r\na = \"x\\\r\ny\"\r\nb\r\n",
     {{"s", {{"a", "xy"}, {"b", noValue}}}}},
    {"a byte order mark at the start is skipped", "\xEF\xBB\xBF[s]\nk=1\n",
     {{"s", {{"k", "1"}}}}},
    {"include.path is an entry like any other", "[include]\npath = other.cfg\n",
     {{"include", {{"path", "other.cfg"}}}}},
    // What git refuses, at the line it refuses.
    {"a line that begins with neither a letter, '[' nor a comment", "[s]\nk=1\n1x = 2\nm=3\n",
     {{"s", {{"k", "1"}, {"m", "3"}}}}, {{3, "neither a section"}}},
    {"an entry name with another byte", "[s]\na_b = 1\na.b = 2\nk # c\n", {{"s", {}}},
     {{2, "entry name"}, {3, "entry name"}, {4, "entry name"}}},
    {"bad section lines", "[a b]\n[a \"b\" ]\n[a_b]\n[]\n[ ]\n[a\n[a \"b\n[s][t]\n", {{"s", {}}},
     {{1, "section line"}, {2, "section line"}, {3, "section line"}, {4, "empty"},
      {5, "section line"}, {6, "without"}, {7, "without"}, {8, "second"}}},
    {"an escape git does not know", "[s]\na = \\x\nb = 1\n", {{"s", {{"b", "1"}}}},
     {{2, "escape"}}},
    {"a quote not closed at the line's end", "[s]\na = \"x\nb = 1\n", {{"s", {{"b", "1"}}}},
     {{2, "quote"}}},
    {"a fault in a joined line ends the value before it",
     "[s]\na = x\\\n\"y\nb = 1\n", {{"s", {{"a", "x"}, {"b", "1"}}}}, {{3, "quote"}}},
    {"a quoted value joined to the input's end is refused after its last line",
     "[s]\na = \"x\\\n", {{"s", {{"a", "x"}}}}, {{3, "quote"}}},
    {"an entry name over the limit", "[s]\n" + longName + "n=1\n", {{"s", {}}},
     {{2, "1004"}}},
    {"a section name over the limit", "[" + longName + "n]\nk=1\n", {{"", {{"k", "1"}}}},
     {{1, "1004"}}},
    {"the longest names", "[" + longName + "]\n" + longName + "=1\n",
     {{longName, {{longName, "1"}}}}},
    {"a stray carriage return", "[s]\nk=a\rb\nm=1\n", {{"s", {{"m", "1"}}}}, {{2, loneCr}}},
    {"a NUL byte ends every open", "[s]\nk=a\0b\n"s, {}, {}, Line{2, nul}},
};

using Git = testing::TestWithParam<RowUnder<GitRow>>;

TEST_P(Git, ReadsTheRow)
{
    const GitRow &row = *GetParam().row;
    expectReads(row.text, GetParam().flags, {row.reading, row.skipped, row.failure},
                Reasons::ByPart);
}

INSTANTIATE_TEST_SUITE_P(Dialect, Git, testing::ValuesIn(underEach(gitRows, gitConfigurations())),
                         ByRowAndFlags());

// Seeks, measures and lookups match as git matches them: the section's
// part before its first '.' and the entry's name whatever their case, the
// subsection with its case, with or without INI_IGNORE_CASE.
TEST(GitNames, MatchAsGitMatches)
{
    const std::string text = "[Remote \"Origin\"]\nURL = a\nurl = b\n[core]\nEditor = vi\n";
    for (const uint32_t flags : {INI_DIALECT_GIT | INI_KEEP_VALUES,
                                 INI_DIALECT_GIT | INI_KEEP_VALUES | INI_IGNORE_CASE}) {
        const OpenedWith open(text, flags);
        ASSERT_EQ(open.status(), INI_OK) << open.error().message;
        const IniHandle ini = open.handle();
        EXPECT_EQ(iniObjectSeek(ini, "REMOTE.Origin"), 1);
        EXPECT_EQ(iniObjectSeek(ini, "remote.origin"), 0);
        EXPECT_EQ(iniObjectMeasure(ini, "rEmOtE.Origin"), 8);
        EXPECT_EQ(iniObjectMeasure(ini, "remote.ORIGIN"), 0);
        EXPECT_EQ(lookedUp(ini, "Remote.Origin", "Url"), (Value{2, "b"}));
        EXPECT_EQ(lookedUp(ini, "CORE", "EDITOR"), (Value{3, "vi"}));
        EXPECT_EQ(lookedUp(ini, "core.x", "editor").result, INI_VALUE_MISSING);
        EXPECT_EQ(iniObjectSeek(ini, std::string(INI_NAME_MAX + 1, 'c').c_str()), 0);
    }
}

// Both dialects at once are refused before anything is read.
TEST(GitNames, TwoDialectsAreRefused)
{
    const OpenedWith open("[s]\n", INI_DIALECT_GIT | INI_DIALECT_PYTHON);
    EXPECT_EQ(open.status(), INI_ERROR_OPTIONS);
    EXPECT_STREQ(open.error().reason, "options name more than one dialect: 0x22");
}

} // namespace
} // namespace direrizi
