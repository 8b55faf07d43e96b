// SPDX-License-Identifier: MIT
// The memory one open takes when a value is huge. A handle holds each value
// once: while the open gathers a line that goes on over pieces of the input,
// or a python value that goes on over lines, it gathers it where its record
// is written, so that the open's peak stays within what ini_file.h allows a
// handle (the names and values, 16 bytes an entry and a section, 4 more an
// entry with values, and 16 MiB beside). A value held twice for a moment
// passes that by its own size.
//
// Each open runs in a child process of its own, which resets its peak
// resident size (/proc/self/clear_refs) just before the open and reads it
// (VmHWM) just after. A peak taken from the child's whole life, as wait4
// gives it, would count the read-back below, whose buffer is as big as the
// value, and the pages the child shares with the test process from the
// fork; a peak reset at the open counts the open alone. The child then reads
// the handle back and tells what it found. The sanitizers and memcheck
// allocate their own way, so the peak is measured in a plain run only.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <numeric>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "case_name.h"
#include "ini_test_support.h"
#include <direrizi/ini_file.h>

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

// `times` pieces of text, each `before`, then, when numbered, its number
// in 8 digits (so that a piece lost, doubled or moved shows), then `after`.
struct Run {
    std::string before;
    std::size_t times;
    bool numbered;
    std::string after;
};
using Runs = std::vector<Run>;

Run plain(std::string text, std::size_t times = 1)
{
    return {std::move(text), times, false, ""};
}

Run numbered(std::string before, std::size_t times, std::string after = "")
{
    return {std::move(before), times, true, std::move(after)};
}

constexpr std::size_t kDigits = 8;

std::size_t lengthOf(const Runs &runs)
{
    return std::accumulate(runs.begin(), runs.end(), std::size_t{0},
                           [](std::size_t length, const Run &run) {
                               return length + run.times * (run.before.size() +
                                                            (run.numbered ? kDigits : 0) +
                                                            run.after.size());
                           });
}

// Hands the text of runs to put in pieces of about a MiB, so that no
// process holds a whole input; stops at the first put that fails.
template <class Put> bool eachPiece(const Runs &runs, Put put)
{
    std::string piece;
    char number[24];
    for (const Run &run : runs)
        for (std::size_t i = 0; i < run.times; ++i) {
            piece += run.before;
            if (run.numbered) {
                (void)std::snprintf(number, sizeof number, "%08zu", i % 100000000);
                piece += number;
            }
            piece += run.after;
            if (piece.size() >= kMiB) {
                if (!put(piece))
                    return false;
                piece.clear();
            }
        }
    return piece.empty() || put(piece);
}

std::string joined(const Runs &runs)
{
    std::string text;
    text.reserve(lengthOf(runs));
    eachPiece(runs, [&text](const std::string &piece) {
        text += piece;
        return true;
    });
    return text;
}

// A line of letters and numbers of about `bytes` bytes, 32 a piece.
Run longLine(std::size_t bytes, const char *letters = "abcdefghijklmnopqrstuvwx")
{
    return numbered(letters, bytes / (std::strlen(letters) + kDigits));
}

// Python continuation lines of 61 bytes, and what they add to the value.
const std::string kIndentedText(50, 'x');
constexpr std::size_t kContinuations = 500000;
const Run kContinuationLines = numbered("  " + kIndentedText, kContinuations, "\n");
const Run kContinuedValue = numbered("\n" + kIndentedText, kContinuations);

constexpr std::size_t kBlankLines = std::size_t{1} << 20;

enum class Source { File, Pipe };

struct KeptValue {
    std::string section;
    std::string name;
    Runs text;
};

struct MemoryCase {
    const char *behaviour;
    uint32_t flags;
    Source source;
    Runs input;
    std::vector<std::pair<std::string, Names>> sections; // each listed, in file order
    std::vector<KeptValue> values; // every entry's, when they are kept
};

void PrintTo(const MemoryCase &c, std::ostream *out)
{
    *out << c.behaviour;
}

constexpr uint32_t kPython = INI_DIALECT_PYTHON | INI_KEEP_VALUES;
constexpr uint32_t kGit = INI_DIALECT_GIT | INI_KEEP_VALUES;

const Runs kOneLongLine = {plain("[s]\nv = "), longLine(32 * kMiB), plain("\n")};
const std::vector<std::pair<std::string, Names>> kSectionOfV = {{"s", {"v"}}};
const std::vector<KeptValue> kValueOfLongLine = {{"s", "v", {longLine(32 * kMiB)}}};

const std::vector<std::pair<std::string, Names>> kFollowed = {{"s", {"v", "w", "x"}},
                                                              {"t", {"y"}}};
