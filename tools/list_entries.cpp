// SPDX-License-Identifier: MIT
// list-entries: lists the entries of one section of an INI file the way the
// installer does, or the names of its sections.
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include <direrizi/direrizi.h>
#include <direrizi/ini_file.h>
#include "list_buffer.h"
#include "options.h"
#include "output.h"
#include "shell_quote.h"

using namespace direrizi;

namespace {

// Exit statuses, as --help tells them.
constexpr int kFailed = 1;
constexpr int kUsageError = 2;
constexpr int kNoSuchSection = 3;

// The most sections that differ only in case that the note of a missing
// section names; past them it counts the rest.
constexpr long kCaseVariantsNamed = 5;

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

// A name on a line of stdout: quoted as ls quotes a file name when escaping
// is on, so that nothing from the file can drive a terminal.
void printName(Output &out, std::string_view name, bool escape)
{
    if (escape)
        out.write(shellQuote(name, Quoting::IfNeeded));
    else
        out.write(name);
    out.write("\n");
}

// One line per NUL-ended item, and what follows the last NUL as a last line.
void printText(Output &out, const char *list, std::size_t length, bool escape)
{
    std::size_t from = 0;
    for (std::size_t i = 0; i < length; ++i)
        if (list[i] == '\0') {
            printName(out, std::string_view(list + from, i - from), escape);
            from = i + 1;
        }
    if (from < length)
        printName(out, std::string_view(list + from, length - from), escape);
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

int listSection(Streams &streams, IniHandle ini, const Options &options, bool escape)
{
    const ListBuffer buffer(options.size);
    if (buffer.data() == nullptr) {
        streams.note("no room for a buffer of " + std::to_string(options.size) +
                     " bytes: " + std::strerror(errno));
        return kFailed;
    }
    int32_t position = options.start;
    const int32_t end = _direrizi_GetEntries(ini, options.section.c_str(), buffer.data(),
                                             options.size, &position);
    // Only what the list wrote is read, so no other page is ever committed.
    const char *list = buffer.data() + options.start;
    const auto length = static_cast<std::size_t>(end - options.start);
    if (options.raw)
        streams.out.write(std::string_view(list, length));
    else
        printText(streams.out, list, length, escape);

    const int64_t needed = iniObjectMeasure(ini, options.section.c_str());
    // The note follows the list it is about, and only a list that got out:
    // after a failed write its count would be of bytes that nobody got, and
    // the write error is what is told.
    if (streams.out.flush() == 0 && static_cast<int64_t>(length) < needed)
        noteCut(streams, options, length, needed);
    return 0;
}

void printSections(Output &out, IniHandle ini, bool escape)
{
    char name[INI_NAME_MAX + 1];
    for (iniObjectFirst(ini); iniObjectEOL(ini) != 1; iniObjectNext(ini)) {
        iniObject(ini, name);
        printName(out, name, escape);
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

// Names the missing section and, since a wrong case is the likely slip, the
// first few sections that match it but for ASCII case, and how many more.
void noteMissing(Streams &streams, IniHandle ini, const Options &options)
{
    std::string note = fileName(options, Quoting::Always) + " has no section " +
                       shellQuote(options.section, Quoting::Always);
    const char *joiner = "; sections that differ only in case: ";
    long variants = 0;
    char name[INI_NAME_MAX + 1];
    for (iniObjectFirst(ini); iniObjectEOL(ini) != 1; iniObjectNext(ini)) {
        iniObject(ini, name);
        if (!equalIgnoringAsciiCase(name, options.section.c_str()))
            continue;
        if (++variants <= kCaseVariantsNamed) {
            note += joiner + shellQuote(name, Quoting::Always);
            joiner = ", ";
        }
    }
    if (variants > kCaseVariantsNamed)
        note += " and " + std::to_string(variants - kCaseVariantsNamed) + " more";
    streams.note(note);
}

// Opens FILE itself, so that standard input and a path are read alike, and
// words its messages from the layer's line and reason: the layer's own
// message has a fixed size, in which a long path would give way.
IniHandle openIni(Streams &streams, const Options &options)
{
    const bool fromStdin = options.file == kStandardInput;
    const int fd = fromStdin ? 0 : open(options.file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        streams.note(fileName(options, Quoting::IfNeededBeforeColon) + ": " +
                     std::strerror(errno));
        return nullptr;
    }
    IniHandle ini = nullptr;
    IniError error;
    const char *name = fromStdin ? kStandardInputName : options.file.c_str();
    const IniStatus opened = iniFileOpenFd(fd, name, &ini, &error);
    if (!fromStdin)
        (void)close(fd); // read only: all it held has been read
    if (opened == INI_OK)
        return ini;
    std::string message = fileName(options, Quoting::IfNeededBeforeColon);
    if (error.line > 0)
        message += ":" + std::to_string(error.line);
    streams.note(message + ": " + error.reason);
    return nullptr;
}

// The run's status once stdout is closed: what was written to it must have
// got there, and a message that could not be told fails the run too.
int finish(Streams &streams, int status)
{
    if (const int error = streams.out.close(); error != 0) {
        streams.note(std::string("write error: ") + std::strerror(error));
        status = kFailed;
    }
    // getopt_long writes its messages through stdio.
    if (streams.messageLost || std::ferror(stderr) != 0)
        status = kFailed;
    return status;
}

int run(Streams &streams, int argc, char **argv)
{
    Options options;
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

    IniHandle ini = openIni(streams, options);
    if (ini == nullptr)
        return kFailed;
    const bool escape = options.names == Options::Names::Escape ||
                        (options.names == Options::Names::Auto && isatty(1) == 1);
    int status = 0;
    if (options.mode == Options::Mode::Sections) {
        printSections(streams.out, ini, escape);
    } else if (iniObjectSeek(ini, options.section.c_str()) == 0) {
        noteMissing(streams, ini, options);
        status = kNoSuchSection;
    } else {
        status = listSection(streams, ini, options, escape);
    }
    iniFileClose(ini);
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    // Names are shown as the user's locale can print them, as ls shows them.
    (void)std::setlocale(LC_ALL, "");
    Streams streams;
    const int status = run(streams, argc, argv);
    return finish(streams, status);
}
