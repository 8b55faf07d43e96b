// What an open INI handle holds: the section and entry names, packed, and
// the cursors that the operations move. Nothing of the file itself.
//
// The entry store holds each section's entries as runs, one for each stretch
// of the file where the section is current: a name and its NUL per entry,
// in file order. A run ends in a jump to the section's next run or, after
// its last run, in the section's end record: kEnd, the section's first
// entry, and the bytes of its whole entry list (a uint32_t, which holds any
// list of a file within INI_SIZE_MAX). So an entry costs its name and a NUL,
// and at most one end record; a walk never meets more than two jumps in a
// row (see skipJump).
#ifndef INI_DOCUMENT_H
#define INI_DOCUMENT_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <direrizi/ini_file.h>
#include "name_store.h"
#include "section_index.h"

namespace direrizi {

constexpr std::size_t kEndRecordSize = 1 + sizeof(const char *) + sizeof(uint32_t);

inline const char *runsFirstEntry(const char *endRecord)
{
    return loadPointer(endRecord + 1);
}

inline uint32_t runsListBytes(const char *endRecord)
{
    uint32_t bytes;
    std::memcpy(&bytes, endRecord + 1 + sizeof(const char *), sizeof bytes);
    return bytes;
}

// What a handle points to. The C API's struct IniFile is never defined: a
// handle is this, cast, so that no C++ name of the layer lives outside the
// project's namespace.
struct Document {
    NameStore entries;  // entry runs
    NameStore sections; // section records in file order, then kEnd
    SectionIndex index;

    const char *property = nullptr; // entry under the cursor, or nullptr past the end
    const char *current = nullptr;  // the record iniObjectSeek found, or nullptr
    const char *object = nullptr;   // record under the section walk, or nullptr
};

inline Document *document(IniHandle ini)
{
    return reinterpret_cast<Document *>(ini);
}

inline IniHandle handleOf(Document *document)
{
    return reinterpret_cast<IniHandle>(document);
}

} // namespace direrizi

#endif
