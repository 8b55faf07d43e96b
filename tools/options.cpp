// SPDX-License-Identifier: MIT
#include "options.h"

#include <getopt.h>

#include <vector>

#include <direrizi/ini_file.h>
#include <direrizi/version.h>
#include "shell_quote.h"

namespace direrizi {

std::string helpText()
{
    return std::string(
               "Usage: list-entries [--size N] [--start P] [--raw] [--escape | --literal]\n"
               "                    FILE SECTION\n"
               "  or:  list-entries --sections [--escape | --literal] FILE\n"
               "  or:  list-entries --help | --version\n") +
           "Lists the entry names of SECTION of the INI file FILE as the installer's\n"
           "listing lays them in a buffer of N bytes from position P: one line per\n"
           "NUL-ended name, and the bytes after the last NUL, if any, as a last line.\n"
           "When the buffer holds less than the section needs, a note on stderr says\n"
           "so and gives the --size that would hold it all, or says that none can\n"
           "from P. The buffer costs only the pages that the list writes.\n"
           "FILE - is standard input. SECTION is matched with its case.\n"
           "\n"
           "      --size=N      the buffer's size in bytes, from 0 to " +
           std::to_string(kMaxSize) + "\n"
           "                    (default " + std::to_string(kDefaultSize) + ")\n"
           "      --start=P     the position the list starts at, from 0 to N\n"
           "                    (default 0)\n"
           "      --raw         write the bytes from P to the list's end as they are,\n"
           "                    NULs included, instead of lines\n"
           "      --sections    print the section names of FILE in file order, one a\n"
           "                    line (entries before the first section header make\n"
           "                    a section named \"\", an empty line, or '' where\n"
           "                    names are quoted); takes no --size, --start or --raw\n"
           "      --escape      show names quoted as on a terminal, also when stdout\n"
           "                    is not one\n"
           "      --literal     write every name as it is, also to a terminal\n"
           "  -h, --help        print this help and exit\n"
           "      --version     print the name, version and licence and exit\n"
           "      --            end the options; FILE may then begin with -\n"
           "\n"
           "An option's value may follow it as the next argument (--size N). A long\n"
           "option may be cut to any prefix that names it alone (--si 10).\n"
           "\n"
           "Names are bytes. On a terminal each name is shown as\n"
           "ls --quoting-style=shell-escape shows a file of that name: as it is when\n"
           "a shell reads it as itself, else quoted, with what the locale cannot\n"
           "print escaped, in a form that a shell reads back to the same bytes\n"
           "('a b', \"it's\", 'A'$'\\033''[2J'). What is printable follows the locale\n"
           "(LC_ALL, LC_CTYPE, LANG): in a UTF-8 locale the characters it prints, in\n"
           "any other only printable ASCII. Through a pipe or into a file, names are\n"
           "written as they are. Messages quote names and paths in that form.\n"
           "\n"
           "Exit status:\n"
           "  0  the list or the section names were printed, also when the list was\n"
           "     cut or the section is empty\n"
           "  1  FILE cannot be read, or is rejected (a bad line, more than " +
           std::to_string(INI_SIZE_MAX) + "\n"
           "     bytes, or more than " + std::to_string(INI_COUNT_MAX) +
           " entries and sections); the buffer's\n"
           "     address space cannot be had; or the output or a message cannot be\n"
           "     written\n"
           "  2  a usage error\n"
           "  3  FILE has no section SECTION; a note names the first five sections\n"
           "     that differ from it only in ASCII case, and counts the rest\n";
}

std::string versionText()
{
    return "list-entries (direrizi) " DIRERIZI_VERSION_STRING "\n"
           "Copyright (C) 2026 the direrizi developers\n"
           "License Expat: the MIT licence <https://spdx.org/licenses/MIT.html>\n"
           "This is free software: you are free to change and redistribute it,\n"
           "keeping its copyright and permission notice.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

namespace {

// A plain decimal number from 0 to max: digits only, no sign, no blanks.
// It stops as soon as the value passes max, so no length of digits wraps.
bool parseCount(const char *text, int32_t max, int32_t &value)
{
    if (*text == '\0')
        return false;
    int64_t v = 0;
    for (const char *p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        v = v * 10 + (*p - '0');
        if (v > max)
            return false;
    }
    value = static_cast<int32_t>(v);
    return true;
}

enum LongOnly { kSize = 256, kStart, kRaw, kSections, kEscape, kLiteral, kVersion };

// In this order, which getopt_long's message of an ambiguous prefix follows.
const option kLongOptions[] = {
    {"size", required_argument, nullptr, kSize},
    {"start", required_argument, nullptr, kStart},
    {"sections", no_argument, nullptr, kSections},
    {"raw", no_argument, nullptr, kRaw},
    {"escape", no_argument, nullptr, kEscape},
    {"literal", no_argument, nullptr, kLiteral},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

} // namespace

bool parseOptions(int argc, char **argv, Options &options, std::string &reason)
{
    auto refuse = [&reason](std::string why) {
        reason = std::move(why);
        return false;
    };
    // getopt_long names argv[0] in its messages, and every message of the
    // command begins with its name, whatever path it was run by.
    std::vector<char *> args(argv, argv + argc);
    std::string name = kCommandName;
    args[0] = name.data();
    args.push_back(nullptr);

    const char *sizeText = nullptr;
    const char *startText = nullptr;
    optind = 1;
    opterr = 1;
    for (int c; (c = getopt_long(argc, args.data(), "h", kLongOptions, nullptr)) != -1;) {
        switch (c) {
        case 'h':
            options.mode = Options::Mode::Help;
            return true;
        case kVersion:
            options.mode = Options::Mode::Version;
            return true;
        case kSize:
            sizeText = optarg;
            break;
        case kStart:
            startText = optarg;
            break;
        case kRaw:
            options.raw = true;
            break;
        case kSections:
            options.mode = Options::Mode::Sections;
            break;
        case kEscape:
            options.names = Options::Names::Escape;
            break;
        case kLiteral:
            options.names = Options::Names::Literal;
            break;
        default: // getopt_long has said what is wrong
            return refuse("");
        }
    }

    const bool sections = options.mode == Options::Mode::Sections;
    if (sections) {
        // They shape a list, and --sections prints none.
        for (const auto &[given, option] : {std::pair{sizeText != nullptr, "--size"},
                                            std::pair{startText != nullptr, "--start"},
                                            std::pair{options.raw, "--raw"}})
            if (given)
                return refuse(std::string("--sections takes no ") + option);
    }
    // Raw bytes are the list as laid down: there is no name to escape.
    if (options.raw && options.names == Options::Names::Escape)
        return refuse("--raw takes no --escape");
    if (sizeText != nullptr && !parseCount(sizeText, kMaxSize, options.size))
        return refuse("invalid --size " + shellQuote(sizeText, Quoting::Always) +
                      ": not a decimal number from 0 to " + std::to_string(kMaxSize));
    if (startText != nullptr && !parseCount(startText, options.size, options.start))
        return refuse("invalid --start " + shellQuote(startText, Quoting::Always) +
                      ": not a decimal number from 0 to the size, " +
                      std::to_string(options.size));

    const int wanted = sections ? 1 : 2;
    const int given = argc - optind;
    char *const *operands = args.data() + optind; // in order, once getopt_long permuted them
    if (given > wanted)
        return refuse("extra operand " + shellQuote(operands[wanted], Quoting::Always));
    if (given == 0)
        return refuse("missing operand");
    if (given < wanted)
        return refuse("missing operand after " + shellQuote(operands[given - 1], Quoting::Always));
    options.file = operands[0];
    if (!sections)
        options.section = operands[1];
    return true;
}

} // namespace direrizi
