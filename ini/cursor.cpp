// The five operations the listing calls, the section walk and the measure.
// A seek hashes the name once and compares it with the few sections in its
// bucket; every cursor step is constant time. None allocates, so none can
// fail.
#include <cstring>

#include "ini_document.h"

namespace {

int32_t deliver(const char *name, char *buffer)
{
    if (name == nullptr) {
        buffer[0] = '\0';
        return 0;
    }
    // The parser keeps no name longer than INI_NAME_MAX.
    std::memcpy(buffer, name, std::strlen(name) + 1);
    return 1;
}

// The end record of a section's entry runs, or nullptr for a missing
// section or one without entries.
const char *runsEnd(const char *section)
{
    return section == nullptr ? nullptr : sectionTail(section);
}

// The section's first entry, or nullptr when it has none.
const char *firstEntry(const char *section)
{
    const char *end = runsEnd(section);
    return end == nullptr ? nullptr : runsFirstEntry(end);
}

// The record after an entry or a section record: past a jump, and nullptr
// at the end of the walk.
const char *following(const char *next)
{
    next = skipJump(next);
    return *next == kEnd ? nullptr : next;
}

const char *findSection(const IniFile *ini, const char *objectName)
{
    const std::size_t length = std::strlen(objectName);
    return ini->index.find(objectName, length, SectionIndex::hash(objectName, length));
}

} // namespace

int32_t iniObjectSeek(IniHandle ini, const char *objectName) noexcept
{
    ini->current = findSection(ini, objectName);
    ini->property = firstEntry(ini->current);
    return ini->current != nullptr ? 1 : 0;
}

int64_t iniObjectMeasure(IniHandle ini, const char *objectName) noexcept
{
    const char *end = runsEnd(findSection(ini, objectName));
    return end == nullptr ? 0 : runsListBytes(end);
}

int32_t iniPropertyFirst(IniHandle ini) noexcept
{
    ini->property = firstEntry(ini->current);
    return ini->property != nullptr ? 1 : 0;
}

int32_t iniPropertyEOL(IniHandle ini) noexcept
{
    return ini->property == nullptr ? 1 : 0;
}

int32_t iniProperty(IniHandle ini, char *name) noexcept
{
    return deliver(ini->property, name);
}

int32_t iniPropertyNext(IniHandle ini) noexcept
{
    if (ini->property != nullptr)
        ini->property = following(ini->property + std::strlen(ini->property) + 1);
    return ini->property != nullptr ? 1 : 0;
}

int32_t iniObjectFirst(IniHandle ini) noexcept
{
    const char *first = ini->sections.first();
    ini->object = first == nullptr ? nullptr : following(first);
    return ini->object != nullptr ? 1 : 0;
}

int32_t iniObjectEOL(IniHandle ini) noexcept
{
    return ini->object == nullptr ? 1 : 0;
}

int32_t iniObject(IniHandle ini, char *name) noexcept
{
    return deliver(ini->object, name);
}

int32_t iniObjectNext(IniHandle ini) noexcept
{
    if (ini->object != nullptr)
        ini->object = following(nextSection(ini->object));
    return ini->object != nullptr ? 1 : 0;
}
