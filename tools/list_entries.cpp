// SPDX-License-Identifier: MIT
// list-entries: lists the entries of one section of an INI file the way the
// installer does, the names of its sections, or values.
#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <direrizi/direrizi.h>
#include <direrizi/ini_file.h>
#include "exit_statuses.h"
#include "layer_words.h"
#include "list_buffer.h"
#include "options.h"
#include "output.h"
#include "reasons.h"
#include "report.h"
#include "shell_quote.h"

using namespace direrizi;

namespace {

// The most sections (or entries) that differ only in case that the note of
// a missing one names; past them it counts the rest.
constexpr std::size_t kCaseVariantsNamed = 5;

// What a run writes, and whether a message on stderr was lost: then the
// run is not what it says, and it fails.
struct Streams {
    Output out{1};
    bool messageLost = false;

    void note(std::string_view text)
    {
        if (!say(text))
            messageLost = true;
    }
};

// How items reach stdout: escaped or as they are, and what ends each.
struct Shape {
    bool escape;
    std::string_view end;   // "\n", or a NUL with -z
    std::string_view split; // between a section and its entry in --list: a tab, or "\n" with -z
};

// Values come from the handle in pieces of this many bytes with a NUL, so
// that one of any length costs the command no more than a piece, and its
// quoted form a few times that.
constexpr std::size_t kValuePiece = 65536;

// A name or a value as shape says: quoted as ls quotes a file name when
// escaping is on, so that nothing from the file can drive a terminal.
void printPart(Output &out, std::string_view text, const Shape &shape)
{
    if (shape.escape)
        out.write(shellQuote(text, Quoting::IfNeeded));
    else
        out.write(text);
}

void printName(Output &out, std::string_view name, const Shape &shape)
{
    printPart(out, name, shape);
    out.write(shape.end);
}

// One item per NUL-ended name, and what follows the last NUL as a last one.
void printText(Output &out, const char *list, std::size_t length, const Shape &shape)
{
    std::size_t from = 0;
    for (std::size_t i = 0; i < length; ++i)
        if (list[i] == '\0') {
            printName(out, std::string_view(list + from, i - from), shape);
            from = i + 1;
        }
    if (from < length)
        printName(out, std::string_view(list + from, length - from), shape);
}

// The note on a cut list: how much is missing, and the --size that would
// hold it all, if any size can from this start.
void noteCut(Streams &streams, const Options &options, std::size_t length, int64_t needed)
{
    std::string note = "the list was cut: " + std::to_string(length) + " of the " +
                       std::to_string(needed) + " bytes that section " +
                       shellQuote(options.section, Quoting::Always) + " needs; ";
    const int64_t fits = options.start + needed + 1;
    if (fits <= kMaxSize)
        note += "--size " + std::to_string(fits) + " would hold it all";
    else
        note += "no --size holds it all from --start " + std::to_string(options.start);
    streams.note(note);
}

int listSection(Streams &streams, IniHandle ini, const Options &options, const Shape &shape)
{
    // Measured first, so that a buffer of no given size holds it all.
    const int64_t needed = iniObjectMeasure(ini, options.section.c_str());
    const int32_t size = options.size.value_or(
        static_cast<int32_t>(std::min<int64_t>(options.start + needed + 1, kMaxSize)));
    const ListBuffer buffer(size);
    if (buffer.data() == nullptr) {
        streams.note("no room for a buffer of " + std::to_string(size) +
                     " bytes: " + std::strerror(errno));
        return kFailed;
    }
    int32_t position = options.start;
    const int32_t end = _direrizi_GetEntries(ini, options.section.c_str(), buffer.data(), size,
                                             &position);
    // Only what the list wrote is read, so no other page is ever committed.
    const char *list = buffer.data() + options.start;
    const auto length = static_cast<std::size_t>(end - options.start);
    if (options.raw)
        streams.out.write(std::string_view(list, length));
    else
        printText(streams.out, list, length, shape);

    // The note follows the list it is about, and only a list that got out:
    // after a failed write its count would be of bytes that nobody got, and
    // the write error is what is told.
    if (streams.out.flush() == 0 && static_cast<int64_t>(length) < needed)
        noteCut(streams, options, length, needed);
    return 0;
}

void printSections(Output &out, IniHandle ini, const Shape &shape)
{
    char name[INI_NAME_MAX + 1];
    for (iniObjectFirst(ini); iniObjectEOL(ini) != 1; iniObjectNext(ini)) {
        iniObject(ini, name);
        printName(out, name, shape);
    }
}

// Writes the values of the handle from a buffer of one piece.
class ValueWriter {
public:
    ValueWriter(Output &out, IniHandle ini) : out_(out), ini_(ini), piece_(kValuePiece) {}