const KeptValue kW{"s", "w", {plain("1")}};
const KeptValue kX{"s", "x", {plain("2")}};
const KeptValue kY{"t", "y", {plain("3")}};
const Run kFollowers = plain("w = 1\nx = 2\n[t]\ny = 3\n");

const MemoryCase valueCases[] = {
    {"a long line from a file", INI_KEEP_VALUES, Source::File, kOneLongLine, kSectionOfV,
     kValueOfLongLine},
    {"a long line from a pipe", INI_KEEP_VALUES, Source::Pipe, kOneLongLine, kSectionOfV,
     kValueOfLongLine},
    {"a long python line from a file", kPython, Source::File, kOneLongLine, kSectionOfV,
     kValueOfLongLine},
    {"a long python line from a pipe", kPython, Source::Pipe, kOneLongLine, kSectionOfV,
     kValueOfLongLine},
    {"a python value over many lines", kPython, Source::File,
     {plain("[s]\nv = a\n"), kContinuationLines},
     kSectionOfV,
     {{"s", "v", {plain("a"), kContinuedValue}}}},
    {"a long python continuation line", kPython, Source::File,
     {plain("[s]\nv = a\n  "), longLine(30 * kMiB), plain("\n")},
     kSectionOfV,
     {{"s", "v", {plain("a\n"), longLine(30 * kMiB)}}}},
    // Blank lines within the value are kept as LF, those at its end dropped.
    {"a python value around blank lines", kPython, Source::File,
     {plain("[s]\nv = "), longLine(12 * kMiB), plain("\n"), plain("\n", kBlankLines), plain("  "),
      longLine(12 * kMiB, "ABCDEFGHIJKLMNOPQRSTUVWX"), plain("\n"), plain("\n", kBlankLines),
      plain("w = end\n")},
     {{"s", {"v", "w"}}},
     {{"s", "v",
       {longLine(12 * kMiB), plain("\n", kBlankLines + 1),
        longLine(12 * kMiB, "ABCDEFGHIJKLMNOPQRSTUVWX")}},
      {"s", "w", {plain("end")}}}},
    // Names only: the long line is passed over, never held.
    {"a long line read for names only", 0, Source::File, kOneLongLine, kSectionOfV, {}},
    {"a long line before more entries", INI_KEEP_VALUES, Source::File,
     {plain("[s]\nv = "), longLine(32 * kMiB), plain("\n"), kFollowers},
     kFollowed,
     {kValueOfLongLine[0], kW, kX, kY}},
    {"a python value over lines before more entries", kPython, Source::File,
     {plain("[s]\nv = a\n"), kContinuationLines, kFollowers},
     kFollowed,
     {{"s", "v", {plain("a"), kContinuedValue}}, kW, kX, kY}},
    // Git's, decoded where the record lies: quotes and an escape taken off
    // a long line, and a long line joined to the value by a '\'.
    {"a long git line from a pipe", kGit, Source::Pipe, kOneLongLine, kSectionOfV,
     kValueOfLongLine},
    {"a long quoted git value with an escape", kGit, Source::File,
     {plain("[s]\nv = \""), longLine(32 * kMiB), plain("\\t\" ; c\n")},
     kSectionOfV,
     {{"s", "v", {longLine(32 * kMiB), plain("\t")}}}},
    {"a long git line joined to the value", kGit, Source::File,
     {plain("[s]\nv = a \\\n"), longLine(30 * kMiB), plain("\n"), kFollowers},
     kFollowed,
     {{"s", "v", {plain("a "), longLine(30 * kMiB)}}, kW, kX, kY}},
};

// Names only, a line of any length is kept without its bytes, whatever the
// options: a line of 100 MiB under every set of flags but INI_KEEP_VALUES,
// then lines of each shape the rules read apart, as long.
constexpr std::size_t kHugeLine = 100 * kMiB;
const std::pair<uint32_t, const char *> kNamesOnlyFlags[] = {
    {INI_SKIP_BAD_LINES, "skipping"},
    {INI_BARE_NAMES, "bare names"},
    {INI_IGNORE_CASE, "ignoring case"},
    {INI_DIALECT_PYTHON, "python"}};

struct LongShape {
    const char *behaviour;
    Runs line;   // with its line feed; [s] comes before it, v = 1 after it
    Names names; // of [s]
};

const LongShape kLongShapes[] = {
    {"a comment", {plain("; "), longLine(kHugeLine), plain("\n")}, {"v"}},
    {"a section name too long", {plain("["), longLine(kHugeLine), plain("]\n")}, {"v"}},
    {"an entry name too long", {longLine(kHugeLine), plain(" = 1\n")}, {"v"}},
    {"an entry after blanks",
     {plain(std::string(kMiB, ' '), kHugeLine / kMiB), plain("u = 1\n")},
     {"u", "v"}},
};

