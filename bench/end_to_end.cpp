// SPDX-License-Identifier: MIT
// list-entries end to end against the floor of the format (the least work
// any reader must do to list the entries: format_floor.cpp), the floor of
// reading the file at all (`wc -l`) and two general INI parsers, on a
// generated file of about 200 MB; then its cost per line on files that
// grow along one axis each against a reference file; then the cost of
// seeking and listing each section of a file with many sections against one
// with a tenth as many.
//
//   end_to_end [--no-huge-pages] [--before LIST_ENTRIES]
//                             the report; exits 1 when a target is missed.
//                             --no-huge-pages runs every program without
//                             transparent huge pages (prctl), as on a system
//                             that offers none; --before adds a row for
//                             another build of list-entries to the first
//                             two tables, measured in the same turns
//   end_to_end --walk FILE    seeks and lists every section of FILE through
//                             one handle; prints the open's seconds and the
//                             best nanoseconds per section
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
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <direrizi/direrizi.h>
#include <direrizi/ini_file.h>
#include "ini_text.h"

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
// and its peak resident memory.
Run runProgram(const std::vector<std::string> &args, const std::string &outPath)
{
    std::vector<char *> argv(args.size() + 1, nullptr);
    std::transform(args.begin(), args.end(), argv.begin(),
                   [](const std::string &a) { return const_cast<char *>(a.c_str()); });
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    Run run;
    const auto start = Clock::now();
    pid_t child = 0;
    const int failed = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    if (failed == 0 && wait4(child, &status, 0, &usage) == child) {
        run.seconds = secondsSince(start);
        run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024; // ru_maxrss is in KiB
    }
    return run;
}