    // What iniPropertyValuePart gives for the entry under the property
    // cursor: the bytes of its value with a NUL, or 0 for none.
    int32_t needed() const { return iniPropertyValuePart(ini_, 0, nullptr, 0); }

    // The value of needed bytes, 1 or more, as printPart prints a text,
    // read a piece at a time: twice when quoted, since the form of the
    // quotes depends on all of it.
    void write(int32_t needed, const Shape &shape)
    {
        const auto length = static_cast<std::size_t>(needed - 1);
        if (!shape.escape) {
            eachPiece(length, [this](std::string_view piece) { out_.write(piece); });
            return;
        }
        PieceQuoter quoter(length, Quoting::IfNeeded);
        eachPiece(length, [&quoter](std::string_view piece) { quoter.scan(piece); });
        std::string quoted;
        quoter.start(quoted);
        eachPiece(length, [this, &quoter, &quoted](std::string_view piece) {
            quoter.quote(piece, quoted);
            out_.write(quoted);
            quoted.clear();
        });
        quoter.end(quoted);
        out_.write(quoted);
    }

private:
    template <class Use> void eachPiece(std::size_t length, Use use)
    {
        const std::size_t room = piece_.size() - 1;
        for (std::size_t at = 0; at < length; at += room) {
            (void)iniPropertyValuePart(ini_, static_cast<int32_t>(at), piece_.data(),
                                       static_cast<int32_t>(piece_.size()));
            use(std::string_view(piece_.data(), std::min(room, length - at)));
        }
    }

    Output &out_;
    IniHandle ini_;
    std::vector<char> piece_;
};

// NAME=VALUE, or NAME alone for a name with no value. Names hold no '=' in
// either dialect, so the first '=' splits them.
void printEntry(Output &out, IniHandle ini, ValueWriter &values, const Shape &shape)
{
    char name[INI_NAME_MAX + 1];
    iniProperty(ini, name);
    printPart(out, name, shape);
    if (const int32_t needed = values.needed(); needed > 0) {
        out.write("=");
        values.write(needed, shape);
    }
}

void printValues(Output &out, IniHandle ini, const Shape &shape)
{
    ValueWriter values(out, ini);
    for (iniPropertyFirst(ini); iniPropertyEOL(ini) != 1; iniPropertyNext(ini)) {
        printEntry(out, ini, values, shape);
        out.write(shape.end);
    }
}

// Every entry of every section: SECTION, the split, and the entry as
// printValues prints it. A section name holds no newline, so that with -z
// each item splits at its first.
void printEverything(Output &out, IniHandle ini, const Shape &shape)
{
    ValueWriter values(out, ini);
    char section[INI_NAME_MAX + 1];
    for (iniObjectFirst(ini); iniObjectEOL(ini) != 1; iniObjectNext(ini)) {
        iniObject(ini, section);
        (void)iniObjectSeek(ini, section); // a name of the walk: always there
        for (iniPropertyFirst(ini); iniPropertyEOL(ini) != 1; iniPropertyNext(ini)) {
            printPart(out, section, shape);
            out.write(shape.split);
            printEntry(out, ini, values, shape);
            out.write(shape.end);
        }
    }
}

bool equalIgnoringAsciiCase(const char *a, const char *b)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (lower(*a) != lower(*b))
            return false;
    return *a == *b;
}

// FILE as a message names it: standard input in words, a path quoted as
// where it stands needs it.
std::string fileName(const Options &options, Quoting quoting)
{
    return options.file == kStandardInput ? std::string(kStandardInputName)
                                          : shellQuote(options.file, quoting);
}

// A walk over the names of sections, or of the current section's entries.
struct Walk {
    int32_t (*first)(IniHandle);
    int32_t (*eol)(IniHandle);
    int32_t (*name)(IniHandle, char *);
    int32_t (*next)(IniHandle);
};
constexpr Walk kSections{iniObjectFirst, iniObjectEOL, iniObject, iniObjectNext};
constexpr Walk kEntries{iniPropertyFirst, iniPropertyEOL, iniProperty, iniPropertyNext};

// Since a wrong case is the likely slip, the first few names of the walk
// that match wanted but for ASCII case, each once, and how many more.
std::string caseVariants(IniHandle ini, const Walk &walk, const char *what,
                         const std::string &wanted)
{
    std::string text;
    std::string joiner = std::string("; ") + what + " that differ only in case: ";
    std::set<std::string> seen;
    char name[INI_NAME_MAX + 1];
    for (walk.first(ini); walk.eol(ini) != 1; walk.next(ini)) {
        walk.name(ini, name);
        if (!equalIgnoringAsciiCase(name, wanted.c_str()) || !seen.insert(name).second)
            continue;
        if (seen.size() <= kCaseVariantsNamed) {
            text += joiner + shellQuote(name, Quoting::Always);
            joiner = ", ";
        }
    }
    if (seen.size() > kCaseVariantsNamed)
        text += " and " + std::to_string(seen.size() - kCaseVariantsNamed) + " more";
    return text;
}

