// SPDX-License-Identifier: MIT
// INI_NOTES: the lines that the default format reads as entries of their
// own where a file written for values over lines means them to go on with
// the value before, read as ever and told. Each row is read as UTF-8 and as
// UTF-16 under every configuration of the default format (those without
// INI_NOTES must tell nothing, ini_rows.h), and under every configuration
// of the python dialect, which reads such lines as values and tells nothing.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ini_rows.h"
#include "utf16_text.h"
#include <direrizi/ini_file.h>

namespace direrizi {
namespace {

using namespace std::string_literals;

// Stands for an entry that is a name alone, with no '=': "flag" has no value, while "k =" has the
// value "", and the rows must tell the two apart.
constexpr std::nullopt_t noValue = std::nullopt;

// What a text reads as in the default format keeping values and skipping
// bad lines, with its notes; and with INI_BARE_NAMES, where that differs.
// The python dialect's reading, for the rows that state one.
struct NoteRow {
    // Names the case in the test's output, so it states the rule that the row pins down.
    const char *behaviour;
    std::string text;
    // The sections with their entries, then the lines skipped, the line that ends the open, and
    // the notes. Lines count from 1, and each skipped line, fault or note is a line number with
    // its reason.
    Expected plain;
    // Left empty, it means that plain holds with INI_BARE_NAMES too. A row needs it when a line
    // without '=' is skipped in one reading and kept as an entry in the other.
    std::optional<Expected> bare = {};
    // A Reading has sections alone, so a row that states one also says that the python dialect
    // skips nothing, fails on nothing and notes nothing in it.
    std::optional<Reading> python = {};

