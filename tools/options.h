// The command line of list-entries.
#ifndef LIST_ENTRIES_OPTIONS_H
#define LIST_ENTRIES_OPTIONS_H

#include <cstdint>
#include <string>

constexpr int32_t kDefaultSize = 65536;
constexpr int32_t kMaxSize = 16 * 1024 * 1024;

extern const char kUsage[];

struct Options {
    enum class Mode { List, Sections, Help } mode = Mode::List;
    bool raw = false;
    int32_t size = kDefaultSize;
    int32_t start = 0;
    std::string file;
    std::string section;
};

// Reads argv into options. Returns false with a reason on a usage error.
bool parseOptions(int argc, char **argv, Options &options, std::string &reason);

#endif