std::vector<MemoryCase> memoryCases()
{
    std::vector<MemoryCase> cases(std::begin(valueCases), std::end(valueCases));
    static std::vector<std::string> behaviours; // the cases point into it
    behaviours.reserve(40);
    for (uint32_t set = 0; set < 16; ++set) {
        uint32_t flags = 0;
        std::string named = "a 100 MiB line, names only";
        for (uint32_t bit = 0; bit < 4; ++bit)
            if ((set & (1u << bit)) != 0) {
                flags |= kNamesOnlyFlags[bit].first;
                named += std::string(", ") + kNamesOnlyFlags[bit].second;
            }
        behaviours.push_back(named);
        cases.push_back({behaviours.back().c_str(), flags, Source::File,
                         {plain("[s]\nv = "), longLine(kHugeLine), plain("\n")},
                         kSectionOfV,
                         {}});
    }
    for (const uint32_t dialect : {0u, INI_DIALECT_PYTHON, INI_DIALECT_GIT})
        for (const LongShape &shape : kLongShapes) {
            behaviours.push_back(std::string(shape.behaviour) + " of 100 MiB, skipping" +
                                 (dialect == INI_DIALECT_PYTHON ? ", python"
                                  : dialect == INI_DIALECT_GIT  ? ", git"
                                                                : ""));
            Runs input = {plain("[s]\n")};
            input.insert(input.end(), shape.line.begin(), shape.line.end());
            input.push_back(plain("v = 1\n"));
            cases.push_back({behaviours.back().c_str(), dialect | INI_SKIP_BAD_LINES,
                             Source::File, input, {{"s", shape.names}}, {}});
        }
    return cases;
}

// What ini_file.h allows a handle of the case, with the open's 16 MiB.
std::size_t boundOf(const MemoryCase &c)
{
    const std::size_t perEntry = (c.flags & INI_KEEP_VALUES) != 0 ? 20 : 16;
    std::size_t bytes = 16 * kMiB;
    for (const auto &section : c.sections)
        bytes = std::accumulate(section.second.begin(), section.second.end(),
                                bytes + section.first.size() + 16,
                                [perEntry](std::size_t sum, const std::string &name) {
                                    return sum + name.size() + perEntry;
                                });
    return std::accumulate(c.values.begin(), c.values.end(), bytes,
                           [](std::size_t sum, const KeptValue &value) {
                               return sum + lengthOf(value.text);
                           });
}

// A field of /proc/self/status in bytes, 0 when it is not there.
std::size_t statusBytes(const std::string &field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, field.size(), field) == 0)
            return static_cast<std::size_t>(std::strtoul(line.c_str() + field.size(), nullptr, 10)) * 1024;
    return 0;
}

bool resetPeak()
{
    const int fd = open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
    const bool reset = fd >= 0 && write(fd, "5", 1) == 1;
    if (fd >= 0)
        close(fd);
    return reset && statusBytes("VmHWM:") != 0;
}

std::string valueFault(IniHandle ini, const KeptValue &value)
{
    const std::string want = joined(value.text);
    const std::string where = "[" + value.section + "] " + value.name + ": ";
    const Value got = lookedUp(ini, value.section, value.name);
    if (got.result < 1 || static_cast<std::size_t>(got.result) != want.size() + 1)
        return where + "needs " + std::to_string(got.result) + " bytes, not " +
               std::to_string(want.size() + 1) + "\n";
    const auto differ = std::mismatch(want.begin(), want.end(), got.text.begin());
    if (differ.first != want.end())
        return where + "differs from byte " + std::to_string(differ.first - want.begin()) + "\n";
    return "";
}

// Every fault the handle shows against the case, a line each.
std::string faultsOf(IniHandle ini, const MemoryCase &c)
{
    std::string faults;
    Names sections;
    for (const auto &section : c.sections) {
        sections.push_back(section.first);
        if (entriesOf(ini, section.first) != section.second)
            faults += "[" + section.first + "] lists other entries\n";
        for (const std::string &name : section.second)
            if ((c.flags & INI_KEEP_VALUES) == 0 &&
                iniValueLookup(ini, section.first.c_str(), name.c_str(), nullptr, 0) !=
                    INI_VALUE_NOT_KEPT)
                faults += "[" + section.first + "] " + name + ": a value kept\n";
    }
    if (sectionsOf(ini) != sections)
        faults += "other sections listed\n";
    for (const KeptValue &value : c.values)
        faults += valueFault(ini, value);
    return faults;
}

