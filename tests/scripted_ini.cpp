// SPDX-License-Identifier: MIT
#include "scripted_ini.h"

#include <algorithm>
#include <cstring>

std::size_t IniFile::count(IniCall call) const
{
    return static_cast<std::size_t>(std::count_if(
        log.begin(), log.end(), [call](const LoggedCall &c) { return c.call == call; }));
}

int32_t iniObjectSeek(IniHandle ini, const char *objectName) noexcept
{
    ini->log.push_back({IniCall::ObjectSeek, ini, objectName});
    ini->lastNameBuffer = nullptr; // a new walk, with a name buffer of its own
    return 1;
}

int32_t iniPropertyFirst(IniHandle ini) noexcept
{
    ini->log.push_back({IniCall::PropertyFirst, ini, nullptr});
    ini->cursor = 0;
    return 1;
}

int32_t iniPropertyEOL(IniHandle ini) noexcept
{
    ini->log.push_back({IniCall::PropertyEOL, ini, nullptr});
    if (ini->cursor >= ini->names.size())
        return 1;
    const auto &answers = ini->presentAnswers;
    return answers[ini->eolAsked++ % answers.size()];
}

int32_t iniProperty(IniHandle ini, char *name) noexcept
{
    ini->log.push_back({IniCall::Property, ini, name});
    if (ini->lastNameBuffer != nullptr &&
        (name != ini->lastNameBuffer ||
         std::memcmp(name, ini->lastNameWritten->c_str(), ini->lastNameWritten->size() + 1) != 0))
        ++ini->nameBufferChanges;
    // Past the end the library has no name to give; an empty one keeps a
    // faulty caller's run defined while the log shows the fault.
    static const std::string none;
    const std::string &entry = ini->cursor < ini->names.size() ? ini->names[ini->cursor] : none;
    std::memcpy(name, entry.c_str(), entry.size() + 1);
    ini->lastNameBuffer = name;
    ini->lastNameWritten = &entry;
    return 1;
}

int32_t iniPropertyNext(IniHandle ini) noexcept
{
    ini->log.push_back({IniCall::PropertyNext, ini, nullptr});
    if (ini->watchedPosition != nullptr)
        ini->positionsAtNext.push_back(*ini->watchedPosition);
    if (ini->cursor < ini->names.size())
        ++ini->cursor;
    return 1;
}
