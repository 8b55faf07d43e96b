// SPDX-License-Identifier: MIT
// list-entries end to end against the floor of the format (the least work
// that listing the entries needs: format_floor.cpp), two
// general INI parsers and, for information, `wc -l`, on a generated file of
// about 200 MB, with the opens that keep values and that read the python
// dialect beside the names-only open; then its cost per line on files that
// grow along one axis each against a reference file; then the cost of
// seeking and listing each section of a file with many sections against one
// with a tenth as many, each against the floor of a seek (seek_floor.h).
// Every target is a ratio of two programs measured in the same turns.
//
//   end_to_end [--no-huge-pages] [--before LIST_ENTRIES | --no-slower-than LIST_ENTRIES]
//                             the report; exits 1 when a target is missed.
//                             --no-huge-pages runs every program without
//                             transparent huge pages (prctl), as on a system
//                             that offers none; --before adds a row for
//                             another build of list-entries to the first
//                             two tables, measured in the same turns;
//                             --no-slower-than does the same, and makes it
//                             a target that this build's list-entries take
//                             at most its time on the same file and floor
//                             (the amd64 build's against the i386 one's)
//   end_to_end --open [--values=BYTES] [--python | --git] FILE SECTION
//                             opens FILE (keeping values, in the python
//                             dialect) and writes SECTION's entry names,
//                             each with a NUL, as list-entries --raw does;
//                             with --values it reads each entry's value too,
//                             and fails unless they hold BYTES bytes
//   end_to_end --walk FILE    seeks and lists every section of FILE through
//                             one handle, then through the seek floor;
//                             prints the open's seconds and the best
//                             nanoseconds per section of each
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <direrizi/direrizi.h>
#include <direrizi/ini_file.h>
#include "ini_text.h"
#include "seek_floor.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Run {
    bool ok = false;
    double seconds = 0;
    double peakMiB = 0;
};

// Runs a program, found on PATH, with its output to outPath; its wall time
// and its peak resident memory. Forked, not spawned: a child that shares
// the bench's memory until it executes (as posix_spawn's does) reports the
// bench's own peak as its own, and a forked one at most the bench's
// resident memory at the fork, which the bench keeps small.
Run runProgram(const std::vector<std::string> &args, const std::string &outPath)
{
    std::vector<char *> argv(args.size() + 1, nullptr);
    std::transform(args.begin(), args.end(), argv.begin(),
                   [](const std::string &a) { return const_cast<char *>(a.c_str()); });
    Run run;
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (out >= 0 && dup2(out, 1) == 1)
            execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child > 0 && wait4(child, &status, 0, &usage) == child) {
        run.seconds = secondsSince(start);
        run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024; // ru_maxrss is in KiB
    }
    return run;
}

// A small file's bytes.
std::string readAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Whether two files hold the same bytes, read in pieces, so that the bench
// holds no output whole: every program it runs starts as a copy of it.
bool sameBytes(const std::string &a, const std::string &b)
{
    std::ifstream x(a, std::ios::binary);
    std::ifstream y(b, std::ios::binary);
    static char p[65536];
    static char q[65536];
    while (x && y) {
        x.read(p, sizeof p);
        y.read(q, sizeof q);
        if (x.gcount() != y.gcount() ||
            std::memcmp(p, q, static_cast<std::size_t>(x.gcount())) != 0)
            return false;
    }
    return x.eof() && y.eof();
}

uint64_t fileSize(const std::string &path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
}

// The memory bound: the names kept, and the values where they are kept, 16
// bytes for each entry and section, and 16 MiB.
double boundMiB(const IniTextCounts &c, bool values = false)
{
    return static_cast<double>(c.nameBytes + (values ? c.valueBytes : 0) +
                               16 * (c.entries + c.sections)) /
               (1024 * 1024) +
           16;
}

struct Program {
    Program(std::string n, std::vector<std::string> a, bool lists)
        : name(std::move(n)), args(std::move(a)), listsTheSection(lists) {}

    std::string name;
    std::vector<std::string> args;
    bool listsTheSection; // else a floor, whose output is not a list
    Run best;
    std::vector<double> seconds; // of every run
    double total = 0;

