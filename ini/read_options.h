// SPDX-License-Identifier: MIT
// An open's options (IniOptions, ini_file.h), decoded once: the open checks
// them, the document takes what its cursors and index need, and the parser
// what it reads by. Nothing else looks at the flags.
#ifndef READ_OPTIONS_H
#define READ_OPTIONS_H

#include <cstdint>

#include <direrizi/ini_file.h>

namespace direrizi {

enum class Dialect : uint8_t { Default, Python, Git };

struct ReadOptions {
    Dialect dialect = Dialect::Default;
    bool values = false;     // INI_KEEP_VALUES
    bool bareNames = false;  // INI_BARE_NAMES
    bool ignoreCase = false; // INI_IGNORE_CASE
    bool skipBadLines = false;
    IniSkippedLine skipped = nullptr; // told of each skipped line, when skipping
    void *context = nullptr;
    // With INI_NOTES, told of each line that seems to go on a value; an
    // open with none reads as one without the flag, and pays nothing.
    IniNote note = nullptr;
    void *noteContext = nullptr;
};

constexpr uint32_t kKnownFlags = INI_KEEP_VALUES | INI_DIALECT_PYTHON | INI_BARE_NAMES |
                                 INI_IGNORE_CASE | INI_SKIP_BAD_LINES | INI_DIALECT_GIT |
                                 INI_NOTES;
constexpr uint32_t kDialectFlags = INI_DIALECT_PYTHON | INI_DIALECT_GIT;

// The flags of options that this library does not know; 0 when it knows
// them all, or for NULL, which is the default open.
inline uint32_t unknownFlags(const IniOptions *options)
{
    return options == nullptr ? 0 : options->flags & ~kKnownFlags;
}

// The dialect flags of options when they name more than one, else 0.
inline uint32_t conflictingFlags(const IniOptions *options)
{
    const uint32_t dialects = options == nullptr ? 0 : options->flags & kDialectFlags;
    return (dialects & (dialects - 1)) != 0 ? dialects : 0;
}

// What options say, once unknownFlags and conflictingFlags have found nothing; NULL reads the
// default format, names only.
inline ReadOptions readOptions(const IniOptions *options)
{
    ReadOptions read;
    if (options == nullptr)
        return read;
    const uint32_t flags = options->flags;
    read.dialect = (flags & INI_DIALECT_PYTHON) != 0 ? Dialect::Python
                   : (flags & INI_DIALECT_GIT) != 0  ? Dialect::Git
                                                     : Dialect::Default;
    read.values = (flags & INI_KEEP_VALUES) != 0;
    // Git reads bare names always, and matches names as git does: the
    // section's and the entry's whatever their case, the subsection's with
    // it, which folding the whole name would break.
    const bool git = read.dialect == Dialect::Git;
    read.bareNames = (flags & INI_BARE_NAMES) != 0 || git;
    read.ignoreCase = (flags & INI_IGNORE_CASE) != 0 && !git;
    read.skipBadLines = (flags & INI_SKIP_BAD_LINES) != 0;
    read.skipped = options->skipped;
    read.context = options->context;
    if ((flags & INI_NOTES) != 0) {
        // The caller's IniNotedOptions, of which options is the first
        // member: a standard-layout structure and its first member share
        // their address.
        const auto *noted = reinterpret_cast<const IniNotedOptions *>(options);
        read.note = noted->note;
        read.noteContext = noted->noteContext;
    }
    return read;
}

} // namespace direrizi

#endif
