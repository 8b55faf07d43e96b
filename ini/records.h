// SPDX-License-Identifier: MIT
// The records of an open handle, as they lie in its two stores (see
// record_store.h): every byte the layer keeps of a file, besides the index's
// buckets and tree (section_index.h). Records are packed end to end, so
// that no field is aligned: each is loaded and stored here, with memcpy,
// and nowhere else. P is sizeof(const char *), 4 in a 32-bit process.
//
// The entry store holds each section's entries as runs, one for each
// stretch of the file where the section is current, the entries of a run
// in file order:
//
//   entry       +-------------------------+----+
//               | name, 0 to INI_NAME_MAX | \0 |      length + 1
//               +-------------------------+----+
//
// A run may begin with a jump to its first entry (record_store.h says
// why), and ends in a jump to the section's next run or, after its last run,
// in the section's end record; the one stays an end record only until the
// section goes on elsewhere in the file, and then becomes the other:
//
//   jump        +----+-------+
//               | \n | to    |                        kJumpSize: 1 + P
//               +----+-------+
//   end record  +----+-------+------------+
//               | \r | first | list bytes |           kEndRecordSize: 1 + P + 4
//               +----+-------+------------+
//
// first is the section's first entry, in its first run; list bytes (a
// uint32_t, which holds any list of a file within INI_SIZE_MAX) the bytes
// of its whole entry list, names and NULs. So an entry costs its name and
// a NUL, and a section at most one end record; what a handle costs in all
// is stated once, at INI_COUNT_MAX in ini_file.h.
//
// A handle opened with INI_KEEP_VALUES (Document::values) keeps each
// entry's value after its name, and nowhere else:
//
//   entry       +------+----+--------+---------------------+
//   with value  | name | \0 | length | value, length bytes |  name + 1 + 4 + length
//               +------+----+--------+---------------------+
//
// length is a uint32_t (a value of a file within INI_SIZE_MAX is shorter
// than that), or kNoValue, with no value bytes, for an entry that has no
// value at all (a bare name); an empty value is length 0. The value may
// hold any byte but NUL, CR among them, and LF where the python dialect
// joins lines; since nothing walks a store byte by byte, only a record's
// first byte (its name's) tells what it is. Such an entry costs 4 bytes
// more than its name, its NUL and its value.
//
// The section store holds a record for each section, in file order, and
// after the last an end mark:
//
//   section     +-------------------------+----+------+-------+
//               | name, 0 to INI_NAME_MAX | \0 | tail | chain |   length + 1 + kSectionFields
//               +-------------------------+----+------+-------+
//   end mark    +----+
//               | \r |                                kEndMarkSize: 1
//               +----+
//
// tail is the end record of the section's last run, or nullptr while it has
// no entry; chain the next record in its bucket of the index, or nullptr.
//
// A chunk of either store that has no room for the next record ends in a
// jump to the next chunk. A record's first byte tells it: LF a jump, CR an
// end record or the end mark, anything else a name (which holds neither,
// and whose first byte is its NUL when it is empty).
#ifndef RECORDS_H
#define RECORDS_H

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace direrizi {

constexpr char kJump = '\n';
constexpr char kEnd = '\r';

constexpr std::size_t kJumpSize = 1 + sizeof(const char *);
constexpr std::size_t kEndRecordSize = 1 + sizeof(const char *) + sizeof(uint32_t);
constexpr std::size_t kEndMarkSize = 1;
constexpr std::size_t kSectionFields = 2 * sizeof(const char *);

inline const char *loadPointer(const char *at)
{
    const char *p;
    std::memcpy(&p, at, sizeof p);
    return p;
}

inline void storePointer(char *at, const char *p)
{
    std::memcpy(at, &p, sizeof p);
}

// Entries.

constexpr std::size_t entryRecordSize(std::size_t length)
{
    return length + 1;
}

// An entry of the `length` bytes at name, which hold no NUL. With
// `moveWhole`, for a name shorter than kMove bytes, it is copied in one
// fixed move of kMove bytes in place of a call: so many must then be
// readable at name and writable at at, whatever the length. Without it the
// name may lie where the record goes, at or past `at` (a line gathered in
// the store is made its record where it lies).
template <std::size_t kMove = 0>
inline void storeEntry(char *at, const char *name, std::size_t length, bool moveWhole = false)
{
    if (moveWhole)
        std::memcpy(at, name, kMove);
    else
        std::memmove(at, name, length);
    at[length] = '\0';
}

// The record after an entry: a name, a jump or an end record.
inline const char *afterEntry(const char *entry)
{
    return entry + std::strlen(entry) + 1;
}

// Entries that carry a value.

constexpr uint32_t kNoValue = UINT32_MAX;
constexpr std::size_t kValueField = sizeof(uint32_t);

constexpr std::size_t valuedEntryRecordSize(std::size_t length, std::size_t valueLength)
{
    return length + 1 + kValueField + valueLength;
}

// valueLength is kNoValue, with value unread, for an entry with no value.
// With `moveWhole`, for a name shorter than kMoveName bytes and a value
// shorter than kMoveValue, each is copied in one fixed move, as storeEntry
// copies: so many bytes must then be readable at name and at value, and
// kMoveName + kMoveValue more than the record writable at at. Without it
// the name and the value may lie in a line at or past `at`, the value past
// the name, as storeEntry allows: the name moves first, then the value,
// and the NUL and length go between them last, over bytes of the line
// that are read by then.
template <std::size_t kMoveName = 0, std::size_t kMoveValue = 0>
inline void storeValuedEntry(char *at, const char *name, std::size_t length, const char *value,
                             uint32_t valueLength, bool moveWhole = false)
{
    if (moveWhole)
        std::memcpy(at, name, kMoveName);
    else
        std::memmove(at, name, length);
    char *field = at + length + 1;
    if (valueLength != kNoValue && valueLength != 0) {
        if (moveWhole)
            std::memcpy(field + kValueField, value, kMoveValue);
        else
            std::memmove(field + kValueField, value, valueLength);
    }
    at[length] = '\0';
    std::memcpy(field, &valueLength, sizeof valueLength);
}

// Puts a new length in an entry's value field.
inline void storeValueLength(char *field, uint32_t length)
{
    std::memcpy(field, &length, sizeof length);
}

// The value field of an entry, past its name and NUL.
inline const char *valueField(const char *entry)
{
    return afterEntry(entry);
}

inline uint32_t valueLength(const char *field)
{
    uint32_t length;
    std::memcpy(&length, field, sizeof length);
    return length;
}

inline const char *valueBytes(const char *field)
{
    return field + kValueField;
}

// The record after an entry that carries a value.
inline const char *afterValuedEntry(const char *entry)
{
    const char *field = valueField(entry);
    const uint32_t length = valueLength(field);
    return field + kValueField + (length == kNoValue ? 0 : length);
}

// Jumps.

inline void storeJump(char *at, const char *to)
{
    *at = kJump;
    storePointer(at + 1, to);
}

// The record at p, past any jump. A chunk's last jump leads to the next
// chunk's first record, which may itself have become a jump since (the end
// of a section's run, once the section goes on elsewhere); no more follow.
inline const char *skipJump(const char *p)
{
    while (*p == kJump)
        p = loadPointer(p + 1);
    return p;
}

// An end record or the end mark: where a walk of a store ends.
inline bool endsWalk(const char *record)
{
    return *record == kEnd;
}

// End records.

inline void storeEndRecord(char *at, const char *first, uint32_t listBytes)
{
    *at = kEnd;
    storePointer(at + 1, first);
    std::memcpy(at + 1 + sizeof(const char *), &listBytes, sizeof listBytes);
}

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

// The end mark.

inline void storeEndMark(char *at)
{
    *at = kEnd;
}

// Section records. Their fields lie past the name and its NUL, so that
// reading one costs the name's strlen.

constexpr std::size_t sectionRecordSize(std::size_t length)
{
    return length + 1 + kSectionFields;
}

// A record of the `length` bytes at name, which hold no NUL, with no entry
// yet; its chain is left for the index to set.
inline void storeSectionRecord(char *at, const char *name, std::size_t length)
{
    storeEntry(at, name, length); // a name and its NUL, as an entry's
    storePointer(at + length + 1, nullptr);
}

inline std::size_t sectionFieldsAt(const char *record)
{
    return std::strlen(record) + 1;
}

inline const char *sectionTail(const char *record)
{
    return loadPointer(record + sectionFieldsAt(record));
}

// The end record, writable, of a section whose record is.
inline char *sectionTail(char *record)
{
    return const_cast<char *>(sectionTail(static_cast<const char *>(record)));
}

inline void storeSectionTail(char *record, const char *endRecord)
{
    storePointer(record + sectionFieldsAt(record), endRecord);
}

inline char *sectionChain(const char *record)
{
    return const_cast<char *>(
        loadPointer(record + sectionFieldsAt(record) + sizeof(const char *)));
}

inline void storeSectionChain(char *record, const char *next)
{
    storePointer(record + sectionFieldsAt(record) + sizeof(const char *), next);
}

// The record after `record` in file order: a section record, a jump or the
// end mark.
inline const char *nextSection(const char *record)
{
    return record + sectionFieldsAt(record) + kSectionFields;
}

} // namespace direrizi

#endif
