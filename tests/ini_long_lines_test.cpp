// SPDX-License-Identifier: MIT
// A line that goes on past the stretch an open reads at a time (16 KiB) is
// gathered whole when the open keeps values, and kept without its bytes
// when it keeps names only: the same rules must read both alike. Each row
// puts a long run of bytes at one place of a line that the rules look at,
// and the names-only open must tell the same lines and keep the same names
// as the open with values, in each dialect, skipping bad lines or not. The
// git dialect's rows end values, quotes and comments far off.
#include <gtest/gtest.h>

#include <string>

#include "case_name.h"
#include "ini_reading.h"

namespace {

// Longer than a stretch, whatever lies before it.
const std::string kLong(20000, 'x');
const std::string kBlanks(20000, ' ');
// The longest name, its ends unlike its middle, so that a byte lost or
// taken from elsewhere at either end shows.
const std::string kLongest = "a" + std::string(INI_NAME_MAX - 2, 'n') + "z";

struct LongCase {
    const char *behaviour;
    std::string line; // with its line feed, after "[s]\na=1\n"
};

void PrintTo(const LongCase &c, std::ostream *out)
{
    *out << c.behaviour;
}

const LongCase longCases[] = {
    {"a long value", "k=" + kLong + "\n"},
    {"a long name", kLong + "=1\n"},
    {"a long name alone", kLong + "\n"},
    {"blanks before the separator", "k" + kBlanks + "= 1\n"},
    {"blanks before a name", kBlanks + "k = 1\n"},
    {"a blank name and a long value", kBlanks + "=" + kLong + "\n"},
    {"blanks alone", kBlanks + "\n"},
    {"a long comment", ";" + kLong + "\n"},
    {"a long section name", "[" + kLong + "]\n"},
    {"the longest section name, and blanks", "[" + kLongest + "]" + kBlanks + "\n"},
    {"the longest section name after blanks", "[" + kBlanks + kLongest + "]\n"},
    {"the longest section name, a blank first", "[ " + kLongest.substr(1) + "]" + kBlanks + "\n"},
    {"the longest entry name, and blanks", kLongest + "=" + kBlanks + "1\n"},
    {"blanks in a section line", "[" + kBlanks + "t" + kBlanks + "]" + kBlanks + "; c\n"},
    {"blanks after a section line", "[t]" + kBlanks + "\n"},
    {"text after a section line", "[t]" + kBlanks + "x\n"},
    {"a section line's last bracket far off", "[t]" + kLong + "]\n"},
    {"a section line without its bracket", "[" + kLong + "\n"},
    {"an empty section line after blanks", kBlanks + "[]\n"},
    {"a CR in a long line", "k=1\r" + kLong + "\n"},
    {"a CR and a byte at a long line's end", "k=" + kLong + "\rx\n"},
    {"a long line ended by CRLF", "k=" + kLong + "\r\n"},
    {"a long deeper line after an entry", "  " + kLong + "\n"},
    {"a long deeper line with a separator", "  k:" + kLong + "\n"},
    // The git dialect's: quotes, escapes, comments and '\\' far into a line.
    {"a long quoted value with escapes", "k = \"" + kLong + "\\t;\" # " + kLong + "\n"},
    {"a long value joined to the next line in quotes", "k = \"" + kLong + "\\\n" + kLong + "\"\n"},
    {"a long value joined to the next line", "k = " + kLong + "\\\n  " + kLong + "\n"},
    {"a backslash at the end of a long comment", "k = x ; " + kLong + "\\\nm = 2\n"},
    {"a long value left in quotes", "k = \"" + kLong + "\n"},
    {"an escape git does not know far off", "k = " + kLong + "\\q\n"},
    {"an entry after a section line, its value long", "[T \"Sub\"] K = " + kLong + "\n"},
    {"a long subsection", "[t \"" + kLong + "\"]\n"},
    {"the longest subsection, escaped", "[t \"" + std::string(2 * (INI_NAME_MAX - 2), '\\') + "\"]\n"},
    {"a long name of a letter and digits", "K" + std::string(INI_NAME_MAX - 1, '9') + " = 1\n"},
};

constexpr uint32_t kDialects[] = {0, INI_DIALECT_PYTHON, INI_DIALECT_GIT};
constexpr uint32_t kReadings[] = {0, INI_SKIP_BAD_LINES, INI_BARE_NAMES,
                                  INI_SKIP_BAD_LINES | INI_BARE_NAMES};

// The outcome with every value left out, as a names-only open gives it.
std::string namesOf(const OpenedWith &open)
{
    std::string told;
    for (const Told &t : open.told())
        told += "skipped " + std::to_string(t.line) + ": " + t.reason + "\n";
    if (open.status() != INI_OK)
        return told + open.error().message;
    Dump names = open.dump();
    for (DumpedSection &s : names)
        for (DumpedEntry &e : s.entries)
            e.value = {INI_VALUE_NOT_KEPT, ""};
    return told + shown(names);
}

class LongLines : public ::testing::TestWithParam<LongCase> {};

TEST_P(LongLines, ReadAsTheSameLineHeldWhole)
{
    const LongCase &c = GetParam();
    const std::string text = "[s]\na=1\n" + c.line + "b=2\n";
    for (const uint32_t dialect : kDialects)
        for (const uint32_t reading : kReadings) {
            const uint32_t flags = dialect | reading;
            EXPECT_EQ(namesOf(OpenedWith(text, flags)),
                      namesOf(OpenedWith(text, flags | INI_KEEP_VALUES)))
                << "flags " << flags;
        }
}

INSTANTIATE_TEST_SUITE_P(Lines, LongLines, ::testing::ValuesIn(longCases), ByBehaviour());

} // namespace
