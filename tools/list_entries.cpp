// list-entries: lists the entries of one section of an INI file the way the
// installer does, or the names of its sections.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <direrizi/direrizi.h>
#include <direrizi/ini_file.h>
#include "list_buffer.h"
#include "options.h"

using namespace direrizi;

namespace {

// Exit statuses, as --help tells them.
constexpr int kFailed = 1;
constexpr int kUsageError = 2;
constexpr int kNoSuchSection = 3;

// One line per NUL-ended item, and what follows the last NUL as a last line.
void printText(const char *list, std::size_t length)
{
    std::size_t from = 0;
    for (std::size_t i = 0; i < length; ++i)
        if (list[i] == '\0') {
            std::fwrite(list + from, 1, i - from, stdout);
            std::fputc('\n', stdout);
            from = i + 1;
        }
    if (from < length) {
        std::fwrite(list + from, 1, length - from, stdout);
        std::fputc('\n', stdout);
    }
}

// The note on a cut list: how much is missing, and the --size that would
// hold it all, if any size can from this start.
void noteCut(const Options &options, std::size_t length, int64_t needed)
{
    std::fprintf(stderr,
                 "list-entries: the list was cut: %zu of the %lld bytes that section '%s' "
                 "needs; ",
                 length, static_cast<long long>(needed), options.section.c_str());
    const int64_t fits = options.start + needed + 1;
    if (fits <= kMaxSize)
        std::fprintf(stderr, "--size %lld would hold it all\n", static_cast<long long>(fits));
    else
        std::fprintf(stderr, "no --size holds it all from --start %ld\n",
                     static_cast<long>(options.start));
}

int listSection(IniHandle ini, const Options &options)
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
        printText(list, length);

    const int64_t needed = iniObjectMeasure(ini, options.section.c_str());
    std::fflush(stdout); // the note follows the list it is about
    if (static_cast<int64_t>(length) < needed)
        noteCut(options, length, needed);
    return 0;
}

void printSections(IniHandle ini)
{
    char name[INI_NAME_MAX + 1];
    for (iniObjectFirst(ini); iniObjectEOL(ini) != 1; iniObjectNext(ini)) {
        iniObject(ini, name);
        std::puts(name);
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

// Names the missing section and, since a wrong case is the likely slip, each
// section that matches it but for ASCII case.
void noteMissing(IniHandle ini, const std::string &section, const std::string &fileName)
{
    std::string note = "list-entries: " + fileName + " has no section '" + section + "'";
    const char *joiner = "; sections that differ only in case: '";
    char name[INI_NAME_MAX + 1];
    for (iniObjectFirst(ini); iniObjectEOL(ini) != 1; iniObjectNext(ini)) {
        iniObject(ini, name);
        if (equalIgnoringAsciiCase(name, section.c_str())) {
            note += joiner + std::string(name) + "'";
            joiner = ", '";
        }
    }
    std::fprintf(stderr, "%s\n", note.c_str());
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
        std::fprintf(stderr, "list-entries: %s\n%s", reason.c_str(), kUsage);
        return kUsageError;
    }
    if (options.mode == Options::Mode::Help) {
        std::fputs(helpText().c_str(), stdout);
        return flushed(0);
    }
    if (options.mode == Options::Mode::Version) {
        std::puts("list-entries (direrizi) " DIRERIZI_VERSION);
        return flushed(0);
    }

    const bool fromStdin = options.file == kStandardInput;
    const std::string fileName = fromStdin ? kStandardInputName : options.file;
    IniHandle ini = nullptr;
    IniError error;
    const IniStatus opened = fromStdin
                                 ? iniFileOpenFd(0, kStandardInputName, &ini, &error)
                                 : iniFileOpen(options.file.c_str(), &ini, &error);
    if (opened != INI_OK) {
        std::fprintf(stderr, "list-entries: %s\n", error.message);
        return kFailed;
    }
    int status = 0;
    if (options.mode == Options::Mode::Sections) {
        printSections(ini);
    } else if (iniObjectSeek(ini, options.section.c_str()) == 0) {
        noteMissing(ini, options.section, fileName);
        status = kNoSuchSection;
    } else {
        status = listSection(ini, options);
    }
    iniFileClose(ini);
    return flushed(status);
}
