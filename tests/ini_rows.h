// SPDX-License-Identifier: MIT
// The tables of rows that the format's and the dialects' tests hold: what a
// text must read as, stated once for a row, and checked under every set of
// flags the row applies to, as a whole text and in pieces. A row states what
// an open reads keeping values and skipping bad lines; what it reads under
// any other flags follows from the header's rules (see expectedUnder).
#ifndef INI_ROWS_H
#define INI_ROWS_H

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "case_name.h"
#include "ini_reading.h"
#include "ini_test_support.h"
#include <direrizi/ini_file.h>

namespace direrizi {

// The default format's reasons, which the rows of both dialects name.
inline const char *const noEquals = "line is neither a section, an entry with '=', nor a comment";
inline const char *const noBracket = "section line without ']'";
inline const char *const afterBracket = "text after the ']' of a section line";
inline const char *const tooLong = "entry name is 1004 bytes long, more than 1003";
inline const char *const sectionTooLong = "section name is 1004 bytes long, more than 1003";
inline const char *const nul = "NUL byte in the line";
inline const char *const loneCr = "carriage return not followed by a line feed";
// The notes of INI_NOTES.
inline const char *const noteEmpty =
    "entry indented deeper than an entry with an empty value, as the value's next line would be";
inline const char *const noteBare =
    "bare name indented deeper than the entry before it, as the value's next line would be";
inline const char *const noteBackslash =
    "entry after an entry that ends in '\\', as the value's next line would be";

// An entry as a row writes it: its value, or nullopt for a bare name.
struct Entry {
    std::string name;
    std::optional<std::string> value;

    bool operator==(const Entry &o) const { return name == o.name && value == o.value; }
};

struct Section {
    std::string name;
    std::vector<Entry> entries;

    bool operator==(const Section &o) const { return name == o.name && entries == o.entries; }
};

using Reading = std::vector<Section>;

void PrintTo(const Entry &e, std::ostream *out);
void PrintTo(const Section &s, std::ostream *out);

// What the value calls must give for a value, or for no value (nullopt),
// when the handle keeps values.
Value expectedValue(const std::optional<std::string> &value);

// A line skipped or failed at, with its reason (or a part of it).
struct Line {
    int32_t line;
    std::string reason;
};

void PrintTo(const Line &l, std::ostream *out);

// What a text reads as: the lines skipped, and then the reading or what
// still ends the open; and the lines noted in the default format with
// INI_NOTES, each with its note whole.
struct Expected {
    Reading reading;
    std::vector<Line> skipped = {};
    std::optional<Line> failure = {};
    std::vector<Line> notes = {};
};

// The sets of flags a row runs under: for the default format the open
// without options and every combination of INI_KEEP_VALUES, INI_BARE_NAMES,
// INI_IGNORE_CASE, INI_SKIP_BAD_LINES and INI_NOTES (no flag among them),
// but INI_NOTES with INI_IGNORE_CASE; for the python dialect
// INI_DIALECT_PYTHON with each of those combinations. INI_NOTES reads
// through a build of the loop of its own, so every row must read the same
// through it.
std::vector<uint32_t> defaultConfigurations();
std::vector<uint32_t> pythonConfigurations();
// INI_DIALECT_GIT with each of those combinations, under which names
// match as git matches them, INI_IGNORE_CASE or not.
std::vector<uint32_t> gitConfigurations();

// A configuration in a test's name: "without_options", "no_flags",
// "KEEP_VALUES_SKIP_BAD_LINES", ...
std::string configurationName(uint32_t flags);

// What an open with these flags reads, from what it reads keeping values
// and skipping bad lines: without INI_SKIP_BAD_LINES the first bad line
// fails the open and nothing is told skipped, but the notes before it; under
// INI_IGNORE_CASE sections whose names differ in ASCII case alone are one,
// named as first written. Without INI_KEEP_VALUES every value call gives
// INI_VALUE_NOT_KEPT. Without INI_NOTES, or in the python dialect, nothing
// is noted.
Expected expectedUnder(const Expected &skipping, uint32_t flags);

// How a row's reasons are matched: whole, or by a part whatever its case
// (the python dialect's wording is the layer's to choose, its line is not).
enum class Reasons { Exact, ByPart };

// Opens text with these flags as text whole and in pieces of one byte, and
// checks each against what expectedUnder makes of skipping: the lines told, the failure with its line,
// reason and message, or the sections, entries and values (not kept
// without INI_KEEP_VALUES), a seek of each section whatever its case under
// INI_IGNORE_CASE, its measure and the last value of each name.
// Whatever else a row checks is done by more, on each handle opened.
void expectReads(const std::string &text, uint32_t flags, const Expected &skipping,
                 Reasons reasons, const std::function<void(IniHandle)> &more = {});

// The dump a handle opened with these flags gives of a reading.
Dump dumped(const Reading &reading, uint32_t flags);


// Checks what the handle's seek, measure and lookup give against the
// reading it must give: every section found and measured, every name's
// last value looked up, matched whatever their ASCII case when ignoreCase.
void expectLookupsAgree(IniHandle ini, const Reading &expected, bool ignoreCase);

// A row of a table with the flags it runs under, named by both.
template <class Row> struct RowUnder {
    const Row *row;
    uint32_t flags;
};

template <class Row> void PrintTo(const RowUnder<Row> &c, std::ostream *out)
{
    *out << c.row->behaviour << " under " << configurationName(c.flags);
}

// Every row under every configuration it applies to (Row::appliesTo).
template <class Row, std::size_t N>
std::vector<RowUnder<Row>> underEach(const Row (&rows)[N], const std::vector<uint32_t> &flags)
{
    std::vector<RowUnder<Row>> all;
    for (const Row &row : rows)
        for (const uint32_t f : flags)
            if (row.appliesTo(f))
                all.push_back({&row, f});
    return all;
}

// For INSTANTIATE_TEST_SUITE_P: the row's behaviour, then the configuration.
struct ByRowAndFlags {
    template <class Info> std::string operator()(const Info &info) const
    {
        return caseName(info.param.row->behaviour) + "__" + configurationName(info.param.flags);
    }
};

} // namespace direrizi

#endif
