// SPDX-License-Identifier: MIT
#include "record_writer.h"

namespace direrizi {

// A section's entries lie in runs that may be scattered over the store: openRun links a new run to
// the section's last one, and closeRun ends it with a record of the first entry and list bytes,
// from which a later run resumes.
char *RecordWriter::sectionNamed(const char *name, std::size_t length)
{
    const uint32_t hash = file_.index.hash(name, length);
    if (char *known = file_.index.find(name, length, hash))
        return known;
    if (!counted())
        return nullptr;
    const std::size_t size = sectionRecordSize(length);
    char *record = file_.sections.reserve(size);
    storeSectionRecord(record, name, length);
    file_.sections.commit(size);
    file_.index.add(record, hash);
    return record;
}

bool RecordWriter::addSection(const char *name, std::size_t length)
{
    char *record = sectionNamed(name, length);
    if (record == nullptr)
        return false;
    // Closed before section_ changes, since closeRun stores the tail in the old section; naming
    // the current section again leaves its run open.
    if (record != section_)
        closeRun();
    section_ = record;
    return true;
}

void RecordWriter::openRun(char *record)
{
    // Kept past the open, while the record may still move as it grows.
    char *const at = file_.entries.anchor(record);
    char *tail = sectionTail(section_);
    if (tail == nullptr) {
        runFirst_ = at;
        listBytes_ = 0;
    } else {
        // Read before storeJump, which writes over the end record's pointer to the first entry.
        runFirst_ = runsFirstEntry(tail);
        listBytes_ = runsListBytes(tail);
        storeJump(tail, at);
    }
    runOpen_ = true;
}

void RecordWriter::closeRun()
{
    if (!runOpen_)
        return;
    char *end = file_.entries.reserve(kEndRecordSize);
    storeEndRecord(end, runFirst_, listBytes_);
    file_.entries.commit(kEndRecordSize);
    storeSectionTail(section_, end);
    runOpen_ = false;
}

void RecordWriter::finish()
{
    // Comes before the stores are sealed, as it may still write an end record.
    closeRun();
    if (file_.sections.first() != nullptr) {
        storeEndMark(file_.sections.reserve(kEndMarkSize));
        file_.sections.commit(kEndMarkSize);
    }
    file_.entries.seal();
    file_.sections.seal();
}

} // namespace direrizi