    // How far the middle run lies above the best: the noise of the turns.
    double spread() const
    {
        std::vector<double> sorted = seconds;
        std::sort(sorted.begin(), sorted.end());
        return sorted.empty() ? 0 : sorted[sorted.size() / 2] / best.seconds - 1;
    }
};

// Best of three to `rounds` runs of each, taken in turns so that a change
// in the machine's load falls on all of them; a slow program stops at
// three. The floors run in a few hundredths of a second, where a shared
// machine's bursts weigh most: the quick programs get the most runs.
bool measure(std::vector<Program> &programs, const std::string &dir, int rounds = 9)
{
    for (int round = 0; round < rounds; ++round)
        for (Program &p : programs) {
            if (p.seconds.size() >= 3 && p.total > 15)
                continue;
            const Run run = runProgram(p.args, dir + "/out-" + p.name);
            if (!run.ok) {
                std::printf("%s failed\n", p.name.c_str());
                return false;
            }
            if (p.seconds.empty() || run.seconds < p.best.seconds)
                p.best = run;
            p.total += run.seconds;
            p.seconds.push_back(run.seconds);
        }
    return true;
}

// The most list-entries may cost against the format floor, which does only
// the least work that listing the names needs (bench/README.md).
constexpr double kOverFloor = 1.25;

// This program, to run its own --open and --walk.
std::string selfPath()
{
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    return n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string();
}

// Set from the command line.
bool hugePagesOff = false;
const char *beforeProgram = nullptr;
bool beforeIsTarget = false;

// Whether the system maps huge pages for a program that asks (madvise) at all.
bool hugePagesOffered()
{
    if (hugePagesOff)
        return false;
    const std::string mode = readAll("/sys/kernel/mm/transparent_hugepage/enabled");
    return !mode.empty() && mode.find("[never]") == std::string::npos;
}

// The floor's own account of its work: the entries and the bytes of their
// names and NULs, which must be the file's.
bool floorDidTheWork(const std::string &out, const IniTextCounts &counts)
{
    unsigned long long entries = 0;
    unsigned long long bytes = 0;
    std::istringstream(readAll(out)) >> entries >> bytes;
    return entries == counts.entries && bytes == counts.entryBytes;
}

// Whether this build of list-entries has an option, as its --help says.
bool listEntriesHas(const std::string &dir, const char *option)
{
    const std::string out = dir + "/help";
    const Run run = runProgram({BENCH_LIST_ENTRIES, "--help"}, out);
    const bool has = run.ok && readAll(out).find(option) != std::string::npos;
    (void)std::remove(out.c_str());
    return has;
}

