// SPDX-License-Identifier: MIT
// Prints, as JSON, the facts that the texts repeat, taken from the code
// that defines them: the INI constants, every reason the layer gives (and
// the command's words for those it words otherwise), the
// command's options as getopt_long takes them, the defaults that its
// parsing sets and its exit statuses. check-docs holds each text to them:
// read from the built code, a fact cannot be misread as a pattern over C++
// would misread it, and a comment says nothing to it.
#include <climits>
#include <cstdio>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <getopt.h>

#include <direrizi/ini_file.h>
#include <direrizi/ini_library.h>
#include "exit_statuses.h"
#include "layer_words.h"
#include "options.h"
#include "reasons.h"

namespace {

using namespace direrizi;

// A JSON string. No fact holds a control byte: a reason is words on a line.
std::string quoted(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// A reason that a parser words, with the number it fills in, if any, as it
// writes it: a length, a flag.
struct Reason {
    const char *name;
    std::string text;
    std::string number;
};

// A reason as the pieces a text may quote: its words, and null where the
// number goes.
std::string pieces(const Reason &reason)
{
    if (reason.number.empty())
        return "[" + quoted(reason.text) + "]";
    const std::size_t at = reason.text.find(reason.number);
    if (at == std::string::npos)
        throw std::logic_error(std::string(reason.name) + " does not write " + reason.number);
    return "[" + quoted(reason.text.substr(0, at)) + ", null, " +
           quoted(reason.text.substr(at + reason.number.size())) + "]";
}

// Every reason of reasons.h; those that carry a number are made with one
// whose digits no reason holds of its own.
std::vector<Reason> layerReasons()
{
    namespace r = reasons;
    return {
        {"kNulByte", r::kNulByte, ""},
        {"kStrayReturn", r::kStrayReturn, ""},
        {"kTextAfterSection", r::kTextAfterSection, ""},
        {"kSectionWithoutClose", r::kSectionWithoutClose, ""},
        {"kNoEquals", r::kNoEquals, ""},
        {"kNoEqualsDeeper", r::kNoEqualsDeeper, ""},
        {"kNoSeparator", r::kNoSeparator, ""},
        {"kBeforeFirstSection", r::kBeforeFirstSection, ""},
        {"kEmptyName", r::kEmptyName, ""},
        {"kDeeperAfterBareName", r::kDeeperAfterBareName, ""},
        {"kNoteAfterBackslash", r::kNoteAfterBackslash, ""},
        {"kNoteDeeperThanEmpty", r::kNoteDeeperThanEmpty, ""},
        {"kNoteDeeperBareName", r::kNoteDeeperBareName, ""},
        {"kNulCharacter", r::kNulCharacter, ""},
        {"kUnpaired", r::kUnpaired, ""},
        {"kOddBytes", r::kOddBytes, ""},
        {"kUtf32", r::kUtf32, ""},
        {"kOutOfMemory", r::kOutOfMemory, ""},
        // The two kinds of name that a parser words the fault of.
        {"nameTooLong(entry)", r::nameTooLong("entry", 123456789), "123456789"},
        {"nameTooLong(section)", r::nameTooLong("section", 123456789), "123456789"},
        {"tooManyRecords", r::tooManyRecords(), ""},
        {"inputTooLong", r::inputTooLong(), ""},
        {"unknownFlags", r::unknownFlags(0x12345678), "12345678"},
    };
}

// What the command tells in the place of a layer's reason or note, where
// its words differ: a hint that names --dialect=python, a note as its
// warning.
std::vector<Reason> commandReasons()
{
    std::vector<Reason> all;
    for (const Reason &reason : layerReasons()) {
        const std::string name = reason.name;
        if (name.rfind("kNote", 0) == 0)
            all.push_back({reason.name, commandWarning(reason.text.c_str()), ""});
        else if (const std::string told = commandReason(reason.text.c_str()); told != reason.text)
            all.push_back({reason.name, told, reason.number});
    }
    return all;
}

// Reasons as the items of a JSON list, each with its name and pieces.
std::string listed(const std::vector<Reason> &reasons)
{
    std::string out;
    const char *comma = "";
    for (const Reason &reason : reasons) {
        out += std::string(comma) + "\n    {\"name\": " + quoted(reason.name) +
               ", \"pieces\": " + pieces(reason) + "}";
        comma = ",";
    }
    return out;
}

struct Constant {
    const char *name;
    long long value;
    // INI_ERROR_TOO_LARGE: the open refuses input past it, and a text on the
    // command's failures that names one such limit must name each.
    bool refusesInput;
};

// The public headers' numeric constants: the limits, the flags of an open,
// the values' lengths that are not lengths, the statuses.
const Constant kConstants[] = {
    {"INI_NAME_MAX", INI_NAME_MAX, false},
    {"INI_SIZE_MAX", INI_SIZE_MAX, true},
    {"INI_COUNT_MAX", INI_COUNT_MAX, true},
    {"INI_READ_SIZE", INI_READ_SIZE, false},
    {"INI_KEEP_VALUES", INI_KEEP_VALUES, false},
    {"INI_DIALECT_PYTHON", INI_DIALECT_PYTHON, false},
    {"INI_BARE_NAMES", INI_BARE_NAMES, false},
    {"INI_IGNORE_CASE", INI_IGNORE_CASE, false},
    {"INI_SKIP_BAD_LINES", INI_SKIP_BAD_LINES, false},
    {"INI_NOTES", INI_NOTES, false},
    {"INI_VALUE_NONE", INI_VALUE_NONE, false},
    {"INI_VALUE_MISSING", INI_VALUE_MISSING, false},
    {"INI_VALUE_NOT_KEPT", INI_VALUE_NOT_KEPT, false},
    {"INI_OK", INI_OK, false},
    {"INI_ERROR_READ", INI_ERROR_READ, false},
    {"INI_ERROR_SYNTAX", INI_ERROR_SYNTAX, false},
    {"INI_ERROR_MEMORY", INI_ERROR_MEMORY, false},
    {"INI_ERROR_TOO_LARGE", INI_ERROR_TOO_LARGE, false},
    {"INI_ERROR_OPTIONS", INI_ERROR_OPTIONS, false},
};

// What a run with no option sets, as the command's own parsing leaves it.
bool defaults(Options &options)
{
    std::string command = kCommandName;
    std::string file = "FILE";
    std::string section = "SECTION";
    char *argv[] = {command.data(), file.data(), section.data(), nullptr};
    std::string reason;
    return parseOptions(static_cast<int>(std::size(argv)) - 1, argv, options, reason);
}

const char *argument(int hasArg)
{
    switch (hasArg) {
    case no_argument:
        return "none";
    case required_argument:
        return "required";
    default:
        return "optional";
    }
}

} // namespace

int main()
{
    Options options;
    if (!defaults(options)) {
        (void)std::fputs("facts: list-entries FILE SECTION is refused\n", stderr);
        return 1;
    }
    std::string out = "{\n  \"constants\": [";
    const char *comma = "";
    for (const Constant &constant : kConstants) {
        out += std::string(comma) + "\n    {\"name\": " + quoted(constant.name) +
               ", \"value\": " + std::to_string(constant.value) +
               ", \"refuses_input\": " + (constant.refusesInput ? "true" : "false") + "}";
        comma = ",";
    }
    out += "\n  ],\n  \"reasons\": [" + listed(layerReasons());
    out += "\n  ],\n  \"command_reasons\": [" + listed(commandReasons());
    out += "\n  ],\n  \"options\": [";
    comma = "";
    for (const option *o = longOptions(); o->name != nullptr; ++o) {
        // The long-only options have values past any character's.
        const bool letter = o->val <= UCHAR_MAX;
        out += std::string(comma) + "\n    {\"name\": " + quoted(o->name) +
               ", \"argument\": " + quoted(argument(o->has_arg)) + ", \"short\": " +
               (letter ? quoted(std::string(1, static_cast<char>(o->val))) : "null") + "}";
        comma = ",";
    }
    // A size that the parsing leaves unset is measured at each listing:
    // it has no default to state.
    out += "\n  ],\n  \"defaults\": {";
    if (options.size)
        out += "\"size\": " + quoted(std::to_string(*options.size)) + ", ";
    out += "\"start\": " + quoted(std::to_string(options.start)) + "},\n";
    out += "  \"exit_statuses\": [";
    for (int status = kListed; status < kExitStatusEnd; ++status)
        out += (status == kListed ? "" : ", ") + std::to_string(status);
    out += "]\n}\n";
    if (std::fputs(out.c_str(), stdout) == EOF || std::fflush(stdout) != 0) {
        std::perror("facts: standard output");
        return 1;
    }
    return 0;
}
