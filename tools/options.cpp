#include "options.h"

#include <cstring>
#include <vector>

const char kUsage[] =
    "usage: list-entries [--size N] [--start P] [--raw] FILE SECTION\n"
    "       list-entries --sections FILE\n";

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
        } else if (std::strcmp(arg, "--help") == 0) {
            options.mode = Options::Mode::Help;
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

    if (sizeText != nullptr && !parseCount(sizeText, kMaxSize, options.size))
        return refuse("--size must be a decimal number from 0 to " + std::to_string(kMaxSize));
    if (startText != nullptr && !parseCount(startText, options.size, options.start))
        return refuse("--start must be a decimal number from 0 to the size, " +
                        std::to_string(options.size));

    const std::size_t wanted = options.mode == Options::Mode::Sections ? 1 : 2;
    if (operands.size() != wanted)
        return refuse(options.mode == Options::Mode::Sections
                            ? "--sections takes one FILE"
                            : "FILE and SECTION are needed");
    options.file = operands[0];
    if (wanted == 2)
        options.section = operands[1];
    return true;
}
