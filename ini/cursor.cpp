// SPDX-License-Identifier: MIT
// The five operations the listing calls, the section walk and the measure.
// A seek hashes the name once and compares it with the few sections in its
// bucket; every cursor step is constant time. None allocates, so none can
// fail.
#include <algorithm>
#include <cstring>

#include "ini_document.h"

using namespace direrizi;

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

// The section's first entry, or nullptr when it has none; a run may
// begin at a jump (RecordStore::anchor).
const char *firstEntry(const char *section)
{
    const char *end = runsEnd(section);
    return end == nullptr ? nullptr : skipJump(runsFirstEntry(end));
}

// The record after an entry or a section record: past a jump, and nullptr
// at the end of the walk.
const char *following(const char *next)
{
    next = skipJump(next);
    return endsWalk(next) ? nullptr : next;
}

const char *findSection(const Document *ini, const char *objectName)
{
    const std::size_t length = std::strlen(objectName);
    if (!ini->gitNames)
        return ini->index.find(objectName, length, ini->index.hash(objectName, length));
    // The name as git writes it, its section part lowercased, as every
    // record of the handle is: no longer name is kept.
    if (length > INI_NAME_MAX)
        return nullptr;
    char name[INI_NAME_MAX];
    bool section = true;
    for (std::size_t i = 0; i < length; ++i) {
        const char c = objectName[i];
        section = section && c != '.';
        name[i] = section && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return ini->index.find(name, length, ini->index.hash(name, length));
}

// The record after an entry, whether or not entries carry values.
const char *afterAnyEntry(const Document *ini, const char *entry)
{
    return ini->values ? afterValuedEntry(entry) : afterEntry(entry);
}

// The value calls' buffer contract (ini_file.h): as much as fits before a
// NUL of the value from byte offset on, and the bytes the whole value
// needs; or a status, with an empty text.
int32_t deliverValue(const Document *ini, const char *entry, int32_t offset, char *value,
                     int32_t valueSize)
{
    int32_t result = INI_VALUE_MISSING;
    uint32_t length = 0;
    const char *bytes = nullptr;
    if (!ini->values) {
        result = INI_VALUE_NOT_KEPT;
    } else if (entry != nullptr) {
        const char *field = valueField(entry);
        length = valueLength(field);
        if (length == kNoValue) {
            result = INI_VALUE_NONE;
            length = 0;
        } else {
            bytes = valueBytes(field);
            // Less than INT32_MAX: a value is shorter than its input.
            result = static_cast<int32_t>(length + 1);
        }
    }
    if (valueSize > 0) {
        const auto from = offset < 0 ? length : std::min(length, static_cast<uint32_t>(offset));
        const uint32_t copied = std::min(length - from, static_cast<uint32_t>(valueSize - 1));
        if (copied > 0)
            std::memcpy(value, bytes + from, copied);
        value[copied] = '\0';
    }
    return result;
}

} // namespace

int32_t iniObjectSeek(IniHandle ini, const char *objectName) noexcept
{
    Document *doc = document(ini);
    doc->current = findSection(doc, objectName);
    doc->property = firstEntry(doc->current);
    return doc->current != nullptr ? 1 : 0;
}

int64_t iniObjectMeasure(IniHandle ini, const char *objectName) noexcept
{
    const Document *doc = document(ini);
    const char *end = runsEnd(findSection(doc, objectName));
    return end == nullptr ? 0 : runsListBytes(end);
}

int32_t iniPropertyFirst(IniHandle ini) noexcept
{
    Document *doc = document(ini);
    doc->property = firstEntry(doc->current);
    return doc->property != nullptr ? 1 : 0;
}

int32_t iniPropertyEOL(IniHandle ini) noexcept
{
    Document *doc = document(ini);
    return doc->property == nullptr ? 1 : 0;
}

int32_t iniProperty(IniHandle ini, char *name) noexcept
{
    Document *doc = document(ini);
    return deliver(doc->property, name);
}

int32_t iniPropertyNext(IniHandle ini) noexcept
{
    Document *doc = document(ini);
    if (doc->property != nullptr)
        doc->property = following(afterAnyEntry(doc, doc->property));
    return doc->property != nullptr ? 1 : 0;
}

int32_t iniObjectFirst(IniHandle ini) noexcept
{
    Document *doc = document(ini);
    const char *first = doc->sections.first();
    doc->object = first == nullptr ? nullptr : following(first);
    return doc->object != nullptr ? 1 : 0;
}

int32_t iniObjectEOL(IniHandle ini) noexcept
{
    Document *doc = document(ini);
    return doc->object == nullptr ? 1 : 0;
}

int32_t iniObject(IniHandle ini, char *name) noexcept
{
    Document *doc = document(ini);
    return deliver(doc->object, name);
}

int32_t iniObjectNext(IniHandle ini) noexcept
{
    Document *doc = document(ini);
    if (doc->object != nullptr)
        doc->object = following(nextSection(doc->object));
    return doc->object != nullptr ? 1 : 0;
}

int32_t iniPropertyValue(IniHandle ini, char *value, int32_t valueSize) noexcept
{
    return iniPropertyValuePart(ini, 0, value, valueSize);
}

int32_t iniPropertyValuePart(IniHandle ini, int32_t offset, char *value, int32_t valueSize) noexcept
{
    const Document *doc = document(ini);
    return deliverValue(doc, doc->property, offset, value, valueSize);
}

// The section's entries in file order, across its runs, the last of the
// name kept: the one configparser and git give.
int32_t iniValueLookup(IniHandle ini, const char *objectName, const char *propertyName,
                       char *value, int32_t valueSize) noexcept
{
    const Document *doc = document(ini);
    const char *found = nullptr;
    if (doc->values) {
        const std::size_t length = std::strlen(propertyName);
        for (const char *e = firstEntry(findSection(doc, objectName)); e != nullptr;
             e = following(afterValuedEntry(e)))
            if (SectionIndex::sameName(e, propertyName, length, doc->ignoreCase || doc->gitNames))
                found = e;
    }
    return deliverValue(doc, found, 0, value, valueSize);
}
