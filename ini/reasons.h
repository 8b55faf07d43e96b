// SPDX-License-Identifier: MIT
// Every reason the layer gives, in one place, so that both parsers word a
// fault alike and a dialect's new fault reads as the old ones do: the
// lines a parser refuses or skips, the encodings' faults, the limits and
// the options. Reasons that carry a number are made by the functions at
// the end; a read error's is strerror's.
#ifndef REASONS_H
#define REASONS_H

#include <cstddef>
#include <string>

namespace direrizi {
namespace reasons {

constexpr const char kNulByte[] = "NUL byte in the line";
constexpr const char kStrayReturn[] = "carriage return not followed by a line feed";
constexpr const char kTextAfterSection[] = "text after the ']' of a section line";
constexpr const char kSectionWithoutClose[] = "section line without ']'";
constexpr const char kNoEquals[] = "line is neither a section, an entry with '=', nor a comment";
// The same line in a file whose values go on over deeper lines: the hint
// ends it, naming the option as kPythonDialect does, not any command's
// flag, which each caller puts in its place.
constexpr const char kPythonDialect[] = "the python dialect (INI_DIALECT_PYTHON)";
constexpr const char kNoEqualsDeeper[] =
    "line is neither a section, an entry with '=', nor a comment; "
    "a value over several lines needs the python dialect (INI_DIALECT_PYTHON)";
constexpr const char kNoSeparator[] =
    "line is neither a section, an entry with '=' or ':', nor a comment";
constexpr const char kBeforeFirstSection[] = "entry before the first section line";
constexpr const char kEmptyName[] = "entry with an empty name";
constexpr const char kDeeperAfterBareName[] =
    "line indented deeper than an entry with no value, which no value can go on";
// The notes of INI_NOTES: a line read as an entry that seems to go on with
// the value before it.
constexpr const char kNoteAfterBackslash[] =
    "entry after an entry that ends in '\\', as the value's next line would be";
constexpr const char kNoteDeeperThanEmpty[] =
    "entry indented deeper than an entry with an empty value, as the value's next line "
    "would be";
constexpr const char kNoteDeeperBareName[] =
    "bare name indented deeper than the entry before it, as the value's next line would be";
constexpr const char kNulCharacter[] = "NUL character in the line";
constexpr const char kUnpaired[] = "unpaired surrogate in UTF-16 input";
constexpr const char kOddBytes[] = "odd number of bytes in UTF-16 input";
constexpr const char kUtf32[] = "UTF-32 input is not read, only UTF-8 and UTF-16";
constexpr const char kOutOfMemory[] = "out of memory";

// "entry name is 2000 bytes long, more than 1003"; what is "entry" or "section".
std::string nameTooLong(const char *what, std::size_t length);

// The count and size limits of ini_file.h.
std::string tooManyRecords();
std::string inputTooLong();

// Flags of IniOptions that this library does not know.
std::string unknownFlags(unsigned flags);

// Flags of IniOptions that name more than one dialect.
std::string twoDialects(unsigned flags);

// The git dialect's, where git refuses a line.
constexpr const char kGitNotEntry[] =
    "line is neither a section, an entry whose name begins with a letter, nor a comment";
constexpr const char kGitSectionName[] =
    "section line is neither [name] nor [name \"subsection\"], the name of letters, digits, "
    "'-' and '.'";
constexpr const char kGitEmptySection[] = "section line with an empty name";
constexpr const char kGitTwoSections[] = "a second section line on one line";
constexpr const char kGitAfterName[] =
    "entry name of other than letters, digits and '-', or not followed by '=' or the line's end";
constexpr const char kGitEscape[] =
    "escape in a value other than \\n, \\t, \\b, \\\\ and \\\"";
constexpr const char kGitUnclosed[] = "quote in a value not closed at the line's end";

} // namespace reasons
} // namespace direrizi

#endif
