/* SPDX-License-Identifier: MIT */
/*
 * ini_file.h - this project's INI library: opens INI files for the listing.
 *
 * It stands in for the platform's INI library, which is not on every machine
 * the listing is built on. It provides the five operations the listing calls
 * (declared in ini_library.h) and, here, opening, closing and a walk over the
 * section names.
 *
 * The file format
 * ---------------
 *   [section]        a section; its name is the text between the '[' and the
 *                    first ']', with surrounding blanks trimmed; only blanks
 *                    or a comment may follow the ']'
 *   name = value     an entry; its name is the text before the first '=',
 *                    with surrounding blanks trimmed (it may be empty)
 *   ; text, # text   a comment, as is a blank line
 *
 * Blanks are space and tab. Lines end in LF or CRLF; the last may have no
 * end. A UTF-8 byte-order mark at the start is skipped. Names are bytes,
 * neither decoded nor folded, and so cannot hold NUL, CR or LF, nor begin or
 * end with a blank; a section name cannot hold ']', and an entry name cannot
 * hold '=' nor begin with '[', ';' or '#' (such a line is a section or a
 * comment). Section names are matched byte for byte, so case matters.
 * Entries before the first section belong to the section whose name is
 * empty. A section that appears again continues the first one: its entries
 * are appended there. A name that repeats within a section is kept each
 * time, in file order. Values are kept only when the open asks for them
 * (INI_KEEP_VALUES, below), and other dialects are options of the open too.
 *
 * Input that begins with a UTF-16 byte-order mark (FF FE, little-endian, or
 * FE FF, big-endian) is read as UTF-16 by the same rules, and its names are
 * given in UTF-8; any other input is read as bytes, as above, and never
 * guessed at, so UTF-16 without its mark fails on its NUL bytes. Its lines
 * are the file's lines. A U+FEFF after the mark is text, as a second mark
 * is in UTF-8. An odd number of bytes, a
 * surrogate without its pair or a NUL character fails the open at the line
 * it is on, at once, as a NUL byte does; input that ends inside a unit has
 * an odd number of bytes, even after a high surrogate that the unit's other
 * half could have paired. INI_NAME_MAX counts a name's UTF-8
 * bytes and INI_SIZE_MAX the input's bytes as read. Input that begins with
 * a UTF-32 mark (FF FE 00 00 or 00 00 FE FF) is refused at line 1.
 *
 * Opening fails, naming the line, on a line that is none of the above (such
 * as a line with no '='; when it is indented deeper than the entry line
 * before it, with only blank, comment or skipped lines between, the reason
 * adds that a value over several lines needs INI_DIALECT_PYTHON), a '['
 * without ']', text after the ']', a name longer than INI_NAME_MAX bytes, a
 * NUL byte, or a CR not followed by LF (also at the very end of the file).
 * It fails without reading the input through when the input is longer than
 * INI_SIZE_MAX bytes, and stops at the entry or section
 * that passes INI_COUNT_MAX, which counts once its line is known to be good.
 * Whatever the fault, the first in file order is the one reported and
 * nothing after it is read: a line's fault is known at the line's end, a NUL
 * byte at once, so a fault on the line that would pass INI_COUNT_MAX is that
 * line's own. Within one line a NUL byte outweighs every other fault, and a
 * CR not followed by LF every fault but a NUL, wherever they are in the
 * line; of the rest the first in the line is reported, so that a section
 * name longer than INI_NAME_MAX outweighs text after its ']'.
 *
 * Arguments that point somewhere must not be NULL, except where a call says
 * so. A handle holds no lock: calls on different handles may run at the same
 * time, but a handle must not be used by two threads at once, since even
 * reading moves its cursors; but for iniObjectMeasure and iniValueLookup,
 * which move no cursor and write nothing, so that threads may call them on
 * one handle at once while no thread calls anything else on it.
 */
#ifndef DIRERIZI_INI_FILE_H
#define DIRERIZI_INI_FILE_H