// In the child: the open's growth of the peak, then its faults.
std::string childReport(const MemoryCase &c, const std::string &path, int fd)
{
    if (!resetPeak())
        return "unmeasured\n";
    const std::size_t before = statusBytes("VmRSS:");
    const IniOptions options{c.flags, nullptr, nullptr};
    IniHandle ini = nullptr;
    IniError error{};
    const IniStatus status =
        c.source == Source::File
            ? iniFileOpenWith(path.c_str(), &options, &ini, &error)
            : iniFileOpenFdWith(fd, "pipe.ini", &options, &ini, &error);
    const std::size_t peak = statusBytes("VmHWM:");
    std::string report = std::to_string(peak - std::min(peak, before)) + "\n";
    report += status == INI_OK ? faultsOf(ini, c) : std::string(error.message) + "\n";
    iniFileClose(ini);
    return report;
}

struct Measured {
    bool measured;
    std::size_t growth;
    std::string faults;
    int status; // the child's, from waitpid
};

Measured openInChild(const MemoryCase &c, const std::string &path)
{
    (void)std::signal(SIGPIPE, SIG_IGN); // a child that dies early leaves EPIPE
    int report[2];
    int input[2] = {-1, -1};
    if (pipe(report) != 0 || (c.source == Source::Pipe && pipe(input) != 0))
        return {false, 0, "no pipe", 0};
    const pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        if (input[1] >= 0)
            close(input[1]);
        const bool told = writeAll(report[1], childReport(c, path, input[0]));
        _exit(told ? 0 : 1);
    }
    close(report[1]);
    if (input[0] >= 0) {
        close(input[0]);
        eachPiece(c.input, [&input](const std::string &piece) { return writeAll(input[1], piece); });
        close(input[1]);
    }
    std::string told;
    char buffer[4096];
    for (ssize_t got; (got = read(report[0], buffer, sizeof buffer)) > 0;)
        told.append(buffer, static_cast<std::size_t>(got));
    close(report[0]);
    int status = 0;
    (void)waitpid(child, &status, 0);
    if (told.rfind("unmeasured", 0) == 0)
        return {false, 0, "", status};
    const std::size_t end = told.find('\n');
    const auto growth = static_cast<std::size_t>(std::strtoul(told.c_str(), nullptr, 10));
    return {true, growth, end == std::string::npos ? told : told.substr(end + 1), status};
}

// A directory of the suite's own for its input files, removed after it.
class OneOpen : public ::testing::TestWithParam<MemoryCase> {
protected:
    static void SetUpTestSuite()
    {
        directory_ = testing::TempDir() + "ini_value_memory_XXXXXX";
        if (mkdtemp(directory_.data()) == nullptr)
            directory_.clear();
    }
    static void TearDownTestSuite()
    {
        if (!directory_.empty())
            (void)rmdir(directory_.c_str());
    }
    static std::string directory_;
};

std::string OneOpen::directory_;

// The input of a case written to a file in pieces, removed with it.
class InputFile {
public:
    InputFile(const std::string &path, const Runs &runs) : path_(path)
    {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        written_ = fd >= 0 && eachPiece(runs, [fd](const std::string &p) { return writeAll(fd, p); });
        if (fd >= 0)
            written_ = close(fd) == 0 && written_;
    }
    ~InputFile() { (void)std::remove(path_.c_str()); }
    InputFile(const InputFile &) = delete;
    InputFile &operator=(const InputFile &) = delete;
    bool written() const { return written_; }

private:
    std::string path_;
    bool written_ = false;
};

TEST_P(OneOpen, HoldsEachValueOnce)
{
    if (!mappedAsUsual())
        GTEST_SKIP() << "the sanitizers and memcheck allocate memory their own way";
    const MemoryCase &c = GetParam();
    ASSERT_FALSE(directory_.empty()) << "no temporary directory";
    const std::string path = directory_ + "/input.ini";
    InputFile file(path, c.source == Source::File ? c.input : Runs{});
    ASSERT_TRUE(file.written()) << path;

    const Measured open = openInChild(c, path);
    if (!open.measured && open.faults.empty())
        GTEST_SKIP() << "/proc/self/clear_refs cannot reset the peak resident size here";
    ASSERT_TRUE(open.measured) << open.faults;
    ASSERT_TRUE(WIFEXITED(open.status) && WEXITSTATUS(open.status) == 0)
        << "the child ended with status " << open.status;
    EXPECT_EQ(open.faults, "");
    const std::size_t bound = boundOf(c);
    std::printf("[ peak     ] %.1f MiB for a bound of %.1f MiB, %.1f MiB of input\n",
                static_cast<double>(open.growth) / kMiB, static_cast<double>(bound) / kMiB,
                static_cast<double>(lengthOf(c.input)) / kMiB);
    EXPECT_LE(open.growth, bound) << open.growth / 1024 << " KiB at the open's peak, "
                                  << bound / 1024 << " KiB allowed";
}

INSTANTIATE_TEST_SUITE_P(Memory, OneOpen, ::testing::ValuesIn(memoryCases()), ByBehaviour());

} // namespace
