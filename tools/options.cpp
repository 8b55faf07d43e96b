// SPDX-License-Identifier: MIT
#include "options.h"

#include <getopt.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include <direrizi/ini_file.h>
#include <direrizi/version.h>
#include "shell_quote.h"

namespace direrizi {

// Turns the command line into an Options and holds the help and version texts. parseOptions runs
// getopt_long over one table of long options: modes and flags are stored as they are met, while
// the values of --size, --start and --dialect are kept as text. Once the loop ends, it checks
// which options go together, then the numbers and the dialect, then the operands, which become
// file, section and name. A small second table ties option codes to modes and is read both ways,
// to set a mode and to name its option in a message. The help text takes its limits from the
// constants, so it follows them when they change.
std::string helpText()
{
    // The first literal is made a std::string because a + between two plain literals would not
    // compile. From there each + joins onto a string, and literals with no + between them are
    // joined by the compiler.
    return std::string(
               "Usage: list-entries [--size N] [--start P] [--raw] [--escape | --literal] [-z]\n"
               "                    [READ]... FILE SECTION\n"
               "  or:  list-entries --sections [--escape | --literal] [-z] [READ]... FILE\n"
               "  or:  list-entries --values [--escape | --literal] [-z] [READ]... FILE SECTION\n"
               "  or:  list-entries --get [--default=VALUE] [--escape | --literal] [-z]\n"
               "                    [READ]... FILE SECTION NAME\n"
               "  or:  list-entries --get-all [--default=VALUE] [--escape | --literal] [-z]\n"
               "                    [READ]... FILE SECTION NAME\n"
               "  or:  list-entries --list [--escape | --literal] [-z] [READ]... FILE\n"
               "  or:  list-entries --help | --version\n"
               "READ is how FILE is read: --dialect=D, -i, --skip-bad-lines, --bare-names.\n") +
           "Lists the entry names of SECTION of the INI file FILE as the installer's\n"
           "listing lays them in a buffer of N bytes from position P: one line per\n"
           "NUL-ended name, and the bytes after the last NUL, if any, as a last line.\n"
           "When the buffer holds less than the section needs, a note on stderr says\n"
           "so and gives the --size that would hold it all, or says that none can\n"
           "from P. The buffer costs only the pages that the list writes.\n"
           "FILE - is standard input. SECTION and NAME are matched with their case.\n"
           "\n"
           "      --size=N      the buffer's size in bytes, from 0 to " +
           std::to_string(kMaxSize) + ": the\n"
           "                    list is cut as the installer cuts it; without --size\n"
           "                    the buffer holds the whole list from P, measured first\n"
           "      --start=P     the position the list starts at, from 0 to N\n"
           "                    (default 0)\n"
           "      --raw         write the bytes from P to the list's end as they are,\n"
           "                    NULs included, instead of lines (-z changes nothing)\n"
           "      --sections    print the section names of FILE in file order, one a\n"
           "                    line (entries before the first section header make\n"
           "                    a section named \"\", an empty line, or '' where\n"
           "                    names are quoted)\n"
           "      --values      print each entry of SECTION in file order with its\n"
           "                    value, one a line: NAME=VALUE, or NAME alone for a\n"
           "                    name with no value; names hold no '=', so the first\n"
           "                    '=' splits; a value over several lines needs -z\n"
           "      --get         print the value of the entry NAME of SECTION and a\n"
           "                    newline; of several, the last; nothing at all for a\n"
           "                    name with no value (an empty value prints an empty\n"
           "                    line)\n"
           "      --get-all     print every value of the entry NAME of SECTION, in\n"
           "                    file order, each as --get prints one\n"
           "      --default=VALUE  with --get or --get-all, print VALUE as the value\n"
           "                    when SECTION or the entry NAME is missing, and exit 0\n"
           "      --list        print every entry of every section of FILE, in file\n"
           "                    order, one a line: SECTION, a tab, then NAME=VALUE as\n"
           "                    --values prints it; with -z, SECTION, a newline, then\n"
           "                    NAME=VALUE, each ended by NUL; no section name holds\n"
           "                    a newline, and the first '=' after it splits\n"
           "                    (--sections, --values, --get, --get-all and --list\n"
           "                    take no --size, --start or --raw, nor one another)\n"
           "  -z, --zero        end each item with NUL, not newline; on a terminal\n"
           "                    items are quoted all the same, unless --literal\n"
           "      --escape      show names and values quoted as on a terminal, also\n"
           "                    when stdout is not one\n"
           "      --literal     write every name and value as it is, also to a\n"
           "                    terminal\n"
           "      --dialect=D   read FILE as D: default, the format of iniFileOpen(3),\n"
           "                    or python, as Python's configparser reads it ('=' or\n"
           "                    ':' separates, deeper-indented lines go on with a\n"
           "                    value); a file that the default refuses at such a\n"
           "                    line, or warns of, needs --dialect=python; or git, as\n"
           "                    git config -f FILE reads it: sections named as git\n"
           "                    names them (remote.origin for [remote \"origin\"]),\n"
           "                    names lowercased, values unquoted and unescaped,\n"
           "                    -i implied but for a subsection, matched with its case\n"
           "  -i, --ignore-case match SECTION and NAME whatever their ASCII case, and\n"
           "                    take sections that differ only in case as one\n"
           "      --skip-bad-lines  skip each line that breaks the format, telling it\n"
           "                    on stderr as FILE:LINE: skipped: REASON, and read on\n"
           "      --bare-names  take a line with no separator as a name with no value\n"
           "  -h, --help        print this help and exit\n"
           "      --version     print the name, version and licence and exit\n"
           "      --            end the options; FILE may then begin with -\n"
           "\n"
           "An option's value may follow it as the next argument (--size N). A long\n"
           "option may be cut to any prefix that names it alone (--si 10).\n"
           "\n"
           "Names and values are bytes. On a terminal each is shown as\n"
           "ls --quoting-style=shell-escape shows a file of that name: as it is when\n"
           "a shell reads it as itself, else quoted, with what the locale cannot\n"
           "print escaped, in a form that a shell reads back to the same bytes\n"
           "('a b', \"it's\", 'A'$'\\033''[2J'), a value over lines on one line.\n"
           "What is printable follows the locale (LC_ALL, LC_CTYPE, LANG): in a UTF-8\n"
           "locale the characters it prints, in any other only printable ASCII.\n"
           "Through a pipe or into a file, and with -z, names and values are written\n"
           "as they are. Messages quote names and paths in that form.\n"
           "\n"
           "Exit status:\n"
           "  0  the list, the section names, the values or the value were printed,\n"
           "     also when the list was cut or the section is empty\n"
           "  1  FILE cannot be read, or is rejected (a bad line, more than " +
           std::to_string(INI_SIZE_MAX) + "\n"
           "     bytes, or more than " + std::to_string(INI_COUNT_MAX) +
           " entries and sections); the buffer's\n"
           "     address space or other memory cannot be had; or the output or a\n"
           "     message cannot be written\n"
           "  2  a usage error\n"
           "  3  FILE has no section SECTION; a note names the first five sections\n"
           "     that differ from it only in ASCII case, and counts the rest\n"
           "  4  --get, --get-all: SECTION has no entry NAME; a note names, in the\n"
           "     same way, the entries that differ from it only in ASCII case\n"
           "With --default, a missing SECTION or NAME prints VALUE and exits 0.\n";
}

// DIRERIZI_VERSION_STRING must expand to a string literal: it stands between two others with no
// operator, so the compiler joins the three into one.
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
    // Without this test an empty text, as from --size=, would pass the loop untouched and count as
    // 0.
    if (*text == '\0')
        return false;
    // 64 bits, because v is at most max before each step: with max 2147483647 the next value is at
    // most 21474836479, which fits here but not in an int32_t.
    int64_t v = 0;
    for (const char *p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        // Leading zeros are harmless: "007" gives 7. With max 2147483647, "2147483648" reaches
        // 214748364 after nine digits, and the tenth makes it 2147483648, which is refused.
        v = v * 10 + (*p - '0');
        if (v > max)
            return false;
    }
    // Written on success alone, so a refused text leaves the caller's value as it was. The cast
    // loses nothing, since v is no greater than max.
    value = static_cast<int32_t>(v);
    return true;
}