#include <stddef.h>
#include <stdint.h>

#include <direrizi/ini_library.h>
#include <direrizi/version.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef enum IniStatus {
    INI_OK = 0,
    INI_ERROR_READ,     /* the file could not be opened or read */
    INI_ERROR_SYNTAX,   /* a line breaks the format; error.line names it */
    INI_ERROR_MEMORY,   /* out of memory */
    INI_ERROR_TOO_LARGE, /* the input is longer than INI_SIZE_MAX bytes, or
                            holds more than INI_COUNT_MAX entries and sections */
    INI_ERROR_OPTIONS    /* the options hold a flag this library does not know,
                            or name two dialects */
} IniStatus;

/*
 * The longest input, in bytes, that a handle is opened from. What the layer
 * holds of a file, and its caller beside it, must fit in the address space
 * of a 32-bit process, of which 512 MiB leaves ample room.
 */
#define INI_SIZE_MAX ((size_t)536870912) /* 512 MiB */

/*
 * The most entries and sections, counted together, that a handle holds.
 * A handle holds the names, packed, and at most 16 bytes more for each
 * entry and each section (in a 32-bit process, 10 for an entry and 15 for a
 * section at their worst); beside that, while it opens, one read buffer of
 * INI_READ_SIZE bytes, for UTF-16 input one of 1.5 times that for its UTF-8,
 * and the ends of the chunks that the names are packed in (past 8 MiB of
 * names, or from the first for a file or text of 32 MiB or more, a huge
 * page of up to 2 MiB only partly used among them), well under 16 MiB
 * together. A value or a line longer than a chunk also leaves
 * the part of it first gathered, at most 6 MiB, in the chunk it outgrew,
 * and holds address space for up to 4 MiB more than its length, of which
 * at most a huge page is ever touched.
 * Within INI_SIZE_MAX alone a file could hold 268 million entries ("=" and a
 * line feed each), whose 16 bytes would take all of a 32-bit address space;
 * with 16 Mi of them they take 256 MiB at most, so that a handle of any file
 * within both limits stays under 800 MiB and leaves its caller most of the
 * 3 GiB or more that a 32-bit process can address.
 *
 * Opening takes time in proportion to the input, whatever its names: a
 * section is found among those before it in constant expected time, since
 * names are hashed under a key drawn at random once a process, so that no
 * file can be made whose names crowd into one bucket of the index, as names
 * can against any fixed hash. Should they crowd in all the same, the
 * bucket's further sections go into a balanced tree, where each costs a
 * number of name comparisons logarithmic in the sections: so n sections
 * cost O(n) expected and O(n log n) at worst, and a seek, as iniObjectSeek
 * and iniObjectMeasure make one, O(1) expected and O(log n) at worst. A seek
 * allocates nothing, and every step of a cursor takes constant time. A section in the tree takes 20 to 40 bytes more than
 * the 16 above (60 for a moment while the tree grows), which the key leaves
 * to chance: about once in two billion buckets.
 */
#define INI_COUNT_MAX ((size_t)16777216) /* 16 Mi */

/*
 * A file or descriptor is read in pieces of this many bytes, through one
 * buffer that opening reuses and then frees: a handle keeps the names, not
 * the text. UTF-16 input, a file's or a text's, is turned into UTF-8 in
 * pieces of this many bytes too, through one more buffer of 1.5 times as
 * many, so that no text is ever held whole in UTF-8. A file is never
 * mapped: one that another process truncates or rewrites while it is read
 * cannot crash the caller, and nothing done to it after the open changes
 * what the handle gives.
 */
#define INI_READ_SIZE ((size_t)65536)