// Names the missing section and the sections that differ from it in case.
void noteMissing(Streams &streams, IniHandle ini, const Options &options)
{
    streams.note(fileName(options, Quoting::Always) + " has no section " +
                 shellQuote(options.section, Quoting::Always) +
                 caseVariants(ini, kSections, "sections", options.section));
}

// Names the entry missing from the current section, and the entries of the
// section that differ from it in case.
void noteMissingEntry(Streams &streams, IniHandle ini, const Options &options)
{
    streams.note(fileName(options, Quoting::Always) + " has no entry " +
                 shellQuote(options.name, Quoting::Always) + " in section " +
                 shellQuote(options.section, Quoting::Always) +
                 caseVariants(ini, kEntries, "entries", options.name));
}

// Whether an entry's name is the NAME of --get, as the open matches names:
// whatever its ASCII case under -i.
bool isWanted(const char *name, const Options &options)
{
    return (options.reading & INI_IGNORE_CASE) != 0
               ? equalIgnoringAsciiCase(name, options.name.c_str())
               : options.name == name;
}

// The value of NAME in the current section SECTION and its end, from the
// handle a piece at a time: of several, the last, or with --get-all each in
// file order; nothing for a name with no value, so that it differs from an
// empty value. Without one, the default, or the note of a missing entry.
int printValue(Streams &streams, IniHandle ini, const Options &options, const Shape &shape)
{
    char name[INI_NAME_MAX + 1];
    std::size_t count = 0;
    for (iniPropertyFirst(ini); iniPropertyEOL(ini) != 1; iniPropertyNext(ini)) {
        iniProperty(ini, name);
        if (isWanted(name, options))
            ++count;
    }
    if (count == 0) {
        if (options.defaultValue) {
            printName(streams.out, *options.defaultValue, shape);
            return 0;
        }
        noteMissingEntry(streams, ini, options);
        return kNoSuchEntry;
    }
    ValueWriter values(streams.out, ini);
    std::size_t seen = 0;
    for (iniPropertyFirst(ini); iniPropertyEOL(ini) != 1; iniPropertyNext(ini)) {
        iniProperty(ini, name);
        if (!isWanted(name, options))
            continue;
        ++seen;
        const int32_t needed = values.needed();
        if ((options.mode == Options::Mode::GetAll || seen == count) && needed > 0) {
            values.write(needed, shape);
            streams.out.write(shape.end);
        }
    }
    return 0;
}

// Where the skipped lines and the notes are told: FILE as it begins a
// message; whether a note has been, of which a file gets one warning; and
// whether memory ran out for a message, which the open's caller then tells.
struct SkipReport {
    Streams &streams;
    std::string file;
    bool warned = false;
    bool outOfMemory = false;
};

// Called by the layer, which takes no exception through it.
void noteSkipped(void *context, int32_t line, const char *reason) noexcept
{
    auto *report = static_cast<SkipReport *>(context);
    try {
        report->streams.note(located(report->file, line, "skipped: " + commandReason(reason)));
    } catch (...) { // out of memory: told once the open returns
        report->outOfMemory = true;
    }
}

// The first line of FILE that reads as an entry but seems to go on a
// value (INI_NOTES): one warning says what the rest are too.
void warnGoingOn(void *context, int32_t line, const char *note) noexcept
{
    auto *report = static_cast<SkipReport *>(context);
    if (report->warned)
        return;
    report->warned = true;
    try {
        report->streams.note(located(report->file, line, "warning: " + commandWarning(note)));
    } catch (...) { // out of memory: as noteSkipped
        report->outOfMemory = true;
    }
}