// Codes for options with no short form. It is a plain enum so that its values convert to the int
// that the option table and the switch use.
enum LongOnly {
    // Starts above every value of an unsigned char, so no code here can equal a short option's
    // letter or the '?' that getopt_long returns for an error.
    kSize = 256,
    kStart,
    kRaw,
    kSections,
    kValues,
    kGet,
    kGetAll,
    kDefault,
    kList,
    kEscape,
    kLiteral,
    kDialect,
    kSkipBadLines,
    kBareNames,
    kVersion
};

// In this order, which getopt_long's message of an ambiguous prefix follows.
const option kLongOptions[] = {
    {"size", required_argument, nullptr, kSize},
    {"start", required_argument, nullptr, kStart},
    {"sections", no_argument, nullptr, kSections},
    {"skip-bad-lines", no_argument, nullptr, kSkipBadLines},
    {"values", no_argument, nullptr, kValues},
    {"get", no_argument, nullptr, kGet},
    {"get-all", no_argument, nullptr, kGetAll},
    {"default", required_argument, nullptr, kDefault},
    {"raw", no_argument, nullptr, kRaw},
    {"zero", no_argument, nullptr, 'z'},
    {"escape", no_argument, nullptr, kEscape},
    {"literal", no_argument, nullptr, kLiteral},
    {"list", no_argument, nullptr, kList},
    {"dialect", required_argument, nullptr, kDialect},
    {"ignore-case", no_argument, nullptr, 'i'},
    {"bare-names", no_argument, nullptr, kBareNames},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

// The option of each mode but the listing, by its code from getopt_long.
struct ModeOption {
    // Must also be the value of a row in kLongOptions: modeOption follows it there without testing
    // that it was found.
    int code;
    Options::Mode mode;
};
// Mode::List has no row because no option selects it: it is what remains when none of these is
// given. Help and Version have none either, as parseOptions handles them in its switch and returns
// at once.
const ModeOption kModeOptions[] = {
    {kSections, Options::Mode::Sections}, {kValues, Options::Mode::Values},
    {kGet, Options::Mode::Get},           {kGetAll, Options::Mode::GetAll},
    {kList, Options::Mode::Everything},
};

// Tells a mode's code from any other option's. Null means that the code is no mode, and
// parseOptions then goes on to its switch.
const ModeOption *modeOf(int code)
{
    const auto *found = std::find_if(std::begin(kModeOptions), std::end(kModeOptions),
                                     [code](const ModeOption &option) { return option.code == code; });
    // The end pointer is turned into null so that a caller can test the result directly.
    return found == std::end(kModeOptions) ? nullptr : found;
}

// The option that names a mode, for messages, as getopt_long's table has it.
std::string modeOption(Options::Mode mode)
{
    // Two look-ups, from mode to code and from code to long name, because a mode and its option
    // may be named differently: Mode::Everything gives kList, and that gives "--list".
    const auto *found = std::find_if(std::begin(kModeOptions), std::end(kModeOptions),
                                     [mode](const ModeOption &option) { return option.mode == mode; });
    // List, Help and Version end here with an empty string. parseOptions asks for a name only
    // where the mode is one that has a row.
    if (found == std::end(kModeOptions))
        return "";
    // The closing row of nulls has the value 0, which no mode's code equals, so its null name is
    // not picked.
    const auto *named = std::find_if(std::begin(kLongOptions), std::end(kLongOptions),
                                     [found](const option &o) { return o.val == found->code; });
    return std::string("--") + named->name;
}

} // namespace