/*
 * What went wrong, for a caller to act on or word in its own way. On INI_OK
 * every field is zero. The status tells the kind of fault; the fields say
 * more:
 *   line     the offending line, from 1; 0 when no line is at fault (a read
 *            error, the limit of size or of count, running out of memory)
 *   osError  the errno of the system call that failed, for INI_ERROR_READ
 *            (ENOENT, EACCES, EISDIR, EIO, EBADF, ...); 0 for every other
 *            status, where no system call failed
 *   reason   the reason alone, without the file's name or the line, such as
 *            "section line without ']'", or strerror(osError) for a read
 *            error; NUL-ended; every reason of this library fits
 *   message  the whole of it, "FILE:LINE: reason" or "FILE: reason", FILE
 *            being the path or the name given; NUL-ended; a FILE too long
 *            to fit is cut at its start (and marked "..."), never the line
 *            or the reason
 */
typedef struct IniError {
    int32_t line;
    int32_t osError;
    char reason[256];
    char message[512];
} IniError;

/*
 * Reads the INI file at path and, on INI_OK, stores a new handle in *ini.
 * On any other status *ini is set to NULL and, when error is not NULL, it
 * says what went wrong. The file is read once; the handle does not keep it
 * open. A regular file longer than INI_SIZE_MAX is refused before it is
 * read; any other file is read no further than that.
 */
IniStatus iniFileOpen(const char *path, IniHandle *ini, IniError *error) DIRERIZI_NOEXCEPT;

/*
 * As iniFileOpen, from the open descriptor fd (a pipe or standard input, for
 * example), read from where it stands to its end. The descriptor is left
 * open. name stands for the file in messages.
 */
IniStatus iniFileOpenFd(int fd, const char *name, IniHandle *ini,
                        IniError *error) DIRERIZI_NOEXCEPT;

/*
 * As iniFileOpen, from the length bytes at text, which the handle does not
 * keep: the caller may free them once the call returns. name stands for the
 * file in messages.
 */
IniStatus iniFileOpenText(const char *text, size_t length, const char *name,
                          IniHandle *ini, IniError *error) DIRERIZI_NOEXCEPT;

/*
 * The version of this library as loaded, "MAJOR.MINOR.PATCH": the
 * DIRERIZI_VERSION_STRING of the build it came from (version.h), which may
 * be newer than the headers a caller was built with. Never NULL; static.
 */
const char *iniLibraryVersion(void) DIRERIZI_NOEXCEPT;