std::string readAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The memory bound: the names kept, 16 bytes for each entry and section,
// and 16 MiB.
double boundMiB(const IniTextCounts &c)
{
    return static_cast<double>(c.nameBytes + 16 * (c.entries + c.sections)) / (1024 * 1024) + 16;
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

// Set from the command line.
bool hugePagesOff = false;
const char *beforeProgram = nullptr;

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

bool endToEnd(const std::string &dir, const std::string &file, const IniTextCounts &counts)
{
    const std::string file16 = dir + "/large-utf16le.ini";
    if (!writeUtf16Copy(file, file16)) {
        std::printf("cannot write %s\n", file16.c_str());
        return false;
    }
    const std::string size = std::to_string(counts.listedBytes + 1); // the whole list fits
    std::vector<Program> programs = {
        {"list-entries", {BENCH_LIST_ENTRIES, "--raw", "--size", size, file, kListedSection}, true},
        {"  in UTF-16LE", {BENCH_LIST_ENTRIES, "--raw", "--size", size, file16, kListedSection},
         true},
        {"format floor", {BENCH_FORMAT_FLOOR, file}, false},
        {"wc -l", {"wc", "-l", file}, false},
        {"inih", {BENCH_PEER_INIH, file, kListedSection}, true},
        {"SimpleIni", {BENCH_PEER_SIMPLEINI, file, kListedSection}, true},
    };
    if (beforeProgram != nullptr)
        programs.insert(programs.begin() + 2,
                        Program("before", {beforeProgram, "--raw", "--size", size, file,
                                           kListedSection}, true));
    const bool ran = measure(programs, dir);
    bool same = ran;
    const std::string listed = ran ? readAll(dir + "/out-list-entries") : std::string();
    for (const Program &p : programs)
        if (ran && p.listsTheSection)
            same = same && readAll(dir + "/out-" + p.name) == listed;
    same = same && listed.size() == counts.listedBytes;
    const bool floorWorked = ran && floorDidTheWork(dir + "/out-format floor", counts);
    for (const Program &p : programs)
        (void)std::remove((dir + "/out-" + p.name).c_str()); // the directory goes anyway
    (void)std::remove(file16.c_str());
    if (!ran)
        return false;

    const bool huge = hugePagesOffered();
    std::printf("End to end: section '%s' (%llu bytes of names) of a file of %.1f MB with %llu "
                "entries in %llu sections,\nbest of 3 to 9 runs each in turns, the middle "
                "run's excess over the best as spread,\npeak resident memory from wait4; "
                "huge pages %s\n\n",
                kListedSection, static_cast<unsigned long long>(counts.listedBytes),
                static_cast<double>(counts.bytes) / 1e6,
                static_cast<unsigned long long>(counts.entries),
                static_cast<unsigned long long>(counts.sections),
                huge ? "offered (madvise)" : "off");
    std::printf("%-14s %9s %5s %8s %9s %9s %10s\n", "program", "seconds", "runs", "spread",
                "x floor", "x wc -l", "peak MiB");
    const Program &ours = programs[0];
    const Program &utf16 = programs[1];
    const auto find = [&](const char *name) -> const Program & {
        return *std::find_if(programs.begin(), programs.end(),
                             [&](const Program &p) { return p.name == name; });
    };
    const Program &floor = find("format floor");
    const Program &wc = find("wc -l");
    const Program &inih = find("inih");
    for (const Program &p : programs)
        std::printf("%-14s %9.3f %5zu %7.0f%% %9.2f %9.2f %10.1f\n", p.name.c_str(),
                    p.best.seconds, p.seconds.size(), p.spread() * 100,
                    p.best.seconds / floor.best.seconds, p.best.seconds / wc.best.seconds,
                    p.best.peakMiB);

    const double faster = inih.best.seconds / ours.best.seconds;
    const double overFloor = ours.best.seconds / floor.best.seconds;
    const double overWc = ours.best.seconds / wc.best.seconds;
    const double bound = boundMiB(counts);
    const double utf16Ratio = utf16.best.seconds / ours.best.seconds;
    std::printf("\nthe lists identical, %llu bytes: %s; the floor copied every entry name: %s\n",
                static_cast<unsigned long long>(counts.listedBytes), same ? "yes" : "NO",
                floorWorked ? "yes" : "NO");
    std::printf("list-entries against inih: %.2fx faster (target at least 4x)\n", faster);
    std::printf("list-entries against the format floor: %.2fx its time (target at most 1.3x)\n",
                overFloor);
    if (huge)
        std::printf("list-entries against wc -l: %.2fx its time (target at most 3x)\n", overWc);
    else
        std::printf("list-entries against wc -l: %.2fx its time (target at most 3x with huge "
                    "pages, none without)\n",
                    overWc);
    std::printf("list-entries on the file in UTF-16LE: %.2fx its time in UTF-8 (target at "
                "most 1.3x)\n",
                utf16Ratio);
    std::printf("list-entries peak memory: %.1f MiB, %.1f MiB in UTF-16LE (target at most "
                "%.1f MiB: %.1f MiB of names + 16 bytes x %llu entries and sections + 16 MiB)\n",
                ours.best.peakMiB, utf16.best.peakMiB, bound,
                static_cast<double>(counts.nameBytes) / (1024 * 1024),
                static_cast<unsigned long long>(counts.entries + counts.sections));
    return same && floorWorked && faster >= 4 && overFloor <= 1.3 && (!huge || overWc <= 3) &&
           utf16Ratio <= 1.3 && ours.best.peakMiB <= bound && utf16.best.peakMiB <= bound;
}

// Files that each grow along one axis of the work, against a reference
// file of 20 sections of 20,000 entries: list-entries' time per line,
// over `wc -l`'s on the same file (the floor of reading those lines), as
// a multiple of the same on the reference. A cost that grows faster than
// the work shows there as more than 1.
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
            {"wc -l", {"wc", "-l", f.path}, false},
        };
        if (beforeProgram != nullptr)
            row.emplace_back("before", std::vector<std::string>{beforeProgram, "--raw", "--size",
                                                                kWhole, f.path, last},
                             false);
        programs.push_back(row);
    }
    // Rounds over all the files, so that a burst of load falls on several.
    for (int round = 0; ran && round < 5; ++round)
        for (std::vector<Program> &row : programs)
            ran = ran && measure(row, dir, 1);
    for (File &f : files)
        if (f.written)
            (void)std::remove(f.path.c_str());
    for (const char *name : {"list-entries", "wc -l", "before"})
        (void)std::remove((dir + "/out-" + name).c_str());
    if (!ran) {
        std::printf("the growth table failed\n");
        return false;
    }
    std::printf("\nCost per line as the work grows: list-entries --raw of each file's last "
                "section, best of 5 runs\nin turns; x wc -l is its time over wc -l's on the "
                "same file, and x reference that over\nthe reference's: at most 1.5 each\n\n");
    std::printf("%-28s %8s %9s %8s %8s %8s %8s %10s%s\n", "file", "MB", "lines", "seconds",
                "ns/line", "x wc -l", "x ref", "peak MiB",
                beforeProgram != nullptr ? "   before s  x ref" : "");
    const double refOverWc = programs[0][0].best.seconds / programs[0][1].best.seconds;
    const double refBefore =
        beforeProgram != nullptr ? programs[0][2].best.seconds / programs[0][1].best.seconds : 0;
    bool met = true;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const File &f = files[i];
        const Program &ours = programs[i][0];
        const double overWc = ours.best.seconds / programs[i][1].best.seconds;
        const double overRef = overWc / refOverWc;
        met = met && overRef <= 1.5 && ours.best.peakMiB <= boundMiB(f.counts);
        std::printf("%-28s %8.1f %9llu %8.3f %8.1f %8.2f %8.2f %10.1f", f.what,
                    static_cast<double>(f.counts.bytes) / 1e6,
                    static_cast<unsigned long long>(f.counts.lines), ours.best.seconds,
                    ours.best.seconds * 1e9 / static_cast<double>(f.counts.lines), overWc,
                    overRef, ours.best.peakMiB);
        if (beforeProgram != nullptr)
            std::printf(" %10.3f %6.2f", programs[i][2].best.seconds,
                        programs[i][2].best.seconds / programs[i][1].best.seconds / refBefore);
        std::printf("\n");
    }
    std::printf("\nevery file at most 1.5x the reference per line, within the memory bound: "
                "%s\n",
                met ? "yes" : "NO");
    return met;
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
    iniFileClose(ini);
    std::printf("%.6f %.3f\n", openSeconds, best * 1e9 / static_cast<double>(sections));
    return 0;
}

