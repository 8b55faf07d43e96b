// list-entries: lists the entries of one section of an INI file the way the
// installer does, or the names of its sections.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include <direrizi/direrizi.h>
#include <direrizi/ini_file.h>
#include "list_buffer.h"
#include "options.h"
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

// A name on a line of stdout: escaped unless plain, when escaping is on, so
// that nothing from the file can drive a terminal.
void printName(std::string_view name, bool escape)
{
    if (escape && !isPlainName(name)) {
        const std::string shown = shellEscapeAlways(name);
        std::fwrite(shown.data(), 1, shown.size(), stdout);
    } else {
        std::fwrite(name.data(), 1, name.size(), stdout);
    }
    std::fputc('\n', stdout);
}

// One line per NUL-ended item, and what follows the last NUL as a last line.
void printText(const char *list, std::size_t length, bool escape)
{
    std::size_t from = 0;
    for (std::size_t i = 0; i < length; ++i)
        if (list[i] == '\0') {
            printName(std::string_view(list + from, i - from), escape);
            from = i + 1;
        }
    if (from < length)
        printName(std::string_view(list + from, length - from), escape);
}

// The note on a cut list: how much is missing, and the --size that would
// hold it all, if any size can from this start.
void noteCut(const Options &options, std::size_t length, int64_t needed)
{
    std::fprintf(stderr,
                 "list-entries: the list was cut: %zu of the %lld bytes that section %s "
                 "needs; ",
                 length, static_cast<long long>(needed),
                 shellEscapeAlways(options.section).c_str());
    const int64_t fits = options.start + needed + 1;
    if (fits <= kMaxSize)
        std::fprintf(stderr, "--size %lld would hold it all\n", static_cast<long long>(fits));
    else
        std::fprintf(stderr, "no --size holds it all from --start %ld\n",
                     static_cast<long>(options.start));
}

int listSection(IniHandle ini, const Options &options, bool escape)
{
    const ListBuffer buffer(options.size);
    if (buffer.data() == nullptr) {
        std::fprintf(stderr, "list-entries: no room for a buffer of %ld bytes: %s\n",
                     static_cast<long>(options.size), std::strerror(errno));
        return kFailed;
    }
    int32_t position = options.start;
    const int32_t end = _direrizi_GetEntries(ini, options.section.c_str(), buffer.data(),
                                             options.size, &position);
    // Only what the list wrote is read, so no other page is ever committed.
    const char *list = buffer.data() + options.start;
    const auto length = static_cast<std::size_t>(end - options.start);
    if (options.raw)
        std::fwrite(list, 1, length, stdout);
    else
        printText(list, length, escape);

    const int64_t needed = iniObjectMeasure(ini, options.section.c_str());
    std::fflush(stdout); // the note follows the list it is about
    if (static_cast<int64_t>(length) < needed)
        noteCut(options, length, needed);
    return 0;
}

void printSections(IniHandle ini, bool escape)
{
    char name[INI_NAME_MAX + 1];
    for (iniObjectFirst(ini); iniObjectEOL(ini) != 1; iniObjectNext(ini)) {
        iniObject(ini, name);
        printName(name, escape);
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

// Names the missing section and, since a wrong case is the likely slip, the
// first few sections that match it but for ASCII case, and how many more.
void noteMissing(IniHandle ini, const std::string &section, const std::string &fileName)
{
    std::string note = "list-entries: " + fileName + " has no section " +
                       shellEscapeAlways(section);
    const char *joiner = "; sections that differ only in case: ";
    long variants = 0;
    char name[INI_NAME_MAX + 1];
    for (iniObjectFirst(ini); iniObjectEOL(ini) != 1; iniObjectNext(ini)) {
        iniObject(ini, name);
        if (!equalIgnoringAsciiCase(name, section.c_str()))
            continue;
        if (++variants <= kCaseVariantsNamed) {
            note += joiner + shellEscapeAlways(name);
            joiner = ", ";
        }
    }
    if (variants > kCaseVariantsNamed)
        note += " and " + std::to_string(variants - kCaseVariantsNamed) + " more";
    std::fprintf(stderr, "%s\n", note.c_str());
}

// Opens FILE itself, so that standard input and a path are read alike, and
// words its messages from the layer's line and reason: the layer's own
// message has a fixed size, in which a long path would give way.
IniHandle openIni(const Options &options, const std::string &fileName)
{
    const bool fromStdin = options.file == kStandardInput;
    const int fd = fromStdin ? 0 : open(options.file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "list-entries: %s: %s\n", fileName.c_str(), std::strerror(errno));
        return nullptr;
    }
    IniHandle ini = nullptr;
    IniError error;
    const IniStatus opened = iniFileOpenFd(fd, fileName.c_str(), &ini, &error);
    if (!fromStdin)
        (void)close(fd); // read only: all it held has been read
    if (opened == INI_OK)
        return ini;
    if (error.line > 0)
        std::fprintf(stderr, "list-entries: %s:%ld: %s\n", fileName.c_str(),
                     static_cast<long>(error.line), error.reason);
    else
        std::fprintf(stderr, "list-entries: %s: %s\n", fileName.c_str(), error.reason);
    return nullptr;
}

// What is written to stdout must have got there: a failed write is an error.
int flushed(int status)
{
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        std::perror("list-entries: writing the output");
        return kFailed;
    }
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    Options options;
    std::string reason;
    if (!parseOptions(argc, argv, options, reason)) {
        if (!reason.empty())
            std::fprintf(stderr, "list-entries: %s\n", reason.c_str());
        std::fputs("Try 'list-entries --help' for more information.\n", stderr);
        return kUsageError;
    }
    if (options.mode == Options::Mode::Help) {
        std::fputs(helpText().c_str(), stdout);
        return flushed(0);
    }
    if (options.mode == Options::Mode::Version) {
        std::puts("list-entries (direrizi) " DIRERIZI_VERSION_STRING);
        return flushed(0);
    }

    const std::string fileName = options.file == kStandardInput
                                     ? kStandardInputName
                                     : shellEscapeAlways(options.file);
    IniHandle ini = openIni(options, fileName);
    if (ini == nullptr)
        return kFailed;
    const bool escape = options.names == Options::Names::Escape ||
                        (options.names == Options::Names::Auto && isatty(1) == 1);
    int status = 0;
    if (options.mode == Options::Mode::Sections) {
        printSections(ini, escape);
    } else if (iniObjectSeek(ini, options.section.c_str()) == 0) {
        noteMissing(ini, options.section, fileName);
        status = kNoSuchSection;
    } else {
        status = listSection(ini, options, escape);
    }
    iniFileClose(ini);
    return flushed(status);
}