/*
 * Options of an open, for iniFileOpenWith and its two siblings: flags, or'd
 * together. No flag, or a NULL options pointer, reads the default format
 * above exactly as iniFileOpen, iniFileOpenFd and iniFileOpenText do, at
 * the same cost; a flag this library does not know fails the open with
 * INI_ERROR_OPTIONS.
 *
 * INI_KEEP_VALUES     keeps each entry's value for iniPropertyValue and
 *                     iniValueLookup. A value is the text after the
 *                     separator with surrounding blanks trimmed; in the
 *                     default format the separator is the first '=', and a
 *                     ';' or '#' after it is part of the value (no comment
 *                     is taken off a value). Without it the handle holds
 *                     names only. Values of UTF-16 input are given in UTF-8,
 *                     as names are; INI_SIZE_MAX and INI_COUNT_MAX hold as
 *                     they do for names, and a value's bytes are bounded by
 *                     the input's. The handle then holds each value's bytes
 *                     and 4 bytes more an entry beside what is said at
 *                     INI_COUNT_MAX. A line that goes on over pieces
 *                     of the input, and a python value that goes on over
 *                     lines, are gathered where their record is kept, so
 *                     that a value of any length is held once.
 * INI_DIALECT_PYTHON  reads the file as Python's configparser reads it with
 *                     strict=False, interpolation=None and optionxform=str,
 *                     and a default section that no file names, line by
 *                     line in this order:
 *                     - a line whose first non-blank byte is ';' or '#' is
 *                       a comment, and neither adds to a value nor ends it;
 *                     - a line of blanks only adds an empty line to the
 *                       value of the entry being read, if it has one;
 *                     - a line indented deeper than the last line that was
 *                       none of these, nor such a line itself, goes on with
 *                       the value of the entry being read (the last entry
 *                       since the last section line), its text trimmed and
 *                       joined with LF; the empty lines at a value's end
 *                       are dropped. Indentation counts leading blanks. A
 *                       deeper line after an entry with no value (below)
 *                       is a fault of its own, where configparser fails;
 *                     - '[', a name of one byte or more and the line's
 *                       last ']' (after trimming) is a section line, its
 *                       name kept as written, blanks and all, and anything
 *                       after that ']' ignored; [DEFAULT] is a section like
 *                       any other, and a section that appears again
 *                       continues the first;
 *                     - any other line before the first section line is a
 *                       fault ("entry before the first section line");
 *                     - else an entry: its name is the text before the
 *                       first '=' or ':', whichever comes first, trimmed,
 *                       and may not be empty; its value the rest, trimmed;
 *                       a line with neither is a fault.
 *                     Blanks are the ASCII bytes that Python strips: space,
 *                     tab, VT, FF and 0x1C to 0x1F. Python also strips
 *                     non-ASCII white space (U+00A0, U+2028, ...), which is
 *                     text here: the one way the dialect departs from
 *                     configparser. The rules of every dialect still hold:
 *                     NUL, a CR not followed by LF, INI_NAME_MAX, the limits,
 *                     UTF-16 by its mark, a UTF-8 mark skipped.
 * INI_DIALECT_GIT     reads the file as git 2.39's "git config -f FILE
 *                     --list" does (git's own config files, ~/.gitconfig
 *                     and a repository's .git/config), byte by byte:
 *                     - blanks are space and tab; a ';' or '#' where a
 *                       line's next part could begin begins a comment;
 *                     - "[name]" and "[name "subsection"]" are section
 *                       lines; the name is of ASCII letters, digits, '-'
 *                       and '.' and not empty, any blanks may come before
 *                       the quote, and none after it; in the subsection
 *                       "\c" is c, for any c; its name as git hands it out,
 *                       and as the walk and every lookup give it: the
 *                       name lowercased, then '.' and the subsection as
 *                       written ("[Remote "Origin"]" is remote.Origin, as
 *                       is the older "[remote.Origin]" remote.origin);
 *                     - an entry is a name of ASCII letters, digits and
 *                       '-', beginning with a letter, lowercased, then
 *                       blanks and '=' and its value, or the line's end: a
 *                       name alone is an entry with no value (git's
 *                       implicit true), whatever INI_BARE_NAMES says; one
 *                       line may hold a section line and, after its ']',
 *                       an entry;
 *                     - a value is read as git reads it: quotes ('"')
 *                       taken off; the escapes \n, \t, \b, \\ and \"
 *                       decoded; a ';' or '#' outside quotes begins a
 *                       comment; a '\' at the line's end (even inside
 *                       quotes) joins the next line, whose text goes on
 *                       with the value; outside quotes each blank between
 *                       two parts of the value is a space, those at its
 *                       ends dropped; inside them blanks are kept as they
 *                       are;
 *                     - faults, where git refuses the file: any other
 *                       byte where a section, an entry or a comment
 *                       begins, a bad section line, an entry name of
 *                       another byte or not followed by '=' or the
 *                       line's end (a comment after a name alone
 *                       included), an escape git does not know, a quote
 *                       not closed at the line's end; each at its line.
 *                     A section, its name up to the first '.', and an
 *                     entry match whatever their ASCII case in
 *                     iniObjectSeek, iniObjectMeasure and iniValueLookup,
 *                     a subsection (the rest) with its case, as git
 *                     matches "git config --get section.subsection.name":
 *                     with or without INI_IGNORE_CASE, which changes
 *                     nothing here. Entries before the first section line
 *                     are in the section named "". include.path and
 *                     includeIf.*.path are entries like any other: no file
 *                     they name is read (git config -f does not follow
 *                     them either); a caller that wants includes opens
 *                     the files named. The rules of every dialect still
 *                     hold, and where git reads otherwise this dialect
 *                     keeps to them on purpose:
 *                     - NUL is refused (git cuts the value there), and a
 *                       CR not followed by LF (git takes it for a blank),
 *                       so that no dialect reads such a file;
 *                     - a name longer than INI_NAME_MAX, and the limits,
 *                       as in every dialect (git has none);
 *                     - UTF-16 by its mark (git reads bytes), the UTF-8
 *                       mark skipped, as git skips it;
 *                     - a section line that ends, unclosed, at the
 *                       file's end or right after its subsection's quote
 *                       is refused at its own line, where git names the
 *                       line after it;
 *                     - a line holds one section line at most ("[a][b]"
 *                       is refused, which git reads as two), so that a
 *                       line's section is one record;
 *                     - sections are kept when they have no entries, as
 *                       in every dialect (git lists entries only).
 *                     With INI_SKIP_BAD_LINES a refused line is skipped
 *                     from its fault on (a section line before it on the
 *                     line stays); a fault in a line joined to a value
 *                     ends the value before that line.
 * INI_BARE_NAMES      a line that is no section, comment or entry with a
 *                     separator is an entry with no value (git's booleans,
 *                     configparser's allow_no_value=True), its name the
 *                     line trimmed. In the default format a line that
 *                     begins with '[' is still a section line, with its
 *                     faults; in the python dialect "[]" or "[abc" is a
 *                     bare name, as configparser reads it.
 * INI_IGNORE_CASE     section and entry names match whatever their ASCII
 *                     case, in iniObjectSeek, iniObjectMeasure and
 *                     iniValueLookup, and sections that differ only in case
 *                     are one section. Names are handed out as first written.
 *                     Entries are not merged: each keeps its own name.
 * INI_SKIP_BAD_LINES  a line that breaks the format (of the dialect read) is
 *                     skipped and the open goes on; each one is told to
 *                     options->skipped, in file order, with the reason
 *                     IniError would have had. A NUL byte, a fault
 *                     of the encoding and the limits still end the open.
 *                     A skipped section line leaves the entries after it
 *                     in the section before it. In the python dialect a
 *                     skipped line sets the indentation as configparser's
 *                     bad lines do, and keeps the entry being read, but
 *                     for an entry with an empty name, which ends it (as
 *                     configparser's does), a section line whose name is
 *                     too long, which ends it as any section line does,
 *                     and an entry whose name is too long, whose deeper
 *                     lines are skipped with it. A line
 *                     skipped for a stray CR is skipped before any of that,
 *                     and changes nothing.
 * INI_NOTES           options points to the options member of an
 *                     IniNotedOptions (below), whose note is told of each
 *                     line that the default format reads as an entry of its
 *                     own where a file written for values over lines means
 *                     it to go on with the value before it. Such a line is
 *                     read as ever; the note only tells it. It is an entry
 *                     line (a bare name too, with INI_BARE_NAMES) after an
 *                     entry line, with only blank, comment or skipped lines
 *                     between, where either
 *                     - the entry before ends in '\' (its line's last
 *                       non-blank byte), as systemd's lines go on; or
 *                     - it is indented deeper than the entry before, and
 *                       either that entry's value is empty ("deps =") or
 *                       the line is a bare name (one that, without
 *                       INI_BARE_NAMES, is refused with the hint of
 *                       INI_DIALECT_PYTHON above).
 *                     The python dialect reads such lines as it reads any,
 *                     and tells nothing. A library that predates this flag
 *                     refuses it with INI_ERROR_OPTIONS, so that it never
 *                     reads a longer structure as an IniOptions; and an open
 *                     without it costs what it cost before.
 *
 * Every open reads by the same rules, in time in proportion to the input;
 * one with names only holds at most a name of any line, whatever its
 * flags. Keeping values, an open takes 1.5 to 1.6 times as long as a
 * names-only open of a file of short entries, most of it the first touch
 * of the values' memory, and the python dialect about an eighth more than
 * the default. One without a flag reads as the three opens above, at their
 * cost. Faults come in the order above: the
 * options first (INI_ERROR_OPTIONS, line 0, osError 0, the reason naming
 * the unknown bits, or the two dialects' bits: INI_DIALECT_PYTHON and
 * INI_DIALECT_GIT do not go together), then the open of the file, then what reading finds,
 * the first in file order.
 */
