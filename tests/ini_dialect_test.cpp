// SPDX-License-Identifier: MIT
// The dialects an open is asked for: the python dialect's continuations,
// separators, comments and section lines, bare names, names matched
// whatever their case, bad lines skipped, and the default format left as it
// was. Each row is read as UTF-8 and as UTF-16, which must give the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "case_name.h"
#include "ini_rows.h"
#include "ini_test_support.h"
#include "utf16_text.h"
#include <direrizi/ini_file.h>

namespace direrizi {
namespace {

using namespace std::string_literals;

constexpr uint32_t plain = INI_KEEP_VALUES;
constexpr uint32_t python = INI_KEEP_VALUES | INI_DIALECT_PYTHON;
constexpr uint32_t bare = INI_BARE_NAMES;
constexpr uint32_t skip = INI_SKIP_BAD_LINES;
constexpr uint32_t anyCase = INI_IGNORE_CASE;
constexpr std::nullopt_t noValue = std::nullopt;

const Value missing{INI_VALUE_MISSING, ""};

// The python dialect's one reason for any line before the first section.
const char *const beforeSection = "before the first section";

// A seek and measure of a section, or a lookup, under another spelling.
struct Probe {
    std::string section;
    int32_t seek;
    int64_t measure;
};
struct Lookup {
    std::string section;
    std::string name;
    Value value;
};

// A row of a dialect: what its text reads as keeping values and skipping
// bad lines (ini_rows.h tells the rest), under each configuration of its
// dialect that has the flags it needs and none it is without. A line's
// reason is matched by a part of it, whatever its case: the python
// dialect's wording is the layer's to choose, its line is not.
struct DialectRow {
    const char *behaviour;
    std::string text;
    uint32_t flags; // the dialect, and INI_BARE_NAMES or INI_IGNORE_CASE where needed
    Reading reading;
    std::vector<Line> skipped = {};
    std::optional<Line> failure = {}; // what ends an open that skips bad lines too
    bool bigEndianToo = false;
    std::vector<Probe> probes = {};
    std::vector<Lookup> lookups = {}; // with INI_KEEP_VALUES
    std::optional<Expected> bare = {}; // under INI_BARE_NAMES, where that differs
    std::vector<Line> notes = {};      // with INI_NOTES, in the default format
    uint32_t without = 0;