bool endToEnd(const std::string &dir, const std::string &file, const IniTextCounts &counts)
{
    const std::string file16 = dir + "/large-utf16le.ini";
    if (!writeUtf16Copy(file, file16)) {
        std::printf("cannot write %s\n", file16.c_str());
        return false;
    }
    const std::string fileGit = dir + "/large-git.ini";
    if (!writeGitCopy(file, fileGit)) {
        std::printf("cannot write %s\n", fileGit.c_str());
        return false;
    }
    const std::string size = std::to_string(counts.listedBytes + 1); // the whole list fits
    const std::string self = selfPath();
    std::vector<Program> programs = {
        {"list-entries", {BENCH_LIST_ENTRIES, "--raw", "--size", size, file, kListedSection}, true},
        {"  in UTF-16LE", {BENCH_LIST_ENTRIES, "--raw", "--size", size, file16, kListedSection},
         true},
        {"open, names", {self, "--open", file, kListedSection}, true},
        {"open, values",
         {self, "--open", "--values=" + std::to_string(counts.listedValueBytes), file,
          kListedSection},
         true},
        {"open, python", {self, "--open", "--python", file, kListedSection}, true},
        {"open, python values",
         {self, "--open", "--python", "--values=" + std::to_string(counts.listedValueBytes),
          file, kListedSection},
         true},
        // The git copy's names differ from the file's by a byte each: its
        // two opens are held to each other and to the list's length.
        {"open, git", {self, "--open", "--git", fileGit, kListedSection}, false},
        {"open, git values",
         {self, "--open", "--git", "--values=" + std::to_string(counts.listedValueBytes),
          fileGit, kListedSection},
         false},
        {"format floor", {BENCH_FORMAT_FLOOR, file}, false},
        {"wc -l", {"wc", "-l", file}, false},
        {"inih", {BENCH_PEER_INIH, file, kListedSection}, true},
        {"SimpleIni", {BENCH_PEER_SIMPLEINI, file, kListedSection}, true},
    };
    // The command's --values, once this build has it.
    const bool withValues = listEntriesHas(dir, "--values");
    if (withValues)
        programs.insert(programs.begin() + 2,
                        Program("  --values", {BENCH_LIST_ENTRIES, "--values", file,
                                               kListedSection}, false));
    if (beforeProgram != nullptr)
        programs.insert(programs.begin() + 1,
                        Program("the build before", {beforeProgram, "--raw", "--size", size,
                                                     file, kListedSection}, true));
    const bool ran = measure(programs, dir);
    bool same = ran;
    const std::string listed = dir + "/out-list-entries";
    for (const Program &p : programs)
        if (ran && p.listsTheSection)
            same = same && sameBytes(dir + "/out-" + p.name, listed);
    same = same && fileSize(listed) == counts.listedBytes;
    const std::string listedGit = dir + "/out-open, git";
    same = same && fileSize(listedGit) == counts.listedBytes &&
           sameBytes(dir + "/out-open, git values", listedGit);
    // The open keeping values read them all, or it would have failed.
    const bool valuesRead = ran;
    const bool floorWorked = ran && floorDidTheWork(dir + "/out-format floor", counts);
    for (const Program &p : programs)
        (void)std::remove((dir + "/out-" + p.name).c_str()); // the directory goes anyway
    (void)std::remove(file16.c_str());
    (void)std::remove(fileGit.c_str());
    if (!ran)
        return false;

    std::printf("End to end: section '%s' (%llu bytes of names) of a file of %.1f MB with %llu "
                "entries in %llu sections,\nbest of 3 to 9 runs each in turns, the middle "
                "run's excess over the best as spread,\npeak resident memory from wait4; "
                "huge pages %s\n\n",
                kListedSection, static_cast<unsigned long long>(counts.listedBytes),
                static_cast<double>(counts.bytes) / 1e6,
                static_cast<unsigned long long>(counts.entries),
                static_cast<unsigned long long>(counts.sections),
                hugePagesOffered() ? "offered (madvise)" : "off");
    std::printf("%-16s %9s %5s %8s %9s %9s %10s\n", "program", "seconds", "runs", "spread",
                "x floor", "x wc -l", "peak MiB");
    const auto find = [&](const char *name) -> const Program & {
        return *std::find_if(programs.begin(), programs.end(),
                             [&](const Program &p) { return p.name == name; });
    };
    const Program &ours = find("list-entries");
    const Program &utf16 = find("  in UTF-16LE");
    const Program &names = find("open, names");
    const Program &values = find("open, values");
    const Program &python = find("open, python");
    const Program &pythonValues = find("open, python values");
    const Program &git = find("open, git");
    const Program &gitValues = find("open, git values");
    const Program &floor = find("format floor");
    const Program &wc = find("wc -l");
    const Program &inih = find("inih");
    for (const Program &p : programs)
        std::printf("%-16s %9.3f %5zu %7.0f%% %9.2f %9.2f %10.1f\n", p.name.c_str(),
                    p.best.seconds, p.seconds.size(), p.spread() * 100,
                    p.best.seconds / floor.best.seconds, p.best.seconds / wc.best.seconds,
                    p.best.peakMiB);

    const double faster = inih.best.seconds / ours.best.seconds;
    const double overFloor = ours.best.seconds / floor.best.seconds;
    const double bound = boundMiB(counts);
    const double valuesBound = boundMiB(counts, true);
    const double utf16Ratio = utf16.best.seconds / ours.best.seconds;
    const double valuesRatio = values.best.seconds / names.best.seconds;
    const double valuesFaster = inih.best.seconds / values.best.seconds;
    const double pythonRatio = python.best.seconds / names.best.seconds;
    const double gitRatio = git.best.seconds / names.best.seconds;
    const double gitValuesRatio = gitValues.best.seconds / pythonValues.best.seconds;
    std::printf("\nthe lists identical, %llu bytes: %s; the values read, %llu bytes: %s; the "
                "floor copied every entry name: %s\n",
                static_cast<unsigned long long>(counts.listedBytes), same ? "yes" : "NO",
                static_cast<unsigned long long>(counts.listedValueBytes),
                valuesRead ? "yes" : "NO", floorWorked ? "yes" : "NO");
    std::printf("list-entries against the format floor: %.2fx its time (target at most %.2fx)\n",
                overFloor, kOverFloor);
    std::printf("list-entries against inih: %.2fx faster (target at least 4x)\n", faster);
    std::printf("list-entries on the file in UTF-16LE: %.2fx its time in UTF-8 (target at "
                "most 1.3x)\n",
                utf16Ratio);
    std::printf("the open keeping values against the names-only open: %.2fx its time (target "
                "at most 1.6x)\n",
                valuesRatio);
    std::printf("the open keeping values against inih: %.2fx faster (target at least 8x)\n",
                valuesFaster);
    std::printf("the python dialect's open against the default's: %.2fx its time (target at "
                "most 1.3x)\n",
                pythonRatio);
    std::printf("the git dialect's open against the default's, on the file as a git config: "
                "%.2fx its time (target at most 1.3x)\n",
                gitRatio);
    std::printf("the git dialect's open keeping values against the python dialect's: %.2fx its "
                "time (target at most 1.3x)\n",
                gitValuesRatio);
    std::printf("list-entries against wc -l: %.2fx its time (information: the floor of "
                "reading the file, which writes no names)\n",
                ours.best.seconds / wc.best.seconds);
    const double beforeRatio =
        beforeProgram != nullptr ? ours.best.seconds / find("the build before").best.seconds : 0;
    if (beforeProgram != nullptr)
        std::printf("list-entries against the build before: %.2fx its time (%s)\n", beforeRatio,
                    beforeIsTarget ? "target at most 1.00x" : "information");
    if (!withValues)
        std::printf("list-entries --values: not in this build, not measured\n");
    const bool memoryMet = ours.best.peakMiB <= bound && utf16.best.peakMiB <= bound &&
                           names.best.peakMiB <= bound && python.best.peakMiB <= bound &&
                           values.best.peakMiB <= valuesBound;
    std::printf("peak memory: list-entries %.1f MiB, in UTF-16LE %.1f MiB, the python "
                "dialect's open %.1f MiB (target at most %.1f MiB: %.1f MiB of names + 16 "
                "bytes x %llu entries and sections + 16 MiB); the open keeping values %.1f MiB "
                "(target at most %.1f MiB, with %.1f MiB of values): %s\n",
                ours.best.peakMiB, utf16.best.peakMiB, python.best.peakMiB, bound,
                static_cast<double>(counts.nameBytes) / (1024 * 1024),
                static_cast<unsigned long long>(counts.entries + counts.sections),
                values.best.peakMiB, valuesBound,
                static_cast<double>(counts.valueBytes) / (1024 * 1024),
                memoryMet ? "met" : "MISSED");
    return same && valuesRead && floorWorked && overFloor <= kOverFloor && faster >= 4 &&
           utf16Ratio <= 1.3 && valuesRatio <= 1.6 && valuesFaster >= 8 && pythonRatio <= 1.3 &&
           gitRatio <= 1.3 && gitValuesRatio <= 1.3 && memoryMet &&
           (!beforeIsTarget || beforeRatio <= 1.0);
}

