#include "options.h"

#include <cstring>
#include <vector>

#include <direrizi/ini_file.h>

namespace direrizi {

const char kUsage[] =
    "usage: list-entries [--size N] [--start P] [--raw] FILE SECTION\n"
    "       list-entries --sections FILE\n"
    "       list-entries --help | --version\n";

std::string helpText()
{
    return std::string(kUsage) +
           "\n"
           "Lists the entry names of SECTION of the INI file FILE as the installer's\n"
           "listing lays them in a buffer of N bytes from position P: one line per\n"
           "NUL-ended name, and the bytes after the last NUL, if any, as a last line.\n"
           "When the buffer holds less than the section needs, a note on stderr says\n"
           "so and gives the --size that would hold it all, or says that none can\n"
           "from P. The buffer costs only the pages that the list writes.\n"
           "FILE - is standard input. SECTION is matched with its case.\n"
           "\n"
           "Options:\n"
           "  --size N, --size=N    the buffer's size in bytes, from 0 to " +
           std::to_string(kMaxSize) + "\n"
           "                        (default " + std::to_string(kDefaultSize) + ")\n"
           "  --start P, --start=P  the position the list starts at, from 0 to N\n"
           "                        (default 0)\n"
           "  --raw                 write the bytes from P to the list's end as they\n"
           "                        are, NULs included, instead of lines\n"
           "  --sections            print the section names of FILE in file order, one\n"
           "                        a line (entries before the first section header\n"
           "                        make a section named \"\", an empty line); takes\n"
           "                        no --size, --start or --raw\n"
           "  -h, --help            print this help and exit\n"
           "  --version             print the name and version and exit\n"
           "  --                    end the options; FILE may then begin with -\n"
           "\n"
           "Exit status:\n"
           "  0  the list or the section names were printed, also when the list was\n"
           "     cut or the section is empty\n"
           "  1  FILE cannot be read, or is rejected (a bad line, or more than " +
           std::to_string(INI_SIZE_MAX) + "\n"
           "     bytes); the buffer's address space cannot be had; or the output\n"
           "     cannot be written\n"
           "  2  a usage error\n"
           "  3  FILE has no section SECTION; a note names any section that differs\n"
           "     from it only in ASCII case\n";
}

namespace {

// A plain decimal number from 0 to max: digits only, no sign, no blanks.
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

// The value of --name=V or --name V; advances i past what it used.
bool optionValue(int argc, char **argv, int &i, const char *name, const char *&value)
{
    const std::size_t n = std::strlen(name);
    const char *arg = argv[i];
    if (std::strncmp(arg, name, n) != 0)
        return false;
    if (arg[n] == '=') {
        value = arg + n + 1;
        return true;
    }
    if (arg[n] != '\0')
        return false;
    value = i + 1 < argc ? argv[++i] : nullptr;
    return true;
}

} // namespace

bool parseOptions(int argc, char **argv, Options &options, std::string &reason)
{
    auto refuse = [&reason](std::string why) {
        reason = std::move(why);
        return false;
    };
    std::vector<std::string> operands;
    const char *sizeText = nullptr;
    const char *startText = nullptr;
    bool endOfOptions = false;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        const char *value = nullptr;
        if (endOfOptions || arg[0] != '-' || arg[1] == '\0') {
            operands.emplace_back(arg);
        } else if (std::strcmp(arg, "--") == 0) {
            endOfOptions = true;
        } else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            options.mode = Options::Mode::Help;
            return true;
        } else if (std::strcmp(arg, "--version") == 0) {
            options.mode = Options::Mode::Version;
            return true;
        } else if (std::strcmp(arg, "--raw") == 0) {
            options.raw = true;
        } else if (std::strcmp(arg, "--sections") == 0) {
            options.mode = Options::Mode::Sections;
        } else if (optionValue(argc, argv, i, "--size", value)) {
            if (value == nullptr)
                return refuse("--size needs a value");
            sizeText = value;
        } else if (optionValue(argc, argv, i, "--start", value)) {
            if (value == nullptr)
                return refuse("--start needs a value");
            startText = value;
        } else {
            return refuse(std::string("unknown option ") + arg);
        }
    }

    const bool sections = options.mode == Options::Mode::Sections;
    if (sections) {
        // They shape a list, and --sections prints none.
        for (const auto &[given, name] : {std::pair{sizeText != nullptr, "--size"},
                                          std::pair{startText != nullptr, "--start"},
                                          std::pair{options.raw, "--raw"}})
            if (given)
                return refuse(std::string("--sections takes no ") + name);
    }
    if (sizeText != nullptr && !parseCount(sizeText, kMaxSize, options.size))
        return refuse("--size must be a decimal number from 0 to " + std::to_string(kMaxSize));
    if (startText != nullptr && !parseCount(startText, options.size, options.start))
        return refuse("--start must be a decimal number from 0 to the size, " +
                      std::to_string(options.size));

    const std::size_t wanted = sections ? 1 : 2;
    if (operands.size() > wanted)
        return refuse("too many operands, from '" + operands[wanted] + "' on");
    if (operands.size() < wanted)
        return refuse(sections ? "--sections needs FILE" : "FILE and SECTION are needed");
    options.file = operands[0];
    if (!sections)
        options.section = operands[1];
    return true;
}

} // namespace direrizi
