// SPDX-License-Identifier: MIT
#include "record_writer.h"

namespace direrizi {

char *RecordWriter::sectionNamed(const char *name, std::size_t length)
{
    const uint32_t hash = document_.index.hash(name, length);
    if (char *known = document_.index.find(name, length, hash))
        return known;
    // Counted only once the lookup has failed, so a repeated section uses up none of the limit,
    // and a refused one leaves the store and index untouched.
    if (!counted())
        return nullptr;
    const std::size_t size = sectionRecordSize(length);
    char *record = document_.sections.reserve(size);
    storeSectionRecord(record, name, length);
    document_.sections.commit(size);
    document_.index.add(record, hash);
    return record;
}

bool RecordWriter::addSection(const char *name, std::size_t length)
{
    char *record = sectionNamed(name, length);
    if (record == nullptr)
        return false;
    // The same section named twice running keeps its run open. Otherwise the run closes before
    // section_ changes, since closeRun writes the tail into the old section's record.
    if (record != section_)
        closeRun();
    section_ = record;
    return true;
}

void RecordWriter::openRun(char *record)
{
    // Kept past the open, while the record may still move as it grows.
    char *const at = document_.entries.anchor(record);
    char *tail = sectionTail(section_);
    if (tail == nullptr) {
        runFirst_ = at;
        listBytes_ = 0;
    } else {
        // Both fields are read before storeJump, whose pointer overwrites the end record's
        // first-entry pointer.
        runFirst_ = runsFirstEntry(tail);
        listBytes_ = runsListBytes(tail);
        storeJump(tail, at);
    }
    runOpen_ = true;
}

void RecordWriter::closeRun()
{
    // A section without entries opens no run, so its tail stays nullptr.
    if (!runOpen_)
        return;
    char *end = document_.entries.reserve(kEndRecordSize);
    storeEndRecord(end, runFirst_, listBytes_);
    document_.entries.commit(kEndRecordSize);
    storeSectionTail(section_, end);
    runOpen_ = false;
}

void RecordWriter::finish()
{
    // This may still write an end record, so it precedes sealing.
    closeRun();
    if (document_.sections.first() != nullptr) {
        storeEndMark(document_.sections.reserve(kEndMarkSize));
        document_.sections.commit(kEndMarkSize);
    }
    document_.entries.seal();
    document_.sections.seal();
}

} // namespace direrizi