// Files that each grow along one axis of the work, against a reference
// file of 20 sections of 20,000 entries: list-entries' time over the
// format floor's on the same file, as a multiple of the same on the
// reference. A cost that grows faster than the work shows there as more
// than 1; `wc -l` is beside it for information.
bool growth(const std::string &dir, const std::string &large, const IniTextCounts &largeCounts)
{
    struct File {
        const char *what;
        IniShape shape;
        bool written;
        std::string path;
        IniTextCounts counts;
    };
    const auto shape = [](uint32_t sections, uint32_t entries, uint32_t nameLength,
                          uint32_t valueLength, uint32_t commentLines) {
        IniShape made;
        made.sections = sections;
        made.entries = entries;
        made.nameLength = nameLength;
        made.valueLength = valueLength;
        made.commentLines = commentLines;
        return made;
    };
    const IniShape reference = shape(20, 20000, 0, 0, 0);
    std::vector<File> files = {
        {"reference: 20 x 20,000", reference, true, dir + "/reference.ini", {}},
        {"10x entries: 20 x 200,000", reference, false, large, largeCounts},
        {"10x sections: 200 x 20,000", shape(200, 20000, 0, 0, 0), true, dir + "/sections.ini", {}},
        {"names of 200 bytes", shape(20, 5000, 200, 0, 0), true, dir + "/names-200.ini", {}},
        {"names of 900 bytes", shape(20, 1000, 900, 0, 0), true, dir + "/names-900.ini", {}},
        {"values of 30 KB", shape(20, 100, 0, 30000, 0), true, dir + "/values.ini", {}},
        {"80 % comment lines", shape(20, 10000, 0, 0, 4), true, dir + "/comments.ini", {}},
    };
    bool ran = true;
    for (File &f : files)
        ran = ran && (!f.written || writeShapedFile(f.path, f.shape, f.counts));
    // The last section of each, listed whole: the buffer's pages are
    // committed only as the list is written.
    const char *const kWhole = "2147483647";
    std::vector<std::vector<Program>> programs;
    for (File &f : files) {
        const std::string last =
            f.written ? "s" + std::to_string(f.shape.sections - 1) : "section-18";
        std::vector<Program> row = {
            {"list-entries", {BENCH_LIST_ENTRIES, "--raw", "--size", kWhole, f.path, last}, false},
            {"format floor", {BENCH_FORMAT_FLOOR, f.path}, false},
            {"wc -l", {"wc", "-l", f.path}, false},
        };
        if (beforeProgram != nullptr)
            row.emplace_back("before", std::vector<std::string>{beforeProgram, "--raw", "--size",
                                                                kWhole, f.path, last},
                             false);
        programs.push_back(row);
    }
    // Rounds over all the files, so that a burst of load falls on several.
    // Nine: the reference's row divides every other, so a burst of load on
    // its few hundredths of a second would move them all.
    for (int round = 0; ran && round < 9; ++round)
        for (std::vector<Program> &row : programs)
            ran = ran && measure(row, dir, 1);
    for (File &f : files)
        if (f.written)
            (void)std::remove(f.path.c_str());
    for (const char *name : {"list-entries", "format floor", "wc -l", "before"})
        (void)std::remove((dir + "/out-" + name).c_str());
    if (!ran) {
        std::printf("the growth table failed\n");
        return false;
    }
    std::printf("\nCost as the work grows: list-entries --raw of each file's last section, "
                "best of 9 runs in turns;\nx floor is its time over the format floor's on the "
                "same file, and x ref that over the\nreference's: at most 1.5 each; x wc -l "
                "for information\n\n");
    std::printf("%-28s %8s %9s %8s %8s %8s %8s %8s %10s%s\n", "file", "MB", "lines", "seconds",
                "ns/line", "x floor", "x ref", "x wc -l", "peak MiB",
                beforeProgram != nullptr ? "   before s  x ref" : "");
    const double refOverFloor = programs[0][0].best.seconds / programs[0][1].best.seconds;
    const double refBefore =
        beforeProgram != nullptr ? programs[0][3].best.seconds / programs[0][1].best.seconds : 0;
    bool met = true;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const File &f = files[i];
        const Program &ours = programs[i][0];
        const double overFloor = ours.best.seconds / programs[i][1].best.seconds;
        const double overRef = overFloor / refOverFloor;
        met = met && overRef <= 1.5 && ours.best.peakMiB <= boundMiB(f.counts);
        std::printf("%-28s %8.1f %9llu %8.3f %8.1f %8.2f %8.2f %8.2f %10.1f", f.what,
                    static_cast<double>(f.counts.bytes) / 1e6,
                    static_cast<unsigned long long>(f.counts.lines), ours.best.seconds,
                    ours.best.seconds * 1e9 / static_cast<double>(f.counts.lines), overFloor,
                    overRef, ours.best.seconds / programs[i][2].best.seconds, ours.best.peakMiB);
        if (beforeProgram != nullptr)
            std::printf(" %10.3f %6.2f", programs[i][3].best.seconds,
                        programs[i][3].best.seconds / programs[i][1].best.seconds / refBefore);
        std::printf("\n");
    }
    std::printf("\nevery file at most 1.5x the reference against the floor, within the memory "
                "bound: %s\n",
                met ? "yes" : "NO");
    return met;
}

