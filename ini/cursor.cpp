// The five operations the listing calls, and the section walk. Each cursor
// step is constant time; a seek compares names in turn, without allocating,
// so that no operation can fail.
#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>

#include "ini_document.h"

namespace {

int32_t deliver(const std::string *name, char *buffer)
{
    if (name == nullptr) {
        buffer[0] = '\0';
        return 0;
    }
    // The parser guarantees name->size() <= INI_NAME_MAX.
    std::memcpy(buffer, name->c_str(), name->size() + 1);
    return 1;
}

std::size_t entryCount(const IniFile *ini)
{
    return ini->current == nullptr ? 0 : ini->current->entries.size();
}

const IniSection *sectionNamed(const IniFile *ini, const char *objectName)
{
    const auto &sections = ini->sections;
    const auto found = std::find_if(sections.begin(), sections.end(),
                                    [objectName](const IniSection &s) { return s.name == objectName; });
    return found == sections.end() ? nullptr : &*found;
}

} // namespace

int32_t iniObjectSeek(IniHandle ini, const char *objectName) noexcept
{
    ini->current = sectionNamed(ini, objectName);
    ini->property = 0;
    return ini->current != nullptr ? 1 : 0;
}

int64_t iniObjectMeasure(IniHandle ini, const char *objectName) noexcept
{
    const IniSection *section = sectionNamed(ini, objectName);
    if (section == nullptr)
        return 0;
    return std::accumulate(section->entries.begin(), section->entries.end(), int64_t{0},
                           [](int64_t bytes, const std::string &name) {
                               return bytes + static_cast<int64_t>(name.size()) + 1;
                           });
}

int32_t iniPropertyFirst(IniHandle ini) noexcept
{
    ini->property = 0;
    return iniPropertyEOL(ini) == 1 ? 0 : 1;
}

int32_t iniPropertyEOL(IniHandle ini) noexcept
{
    return ini->property >= entryCount(ini) ? 1 : 0;
}

int32_t iniProperty(IniHandle ini, char *name) noexcept
{
    const bool present = ini->property < entryCount(ini);
    return deliver(present ? &ini->current->entries[ini->property] : nullptr, name);
}

int32_t iniPropertyNext(IniHandle ini) noexcept
{
    if (ini->property < entryCount(ini))
        ++ini->property;
    return iniPropertyEOL(ini) == 1 ? 0 : 1;
}

int32_t iniObjectFirst(IniHandle ini) noexcept
{
    ini->object = 0;
    return iniObjectEOL(ini) == 1 ? 0 : 1;
}

int32_t iniObjectEOL(IniHandle ini) noexcept
{
    return ini->object >= ini->sections.size() ? 1 : 0;
}

int32_t iniObject(IniHandle ini, char *name) noexcept
{
    const bool present = ini->object < ini->sections.size();
    return deliver(present ? &ini->sections[ini->object].name : nullptr, name);
}

int32_t iniObjectNext(IniHandle ini) noexcept
{
    if (ini->object < ini->sections.size())
        ++ini->object;
    return iniObjectEOL(ini) == 1 ? 0 : 1;
}
