// SPDX-License-Identifier: MIT
// A scripted stand-in for the INI library, for driving the listing in tests.
// It delivers the names it is given, answers iniPropertyEOL from a script
// while an entry is under the cursor, and logs every call it receives. At
// each iniProperty it checks that the name buffer still holds what its
// previous call wrote: the listing only reads the names it is given.
#ifndef SCRIPTED_INI_H
#define SCRIPTED_INI_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <direrizi/ini_library.h>

enum class IniCall { ObjectSeek, PropertyFirst, PropertyEOL, Property, PropertyNext };

struct LoggedCall {
    IniCall call;
    IniHandle handle;
    const char *text; // the section name or the name buffer passed, if any
};

struct IniFile {
    // The script.
    std::vector<std::string> names; // the section's entries, in order
    // iniPropertyEOL's answers while an entry is under the cursor, in turn.
    std::vector<int32_t> presentAnswers{0};
    const int32_t *watchedPosition = nullptr; // read at each iniPropertyNext

    // What happened.
    std::vector<LoggedCall> log;
    std::vector<int32_t> positionsAtNext;
    std::size_t cursor = 0;
    std::size_t eolAsked = 0;
    // Fetches, since the last seek, that found the name buffer other than
    // the previous fetch left it (or a buffer other than that one passed).
    std::size_t nameBufferChanges = 0;
    char *lastNameBuffer = nullptr;                // and the name written there
    const std::string *lastNameWritten = nullptr;

    explicit IniFile(std::vector<std::string> entryNames = {})
        : names(std::move(entryNames)) {}

    std::size_t count(IniCall call) const;
};

#endif