// This process's peak resident memory, as wait4 would give it now.
double peakResidentMiB()
{
    rusage usage{};
    return getrusage(RUSAGE_SELF, &usage) == 0 ? static_cast<double>(usage.ru_maxrss) / 1024 : 0;
}

// The child's side of the section table.
int walk(const char *path)
{
    const auto openStart = Clock::now();
    IniHandle ini = nullptr;
    IniError error;
    if (iniFileOpen(path, &ini, &error) != INI_OK) {
        (void)std::fprintf(stderr, "%s\n", error.message);
        return 1;
    }
    const double openSeconds = secondsSince(openStart);
    static char list[65536];
    char name[INI_NAME_MAX + 1];
    double best = std::numeric_limits<double>::infinity();
    long long sections = 0;
    // At least five passes, and as many more as fit in a second.
    const auto passesStart = Clock::now();
    for (int pass = 0; pass < 5 || (pass < 50 && secondsSince(passesStart) < 1); ++pass) {
        sections = 0;
        const auto start = Clock::now();
        for (iniObjectFirst(ini); iniObjectEOL(ini) != 1; iniObjectNext(ini), ++sections) {
            iniObject(ini, name);
            int32_t position = 0;
            (void)_direrizi_GetEntries(ini, name, list, sizeof list, &position);
        }
        best = std::min(best, secondsSince(start));
    }
    // The peak so far is the layer's; the floor's copy of the names comes on top.
    const double peakMiB = peakResidentMiB();
    // The same walk through the floor of a seek, built from the handle.
    const SeekFloor floor(ini);
    iniFileClose(ini);
    double floorBest = std::numeric_limits<double>::infinity();
    const auto floorStart = Clock::now();
    for (int pass = 0; pass < 5 || (pass < 50 && secondsSince(floorStart) < 1); ++pass) {
        const auto start = Clock::now();
        if (floor.pass(list, sizeof list) != static_cast<uint64_t>(sections))
            return 1;
        floorBest = std::min(floorBest, secondsSince(start));
    }
    std::printf("%.6f %.3f %.3f %.3f\n", openSeconds, best * 1e9 / static_cast<double>(sections),
                floorBest * 1e9 / static_cast<double>(sections), peakMiB);
    return 0;
}