    // Tells whether the row says what to expect under a configuration. The test takes the value
    // out of python whenever the dialect's flag is set, so a row without one must not be run
    // there.
    bool appliesTo(uint32_t configuration) const
    {
        return !hasFlag(configuration, INI_DIALECT_PYTHON) || python.has_value();
    }
};

const NoteRow noteRows[] = {
    // The shapes that other programs' files take, misread with nothing said
    // before INI_NOTES.
    {"tox's setenv, its variables read as entries",
     "[testenv]\nsetenv =\n    PYTHONPATH = {toxinidir}\n    LANG = C\n",
     {{{"testenv", {{"setenv", ""}, {"PYTHONPATH", "{toxinidir}"}, {"LANG", "C"}}}},
      {},
      {},
      {{3, noteEmpty}}},
     {},
     Reading{{"testenv", {{"setenv", "\nPYTHONPATH = {toxinidir}\nLANG = C"}}}}},
    {"setuptools' install_requires, a requirement cut at its '='",
     "[options]\ninstall_requires =\n    requests>=2.0\n",
     {{{"options", {{"install_requires", ""}, {"requests>", "2.0"}}}}, {}, {}, {{3, noteEmpty}}},
     {},
     Reading{{"options", {{"install_requires", "\nrequests>=2.0"}}}}},
    {"a systemd line that goes on after a backslash",
     "[Service]\nExecStart=/usr/bin/food \\\n    --config=/etc/food.conf\n",
     {{{"Service", {{"ExecStart", "/usr/bin/food \\"}, {"--config", "/etc/food.conf"}}}},
      {},
      {},
      {{3, noteBackslash}}},
     {},
     Reading{{"Service", {{"ExecStart", "/usr/bin/food \\\n--config=/etc/food.conf"}}}}},
    {"coverage's exclude_lines, a pattern with '=' read as an entry",
     "[report]\nexclude_lines =\n    if __name__ == .__main__.:\n",
     {{{"report", {{"exclude_lines", ""}, {"if __name__", "= .__main__.:"}}}},
      {},
      {},
      {{3, noteEmpty}}},
     {},
     Reading{{"report", {{"exclude_lines", "\nif __name__ == .__main__.:"}}}}},
    {"bare names deeper than an entry with a value",
     "[s]\ndescription = one\n    two\n    three\n",
     {{{"s", {{"description", "one"}}}}, {{3, "python"}, {4, "python"}}},
     Expected{{{"s", {{"description", "one"}, {"two", noValue}, {"three", noValue}}}},
              {},
              {},
              {{3, noteBare}}},
     Reading{{"s", {{"description", "one\ntwo\nthree"}}}}},
    // Each side of each bound.
    {"an entry as deep as the empty one before is not noted", "[s]\n  k =\n  m = 1\n",
     {{{"s", {{"k", ""}, {"m", "1"}}}}}},
    {"an entry one blank deeper than the empty one before is noted", "[s]\n k =\n\t m = 1\n",
     {{{"s", {{"k", ""}, {"m", "1"}}}}, {}, {}, {{3, noteEmpty}}}},
    {"a deeper entry after one with a value is not noted", "[s]\nk = v\n  m = 1\n",
     {{{"s", {{"k", "v"}, {"m", "1"}}}}}},
    {"a value of blanks is empty", "[s]\nk = \t \n  m = 1\nn =\t\n  o = 2\n",
     {{{"s", {{"k", ""}, {"m", "1"}, {"n", ""}, {"o", "2"}}}},
      {},
      {},
      {{3, noteEmpty}, {5, noteEmpty}}}},
    {"a backslash before blanks ends the line", "[s]\nk = a \\\t\nm = 1\nn = \\ \no = 2\n",
     {{{"s", {{"k", "a \\"}, {"m", "1"}, {"n", "\\"}, {"o", "2"}}}},
      {},
      {},
      {{3, noteBackslash}, {5, noteBackslash}}}},
    {"only the first deeper line is deeper than the entry before it",
     "[s]\nk =\n  a = 1\n  b = 2\n    c = 3\n",
     {{{"s", {{"k", ""}, {"a", "1"}, {"b", "2"}, {"c", "3"}}}}, {}, {}, {{3, noteEmpty}}}},
    {"blank and comment lines between keep the note", "[s]\nk =\n\n; c\n  # d\n  m = 1\n",
     {{{"s", {{"k", ""}, {"m", "1"}}}}, {}, {}, {{6, noteEmpty}}}},
    {"a skipped line between keeps the note", "[s]\nk =\njunk\n  m = 1\n",
     {{{"s", {{"k", ""}, {"m", "1"}}}}, {{3, noEquals}}, {}, {{4, noteEmpty}}},
     Expected{{{"s", {{"k", ""}, {"junk", noValue}, {"m", "1"}}}}}},
    {"a section line between ends what went on", "[s]\nk =\n[t]\n  m = 1\nn = x \\\n[u]\no = 2\n",
     {{{"s", {{"k", ""}}}, {"t", {{"m", "1"}, {"n", "x \\"}}}, {"u", {{"o", "2"}}}}}},
    {"the line after a backslash is noted however deep",
     "[s]\nk = a \\  \nm = 1\nn = \\\n\n  o = 2\n",
     {{{"s", {{"k", "a \\"}, {"m", "1"}, {"n", "\\"}, {"o", "2"}}}},
      {},
      {},
      {{3, noteBackslash}, {6, noteBackslash}}}},
    {"the byte that goes on may follow any other", "[s]\nk=\n  m = 1\nn = a\\\no = 2\n",
     {{{"s", {{"k", ""}, {"m", "1"}, {"n", "a\\"}, {"o", "2"}}}},
      {},
      {},
      {{3, noteEmpty}, {5, noteBackslash}}}},
    {"a value ending in blanks or '=' is not empty", "[s]\nk = v \n  m = 1\nn = a=\n  o = 2\n",
     {{{"s", {{"k", "v"}, {"m", "1"}, {"n", "a="}, {"o", "2"}}}}}},
    {"a bare name ending in blanks has no empty value", "[s]\nflag \t\n  m = 1\n",
     {{{"s", {{"m", "1"}}}}, {{2, noEquals}}},
     Expected{{{"s", {{"flag", noValue}, {"m", "1"}}}}}},
    {"a backslash within a value is no line going on", "[s]\nk = a\\b\nm = 1\nn = \\x\no = 2\n",
     {{{"s", {{"k", "a\\b"}, {"m", "1"}, {"n", "\\x"}, {"o", "2"}}}}}},
    {"an entry with an empty name is an entry", "[s]\nk =\n  = v\nm = \\\n=\n",
     {{{"s", {{"k", ""}, {"", "v"}, {"m", "\\"}, {"", ""}}}},
      {},
      {},
      {{3, noteEmpty}, {5, noteBackslash}}}},
    {"a bare name after a backslash, and one deeper than a bare name",
     "[s]\nflag \\\nm = 1\nflag2\n  more\n",
     {{{"s", {{"m", "1"}}}}, {{2, noEquals}, {4, noEquals}, {5, "python"}}},
     Expected{{{"s", {{"flag \\", noValue}, {"m", "1"}, {"flag2", noValue}, {"more", noValue}}}},
              {},
              {},
              {{3, noteBackslash}, {5, noteBare}}}},
    {"a bare name deeper than a section line is not noted", "[s]\n  x\n",
     {{{"s", {}}}, {{2, noEquals}}}, Expected{{{"s", {{"x", noValue}}}}}},
    {"a line refused after a backslash is not noted", "[s]\nk = \\\n  more\nm = 1\n",
     {{{"s", {{"k", "\\"}, {"m", "1"}}}}, {{3, "python"}}, {}, {{4, noteBackslash}}},
     Expected{{{"s", {{"k", "\\"}, {"more", noValue}, {"m", "1"}}}},
              {},
              {},
              {{3, noteBackslash}}}},
    {"an entry name too long is refused, not noted",
     "[s]\nk =\n  " + std::string(INI_NAME_MAX + 1, 'n') + " = 1\n",
     {{{"s", {{"k", ""}}}}, {{3, tooLong}}}},
    {"CRLF line ends", "[s]\r\nk =\r\n  m = 1\r\nn = \\\r\no = 2\r\n",
     {{{"s", {{"k", ""}, {"m", "1"}, {"n", "\\"}, {"o", "2"}}}},
      {},
      {},
      {{3, noteEmpty}, {5, noteBackslash}}}},
    {"a last line without its line feed", "[s]\nk =\n  m = 1",
     {{{"s", {{"k", ""}, {"m", "1"}}}}, {}, {}, {{3, noteEmpty}}}},
    {"entries before any section", "k =\n  m = 1\n",
     {{{"", {{"k", ""}, {"m", "1"}}}}, {}, {}, {{2, noteEmpty}}}},
    {"a note before a fault that ends the open stays told", "[s]\nk =\n  m = 1\nn\0\n"s,
     {{}, {}, Line{4, "NUL"}, {{3, noteEmpty}}}},
};

using Notes = ::testing::TestWithParam<RowUnder<NoteRow>>;

// Picks the one outcome that the row states for these flags, then reads the row's text in both
// encodings against it.
TEST_P(Notes, AreToldOfTheLinesThatSeemToGoOnAValue)
{
    // The parameter holds a pointer to the row, not a copy; noteRows lasts as long as the program,
    // so it stays good.
    const NoteRow &row = *GetParam().row;
    const uint32_t flags = GetParam().flags;
    Expected expected = row.bare && hasFlag(flags, INI_BARE_NAMES) ? *row.bare : row.plain;
    // Comes last so that it wins when INI_BARE_NAMES is set as well. Built from the sections
    // alone, it leaves the skipped lines, the fault and the notes empty.
    if (hasFlag(flags, INI_DIALECT_PYTHON))
        expected = Expected{*row.python};
    // One expectation serves both encodings: names and values come back the same, and line numbers
    // do not depend on how many bytes a character takes.
    for (const std::string &text : {row.text, markedUtf16(row.text, Utf16Order::Little)}) {
        // The UTF-16 text differs from the row's own, so comparing them tells which pass this is;
        // the trace lasts to the end of the loop's body and marks each failure in it.
        SCOPED_TRACE(text == row.text ? "UTF-8" : "UTF-16LE");
        // Reasons are matched by part because rows such as those with "python" or "NUL" hold just
        // a word of the message. The flags go along since the row states the fullest reading, with
        // values, skipped lines and notes, and a configuration may lack some of these.
        expectReads(text, flags, expected, Reasons::ByPart);
    }
}

// A row appears once for each configuration it is run under, so a test's name needs both the row
// and the flags: GoogleTest does not accept two tests of one name in a suite.
INSTANTIATE_TEST_SUITE_P(Lines, Notes,
                         ::testing::ValuesIn([] {
                             // The two lists are joined here so that a single suite covers both
                             // dialects; a lambda lets this be done inside the macro's argument.
                             auto all = underEach(noteRows, defaultConfigurations());
                             // Just the rows that state a python reading belong here, the five
                             // shapes taken from other programs' files at the top of noteRows.
                             const auto more = underEach(noteRows, pythonConfigurations());
                             all.insert(all.end(), more.begin(), more.end());
                             // ValuesIn copies the elements, so the vector may go once the call
                             // returns.
                             return all;
                         }()),
                         ByRowAndFlags());

} // namespace
} // namespace direrizi
