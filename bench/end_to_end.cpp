// list-entries end to end against two general INI parsers and the floor of
// reading the file at all (`wc -l`), on a generated file of about 200 MB;
// then the cost of seeking and listing each section of a file with many
// sections against one with a tenth as many.
//
//   end_to_end                the report; exits 1 when a target is missed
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
    Program(const char *n, std::vector<std::string> a, bool lists)
        : name(n), args(std::move(a)), listsTheSection(lists) {}

    const char *name;
    std::vector<std::string> args;
    bool listsTheSection; // else it is the floor, whose output is not a list
    Run best;
    double total = 0;
    int runs = 0;
};

// Best of three to nine runs of each, taken in turns so that a change in
// the machine's load falls on all of them; a slow program stops at three.
// The floor runs in a few hundredths of a second, where a shared machine's
// bursts weigh most: the quick programs get the most runs.
bool measure(std::vector<Program> &programs, const std::string &dir)
{
    for (int round = 0; round < 9; ++round)
        for (Program &p : programs) {
            if (p.runs >= 3 && p.total > 15)
                continue;
            const Run run = runProgram(p.args, dir + "/out-" + p.name);
            if (!run.ok) {
                std::printf("%s failed\n", p.name);
                return false;
            }
            if (p.runs == 0 || run.seconds < p.best.seconds)
                p.best = run;
            p.total += run.seconds;
            ++p.runs;
        }
    return true;
}

bool endToEnd(const std::string &dir)
{
    const std::string file = dir + "/large.ini";
    const std::string file16 = dir + "/large-utf16le.ini";
    IniTextCounts counts;
    if (!writeLargeFile(file, counts) || !writeUtf16Copy(file, file16)) {
        std::printf("cannot write %s\n", file.c_str());
        return false;
    }
    const std::string size = std::to_string(counts.listedBytes + 1); // the whole list fits
    std::vector<Program> programs = {
        {"list-entries", {BENCH_LIST_ENTRIES, "--raw", "--size", size, file, kListedSection}, true},
        {"  in UTF-16LE", {BENCH_LIST_ENTRIES, "--raw", "--size", size, file16, kListedSection},
         true},
        {"inih", {BENCH_PEER_INIH, file, kListedSection}, true},
        {"SimpleIni", {BENCH_PEER_SIMPLEINI, file, kListedSection}, true},
        {"wc -l", {"wc", "-l", file}, false},
    };
    const bool ran = measure(programs, dir);
    bool same = ran;
    const std::string listed = ran ? readAll(dir + "/out-list-entries") : std::string();
    for (const Program &p : programs)
        if (ran && p.listsTheSection)
            same = same && readAll(dir + "/out-" + p.name) == listed;
    same = same && listed.size() == counts.listedBytes;
    for (const Program &p : programs)
        (void)std::remove((dir + "/out-" + p.name).c_str()); // the directory goes anyway
    (void)std::remove(file.c_str());
    (void)std::remove(file16.c_str());
    if (!ran)
        return false;

    std::printf("End to end: section '%s' (%llu bytes of names) of a file of %.1f MB with %llu "
                "entries in %llu sections,\nbest of 3 to 9 runs each, peak resident memory "
                "from wait4\n\n",
                kListedSection, static_cast<unsigned long long>(counts.listedBytes),
                static_cast<double>(counts.bytes) / 1e6,
                static_cast<unsigned long long>(counts.entries),
                static_cast<unsigned long long>(counts.sections));
    std::printf("%-14s %9s %5s %16s %14s %10s\n", "program", "seconds", "runs",
                "x list-entries", "x wc -l floor", "peak MiB");
    const Program &ours = programs[0];
    const Program &utf16 = programs[1];
    const Program &inih = programs[2];
    const Program &floor = programs[4];
    for (const Program &p : programs)
        std::printf("%-14s %9.3f %5d %16.2f %14.1f %10.1f\n", p.name, p.best.seconds, p.runs,
                    p.best.seconds / ours.best.seconds, p.best.seconds / floor.best.seconds,
                    p.best.peakMiB);

    const double faster = inih.best.seconds / ours.best.seconds;
    const double overFloor = ours.best.seconds / floor.best.seconds;
    const double bound = boundMiB(counts);
    const double utf16Ratio = utf16.best.seconds / ours.best.seconds;
    std::printf("\nthe four lists identical, %llu bytes: %s\n",
                static_cast<unsigned long long>(counts.listedBytes), same ? "yes" : "NO");
    std::printf("list-entries against inih: %.2fx faster (target at least 4x)\n", faster);
    std::printf("list-entries against wc -l: %.2fx its time (target at most 6x)\n", overFloor);
    std::printf("list-entries on the file in UTF-16LE: %.2fx its time in UTF-8 (target at "
                "most 2x)\n",
                utf16Ratio);
    std::printf("list-entries peak memory: %.1f MiB, %.1f MiB in UTF-16LE (target at most "
                "%.1f MiB: %.1f MiB of names + 16 bytes x %llu entries and sections + 16 MiB)\n",
                ours.best.peakMiB, utf16.best.peakMiB, bound,
                static_cast<double>(counts.nameBytes) / (1024 * 1024),
                static_cast<unsigned long long>(counts.entries + counts.sections));
    return same && faster >= 4 && overFloor <= 6 && utf16Ratio <= 2 &&
           ours.best.peakMiB <= bound && utf16.best.peakMiB <= bound;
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

    std::string dir = BENCH_WORK_DIR "/end-to-end-XXXXXX";
    if (mkdtemp(dir.data()) == nullptr) {
        std::printf("cannot make a directory in %s\n", BENCH_WORK_DIR);
        return 1;
    }
    const bool whole = endToEnd(dir);
    const bool sections = sectionTable(dir);
    (void)rmdir(dir.c_str()); // empty by now
    const bool met = whole && sections;
    std::printf("%s\n", met ? "all targets met" : "a target was MISSED");
    return met ? 0 : 1;
}