// The child's side of the opens with options: the listed section's names,
// as list-entries --raw writes them; with values, each entry's value is
// read whole too, and the open fails unless they add up to valueBytes.
int openAndList(uint32_t flags, const char *path, const char *section, uint64_t valueBytes)
{
    const IniOptions options{flags, nullptr, nullptr};
    IniHandle ini = nullptr;
    IniError error;
    if (iniFileOpenWith(path, &options, &ini, &error) != INI_OK) {
        (void)std::fprintf(stderr, "%s\n", error.message);
        return 1;
    }
    std::string out(static_cast<std::size_t>(iniObjectMeasure(ini, section)) + 1, '\0');
    int32_t position = 0;
    out.resize(static_cast<std::size_t>(_direrizi_GetEntries(
        ini, section, out.data(), static_cast<int32_t>(out.size()), &position)));
    if ((flags & INI_KEEP_VALUES) != 0) {
        std::vector<char> value(256);
        uint64_t read = 0;
        iniObjectSeek(ini, section);
        for (iniPropertyFirst(ini); iniPropertyEOL(ini) != 1; iniPropertyNext(ini)) {
            int32_t need = iniPropertyValue(ini, value.data(), static_cast<int32_t>(value.size()));
            if (need > static_cast<int32_t>(value.size())) {
                value.resize(static_cast<std::size_t>(need));
                need = iniPropertyValue(ini, value.data(), need);
            }
            if (need < 1 || std::strlen(value.data()) + 1 != static_cast<std::size_t>(need))
                return 1; // every entry of the bench's files has a value
            read += static_cast<uint64_t>(need) - 1;
        }
        if (read != valueBytes) {
            (void)std::fprintf(stderr, "%s: %llu bytes of values, not %llu\n", path,
                               static_cast<unsigned long long>(read),
                               static_cast<unsigned long long>(valueBytes));
            return 1;
        }
    }
    iniFileClose(ini);
    return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() && std::fflush(stdout) == 0
               ? 0
               : 1;
}

