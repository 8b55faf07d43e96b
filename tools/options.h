// SPDX-License-Identifier: MIT
// The command line of list-entries.
#ifndef LIST_ENTRIES_OPTIONS_H
#define LIST_ENTRIES_OPTIONS_H

#include <cstdint>
#include <optional>
#include <string>

struct option; // <getopt.h>'s

namespace direrizi {

// Every size the listing takes: the buffer is address space whose pages are
// committed only where the list writes, so a large size costs no memory.
constexpr int32_t kMaxSize = INT32_MAX;

// The command's name in every message, however it was run.
constexpr char kCommandName[] = "list-entries";

// FILE as standard input, and the name that messages give it.
constexpr char kStandardInput[] = "-";
constexpr char kStandardInputName[] = "standard input";

// The usage, every option with its default and limit, and the exit statuses.
std::string helpText();

// The name, version, copyright and licence, as the GNU coding standards
// shape --version.
std::string versionText();

struct Options {
    enum class Mode { List, Sections, Values, Get, GetAll, Everything, Help, Version } mode =
        Mode::List;
    // How names and values reach stdout: escaped when it is a terminal,
    // unless forced or -z asks for items as they are.
    enum class Names { Auto, Escape, Literal } names = Names::Auto;
    bool raw = false;
    // Each item ends with NUL instead of a newline.
    bool zero = false;
    // The list buffer's size; without --size, what holds the whole list.
    std::optional<int32_t> size;
    int32_t start = 0;
    // How FILE is read: the flags of the open, INI_DIALECT_PYTHON,
    // INI_IGNORE_CASE, INI_SKIP_BAD_LINES and INI_BARE_NAMES.
    uint32_t reading = 0;
    std::string file;
    std::string section;
    std::string name; // the entry that --get and --get-all print
    // What --get and --get-all print when there is no such entry.
    std::optional<std::string> defaultValue;
};

// The long options that getopt_long takes, ended by a row of nulls; an
// option with a short form has its letter as its value. The docs' facts
// print them, for every text on the command to name each and no other.
const option *longOptions();

// Reads argv with getopt_long into options. Returns false on a usage error,
// with a reason to print, or an empty reason when getopt_long has printed
// its own message. --help (or -h) and --version win over anything after them.
bool parseOptions(int argc, char **argv, Options &options, std::string &reason);

} // namespace direrizi

#endif