    bool appliesTo(uint32_t configuration) const
    {
        const uint32_t needs = flags & (INI_BARE_NAMES | INI_IGNORE_CASE);
        if (configuration == kWithoutOptions)
            return (flags & INI_DIALECT_PYTHON) == 0 && needs == 0;
        return (configuration & INI_DIALECT_PYTHON) == (flags & INI_DIALECT_PYTHON) &&
               (configuration & needs) == needs && (configuration & without) == 0;
    }
};

const DialectRow dialectRows[] = {
    // Continuation lines, by how deep they are against the entry's line.
    {"a line deeper by a space goes on with the value", "[s]\nk = a\n b\n", python,
     {{"s", {{"k", "a\nb"}}}}, {}, {}, true},
    {"a line deeper by a tab goes on with the value", "[s]\nk=a\n\tb\n", python,
     {{"s", {{"k", "a\nb"}}}}},
    {"a line as deep as the entry's is the next entry", "[s]\n k=a\n m=b\n", python,
     {{"s", {{"k", "a"}, {"m", "b"}}}}},
    {"a line as deep as the entry's with no separator is refused", "[s]\n k=a\n b\n", python,
     {{"s", {{"k", "a"}}}}, {{3, "'='"}}, {}, false, {}, {},
     Expected{{{"s", {{"k", "a"}, {"b", noValue}}}}}},
    {"one character deeper is enough", "[s]\n \tk=a\n\t\t\tb\n", python,
     {{"s", {{"k", "a\nb"}}}}},
    {"a tab is one character as a space is", "[s]\n\tk=a\n  b\n  k2=c\n\t k3=d\n", python,
     {{"s", {{"k", "a\nb\nk2=c\nk3=d"}}}}},
    {"a tab and a space are not deeper than two spaces", "[s]\n  k=a\n\t b\n", python,
     {{"s", {{"k", "a"}}}}, {{3, "'='"}}, {}, false, {}, {},
     Expected{{{"s", {{"k", "a"}, {"b", noValue}}}}}},
    {"VT, FF and 0x1C to 0x1F are blanks", "[s]\nk =\va\f\n\x1c" "b\x1f\n\v\fc\n", python,
     {{"s", {{"k", "a\nb\nc"}}}}},
    {"in the default format only space and tab are blanks", "[s]\nk =\va\f\n", plain,
     {{"s", {{"k", "\va\f"}}}}},
    {"in the default format only space and tab are blanks beside the '='",
     "[s]\na!=!1\nb\x1f=\x1f" "2\nc\b=\b3\nd=x y\n", plain,
     {{"s", {{"a!", "!1"}, {"b\x1f", "\x1f" "2"}, {"c\b", "\b3"}, {"d", "x y"}}}}},
    {"a blank line inside a value is kept, those at its end dropped",
     "[s]\nk=a\n\n  b\n \t\n\nm=c\n", python, {{"s", {{"k", "a\n\nb"}, {"m", "c"}}}}, {}, {},
     true},
    {"a value of blank lines alone is empty", "[s]\nk=\n\n \n\nm=\n\n", python,
     {{"s", {{"k", ""}, {"m", ""}}}}},
    {"a comment line inside a value is left out and does not end it",
     "[s]\nk=a\n# x\n  b\n  ; y\n  c\n;z\n", python, {{"s", {{"k", "a\nb\nc"}}}}},
    {"a deeper line that looks like a section goes on with the value", "[s]\nk=a\n  [t]\n",
     python, {{"s", {{"k", "a\n[t]"}}}}},
    {"an empty value then a deeper line begins with a line feed",
     "[s]\nk=\n  x\nm =\n\n  y\nn=\n", python,
     {{"s", {{"k", "\nx"}, {"m", "\n\ny"}, {"n", ""}}}}},
    {"a deeper line after a section line is no continuation", "[s]\nk=a\n[t]\n  m=b\n", python,
     {{"s", {{"k", "a"}}}, {"t", {{"m", "b"}}}}},
    {"a deeper line after a section line with no separator is refused", "[s]\n  x\n", python,
     {{"s", {}}}, {{2, "'='"}}, {}, false, {}, {}, Expected{{{"s", {{"x", noValue}}}}}},
    {"CRLF line ends stay out of the values", "[s]\r\nk=a\r\n  b\r\n\r\nm=\r\n", python,
     {{"s", {{"k", "a\nb"}, {"m", ""}}}}, {}, {}, true},
    {"a python CR not followed by LF is refused", "[s]\nk=a\rb\nm=1\n", python,
     {{"s", {{"m", "1"}}}}, {{2, loneCr}}},
    {"white space beyond ASCII is text to the python dialect",
     "[s]\nk =\xC2\xA0v\xE2\x80\xA8\n", python, {{"s", {{"k", "\xC2\xA0v\xE2\x80\xA8"}}}}},
    {"names and values may be any UTF-8",
     "[Gr\xC3\xBC\xC3\x9F" "e]\nn\xC3\xA4me = wert \xF0\x9F\x98\x80\n  zwei \xE2\x82\xAC\n",
     python,
     {{"Gr\xC3\xBC\xC3\x9F" "e",
       {{"n\xC3\xA4me", "wert \xF0\x9F\x98\x80\nzwei \xE2\x82\xAC"}}}}},
    // Separators.
    {"the first of ':' and '=' separates", "[s]\na:b=c\nd=e:f\ng : h\n", python,
     {{"s", {{"a", "b=c"}, {"d", "e:f"}, {"g", "h"}}}}, {}, {}, true},
    {"in the default format only '=' separates", "[s]\na:b=c\n", plain,
     {{"s", {{"a:b", "c"}}}}},
    {"a ';' after the value is part of it", "[s]\nk = v ; w # x\n", python,
     {{"s", {{"k", "v ; w # x"}}}}},
    {"a python entry name may not be empty", "[s]\nk=1\n=v\n", python, {{"s", {{"k", "1"}}}},
     {{3, "empty"}}},
    {"a python entry name of blanks is empty", "[s]\n \t: v\n", python, {{"s", {}}},
     {{2, "empty"}}},
    {"a default entry name may be empty", "[s]\n=v\n", plain, {{"s", {{"", "v"}}}}},
    // Sections.
    {"a python entry before the first section is refused", "; c\nk=1\n[s]\n", python,
     {{"s", {}}}, {{2, "section"}}},
    {"a default entry before the first section is in the unnamed one", "k=1\n[s]\nm=2\n",
     plain, {{"", {{"k", "1"}}}, {"s", {{"m", "2"}}}}},
    {"[DEFAULT] is a section like any other", "[DEFAULT]\nk=1\n[s]\nm=2\n", python,
     {{"DEFAULT", {{"k", "1"}}}, {"s", {{"m", "2"}}}}},
    {"a python section name is kept untrimmed", "[ a ]\nk=1\n", python,
     {{" a ", {{"k", "1"}}}}},
    {"a default section name is trimmed", "[ a ]\nk=1\n", plain, {{"a", {{"k", "1"}}}}},
    {"a python section name runs to the last ']' and the rest is ignored",
     "[a]]b] x\nk=1\n[c] ; d\n[[e]]\n", python,
     {{"a]]b", {{"k", "1"}}}, {"c", {}}, {"[e]", {}}}},
    {"a default section line with text after its ']' is refused", "[a]]b] x\nk=1\n", plain,
     {{"", {{"k", "1"}}}}, {{1, afterBracket}}},
    {"empty brackets are no python section", "[s]\n[]\n", python, {{"s", {}}}, {{2, "'='"}},
     {}, false, {}, {}, Expected{{{"s", {{"[]", noValue}}}}}},
    {"python lines that are no section lines are entries", "[s]\n[]=1\n[a=2\n", python,
     {{"s", {{"[]", "1"}, {"[a", "2"}}}}},
    {"a default line that begins with '[' is a section line, even with INI_BARE_NAMES",
     "[s]\n[a=2\n[b\n", plain, {{"s", {}}}, {{2, noBracket}, {3, noBracket}}},
    // Bare names.
    {"a python bare name is refused, or an entry with no value with INI_BARE_NAMES",
     "[s]\n  flag  \nempty=\n[a\n", python, {{"s", {{"empty", ""}}}}, {{2, "'='"}, {4, "'='"}},
     {}, true, {}, {}, Expected{{{"s", {{"flag", noValue}, {"empty", ""}, {"[a", noValue}}}}}},
    {"a default bare name is refused, or an entry with no value with INI_BARE_NAMES",
     "[s]\nflag\nempty=\n", plain, {{"s", {{"empty", ""}}}}, {{2, noEquals}}, {}, false, {}, {},
     Expected{{{"s", {{"flag", noValue}, {"empty", ""}}}}}},
    // Repeats: the cursor gives each one, a lookup the last.
    {"python repeats are each walked and the last looked up",
     "[s]\nk=1\nk=2\n[t]\n[s]\nk=3\n  more\n", python,
     {{"s", {{"k", "1"}, {"k", "2"}, {"k", "3\nmore"}}}, {"t", {}}}, {}, {}, false, {},
     {{"s", "k", {7, "3\nmore"}}}},
    {"default repeats are each walked and the last looked up", "[s]\nk=1\n[t]\n[s]\nk=3\n",
     plain, {{"s", {{"k", "1"}, {"k", "3"}}}, {"t", {}}}, {}, {}, false, {},
     {{"s", "k", {2, "3"}}}},
    // Case.
    {"python names match with their case without INI_IGNORE_CASE",
     "[Core]\nBare=1\n[core]\nbare=2\n", python,
     {{"Core", {{"Bare", "1"}}}, {"core", {{"bare", "2"}}}}, {}, {}, false,
     {{"CORE", 0, 0}, {"Core", 1, 5}},
     {{"Core", "bare", missing}, {"core", "Bare", missing}}, {}, {}, anyCase},
    {"python names match whatever their case with INI_IGNORE_CASE",
     "[Core]\nBare=1\n[other]\n[CORE]\nbare=2\nX=3\n", python | anyCase,
     {{"Core", {{"Bare", "1"}, {"bare", "2"}, {"X", "3"}}}, {"other", {}}}, {}, {}, true,
     {{"core", 1, 12}, {"cORE", 1, 12}, {"Other", 1, 0}},
     {{"core", "BARE", {2, "2"}}, {"CoRe", "x", {2, "3"}}, {"core", "y", missing},
      {"nope", "x", missing}}},
    {"default names match whatever their case with INI_IGNORE_CASE",
     "[a]\nK=1\n[A]\nk=2\n", plain | anyCase, {{"a", {{"K", "1"}, {"k", "2"}}}}, {}, {}, false,
     {{"A", 1, 4}}, {{"A", "K", {2, "2"}}}},
    {"only ASCII letters match whatever their case",
     "[\xC3\x84]\n\xC3\xA4=1\n[\xC3\xA4]\n", python | anyCase,
     {{"\xC3\x84", {{"\xC3\xA4", "1"}}}, {"\xC3\xA4", {}}}, {}, {}, false,
     {{"\xC3\xA4", 1, 0}}, {{"\xC3\x84", "\xC3\x84", missing}}},
    // Bad lines skipped, at each kind of fault, and what still ends the open.
    {"python bad lines are skipped and told",
     "[s]\nk=1\njunk\n=v\n : w\n[]\n" + longName + "n=1\n[" + longName + "n]\nm=2\n", python,
     {{"s", {{"k", "1"}, {"m", "2"}}}},
     {{3, "'='"}, {4, "empty"}, {5, "empty"}, {6, "'='"}, {7, "1004"}, {8, "1004"}}, {}, false,
     {}, {},
     Expected{{{"s", {{"k", "1"}, {"junk", noValue}, {"[]", noValue}, {"m", "2"}}}},
              {{4, "empty"}, {5, "empty"}, {7, "1004"}, {8, "1004"}}}},
    {"the longest python names are accepted", "[" + longName + "]\n" + longName + " = v\n",
     python, {{longName, {{longName, "v"}}}}},
    {"the longest default names are accepted", "[" + longName + "]\n" + longName + " = v\n",
     plain, {{longName, {{longName, "v"}}}}},
    {"a python skipped line sets the indentation and keeps the entry being read",
     "[s]\n  k=v\n  d\n   e\njunk\n  more\n", python, {{"s", {{"k", "v\ne\nmore"}}}},
     {{3, "'='"}, {5, "'='"}}, {}, false, {}, {},
     Expected{{{"s", {{"k", "v"}, {"d", noValue}, {"junk", noValue}}}},
              {{4, "no value"}, {6, "no value"}}}},
    {"a python entry with an empty name ends the entry being read", "[s]\nk=v\n=x\n  y\n",
     python, {{"s", {{"k", "v"}}}}, {{3, "empty"}, {4, "'='"}}, {}, false, {}, {},
     Expected{{{"s", {{"k", "v"}, {"y", noValue}}}}, {{3, "empty"}}}},
    {"the deeper lines of a python name too long are skipped with it",
     "[s]\n" + longName + "n=1\n  more\n  more2\nk=2\n", python, {{"s", {{"k", "2"}}}},
     {{2, "1004"}}},
    {"a python line deeper than a bare name is refused", "[s]\nflag\n  more\n", python | bare,
     {{"s", {{"flag", noValue}}}}, {{3, "no value"}}},
    {"python lines before the first section are skipped", "k=1\n  more\n[s]\nm=2\n", python,
     {{"s", {{"m", "2"}}}}, {{1, beforeSection}, {2, beforeSection}}},
    {"python bare names are no bad lines with INI_BARE_NAMES", "[s]\nflag\n=v\n",
     python | bare, {{"s", {{"flag", noValue}}}}, {{3, "empty"}}},
    {"default bad lines are skipped and told",
     "[s]\njunk\n[t\n[u] x\n" + longName + "n=1\n[" + longName + "n]\nk\r=1\nm=2\n", plain,
     {{"s", {{"m", "2"}}}},
     {{2, noEquals}, {3, noBracket}, {4, afterBracket}, {5, tooLong}, {6, sectionTooLong},
      {7, loneCr}},
     {}, true, {}, {},
     Expected{{{"s", {{"junk", noValue}, {"m", "2"}}}},
              {{3, noBracket}, {4, afterBracket}, {5, tooLong}, {6, sectionTooLong},
               {7, loneCr}}}},
    {"a NUL byte still ends a python open", "[s]\njunk\nk=\0\nm=2\n"s, python, {},
     {{2, "'='"}}, Line{3, "NUL"}, false, {}, {}, Expected{{}, {}, Line{3, "NUL"}}},
    {"a NUL byte still ends a default open", "[s]\njunk\nk\0=1\nm=2\n"s, plain, {},
     {{2, noEquals}}, Line{3, "NUL"}, false, {}, {}, Expected{{}, {}, Line{3, "NUL"}}},
    // The default format as it was.
    // ... and as a bare name it is noted where it would have been refused.
    {"a default continuation-looking line is refused with a word on the python dialect",
     "[s]\nk=v\n  more\n", plain, {{"s", {{"k", "v"}}}}, {{3, "python"}}, {}, false, {}, {},
     Expected{{{"s", {{"k", "v"}, {"more", noValue}}}}, {}, {}, {{3, noteBare}}}},
    {"the word on the python dialect comes past blank and comment lines",
     "[s]\nk=v\n; c\n\n  # d\n  more\n", plain, {{"s", {{"k", "v"}}}}, {{6, "python"}}, {},
     false, {}, {}, Expected{{{"s", {{"k", "v"}, {"more", noValue}}}}, {}, {}, {{6, noteBare}}}},
    {"a default indented entry under an empty one is an entry, and noted",
     "[testenv]\nsetenv =\n   VIRTUAL_ENV={envdir}\n", plain,
     {{"testenv", {{"setenv", ""}, {"VIRTUAL_ENV", "{envdir}"}}}}, {}, {}, false, {}, {}, {},
     {{3, noteEmpty}}},
    {"the same lines in the python dialect are one value",
     "[testenv]\nsetenv =\n   VIRTUAL_ENV={envdir}\n", python,
     {{"testenv", {{"setenv", "\nVIRTUAL_ENV={envdir}"}}}}},
};

using Dialect = ::testing::TestWithParam<RowUnder<DialectRow>>;

// The row as UTF-8 and as UTF-16 with its mark: the same names and values
// in UTF-8, the same lines skipped or failed at.
TEST_P(Dialect, ReadsTheRowAsWrittenInEitherEncoding)
{
    const DialectRow &row = *GetParam().row;
    const uint32_t flags = GetParam().flags;
    const Expected expected = row.bare && hasFlag(flags, INI_BARE_NAMES)
                                  ? *row.bare
                                  : Expected{row.reading, row.skipped, row.failure, row.notes};
    std::vector<std::pair<const char *, std::string>> inputs = {
        {"UTF-8", row.text}, {"UTF-16LE", markedUtf16(row.text, Utf16Order::Little)}};
    if (row.bigEndianToo)
        inputs.emplace_back("UTF-16BE", markedUtf16(row.text, Utf16Order::Big));
    for (const auto &[encoding, text] : inputs) {
        SCOPED_TRACE(encoding);
        expectReads(text, flags, expected, Reasons::ByPart, [&](IniHandle ini) {
            for (const Probe &p : row.probes) {
                EXPECT_EQ(iniObjectSeek(ini, p.section.c_str()), p.seek) << p.section;
                EXPECT_EQ(iniObjectMeasure(ini, p.section.c_str()), p.measure) << p.section;
            }
            if (hasFlag(flags, INI_KEEP_VALUES)) {
                for (const Lookup &l : row.lookups)
                    EXPECT_EQ(lookedUp(ini, l.section, l.name), l.value)
                        << l.section << " " << l.name;
            }
        });
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, Dialect,
                         ::testing::ValuesIn([] {
                             auto all = underEach(dialectRows, defaultConfigurations());
                             const auto more = underEach(dialectRows, pythonConfigurations());
                             all.insert(all.end(), more.begin(), more.end());
                             return all;
                         }()),
                         ByRowAndFlags());

// Lines before the first section line, in every shape, in each dialect: the
// python dialect refuses each for where it stands, before it looks at its
// shape, as configparser does; the default format reads each as it reads
// it under a section, an entry going in the unnamed one. Each row's lines
// come after a comment line and before "[s]\nm=2\n"; a row refused is read
// again skipping bad lines, which must tell the same lines and read the
// rest.
const Section sectionAfter{"s", {{"m", "2"}}};

struct LinesBeforeSection {
    const char *behaviour;
    std::string lines;
    uint32_t flags;
    std::vector<Line> told;
    Reading reading = {sectionAfter};
};

void PrintTo(const LinesBeforeSection &c, std::ostream *out)
{
    *out << c.behaviour;
}

const LinesBeforeSection linesBeforeSection[] = {
    {"a python entry with an equals sign", "k=1", python, {{2, beforeSection}}},
    {"a python entry with a colon", "k: 1", python, {{2, beforeSection}}},
    {"a python line with no separator", "k", python, {{2, beforeSection}}},
    {"a python bare name with INI_BARE_NAMES", "k", python | bare, {{2, beforeSection}}},
    {"a python entry with an empty name", "=v", python, {{2, beforeSection}}},
    {"a python entry indented", "  k=1", python, {{2, beforeSection}}},
    {"a python line indented with no separator", "  more", python, {{2, beforeSection}}},
    {"python lines deeper than the entry before them", "k=1\n  more\n  k2=2", python,
     {{2, beforeSection}, {3, beforeSection}, {4, beforeSection}}},
    {"python empty brackets", "[]", python, {{2, beforeSection}}},
    {"a python '[' without ']'", "[a", python, {{2, beforeSection}}},
    {"a python entry name too long", longName + "n=1", python, {{2, beforeSection}}},
    {"a default entry with an equals sign", "k=1", plain, {}, {{"", {{"k", "1"}}}, sectionAfter}},
    {"a default line with a colon alone", "k: 1", plain, {{2, noEquals}}},
    {"a default line with no separator", "k", plain, {{2, noEquals}}},
    {"a default bare name with INI_BARE_NAMES", "k", plain | bare, {},
     {{"", {{"k", noValue}}}, sectionAfter}},
    {"a default entry with an empty name", "=v", plain, {}, {{"", {{"", "v"}}}, sectionAfter}},
    {"a default entry indented", "  k=1", plain, {}, {{"", {{"k", "1"}}}, sectionAfter}},
    {"a default line deeper than the entry before it", "k=1\n  more", plain, {{3, "python"}},
     {{"", {{"k", "1"}}}, sectionAfter}},
    {"a default '[' without ']'", "[a", plain, {{2, noBracket}}},
    {"a default entry name too long", longName + "n=1", plain, {{2, tooLong}}},
};

class BeforeSection : public ::testing::TestWithParam<LinesBeforeSection> {};

TEST_P(BeforeSection, IsToldForWhereItStandsOrReadAsAnywhere)
{
    const LinesBeforeSection &c = GetParam();
    const std::string text = "; c\n" + c.lines + "\n[s]\nm=2\n";
    const auto has = [](const std::string &reason, const std::string &part) {
        return reason.find(part) != std::string::npos;
    };
    const OpenedWith open(text, c.flags | INI_KEEP_VALUES);
    if (c.told.empty()) {
        ASSERT_EQ(open.status(), INI_OK) << open.error().message;
        EXPECT_EQ(shown(open.dump()), shown(dumped(c.reading, c.flags | INI_KEEP_VALUES)));
        return;
    }
    ASSERT_EQ(open.status(), INI_ERROR_SYNTAX) << "read as " << shown(open.dump());
    EXPECT_EQ(open.error().line, c.told[0].line) << open.error().message;
    EXPECT_TRUE(has(open.error().reason, c.told[0].reason))
        << "the reason is \"" << open.error().reason << "\", not one with \""
        << c.told[0].reason << "\"";

    const OpenedWith skipping(text, c.flags | skip | INI_KEEP_VALUES);
    ASSERT_EQ(skipping.status(), INI_OK) << skipping.error().message;
    EXPECT_EQ(shown(skipping.dump()), shown(dumped(c.reading, c.flags | skip | INI_KEEP_VALUES)));
    ASSERT_EQ(skipping.told().size(), c.told.size());
    for (std::size_t i = 0; i < c.told.size(); ++i) {
        EXPECT_EQ(skipping.told()[i].line, c.told[i].line);
        EXPECT_TRUE(has(skipping.told()[i].reason, c.told[i].reason))
            << "line " << skipping.told()[i].line << " skipped as \""
            << skipping.told()[i].reason << "\", not as one with \"" << c.told[i].reason
            << "\"";
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, BeforeSection, ::testing::ValuesIn(linesBeforeSection),
                         ByBehaviour());

// Sections that differ only in case meet in one, however many there are
// and wherever the index has grown by the time the second comes.
TEST(IgnoreCase, ManySectionsMeetWhateverTheirCase)
{
    constexpr int count = 3000;
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "[Sec" + std::to_string(i) + "]\nk" + std::to_string(i) + "=1\n";
    for (int i = count; i-- > 0;)
        text += "[sEC" + std::to_string(i) + "]\nM=2\n";
    for (const uint32_t dialect : {plain, python}) {
        SCOPED_TRACE(dialect);
        const OpenedWith open(text, dialect | anyCase);
        ASSERT_EQ(open.status(), INI_OK) << open.error().message;
        const Names sections = sectionsOf(open.handle());
        ASSERT_EQ(sections.size(), std::size_t{count});
        EXPECT_EQ(sections[count - 1], "Sec" + std::to_string(count - 1)) << "the first spelling";
        for (int i = 0; i < count; i += 7) {
            const std::string section = "SEC" + std::to_string(i);
            const std::string first = "k" + std::to_string(i);
            ASSERT_EQ(entriesOf(open.handle(), section), (Names{first, "M"})) << section;
            EXPECT_EQ(iniObjectMeasure(open.handle(), section.c_str()),
                      static_cast<int64_t>(first.size() + 3));
            EXPECT_EQ(lookedUp(open.handle(), "sec" + std::to_string(i), "m"), (Value{2, "2"}));
        }
    }
}

// A python name's end is its first '=' or ':' whatever bytes lie near it
// and wherever it falls among the words the line is scanned in: bytes that
// are a separator but for their high bit (U+00BA, U+00BD, U+223A, ú),
// and those one above or below a separator.
TEST(Separators, ThePythonNameEndsAtTheFirstWhereverItFalls)
{
    const std::string near = "\xC2\xBA\xC3\xBA;<>9\xE2\x88\xBA\xC2\xBD";
    for (std::size_t at = 0; at < 8; ++at) {
        for (const bool last : {false, true}) {
            const std::string name = std::string(at, 'x') + near + "y";
            const std::string other = std::string(at, 'z') + near;
            std::string text = "[s]\n";
            text += name;
            text += " :v=w\n";
            text += other;
            text += last ? "=a:b" : "=a:b\n";
            SCOPED_TRACE(std::to_string(at) + (last ? " at the end" : ""));
            const OpenedWith open(text, python);
            ASSERT_EQ(open.status(), INI_OK) << open.error().message;
            EXPECT_EQ(open.dump(), dumped({{"s", {{name, "v=w"}, {other, "a:b"}}}}, python));
        }
    }
}

// A UTF-8 mark at the start is skipped in every dialect (as UTF-16 it is
// a character of the text, so this is no row of the table).
TEST(Marks, AUtf8MarkIsSkippedInThePythonDialect)
{
    const OpenedWith open("\xEF\xBB\xBF[s]\nk = v\n", python);
    ASSERT_EQ(open.status(), INI_OK) << open.error().message;
    EXPECT_EQ(open.dump(), dumped({{"s", {{"k", "v"}}}}, python));
}

// After a UTF-16 mark, a U+FEFF is text, whose UTF-8 the parser must not
// take for a mark of its own: the line it begins is then no section line.
TEST(Marks, AMarkAfterAUtf16MarkIsText)
{
    for (const uint32_t flags : {plain | bare, python}) {
        const OpenedWith open(markedUtf16("\xEF\xBB\xBF[s]\nk = v\n", Utf16Order::Little),
                               flags);
        if (flags == python) {
            ASSERT_EQ(open.status(), INI_ERROR_SYNTAX);
            EXPECT_EQ(open.error().line, 1) << open.error().message;
        } else {
            ASSERT_EQ(open.status(), INI_OK) << open.error().message;
            EXPECT_EQ(open.dump(),
                      dumped({{"", {{"\xEF\xBB\xBF[s]", noValue}, {"k", "v"}}}}, flags));
        }
    }
}

// What the value calls give besides a value, in both dialects.
TEST(Values, TellNoValueFromAnEmptyOneAndMissingFromNotKept)
{
    for (const uint32_t dialect : {0u, unsigned{INI_DIALECT_PYTHON}}) {
        SCOPED_TRACE(dialect);
        OpenedWith kept("[s]\nflag\nempty=\nk = abcdef\n", dialect | plain | bare);
        ASSERT_EQ(kept.status(), INI_OK) << kept.error().message;
        char buffer[4] = "xyz";
        EXPECT_EQ(iniValueLookup(kept.handle(), "s", "flag", buffer, 4), INI_VALUE_NONE);
        EXPECT_STREQ(buffer, "");
        EXPECT_EQ(iniValueLookup(kept.handle(), "s", "empty", buffer, 4), 1);
        EXPECT_EQ(iniValueLookup(kept.handle(), "s", "k", buffer, 4), 7) << "a cut value";
        EXPECT_STREQ(buffer, "abc");
        EXPECT_EQ(iniValueLookup(kept.handle(), "s", "none", buffer, 4), INI_VALUE_MISSING);
        EXPECT_EQ(iniValueLookup(kept.handle(), "t", "k", buffer, 4), INI_VALUE_MISSING);
        iniObjectSeek(kept.handle(), "s");
        iniPropertyFirst(kept.handle());
        for (int i = 0; i < 3; ++i)
            iniPropertyNext(kept.handle());
        EXPECT_EQ(iniPropertyValue(kept.handle(), buffer, 4), INI_VALUE_MISSING)
            << "past the cursor's end";

        OpenedWith names("[s]\nk=v\n", dialect);
        ASSERT_EQ(names.status(), INI_OK) << names.error().message;
        buffer[0] = 'x';
        EXPECT_EQ(iniValueLookup(names.handle(), "s", "k", buffer, 4), INI_VALUE_NOT_KEPT);
        EXPECT_STREQ(buffer, "");
        iniObjectSeek(names.handle(), "s");
        iniPropertyFirst(names.handle());
        EXPECT_EQ(iniPropertyValue(names.handle(), buffer, 4), INI_VALUE_NOT_KEPT);
    }
}

// A value is gathered whole across the pieces that a file, a pipe or
// UTF-16 text is read and turned into UTF-8 in: one line longer than a
// read, in either dialect, and python lines that go on with it over
// several more.
struct LongValue {
    const char *behaviour;
    uint32_t flags;
    std::string text;
    std::string value;
};

void PrintTo(const LongValue &c, std::ostream *out)
{
    *out << c.behaviour;
}

LongValue continuedValue()
{
    const std::string first(INI_READ_SIZE + 7, 'a');
    const std::string deeper(INI_READ_SIZE / 8 + 3, 'b');
    LongValue c{"a value continued over several reads", python, "[s]\nk = " + first + "\n", first};
    for (int i = 0; i < 20; ++i) {
        c.text += (i % 5 == 0 ? "\n" : "") + "  "s + deeper + "\r\n";
        c.value += (i % 5 == 0 ? "\n\n" : "\n") + deeper;
    }
    c.text += "\n\nm=end\n";
    return c;
}

const std::string longLine(INI_READ_SIZE * 2 + 1, 'c');

const LongValue longValues[] = {
    continuedValue(),
    {"a default value longer than two reads", plain, "[s]\nk =\t" + longLine + " \r\nm=end\n",
     longLine},
};

class Span : public ::testing::TestWithParam<LongValue> {};

TEST_P(Span, ValuesAreWholeAcrossTheReads)
{
    const LongValue &c = GetParam();
    // Each open is given its own handle and error to fill, and read after.
    const IniOptions options{c.flags, nullptr, nullptr};
    const auto expectWhole = [&](const char *how, const auto &openBy) {
        SCOPED_TRACE(how);
        IniHandle ini = nullptr;
        IniError error{};
        ASSERT_EQ(openBy(&ini, &error), INI_OK) << error.message;
        std::string got(c.value.size() + 1, '\0');
        EXPECT_EQ(iniValueLookup(ini, "s", "k", got.data(), static_cast<int32_t>(got.size())),
                  static_cast<int32_t>(c.value.size() + 1));
        EXPECT_TRUE(got.compare(0, c.value.size(), c.value) == 0) << "the value differs";
        iniFileClose(ini);
    };
    const TempFile file(c.text);
    expectWhole("file", [&](IniHandle *ini, IniError *error) {
        return iniFileOpenWith(file.path(), &options, ini, error);
    });
    WrittenPipe in([&c](int fd, const std::shared_future<void> &) { writeAll(fd, c.text); });
    expectWhole("pipe", [&](IniHandle *ini, IniError *error) {
        return iniFileOpenFdWith(in.fd(), "pipe", &options, ini, error);
    });
    in.readerDone();
    for (const Utf16Order order : {Utf16Order::Little, Utf16Order::Big}) {
        const std::string utf16Text = markedUtf16(c.text, order);
        expectWhole("UTF-16", [&](IniHandle *ini, IniError *error) {
            return iniFileOpenTextWith(utf16Text.data(), utf16Text.size(), "test.ini", &options,
                                       ini, error);
        });
    }
    const OpenedWith open(c.text, c.flags);
    ASSERT_EQ(open.status(), INI_OK) << open.error().message;
    EXPECT_TRUE(open.dump() == dumped({{"s", {{"k", c.value}, {"m", "end"}}}}, c.flags))
        << "the cursor's values differ";
}

INSTANTIATE_TEST_SUITE_P(Values, Span, ::testing::ValuesIn(longValues), ByBehaviour());

// A continuation, a blank line inside the value, a CRLF and a bad line
// put at each byte around the ends of a 16 KiB stretch and of a read.
TEST(Pieces, TheLinesReadTheSameWhereverOneEnds)
{
    const std::string tail = "k = a\n \tb\r\n\n  c\njunk\nm: 1\n";
    const Reading expected{{"s", {{"k", "a\nb\n\nc"}, {"m", "1"}}}};
    const IniOptions options{python | skip, nullptr, nullptr};
    for (const std::size_t end : {std::size_t{16384}, std::size_t{32768}, INI_READ_SIZE}) {
        for (std::size_t shift = 0; shift < tail.size() + 2; ++shift) {
            const std::string head = "[s]\n;" + std::string(end - shift - 6, 'x') + "\n";
            const std::string text = head + tail;
            SCOPED_TRACE(std::to_string(end) + " less " + std::to_string(shift));
            const OpenedWith open(text, python | skip);
            ASSERT_EQ(open.status(), INI_OK) << open.error().message;
            EXPECT_TRUE(open.dump() == dumped(expected, python)) << shown(open.dump());
            ASSERT_EQ(open.told().size(), 1u);
            EXPECT_EQ(open.told()[0].line, 7);

            const TempFile file(text);
            IniHandle ini = nullptr;
            IniError error{};
            ASSERT_EQ(iniFileOpenWith(file.path(), &options, &ini, &error), INI_OK)
                << error.message;
            char value[16];
            EXPECT_EQ(iniValueLookup(ini, "s", "k", value, sizeof value), 7);
            EXPECT_STREQ(value, "a\nb\n\nc");
            iniFileClose(ini);
        }
    }
}

// INI_SKIP_BAD_LINES with no one to tell: the lines are skipped all the same.
TEST(Options, BadLinesAreSkippedWithNoCallback)
{
    for (const uint32_t dialect : {plain, python}) {
        const IniOptions options{dialect | skip, nullptr, nullptr};
        const std::string text = "[s]\njunk\nk=1\n";
        IniHandle ini = nullptr;
        IniError error{};
        ASSERT_EQ(iniFileOpenTextWith(text.data(), text.size(), "test.ini", &options, &ini, &error),
                  INI_OK)
            << error.message;
        EXPECT_EQ(entriesOf(ini, "s"), Names{"k"});
        iniFileClose(ini);
    }
}

// A flag this library does not know fails the open, in either dialect,
// with a reason and no line.
TEST(Options, AnUnknownFlagFailsTheOpen)
{
    for (const uint32_t unknown : {0x20u, 0x80000000u}) {
        OpenedWith open("[s]\nk=v\n", python | unknown);
        EXPECT_EQ(open.status(), INI_ERROR_OPTIONS) << unknown;
        EXPECT_EQ(open.handle(), nullptr);
        EXPECT_EQ(open.error().line, 0);
        EXPECT_STRNE(open.error().reason, "");
    }
}

// No options, or no flag, read the default format as the opens without
// options do: the same sections and entries, the same messages.
TEST(Options, NoFlagReadsAsTheOpenWithout)
{
    const IniOptions none{0, nullptr, nullptr};
    for (const std::string &text : {"k=1\n[s]\na:b = c\n[ s ]\nm=\n"s, "[s]\nk=v\n  more\n"s,
                                   "[s]\n=v\n[t\n"s, "[s]\nflag\n"s}) {
        SCOPED_TRACE(text);
        const std::string expected = fromText(text);
        for (const IniOptions *options : {static_cast<const IniOptions *>(nullptr), &none}) {
            IniHandle ini = nullptr;
            IniError error{};
            const IniStatus status = iniFileOpenTextWith(text.data(), text.size(), "test.ini",
                                                         options, &ini, &error);
            EXPECT_EQ(summary(status, ini, error), expected);
        }
    }
}

// A fault of the encoding ends a skipping open at its line, the lines
// skipped before it told.
TEST(Options, AFaultOfTheEncodingStillEndsTheOpen)
{
    const std::string lines = markedUtf16("[s]\njunk\n", Utf16Order::Little);
    const std::string cases[] = {
        lines + utf16Unit(0xD800, Utf16Order::Little) + utf16("=1\n", Utf16Order::Little),
        lines + utf16("k=1\n", Utf16Order::Little) + "k",
    };
    for (const uint32_t dialect : {plain, python}) {
        for (std::size_t i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            OpenedWith open(cases[i], dialect | skip);
            EXPECT_EQ(open.status(), INI_ERROR_SYNTAX);
            EXPECT_EQ(open.error().line, static_cast<int32_t>(3 + i));
            ASSERT_EQ(open.told().size(), 1u);
            EXPECT_EQ(open.told()[0].line, 2);
        }
    }
}

} // namespace
} // namespace direrizi