struct WalkResult {
    IniTextCounts counts;
    double openSeconds = 0;
    double nsPerSection = 0;
    double floorNsPerSection = 0;
    Run run;
};

// The section walk of `file` in a child of its own, for the layer's peak memory;
// the better of this run and the one in result is kept.
bool walkFile(const std::string &file, WalkResult &result)
{
    const std::string out = file + ".out";
    const Run run = runProgram({selfPath(), "--walk", file}, out);
    double openSeconds = 0;
    double nsPerSection = 0;
    double floorNsPerSection = 0;
    double peakMiB = 0;
    std::istringstream(readAll(out)) >> openSeconds >> nsPerSection >> floorNsPerSection >> peakMiB;
    (void)std::remove(out.c_str());
    // Each the best of its runs: the floor's best need not be the layer's
    // run's, and noise only ever adds.
    if (run.ok && (result.nsPerSection == 0 || nsPerSection < result.nsPerSection)) {
        result.openSeconds = openSeconds;
        result.nsPerSection = nsPerSection;
        result.run = run;
        result.run.peakMiB = peakMiB;
    }
    if (run.ok && (result.floorNsPerSection == 0 || floorNsPerSection < result.floorNsPerSection))
        result.floorNsPerSection = floorNsPerSection;
    return run.ok;
}

// The most a section may cost more among 100,000 than among 10,000, as a
// share of its cost among 10,000, beyond the seek floor's growth.
constexpr double kGrowthExcess = 0.10;

// The sizes of cpu0's caches as sysfs gives them, for the report.
std::string cacheSizes()
{
    std::string all;
    for (int index = 0; index < 8; ++index) {
        const std::string at = "/sys/devices/system/cpu/cpu0/cache/index" + std::to_string(index);
        std::string level;
        std::string type;
        std::string size;
        std::istringstream(readAll(at + "/level")) >> level;
        std::istringstream(readAll(at + "/type")) >> type;
        std::istringstream(readAll(at + "/size")) >> size;
        if (level.empty())
            break;
        all.append(all.empty() ? "L" : ", L").append(level).append(" ").append(type);
        all.append(" ").append(size);
    }
    return all.empty() ? "not given" : all;
}

