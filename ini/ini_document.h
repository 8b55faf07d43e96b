// What an open INI handle holds: the file's sections and entries, in order,
// and the cursors that the operations move.
#ifndef INI_DOCUMENT_H
#define INI_DOCUMENT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <direrizi/ini_file.h>

struct IniSection {
    std::string name;
    std::vector<std::string> entries;
};

struct IniFile {
    std::vector<IniSection> sections; // in file order, names unique

    const IniSection *current = nullptr; // the object iniObjectSeek found
    std::size_t property = 0;            // cursor in current->entries
    std::size_t object = 0;              // cursor of the section walk
};

struct IniParseError {
    int32_t line = 0;
    std::string reason;
};

// Reads INI text into file. Returns false, with the line and the reason in
// error, at the first line that breaks the format.
bool iniParse(std::string_view text, IniFile &file, IniParseError &error);

#endif
