// The command line of list-entries.
#ifndef LIST_ENTRIES_OPTIONS_H
#define LIST_ENTRIES_OPTIONS_H

#include <cstdint>
#include <string>

namespace direrizi {

constexpr int32_t kDefaultSize = 65536;
// Every size the listing takes: the buffer is address space whose pages are
// committed only where the list writes, so a large size costs no memory.
constexpr int32_t kMaxSize = INT32_MAX;

// FILE as standard input, and the name that messages give it.
constexpr char kStandardInput[] = "-";
constexpr char kStandardInputName[] = "standard input";

// The usage lines, printed after a usage error.
extern const char kUsage[];

// The usage, every option with its default and limit, and the exit statuses.
std::string helpText();

struct Options {
    enum class Mode { List, Sections, Help, Version } mode = Mode::List;
    bool raw = false;
    int32_t size = kDefaultSize;
    int32_t start = 0;
    std::string file;
    std::string section;
};

// Reads argv into options. Returns false with a reason on a usage error.
// --help (or -h) and --version win over anything after them.
bool parseOptions(int argc, char **argv, Options &options, std::string &reason);

} // namespace direrizi

#endif