bool sectionTable(const std::string &dir)
{
    WalkResult small;
    WalkResult large;
    const std::string smallFile = dir + "/sections-10000.ini";
    const std::string largeFile = dir + "/sections-100000.ini";
    bool ran = writeSectionsFile(smallFile, 10000, 10, small.counts) &&
               writeSectionsFile(largeFile, 100000, 10, large.counts);
    // Seven runs of each, in turns: a change in the machine's load lasts
    // longer than one run's passes, and so falls on both files alike.
    for (int round = 0; ran && round < 7; ++round)
        ran = walkFile(smallFile, small) && walkFile(largeFile, large);
    (void)std::remove(smallFile.c_str()); // the directory goes anyway
    (void)std::remove(largeFile.c_str());
    if (!ran) {
        std::printf("the section walk failed\n");
        return false;
    }
    std::printf("\nEvery section walked, sought and listed through one handle, 10 entries "
                "each, and the same through\nthe floor of a seek; time per section without the "
                "open, best of seven runs of at least 5 passes\n\n");
    std::printf("%9s %10s %9s %16s %12s %10s %10s\n", "sections", "file MB", "open s",
                "ns per section", "floor ns", "peak MiB", "bound MiB");
    bool met = true;
    for (const WalkResult *r : {&small, &large}) {
        const double bound = boundMiB(r->counts);
        met = met && r->run.peakMiB <= bound;
        std::printf("%9llu %10.1f %9.3f %16.1f %12.1f %10.1f %10.1f\n",
                    static_cast<unsigned long long>(r->counts.sections),
                    static_cast<double>(r->counts.bytes) / 1e6, r->openSeconds, r->nsPerSection,
                    r->floorNsPerSection, r->run.peakMiB, bound);
    }
    std::printf("\ncaches of cpu0 (sysfs): %s\n", cacheSizes().c_str());
    // What the larger file costs more a section, beyond what the floor's
    // own growth shows the caches charge for its size.
    const double layerGrowth = large.nsPerSection - small.nsPerSection;
    const double floorGrowth = large.floorNsPerSection - small.floorNsPerSection;
    const double excess = (layerGrowth - std::max(0.0, floorGrowth)) / small.nsPerSection;
    std::printf("per section, 100,000 sections against 10,000: %+.1f ns (%+.1f%%), the floor "
                "of a seek %+.1f ns (%+.1f%%):\n%+.1f%% beyond the floor's growth (target at "
                "most +%.0f%%)\n",
                layerGrowth, 100 * layerGrowth / small.nsPerSection, floorGrowth,
                100 * floorGrowth / small.floorNsPerSection, 100 * excess, 100 * kGrowthExcess);
    std::printf("peak memory within the bound for both: %s\n", met ? "yes" : "NO");
    return met && excess <= kGrowthExcess;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--walk") == 0)
        return walk(argv[2]);
    if (argc >= 4 && std::strcmp(argv[1], "--open") == 0) {
        uint32_t flags = 0;
        uint64_t valueBytes = 0;
        int i = 2;
        for (; i < argc - 2; ++i) {
            if (std::strncmp(argv[i], "--values=", 9) == 0) {
                flags |= INI_KEEP_VALUES;
                valueBytes = std::strtoull(argv[i] + 9, nullptr, 10);
            } else if (std::strcmp(argv[i], "--python") == 0) {
                flags |= INI_DIALECT_PYTHON;
            } else if (std::strcmp(argv[i], "--git") == 0) {
                flags |= INI_DIALECT_GIT;
            } else {
                return 2;
            }
        }
        return openAndList(flags, argv[i], argv[i + 1], valueBytes);
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-huge-pages") == 0) {
            hugePagesOff = true;
        } else if ((std::strcmp(argv[i], "--before") == 0 ||
                    std::strcmp(argv[i], "--no-slower-than") == 0) &&
                   i + 1 < argc && beforeProgram == nullptr) {
            beforeIsTarget = std::strcmp(argv[i], "--no-slower-than") == 0;
            beforeProgram = argv[++i];
        } else {
            (void)std::fprintf(stderr, "usage: end_to_end [--no-huge-pages] [--before LIST_ENTRIES "
                                       "| --no-slower-than LIST_ENTRIES]\n");
            return 2;
        }
    }
    // Inherited by every program it runs, through exec too.
    if (hugePagesOff && prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0) != 0) {
        std::perror("prctl(PR_SET_THP_DISABLE)");
        return 1;
    }

    std::string dir = BENCH_WORK_DIR "/end-to-end-XXXXXX";
    if (mkdtemp(dir.data()) == nullptr) {
        std::printf("cannot make a directory in %s\n", BENCH_WORK_DIR);
        return 1;
    }
    const std::string large = dir + "/large.ini";
    IniTextCounts counts;
    bool met = writeLargeFile(large, counts);
    if (!met)
        std::printf("cannot write %s\n", large.c_str());
    met = met && endToEnd(dir, large, counts);
    met = growth(dir, large, counts) && met;
    (void)std::remove(large.c_str());
    met = sectionTable(dir) && met;
    (void)rmdir(dir.c_str()); // empty by now
    std::printf("%s\n", met ? "all targets met" : "a target was MISSED");
    return met ? 0 : 1;
}