#define INI_KEEP_VALUES 0x01u
#define INI_DIALECT_PYTHON 0x02u
#define INI_BARE_NAMES 0x04u
#define INI_IGNORE_CASE 0x08u
#define INI_SKIP_BAD_LINES 0x10u
#define INI_DIALECT_GIT 0x20u
#define INI_NOTES 0x40u

/*
 * Told of each line that INI_SKIP_BAD_LINES skipped: its number, from 1, and
 * the reason, as IniError's. Called during the open, before it returns; it
 * must not call the library on the handle being opened, nor throw. Lines
 * told before a fault that still ends the open stay told.
 */
typedef void (*IniSkippedLine)(void *context, int32_t line, const char *reason);

typedef struct IniOptions {
    uint32_t flags;         /* INI_KEEP_VALUES | INI_DIALECT_PYTHON | ... */
    IniSkippedLine skipped; /* with INI_SKIP_BAD_LINES, or NULL */
    void *context;          /* handed to skipped as it is */
} IniOptions;

/*
 * Told, with INI_NOTES, of each line that reads as an entry but seems meant
 * to go on with the value before it: its number, from 1, and what it seems,
 * such as "entry after an entry that ends in '\', as the value's next line
 * would be". Called during the open, in file order, as IniSkippedLine is,
 * under its rules; each such line is told once.
 */