const option *longOptions()
{
    // The table has static storage: the pointer stays good for the whole run and there is nothing
    // to free.
    return kLongOptions;
}

// Expects options with its defaults: Mode::List stands for "no mode given yet", and the reading
// flags are added to what is there. After a false return, options may be partly filled.
bool parseOptions(int argc, char **argv, Options &options, std::string &reason)
{
    // Sets the reason and gives false, so that each check can end with a single return statement.
    auto refuse = [&reason](std::string why) {
        reason = std::move(why);
        return false;
    };
    // getopt_long names argv[0] in its messages, and every message of the
    // command begins with its name, whatever path it was run by.
    std::vector<char *> args(argv, argv + argc);
    // A local copy because getopt_long takes pointers to non-const char. It must outlive the loop
    // and stay unchanged, since args[0] points into it.
    std::string name = kCommandName;
    args[0] = name.data();
    // getopt_long expects a null after the last argument, and the copy above took just argc
    // pointers. It is added before args.data() is used, as growing the vector may move it. argc
    // still leaves it out.
    args.push_back(nullptr);

    // These three stay as text until the loop is over. A repeated option thus keeps its last
    // value, a bad value does not stop a later --help, and --start can be checked against a --size
    // given after it.
    const char *sizeText = nullptr;
    const char *startText = nullptr;
    const char *dialectText = nullptr;
    // A second mode is refused once the options are read, as the others
    // are, so that a --help after it still wins.
    Options::Mode otherMode = Options::Mode::List;
    // The first mode stays and the first different one is remembered. Giving the same mode twice
    // is accepted; --get --list --values keeps Get and records Everything, so the message names
    // --get and --list.
    auto setMode = [&options, &otherMode](Options::Mode mode) {
        if (options.mode == Options::Mode::List)
            options.mode = mode;
        else if (options.mode != mode && otherMode == Options::Mode::List)
            otherMode = mode;
    };
    // getopt_long keeps its place in this global; 1 is the first argument after the name.
    optind = 1;
    opterr = 1;
    for (int c; (c = getopt_long(argc, args.data(), "hiz", kLongOptions, nullptr)) != -1;) {
        // Modes are dealt with before the switch, which has no case for their codes.
        if (const ModeOption *option = modeOf(c)) {
            setMode(option->mode);
            continue;
        }
        switch (c) {
        case 'h':
            // Replaces any mode set before it and skips all the checks below, so file, section and
            // name are left unset: a caller must look at the mode before using them.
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
        case kDefault:
            // The optional tells --default= (an empty value) from no --default at all.
            options.defaultValue = optarg;
            break;
        case 'z':
            options.zero = true;
            break;
        case kEscape:
            // Shares one field with --literal, so the later of the two wins instead of being
            // refused.
            options.names = Options::Names::Escape;
            break;
        case kLiteral:
            options.names = Options::Names::Literal;
            break;
        case kDialect:
            dialectText = optarg;
            break;
        case 'i':
            options.reading |= INI_IGNORE_CASE;
            break;
        case kSkipBadLines:
            options.reading |= INI_SKIP_BAD_LINES;
            break;
        case kBareNames:
            options.reading |= INI_BARE_NAMES;
            break;
        default: // getopt_long has said what is wrong
            return refuse("");
        }
    }

    const Options::Mode mode = options.mode;
    // otherMode is set only after mode has left List, so both names exist in the table.
    if (otherMode != Options::Mode::List)
        return refuse(modeOption(mode) + " takes no " + modeOption(otherMode));
    // Tests whether the options were given, not their values: --sections --size=x is told that
    // --sections takes no --size, not that x is no number.
    if (mode != Options::Mode::List) {
        // They shape a list, and the other modes print none.
        for (const auto &[given, option] : {std::pair{sizeText != nullptr, "--size"},
                                            std::pair{startText != nullptr, "--start"},
                                            std::pair{options.raw, "--raw"}})
            if (given)
                return refuse(modeOption(mode) + " takes no " + option);
    }
    // Only a value looked up can be missing.
    if (options.defaultValue && mode != Options::Mode::Get && mode != Options::Mode::GetAll)
        return refuse(mode == Options::Mode::List ? std::string("--default needs --get or --get-all")
                                                  : modeOption(mode) + " takes no --default");
    // Raw bytes are the list as laid down: there is no name to escape.
    if (options.raw && options.names == Options::Names::Escape)
        return refuse("--raw takes no --escape");
    // Must come before --start, whose upper limit is this size when there is one.
    if (sizeText != nullptr) {
        int32_t size = 0;
        if (!parseCount(sizeText, kMaxSize, size))
            return refuse("invalid --size " + shellQuote(sizeText, Quoting::Always) +
                          ": not a decimal number from 0 to " + std::to_string(kMaxSize));
        options.size = size;
    }
    // With --size=10, --start=10 is accepted and --start=11 refused, in whichever order they were
    // given. Without --size the limit is kMaxSize. parseCount writes to options.start directly, so
    // it keeps its 0 unless the text is good.
    if (startText != nullptr && !parseCount(startText, options.size.value_or(kMaxSize), options.start))
        return refuse("invalid --start " + shellQuote(startText, Quoting::Always) +
                      ": not a decimal number from 0 to " +
                      (options.size ? "the size, " + std::to_string(*options.size)
                                    : std::to_string(kMaxSize)));
    // The flags are set here, not in the loop, so that --dialect=git --dialect=python leaves
    // nothing of git behind, neither its dialect flag nor the ignored case.
    if (dialectText != nullptr) {
        const std::string dialect = dialectText;
        if (dialect == "python")
            options.reading |= INI_DIALECT_PYTHON;
        else if (dialect == "git") // git matches names whatever their case
            options.reading |= INI_DIALECT_GIT | INI_IGNORE_CASE;
        else if (dialect != "default")
            return refuse("invalid --dialect " + shellQuote(dialect, Quoting::Always) +
                          ": neither default, python nor git");
    }

    // How many operands the mode takes: FILE for --sections and --list; FILE, SECTION and NAME for
    // --get and --get-all; FILE and SECTION for --values and the plain list.
    const int wanted = mode == Options::Mode::Sections || mode == Options::Mode::Everything ? 1
                       : mode == Options::Mode::Get || mode == Options::Mode::GetAll     ? 3
                                                                                         : 2;
    const int given = argc - optind;
    char *const *operands = args.data() + optind; // in order, once getopt_long permuted them
    // operands[wanted] is the first one too many: --sections a b has 2 where 1 is wanted, and the
    // message names b.
    if (given > wanted)
        return refuse("extra operand " + shellQuote(operands[wanted], Quoting::Always));
    // Handled apart from the next check, which names the last operand given and so needs at least
    // one. For --get f s, 2 of 3 are there and the message names s.
    if (given == 0)
        return refuse("missing operand");
    if (given < wanted)
        return refuse("missing operand after " + shellQuote(operands[given - 1], Quoting::Always));
    // From here the counts match, so each index read below exists. Fields that the mode does not
    // take keep their empty default.
    options.file = operands[0];
    if (wanted > 1)
        options.section = operands[1];
    if (wanted > 2)
        options.name = operands[2];
    return true;
}

} // namespace direrizi
