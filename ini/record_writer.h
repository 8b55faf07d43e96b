// SPDX-License-Identifier: MIT
// Writes a handle's section records and entry runs (records.h) as a parser
// finds them, for both parsers: what a section and a run need, and the
// count of INI_COUNT_MAX. The entry records themselves are each parser's,
// which knows what it copies.
#ifndef RECORD_WRITER_H
#define RECORD_WRITER_H

#include <cstddef>
#include <cstdint>

#include "git_value.h"
#include "ini_document.h"

namespace direrizi {

class RecordWriter {
public:
    explicit RecordWriter(Document &document) : document_(document) {}

    // One more entry or section, or false past INI_COUNT_MAX.
    bool counted()
    {
        if (count_ < INI_COUNT_MAX) {
            ++count_;
            return true;
        }
        return false;
    }

    // The record of the section called by the `length` bytes at name,
    // matched as the index matches, added if new; nullptr past the count
    // limit. Throws std::bad_alloc.
    char *sectionNamed(const char *name, std::size_t length);

    // The section's entries go on from here; a section seen before is
    // continued, its next run starting with the next entry, wherever that
    // lands. False past the count limit.
    bool addSection(const char *name, std::size_t length);

    // Whether a section is current; the section named "" becomes it,
    // counted, when none is. False past the count limit.
    bool sectionOrUnnamed()
    {
        return section_ != nullptr || (section_ = sectionNamed("", 0)) != nullptr;
    }

    bool runOpen() const { return runOpen_; }

    // A run of the current section begins with the entry to be written at
    // `record`: the end record of the section's last run, if it had one,
    // becomes a jump to there.
    void openRun(char *record);

    // An entry name of `length` bytes written in the open run.
    void added(std::size_t length)
    {
        listBytes_ += static_cast<uint32_t>(length + 1); // as the list holds it, with its NUL
    }

    // The end of the input: the last run closed, the end mark, and the
    // stores sealed.
    void finish();

    // A git name of `length` bytes at name, written as it came, lowercased
    // where it lies, as git hands names out.
    static void lowerName(char *name, std::size_t length)
    {
        for (std::size_t i = 0; i < length; ++i)
            if (name[i] >= 'A' && name[i] <= 'Z')
                name[i] = static_cast<char>(name[i] - 'A' + 'a');
    }

    // A git value's n bytes at bytes, as written, decoded over themselves
    // from where the value's reading stood (git_value.h), which moves past
    // them: the bytes of the value, never more than n.
    static std::size_t decodeGitValue(char *bytes, std::size_t n, GitValueState &from)
    {
        char *out = bytes;
        const char *const end = bytes + n;
        gitValueBytes<true>(bytes, end, from, out,
                            [end](const char *p) { return git::nextStop(p, end); });
        return static_cast<std::size_t>(out - bytes);
    }

private:
    void closeRun();

    Document &document_;
    char *section_ = nullptr;        // the current section's record
    bool runOpen_ = false;
    const char *runFirst_ = nullptr; // the section's first entry
    uint32_t listBytes_ = 0;         // the section's entry list so far
    uint32_t count_ = 0;             // entries and sections
};

} // namespace direrizi

#endif