typedef void (*IniNote)(void *context, int32_t line, const char *note);

/*
 * The options of an open with INI_NOTES in options.flags: the open is
 * handed &noted.options, and reads the rest of the structure through it.
 */
typedef struct IniNotedOptions {
    IniOptions options;
    IniNote note;      /* or NULL, to tell nothing, at no cost */
    void *noteContext; /* handed to note as it is */
} IniNotedOptions;

/*
 * As iniFileOpen, iniFileOpenFd and iniFileOpenText, read with options
 * (NULL for none).
 */
IniStatus iniFileOpenWith(const char *path, const IniOptions *options, IniHandle *ini,
                          IniError *error) DIRERIZI_NOEXCEPT;
IniStatus iniFileOpenFdWith(int fd, const char *name, const IniOptions *options,
                            IniHandle *ini, IniError *error) DIRERIZI_NOEXCEPT;
IniStatus iniFileOpenTextWith(const char *text, size_t length, const char *name,
                              const IniOptions *options, IniHandle *ini,
                              IniError *error) DIRERIZI_NOEXCEPT;

/*
 * What the value calls give besides a size: an entry with no value (a bare
 * name, INI_BARE_NAMES), no entry (past the cursor's end, or no such section
 * or name), or a handle opened without INI_KEEP_VALUES.
 */
#define INI_VALUE_NONE 0
#define INI_VALUE_MISSING (-1)
#define INI_VALUE_NOT_KEPT (-2)

/*
 * Copies the value of the entry under the property cursor into value, which
 * holds valueSize bytes: as much of the value as fits before a NUL, which is
 * always written, so that value holds a NUL-ended text whenever valueSize is
 * 1 or more; a value cut short keeps its first valueSize - 1 bytes. Nothing
 * is written past value[valueSize - 1], and nothing at all when valueSize
 * is 0 or less (value may then be NULL). Returns the bytes the whole value
 * needs, its NUL included: 1 or more, so that a result above valueSize tells
 * a cut value, and a second call with that size gets it whole. Otherwise
 * INI_VALUE_NONE, INI_VALUE_MISSING or INI_VALUE_NOT_KEPT, with an empty
 * text written when valueSize is 1 or more. Moves no cursor. A value of a
 * file within INI_SIZE_MAX always needs less than INT32_MAX bytes.
 */