// Opens FILE itself, so that standard input and a path are read alike, and
// words its messages from the layer's line and reason: the layer's own
// message has a fixed size, in which a long path would give way. Values
// are kept only for the modes that print them, so that a listing costs
// what a names-only open costs.
IniHandle openIni(Streams &streams, const Options &options)
{
    const bool fromStdin = options.file == kStandardInput;
    const int fd = fromStdin ? 0 : open(options.file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int reason = errno;
        streams.note(located(fileName(options, Quoting::IfNeededBeforeColon), 0,
                             std::strerror(reason)));
        return nullptr;
    }
    IniHandle ini = nullptr;
    IniError error;
    const char *name = fromStdin ? kStandardInputName : options.file.c_str();
    SkipReport report{streams, fileName(options, Quoting::IfNeededBeforeColon)};
    IniNotedOptions open{{options.reading | INI_NOTES, noteSkipped, &report}, warnGoingOn, &report};
    if (options.mode == Options::Mode::Values || options.mode == Options::Mode::Get ||
        options.mode == Options::Mode::GetAll || options.mode == Options::Mode::Everything)
        open.options.flags |= INI_KEEP_VALUES;
    const IniStatus opened = iniFileOpenFdWith(fd, name, &open.options, &ini, &error);
    if (!fromStdin)
        (void)close(fd); // read only: all it held has been read
    if (report.outOfMemory) {
        iniFileClose(ini);
        throw std::bad_alloc();
    }
    if (opened == INI_OK)
        return ini;
    streams.note(located(fileName(options, Quoting::IfNeededBeforeColon), error.line,
                         commandReason(error.reason)));
    return nullptr;
}

// The run's status once stdout is closed: what was written to it must have
// got there, and a message that could not be told fails the run too.
int finish(Streams &streams, int status)
{
    if (const int error = streams.out.close(); error != 0) {
        try {
            streams.note(std::string("write error: ") + std::strerror(error));
        } catch (...) { // out of memory: the message is lost, and the status says it
        }
        status = kFailed;
    }
    // getopt_long writes its messages through stdio.
    if (streams.messageLost || std::ferror(stderr) != 0)
        status = kFailed;
    return status;
}

// An allocation that failed, told as the open tells one: of FILE once it
// is known. Should even the message find no memory, a fixed one is told;
// the status is a failure whether or not it gets out.
int outOfMemory(Streams &streams, const Options &options)
{
    try {
        streams.note(options.file.empty()
                         ? std::string(reasons::kOutOfMemory)
                         : located(fileName(options, Quoting::IfNeededBeforeColon), 0, reasons::kOutOfMemory));
    } catch (...) {
        (void)writeAll(2, "list-entries: out of memory\n");
    }
    return kFailed;
}

// The handle that a run opened, closed however the run ends.
struct Opened {
    IniHandle ini;
    ~Opened() { iniFileClose(ini); }
    Opened(const Opened &) = delete;
    Opened &operator=(const Opened &) = delete;
};

int run(Streams &streams, Options &options, int argc, char **argv)
{
    std::string reason;
    if (!parseOptions(argc, argv, options, reason)) {
        if (!reason.empty())
            streams.note(reason);
        if (writeAll(2, "Try 'list-entries --help' for more information.\n") != 0)
            streams.messageLost = true;
        return kUsageError;
    }
    if (options.mode == Options::Mode::Help) {
        streams.out.write(helpText());
        return 0;
    }
    if (options.mode == Options::Mode::Version) {
        streams.out.write(versionText());
        return 0;
    }

    const Opened opened{openIni(streams, options)};
    IniHandle ini = opened.ini;
    if (ini == nullptr)
        return kFailed;
    // A terminal gets names and values quoted whatever ends them, so that
    // nothing in FILE can drive it: items that end with NUL are for
    // programs, which read them through a pipe, as they are.
    const Shape shape{options.names == Options::Names::Escape ||
                          (options.names == Options::Names::Auto && isatty(1) == 1),
                      options.zero ? std::string_view("\0", 1) : std::string_view("\n"),
                      options.zero ? std::string_view("\n") : std::string_view("\t")};
    const bool lookup = options.mode == Options::Mode::Get || options.mode == Options::Mode::GetAll;
    if (options.mode == Options::Mode::Sections) {
        printSections(streams.out, ini, shape);
    } else if (options.mode == Options::Mode::Everything) {
        printEverything(streams.out, ini, shape);
    } else if (iniObjectSeek(ini, options.section.c_str()) == 0) {
        if (lookup && options.defaultValue) {
            printName(streams.out, *options.defaultValue, shape);
            return 0;
        }
        noteMissing(streams, ini, options);
        return kNoSuchSection;
    } else if (options.mode == Options::Mode::Values) {
        printValues(streams.out, ini, shape);
    } else if (lookup) {
        return printValue(streams, ini, options, shape);
    } else {
        return listSection(streams, ini, options, shape);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Names are shown as the user's locale can print them, as ls shows them.
    (void)std::setlocale(LC_ALL, "");
    Streams streams;
    Options options;
    int status = kFailed;
    // No allocation that fails ends the run but with its message: a string
    // past what one may hold is such a failure too.
    try {
        status = run(streams, options, argc, argv);
    } catch (const std::bad_alloc &) {
        status = outOfMemory(streams, options);
    } catch (const std::length_error &) {
        status = outOfMemory(streams, options);
    }
    return finish(streams, status);
}
