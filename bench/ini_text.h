// SPDX-License-Identifier: MIT
// INI files for the end-to-end benchmark, written the same on every run.
// They use only what every INI parser measured reads alike: lines under 200
// bytes, no leading blanks, lowercase names without ':' or ';', names unique
// within a section, comments and blank lines at line starts.
#ifndef INI_TEXT_H
#define INI_TEXT_H

#include <cstdint>
#include <string>

// What a written file holds, for the memory bound and the output check.
struct IniTextCounts {
    uint64_t bytes = 0;
    uint64_t entries = 0;
    uint64_t sections = 0;
    uint64_t lines = 0;
    uint64_t nameBytes = 0;   // every section and entry name, without ends
    uint64_t entryBytes = 0;  // every entry name with a NUL after it
    uint64_t listedBytes = 0; // the entry list of the listed section
    uint64_t valueBytes = 0;  // every entry's value, trimmed, without ends
    uint64_t listedValueBytes = 0; // the values of the listed section's entries
};

// The name of the section that the large file's benchmark lists.
extern const char *const kListedSection;

// About 200 MB: 19 sections of 200,000 entries, and kListedSection with
// 200,000 more in two halves far apart, the second continuing the first.
// False when the file cannot be written.
bool writeLargeFile(const std::string &path, IniTextCounts &counts);

// `sections` sections of `entries` entries each, named "s<index>".
bool writeSectionsFile(const std::string &path, uint32_t sections, uint32_t entries,
                       IniTextCounts &counts);

// How a file of many sections is made: each entry a line `name = value`,
// with a comment or a blank line after about one in 64, unless set here.
struct IniShape {
    uint32_t sections = 20;
    uint32_t entries = 20000;   // per section
    uint32_t nameLength = 0;    // padded to this many bytes; 0: a word and its index
    uint32_t valueLength = 0;   // this many bytes; 0: 16 to 55
    uint32_t commentLines = 0;  // comment lines after each entry
};

// A file of that shape, its sections named "s<index>".
bool writeShapedFile(const std::string &path, const IniShape &shape, IniTextCounts &counts);

// The file at from, ASCII as the ones above are, in UTF-16LE with its byte
// order mark at to: the same text in twice the bytes.
bool writeUtf16Copy(const std::string &from, const std::string &to);

// The file at from as a git config at to: each entry's name with its '.'
// (which git allows only between a section and its subsection) made a '-',
// so that git reads the same entries, with names of the same lengths.
bool writeGitCopy(const std::string &from, const std::string &to);

#endif
