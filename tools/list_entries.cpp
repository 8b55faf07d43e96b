// list-entries: lists the entries of one section of an INI file the way the
// installer does, or the names of its sections.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <direrizi/direrizi.h>
#include <direrizi/ini_file.h>
#include "options.h"

namespace {

// Bytes that the whole entry list of the open section needs.
int64_t bytesNeeded(IniHandle ini, const std::string &section)
{
    char name[INI_NAME_MAX + 1];
    int64_t total = 0;
    iniObjectSeek(ini, section.c_str());
    for (iniPropertyFirst(ini); iniPropertyEOL(ini) != 1; iniPropertyNext(ini)) {
        iniProperty(ini, name);
        total += static_cast<int64_t>(std::strlen(name)) + 1;
    }
    return total;
}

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

void listSection(IniHandle ini, const Options &options)
{
    // One byte over, so that the buffer has an address even at size 0.
    std::vector<char> buffer(static_cast<std::size_t>(options.size) + 1);
    int32_t position = options.start;
    const int32_t end = _direrizi_GetEntries(ini, options.section.c_str(), buffer.data(),
                                             options.size, &position);
    const char *list = buffer.data() + options.start;
    const auto length = static_cast<std::size_t>(end - options.start);
    if (options.raw)
        std::fwrite(list, 1, length, stdout);
    else
        printText(list, length);

    const int64_t needed = bytesNeeded(ini, options.section);
    std::fflush(stdout); // the note follows the list it is about
    if (static_cast<int64_t>(length) < needed)
        std::fprintf(stderr,
                     "list-entries: the list was cut: %zu of the %lld bytes that section "
                     "'%s' needs; --size %lld would hold it all\n",
                     length, static_cast<long long>(needed), options.section.c_str(),
                     static_cast<long long>(options.start + needed + 1));
}

void printSections(IniHandle ini)
{
    char name[INI_NAME_MAX + 1];
    for (iniObjectFirst(ini); iniObjectEOL(ini) != 1; iniObjectNext(ini)) {
        iniObject(ini, name);
        std::puts(name);
    }
}

} // namespace

int main(int argc, char **argv)
{
    Options options;
    std::string reason;
    if (!parseOptions(argc, argv, options, reason)) {
        std::fprintf(stderr, "list-entries: %s\n%s", reason.c_str(), kUsage);
        return 2;
    }
    if (options.mode == Options::Mode::Help) {
        std::fputs(kUsage, stdout);
        return 0;
    }

    IniHandle ini = nullptr;
    IniError error;
    if (iniFileOpen(options.file.c_str(), &ini, &error) != INI_OK) {
        std::fprintf(stderr, "list-entries: %s\n", error.message);
        return 1;
    }
    if (options.mode == Options::Mode::Sections)
        printSections(ini);
    else
        listSection(ini, options);
    iniFileClose(ini);
    // Any failed write to stdout shows here.
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        std::perror("list-entries: writing the output");
        return 1;
    }
    return 0;
}