struct WalkResult {
    IniTextCounts counts;
    double openSeconds = 0;
    double nsPerSection = 0;
    Run run;
};

// The section walk of `file` in a child of its own, for its peak memory;
// the better of this run and the one in result is kept.
bool walkFile(const std::string &file, WalkResult &result)
{
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return false;
    self[n] = '\0';
    const std::string out = file + ".out";
    const Run run = runProgram({self, "--walk", file}, out);
    double openSeconds = 0;
    double nsPerSection = 0;
    std::istringstream(readAll(out)) >> openSeconds >> nsPerSection;
    (void)std::remove(out.c_str());
    if (run.ok && (result.nsPerSection == 0 || nsPerSection < result.nsPerSection)) {
        result.openSeconds = openSeconds;
        result.nsPerSection = nsPerSection;
        result.run = run;
    }
    return run.ok;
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
                "each; time per\nsection without the open, best of seven runs of at least "
                "5 passes\n\n");
    std::printf("%9s %10s %9s %16s %10s %10s\n", "sections", "file MB", "open s",
                "ns per section", "peak MiB", "bound MiB");
    bool met = true;
    for (const WalkResult *r : {&small, &large}) {
        const double bound = boundMiB(r->counts);
        met = met && r->run.peakMiB <= bound;
        std::printf("%9llu %10.1f %9.3f %16.1f %10.1f %10.1f\n",
                    static_cast<unsigned long long>(r->counts.sections),
                    static_cast<double>(r->counts.bytes) / 1e6, r->openSeconds, r->nsPerSection,
                    r->run.peakMiB, bound);
    }
    const double drift = large.nsPerSection / small.nsPerSection - 1;
    std::printf("\nper section, 100,000 sections against 10,000: %+.1f%% (target within 10%%)\n",
                drift * 100);
    std::printf("peak memory within the bound for both: %s\n", met ? "yes" : "NO");
    return met && std::fabs(drift) <= 0.10;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--walk") == 0)
        return walk(argv[2]);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-huge-pages") == 0) {
            hugePagesOff = true;
        } else if (std::strcmp(argv[i], "--before") == 0 && i + 1 < argc) {
            beforeProgram = argv[++i];
        } else {
            (void)std::fprintf(stderr,
                               "usage: end_to_end [--no-huge-pages] [--before LIST_ENTRIES]\n");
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