int32_t iniPropertyValue(IniHandle ini, char *value, int32_t valueSize) DIRERIZI_NOEXCEPT;

/*
 * As iniPropertyValue, for the entry called propertyName in the section
 * called objectName, matched as iniObjectSeek matches (and, under
 * INI_IGNORE_CASE, entry names whatever their ASCII case too). When the
 * name repeats within the section, the last in file order is the one given,
 * as configparser and git give it; the property cursor, which walks every
 * entry in file order, reaches each of them with iniPropertyValue. Moves
 * neither the current object nor any cursor, and allocates nothing; it
 * takes time in proportion to the section's entries.
 */
int32_t iniValueLookup(IniHandle ini, const char *objectName, const char *propertyName,
                       char *value, int32_t valueSize) DIRERIZI_NOEXCEPT;

/*
 * As iniPropertyValue, for the part of the value that begins offset bytes
 * into it, so that a value of any length is read in pieces of the caller's
 * size, with no buffer as long as the value: as much of the value from
 * offset on as fits before a NUL, which is always written when valueSize
 * is 1 or more. An offset at or past the value's end, or below 0, gives an
 * empty text. Returns what iniPropertyValue returns, whatever the offset:
 * the bytes the whole value needs, its NUL included, or INI_VALUE_NONE,
 * INI_VALUE_MISSING or INI_VALUE_NOT_KEPT. A value of needed bytes is read
 * whole by calls at offsets 0, valueSize - 1, 2 * (valueSize - 1), ... up
 * to needed - 1. Moves no cursor, allocates nothing, and takes time in
 * proportion to the bytes it writes. iniPropertyValue(ini, value,
 * valueSize) is iniPropertyValuePart(ini, 0, value, valueSize).
 */
int32_t iniPropertyValuePart(IniHandle ini, int32_t offset, char *value,
                             int32_t valueSize) DIRERIZI_NOEXCEPT;

/* Releases a handle. NULL is allowed and does nothing. */
void iniFileClose(IniHandle ini) DIRERIZI_NOEXCEPT;

/*
 * The section walk, in file order, with a cursor of its own: it does not
 * change the current object that iniObjectSeek sets. iniObjectEOL returns 1
 * past the last section and 0 otherwise; iniObject writes the name of the
 * section under the cursor (INI_NAME_MAX + 1 bytes at most, with its NUL).
 * The same NUL-ended buffer contract holds for iniProperty.
 *
 * Results of the operations in ini_library.h, in this library:
 * iniObjectSeek returns 1 when the section exists and 0 when it does not;
 * iniPropertyFirst and iniPropertyNext return 1 when an entry is then under
 * the cursor and 0 past the end; iniProperty returns 1 when it wrote an
 * entry's name and 0 past the end, where it writes an empty name. iniObject
 * and iniObjectFirst/Next work the same way over sections.
 */
int32_t iniObjectFirst(IniHandle ini) DIRERIZI_NOEXCEPT;
int32_t iniObjectEOL(IniHandle ini) DIRERIZI_NOEXCEPT;
int32_t iniObject(IniHandle ini, char *name) DIRERIZI_NOEXCEPT;
int32_t iniObjectNext(IniHandle ini) DIRERIZI_NOEXCEPT;

/*
 * The bytes that the whole entry list of section objectName needs: each
 * entry name's length plus one, summed; 0 for a section that is missing or
 * has no entries. It moves neither the current object nor any cursor. A
 * list begun at position P always fits, whole, in a buffer of
 * P + iniObjectMeasure(...) + 1 bytes, the one byte being the listing's
 * spare byte.
 */
int64_t iniObjectMeasure(IniHandle ini, const char *objectName) DIRERIZI_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif
