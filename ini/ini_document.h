// SPDX-License-Identifier: MIT
// What an open INI handle holds: the section and entry names, packed as
// records.h draws them, and the cursors that the operations move. Nothing
// of the file itself.
#ifndef INI_DOCUMENT_H
#define INI_DOCUMENT_H

#include <direrizi/ini_file.h>
#include "read_options.h"
#include "record_store.h"
#include "records.h"
#include "section_index.h"

namespace direrizi {

// What a handle points to. The C API's struct IniFile is never defined: a
// handle is this, cast, so that no C++ name of the layer lives outside the
// project's namespace.
struct Document {
    Document() = default;
    // What the cursors and the index must know of an open's options, before
    // a parser fills the document.
    explicit Document(const ReadOptions &options)
        : values(options.values), ignoreCase(options.ignoreCase),
          gitNames(options.dialect == Dialect::Git)
    {
        if (ignoreCase)
            index.foldCase();
    }

    RecordStore entries;  // entry runs
    RecordStore sections; // section records in file order, then the end mark
    SectionIndex index;
    bool values = false;     // entries carry their values (INI_KEEP_VALUES)
    bool ignoreCase = false; // names match whatever their ASCII case (INI_IGNORE_CASE)
    // Names are as git hands them out (INI_DIALECT_GIT), and match as git
    // matches them: a section's name up to its first '.' and an entry's
    // whatever their ASCII case, the subsection after it with its case.
    bool gitNames = false;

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
